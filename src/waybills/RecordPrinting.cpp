#include "RecordPrinting.h"

#include "DataGrid.h"
#include "Db.h"
#include "OperationLog.h"
#include "PrintEngine.h"
#include "PrintRequest.h"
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
