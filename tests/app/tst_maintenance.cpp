/*
 * Tests the maintenance commands (backup, clear data, clear common settings) against a real data
 * file in a fresh folder for each test. init pins the clock and gives every test its own folder,
 * second target folder, recording dialogs and log, and cleanup undoes them in reverse order. Each
 * test queues file names and yes/no answers into the recording dialogs, runs a command, then
 * inspects the dialogs' recorded calls, the backup files, and the data through a separate
 * read-only connection. Several tests start the sqlite3 command-line program as a second process
 * to hold locks, write, or die mid-transaction during a backup.
 */
#include "Clock.h"
#include "DataFile.h"
#include "DataGrid.h"
#include "Db.h"
#include "Maintenance.h"
#include "SystemInfo.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtTest>

#include <optional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

using Command = void (*)(QWidget*, LogWriter&);

const QDateTime kMoment(QDate(2026, 12, 11), QTime(23, 41, 26));

// Filler bytes that are not a database file, so a test can check byte for byte that an older file
// was left untouched or was replaced.
QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 index = 0; index < size; ++index)
        bytes[index] = char(index * 7 % 251);
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Fails on a short write as well as on a failed open.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty array, which never equals a non-empty pattern.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens a database file on a connection of its own and returns the first column of every
// row the statement gives ("ok" for a sound file under integrity_check).
QStringList query(const QString& path, const QString& sql)
{
    // A fixed connection name, removed before returning, so repeated calls never collide with each
    // other or with the program's own connection.
    const QString name = u"maintenance-check"_s;
    QStringList result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        // Read-only, so checking a backup cannot write to it.
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        if (db.open()) {
            QSqlQuery statement(db);
            if (statement.exec(sql)) {
                while (statement.next())
                    result << statement.value(0).toString();
            } else {
                // Failures come back as text in the list, so a comparison against the expected
                // rows fails showing the reason.
                result << u"error: "_s + statement.lastError().text();
            }
            // The statement is released before the database closes, so no query still holds the
            // connection.
            statement = QSqlQuery();
            db.close();
        } else {
            result << u"cannot open: "_s + db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

QString integrity(const QString& path)
{
    return query(path, u"PRAGMA integrity_check"_s).join(u'\n');
}

// Counts on the program's connection through scalar, not on the read-only one above; the table
// name is concatenated, so it takes only fixed names.
int count(const QString& table)
{
    return scalar(u"select count(*) from "_s + table).toInt();
}

// The backup files in the program folder: twelve digits and the data file's extension.
QStringList backups(const TestFolder& folder)
{
    // Dirs is included, so a folder carrying a backup's name is listed too.
    return QDir(folder.path())
        .entryList({u"????????????.db"_s}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
}

// The three commands, each with its question (none for the backup) and its log row.
void commandRows()
{
    // Shared by the data functions whose tests run all three commands alike.
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("logText");
    // The backup row's null question lets the test expect no question dialog at all.
    QTest::newRow("backup") << Command(&Maintenance::backupData) << QString() << u"数据备份"_s;
    QTest::newRow("clear data") << Command(&Maintenance::clearData) << u"确实清除所有数据吗？"_s
                                << u"清空数据"_s;
    QTest::newRow("clear common settings")
        << Command(&Maintenance::clearSettings) << u"确实清空常用设置吗？"_s << u"清空常用设置"_s;
}

} // namespace

class TestMaintenance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The data file itself: its locks, its damage, its backups.
    void initTestCase() { ZT_DATA_FILE_ONLY(); }
    void init();
    void cleanup();

    void freeSpaceCheckOnTheTargetsDrive_data();
    void freeSpaceCheckOnTheTargetsDrive();

    void backupGoesToTheChosenFile_data();
    void backupGoesToTheChosenFile();
    void dataFileItselfIsNeverTheTarget();
    void secondBackupInOneSecondReplacesFirst();
    void cancelOrDeclineStillLogs_data();
    void cancelOrDeclineStillLogs();
    void clearingEmptiesSetupAfterBackup_data();
    void clearingEmptiesSetupAfterBackup();
    void tooLittleSpaceCopiesAndDeletesNothing_data();
    void tooLittleSpaceCopiesAndDeletesNothing();
    void copyErrorStopsAndReopens_data();
    void copyErrorStopsAndReopens();

    void backupConsistentAfterManyWrites();
    void otherProgramWritesWhileAListIsOpen();
    void backupWhileAnotherProgramHoldsAWriteLock();
    void backupWhileAnotherProcessWrites();
    void interruptedWriteLeftOutOfTheCopy();
    void damagedFileIsNotBackedUp_data();
    void damagedFileIsNotBackedUp();
    void damagedIndexIsRebuiltOrNotBackedUp_data();
    void damagedIndexIsRebuiltOrNotBackedUp();
    void backupKeepsTheDataFileMode_data();
    void backupKeepsTheDataFileMode();
    void fullDiskKeepsTheEarlierBackup();

private:
    // Where the user's chosen backups go: another folder, as a USB stick is.
    QString elsewhere(const QString& name) const { return m_elsewhere->filePath(name); }

    // Held in optionals so init builds new instances for each test and cleanup destroys them in a
    // chosen order.
    std::optional<TestFolder> m_folder;
    std::optional<QTemporaryDir> m_elsewhere;
    std::optional<RecordingDialogs> m_dialogs;
    std::optional<TableLog> m_log;
};

void TestMaintenance::init()
{
    m_folder.emplace();
    QVERIFY(m_folder->isValid());
    m_elsewhere.emplace();
    QVERIFY(m_elsewhere->isValid());
    m_dialogs.emplace();
    m_log.emplace();
    // Pins the clock so the backup name is predictable.
    Clock::setSource([] { return kMoment; });
}

void TestMaintenance::cleanup()
{
    // An empty source puts the clock and the free-space query back to their defaults for the next
    // test.
    Clock::setSource({});
    SystemInfo::setFreeSpaceSource({});
    // Destroyed in reverse order of creation, the folders last.
    m_log.reset();
    m_dialogs.reset();
    m_elsewhere.reset();
    m_folder.reset();
}

void TestMaintenance::freeSpaceCheckOnTheTargetsDrive_data()
{
    QTest::addColumn<qint64>("freeSpace");
    QTest::addColumn<bool>("made");
    QTest::addColumn<bool>("chosen"); // a chosen file in another folder, not the automatic name
    // freeSpace is added to the size of the data file and its -wal file, so -1 leaves one byte too
    // few and 0 leaves exactly enough.
    QTest::newRow("one byte short") << qint64(-1) << false << false;
    QTest::newRow("exactly the size") << qint64(0) << true << false;
    QTest::newRow("chosen, one byte short") << qint64(-1) << false << true;
    QTest::newRow("chosen, exactly the size") << qint64(0) << true << true;
}

void TestMaintenance::freeSpaceCheckOnTheTargetsDrive()
{
    QFETCH(qint64, freeSpace);
    QFETCH(bool, made);
    QFETCH(bool, chosen);
    const QString target = chosen ? elsewhere(u"备份.db"_s) : m_folder->file(u"261211234126.db"_s);
    // The size to fit is the data file plus its write-ahead log; for example, 40960 bytes plus a
    // 4120-byte log needs 45080 free, and 45079 refuses.
    const qint64 size =
        QFileInfo(m_folder->dataFile()).size() + QFileInfo(m_folder->dataFile() + u"-wal"_s).size();
    QStringList asked;
    // Records every path asked about, so the test can check that only the backup's own folder was
    // queried, and only once.
    SystemInfo::setFreeSpaceSource([&](const QString& path) {
        asked << path;
        return size + freeSpace;
    });
    // The current folder lies elsewhere; the drive asked about is the backup's.
    const QString previous = QDir::currentPath();
    // Moving to the root makes a check of the current folder's drive give the wrong path, which
    // the comparison of asked then catches.
    QVERIFY(QDir::setCurrent(QDir::rootPath()));
    const bool copied = chosen ? Maintenance::backupTo(nullptr, target) : Maintenance::AutoBackup(nullptr);
    // Restored before the comparisons, so a failing QCOMPARE does not leave the root as the
    // current folder.
    QDir::setCurrent(previous);

    QCOMPARE(copied, made);
    QCOMPARE(asked, QStringList{QFileInfo(target).absolutePath()});
    QCOMPARE(QFile::exists(target), made);
    // No partial .part file may stay beside the target whether the copy was made or refused.
    QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList({u"*.part"_s}), QStringList());
    QCOMPARE(m_dialogs->texts(u"message"_s),
             made ? QStringList() : QStringList{u"磁盘剩余空间太小,不能复制文件!"_s});
    if (!made)
        QCOMPARE(m_dialogs->calls.constFirst().icon, Dialogs::Icon::Critical);
}

