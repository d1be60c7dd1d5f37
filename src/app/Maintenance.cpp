#include "Maintenance.h"

#include "Clock.h"
#include "DataFile.h"
#include "Db.h"
#include "Dialogs.h"
#include "OperationLog.h"
#include "ProgramFolder.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

using namespace Qt::StringLiterals;

namespace Maintenance {
namespace {

// Both clearing commands empty the template elements and page settings; template names in
// table kdd stay.
const QString kDeleteSetup = u" Delete from setup"_s;

// A read transaction on its own connection for as long as the object lives. While it holds
// SQLite's shared lock no other connection, in this process or another, can commit, and
// taking the lock rolls back a hot journal left by an interrupted write.
class ReadSnapshot {
public:
    explicit ReadSnapshot(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connectionName());
        db.setDatabaseName(path);
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
        if (!db.open())
            fail(db.lastError().text());
        if (!db.transaction())
            fail(db.lastError().text());
        QSqlQuery read(db);
        if (!read.exec(u"select count(*) from sqlite_master"_s) || !read.next())
            fail(read.lastError().text());
    }

    ~ReadSnapshot() { release(); }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    static QString connectionName() { return u"AutoBackupSnapshot"_s; }

    [[noreturn]] void fail(const QString& message)
    {
        release();
        throw ZtError(message);
    }

    void release()
    {
        if (QSqlDatabase::contains(connectionName())) {
            {
                QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
                if (db.isOpen()) {
                    db.rollback();
                    db.close();
                }
            }
            QSqlDatabase::removeDatabase(connectionName());
        }
    }
};

void reopenDataFile()
{
    try {
        OpenDataFile();
    } catch (const ZtError&) {
        // Not reported here: the next statement on the closed connection reports it.
    }
}

void clearSetup(QWidget* parent, LogWriter& log, const QString& question, const QString& done,
                const QString& logText)
{
    guarded(parent, [&] {
        if (dialogs().question(parent, u"提示"_s, question) && AutoBackup(parent)) {
            Db::exec(kDeleteSetup);
            tip(parent, done);
        }
        log.writeLog(logText);
    });
}

} // namespace

QString backupFilePath(const QDateTime& moment)
{
    const QString extension = QFileInfo(dataFilePath()).suffix();
    return ProgramFolder::file(moment.toString(u"yyMMddHHmmss"_s) + u"."_s + extension);
}

bool AutoBackup(QWidget* parent, const CopyReadObserver& onRead)
{
    Db::close();
    const QString source = dataFilePath();
    const QString target = backupFilePath(Clock::now());
    bool copied = false;
    try {
        // A missing data file is left to the copier to report.
        std::optional<ReadSnapshot> snapshot;
        if (QFileInfo(source).isFile())
            snapshot.emplace(source);
        copied = CopyFileWithSpaceCheck(source, target, parent, onRead);
    } catch (const ZtError&) {
        // The other windows go on working with the data file after a failed copy.
        reopenDataFile();
        throw;
    }
    reopenDataFile();
    return copied;
}

void backupData(QWidget* parent, LogWriter& log)
{
    guarded(parent, [&] {
        const QString chosen = dialogs().saveFileName(parent, u"Quorvel软件工作室软件数据备份..."_s,
                                                      u"ZTBak"_s, u"Quorvel软件工作室软件数据备份"_s);
        if (!chosen.isEmpty() && AutoBackup(parent))
            tip(parent, u"备份成功！！"_s);
        log.writeLog(u"数据备份"_s);
    });
}

void clearData(QWidget* parent, LogWriter& log)
{
    clearSetup(parent, log, u"确实清除所有数据吗？"_s, u"清除数据成功！！"_s, u"清空数据"_s);
}

void clearSettings(QWidget* parent, LogWriter& log)
{
    clearSetup(parent, log, u"确实清空常用设置吗？"_s, u"清空常用设置成功！！"_s, u"清空常用设置"_s);
}

} // namespace Maintenance
