/*
 * Tests how the program opens its SQLite data file at start, and how it handles files that are
 * missing, damaged, locked by others or taken away while running. Each case prepares a TestFolder
 * and closes the shared Db connection before changing the file on disk. It then builds a
 * MainWindow, or calls OpenDataFile or guarded directly. Last, it checks what RecordingDialogs
 * captured, usually one message, and whether the program ended.
 */
#include "DataFile.h"
#include "Db.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "ProgramFolder.h"

#include "TestSupport.h"

#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QSqlError>
#include <QStandardPaths>
#include <QtTest>

#include <thread>

using namespace Qt::StringLiterals;

namespace {
// The text expected for each file that cannot be used at start, leading blanks included; it is
// compared exactly.
const QString kNoConnection = u"    不能连接数据库,请联系作者！！"_s;
}

// Opening the data file at start: a usable file opens, anything else gives the connection
// message and ends the program before any login.
class TestDataFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The data file itself: its locks, its damage, its backups.
    void initTestCase() { ZT_DATA_FILE_ONLY(); }
    void unusableFileEndsTheProgram_data();
    void unusableFileEndsTheProgram();
    void folderWithBlanksAndChinese();
    void waitsForABusyFile();
    void writeAheadLogAtOpen();
    void fileHeldByAnotherProgramSaysSo();
    void damagedFileListsBackupsNewestFirst_data();
    void damagedFileListsBackupsNewestFirst();
    void lostConnectionComesBackForTheNextCommand();
    void errorBoxNeverEmpty();
};

// Four ways a file can be unusable: absent, plain text, zero bytes, or a real database without the
// kddinfo table.
void TestDataFile::unusableFileEndsTheProgram_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("missing") << u"missing"_s;
    QTest::newRow("not a database") << u"text"_s;
    QTest::newRow("empty file") << u"empty"_s;
    QTest::newRow("a table missing") << u"drop kddinfo"_s;
}

void TestDataFile::unusableFileEndsTheProgram()
{
    QFETCH(QString, damage);
    TestFolder folder;
    QVERIFY(folder.isValid());
    if (damage == u"drop kddinfo"_s) {
        // Dropped over the test's own connection before closing it, so the file stays a valid
        // database that lacks one table.
        Db::exec(u"drop table kddinfo"_s);
    }
    // Closing releases the file so it can be removed or overwritten, and makes MainWindow open it
    // afresh.
    Db::close();
    QFile file(folder.dataFile());
    if (damage == u"missing"_s) {
        QVERIFY(file.remove());
    } else if (damage == u"text"_s) {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("this is not a database, only some words in a file that happens to be called zt.db\n");
        file.close();
    } else if (damage == u"empty"_s) {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.close();
    }
    // Taken after the damage, so the check below can show the program wrote nothing into the
    // broken file.
    const qint64 sizeBefore = QFileInfo(folder.dataFile()).size();

    RecordingDialogs dialogs;
    MainWindow main;
    QVERIFY(!main.dataFileOpened());
    QVERIFY(main.programEnded());
    QCOMPARE(dialogs.texts(u"message"_s), QStringList{kNoConnection});
    QCOMPARE(dialogs.calls.first().caption, u"提示"_s);
    QCOMPARE(dialogs.calls.first().icon, Dialogs::Icon::Information);
    // The program never makes a data file of its own, nor touches a broken one.
    QCOMPARE(QFileInfo::exists(folder.dataFile()), damage != u"missing"_s);
    if (damage != u"missing"_s)
        QCOMPARE(QFileInfo(folder.dataFile()).size(), sizeBefore);
}

void TestDataFile::folderWithBlanksAndChinese()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    Db::close();
    // The folder name ends in a slash, so appending data or data/zt.db below gives paths inside
    // it.
    const QString odd = folder.file(u"快递 程序 folder/"_s);
    QVERIFY(QDir().mkpath(odd + u"data"_s));
    QVERIFY(QFile::copy(folder.dataFile(), odd + u"data/zt.db"_s));
    // The override variable points the program folder at the odd path; the data file is then
    // expected under its data subfolder, opened with no dialog and a working log.
    qputenv(ProgramFolder::kOverrideVariable, odd.toUtf8());

    RecordingDialogs dialogs;
    MainWindow main;
    QVERIFY(main.dataFileOpened());
    QVERIFY(dialogs.calls.isEmpty());
    QCOMPARE(Db::connection().databaseName(), odd + u"data/zt.db"_s);
    main.writeLog(u"试一试"_s);
    QCOMPARE(logTexts(), QStringList{u"试一试"_s});
}

