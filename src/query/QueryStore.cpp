#include "QueryStore.h"

#include "Db.h"

using namespace Qt::StringLiterals;

namespace QueryStore {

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

// Serials written by one statement; SQLite takes up to 32,766 bound values in a statement.
constexpr qsizetype kSerialsPerStatement = 500;

} // namespace

void prepareForQuery()
{
    // Rows that already hold the value are left alone: both conditions are served by an index
    // (kddinfo_A19 and the partial index kddinfo_unmarked), so a table of years of records
    // that has been queried before costs next to nothing here.
    Db::Transaction transaction;
    Db::exec(u"Update kddinfo set A19='' where A19 is null"_s);
    Db::exec(u"Update kddinfo set A20='√' where A20 is not '√'"_s);
    transaction.commit();
}

QString selectStatement()
{
    return u"Select * from kddinfo where (A16 like ?) and (A09 like ?) and ((A19) like ?)"
           " and (A12 Between ? and ?) and ((A00> ?) and (A00< ?)) order by A00 desc"_s;
}

QString storedSelectStatement(bool markedOnly)
{
    // The window's statement itself, with the barcode read as prepareForQuery leaves it and
    // the mark as isMarked() reads it.
    QString statement = selectStatement();
    const QString barcode = u"((A19) like ?)"_s;
    const QString order = u" order by A00 desc"_s;
    if (!statement.contains(barcode) || !statement.endsWith(order))
        throw ZtError(u"查询语句与数据文件不符。"_s);
    statement.replace(barcode, u"(coalesce(A19,'') like ?)"_s);
    if (markedOnly)
        statement.insert(statement.size() - order.size(), u" and (trim(coalesce(A20,'')) <> '')"_s);
    return statement;
}

QVariantList selectValues(const QueryCriteria& criteria)
{
    const qint64 from = wholeNumber(criteria.serialFrom);
    const qint64 to = wholeNumber(criteria.serialTo);
    return {
        criteria.receiverName.trimmed() + u'%',
        criteria.senderName.trimmed() + u'%',
        criteria.barcode.trimmed() + u'%',
        day(criteria.startDate),
        day(criteria.endDate),
        from,
        to,
    };
}

bool isMarked(const QString& mark)
{
    return !mark.trimmed().isEmpty();
}

void setMarks(const QList<qint64>& serials, bool marked)
{
    const QString mark = marked ? QString::fromUtf16(kMark) : u""_s;
    Db::Transaction transaction;
    for (qsizetype first = 0; first < serials.size(); first += kSerialsPerStatement) {
        const QList<qint64> part = serials.mid(first, kSerialsPerStatement);
        // Records that already hold the value are not written again.
        QVariantList values{mark, mark};
        for (qint64 serial : part)
            values << serial;
        const QString places = QString(u",?"_s).repeated(part.size()).mid(1);
        Db::exec(u"Update kddinfo set A20=? where A20 is not ? and A00 in ("_s + places + u')', values);
    }
    transaction.commit();
}

} // namespace QueryStore
