#include "DatabaseSettings.h"
#include "Db.h"
#include "MainWindow.h"
#include "SettingsStore.h"
#include "TestSupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The start on a server: a server that cannot be used ends the program before the login with
// the connection message and the server's own reason; a database holding some of the tables
// but not all is refused, never completed or altered.
class TestServerStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void unusableServerEndsTheProgram_data();
    void unusableServerEndsTheProgram();
};

void TestServerStart::initTestCase()
{
    if (!TestServer::chosen())
        QSKIP("a test of the start on a database server");
}

void TestServerStart::unusableServerEndsTheProgram_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("reason"); // part of the server's or the program's reason
    QTest::newRow("no such database") << u"database"_s << u"does not exist"_s;
    QTest::newRow("no such user") << u"user"_s << u"does not exist"_s;
    QTest::newRow("a table missing") << u"drop kddinfo"_s << u"数据库缺少表 kddinfo"_s;
    QTest::newRow("unknown engine") << u"engine"_s << u"Engine=mysql"_s;
}

void TestServerStart::unusableServerEndsTheProgram()
{
    QFETCH(QString, problem);
    QFETCH(QString, reason);
    TestFolder folder;
    QVERIFY(folder.isValid());
    SettingsStore settings;
    DatabaseSettings::Choice choice = DatabaseSettings::read(settings);
    if (problem == u"database"_s)
        choice.address.name += u"_gone"_s;
    else if (problem == u"user"_s)
        choice.address.user = u"nobody_here"_s;
    else if (problem == u"drop kddinfo"_s)
        Db::execStatement(u"drop table kddinfo"_s);
    QVERIFY(DatabaseSettings::write(settings, choice));
    if (problem == u"engine"_s)
        QVERIFY(settings.write(u"Database"_s, u"Engine"_s, u"mysql"_s));
    Db::close();

    RecordingDialogs dialogs;
    MainWindow main;
    QVERIFY(!main.dataFileOpened());
    QVERIFY(main.programEnded());
    const QStringList messages = dialogs.texts(u"message"_s);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(u"    不能连接数据库,请联系作者！！"_s),
             qPrintable(messages.first()));
    QVERIFY2(messages.first().contains(reason), qPrintable(messages.first()));
    if (problem == u"drop kddinfo"_s) {
        // Nothing was made anew in a database that holds the other tables.
        QCOMPARE(Db::tryServer(choice.address), QString());
        QVERIFY_THROWS_EXCEPTION(DataFileError, Db::openServer(choice.address));
    }
}

ZT_TEST(TestServerStart)
#include "tst_serverstart.moc"