void TestDataFile::waitsForABusyFile()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    Db::close();

    // Another connection holds the file exclusively for a moment, as another program might.
    std::atomic<bool> locked = false;
    // The thread uses its own named connection, as a Qt SQL connection belongs to the thread that
    // made it. The inner block ends the query and the database handle before removeDatabase, which
    // needs them gone. The exclusive transaction is held for about 700 ms.
    std::thread other([&] {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other"_s);
            db.setDatabaseName(folder.dataFile());
            db.open();
            QSqlQuery query(db);
            query.exec(u"BEGIN EXCLUSIVE"_s);
            query.exec(u"insert into rz (A04) values ('held')"_s);
            locked = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            query.exec(u"COMMIT"_s);
        }
        QSqlDatabase::removeDatabase(u"other"_s);
    });
    // Spins until the lock is surely held, so OpenDataFile meets a busy file and must wait it out.
    while (!locked)
        std::this_thread::yield();
    try {
        OpenDataFile();
    } catch (const ZtError& error) {
        // Joined before QFAIL returns from the function, because destroying a std::thread that is
        // still joinable calls std::terminate.
        other.join();
        QFAIL(qPrintable(error.message()));
    }
    other.join();
    QVERIFY(Db::isOpen());
    // The row the other connection committed is visible, so the open waited for the commit instead
    // of failing.
    QCOMPARE(logTexts(), QStringList{u"held"_s});
}

void TestDataFile::writeAheadLogAtOpen()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    QCOMPARE(scalar(u"PRAGMA journal_mode"_s).toString(), u"wal"_s);
}

void TestDataFile::fileHeldByAnotherProgramSaysSo()
{
    const QString sqlite = QStandardPaths::findExecutable(u"sqlite3"_s);
    if (sqlite.isEmpty())
        QSKIP("needs the sqlite3 command-line program");
    TestFolder folder;
    QVERIFY(folder.isValid());
    Db::close();
    // Another program keeps the file locked for as long as it runs.
    QProcess other;
    other.start(sqlite, {folder.dataFile()});
    QVERIFY(other.waitForStarted());
    // In EXCLUSIVE locking mode the lock taken by the insert is kept, and .print held signals that
    // it is in place.
    other.write("PRAGMA locking_mode=EXCLUSIVE;\nBEGIN EXCLUSIVE;\ninsert into rz (A04) values "
                "('x');\n.print held\n");
    QByteArray said;
    // Output is appended across retries, since one read may return only part of it; the loop ends
    // when held appears or ten seconds pass.
    QTRY_VERIFY_WITH_TIMEOUT((said += other.readAllStandardOutput()).contains("held"), 10000);

    RecordingDialogs dialogs;
    {
        // Scoped so the window is destroyed before the other program is killed and the file freed.
        MainWindow main;
        QVERIFY(!main.dataFileOpened());
    }
    other.closeWriteChannel();
    other.kill();
    other.waitForFinished();
    const QStringList messages = dialogs.texts(u"message"_s);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(u"数据文件正被其他程序使用"_s), qPrintable(messages.first()));
    QVERIFY(messages.first().contains(QDir::toNativeSeparators(folder.dataFile())));
}

// Garbage over table pages lets the file open and fail later, with the login either passed first
// or left waiting; a column missing from rz fails already at open.
void TestDataFile::damagedFileListsBackupsNewestFirst_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("loginFirst"); // the login passed before the pages were read
    QTest::newRow("garbage over table pages, login left open") << u"pages"_s << false;
    QTest::newRow("garbage over table pages, login passed first") << u"pages"_s << true;
    QTest::newRow("log table missing a column") << u"column"_s << false;
}