void TestMaintenance::backupGoesToTheChosenFile_data()
{
    QTest::addColumn<QString>("chosen"); // relative to the other folder; empty takes the offer
    QTest::addColumn<bool>("olderFile"); // a file of that name is there already
    QTest::newRow("offered name") << QString() << false;
    QTest::newRow("another folder") << u"备份 十二月.db"_s << false;
    QTest::newRow("no extension") << u"ZTBak"_s << false;
    // The older file holds filler bytes, so the integrity check further on passing proves it was
    // replaced by a real database.
    QTest::newRow("over an older backup") << u"zt-backup.db"_s << true;
}

void TestMaintenance::backupGoesToTheChosenFile()
{
    QFETCH(QString, chosen);
    QFETCH(bool, olderFile);
    const QString offered = m_folder->file(u"261211234126.db"_s);
    const QString target = chosen.isEmpty() ? offered : elsewhere(chosen);
    if (olderFile)
        QVERIFY(writeFile(target, pattern(5000)));
    insertRow(u"khda"_s, {{u"A01"_s, u"K1"_s}, {u"A02"_s, u"张三"_s}});
    // A mode other than the default, so the permission comparison below shows the mode was copied
    // and not merely shared by chance.
    QVERIFY(::chmod(QFile::encodeName(m_folder->dataFile()).constData(), 0640) == 0);
    // The save dialog gets this name as the user's choice.
    m_dialogs->fileNames.enqueue(target);

    Maintenance::backupData(nullptr, *m_log);

    // The dialog starts in the program folder under the date-and-time name.
    QCOMPARE(m_dialogs->calls.constFirst().kind, u"save"_s);
    QCOMPARE(m_dialogs->calls.constFirst().caption, u"Quorvel软件工作室软件数据备份..."_s);
    // The dialog's preset file is the automatic name in the program folder.
    QCOMPARE(m_dialogs->calls.constFirst().text, offered);
    QVERIFY(m_dialogs->fileFilters.constFirst().startsWith(u"Quorvel软件工作室软件数据备份 (*.db)"_s));
    // The whole data file, with its mode, under the chosen name and nowhere else.
    QCOMPARE(integrity(target), u"ok"_s);
    QCOMPARE(query(target, u"select A02 from khda"_s), QStringList{u"张三"_s});
    QCOMPARE(QFileInfo(target).permissions(), QFileInfo(m_folder->dataFile()).permissions());
    // A chosen file elsewhere leaves no copy in the program folder; only the offered name puts one
    // there.
    QCOMPARE(backups(*m_folder), chosen.isEmpty() ? QStringList{u"261211234126.db"_s} : QStringList());
    QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList({u"*.part"_s}), QStringList());
    // The message names the file in full.
    QCOMPARE(m_dialogs->texts(u"message"_s), QStringList{u"备份成功！！\n\n备份文件：%1"_s.arg(target)});
    QCOMPARE(m_dialogs->calls.constLast().caption, u"提示"_s);
    QCOMPARE(logTexts(), QStringList{u"数据备份"_s});
}

