#include "Db.h"

#include "Desk.h"
#include "Dialogs.h"
#include "PageCheck.h"
#include "Schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSysInfo>
#include <QThread>
#include <QUrl>

#include <libpq-fe.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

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

// The engine of the shared connection and, on the server, where it is.
Engine& currentEngine()
{
    static Engine engine = Engine::File;
    return engine;
}

ServerAddress& lastServer()
{
    static ServerAddress address;
    return address;
}

int& transactionDepth()
{
    static int depth = 0;
    return depth;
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
        return serials(u"A"_s, 0, 4); // A05 (the workstation) is added to older files on opening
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

// The columns later versions added to a table.
QStringList addedColumns(const QString& table)
{
    QStringList names;
    for (const Schema::AddedColumn& added : Schema::addedColumns()) {
        if (added.table == table)
            names << added.column;
    }
    return names;
}

QStringList tableColumns(const QString& table)
{
    return columnsOf(table) + addedColumns(table);
}

QString insertStatement(const QString& table, const QStringList& columns)
{
    return u"Insert into %1(%2) Values(%3)"_s.arg(table, columns.join(u','),
                                                  QStringList(columns.size(), u"?"_s).join(u','));
}

namespace {

// The reason in plain words for the server's errors a user can act on, by their SQLSTATE.
QString serverReasonFor(const QString& state, const QString& text)
{
    if (state == u"42501"_s)
        return u"数据库服务器拒绝了这个操作：当前用户没有所需的权限。\n"
               "请数据库管理员授予这个用户读写本程序各表的权限。"_s;
    if (state == u"42P01"_s || state == u"42703"_s)
        return u"数据库服务器上缺少本程序需要的表或列。"_s;
    if (state == u"23505"_s)
        return u"数据库服务器上已有相同的记录，不能重复保存。"_s;
    if (state == u"55P03"_s || state == u"57014"_s)
        return u"数据库服务器忙：等待其他电脑的操作超时，请稍后再试。"_s;
    if (state == u"40001"_s || state == u"40P01"_s)
        return u"与其他电脑同时进行的操作冲突，请再试一次。"_s;
    if (state.startsWith(u"53"_s))
        return u"数据库服务器的磁盘或内存不足。"_s;
    // Class 08 (connection exceptions) and the server shutting the session down (57P01 to
    // 57P03). A connection that broke off gives no SQLSTATE at all, only libpq's words.
    static const QStringList lostWords{u"server closed the connection"_s,
                                       u"no connection to the server"_s,
                                       u"could not receive data from server"_s,
                                       u"could not send data to server"_s,
                                       u"connection to server"_s,
                                       u"terminating connection"_s};
    const bool lost =
        state.startsWith(u"08"_s) || state.startsWith(u"57P0"_s) ||
        (state.isEmpty() && std::any_of(lostWords.cbegin(), lostWords.cend(), [&](const QString& words) {
             return text.contains(words, Qt::CaseInsensitive);
         }));
    if (lost)
        return u"与数据库服务器的连接已断开。下一个操作会重新连接。"_s;
    return QString();
}

// A server's error code is its SQLSTATE, five letters or digits; SQLite's are numbers below
// ten thousand.
bool isSqlState(const QString& code)
{
    static const QRegularExpression state(u"^[0-9A-Z]{5}$"_s);
    return state.match(code).hasMatch();
}

// error, or, when it is empty because db is a server connection the driver closed (it found
// the connection broken), a connection error saying so.
QSqlError closedConnectionError(const QSqlDatabase& db, const QSqlError& error)
{
    // The server driver closes a connection it finds broken (the server ended the session);
    // a statement on it then fails without any error of its own.
    if (error.isValid() || db.isOpen() || db.driverName() != u"QPSQL"_s)
        return error;
    return QSqlError(u"no connection to the server"_s, QString(), QSqlError::ConnectionError, u"08003"_s);
}

} // namespace

QString errorText(const QSqlError& error)
{
    const QString text = error.text().trimmed();
    const QString code = error.nativeErrorCode().trimmed();
    if (isSqlState(code) || code.isEmpty()) {
        const QString reason = serverReasonFor(code, text);
        if (reason.isEmpty())
            return text;
        return text.isEmpty() ? reason : reason + u"\n(服务器的说明："_s + text + u')';
    }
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

namespace {

// The shared connection made anew for the driver when it was made for the other engine.
QSqlDatabase connectionWithDriver(const QString& driver)
{
    const QString name = QString::fromLatin1(kConnectionName);
    if (QSqlDatabase::contains(name)) {
        bool sameDriver = false;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                db.close();
            sameDriver = db.driverName() == driver;
        }
        if (sameDriver)
            return QSqlDatabase::database(name, false);
        QSqlDatabase::removeDatabase(name);
    }
    return QSqlDatabase::addDatabase(driver, name);
}

// What a server connection is set to once open: a search pattern is planned for its value
// (so a prefix search uses its index also when the statement runs many times), and notices
// stay off the error texts.
const QStringList& serverSessionSettings()
{
    static const QStringList settings{u"SET plan_cache_mode = force_custom_plan"_s,
                                      u"SET client_min_messages = warning"_s};
    return settings;
}

// How libpq connects: a server that does not answer the connection within 5 seconds is given
// up; on TCP, keep-alives find a dead network under an idle connection (after 5 seconds idle,
// 3 probes 2 seconds apart), and data the server does not acknowledge for 10 seconds breaks
// the connection. libpq ignores the TCP settings on a Unix socket.
constexpr char16_t kConnectOptions[] = u"connect_timeout=5;keepalives=1;keepalives_idle=5;"
                                       u"keepalives_interval=2;keepalives_count=3;tcp_user_timeout=10000";

// The longest a statement of the shared connection may run on the server (waiting for a lock
// included) before the server cancels it, and the longest the shared connection waits for any
// answer to a request before it takes the server for gone silent: the server answers every
// statement within its timeout, so a longer silence is a server (or a network) that no longer
// answers at all.
constexpr int kStatementTimeoutMilliseconds = 10000;
constexpr int kSilenceMilliseconds = 12000;

// Watches the socket of the shared server connection from a thread of its own. The program
// waits inside libpq for the server's answer without a time limit; when a request has had no
// answer for kSilenceMilliseconds, the socket is shut down, the wait ends with a broken
// connection, and the command reports it (the next command connects anew).
class SilenceWatch {
public:
    static SilenceWatch& instance()
    {
        static SilenceWatch watch;
        return watch;
    }

    // Watches the TCP socket of db (a server connection just opened); a Unix socket is not
    // watched (a local server that stops answering is not a network that fails).
    void watch(const QSqlDatabase& db)
    {
        const QVariant handle = db.driver()->handle();
        // The driver names the type after libpq's structure.
        if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
            return;
        PGconn* connection = *static_cast<PGconn* const*>(handle.constData());
        const int socket = connection ? PQsocket(connection) : -1;
        Watched watched;
        watched.socket = socket;
        socklen_t localSize = sizeof watched.local;
        socklen_t peerSize = sizeof watched.peer;
        if (socket < 0 ||
            ::getsockname(socket, reinterpret_cast<sockaddr*>(&watched.local), &localSize) != 0 ||
            ::getpeername(socket, reinterpret_cast<sockaddr*>(&watched.peer), &peerSize) != 0 ||
            (watched.local.ss_family != AF_INET && watched.local.ss_family != AF_INET6))
            return;
        const std::lock_guard lock(m_mutex);
        m_watched = watched;
        if (!m_thread.joinable())
            m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
    }

private:
    struct Watched {
        int socket = -1;
        sockaddr_storage local{};
        sockaddr_storage peer{};
    };

    SilenceWatch() = default;
    ~SilenceWatch()
    {
        if (m_thread.joinable()) {
            m_thread.request_stop();
            m_thread.join();
        }
    }

    // Whether socket is still the connection that was watched: a closed socket's number may
    // since belong to another file or connection.
    static bool sameConnection(const Watched& watched)
    {
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localSize = sizeof local;
        socklen_t peerSize = sizeof peer;
        return ::getsockname(watched.socket, reinterpret_cast<sockaddr*>(&local), &localSize) == 0 &&
               ::getpeername(watched.socket, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 &&
               std::memcmp(&local, &watched.local, localSize) == 0 &&
               std::memcmp(&peer, &watched.peer, peerSize) == 0;
    }

    void run(const std::stop_token& stop)
    {
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const std::lock_guard lock(m_mutex);
            if (m_watched.socket < 0)
                continue;
            if (!sameConnection(m_watched)) {
                m_watched.socket = -1;
                continue;
            }
            tcp_info info{};
            socklen_t size = sizeof info;
            if (::getsockopt(m_watched.socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0)
                continue;
            // Milliseconds since data last went out and since data last came in: a request
            // sent after the last answer is waiting for its own.
            const bool waiting = info.tcpi_last_data_sent < info.tcpi_last_data_recv;
            if (waiting && info.tcpi_last_data_sent > unsigned(kSilenceMilliseconds)) {
                ::shutdown(m_watched.socket, SHUT_RDWR);
                m_watched.socket = -1;
            }
        }
    }

    std::mutex m_mutex;
    Watched m_watched;
    std::jthread m_thread;
};

QString serverReason(const QSqlError& error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

[[noreturn]] void failServer(QSqlDatabase& db, const QString& reason)
{
    db.close();
    throw DataFileError(DataFileError::Kind::Unusable, reason);
}

// When this program last heard from the server on the shared connection (invalid: check
// before the next command).
QElapsedTimer& serverContact()
{
    static QElapsedTimer timer;
    return timer;
}

QStringList serverRows(QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QStringList result;
    QSqlError error;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // The server prepares only selects and row changes; settings and tables are made by
        // statements run as they are.
        const bool ran = values.isEmpty() ? query.exec(sql) : (query.prepare(sql) && [&] {
            for (const QVariant& value : values)
                query.addBindValue(value);
            return query.exec();
        }());
        if (ran) {
            while (query.next())
                result << query.value(0).toString();
        }
        error = query.lastError();
    }
    if (error.isValid())
        failServer(db, serverReason(error));
    return result;
}

// The server keeps an application name of printable ASCII only, at most 63 bytes: the desk's
// name goes there percent-encoded as UTF-8, cut at a whole character.
QString applicationName(const QString& desk)
{
    constexpr int kMostBytes = 63;
    QByteArray encoded;
    for (const QChar* at = desk.constBegin(); at != desk.constEnd();) {
        // A character outside the basic plane is two QChars; keep them together.
        const int length = at->isHighSurrogate() && at + 1 != desk.constEnd() ? 2 : 1;
        const QByteArray piece = QUrl::toPercentEncoding(QString(at, length), " ");
        if (encoded.size() + piece.size() > kMostBytes)
            break;
        encoded += piece;
        at += length;
    }
    return QString::fromLatin1(encoded);
}

// Opens db (a connection made for the server's driver) on the server at address and sets up
// its session. DataFileError (Unusable) with the server's reason when it cannot.
void connectToServer(QSqlDatabase& db, const ServerAddress& address)
{
    if (!db.isValid())
        throw DataFileError(DataFileError::Kind::Unusable, u"本机没有安装 PostgreSQL 数据库驱动 (QPSQL)。"
                                                           u"请安装软件包 libqt6sql6-psql："
                                                           u"sudo apt-get install libqt6sql6-psql"_s);
    db.setHostName(address.host);
    db.setPort(address.port > 0 ? address.port : -1);
    db.setDatabaseName(address.name);
    db.setUserName(address.user);
    db.setConnectOptions(QString::fromUtf16(kConnectOptions));
    if (!db.open())
        failServer(db, serverReason(db.lastError()));
    for (const QString& setting : serverSessionSettings())
        serverRows(db, setting);
    // The desk's name in the server's list of sessions, so that a desk can tell which others
    // are connected (see otherDesks).
    serverRows(db, u"select set_config('application_name', ?, false)"_s, {applicationName(Desk::name())});
}

} // namespace

ForeignDatabaseError::ForeignDatabaseError(const QString& database, const QStringList& tables)
    : DataFileError(Kind::Unusable, u"数据库“%1”中已有其他程序的表(%2)，没有本程序的表。"_s.arg(
                                        database, tables.join(u"、"_s))),
      m_tables(tables)
{
}

namespace {

// The tables (and views) of the schema the program works in, by the server's catalogue, which
// also lists those the user may not read.
const QString& schemaTablesSql()
{
    static const QString sql =
        u"select lower(c.relname) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "where n.nspname = current_schema() and c.relkind in ('r', 'p', 'v', 'm', 'f') "
        "order by 1"_s;
    return sql;
}

// The tables the server keeps beyond the six (named in the statements that make them).
QStringList additionTables()
{
    static const QRegularExpression madeTable(u"CREATE TABLE IF NOT EXISTS (\\w+)"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (const QString& statement : Schema::serverAdditions()) {
        const QString name = madeTable.match(statement).captured(1);
        if (!name.isEmpty())
            tables << name.toLower();
    }
    return tables;
}

} // namespace

void makeServerTables(QSqlDatabase& db, FirstRows rows, OtherTables others)
{
    // Two workstations starting at once on an empty database: the second waits here and then
    // finds the tables made.
    serverRows(db, u"select pg_advisory_xact_lock(7306100)"_s);
    QStringList present = serverRows(db, schemaTablesSql());
    const QStringList required = requiredTables();
    const bool none = std::none_of(required.cbegin(), required.cend(),
                                   [&present](const QString& table) { return present.contains(table); });
    if (none) {
        QStringList foreign = present;
        const QStringList ours = additionTables();
        foreign.removeIf([&ours](const QString& table) { return ours.contains(table); });
        if (!foreign.isEmpty() && others == OtherTables::Refuse) {
            const QString database = db.databaseName();
            db.close();
            throw ForeignDatabaseError(database, foreign);
        }
        QStringList statements = Schema::serverStatements();
        if (rows == FirstRows::Left)
            statements = Schema::withoutRows(statements);
        for (const QString& statement : statements)
            serverRows(db, statement);
        present = serverRows(db, schemaTablesSql());
    }
    for (const QString& table : required) {
        if (!present.contains(table))
            failServer(db, u"数据库缺少表 %1"_s.arg(table));
    }
    // What a database made by an earlier version may lack, once its tables are found. Only
    // what is missing is made: even "if not exists", making an index locks its table against
    // every other workstation's saves until this transaction ends, and takes its owner.
    if (!none) {
        static const QRegularExpression madeName(u"IF NOT EXISTS (\\w+)"_s,
                                                 QRegularExpression::CaseInsensitiveOption);
        for (const QString& statement : Schema::serverAdditions()) {
            const QString name = madeName.match(statement).captured(1);
            if (name.isEmpty() || serverRows(db, u"select to_regclass(?) is null"_s, {name.toLower()}) ==
                                      QStringList{u"true"_s})
                serverRows(db, statement);
        }
    }
    for (const QString& table : required) {
        // From the catalogue, which also shows the columns to a user who owns nothing.
        const QString columnsSql =
            u"select upper(attname) from pg_attribute where attnum > 0 and not attisdropped "
            "and attrelid = to_regclass(quote_ident(current_schema()) || '.' || ?)"_s;
        QStringList columns = serverRows(db, columnsSql, {table});
        // The columns of later versions, for a database made before them; only a missing one
        // is made (which takes the owner of the table).
        bool added = false;
        for (const Schema::AddedColumn& column : Schema::addedColumns()) {
            if (column.table != table || columns.contains(column.column))
                continue;
            serverRows(db, u"ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2 %3"_s.arg(
                               column.table, column.column, Schema::serverType(column.type)));
            added = true;
        }
        if (added)
            columns = serverRows(db, columnsSql, {table});
        for (const QString& column : tableColumns(table)) {
            if (!columns.contains(column))
                failServer(db, u"表 %1 缺少列 %2"_s.arg(table, column));
        }
    }
}

namespace {

// Makes the program's tables in an empty server database, with the first rows, or checks
// those that are there.
void prepareServerTables(QSqlDatabase& db, OtherTables others)
{
    if (!db.transaction())
        failServer(db, serverReason(db.lastError()));
    makeServerTables(db, FirstRows::Written, others);
    if (!db.commit())
        failServer(db, serverReason(db.lastError()));
}

} // namespace

void openServer(const ServerAddress& address, OtherTables others)
{
    currentEngine() = Engine::Server;
    lastServer() = address;
    lastPath().clear();
    QSqlDatabase db = connectionWithDriver(u"QPSQL"_s);
    connectToServer(db, address);
    // The desk's own statements are short; a longer one waits for a lock another desk holds.
    // (A migration or a backup runs long statements on connections of their own.)
    serverRows(db, u"SET statement_timeout = %1"_s.arg(kStatementTimeoutMilliseconds));
    prepareServerTables(db, others);
    SilenceWatch::instance().watch(db);
    // The first command checks the new connection.
    serverContact().invalidate();
}

namespace {

// The rights on table the user of db lacks, in words, and whether its serials may be drawn.
QStringList missingRights(QSqlDatabase& db, const QString& table)
{
    static const QList<std::pair<QString, QString>> rights{{u"SELECT"_s, u"读取"_s},
                                                           {u"INSERT"_s, u"添加"_s},
                                                           {u"UPDATE"_s, u"修改"_s},
                                                           {u"DELETE"_s, u"删除"_s}};
    QStringList missing;
    for (const auto& [right, words] : rights) {
        if (serverRows(db, u"select has_table_privilege(?, ?)"_s, {table, right}) != QStringList{u"true"_s})
            missing << words;
    }
    if (requiredTables().contains(table) && tableColumns(table).contains(u"A00"_s) &&
        serverRows(
            db, u"select coalesce(has_sequence_privilege(pg_get_serial_sequence(?, 'a00'), 'USAGE'), true)"_s,
            {table}) != QStringList{u"true"_s})
        missing << u"取新序号"_s;
    return missing;
}

} // namespace

QString tryServer(const ServerAddress& address, QString* note)
{
    if (note)
        note->clear();
    try {
        OwnConnection check(u"server-check"_s, address);
        QSqlDatabase db = check.database();
        // Everything is tried in a transaction that is undone: tables made in an empty
        // database go again, and nothing waits on this connection afterwards.
        check.begin();
        const QStringList before = serverRows(db, schemaTablesSql());
        try {
            makeServerTables(db, FirstRows::Left, OtherTables::Accept);
        } catch (const DataFileError& error) {
            return u"这个数据库不能用于本程序：\n"_s + error.message();
        }
        const QStringList required = requiredTables();
        const bool made = std::none_of(required.cbegin(), required.cend(),
                                       [&before](const QString& table) { return before.contains(table); });
        if (made && !before.isEmpty() && note)
            *note = u"数据库中已有其他程序的表(%1)，还没有本程序的表；第一次启动程序时会先询问，"
                    "同意后才在其中建立本程序的表。"_s.arg(before.join(u"、"_s));
        QStringList lacking;
        for (const QString& table : required + additionTables()) {
            const QStringList missing = missingRights(db, table);
            if (!missing.isEmpty())
                lacking << u"表 %1：不能%2"_s.arg(table, missing.join(u"、"_s));
        }
        const QString user = serverRows(db, u"select current_user"_s).value(0);
        check.rollback();
        if (!lacking.isEmpty())
            return u"用户“%1”没有本程序需要的权限：\n%"
                   u"2\n\n请数据库管理员授予这个用户读写本程序各表的权限，例如：\n"
                   "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1;\n"
                   "GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO %1;"_s.arg(user, lacking.join(u'\n'));
    } catch (const ZtError& error) {
        return error.message();
    }
    return QString();
}

StatementError::StatementError(const QSqlError& error) : ZtError(errorText(error)), m_error(error) {}

OwnConnection::OwnConnection(const QString& name, const ServerAddress& address) : m_name(name)
{
    // The destructor does not run for a constructor that fails: the connection is removed here.
    try {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, m_name);
        connectToServer(db, address);
    } catch (const ZtError&) {
        remove();
        throw;
    }
}

OwnConnection::OwnConnection(const QString& name, const QString& file) : m_name(name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
    db.setDatabaseName(file);
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(kBusyMilliseconds));
    if (!db.open()) {
        const StatementError error(db.lastError());
        db = QSqlDatabase();
        remove();
        throw error;
    }
}

OwnConnection::~OwnConnection()
{
    remove();
}

void OwnConnection::remove()
{
    {
        // A transaction still open here (an error stopped the work) is undone.
        rollback();
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase OwnConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

QSqlQuery OwnConnection::prepare(const QString& sql) const
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw StatementError(closedConnectionError(database(), query.lastError()));
    return query;
}

QSqlQuery OwnConnection::exec(const QString& sql, const QVariantList& values) const
{
    QSqlQuery query = prepare(sql);
    run(query, values);
    return query;
}

void OwnConnection::execStatement(const QString& sql) const
{
    QSqlQuery query(database());
    if (!query.exec(sql))
        throw StatementError(query.lastError());
}

void OwnConnection::begin()
{
    QSqlDatabase db = database();
    if (!db.transaction())
        throw StatementError(db.lastError());
    m_inTransaction = true;
}

void OwnConnection::commit()
{
    QSqlDatabase db = database();
    if (!db.commit())
        throw StatementError(db.lastError());
    m_inTransaction = false;
}

void OwnConnection::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    QSqlDatabase db = database();
    if (db.isOpen())
        db.rollback();
}

void run(QSqlQuery& query, const QVariantList& values)
{
    for (int index = 0; index < values.size(); ++index)
        query.bindValue(index, values[index]);
    if (!query.exec())
        throw StatementError(query.lastError());
}

Engine engine()
{
    return currentEngine();
}

const ServerAddress& serverAddress()
{
    return lastServer();
}

QString hostName()
{
    return QSysInfo::machineHostName();
}

QString workstation()
{
    return Desk::id();
}

QStringList otherDesks()
{
    if (!onServer())
        return {};
    QSqlQuery query = exec(u"select application_name from pg_stat_activity "
                           "where datname = current_database() and pid <> pg_backend_pid() "
                           "and coalesce(backend_type, 'client backend') = 'client backend'"_s);
    QStringList desks;
    while (query.next()) {
        const QString name = QUrl::fromPercentEncoding(query.value(0).toString().toLatin1()).trimmed();
        desks << (name.isEmpty() ? u"（未命名的连接）"_s : name);
    }
    desks.sort();
    desks.removeDuplicates();
    return desks;
}

bool inTransaction()
{
    return transactionDepth() > 0;
}

bool isDuplicateKey(const QSqlError& error)
{
    // SQLSTATE 23505 on the server; SQLite's extended code for a unique index.
    return error.nativeErrorCode() == u"23505"_s || error.nativeErrorCode() == u"2067"_s;
}

namespace Sql {

QString startsWith(const QString& text)
{
    return onServer() ? u"lower(%1) like lower(?) escape ''"_s.arg(text) : text + u" like ?"_s;
}

QString noIndex(const QString& column)
{
    return onServer() ? column : u"+"_s + column;
}

QString sameText(const QString& column)
{
    return onServer() ? u"lower(%1) = lower(?)"_s.arg(column) : column + u"=?"_s;
}

QString isNot()
{
    return onServer() ? u"is distinct from"_s : u"is not"_s;
}

QString recordSource()
{
    if (!onServer())
        return u"kddinfo"_s;
    QStringList columns;
    for (const QString& column : columnsOf(u"kddinfo"_s)) {
        columns << (column == u"A20"_s
                        ? u"coalesce(m.mark, case when k.A00 <= b.upto then '√' else '' end) as A20"_s
                        : u"k."_s + column);
    }
    return u"(select "_s + columns.join(u',') +
           u" from kddinfo k left join kddmarkbase b on b.workstation = ?"
           " left join kddmark m on m.workstation = ? and m.serial = k.A00) kddinfo"_s;
}

QVariantList recordSourceValues()
{
    if (!onServer())
        return {};
    return {workstation(), workstation()};
}

void lockTemplate(const QString& name)
{
    if (onServer())
        Db::exec(u"select pg_advisory_xact_lock(hashtext(lower(?)))"_s, {name});
}

} // namespace Sql

void openFile(const QString& path)
{
    currentEngine() = Engine::File;
    QSqlDatabase db = connectionWithDriver(u"QSQLITE"_s);
    // The SQLite driver would create a missing file; the program never creates its data file.
    lastPath() = path;
    if (!QFileInfo(path).isFile())
        throw DataFileError(DataFileError::Kind::Missing, u"数据文件不存在: %1"_s.arg(path));
    db.setDatabaseName(path);
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(kStartBusyMilliseconds));
    if (!db.open())
        failOpen(db, db.lastError());

    // Opening succeeds on any file; the first read tells whether it is a database at all.
    // The window program reads every page once its login window is up (PageCheck); the check
    // still comes first whenever the opening has to write to the file.
    bool pagesChecked = false;
    auto checkPages = [&] {
        if (pagesChecked)
            return;
        pagesChecked = true;
        const QStringList check = startCheck(db, u"PRAGMA quick_check"_s);
        if (check != QStringList{u"ok"_s}) {
            db.close();
            throw DataFileError(DataFileError::Kind::Damaged, check.mid(0, 5).join(u'\n'));
        }
    };
    if (!PageCheck::deferred())
        checkPages();
    const QStringList present = startCheck(db, u"select lower(name) from sqlite_master where type='table'"_s);
    QList<Schema::AddedColumn> missingAdditions;
    for (const QString& table : requiredTables()) {
        if (!present.contains(table)) {
            db.close();
            throw DataFileError(DataFileError::Kind::Unusable, u"数据文件缺少表 %1"_s.arg(table));
        }
        const QStringList columns =
            startCheck(db, u"select upper(name) from pragma_table_info(?)"_s, {table});
        for (const Schema::AddedColumn& added : Schema::addedColumns()) {
            if (added.table == table && !columns.contains(added.column))
                missingAdditions << added;
        }
        for (const QString& column : columnsOf(table)) {
            if (!columns.contains(column)) {
                db.close();
                throw DataFileError(DataFileError::Kind::Damaged, u"表 %1 缺少列 %2"_s.arg(table, column));
            }
        }
    }
    const QStringList indexes = startCheck(db, u"select name from sqlite_master where type='index'"_s);
    const bool indexesMissing = std::ranges::any_of(
        queryIndexes(), [&](const auto& index) { return !indexes.contains(index.first); });
    if (!missingAdditions.isEmpty() || indexesMissing ||
        startCheck(db, u"PRAGMA journal_mode"_s) != QStringList{u"wal"_s})
        checkPages();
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
    // The columns of later versions, for files made before them; a file that cannot take them
    // (read only) cannot take the rows that need them either.
    for (const Schema::AddedColumn& added : std::as_const(missingAdditions))
        QSqlQuery(db).exec(u"ALTER TABLE %1 ADD COLUMN %2 %3"_s.arg(added.table, added.column, added.type));
    currentEngine() = Engine::File;
}

