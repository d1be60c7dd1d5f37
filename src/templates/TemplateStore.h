#pragma once

#include "TemplateElement.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Which save of a template is stored: a counter that every save (and every clearing of its
// rows) counts up, with the desk that made the change and when. Kept on the template's kdd
// row (A03, A04, A05); a template without one (deleted, or never listed) is not listed.
struct TemplateVersion {
    bool listed = false;
    qint64 number = 0;
    QString desk; // the desk's name
    QString time; // "yyyy-MM-dd HH:mm:ss"
    // The same stored state: both unlisted, or the same count.
    bool sameAs(const TemplateVersion& other) const
    {
        return listed == other.listed && (!listed || number == other.number);
    }
};

// A template as read from the data file: its element rows by element name and its page.
struct StoredTemplate {
    TemplateVersion version;       // read before the rows, so the rows are never older than it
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

// Which save of the template is stored now.
TemplateVersion version(const QString& name);

// What a save found: whether it wrote, and the version stored afterwards (the new one, or the
// one another desk left that kept this save from writing).
struct SaveResult {
    bool saved = false;
    TemplateVersion current;
};

// What a save does with a template no longer listed (another desk deleted it).
enum class Relist { No, Yes };

// Replaces the template's rows with one row per stored element of elements (handles are
// skipped) carrying the page, and counts the version up in this desk's name. All of it runs in
// one transaction: a save that fails part-way leaves the template's rows exactly as they were.
// Given the version the designer opened, it writes only when the template is still at that
// version; otherwise nothing changes and the result names who changed it. Two desks saving at
// once: the second waits for the first and is then refused. With Relist::Yes a template that
// was deleted meanwhile gets its kdd row back.
SaveResult save(const QString& name, const QList<TemplateElement>& elements, const TemplatePage& page,
                const std::optional<TemplateVersion>& opened = std::nullopt, Relist relist = Relist::No);

// Forgets the template's background picture, with the version counted up; given the version
// the designer opened, only while the template is still at it.
SaveResult clearPicture(const QString& name, const std::optional<TemplateVersion>& opened = std::nullopt);

// After the element rows of every template were deleted: every listed template's version is
// counted up in this desk's name, so that a designer open elsewhere does not write them back
// unasked.
void countClearedTemplates();

} // namespace TemplateStore