void TestMaintenance::dataFileItselfIsNeverTheTarget()
{
    insertRow(u"khda"_s, {{u"A01"_s, u"K1"_s}, {u"A02"_s, u"张三"_s}});
    // The data file chosen by a path that reaches it another way.
    m_dialogs->fileNames.enqueue(m_folder->file(u"data/../data/./zt.db"_s));

    Maintenance::backupData(nullptr, *m_log);

    // Exactly one error and no success message; the data file must still pass its check and keep
    // its row.
    QCOMPARE(m_dialogs->count(u"error"_s), 1);
    QVERIFY2(m_dialogs->texts(u"error"_s).constFirst().startsWith(u"备份不能写到数据文件本身"_s),
             qPrintable(m_dialogs->texts(u"error"_s).constFirst()));
    QCOMPARE(m_dialogs->count(u"message"_s), 0);
    QCOMPARE(integrity(m_folder->dataFile()), u"ok"_s);
    QCOMPARE(scalar(u"select A02 from khda"_s).toString(), u"张三"_s);
}

void TestMaintenance::secondBackupInOneSecondReplacesFirst()
{
    const QString backup = m_folder->file(u"261211234126.db"_s);
    // The same name is chosen twice, as happens when two backups fall in one second of the pinned
    // clock.
    m_dialogs->fileNames << backup << backup;
    Maintenance::backupData(nullptr, *m_log);
    // The log table rz is still empty in the first copy, since the command writes its log row only
    // after copying.
    QCOMPARE(query(backup, u"select count(*) from rz"_s), QStringList{u"0"_s});

    Maintenance::backupData(nullptr, *m_log);
    // The second copy holds the log row the first command wrote after its copy.
    QCOMPARE(backups(*m_folder), QStringList{u"261211234126.db"_s});
    // One row in the second copy proves that it replaced the first and that the first command's
    // log row came after its copy.
    QCOMPARE(query(backup, u"select A04 from rz"_s), QStringList{u"数据备份"_s});
    const QString done = u"备份成功！！\n\n备份文件：%1"_s.arg(backup);
    QCOMPARE(m_dialogs->texts(u"message"_s), (QStringList{done, done}));
}