void close()
{
    if (!QSqlDatabase::contains(QString::fromLatin1(kConnectionName)))
        return;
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
    if (onServer()) {
        if (inTransaction())
            return;
        // Commands that follow each other closely (a keystroke's lookup) do not each ask the
        // server again; after a pause, or after a command failed, the connection is checked.
        constexpr qint64 kRecentMilliseconds = 1000;
        if (isOpen() && serverContact().isValid() && serverContact().elapsed() < kRecentMilliseconds)
            return;
        if (isOpen()) {
            QSqlQuery ping(connection());
            if (ping.exec(u"select 1"_s)) {
                serverContact().start();
                return;
            }
        }
        // Dropped by the server (a restart, a network break): one new connection, or the reason.
        try {
            openServer(lastServer());
            serverContact().start();
        } catch (const ZtError& error) {
            throw ZtError(
                u"与数据库服务器的连接已断开，重新连接失败：\n%1\n\n下一个操作会再次尝试连接。"_s.arg(
                    error.message()));
        }
        return;
    }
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
        throw ZtError(errorText(closedConnectionError(connection(), query.lastError())));
    for (const QVariant& value : values)
        query.addBindValue(value);
    exec(query);
    return query;
}

void execStatement(const QString& sql)
{
    QSqlQuery query(connection());
    if (!query.exec(sql))
        throw ZtError(errorText(query.lastError()));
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
    ++transactionDepth();
}

Transaction::~Transaction()
{
    if (!m_done) {
        connection().rollback();
        --transactionDepth();
    }
}

void Transaction::commit()
{
    if (!connection().commit())
        throw ZtError(errorText(connection().lastError()));
    m_done = true;
    --transactionDepth();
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
    // The failure may be a connection the server dropped: the next command checks it.
    Db::serverContact().invalidate();
    return false;
}