void TestDataFile::damagedFileListsBackupsNewestFirst()
{
    QFETCH(QString, damage);
    QFETCH(bool, loginFirst);
    TestFolder folder;
    QVERIFY(folder.isValid());
    if (damage == u"column"_s) {
        Db::exec(u"alter table rz drop column A03"_s);
        Db::close();
    } else {
        QVERIFY(damageTablePages(folder.dataFile()));
    }
    // Backups named by twelve digits must be listed in descending order of name; a copy named
    // notes.db must be left out.
    for (const QString& name :
         {u"250101120000.db"_s, u"261211234126.db"_s, u"240505000000.db"_s, u"notes.db"_s})
        QVERIFY(QFile::copy(folder.dataFile(), folder.file(name)));

    RecordingDialogs dialogs;
    MainWindow main;
    if (damage == u"pages"_s) {
        // Every page is read while the login window is up, and no command runs before that:
        // the damage ends the program whether the login was answered or not.
        QVERIFY(main.dataFileOpened());
        QVERIFY(dialogs.calls.isEmpty());
        if (loginFirst) {
            // The menu waits for the check, which reports the damage instead of unlocking it.
            main.enableMenuItems();
            QVERIFY(main.programEnded());
            QVERIFY(main.OperatorTag.isEmpty());
        } else {
            bool loginShown = false;
            whenModal([&](QWidget* window) { loginShown = qobject_cast<LoginDialog*>(window) != nullptr; });
            main.show();
            QTRY_VERIFY(main.programEnded());
            QVERIFY(loginShown);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            // Every top-menu action must stay disabled once the damage has ended the program.
            for (QMenu* menu : main.topMenus()) {
                for (const QAction* action : menu->actions())
                    QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
            }
        }
        QVERIFY(!main.isVisible());
    } else {
        QVERIFY(!main.dataFileOpened());
        QVERIFY(main.programEnded());
    }
    QCOMPARE(dialogs.texts(u"message"_s).size(), 1);
    const QString text = dialogs.texts(u"message"_s).value(0);
    QVERIFY2(text.startsWith(u"数据文件已损坏"_s), qPrintable(text));
    QVERIFY(text.contains(QDir::toNativeSeparators(folder.dataFile())));
    if (damage == u"column"_s)
        QVERIFY2(text.contains(u"表 rz 缺少列 A03"_s), qPrintable(text));
    // The backup names stand one per line, after at least one line of explanation, with the three
    // in a row.
    const QStringList lines = text.split(u'\n');
    const qsizetype newest = lines.indexOf(u"261211234126.db"_s);
    QVERIFY(newest > 0);
    QCOMPARE(lines.mid(newest, 3),
             (QStringList{u"261211234126.db"_s, u"250101120000.db"_s, u"240505000000.db"_s}));
    QVERIFY(!text.contains(u"notes.db"_s));
}

void TestDataFile::lostConnectionComesBackForTheNextCommand()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    insertRow(u"khda"_s, {{u"A02"_s, u"张三"_s}});
    RecordingDialogs dialogs;
    auto readBook = [] {
        // guarded returns whether the action ran without error, showing any error through the
        // dialogs; the row read back must be the one inserted.
        return guarded(nullptr, [] { QCOMPARE(scalar(u"select A02 from khda"_s), u"张三"_s); });
    };

    Db::close();
    // With the connection closed, the next command reopens it silently, showing no dialog.
    QVERIFY(readBook());
    QVERIFY(Db::isOpen());
    QCOMPARE(dialogs.calls.size(), 0);

    // The file is away: the command says once that the connection could not be restored...
    Db::close();
    QVERIFY(QFile::rename(folder.dataFile(), folder.file(u"away.db"_s)));
    QVERIFY(!readBook());
    QCOMPARE(dialogs.count(u"error"_s), 1);
    QVERIFY2(dialogs.texts(u"error"_s).first().startsWith(u"与数据文件的连接已断开，重新连接失败"_s),
             qPrintable(dialogs.texts(u"error"_s).first()));
    // ...and the next command, with the file back, finds the connection again.
    QVERIFY(QFile::rename(folder.file(u"away.db"_s), folder.dataFile()));
    QVERIFY(readBook());
    // Still one error: the reconnection after the file returns shows nothing new.
    QCOMPARE(dialogs.count(u"error"_s), 1);
}

void TestDataFile::errorBoxNeverEmpty()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    RecordingDialogs dialogs;
    // An empty ZtError and a standard exception with empty text must both yield the fixed fallback
    // message rather than an empty box.
    QVERIFY(!guarded(nullptr, [] { throw ZtError(QString()); }));
    QVERIFY(!guarded(nullptr, [] { throw std::runtime_error(""); }));
    QCOMPARE(dialogs.texts(u"error"_s), QStringList(2, u"操作失败：数据库没有给出原因。"_s));
}

ZT_TEST(TestDataFile)
#include "tst_datafile.moc"