void TestMaintenance::cancelOrDeclineStillLogs_data()
{
    commandRows();
}

void TestMaintenance::cancelOrDeclineStillLogs()
{
    QFETCH(Command, command);
    QFETCH(QString, question);
    QFETCH(QString, logText);
    const int setupRows = count(u"setup"_s);
    // The test needs some setup rows, or an unchanged count would prove nothing.
    QVERIFY(setupRows > 0);
    // The one answer queued is no, and no file name is queued for the save dialog.
    m_dialogs->answers.enqueue(false);

    command(nullptr, *m_log);

    QCOMPARE(m_dialogs->texts(u"question"_s), question.isNull() ? QStringList() : QStringList{question});
    QCOMPARE(m_dialogs->count(u"message"_s), 0);
    QCOMPARE(backups(*m_folder), QStringList());
    QCOMPARE(count(u"setup"_s), setupRows);
    // The command's log row is written even when nothing else happens.
    QCOMPARE(logTexts(), QStringList{logText});
}

void TestMaintenance::clearingEmptiesSetupAfterBackup_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("done");
    QTest::addColumn<QString>("logText");
    QTest::newRow("clear data") << Command(&Maintenance::clearData) << u"清除数据成功！！"_s << u"清空数据"_s;
    QTest::newRow("clear common settings")
        << Command(&Maintenance::clearSettings) << u"清空常用设置成功！！"_s << u"清空常用设置"_s;
}

void TestMaintenance::clearingEmptiesSetupAfterBackup()
{
    QFETCH(Command, command);
    QFETCH(QString, done);
    QFETCH(QString, logText);
    // A kddinfo row that both clearing commands must keep.
    Db::exec(u"insert into kddinfo (A01) values (?)"_s, {u"张三"_s});
    // Kept as text to compare with the string that query returns from the backup.
    const QString setupRows = QString::number(count(u"setup"_s));
    const int templates = count(u"kdd"_s);
    QVERIFY(templates > 0);
    m_dialogs->answers.enqueue(true);

    command(nullptr, *m_log);

    // The first dialog is the confirmation question, under this caption.
    QCOMPARE(m_dialogs->calls.constFirst().caption, u"提示"_s);
    QCOMPARE(count(u"setup"_s), 0);
    QCOMPARE(count(u"kdd"_s), templates);
    // Setup is emptied while the kdd and kddinfo tables keep their rows.
    QCOMPARE(count(u"kddinfo"_s), 1);
    // The copy was taken before the deletion.
    const QString backup = m_folder->file(u"261211234126.db"_s);
    // No file name was needed: the clearing commands back up under the automatic name, and that
    // copy still has every setup row.
    QCOMPARE(query(backup, u"select count(*) from setup"_s), QStringList{setupRows});
    QCOMPARE(m_dialogs->texts(u"message"_s), QStringList{done});
    QCOMPARE(logTexts(), QStringList{logText});
}

void TestMaintenance::tooLittleSpaceCopiesAndDeletesNothing_data()
{
    commandRows();
}

