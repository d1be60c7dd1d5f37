#include "RecordPrinting.h"

#include "DataGrid.h"
#include "Db.h"
#include "Dialogs.h"
#include "OperationLog.h"
#include "PrintEngine.h"
#include "PrintOutput.h"
#include "PrintRequest.h"
#include "SettingsStore.h"
#include "WaybillStore.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace RecordPrinting {

QList<QAction*> addTemplateItems(QMenu* menu, const QStringList& namesNewestFirst)
{
    QList<QAction*> items;
    for (const QString& name : namesNewestFirst) {
        const QString caption = u"    "_s + name.trimmed();
        auto* item = new QAction(menu);
        // The shown text doubles "&" so that it shows as typed instead of marking an
        // accelerator; the caption itself is kept beside it and read back from there.
        item->setText(QString(caption).replace(u"&"_s, u"&&"_s));
        item->setData(caption);
        // Each goes to the top while the names come newest first: the menu lists oldest first.
        const QList<QAction*> present = menu->actions();
        menu->insertAction(present.isEmpty() ? nullptr : present.first(), item);
        items.prepend(item);
    }
    return items;
}

QList<QAction*> addStoredTemplateItems(QMenu* menu, QWidget* parent, std::function<void(QAction*)> onChosen)
{
    QList<QAction*> items;
    guarded(parent, [&] { items = addTemplateItems(menu, WaybillStore::templateNamesNewestFirst()); });
    for (QAction* item : std::as_const(items))
        QObject::connect(item, &QAction::triggered, menu, [onChosen, item] { onChosen(item); });
    return items;
}

QAction* addPdfItem(QMenu* menu, QWidget* parent, const QList<QAction*>& templateItems)
{
    auto* item = new QAction(u"打印到 PDF 文件"_s, menu);
    item->setCheckable(true);
    const QList<QAction*> present = menu->actions();
    const qsizetype below = templateItems.isEmpty() ? 0 : present.indexOf(templateItems.last()) + 1;
    menu->insertAction(present.value(below, nullptr), item);

    const auto showSetting = [item] {
        const QString folder = PrintOutput::pdfFolder();
        item->setChecked(!folder.isEmpty());
        item->setToolTip(folder.isEmpty() ? u"打印到打印机"_s : u"PDF 文件保存在 %1"_s.arg(folder));
    };
    showSetting();
    QObject::connect(menu, &QMenu::aboutToShow, item, showSetting);
    QObject::connect(item, &QAction::triggered, menu, [parent, showSetting](bool checked) {
        if (checked) {
            PrintOutput::choosePdfFolder(parent);
        } else if (!PrintOutput::setPdfFolder(QString())) {
            dialogs().message(parent, u"错误"_s, u"不能保存设置：%1"_s.arg(SettingsStore().fileName()),
                              Dialogs::Icon::Critical);
        }
        showSetting();
    });
    return item;
}

QString templateName(const QAction* item)
{
    return item->data().toString().trimmed();
}

QStringList recordTexts(const DataGrid& grid, int row, const QString& templateName)
{
    QStringList texts(PrintRequest::kSlots);
    texts[0] = templateName;
    const QStringList& columns = WaybillStore::printColumns();
    for (qsizetype slot = 1; slot <= columns.size(); ++slot)
        texts[slot] = grid.text(row, columns[slot - 1]).trimmed();
    return texts;
}

int printRows(QWidget* parent, const DataGrid& grid, const QList<int>& rows, const QString& templateName,
              bool preview, LogWriter& log, const QString& logText)
{
    const PrintEngine engine(templateName);
    const PrintRecords records{int(rows.size()),
                               [&](int index) { return recordTexts(grid, rows.at(index), templateName); }};
    return engine.printForUser(parent, records, preview, [&](int) { log.writeLog(logText); });
}

QPoint menuPoint(const QSize& screen)
{
    return {screen.width() / 2 - 50, screen.height() / 2 - 30};
}

} // namespace RecordPrinting
