#pragma once

#include "PrintComposition.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

// The records of one print job, read one at a time so that a job of any length holds one
// record: texts(n) gives record n (from 0) as a print request holds it, slot 0 the template
// name and slots 1 to 21 the columns A01 to A18, B1, B2, B3. A record that gives no texts at
// all (it has gone from the store since the job was decided) gets no page.
struct PrintRecords {
    int count = 0;
    std::function<QStringList(int)> texts;
};

// Prints records with one template, without any window: the template is read once, each
// record's page is composed (PrintComposition) and drawn (PageRenderer) and handed on before
// the next, and the whole list is one job on the printer, the PDF file or the preview.
class PrintEngine {
public:
    // Called after page n (from 1) of the job has been drawn into it.
    using PageDrawn = std::function<void(int)>;
    // Asked before each page with the pages drawn so far; false ends the job there.
    using KeepGoing = std::function<bool(int)>;

    // Jobs of more pages than this show a progress window with 取消.
    static constexpr int kPagesWithoutProgress = 3;

    // Reads the template's rows; a template without rows prints the built-in layout, except
    // for the user (printForUser), who is told it has gone. Raises ZtError when the data file
    // cannot be read.
    explicit PrintEngine(const QString& templateName);

    const QString& templateName() const { return m_templateName; }
    // The page of one record.
    ComposedPage compose(const QStringList& texts) const;
    // The paper every page of the template has, with nothing on it.
    ComposedPage emptyPage() const;
    // The shown fields of the template that do not lie wholly on its paper and would print
    // cut (PrintComposition::fieldsOutsidePage), whatever the records hold: every field is
    // taken as filled, the postcodes with six digits.
    QStringList fieldsOffPaper() const;

    // Draws the records as one job on a printer whose output is set: the paper once, then
    // page by page. Returns the pages drawn, all of which have gone out. Raises ZtError when
    // the printer does not take the job.
    // A barcode number Code 128 cannot encode prints as its number only; it is written to
    // the program's log and kept in unencodable().
    int print(QPrinter& printer, const PrintRecords& records, const PageDrawn& pageDrawn = {},
              const KeepGoing& keepGoing = {}) const;
    // The barcode numbers of the last job that printed without bars (see print).
    const QStringList& unencodable() const { return m_unencodable; }

    // Printing as the record windows do it: the paper form registered once where a form
    // spooler is in use (a refusal prints nothing), then one job to the PDF file of the print
    // settings or the default printer, or one preview window of the whole job. More than a
    // few pages show the progress; a cancelled job ends with the pages drawn and says how
    // many were printed. Without a default printer the error box offers a PDF folder instead;
    // a job that went into the PDF folder ends by saying where the file is. A template without
    // rows (deleted or cleared) prints nothing and raises ZtError saying so. pageDrawn runs for
    // each printed page (for a preview: for each record once the preview has closed). Returns
    // the pages printed. Before printing (not before a preview, which shows the page) fields
    // lying off the paper are named and the user asked whether to print anyway (取消 prints
    // nothing). A job with barcode numbers that could not be encoded ends with a note naming
    // them. Raises ZtError.
    int printForUser(QWidget* parent, const PrintRecords& records, bool preview,
                     const PageDrawn& pageDrawn) const;

private:
    QString m_templateName;
    TemplatePage m_page;
    QList<TemplateElement> m_layout;
    bool m_vanished = false; // no rows: deleted or cleared
    mutable QStringList m_unencodable;
};
