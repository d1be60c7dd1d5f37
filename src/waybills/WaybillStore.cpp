#include "WaybillStore.h"

#include "Clock.h"
#include "Db.h"
#include "TemplateStore.h"

#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace WaybillStore {

namespace {

// A value as it is stored: trimmed, and an empty text rather than a null.
QString stored(const QString& value)
{
    const QString text = value.trimmed();
    return text.isNull() ? u""_s : text;
}

} // namespace

const QStringList& printColumns()
{
    static const QStringList columns{u"A01"_s, u"A02"_s, u"A03"_s, u"A04"_s, u"A05"_s, u"A06"_s,
                                     u"A07"_s, u"A08"_s, u"A09"_s, u"A10"_s, u"A11"_s, u"A12"_s,
                                     u"A13"_s, u"A14"_s, u"A15"_s, u"A16"_s, u"A17"_s, u"A18"_s,
                                     u"B1"_s,  u"B2"_s,  u"B3"_s,  u"A19"_s};
    return columns;
}

QString listStatement()
{
    return u"Select * from kddinfo order by A00 desc"_s;
}

WaybillRecord dated(const WaybillRecord& inputs, const QDate& entered)
{
    WaybillRecord record = inputs;
    // A typed record is always dated the day of saving; each of the four values reads the clock.
    const auto day = [&entered] { return entered.isValid() ? entered : Clock::today(); };
    record.insert(u"A12"_s, day().toString(u"yyyy-MM-dd"_s));
    record.insert(u"A13"_s, day().toString(u"yyyy"_s));
    record.insert(u"A14"_s, day().toString(u"MM"_s));
    record.insert(u"A15"_s, day().toString(u"dd"_s));
    return record;
}

void insert(const WaybillRecord& inputs, const QDate& entered)
{
    insertDated(dated(inputs, entered));
}

void insertDated(const WaybillRecord& record)
{
    // A record is stored with the columns it prints.
    QVariantList values;
    for (const QString& column : printColumns())
        values << stored(record.value(column));
    Db::exec(Db::insertStatement(u"kddinfo"_s, printColumns()), values);
}

void remove(qint64 serial)
{
    Db::exec(u"Delete from kddinfo where A00=?"_s, {serial});
}

std::optional<AddressBookEntry> defaultSender()
{
    QSqlQuery query = Db::exec(u" Select * from dwda order by A00 limit 1"_s);
    if (!query.next())
        return std::nullopt;
    AddressBookEntry entry;
    const QSqlRecord record = query.record();
    for (int column = 0; column < record.count(); ++column)
        entry.insert(record.fieldName(column).toUpper(), query.value(column).toString());
    return entry;
}

QStringList templateNamesNewestFirst()
{
    QSqlQuery query = Db::exec(TemplateStore::listNewestFirstStatement());
    QStringList names;
    while (query.next())
        names << query.value(u"A01"_s).toString();
    return names;
}

} // namespace WaybillStore
