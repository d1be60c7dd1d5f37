#pragma once

#include "TemplateElement.h"

#include <QHash>
#include <QList>
#include <QString>

// A template as read from the data file: its element rows by element name and its page.
struct StoredTemplate {
    QHash<QString, SetupRow> rows; // key: column A02, exactly as stored
    TemplatePage page;             // lengths as stored; zero and empty without rows
    // Set when the template was last saved keeping its margins and paper size to a tenth of a
    // millimetre (column A22 holds 1 on its rows). Templates saved before open with whole
    // millimetres, as they always did, so their pages print as before.
    bool tenthsKept = false;
    bool isEmpty() const { return rows.isEmpty(); }
    // The page as the designer shows it and a record prints on it.
    TemplatePage openedPage() const;
};

// The statements on the template tables kdd (one row per template) and setup (one row per
// stored element). Every value is bound; a failing statement raises ZtError. The default
// template is the one named "ZT": new templates start as a copy of its rows.
namespace TemplateStore {

inline constexpr char16_t kDefaultTemplate[] = u"ZT";

// The template list, oldest first; the record windows' template menus list newest first.
QString listStatement();
QString listNewestFirstStatement();

// True when a template of that name exists.
bool nameInUse(const QString& name);

// A new template: its kdd row and a copy of the default template's rows (without the
// background picture), its texts shrinking to fit their boxes where the copied row has no
// choice of its own. Both stand or fall together.
void create(const QString& name, const QString& remark);

// Removes the template's element rows and its kdd row (the list's row of that serial).
void remove(qint64 serial, const QString& name);

// Reads the template's rows.
StoredTemplate load(const QString& name);

// Replaces the template's rows with one row per stored element of elements (handles are
// skipped) carrying the page. All of it runs in one transaction: a save that fails part-way
// leaves the template's rows exactly as they were.
void save(const QString& name, const QList<TemplateElement>& elements, const TemplatePage& page);

// Forgets the template's background picture.
void clearPicture(const QString& name);

} // namespace TemplateStore
