#include "QueryStore.h"

#include "Db.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace QueryStore {

namespace Sql = Db::Sql;

namespace {

qint64 wholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw ZtError(u"序号必须是整数!"_s);
    return value;
}

QString day(const QDate& date)
{
    return date.toString(u"yyyy-MM-dd"_s);
}

QString markText(bool marked)
{
    return marked ? QString::fromUtf16(kMark) : u""_s;
}

// Serials written by one statement; SQLite takes up to 32,766 bound values in a statement.
constexpr qsizetype kSerialsPerStatement = 500;

// Up to this many records the serials found through an index are gathered before the rows are
// read (a few milliseconds); beyond it, walking the serials down from the newest is faster
// when the records found are among the newest.
constexpr qint64 kGatherLimit = 50000;

// What leads the search: the serials walked down from the newest, or the serials gathered from
// the index of one criterion.
enum class Lead { Serials, Barcode, Receiver, Days };

// Counts the records a condition finds, up to kGatherLimit; the count reads only an index.
qint64 countUpToLimit(const QString& condition, const QVariantList& values)
{
    QSqlQuery count = Db::exec(u"select count(*) from (select 1 from kddinfo where "_s + condition +
                                   u" limit %1) found"_s.arg(kGatherLimit),
                               values);
    return count.next() ? count.value(0).toLongLong() : 0;
}

Lead chooseLead(const QueryCriteria& criteria, qint64 from, qint64 to)
{
    // A barcode finds one record or a few; a receiver's name some hundreds in years of records.
    if (!criteria.barcode.trimmed().isEmpty())
        return Lead::Barcode;
    if (!criteria.receiverName.trimmed().isEmpty())
        return Lead::Receiver;
    // The bounds may be any whole numbers the user typed: their distance is taken without
    // overflow (an empty or reversed range finds nothing and is walked at once).
    if (to <= from || quint64(to) - quint64(from) <= quint64(kGatherLimit))
        return Lead::Serials;
    const QVariantList days{day(criteria.startDate), day(criteria.endDate)};
    if (countUpToLimit(u"A12 between ? and ?"_s, days) < kGatherLimit)
        return Lead::Days;
    // Many days: the walk finds them at once unless many newer records stand before them.
    return countUpToLimit(u"A12 > ?"_s, {days.at(1)}) < kGatherLimit ? Lead::Serials : Lead::Days;
}

// How the condition reads a record that has no barcode at all: as the window finds it once
// prepareForQuery has written empty text there, or as it is stored (never found).
enum class AbsentBarcode { AsStored, AsEmpty };

// The serial range of the criteria, both ends excluded, and no higher than the bound upTo.
std::pair<qint64, qint64> serialRange(const QueryCriteria& criteria, qint64 upTo)
{
    const qint64 from = wholeNumber(criteria.serialFrom);
    qint64 to = wholeNumber(criteria.serialTo);
    if (upTo < kEveryRecord)
        to = std::min(to, upTo + 1);
    return {from, to};
}

// The condition of the criteria over the records up to upTo, with its values, as one where
// clause. Every column but the one that leads is kept from its index (on the data file a
// unary "+"), so that SQLite does not choose another index instead. With leadsNot set, no
// column leads: the caller's own condition does.
BoundStatement whereClause(const QueryCriteria& criteria, qint64 upTo,
                           AbsentBarcode absent = AbsentBarcode::AsStored, bool leadsNot = false)
{
    const auto [from, to] = serialRange(criteria, upTo);
    const QString receiver = criteria.receiverName.trimmed() + u'%';
    const QString start = day(criteria.startDate);
    const QString end = day(criteria.endDate);
    const Lead lead = leadsNot ? Lead::Serials : chooseLead(criteria, from, to);

    BoundStatement where;
    switch (lead) {
    case Lead::Serials:
        break;
    case Lead::Barcode:
        where.sql = u"A00 in (select A00 from kddinfo where %1) and "_s.arg(Sql::startsWith(u"A19"_s));
        where.values << criteria.barcode.trimmed() + u'%';
        break;
    case Lead::Receiver:
        where.sql = u"A00 in (select A00 from kddinfo where %1 and A12 between ? and ?) and "_s.arg(
            Sql::startsWith(u"A16"_s));
        where.values << receiver << start << end;
        break;
    case Lead::Days:
        where.sql = u"A00 in (select A00 from kddinfo where A12 between ? and ?) and "_s;
        where.values << start << end;
        break;
    }
    const QString serial = lead == Lead::Serials && !leadsNot ? u"A00"_s : Sql::noIndex(u"A00"_s);
    const QString barcode = absent == AbsentBarcode::AsEmpty
                                ? u"coalesce(%1,'')"_s.arg(Sql::noIndex(u"A19"_s))
                                : u"(%1)"_s.arg(Sql::noIndex(u"A19"_s));
    where.sql += u"(%3) and (%4) and (%2) and (%5 Between ? and ?) and ((%1> ?) and (%1< ?))"_s.arg(
        serial, Sql::startsWith(barcode), Sql::startsWith(Sql::noIndex(u"A16"_s)),
        Sql::startsWith(Sql::noIndex(u"A09"_s)), Sql::noIndex(u"A12"_s));
    where.values << receiver << criteria.senderName.trimmed() + u'%' << criteria.barcode.trimmed() + u'%'
                 << start << end << from << to;
    return where;
}