void TestMaintenance::tooLittleSpaceCopiesAndDeletesNothing()
{
    QFETCH(Command, command);
    QFETCH(QString, logText);
    // A fixed 1024 bytes, less than any data file, so each command refuses before copying.
    SystemInfo::setFreeSpaceSource([](const QString&) { return qint64(1024); });
    const int setupRows = count(u"setup"_s);
    m_dialogs->fileNames.enqueue(m_folder->file(u"261211234126.db"_s));
    m_dialogs->answers.enqueue(true);

    command(nullptr, *m_log);

    QCOMPARE(m_dialogs->texts(u"message"_s), QStringList{u"磁盘剩余空间太小,不能复制文件!"_s});
    QCOMPARE(backups(*m_folder), QStringList());
    // The clearing commands delete nothing when their backup could not be made, yet still log.
    QCOMPARE(count(u"setup"_s), setupRows);
    QCOMPARE(logTexts(), QStringList{logText});
}

void TestMaintenance::copyErrorStopsAndReopens_data()
{
    commandRows();
}

void TestMaintenance::copyErrorStopsAndReopens()
{
    QFETCH(Command, command);
    // A folder under the backup's name cannot be replaced by a file.
    const QString backup = m_folder->file(u"261211234126.db"_s);
    // A folder at the target path makes creating the backup file fail.
    QVERIFY(QDir().mkdir(backup));
    const int setupRows = count(u"setup"_s);
    m_dialogs->fileNames.enqueue(backup);
    m_dialogs->answers.enqueue(true);

    command(nullptr, *m_log);

    QCOMPARE(m_dialogs->count(u"error"_s), 1);
    // The reason follows the file's name.
    QVERIFY2(m_dialogs->texts(u"error"_s)
                 .first()
                 .startsWith(u"不能创建文件 \"%1\"：已有同名的文件夹"_s.arg(backup)),
             qPrintable(m_dialogs->texts(u"error"_s).first()));
    QCOMPARE(m_dialogs->count(u"message"_s), 0);
    // The folder is left in place, and no partial file stays beside it.
    QVERIFY(QFileInfo(backup).isDir());
    QCOMPARE(QDir(m_folder->path()).entryList({u"*.part"_s}), QStringList());
    // The connection is back for the other windows; nothing was deleted or logged.
    QVERIFY(Db::isOpen());
    QCOMPARE(count(u"setup"_s), setupRows);
    // Unlike a cancel, a failed copy writes no log row.
    QCOMPARE(logTexts(), QStringList());
}

void TestMaintenance::backupConsistentAfterManyWrites()
{
    // Three transactions of 400 inserts each with a third of the rows deleted leave free pages and
    // pending log content behind for the copy to carry over.
    for (int round = 0; round < 3; ++round) {
        Db::Transaction transaction;
        for (int row = 0; row < 400; ++row)
            Db::exec(u"insert into kddinfo (A01, A02) values (?, ?)"_s,
                     {u"收件人%1"_s.arg(row), QString(200, QChar(u'地'))});
        Db::exec(u"delete from kddinfo where A00 % 3 = 0"_s);
        transaction.commit();
    }
    // A change to every row outside any transaction, so the latest writes are the last ones before
    // the copy.
    Db::exec(u"update kddinfo set A03 = A01"_s);
    const QString rowsNow = QString::number(count(u"kddinfo"_s));

    QVERIFY(Maintenance::AutoBackup(nullptr));

    const QString backup = m_folder->file(u"261211234126.db"_s);
    QCOMPARE(integrity(backup), u"ok"_s);
    QCOMPARE(query(backup, u"select count(*) from kddinfo"_s), QStringList{rowsNow});
    QVERIFY(Db::isOpen());
    // After the backup the program's connection is still open and sees the same count.
    QCOMPARE(count(u"kddinfo"_s), rowsNow.toInt());
}

