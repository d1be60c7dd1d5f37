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
    QStringList matches;
    for (const QString& column : {u"A01"_s, u"A02"_s, u"A03"_s, u"A04"_s, u"A05"_s})
        matches << Db::Sql::startsWith(column);
    return u"Select * from "_s + book.table + u"\nwhere ("_s + matches.join(u"\n   or "_s) + u')';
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
    : m_book(book),
      m_findCode(prepared(u"Select A01 from "_s + book.table + u" where "_s + Db::Sql::sameText(u"A01"_s))),
      m_findName(prepared(u"Select A02 from "_s + book.table + u" where "_s + Db::Sql::sameText(u"A02"_s)))
{
    m_insert = prepared(Db::insertStatement(book.table, book.columns));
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
    if (!Db::onServer()) {
        Db::exec(m_insert);
        return SaveOutcome::Saved;
    }
    // On the server another workstation may have saved the same code or name since the check:
    // the unique index refuses the second row, and the save reports the duplicate as the check
    // would have. Inside a transaction (an import) a savepoint keeps the refusal from undoing
    // the rows saved before.
    const bool nested = Db::inTransaction();
    if (nested)
        Db::execStatement(u"SAVEPOINT book_entry"_s);
    if (m_insert.exec()) {
        if (nested)
            Db::execStatement(u"RELEASE SAVEPOINT book_entry"_s);
        return SaveOutcome::Saved;
    }
    const QSqlError error = m_insert.lastError();
    if (nested)
        Db::execStatement(u"ROLLBACK TO SAVEPOINT book_entry"_s);
    if (!Db::isDuplicateKey(error))
        throw ZtError(Db::errorText(error));
    return found(m_findCode, code) || error.databaseText().contains(u"_a01"_s, Qt::CaseInsensitive)
               ? SaveOutcome::DuplicateCode
               : SaveOutcome::DuplicateName;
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
