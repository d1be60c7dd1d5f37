#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>

class DataGrid;
class LogWriter;
class QAction;
class QMenu;
class QWidget;

// Printing stored waybill records with a chosen template: the template items of a record
// list's menu, and the rows of a record list printed through the print engine.
namespace RecordPrinting {

// Puts one item per print template at the very top of menu, oldest template first, each
// captioned four blanks and the template's trimmed name. Item captions are shown as typed (an
// "&" in a name is no accelerator mark) and read back exactly with templateName().
QList<QAction*> addTemplateItems(QMenu* menu, const QStringList& namesNewestFirst);

// Puts the items of every stored template at the top of menu (as addTemplateItems) and runs
// onChosen with the item the user chooses. A database error is shown and leaves the menu
// without template items.
QList<QAction*> addStoredTemplateItems(QMenu* menu, QWidget* parent, std::function<void(QAction*)> onChosen);

// Puts the checkable item "打印到 PDF 文件" right below the template items of menu. Checking it
// asks for the folder the PDF files go to; unchecking it sends printing back to the printer.
// The check shows the setting whenever the menu opens, since every window shares it.
QAction* addPdfItem(QMenu* menu, QWidget* parent, const QList<QAction*>& templateItems);

// The template name a template item stands for: its caption trimmed.
QString templateName(const QAction* item);

// The texts a row of a record list prints with: slot 0 the template name, slots 1 to 21 the
// row's A01 to A18, B1, B2, B3, each trimmed.
QStringList recordTexts(const DataGrid& grid, int row, const QString& templateName);

// Prints the rows, in the order given, as one job with the template (or one preview of them
// all), and writes logText to the log once for each page printed, right after it. Returns
// how many were printed. Raises ZtError.
int printRows(QWidget* parent, const DataGrid& grid, const QList<int>& rows, const QString& templateName,
              bool preview, LogWriter& log, const QString& logText);

// Where the "打印" button opens the record menu: a little left of and above the middle of the
// screen, whatever the button's place.
QPoint menuPoint(const QSize& screen);

} // namespace RecordPrinting