void TestMaintenance::otherProgramWritesWhileAListIsOpen()
{
    const QString sqlite = QStandardPaths::findExecutable(u"sqlite3"_s);
    // Tests that need a second process are skipped where sqlite3 is not installed.
    if (sqlite.isEmpty())
        QSKIP("needs the sqlite3 command-line program");
    // Enough rows that the grid does not fetch them all at once, so its read stays open.
    for (int row = 0; row < 600; ++row)
        insertRow(u"khda"_s, {{u"A01"_s, u"K%1"_s.arg(row)}, {u"A02"_s, u"客户%1"_s.arg(row)}});
    // A list with rows it has not fetched yet keeps its read open.
    DataGrid list;
    list.open(u"select * from khda order by A00"_s);
    QVERIFY(list.gridModel()->canFetchMore());

    // Another program writes at once, without waiting for a lock.
    QProcess other;
    // A single statement passed on the command line; the process exits when it is done.
    other.start(sqlite,
                {m_folder->dataFile(), u"insert into khda (A01, A02) values ('other', '别的程序')"_s});
    QVERIFY(other.waitForFinished(10000));
    QCOMPARE(other.exitCode(), 0);
    QCOMPARE(other.readAllStandardError(), QByteArray());
    // Its row is still in the write-ahead log: the open list keeps it from being moved over.
    QVERIFY(QFileInfo(m_folder->dataFile() + u"-wal"_s).size() > 0);

    QVERIFY(Maintenance::AutoBackup(nullptr));
    const QString backup = m_folder->file(u"261211234126.db"_s);
    QCOMPARE(query(backup, u"select count(*) from khda"_s), QStringList{u"601"_s});
    QCOMPARE(query(backup, u"select A02 from khda where A01='other'"_s), QStringList{u"别的程序"_s});
    // The backup is a complete data file of its own: the program opens it.
    QVERIFY(!QFile::exists(backup + u"-wal"_s));
    list.close();
    Db::openFile(backup);
    QCOMPARE(count(u"khda"_s), 601);
}

void TestMaintenance::backupWhileAnotherProgramHoldsAWriteLock()
{
    const QString sqlite = QStandardPaths::findExecutable(u"sqlite3"_s);
    if (sqlite.isEmpty())
        QSKIP("needs the sqlite3 command-line program");
    insertRow(u"khda"_s, {{u"A01"_s, u"K1"_s}, {u"A02"_s, u"张三"_s}});
    QProcess other;
    other.start(sqlite, {m_folder->dataFile()});
    QVERIFY(other.waitForStarted());
    // The pending insert is never committed; .print gives a line to wait for, so the lock is
    // surely held before the backup starts.
    other.write("BEGIN EXCLUSIVE;\ninsert into khda (A01) values ('pending');\n.print held\n");
    QVERIFY(other.waitForReadyRead(10000));
    QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("held"));

    QVERIFY(Maintenance::AutoBackup(nullptr));
    // The backup holds only the committed row, not the pending one.
    QCOMPARE(query(m_folder->file(u"261211234126.db"_s), u"select A02 from khda"_s), QStringList{u"张三"_s});
    // The lists still read the data file, the lock notwithstanding.
    DataGrid list;
    list.open(u"select * from khda"_s);
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.text(0, u"A02"_s), u"张三"_s);

    // Rolls back the pending insert, then closes stdin so sqlite3 ends.
    other.write("ROLLBACK;\n");
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(10000));
}

void TestMaintenance::backupWhileAnotherProcessWrites()
{
    const QString sqlite = QStandardPaths::findExecutable(u"sqlite3"_s);
    if (sqlite.isEmpty())
        QSKIP("needs the sqlite3 command-line program");
    // The other process commits one row at a time, waiting while the file is busy.
    QByteArray script = ".timeout 10000\nPRAGMA synchronous=OFF;\n";
    for (int row = 0; row < 4000; ++row)
        script += "insert into kddinfo (A01, A02) values ('other " + QByteArray::number(row) + "', '" +
                  QByteArray(300, 'x') + "');\n";
    QProcess other;
    other.start(sqlite, {m_folder->dataFile()});
    QVERIFY(other.waitForStarted());
    other.write(script);
    other.closeWriteChannel();
    // Waits until the first of the other process's rows is visible, so the backups overlap its
    // writing.
    QTRY_VERIFY_WITH_TIMEOUT(count(u"kddinfo"_s) > 0, 10000);

    int made = 0;
    // At most 20 backups, each a second later on the clock so each gets its own file name,
    // stopping once the other process ends.
    for (int second = 0; second < 20 && other.state() == QProcess::Running; ++second) {
        const QDateTime at = kMoment.addSecs(second);
        Clock::setSource([at] { return at; });
        QVERIFY(Maintenance::AutoBackup(nullptr));
        const QString backup = Maintenance::backupFilePath(at);
        QCOMPARE(integrity(backup), u"ok"_s);
        ++made;
    }
    // Fewer than two backups would mean the writes and backups barely overlapped.
    QVERIFY2(made > 1, "the other process finished before the backups could overlap it");
    QVERIFY(other.waitForFinished(60000));
    QCOMPARE(other.exitCode(), 0);
    // All 4000 rows arrive, so no commit by the other process was lost to the backups.
    QCOMPARE(count(u"kddinfo"_s), 4000);
}

