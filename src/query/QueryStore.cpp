#include "QueryStore.h"

#include "Db.h"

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

// The condition of the criteria, with its values, as one where clause. Every column but the
// one that leads is kept from its index (on the data file a unary "+"), so that SQLite does
// not choose another index instead.
BoundStatement whereClause(const QueryCriteria& criteria, AbsentBarcode absent = AbsentBarcode::AsStored)
{
    const qint64 from = wholeNumber(criteria.serialFrom);
    const qint64 to = wholeNumber(criteria.serialTo);
    const QString receiver = criteria.receiverName.trimmed() + u'%';
    const QString start = day(criteria.startDate);
    const QString end = day(criteria.endDate);
    const Lead lead = chooseLead(criteria, from, to);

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
    const QString serial = lead == Lead::Serials ? u"A00"_s : Sql::noIndex(u"A00"_s);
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

} // namespace

void prepareForQuery()
{
    // Rows that already hold the value are left alone: both conditions are served by an index
    // (kddinfo_A19 and the partial index kddinfo_unmarked), so a table of years of records
    // that has been queried before costs next to nothing here.
    Db::Transaction transaction;
    if (Db::onServer()) {
        // Records other workstations are storing at this moment are waited for, and records
        // they store from now on wait for this query's marks and get higher serials: every
        // serial up to the highest below is a record the query finds.
        Db::execStatement(u"LOCK TABLE kddinfo IN SHARE ROW EXCLUSIVE MODE"_s);
    }
    Db::exec(u"Update kddinfo set A19='' where A19 is null"_s);
    if (Db::onServer()) {
        // Each workstation marks for itself: every record there is now counts as marked for
        // this one, and its own earlier marks are forgotten. Other workstations' marks stay.
        const QString workstation = Db::workstation();
        Db::exec(u"delete from kddmark where workstation = ?"_s, {workstation});
        Db::exec(u"insert into kddmarkbase (workstation, upto) select ?, coalesce(max(A00), 0) from kddinfo "
                 "on conflict (workstation) do update set upto = excluded.upto"_s,
                 {workstation});
    } else {
        Db::exec(u"Update kddinfo set A20='√' where A20 is not '√'"_s);
    }
    transaction.commit();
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

BoundStatement select(const QueryCriteria& criteria)
{
    return selectWhere(whereClause(criteria));
}

BoundStatement storedSelect(const QueryCriteria& criteria, bool markedOnly)
{
    // A mark counts as isMarked() reads it: any text but blanks.
    return selectWhere(whereClause(criteria, AbsentBarcode::AsEmpty),
                       markedOnly ? u" and (trim(coalesce(A20,'')) <> '')"_s : QString());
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

BoundStatement markResultStatement(const QueryCriteria& criteria, qint64 newestSerial, bool marked)
{
    const QString mark = markText(marked);
    const BoundStatement where = whereClause(criteria);
    if (Db::onServer()) {
        return {u"insert into kddmark (workstation, serial, mark) select ?, A00, ? from kddinfo where "_s +
                    where.sql +
                    u" and A00<=? on conflict (workstation, serial) do update set mark = excluded.mark"_s,
                QVariantList{Db::workstation(), mark} + where.values + QVariantList{newestSerial}};
    }
    // Records that already hold the value are not written again.
    return {u"Update kddinfo set A20=? where "_s + where.sql + u" and +A00<=? and A20 is not ?"_s,
            QVariantList{mark} + where.values + QVariantList{newestSerial, mark}};
}

void setMarksOfResult(const QueryCriteria& criteria, qint64 newestSerial, bool marked)
{
    const BoundStatement update = markResultStatement(criteria, newestSerial, marked);
    Db::exec(update.sql, update.values);
}

qint64 highestSerial()
{
    QSqlQuery highest = Db::exec(u"select max(A00) from kddinfo"_s);
    return highest.next() ? highest.value(0).toLongLong() : 0;
}

} // namespace QueryStore
