#include "Maintenance.h"

#include "Clock.h"
#include "DataFile.h"
#include "Db.h"
#include "Dialogs.h"
#include "FileCopy.h"
#include "OperationLog.h"
#include "ProgramFolder.h"
#include "SystemInfo.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace Maintenance {
namespace {

// Both clearing commands empty the template elements and page settings; template names in
// table kdd stay.
const QString kDeleteSetup = u" Delete from setup"_s;

// A connection of its own on the data file for one backup, so the shared connection and the
// lists it serves go on undisturbed.
class BackupConnection {
public:
    explicit BackupConnection(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name());
        db.setDatabaseName(path);
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=5000"_s);
        if (!db.open())
            throw ZtError(Db::errorText(db.lastError()));
    }
    ~BackupConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name(), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name());
    }
    BackupConnection(const BackupConnection&) = delete;
    BackupConnection& operator=(const BackupConnection&) = delete;

    QSqlQuery run(const QString& sql, const QVariantList& values = {}) const
    {
        QSqlQuery query(QSqlDatabase::database(name(), false));
        if (!query.prepare(sql))
            throw query.lastError();
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec())
            throw query.lastError();
        return query;
    }

private:
    static QString name() { return u"BackupSnapshot"_s; }
};

bool isDiskFull(const QSqlError& error)
{
    return (error.nativeErrorCode().toInt() & 0xff) == 13; // SQLITE_FULL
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

bool AutoBackup(QWidget* parent)
{
    const QString source = dataFilePath();
    const QString target = backupFilePath(Clock::now());
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isFile())
        throw ZtError(u"找不到文件 \"%1\""_s.arg(source));
    // The snapshot holds what the main file and its write-ahead log hold together.
    const qint64 needed = sourceInfo.size() + QFileInfo(source + u"-wal"_s).size();
    if (!hasRoomFor(needed, target, parent))
        return false;

    BackupConnection connection(source);
    try {
        // A damaged file is not backed up: a copy of the damage would pass for a good backup.
        QSqlQuery check = connection.run(u"PRAGMA quick_check"_s);
        QStringList problems;
        while (check.next())
            problems << check.value(0).toString();
        if (problems != QStringList{u"ok"_s})
            throw ZtError(u"数据文件已损坏，没有备份：\n%1"_s.arg(problems.mid(0, 5).join(u'\n')));
    } catch (const QSqlError& error) {
        throw ZtError(u"数据文件不能读取，没有备份：\n%1"_s.arg(Db::errorText(error)));
    }

    // VACUUM INTO writes one consistent snapshot as a complete data file of its own, while
    // other programs go on writing. It needs a new or empty file: the temporary one is made
    // empty in the target's folder and renamed into place when complete.
    QTemporaryFile temporary(QFileInfo(target).absoluteFilePath() + u".XXXXXX.part"_s);
    if (!temporary.open())
        throw ZtError(u"不能创建文件 \"%1\""_s.arg(target));
    temporary.close();
    try {
        connection.run(u"VACUUM INTO ?"_s, {temporary.fileName()});
    } catch (const QSqlError& error) {
        // A write that failed with the drive now short of the snapshot's size is the disk
        // filling up during the backup, whatever the driver calls it.
        const bool full =
            isDiskFull(error) || SystemInfo::freeSpaceOf(QFileInfo(target).absolutePath()) < needed;
        throw ZtError(writeFailureText(target, Db::errorText(error), full));
    }
    commitFile(temporary.fileName(), target, source);
    return true;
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