void TestMaintenance::interruptedWriteLeftOutOfTheCopy()
{
    const QString sqlite = QStandardPaths::findExecutable(u"sqlite3"_s);
    if (sqlite.isEmpty())
        QSKIP("needs the sqlite3 command-line program");
    // Another process dies in the middle of a large transaction whose pages have already
    // spilled into the write-ahead log, uncommitted.
    const QString log = m_folder->dataFile() + u"-wal"_s;
    // A cache of only 10 pages forces the uncommitted pages out into the write-ahead log early.
    QByteArray script = "PRAGMA cache_size=10;\nBEGIN;\n";
    for (int row = 0; row < 3000; ++row)
        script += "insert into kddinfo (A01, A02) values ('lost', '" + QByteArray(400, 'x') + "');\n";
    QProcess other;
    other.start(sqlite, {m_folder->dataFile()});
    QVERIFY(other.waitForStarted());
    other.write(script);
    // Waits until over 200000 bytes of uncommitted pages are in the log, then kills the process
    // before any commit.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(log).size() > 200000, 20000);
    other.kill();
    QVERIFY(other.waitForFinished());

    QVERIFY(Maintenance::AutoBackup(nullptr));

    const QString backup = m_folder->file(u"261211234126.db"_s);
    QCOMPARE(integrity(backup), u"ok"_s);
    // None of the 3000 uncommitted rows may appear in the copy.
    QCOMPARE(query(backup, u"select count(*) from kddinfo"_s), QStringList{u"0"_s});
}

void TestMaintenance::damagedFileIsNotBackedUp_data()
{
    QTest::addColumn<QString>("chosen"); // in the other folder; empty for the automatic backup
    QTest::newRow("automatic") << QString();
    QTest::newRow("chosen file") << u"备份.db"_s;
}

void TestMaintenance::damagedFileIsNotBackedUp()
{
    QFETCH(QString, chosen);
    const QString target = chosen.isEmpty() ? QString() : elsewhere(chosen);
    // Damaging the table pages makes both backup paths throw a ZtError instead of returning.
    QVERIFY(damageTablePages(m_folder->dataFile()));
    QString message;
    try {
        // If nothing is thrown, message stays empty and the startsWith check below fails.
        if (target.isEmpty())
            Maintenance::AutoBackup(nullptr);
        else
            Maintenance::backupTo(nullptr, target);
    } catch (const ZtError& error) {
        message = error.message();
    }
    QVERIFY2(message.startsWith(u"数据文件已损坏，没有备份"_s), qPrintable(message));
    QCOMPARE(backups(*m_folder), QStringList());
    QCOMPARE(QDir(m_folder->path()).entryList({u"*.part"_s}), QStringList());
    // Nothing at all is written in the other folder, not even a partial file.
    QCOMPARE(QDir(m_elsewhere->path()).entryList(QDir::Files), QStringList());
}

void TestMaintenance::damagedIndexIsRebuiltOrNotBackedUp_data()
{
    QTest::addColumn<bool>("rebuild"); // the answer to the offer to rebuild the indexes
    QTest::newRow("rebuilt, then backed up") << true;
    QTest::newRow("declined: no backup") << false;
}

