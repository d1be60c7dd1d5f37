#include "AddressBookStore.h"

#include "Db.h"
#include "PinyinWubi.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace AddressBookStore {

namespace {
// A value as it is stored: trimmed, and an empty text rather than a null.
QString stored(const QString& value)
{
    const QString text = value.trimmed();
    return text.isNull() ? u""_s : text;
}
} // namespace

QString listStatement(const AddressBook& book)
{
    return u"Select * from "_s + book.table + u" order by A01"_s;
}

QString lookupStatement(const AddressBook& book)
{
    return u"Select * from "_s + book.table +
           u"\n"
           "where (A01 like :Code1\n"
           "   or A02 like :Code2\n"
           "   or A03 like :Code3\n"
           "   or A04 like :Code4\n"
           "   or A05 like :Code5)"_s;
}

QVariantList lookupValues(const QString& typed)
{
    const QString pattern = typed.trimmed() + u'%';
    return {pattern, pattern, pattern, pattern, pattern};
}

SaveOutcome save(const AddressBook& book, const AddressBookEntry& entry)
{
    return Saver(book).save(entry);
}

namespace {
QSqlQuery prepared(const QString& sql)
{
    QSqlQuery query(Db::connection());
    if (!query.prepare(sql))
        throw ZtError(query.lastError().text());
    return query;
}
} // namespace

Saver::Saver(const AddressBook& book)
    : m_book(book), m_findCode(prepared(u"Select A01 from "_s + book.table + u" where A01=?"_s)),
      m_findName(prepared(u"Select A02 from "_s + book.table + u" where A02=?"_s))
{
    QStringList marks;
    for (qsizetype column = 0; column < book.columns.size(); ++column)
        marks << u"?"_s;
    m_insert = prepared(u"Insert into "_s + book.table + u"("_s + book.columns.join(u',') + u")  Values("_s +
                        marks.join(u',') + u")"_s);
}

SaveOutcome Saver::save(const AddressBookEntry& entry)
{
    const QString code = stored(entry.value(u"A01"_s));
    const QString name = stored(entry.value(u"A02"_s));
    if (code.isEmpty() || name.isEmpty())
        return SaveOutcome::Incomplete;
    const auto found = [](QSqlQuery& query, const QString& value) {
        query.bindValue(0, value);
        Db::exec(query);
        const bool any = query.next();
        query.finish();
        return any;
    };
    if (found(m_findCode, code))
        return SaveOutcome::DuplicateCode;
    if (found(m_findName, name))
        return SaveOutcome::DuplicateName;

    for (qsizetype column = 0; column < m_book.columns.size(); ++column)
        m_insert.bindValue(int(column), stored(entry.value(m_book.columns.at(column))));
    Db::exec(m_insert);
    return SaveOutcome::Saved;
}

void remove(const AddressBook& book, const QString& key)
{
    Db::exec(u"Delete from "_s + book.table + u" where A00=?"_s, {key});
}

int regeneratePinyin(const AddressBook& book, const QString& key)
{
    Db::Transaction transaction;
    QSqlQuery rows = key.isEmpty()
                         ? Db::exec(u"Select A00,A02,A03 from "_s + book.table)
                         : Db::exec(u"Select A00,A02,A03 from "_s + book.table + u" where A00=?"_s, {key});
    // Read first, then write: the updates do not run while the select still walks the table.
    QList<std::pair<QVariant, QString>> changes;
    while (rows.next()) {
        const QString code = GetBM(rows.value(1).toString(), CodeMode::Pinyin);
        if (code != rows.value(2).toString())
            changes.append({rows.value(0), code});
    }
    rows.finish();
    for (const auto& [serial, code] : std::as_const(changes))
        Db::exec(u"Update "_s + book.table + u" set A03=? where A00=?"_s, {code, serial});
    transaction.commit();
    return int(changes.size());
}

} // namespace AddressBookStore
