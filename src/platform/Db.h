#pragma once

#include <QSqlDatabase>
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
    explicit ZtError(QString message) : m_message(std::move(message)), m_bytes(m_message.toUtf8()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_bytes.constData(); }

private:
    QString m_message;
    QByteArray m_bytes;
};

// The one connection to the data file that every window shares, and the few helpers that
// run statements on it with bound values and turn a failure into a ZtError.
namespace Db {

inline constexpr char kConnectionName[] = "main";

// The six tables a usable data file must hold.
QStringList requiredTables();

QSqlDatabase connection();

// Connects the shared connection to the data file at path, closing it first if it is open.
// The file must exist, be an SQLite database and hold the six tables; otherwise ZtError.
// A file another process holds busy is waited for a few seconds instead of failing at once.
void openFile(const QString& path);
void close();
bool isOpen();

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