void TestMaintenance::damagedIndexIsRebuiltOrNotBackedUp()
{
    QFETCH(bool, rebuild);
    const QString dataFile = m_folder->dataFile();
    QVERIFY(damageIndexPage(dataFile));
    // The damage passes the quick check the start makes, and shows in the full one.
    QCOMPARE(query(dataFile, u"PRAGMA quick_check"_s), QStringList{u"ok"_s});
    QVERIFY2(integrity(dataFile).contains(u"missing from index khda_A02"_s), qPrintable(integrity(dataFile)));
    // Reopens the program's connection on the damaged file.
    OpenDataFile();
    // The damaged index hides a customer from a search by name.
    QCOMPARE(scalar(u"select count(*) from khda where A02=?"_s, {u"客户名0100"_s}).toInt(), 0);

    m_dialogs->fileNames.enqueue(m_folder->file(u"261211234126.db"_s));
    // The answer to the offer to rebuild the indexes; the file name is for the save dialog.
    m_dialogs->answers.enqueue(rebuild);
    Maintenance::backupData(nullptr, *m_log);

    const QStringList questions = m_dialogs->texts(u"question"_s);
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions.first().contains(u"索引已损坏"_s) && questions.first().contains(u"khda_A02"_s),
             qPrintable(questions.first()));
    QCOMPARE(QDir(m_folder->path()).entryList({u"*.part"_s}), QStringList());
    if (rebuild) {
        // Rebuilt: logged, called a success, the data file passes the full check, and the hidden
        // customer is found again.
        QCOMPARE(m_log->written, QStringList{u"数据备份"_s});
        const QStringList messages = m_dialogs->texts(u"message"_s);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(u"备份成功！！"_s), qPrintable(messages.first()));
        QCOMPARE(m_dialogs->count(u"error"_s), 0);
        QCOMPARE(integrity(dataFile), u"ok"_s);
        QCOMPARE(backups(*m_folder), QStringList{u"261211234126.db"_s});
        QCOMPARE(integrity(m_folder->file(u"261211234126.db"_s)), u"ok"_s);
        QCOMPARE(scalar(u"select count(*) from khda where A02=?"_s, {u"客户名0100"_s}).toInt(), 1);
    } else {
        // Never called a success; the file is left as it was.
        QCOMPARE(m_dialogs->texts(u"message"_s), QStringList());
        const QStringList errors = m_dialogs->texts(u"error"_s);
        QCOMPARE(errors.size(), 1);
        // Declined: one error, no success message, no backup, and the data file still fails the
        // check.
        QVERIFY2(errors.first().startsWith(u"数据文件的索引已损坏，没有备份"_s), qPrintable(errors.first()));
        QCOMPARE(backups(*m_folder), QStringList());
        QVERIFY(integrity(dataFile) != u"ok"_s);
    }
}

void TestMaintenance::backupKeepsTheDataFileMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("owner only") << 0600;
    QTest::newRow("group reads") << 0640;
}

void TestMaintenance::backupKeepsTheDataFileMode()
{
    QFETCH(int, mode);
    QVERIFY(::chmod(QFile::encodeName(m_folder->dataFile()).constData(), mode_t(mode)) == 0);
    QVERIFY(Maintenance::AutoBackup(nullptr));
    struct stat made {};
    QVERIFY(::stat(QFile::encodeName(m_folder->file(u"261211234126.db"_s)).constData(), &made) == 0);
    // Only the permission bits are compared; the file-type bits of st_mode are masked off.
    QCOMPARE(int(made.st_mode & 0777), mode);
}

void TestMaintenance::fullDiskKeepsTheEarlierBackup()
{
    // A complete backup of the same second is already there; the new one does not fit.
    for (int row = 0; row < 400; ++row)
        insertRow(u"kddinfo"_s, {{u"A01"_s, QString(300, QChar(u'址'))}});
    const QString backup = m_folder->file(u"261211234126.db"_s);
    // A complete earlier backup under the same name, stood for by filler bytes.
    const QByteArray earlier = pattern(20000);
    QVERIFY(writeFile(backup, earlier));

    // The drive has room when the backup starts and fills up while it is written: the file
    // size limit makes the writes fail there.
    int asked = 0;
    // The first call reports a terabyte (1 << 40 bytes), so the space check passes; every later
    // call reports none.
    SystemInfo::setFreeSpaceSource([&asked](const QString&) { return ++asked == 1 ? qint64(1) << 40 : 0; });
    QString message;
    {
        // Scoped, so the limit ends before the checks below read or list files.
        FileSizeLimit limit(64 * 1024);
        QVERIFY(limit.isSet());
        try {
            Maintenance::AutoBackup(nullptr);
        } catch (const ZtError& error) {
            message = error.message();
        }
    }

    QVERIFY2(message.startsWith(u"磁盘已满"_s), qPrintable(message));
    // The earlier backup stays byte for byte, so the new copy was never moved over it.
    QCOMPARE(readFile(backup), earlier);
    // Neither the snapshot nor the journal SQLite kept beside it stays behind.
    QCOMPARE(QDir(m_folder->path()).entryList({u"*.part"_s, u"*.part-journal"_s, u"*.part-wal"_s}),
             QStringList());
}

ZT_TEST(TestMaintenance)
#include "tst_maintenance.moc"
