#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>

class QWidget;

// An error that stops a command: a database error, a file error. The command's window shows
// it in the standard error box with its own text and the program goes on.
class ZtError : public std::exception {
public:
    // An error without a text (some driver failures give none) still says what went wrong.
    explicit ZtError(QString message)
        : m_message(message.trimmed().isEmpty() ? QStringLiteral("操作失败：数据库没有给出原因。")
                                                : std::move(message)),
          m_bytes(m_message.toUtf8())
    {
    }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_bytes.constData(); }

private:
    QString m_message;
    QByteArray m_bytes;
};

// Why the data file could not be opened: the start-up says each in its own words.
class DataFileError : public ZtError {
public:
    enum class Kind {
        Missing,  // no file at the path
        Busy,     // another program holds the file locked
        Damaged,  // pages or table columns are broken
        Unusable, // not a database, a table missing, or the driver refused it
    };
    DataFileError(Kind kind, QString message) : ZtError(std::move(message)), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The one connection to the data file that every window shares, and the few helpers that
// run statements on it with bound values and turn a failure into a ZtError.
namespace Db {

inline constexpr char kConnectionName[] = "main";

// The six tables a usable data file must hold.
QStringList requiredTables();

// Every column the program reads or writes in one of the six tables, the log's workstation
// (rz.A05) included, in the order data/schema.sql declares them.
QStringList tableColumns(const QString& table);

// "Insert into table(columns) Values(?,…)": one bound value per column, in the columns' order.
QString insertStatement(const QString& table, const QStringList& columns);

QSqlDatabase connection();

// Connects the shared connection to the data file at path, closing it first if it is open,
// and puts the file in write-ahead-log mode, so that a reader (an open list) never keeps
// another program from writing. The file must exist, pass SQLite's quick check, and hold the
// six tables with every column the program uses; otherwise DataFileError says which.
// A file another process holds busy is waited for two seconds, then reported as busy.
void openFile(const QString& path);

// Which database the shared connection talks to: the embedded data file, or a PostgreSQL
// server that several workstations share.
enum class Engine { File, Server };
Engine engine();
inline bool onServer()
{
    return engine() == Engine::Server;
}

// Where the server is, as libpq takes it. No password: libpq finds one in ~/.pgpass (or the
// file PGPASSFILE names, or the service file), or the server trusts the Unix user (peer).
struct ServerAddress {
    QString host; // a host name, or the folder of the server's Unix socket; empty: libpq's default
    int port = 0; // 0: libpq's default (5432)
    QString name; // the database
    QString user; // empty: the Unix user's name
    bool operator==(const ServerAddress&) const = default;
};

// Where the shared connection's server is (when it is on the server).
const ServerAddress& serverAddress();

// Whether the program's tables may be made in a database that holds none of them but tables
// of something else: only once the user has agreed.
enum class OtherTables { Refuse, Accept };

// A database that holds none of the program's tables but tables of something else: the
// program's are not made there unasked.
class ForeignDatabaseError : public DataFileError {
public:
    ForeignDatabaseError(const QString& database, const QStringList& tables);
    const QStringList& tables() const { return m_tables; }

private:
    QStringList m_tables;
};

// Connects the shared connection to the database on the server, closing it first if it is
// open. An empty database gets the program's tables and first rows (one transaction, also
// when several workstations start at once); one holding only other tables gets them when
// others is Accept, else ForeignDatabaseError; a database that holds some of the tables but
// not all, or lacks a column, is refused. DataFileError (Unusable) carries the server's reason
// when it cannot be reached or refuses the login.
void openServer(const ServerAddress& address, OtherTables others = OtherTables::Refuse);

// 测试连接: connects to the server on a connection of its own and tries what the program
// needs there, changing nothing: that the tables are there or can be made, and that the user
// may read, add, change and delete rows in every one of them. Empty when all holds, else what
// does not, in words, with the server's reason. note, when given, is set to what the user
// should know of a usable database (it holds only other programs' tables).
QString tryServer(const ServerAddress& address, QString* note = nullptr);

// Whether makeServerTables also writes the first rows of data/schema.sql (the default
// templates) into the tables it makes.
enum class FirstRows { Written, Left };

// Inside the transaction open on db (a server connection): makes the program's tables when
// the database holds none of them (and, unless others is Accept, no other tables either), or
// completes and checks those that are there. Waits while another connection does the same.
// Raises DataFileError (Unusable) with the reason when a table or column is missing or the
// server refuses a statement, ForeignDatabaseError for a database of other tables; db is
// closed then.
void makeServerTables(QSqlDatabase& db, FirstRows rows, OtherTables others = OtherTables::Refuse);

// An error of a statement run on a connection of its own, with the driver's error kept for a
// caller that tells failures apart (a full disk).
class StatementError : public ZtError {
public:
    explicit StatementError(const QSqlError& error);
    const QSqlError& sqlError() const { return m_error; }

private:
    QSqlError m_error;
};

// A connection of its own beside the shared one, for one piece of work that must not disturb
// it (a migration, a backup snapshot): open from construction to destruction, then removed.
class OwnConnection {
public:
    // To the server, set up as the shared connection is; ZtError with the server's reason.
    OwnConnection(const QString& name, const ServerAddress& address);
    // To an SQLite file, which SQLite makes when it is missing; ZtError when it cannot be opened.
    OwnConnection(const QString& name, const QString& file);
    ~OwnConnection();
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;

