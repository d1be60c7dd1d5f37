#include "BatchPrinting.h"

#include "DataGrid.h"
#include "Db.h"
#include "Dialogs.h"
#include "OperationLog.h"
#include "PrintEngine.h"
#include "PrintRequest.h"
#include "QueryStore.h"
#include "WaybillStore.h"

#include <QHash>
#include <QSet>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace BatchPrinting {

namespace {

const QString kSerialField = u"A00"_s;
const QString kMarkField = u"A20"_s;

// Records read from the store by one statement while printing.
constexpr qsizetype kRecordsPerRead = 200;

// What a batch prints: the serials, newest first, and the marked rows the list showed whose
// records were no longer there.
struct Batch {
    QList<qint64> serials;
    QList<qint64> goneBeforehand;
};

// The marked serials of the result as stored now, with the list's view of it: in the part of
// the result the list has read, only the records it shows count (one stored there since by
// another workstation with a lower serial was never shown); a row it shows marked whose
// record is missing now was deleted meanwhile.
Batch decide(const DataGrid& grid, const QueryCriteria& criteria, qint64 upTo)
{
    const QList<qint64> marked = QueryStore::markedSerials(criteria, upTo);
    GridModel* model = grid.gridModel();
    const int read = model->rowCount();
    // Both lists run newest first; the list's rows reach down to its last row read, or to the
    // end of the result once it has read all of it.
    const bool readAll = !model->canFetchMore();
    const qint64 lowestRead = read > 0 ? grid.text(read - 1, kSerialField).toLongLong() : 0;
    Batch batch;
    QList<qint64> missing;
    int row = 0;
    for (qint64 serial : marked) {
        qint64 shown = 0;
        while (row < read && (shown = grid.text(row, kSerialField).toLongLong()) > serial) {
            if (QueryStore::isMarked(grid.text(row, kMarkField)))
                missing << shown;
            ++row;
        }
        const bool inList = row < read && shown == serial;
        if (inList)
            ++row;
        if (inList || (!readAll && serial < lowestRead))
            batch.serials << serial;
    }
    for (; row < read; ++row) {
        if (QueryStore::isMarked(grid.text(row, kMarkField)))
            missing << grid.text(row, kSerialField).toLongLong();
    }
    // A row shown marked but missing from the marked records is either unmarked now or gone.
    batch.goneBeforehand = QueryStore::deletedOf(missing);
    return batch;
}

// The print texts of the records of a batch, read from the store a page of serials at a time
// as the job asks for them (a preview may ask again from the start). A record no longer there
// gives no texts and is noted as gone.
class RecordReader {
public:
    RecordReader(const QList<qint64>& serials, const QString& templateName)
        : m_serials(serials), m_templateName(templateName)
    {
    }

    QStringList texts(int index)
    {
        const qsizetype first = index - index % kRecordsPerRead;
        if (first != m_first)
            read(first);
        const qint64 serial = m_serials.at(index);
        const auto found = m_read.constFind(serial);
        if (found == m_read.cend()) {
            m_gone.insert(serial);
            return {};
        }
        return found.value();
    }

    int goneCount() const { return int(m_gone.size()); }

private:
    void read(qsizetype first)
    {
        m_read.clear();
        m_first = first;
        const BoundStatement select = QueryStore::recordsBySerial(m_serials.mid(first, kRecordsPerRead));
        QSqlQuery records = Db::exec(select.sql, select.values);
        const QStringList& columns = WaybillStore::printColumns();
        while (records.next()) {
            QStringList texts(PrintRequest::kSlots);
            texts[0] = m_templateName;
            for (qsizetype slot = 1; slot <= columns.size(); ++slot)
                texts[slot] = records.value(columns[slot - 1]).toString().trimmed();
            m_read.insert(records.value(kSerialField).toLongLong(), texts);
        }
    }

    const QList<qint64>& m_serials;
    QString m_templateName;
    qsizetype m_first = -1;
    QHash<qint64, QStringList> m_read;
    QSet<qint64> m_gone;
};

} // namespace

int goneSinceShown(const DataGrid& grid)
{
    QList<qint64> shownMarked;
    for (int row = 0; row < grid.gridModel()->rowCount(); ++row) {
        if (QueryStore::isMarked(grid.text(row, kMarkField)))
            shownMarked << grid.text(row, kSerialField).toLongLong();
    }
    return int(QueryStore::deletedOf(shownMarked).size());
}

int run(QWidget* parent, DataGrid& grid, const QueryCriteria& criteria, qint64 upTo,
        const QString& templateName, bool preview, LogWriter& log)
{
    if (grid.isEmpty())
        return 0;
    const Batch batch = decide(grid, criteria, upTo);
    grid.setCurrentRow(grid.gridModel()->rowCount() - 1);
    int printed = 0;
    int gone = int(batch.goneBeforehand.size());
    if (!batch.serials.isEmpty()) {
        const PrintEngine engine(templateName);
        RecordReader reader(batch.serials, templateName);
        const PrintRecords records{int(batch.serials.size()), [&](int index) { return reader.texts(index); }};
        printed =
            engine.printForUser(parent, records, preview, [&](int) { log.writeLog(u"快递单连续打印"_s); });
        gone += reader.goneCount();
    }
    if (gone > 0)
        tip(parent, u"%1 条已被其他电脑删除，未打印"_s.arg(gone));
    return printed;
}

} // namespace BatchPrinting
