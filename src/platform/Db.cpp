#include "Db.h"

#include "Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QThread>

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

// How long the start waits for a file another program holds, and how long every later
// statement waits for a busy file.
constexpr int kStartBusyMilliseconds = 2000;
constexpr int kBusyMilliseconds = 5000;

// SQLite's primary result codes for the failures reported in plain words.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteNotADatabase = 26;

// The data file last opened, for reopening after the connection was lost.
QString& lastPath()
{
    static QString path;
    return path;
}

int primaryCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

// Every column the program reads or writes, per table, as data/schema.sql makes them.
QStringList columnsOf(const QString& table)
{
    auto serials = [](const QString& letter, int first, int last) {
        QStringList names;
        for (int number = first; number <= last; ++number)
            names << letter + QString::number(number).rightJustified(letter == u"A"_s ? 2 : 1, u'0');
        return names;
    };
    if (table == u"rz"_s)
        return serials(u"A"_s, 0, 4);
    if (table == u"kdd"_s)
        return serials(u"A"_s, 0, 2);
    if (table == u"setup"_s)
        return serials(u"A"_s, 1, 23);
    if (table == u"khda"_s)
        return serials(u"A"_s, 0, 9) + serials(u"B"_s, 1, 3);
    if (table == u"dwda"_s)
        return serials(u"A"_s, 0, 10);
    return serials(u"A"_s, 0, 20) + serials(u"B"_s, 1, 3);
}

[[noreturn]] void failOpen(QSqlDatabase& db, const QSqlError& error)
{
    const QString text = errorText(error);
    db.close();
    switch (primaryCode(error)) {
    case kSqliteBusy:
    case kSqliteLocked:
        throw DataFileError(DataFileError::Kind::Busy, text);
    case kSqliteCorrupt:
        throw DataFileError(DataFileError::Kind::Damaged, text);
    default:
        throw DataFileError(DataFileError::Kind::Unusable, text);
    }
}

// Runs one statement of the start check and gives the first column of every row.
QStringList startCheck(QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QStringList result;
    QSqlError error;
    {
        // A failed prepare (a locked file fails there) keeps its own error; executing after it
        // would replace that by the driver's "No query".
        QSqlQuery query(db);
        if (query.prepare(sql)) {
            for (const QVariant& value : values)
                query.addBindValue(value);
            if (query.exec()) {
                while (query.next())
                    result << query.value(0).toString();
            }
        }
        error = query.lastError();
    }
    if (error.isValid())
        failOpen(db, error);
    return result;
}

} // namespace

QString errorText(const QSqlError& error)
{
    const QString text = error.text().trimmed();
    QString reason;
    switch (primaryCode(error)) {
    case kSqliteBusy:
    case kSqliteLocked:
        reason = u"数据文件正被其他程序使用，请稍后再试。"_s;
        break;
    case kSqliteFull:
        reason = u"磁盘已满。"_s;
        break;
    case kSqliteCorrupt:
        reason = u"数据文件已损坏。"_s;
        break;
    case kSqliteNotADatabase:
        reason = u"数据文件不是本程序的数据库。"_s;
        break;
    default:
        break;
    }
    if (reason.isEmpty())
        return text;
    return text.isEmpty() ? reason : reason + u"\n("_s + text + u')';
}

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
    lastPath() = path;
    if (!QFileInfo(path).isFile())
        throw DataFileError(DataFileError::Kind::Missing, u"数据文件不存在: %1"_s.arg(path));
    db.setDatabaseName(path);
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(kStartBusyMilliseconds));
    if (!db.open())
        failOpen(db, db.lastError());

    // Opening succeeds on any file; the first read tells whether it is a database at all.
    const QStringList check = startCheck(db, u"PRAGMA quick_check"_s);
    if (check != QStringList{u"ok"_s}) {
        db.close();
        throw DataFileError(DataFileError::Kind::Damaged, check.mid(0, 5).join(u'\n'));
    }
    const QStringList present = startCheck(db, u"select lower(name) from sqlite_master where type='table'"_s);
    for (const QString& table : requiredTables()) {
        if (!present.contains(table)) {
            db.close();
            throw DataFileError(DataFileError::Kind::Unusable, u"数据文件缺少表 %1"_s.arg(table));
        }
        const QStringList columns =
            startCheck(db, u"select upper(name) from pragma_table_info(?)"_s, {table});
        for (const QString& column : columnsOf(table)) {
            if (!columns.contains(column)) {
                db.close();
                throw DataFileError(DataFileError::Kind::Damaged, u"表 %1 缺少列 %2"_s.arg(table, column));
            }
        }
    }
    // Write-ahead logging stays set in the file; a read-only file keeps the mode it has. Set
    // only on a file found sound, so that a broken file is never written to.
    {
        QSqlQuery mode(db);
        if (!mode.prepare(u"PRAGMA journal_mode=WAL"_s) || !mode.exec()) {
            const QSqlError error = mode.lastError();
            mode = QSqlQuery();
            if (primaryCode(error) != kSqliteReadOnly)
                failOpen(db, error);
        }
    }
    startCheck(db, u"PRAGMA busy_timeout=%1"_s.arg(kBusyMilliseconds));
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

void ensureOpen()
{
    if (isOpen() || lastPath().isEmpty())
        return;
    // A file briefly held by another program (a backup tool, a copy) is often free a moment
    // later.
    constexpr int kTries = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            openFile(lastPath());
            return;
        } catch (const ZtError& error) {
            if (attempt == kTries)
                throw ZtError(
                    u"与数据文件的连接已断开，重新连接失败：\n%1\n\n%2\n下一个操作会再次尝试连接。"_s.arg(
                        QDir::toNativeSeparators(lastPath()), error.message()));
        }
        QThread::msleep(300);
    }
}

QSqlQuery exec(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(connection());
    if (!query.prepare(sql))
        throw ZtError(errorText(query.lastError()));
    for (const QVariant& value : values)
        query.addBindValue(value);
    exec(query);
    return query;
}

void exec(QSqlQuery& query)
{
    if (!query.exec())
        throw ZtError(errorText(query.lastError()));
}

Transaction::Transaction()
{
    if (!connection().transaction())
        throw ZtError(errorText(connection().lastError()));
}

Transaction::~Transaction()
{
    if (!m_done)
        connection().rollback();
}

void Transaction::commit()
{
    if (!connection().commit())
        throw ZtError(errorText(connection().lastError()));
    m_done = true;
}

} // namespace Db

bool guarded(QWidget* parent, const std::function<void()>& body)
{
    try {
        Db::ensureOpen();
        body();
        return true;
    } catch (const ZtError& error) {
        dialogs().error(parent, error.message());
    } catch (const std::exception& error) {
        dialogs().error(parent, ZtError(QString::fromLocal8Bit(error.what())).message());
    }
    return false;
}
