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

QSqlDatabase connection();

// Connects the shared connection to the data file at path, closing it first if it is open,
// and puts the file in write-ahead-log mode, so that a reader (an open list) never keeps
// another program from writing. The file must exist, pass SQLite's quick check, and hold the
// six tables with every column the program uses; otherwise DataFileError says which.
// A file another process holds busy is waited for two seconds, then reported as busy.
void openFile(const QString& path);
void close();
bool isOpen();

// Before a command: when the shared connection was lost (closed after a failure), opens the
// last data file again, trying a few times. Raises ZtError saying the connection could not
// be restored when the file still cannot be opened; the next command tries again.
void ensureOpen();

// The text of a driver error, with the plain reason first for the failures a user can act
// on (file busy, disk full, file damaged).
QString errorText(const QSqlError& error);

// Prepares sql on the shared connection, binds the values in order and executes it.
QSqlQuery exec(const QString& sql, const QVariantList& values = {});
// Runs a prepared query that already has its values bound.
void exec(QSqlQuery& query);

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
