#include "Maintenance.h"

#include "Clock.h"
#include "DataFile.h"
#include "Db.h"
#include "Dialogs.h"
#include "FileCopy.h"
#include "OperationLog.h"
#include "ProgramFolder.h"
#include "Schema.h"
#include "SystemInfo.h"
#include "TemplateStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace Maintenance {
namespace {

// Both clearing commands empty the template elements and page settings; template names in
// table kdd stay.
const QString kDeleteSetup = u" Delete from setup"_s;

bool isDiskFull(const QSqlError& error)
{
    return (error.nativeErrorCode().toInt() & 0xff) == 13; // SQLITE_FULL
}

// The message for a backup that could not be written: a write that failed with the drive now
// short of the snapshot's size is the disk filling up during the backup, whatever the driver
// calls it.
ZtError writeFailure(const QString& target, const Db::StatementError& error, qint64 needed)
{
    const bool full =
        isDiskFull(error.sqlError()) || SystemInfo::freeSpaceOf(QFileInfo(target).absolutePath()) < needed;
    // The driver's own text: the data file's plain-words message would name the wrong file.
    const QString driverText = error.sqlError().text().trimmed();
    return ZtError(writeFailureText(target, driverText.isEmpty() ? error.message() : driverText, full));
}

// Removes what SQLite leaves beside a snapshot it could not finish: its rollback journal
// (….part-journal) and write-ahead log files.
void removeLeftovers(const QString& snapshot)
{
    for (const QString& suffix : {u"-journal"_s, u"-wal"_s, u"-shm"_s})
        QFile::remove(snapshot + suffix);
}

// The temporary file a backup is written to, empty, in the target's folder; renamed into place
// when complete.
std::unique_ptr<QTemporaryFile> partFile(const QString& target)
{
    auto temporary =
        std::make_unique<QTemporaryFile>(QFileInfo(target).absoluteFilePath() + u".XXXXXX.part"_s);
    if (!temporary->open())
        throw ZtError(u"不能创建文件 \"%1\"：%2"_s.arg(target, temporary->errorString()));
    temporary->close();
    return temporary;
}

// The server's six tables as a data file of their own at target: read in one repeatable-read
// transaction on a connection of its own (so every table shows the same moment while other
// workstations go on writing), written to a temporary file made from the data file's
// description and renamed into place when complete. False when the drive has too little room.
bool backupServer(QWidget* parent, const QString& target)
{
    Db::OwnConnection server(u"BackupServer"_s, Db::serverAddress());
    server.begin();
    server.execStatement(u"SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"_s);
    // The server's own size of the tables stands for the file's: close to it, never far below.
    qint64 needed = 0;
    for (const QString& table : Db::requiredTables()) {
        QSqlQuery size = server.exec(u"select pg_table_size(?)"_s, {table});
        needed += size.next() ? size.value(0).toLongLong() : 0;
    }
    if (!hasRoomFor(needed, target, parent))
        return false;

    const std::unique_ptr<QTemporaryFile> temporary = partFile(target);
    {
        std::optional<Db::OwnConnection> file;
        // Each write is told apart from the server's reads: only a write failure is the disk's.
        // A failed write closes the snapshot and removes what SQLite left beside it.
        const auto writing = [&](const std::function<void()>& step) {
            try {
                step();
            } catch (const Db::StatementError& error) {
                file.reset();
                removeLeftovers(temporary->fileName());
                throw writeFailure(target, error, needed);
            }
        };
        writing([&] {
            file.emplace(u"BackupSnapshot"_s, temporary->fileName());
            file->begin();
            for (const QString& statement : Schema::withoutRows(Schema::statements()))
                file->execStatement(statement);
        });
        for (const QString& table : Db::requiredTables()) {
            const QStringList columns = Db::tableColumns(table);
            const QString list = columns.join(u',');
            QSqlQuery rows = server.exec(u"select %1 from %2"_s.arg(list, table));
            QSqlQuery insert;
            writing([&] { insert = file->prepare(Db::insertStatement(table, columns)); });
            while (rows.next()) {
                QVariantList values;
                for (int index = 0; index < columns.size(); ++index)
                    values << (rows.isNull(index) ? QVariant() : rows.value(index));
                writing([&] { Db::run(insert, values); });
            }
            if (rows.lastError().isValid())
                throw ZtError(u"数据库服务器不能读取，没有备份：\n%1"_s.arg(Db::errorText(rows.lastError())));
        }
        writing([&] { file->commit(); });
    }
    const QString dataFile = dataFilePath();
    commitFile(temporary->fileName(), target,
               QFileInfo(dataFile).isFile() ? dataFile : temporary->fileName());
    return true;
}

// What SQLite's full integrity check says of the data file: "ok" alone for a sound file. It
// reads every page and compares every index with its table, which the quick check does not.
QStringList integrityProblems(const Db::OwnConnection& connection)
{
    try {
        QSqlQuery check = connection.exec(u"PRAGMA integrity_check"_s);
        QStringList problems;
        while (check.next())
            problems << check.value(0).toString();
        return problems;
    } catch (const Db::StatementError& error) {
        throw ZtError(u"数据文件不能读取，没有备份：\n%1"_s.arg(error.message()));
    }
}

// Whether every problem found is an index that no longer matches its table: the records are
// whole, and rebuilding the indexes from them mends the file.
bool onlyIndexesDamaged(const QStringList& problems)
{
    static const QRegularExpression indexProblem(
        u"^(row \\d+ missing from index |wrong # of entries in index |non-unique entry in UNIQUE index )"_s);
    return !problems.isEmpty() && problems != QStringList{u"ok"_s} &&
           std::all_of(problems.cbegin(), problems.cend(),
                       [](const QString& problem) { return indexProblem.match(problem).hasMatch(); });
}

// A damaged data file is never backed up: a copy of the damage would pass for a good backup.
// Where only indexes are damaged the user is offered to rebuild them first; rebuilt and found
// sound, the backup goes on. Raises ZtError saying why there is no backup otherwise.
void checkBeforeBackup(QWidget* parent, const Db::OwnConnection& connection)
{
    QStringList problems = integrityProblems(connection);
    if (problems == QStringList{u"ok"_s})
        return;
    const QString found = problems.mid(0, 5).join(u'\n');
    if (!onlyIndexesDamaged(problems))
        throw ZtError(u"数据文件已损坏，没有备份：\n%1"_s.arg(found));
    if (!dialogs().question(parent, u"提示"_s,
                            u"数据文件的索引已损坏，记录本身完好：\n%1\n\n"
                            "重建索引后才能备份。现在重建索引吗？"_s.arg(found)))
        throw ZtError(u"数据文件的索引已损坏，没有备份：\n%1\n\n重建索引后才能备份。"_s.arg(found));
    try {
        connection.execStatement(u"REINDEX"_s);
    } catch (const Db::StatementError& error) {
        throw ZtError(u"数据文件的索引不能重建，没有备份：\n%1"_s.arg(error.message()));
    }
    problems = integrityProblems(connection);
    if (problems != QStringList{u"ok"_s})
        throw ZtError(u"重建索引后数据文件仍有损坏，没有备份：\n%1"_s.arg(problems.mid(0, 5).join(u'\n')));
}

void clearSetup(QWidget* parent, LogWriter& log, const QString& question, const QString& done,
                const QString& logText)
{
    guarded(parent, [&] {
        // On the server the templates are every desk's: the desks connected now are named.
        QString asked = question;
        const QStringList others = Db::otherDesks();
        if (!others.isEmpty())
            asked += u"\n\n以下电脑现在也连接着数据库，所有电脑的模板都会被清空：\n"_s + others.join(u'\n');
        if (dialogs().question(parent, u"提示"_s, asked) && AutoBackup(parent)) {
            {
                // The templates count as changed, so that a designer open on another desk
                // does not write its template back unasked.
                Db::Transaction transaction;
                Db::exec(kDeleteSetup);
                TemplateStore::countClearedTemplates();
                transaction.commit();
            }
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
    return backupTo(parent, backupFilePath(Clock::now()));
}

bool backupTo(QWidget* parent, const QString& target)
{
    const QString source = dataFilePath();
    const QFileInfo sourceInfo(source);
    // Renaming a snapshot over the data file (or its write-ahead log) would pull it away from
    // under the open connections.
    const QString canonicalTarget = QFileInfo(target).canonicalFilePath();
    if (!canonicalTarget.isEmpty()) {
        const QString canonicalSource = sourceInfo.canonicalFilePath();
        for (const QString& suffix : {u""_s, u"-wal"_s, u"-shm"_s, u"-journal"_s}) {
            if (canonicalTarget == canonicalSource + suffix)
                throw ZtError(u"备份不能写到数据文件本身：\"%1\""_s.arg(target));
        }
    }
    if (Db::onServer())
        return backupServer(parent, target);
    if (!sourceInfo.isFile())
        throw ZtError(u"找不到文件 \"%1\""_s.arg(source));
    // The snapshot holds what the main file and its write-ahead log hold together.
    const qint64 needed = sourceInfo.size() + QFileInfo(source + u"-wal"_s).size();
    if (!hasRoomFor(needed, target, parent))
        return false;

    // A connection of its own on the data file, so the shared connection and the lists it
    // serves go on undisturbed.
    Db::OwnConnection connection(u"BackupSnapshot"_s, source);
    checkBeforeBackup(parent, connection);

    // VACUUM INTO writes one consistent snapshot as a complete data file of its own, while
    // other programs go on writing. It needs a new or empty file.
    const std::unique_ptr<QTemporaryFile> temporary = partFile(target);
    try {
        connection.exec(u"VACUUM INTO ?"_s, {temporary->fileName()});
    } catch (const Db::StatementError& error) {
        removeLeftovers(temporary->fileName());
        throw writeFailure(target, error, needed);
    }
    commitFile(temporary->fileName(), target, source);
    return true;
}

void backupData(QWidget* parent, LogWriter& log)
{
    guarded(parent, [&] {
        // The dialog opens in the folder of the automatic backups with the date-and-time name;
        // the copy goes wherever the user then chooses (another folder, a USB stick).
        const QString extension = QFileInfo(dataFilePath()).suffix();
        const QString chosen = dialogs().saveFileName(
            parent, u"Quorvel软件工作室软件数据备份..."_s, backupFilePath(Clock::now()),
            u"Quorvel软件工作室软件数据备份 (*.%1);;所有文件 (*)"_s.arg(extension));
        if (!chosen.isEmpty()) {
            const QString target = QFileInfo(chosen).absoluteFilePath();
            if (backupTo(parent, target))
                tip(parent, u"备份成功！！\n\n备份文件：%1"_s.arg(QDir::toNativeSeparators(target)));
        }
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
