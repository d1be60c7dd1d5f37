#include "DataFile.h"
#include "Db.h"
#include "MainWindow.h"
#include "ProgramFolder.h"

#include "TestSupport.h"

#include <QFile>
#include <QSqlError>
#include <QtTest>

#include <thread>

using namespace Qt::StringLiterals;

namespace {
const QString kNoConnection = u"    不能连接数据库,请联系作者！！"_s;
}

// Opening the data file at start: a usable file opens, anything else gives the connection
// message and ends the program before any login.
class TestDataFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unusableFileEndsTheProgram_data();
    void unusableFileEndsTheProgram();
    void folderWithBlanksAndChinese();
    void waitsForABusyFile();
};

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
        Db::exec(u"drop table kddinfo"_s);
    }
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
    const QString odd = folder.file(u"快递 程序 folder/"_s);
    QVERIFY(QDir().mkpath(odd + u"data"_s));
    QVERIFY(QFile::copy(folder.dataFile(), odd + u"data/zt.db"_s));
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
    while (!locked)
        std::this_thread::yield();
    try {
        OpenDataFile();
    } catch (const ZtError& error) {
        other.join();
        QFAIL(qPrintable(error.message()));
    }
    other.join();
    QVERIFY(Db::isOpen());
    QCOMPARE(logTexts(), QStringList{u"held"_s});
}

ZT_TEST(TestDataFile)
#include "tst_datafile.moc"