// Serials written by one step of a long change of marks.
constexpr qint64 kMarkStep = 20000;

// The serials a long result can hold, lowest and highest, when it is written a step at a
// time; nothing for a result short enough for one statement. A result is long when its serials
// lead (a wide range of them) or its days do and span more than a few steps of serials.
std::optional<std::pair<qint64, qint64>> stepRange(const QueryCriteria& criteria, qint64 upTo)
{
    const auto [from, to] = serialRange(criteria, upTo);
    if (to <= from)
        return std::nullopt;
    const Lead lead = chooseLead(criteria, from, to);
    if (lead != Lead::Serials && lead != Lead::Days)
        return std::nullopt;
    QSqlQuery span =
        lead == Lead::Serials
            ? Db::exec(u"select min(A00), max(A00) from kddinfo where A00 > ? and A00 < ?"_s, {from, to})
            : Db::exec(u"select min(A00), max(A00) from kddinfo where A12 between ? and ?"_s,
                       {day(criteria.startDate), day(criteria.endDate)});
    if (!span.next() || span.value(0).isNull())
        return std::nullopt;
    const qint64 lowest = std::max(span.value(0).toLongLong(), from + 1);
    const qint64 highest = std::min(span.value(1).toLongLong(), to - 1);
    if (highest < lowest || quint64(highest) - quint64(lowest) < quint64(2 * kMarkStep))
        return std::nullopt;
    return std::pair{lowest, highest};
}

// The statement of one step of a long change of marks: the records of the result with serials
// in (after, upTo], whose own serial leads. Marking on the data file reads only the records
// without the mark, through their index.
BoundStatement markStepStatement(const QueryCriteria& criteria, qint64 after, qint64 upTo, bool marked)
{
    const QString mark = markText(marked);
    const BoundStatement where = whereClause(criteria, upTo, AbsentBarcode::AsStored, true);
    if (Db::onServer()) {
        return {u"insert into kddmark (workstation, serial, mark) select ?, A00, ? from kddinfo where "
                "A00 > ? and A00 <= ? and "_s +
                    where.sql + u" on conflict (workstation, serial) do update set mark = excluded.mark"_s,
                QVariantList{Db::workstation(), mark, after, upTo} + where.values};
    }
    if (marked) {
        // Named, or SQLite walks the serials of the step instead of the few unmarked ones.
        return {u"Update kddinfo set A20=? where A00 in (select A00 from kddinfo indexed by kddinfo_unmarked "
                "where A20 is not '√' and A00 > ? and A00 <= ?) and "_s +
                    where.sql,
                QVariantList{mark, after, upTo} + where.values};
    }
    return {u"Update kddinfo set A20=? where A00 > ? and A00 <= ? and "_s + where.sql +
                u" and A20 is not ?"_s,
            QVariantList{mark, after, upTo} + where.values + QVariantList{mark}};
}

