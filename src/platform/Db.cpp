#include "Db.h"

#include "Dialogs.h"

#include <QFileInfo>
#include <QSqlError>

using namespace Qt::StringLiterals;

namespace Db {

QStringList requiredTables()
{
    return {u"rz"_s, u"kdd"_s, u"setup"_s, u"khda"_s, u"dwda"_s, u"kddinfo"_s};
}

namespace {

// Indexes the query window needs that data files made by earlier versions may lack (the same
// as in data/schema.sql). A missing one is made once when the file is opened; a file that
// cannot take it (read-only, busy) is still used, only its queries are slower.
const QList<std::pair<QString, QString>>& queryIndexes()
{
    static const QList<std::pair<QString, QString>> indexes{
        {u"kddinfo_A12"_s, u"CREATE INDEX IF NOT EXISTS kddinfo_A12 ON kddinfo(A12)"_s},
        {u"kddinfo_A19"_s, u"CREATE INDEX IF NOT EXISTS kddinfo_A19 ON kddinfo(A19)"_s},
        {u"kddinfo_receiver_day"_s,
         u"CREATE INDEX IF NOT EXISTS kddinfo_receiver_day ON kddinfo(A16, A12)"_s},
        {u"kddinfo_unmarked"_s,
         u"CREATE INDEX IF NOT EXISTS kddinfo_unmarked ON kddinfo(A00) WHERE A20 IS NOT '√'"_s},
    };
    return indexes;
}

void addMissingIndexes(const QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(u"select name from sqlite_master where type='index'"_s))
        return;
    QStringList present;
    while (query.next())
        present << query.value(0).toString();
    for (const auto& [name, statement] : queryIndexes()) {
        if (!present.contains(name))
            query.exec(statement);
    }
}

} // namespace

QSqlDatabase connection()
{
    const QString name = QString::fromLatin1(kConnectionName);
    if (!QSqlDatabase::contains(name))
        return QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
    return QSqlDatabase::database(name, false);
}

void openFile(const QString& path)
{
    QSqlDatabase db = connection();
    if (db.isOpen())
        db.close();
    // The SQLite driver would create a missing file; the program never creates its data file.
    if (!QFileInfo(path).isFile())
        throw ZtError(u"数据文件不存在: %1"_s.arg(path));
    db.setDatabaseName(path);
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
    if (!db.open())
        throw ZtError(db.lastError().text());

    // Opening succeeds on any file; the first read tells whether it is a database at all.
    QSqlQuery query(db);
    if (!query.exec(u"select name from sqlite_master where type='table'"_s)) {
        const QString message = query.lastError().text();
        query = QSqlQuery();
        db.close();
        throw ZtError(message);
    }
    QStringList present;
    while (query.next())
        present << query.value(0).toString().toLower();
    query = QSqlQuery();
    for (const QString& table : requiredTables()) {
        if (!present.contains(table)) {
            db.close();
            throw ZtError(u"数据文件缺少表 %1"_s.arg(table));
        }
    }
    addMissingIndexes(db);
}

void close()
{
    QSqlDatabase db = connection();
    if (db.isOpen())
        db.close();
}

bool isOpen()
{
    return QSqlDatabase::contains(QString::fromLatin1(kConnectionName)) && connection().isOpen();
}

QSqlQuery exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(connection());
    if (!query.prepare(sql))
        throw ZtError(query.lastError().text());
    for (const QVariant& value : values)
        query.addBindValue(value);
    exec(query);
    return query;
}

void exec(QSqlQuery& query)
{
    if (!query.exec())
        throw ZtError(query.lastError().text());
}

Transaction::Transaction()
{
    if (!connection().transaction())
        throw ZtError(connection().lastError().text());
}

Transaction::~Transaction()
{
    if (!m_done)
        connection().rollback();
}

void Transaction::commit()
{
    if (!connection().commit())
        throw ZtError(connection().lastError().text());
    m_done = true;
}

} // namespace Db

bool guarded(QWidget* parent, const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (const ZtError& error) {
        dialogs().error(parent, error.message());
    } catch (const std::exception& error) {
        dialogs().error(parent, QString::fromLocal8Bit(error.what()));
    }
    return false;
}