    QSqlDatabase database() const;
    // A statement prepared once, to be bound and run (Db::run) many times.
    QSqlQuery prepare(const QString& sql) const;
    // Prepares sql, binds the values in order and runs it.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {}) const;
    // Runs a statement without values unprepared (transaction settings, tables).
    void execStatement(const QString& sql) const;
    void begin();
    void commit();
    // Undoes the open transaction, if there is one.
    void rollback();

private:
    void remove();

    QString m_name;
    bool m_inTransaction = false;
};

// Binds the values in order to a prepared query and runs it; StatementError when it fails.
void run(QSqlQuery& query, const QVariantList& values);

void close();
bool isOpen();

// The name of this workstation in the shared tables (its marks): the desk's id, made once and
// kept in its own settings, so that cloned computers and two program folders keep their marks
// apart.
QString workstation();
// The computer's host name.
QString hostName();

// On the server: tells the server the desk's name anew (after it was changed), as the
// application name of this connection that other desks see. Nothing on the data file.
void announceDeskName();

// On the server: the desks connected to the same database now besides this connection, by
// their names (each connection names its desk as its application name), sorted, each once.
// Empty on the data file.
QStringList otherDesks();

// Before a command: when the shared connection was lost (closed after a failure), opens the
// last data file again, trying a few times. Raises ZtError saying the connection could not
// be restored when the file still cannot be opened; the next command tries again. On the
// server, a connection the server dropped (a restart) is noticed here and opened again once;
// when that fails the error carries the server's reason.
void ensureOpen();

// True while a Transaction is open on the shared connection.
bool inTransaction();

// The text of a driver error, with the plain reason first for the failures a user can act
// on (file busy, disk full, file damaged).
QString errorText(const QSqlError& error);

// Prepares sql on the shared connection, binds the values in order and executes it.
QSqlQuery exec(const QString& sql, const QVariantList& values = {});
// Runs a prepared query that already has its values bound.
void exec(QSqlQuery& query);
// Runs a statement without values as it is, unprepared (the server prepares only selects and
// row changes: savepoints, settings and tables are run this way).
void execStatement(const QString& sql);

// Whether the error is a unique index refusing a second row with the same key (on the
// server: the code or name of an address book).
bool isDuplicateKey(const QSqlError& error);

// The SQL that differs between the data file and the server. The data file's text columns of
// codes and names compare without regard to ASCII letter case; on the server lower() does it.
namespace Sql {
// "the text begins with the bound pattern" (the pattern ends in %; no escape character).
QString startsWith(const QString& text);
// The column, kept from leading the search through its index on the data file ("+column"),
// where SQLite would otherwise choose a worse index than the one the statement leads with.
QString noIndex(const QString& column);
// "column equals the bound text" regardless of case.
QString sameText(const QString& column);
// "the left differs from the right, a null counting as a value".
QString isNot();
// The table the query window reads the records from: kddinfo, where on the server A20 is this
// workstation's mark; its values (bound first) are workstationValues().
QString recordSource();
QVariantList recordSourceValues();
// Keeps another workstation from saving the template of this name until the transaction
// ends (the data file has one writer at a time anyway).
void lockTemplate(const QString& name);
} // namespace Sql

// All statements run between begin and commit stand or fall together; a Transaction that
// is destroyed without commit() rolls back.
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    bool m_done = false;
};

} // namespace Db

// Runs the body of a command. An error it raises stops it there and is shown in the
// standard error box; the result says whether the body ran to its end.
bool guarded(QWidget* parent, const std::function<void()>& body);