// Writes the marks of a result, inside the caller's transaction: false when progress stopped.
bool markResult(const QueryCriteria& criteria, qint64 upTo, bool marked, const MarkProgress& progress)
{
    const std::optional<std::pair<qint64, qint64>> range = stepRange(criteria, upTo);
    if (!range) {
        const BoundStatement update = markResultStatement(criteria, upTo, marked);
        Db::exec(update.sql, update.values);
        return true;
    }
    // Newest first, as the grid shows them.
    const auto [lowest, highest] = *range;
    const int steps = int((quint64(highest) - quint64(lowest)) / quint64(kMarkStep) + 1);
    for (int step = 0; step < steps; ++step) {
        if (progress && !progress(step, steps))
            return false;
        const qint64 top = highest - qint64(step) * kMarkStep;
        const qint64 after = std::max(top - kMarkStep, lowest - 1);
        const BoundStatement update = markStepStatement(criteria, after, top, marked);
        Db::exec(update.sql, update.values);
    }
    return !progress || progress(steps, steps);
}

} // namespace

std::optional<qint64> prepareForQuery(const QueryCriteria& criteria, const MarkProgress& progress)
{
    // Criteria that cannot be read stop the query before anything is written.
    serialRange(criteria, kEveryRecord);
    Db::Transaction transaction;
    // Rows that already hold the value are left alone: the condition is served by an index
    // (kddinfo_A19, or the partial index kddinfo_nobarcode on the server). On the data file this
    // first write also makes the transaction the one writer, so the bound read next is exact.
    Db::exec(u"Update kddinfo set A19='' where A19 is null"_s);
    // The bound comes from what this transaction sees. A record another workstation stores
    // meanwhile gets a higher serial, or (on the server) one below the bound that this query
    // neither shows nor marks until a page of the list reads it: nothing here waits for it.
    const qint64 bound = highestSerial();
    if (Db::onServer()) {
        // Each workstation marks for itself: every record up to the bound counts as marked for
        // this one, and its own earlier marks are forgotten. Other workstations' marks stay.
        const QString workstation = Db::workstation();
        Db::exec(u"delete from kddmark where workstation = ?"_s, {workstation});
        Db::exec(u"insert into kddmarkbase (workstation, upto) values (?, ?) "
                 "on conflict (workstation) do update set upto = excluded.upto"_s,
                 {workstation, bound});
    } else if (!markResult(criteria, bound, true, progress)) {
        return std::nullopt;
    }
    transaction.commit();
    return bound;
}

namespace {
// The select of the records the where clause finds, newest first, with the mark of this
// workstation in A20.
BoundStatement selectWhere(const BoundStatement& where, const QString& more = QString())
{
    return {u"Select * from "_s + Db::Sql::recordSource() + u" where "_s + where.sql + more +
                u" order by A00 desc"_s,
            Db::Sql::recordSourceValues() + where.values};
}
} // namespace

BoundStatement select(const QueryCriteria& criteria, qint64 upTo)
{
    return selectWhere(whereClause(criteria, upTo));
}

BoundStatement storedSelect(const QueryCriteria& criteria, bool markedOnly, qint64 upTo)
{
    // A mark counts as isMarked() reads it: any text but blanks.
    return selectWhere(whereClause(criteria, upTo, AbsentBarcode::AsEmpty),
                       markedOnly ? u" and (trim(coalesce(A20,'')) <> '')"_s : QString());
}

namespace {
// The marked records of a result, with an extra condition on their serial: the where clause
// and its values.
BoundStatement markedWhere(const QueryCriteria& criteria, qint64 upTo, const QString& serialCondition,
                           qint64 serial)
{
    const BoundStatement where = whereClause(criteria, upTo, AbsentBarcode::AsEmpty);
    // A mark counts as isMarked() reads it: any text but blanks.
    return {where.sql + u" and (trim(coalesce(A20,'')) <> '') and A00 "_s + serialCondition + u" ?"_s,
            Db::Sql::recordSourceValues() + where.values + QVariantList{serial}};
}
} // namespace

QList<qint64> markedSerials(const QueryCriteria& criteria, qint64 upTo, qint64 lowest)
{
    const BoundStatement where = markedWhere(criteria, upTo, u">="_s, lowest);
    QSqlQuery query(Db::connection());
    // Read as it comes (on the server too: nothing else runs on the connection meanwhile).
    query.setForwardOnly(true);
    if (!query.prepare(u"select A00 from "_s + Db::Sql::recordSource() + u" where "_s + where.sql +
                       u" order by A00 desc"_s))
        throw ZtError(Db::errorText(query.lastError()));
    for (const QVariant& value : where.values)
        query.addBindValue(value);
    Db::exec(query);
    QList<qint64> serials;
    while (query.next())
        serials << query.value(0).toLongLong();
    if (query.lastError().isValid())
        throw ZtError(Db::errorText(query.lastError()));
    return serials;
}

