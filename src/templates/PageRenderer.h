#pragma once

#include "PrintComposition.h"

#include <QPageLayout>
#include <QPainter>

#include <functional>

class QPrinter;

// Draws a composed page. One renderer serves the preview, the printer and PDF files: report
// pixels are 1/96 inch on paper whatever the device's resolution, fonts keep their point
// sizes, and every text (postcodes included) is drawn as text at the device's resolution.
namespace PageRenderer {

// The page layout of a composed page: custom size "Quorvel快递打印" of the template's width
// and height in millimetres, its orientation, the whole sheet with no margins. A page without
// a size (a template never saved) keeps the paper the printer already has.
QPageLayout layoutFor(const ComposedPage& page, const QPageLayout& current);
// Puts that layout on the printer, full page.
void applyLayout(QPrinter& printer, const ComposedPage& page);

// How far to move the drawing, in millimetres of the page as drawn, so that a printer that
// puts things printerOffset right of and below where they belong on the sheet as it leaves
// the printer (PrinterOffsets) prints them where they belong. The offset is measured on the
// sheet, so it turns with the page: a landscape page is drawn turned on the sheet, its top
// edge along the sheet's left edge (the way printers and CUPS lay landscape pages on the
// paper), where the page's right is the sheet's up and the page's down the sheet's right.
QPointF drawingShift(const QPointF& printerOffset, bool landscape);

// Draws the items with a painter that is active on a paged device whose origin is the
// paper's top-left corner (a full-page printer). printerOffset is the printer's calibration
// offset on the sheet (PrinterOffsets), in millimetres: everything is drawn moved back by it
// (drawingShift), so one calibration serves portrait and landscape pages alike.
void renderPage(QPainter& painter, const ComposedPage& page, const QPointF& printerOffset = {});

// One print job on a printer whose layout is already set: pages are drawn and handed on one
// at a time, so a job of any length needs no more memory than one page. Every page is moved
// by the printer's calibration offset (PrinterOffsets), read once when the job starts. Raises
// ZtError when the printer will not start the job or reports an error.
class Job {
public:
    explicit Job(QPrinter& printer);
    // A job with a given offset instead of the printer's own.
    Job(QPrinter& printer, const QPointF& printerOffset);
    ~Job(); // ends a job that was not finished: what was drawn goes out
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Draws the page, on a new sheet after the first.
    void addPage(const ComposedPage& page);
    // A sheet drawn by draw on the job's painter (device pixels), moved by nothing.
    void addSheet(const std::function<void(QPainter&)>& draw);
    int pages() const { return m_pages; }
    // Closes the job; the printer or file then has every page drawn.
    void finish();

private:
    QPrinter& m_printer;
    QPointF m_offset;
    QPainter m_painter;
    int m_pages = 0;
};

// Draws the page as a job of one page (see Job).
void paint(QPrinter& printer, const ComposedPage& page);

// applyLayout, then paint.
void printPage(QPrinter& printer, const ComposedPage& page);

} // namespace PageRenderer
