#pragma once

#include "PrintRequest.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>

class DataGrid;
class QAction;
class QMenu;
class QWidget;

// Printing a stored waybill record with a chosen template: the template items of a record
// list's menu and the hand-off of a record to the designer through the print request.
namespace RecordPrinting {

// Puts one item per print template at the very top of menu, oldest template first, each
// captioned four blanks and the template's trimmed name. Item captions are shown as typed (an
// "&" in a name is no accelerator mark) and read back exactly with templateName().
QList<QAction*> addTemplateItems(QMenu* menu, const QStringList& namesNewestFirst);

// Puts the items of every stored template at the top of menu (as addTemplateItems) and runs
// onChosen with the item the user chooses. A database error is shown and leaves the menu
// without template items.
QList<QAction*> addStoredTemplateItems(QMenu* menu, QWidget* parent, std::function<void(QAction*)> onChosen);

// The template name a template item stands for: its caption trimmed.
QString templateName(const QAction* item);

// Fills the request for printing a row of a record list: slot 0 the template name, slots 1 to
// 21 the row's A01 to A18, B1, B2, B3, each trimmed; print mode on, the preview as asked.
void fillRequest(PrintRequest& request, const DataGrid& grid, int row, const QString& templateName,
                 bool preview);

// Where the "打印" button opens the record menu: a little left of and above the middle of the
// screen, whatever the button's place.
QPoint menuPoint(const QSize& screen);

} // namespace RecordPrinting