qint64 markedCountBelow(const QueryCriteria& criteria, qint64 upTo, qint64 below)
{
    const BoundStatement where = markedWhere(criteria, upTo, u"<"_s, below);
    QSqlQuery count = Db::exec(
        u"select count(*) from "_s + Db::Sql::recordSource() + u" where "_s + where.sql, where.values);
    return count.next() ? count.value(0).toLongLong() : 0;
}

BoundStatement markedRecordsBelow(const QueryCriteria& criteria, qint64 upTo, qint64 below, int limit)
{
    const BoundStatement where = markedWhere(criteria, upTo, u"<"_s, below);
    return {u"Select * from "_s + Db::Sql::recordSource() + u" where "_s + where.sql +
                u" order by A00 desc limit ?"_s,
            where.values + QVariantList{limit}};
}

BoundStatement recordsBySerial(const QList<qint64>& serials)
{
    QVariantList values;
    for (qint64 serial : serials)
        values << serial;
    return {u"Select * from kddinfo where A00 in ("_s + QString(u",?"_s).repeated(serials.size()).mid(1) +
                u") order by A00 desc"_s,
            values};
}

QList<qint64> deletedOf(const QList<qint64>& serials)
{
    QList<qint64> gone;
    for (qsizetype first = 0; first < serials.size(); first += kSerialsPerStatement) {
        const QList<qint64> part = serials.mid(first, kSerialsPerStatement);
        QVariantList values;
        for (qint64 serial : part)
            values << serial;
        QSqlQuery present = Db::exec(u"select A00 from kddinfo where A00 in ("_s +
                                         QString(u",?"_s).repeated(part.size()).mid(1) + u')',
                                     values);
        QSet<qint64> found;
        while (present.next())
            found.insert(present.value(0).toLongLong());
        for (qint64 serial : part) {
            if (!found.contains(serial))
                gone << serial;
        }
    }
    return gone;
}

bool isMarked(const QString& mark)
{
    return !mark.trimmed().isEmpty();
}

void setMarks(const QList<qint64>& serials, bool marked)
{
    const QString mark = markText(marked);
    Db::Transaction transaction;
    for (qsizetype first = 0; first < serials.size(); first += kSerialsPerStatement) {
        const QList<qint64> part = serials.mid(first, kSerialsPerStatement);
        // Records that already hold the value are not written again.
        QVariantList values{mark, mark};
        for (qint64 serial : part)
            values << serial;
        const QString places = QString(u",?"_s).repeated(part.size()).mid(1);
        if (Db::onServer())
            Db::exec(
                u"insert into kddmark (workstation, serial, mark) select ?, A00, ? from kddinfo where A00 in ("_s +
                    places + u") on conflict (workstation, serial) do update set mark = excluded.mark"_s,
                QVariantList{Db::workstation()} + values.mid(1));
        else
            Db::exec(u"Update kddinfo set A20=? where A20 is not ? and A00 in ("_s + places + u')', values);
    }
    transaction.commit();
}

BoundStatement markResultStatement(const QueryCriteria& criteria, qint64 upTo, bool marked)
{
    const QString mark = markText(marked);
    const BoundStatement where = whereClause(criteria, upTo);
    if (Db::onServer()) {
        return {u"insert into kddmark (workstation, serial, mark) select ?, A00, ? from kddinfo where "_s +
                    where.sql + u" on conflict (workstation, serial) do update set mark = excluded.mark"_s,
                QVariantList{Db::workstation(), mark} + where.values};
    }
    // Records that already hold the value are not written again.
    return {u"Update kddinfo set A20=? where "_s + where.sql + u" and A20 is not ?"_s,
            QVariantList{mark} + where.values + QVariantList{mark}};
}

bool setMarksOfResult(const QueryCriteria& criteria, qint64 upTo, bool marked, const MarkProgress& progress)
{
    Db::Transaction transaction;
    if (!markResult(criteria, upTo, marked, progress))
        return false;
    transaction.commit();
    return true;
}

qint64 highestSerial()
{
    QSqlQuery highest = Db::exec(u"select max(A00) from kddinfo"_s);
    return highest.next() ? highest.value(0).toLongLong() : 0;
}

} // namespace QueryStore
