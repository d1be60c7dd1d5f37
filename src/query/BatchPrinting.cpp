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

#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace BatchPrinting {

namespace {

const QString kSerialField = u"A00"_s;
const QString kMarkField = u"A20"_s;

// Records read from the store by one statement while printing.
constexpr qsizetype kRecordsPerRead = 200;

// What a batch prints: the serials of the part of the result the list has read, newest first;
// the marked rows the list showed whose records were no longer there; and, when the list has
// not read the whole result, how many marked records lie below its last row read (from the
// serial below down), read page by page as the job reaches them.
struct Batch {
    QList<qint64> serials;
    QList<qint64> goneBeforehand;
    qint64 below = 0;
    qint64 restCount = 0;
};

// The marked serials of the part of the result the list has read, as stored now, with the
// list's view of it: only the records it shows count (one stored there since by another
// workstation with a lower serial was never shown); a row it shows marked whose record is
// missing now was deleted meanwhile. Below the last row read only the marked records are
// counted: reading them all up front would keep the first page waiting on a long result.
Batch decide(const DataGrid& grid, const QueryCriteria& criteria, qint64 upTo)
{
    GridModel* model = grid.gridModel();
    const int read = model->rowCount();
    // Both lists run newest first; the list's rows reach down to its last row read, or to the
    // end of the result once it has read all of it.
    const bool readAll = !model->canFetchMore();
    const qint64 lowestRead = read > 0 ? grid.text(read - 1, kSerialField).toLongLong() : 0;
    const QList<qint64> marked =
        QueryStore::markedSerials(criteria, upTo, readAll ? std::numeric_limits<qint64>::min() : lowestRead);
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
        if (row < read && shown == serial) {
            ++row;
            batch.serials << serial;
        }
    }
    for (; row < read; ++row) {
        if (QueryStore::isMarked(grid.text(row, kMarkField)))
            missing << grid.text(row, kSerialField).toLongLong();
    }
    // A row shown marked but missing from the marked records is either unmarked now or gone.
    batch.goneBeforehand = QueryStore::deletedOf(missing);
    if (!readAll) {
        batch.below = lowestRead;
        batch.restCount = QueryStore::markedCountBelow(criteria, upTo, lowestRead);
    }
    return batch;
}

// The print texts of the records of a batch, read from the store a page at a time as the job
// asks for them (a preview may ask again from the start): first the records of the list's
// part by serial, then the marked records below it, each page after the last serial of the
// page before. A record no longer there gives no texts and is noted as gone.
class RecordReader {
public:
    RecordReader(const Batch& batch, const QueryCriteria& criteria, qint64 upTo, const QString& templateName)
        : m_batch(batch), m_criteria(criteria), m_upTo(upTo), m_templateName(templateName)
    {
        m_pageKeys << batch.below;
    }

    int count() const { return int(m_batch.serials.size() + m_batch.restCount); }

    QStringList texts(int index)
    {
        if (index < m_batch.serials.size())
            return listedTexts(index);
        const qsizetype rest = index - m_batch.serials.size();
        const qsizetype page = rest / kRecordsPerRead;
        if (page != m_page)
            readPage(page);
        const qsizetype place = rest % kRecordsPerRead;
        if (place >= m_pageRecords.size()) {
            // Fewer marked records than counted at the start: deleted while the job ran.
            m_goneBelow.insert(index);
            return {};
        }
        return m_pageRecords.at(place).second;
    }

    int goneCount() const { return int(m_gone.size() + m_goneBelow.size()); }

private:
    QStringList listedTexts(int index)
    {
        const qsizetype first = index - index % kRecordsPerRead;
        if (first != m_first)
            readListed(first);
        const qint64 serial = m_batch.serials.at(index);
        const auto found = m_read.constFind(serial);
        if (found == m_read.cend()) {
            m_gone.insert(serial);
            return {};
        }
        return found.value();
    }

    QStringList textsOf(const QSqlQuery& record) const
    {
        const QStringList& columns = WaybillStore::printColumns();
        QStringList texts(PrintRequest::kSlots);
        texts[0] = m_templateName;
        for (qsizetype slot = 1; slot <= columns.size(); ++slot)
            texts[slot] = record.value(columns[slot - 1]).toString().trimmed();
        return texts;
    }

    void readListed(qsizetype first)
    {
        m_read.clear();
        m_first = first;
        const BoundStatement select =
            QueryStore::recordsBySerial(m_batch.serials.mid(first, kRecordsPerRead));
        QSqlQuery records = Db::exec(select.sql, select.values);
        while (records.next())
            m_read.insert(records.value(kSerialField).toLongLong(), textsOf(records));
    }

    // Reads page number page of the records below the list's part; its first serial follows
    // the last one of the page before, which the job has read already (pages come in order).
    void readPage(qsizetype page)
    {
        m_pageRecords.clear();
        m_page = page;
        if (page >= m_pageKeys.size())
            return; // the page before was the last
        const BoundStatement select =
            QueryStore::markedRecordsBelow(m_criteria, m_upTo, m_pageKeys.at(page), int(kRecordsPerRead));
        QSqlQuery records = Db::exec(select.sql, select.values);
        while (records.next())
            m_pageRecords.append({records.value(kSerialField).toLongLong(), textsOf(records)});
        if (m_pageRecords.size() == kRecordsPerRead && page + 1 == m_pageKeys.size())
            m_pageKeys << m_pageRecords.constLast().first;
    }

    const Batch& m_batch;
    const QueryCriteria& m_criteria;
    qint64 m_upTo;
    QString m_templateName;
    qsizetype m_first = -1;
    QHash<qint64, QStringList> m_read;
    QSet<qint64> m_gone;
    // Below the list's part: the serial each page reads below, the page read last and its
    // records, and the places in the job that found no record.
    QList<qint64> m_pageKeys;
    qsizetype m_page = -1;
    QList<std::pair<qint64, QStringList>> m_pageRecords;
    QSet<int> m_goneBelow;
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
    RecordReader reader(batch, criteria, upTo, templateName);
    if (reader.count() > 0) {
        const PrintEngine engine(templateName);
        const PrintRecords records{reader.count(), [&](int index) { return reader.texts(index); }};
        printed =
            engine.printForUser(parent, records, preview, [&](int) { log.writeLog(u"快递单连续打印"_s); });
        gone += reader.goneCount();
    }
    if (gone > 0)
        tip(parent, u"%1 条已被其他电脑删除，未打印"_s.arg(gone));
    return printed;
}

} // namespace BatchPrinting
