/*
 * Tests the program's start against the database server named in the settings. A server that
 * cannot be used (missing database, user or table, or an unknown engine) must end the program with
 * exactly one message carrying the reason; the start message must say what is wrong, then where to
 * mend it, then the server's own words; and a database holding another program's tables only gets
 * the program's tables after the user agrees. Two local helpers play servers: a thread that
 * answers every login with a password request, and a port where nothing listens. Each test writes
 * the settings, calls Db::close, then constructs MainWindow to run the start while
 * RecordingDialogs captures its dialogs.
 */
#include "DatabaseSettings.h"
#include "Db.h"
#include "LoopbackListener.h"
#include "MainWindow.h"
#include "SettingsStore.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A server on 127.0.0.1 that asks every login for a password and never lets one in: enough
// for libpq to show what it does without a password.
class PasswordAskingServer {
public:
    // When listenOnLoopback fails, the thread is never started and port() stays 0, which the test
    // checks for.
    PasswordAskingServer()
    {
        std::uint16_t port = 0;
        m_listener = listenOnLoopback(8, port);
        if (m_listener < 0)
            return;
        m_port = port;
        m_thread = std::thread([this] { run(); });
    }
    // run() sees m_stop within one 50 ms poll; the join comes before the listener is closed so the
    // thread never polls a closed descriptor. If a connection is still being served, the join
    // waits until its client closes it.
    ~PasswordAskingServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    // Loops because read may return fewer bytes than asked; returns false on end of stream or
    // error, dropping what was read so far.
    static bool readAll(int socket, char* buffer, size_t size)
    {
        size_t done = 0;
        while (done < size) {
            const ssize_t got = ::read(socket, buffer + done, size - done);
            if (got <= 0)
                return false;
            done += size_t(got);
        }
        return true;
    }

    // One connection: encryption requests are declined ('N'); the start-up message is answered
    // by a request for a clear-text password, and the connection is closed after the answer.
    static void serve(int socket)
    {
        for (;;) {
            unsigned char header[8];
            if (!readAll(socket, reinterpret_cast<char*>(header), sizeof header))
                return;
            // Both header words are big-endian; the length counts the eight header bytes
            // themselves, so the body still to read is length − 8 bytes.
            const quint32 length = (quint32(header[0]) << 24) | (quint32(header[1]) << 16) |
                                   (quint32(header[2]) << 8) | quint32(header[3]);
            const quint32 code = (quint32(header[4]) << 24) | (quint32(header[5]) << 16) |
                                 (quint32(header[6]) << 8) | quint32(header[7]);
            // An eight-byte message carrying either of these codes gets the single byte 'N', and
            // the loop goes on to read the next message on the same connection.
            if (length == 8 && (code == 80877103 || code == 80877104)) {
                if (::write(socket, "N", 1) != 1)
                    return;
                continue;
            }
            // A length below 8 would underflow the subtraction, so the body size is clamped to 0.
            QByteArray rest(int(length > 8 ? length - 8 : 0), Qt::Uninitialized);
            if (!readAll(socket, rest.data(), size_t(rest.size())))
                return;
            const char askPassword[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
            if (::write(socket, askPassword, sizeof askPassword) != ssize_t(sizeof askPassword))
                return;
            // Whatever the client answers is read and thrown away until it closes; serve then
            // returns and run() closes the socket.
            char answer[256];
            while (::read(socket, answer, sizeof answer) > 0) {
            }
            return;
        }
    }

    // Connections are served one at a time on this thread; a second client waits until the first
    // is done.
    void run()
    {
        while (!m_stop) {
            pollfd wait{m_listener, POLLIN, 0};
            if (::poll(&wait, 1, 50) <= 0)
                continue;
            const int socket = ::accept(m_listener, nullptr, nullptr);
            if (socket < 0)
                continue;
            serve(socket);
            ::close(socket);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// A TCP port on 127.0.0.1 where nothing listens (any more).
int closedPort()
{
    // Binding to port 0 lets the kernel pick a free loopback port, which getsockname reads back;
    // closing the socket leaves that port with no listener.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(socket);
    return ntohs(address.sin_port);
}

} // namespace

// The start on a server: a server that cannot be used ends the program before the login with
// the connection message and the server's own reason; a database holding some of the tables
// but not all is refused, never completed or altered.
class TestServerStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void unusableServerEndsTheProgram_data();
    void unusableServerEndsTheProgram();
    void startMessageSaysWhatIsWrong_data();
    void startMessageSaysWhatIsWrong();
    void otherProgramsDatabaseOnlyWithConsent_data();
    void otherProgramsDatabaseOnlyWithConsent();
};

// Skips the whole class unless the tests run against a server.
void TestServerStart::initTestCase()
{
    if (!TestServer::chosen())
        QSKIP("a test of the start on a database server");
}

void TestServerStart::unusableServerEndsTheProgram_data()
{
    QTest::addColumn<QString>("problem");
    // For a dropped table this is the program's own text; for the engine it is the setting echoed
    // back.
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
    // Each row changes one thing: a name suffix, another user, or the real kddinfo table dropped
    // on the server before the start.
    if (problem == u"database"_s)
        choice.address.name += u"_gone"_s;
    else if (problem == u"user"_s)
        choice.address.user = u"nobody_here"_s;
    else if (problem == u"drop kddinfo"_s)
        Db::execStatement(u"drop table kddinfo"_s);
    QVERIFY(DatabaseSettings::write(settings, choice));
    // Written after DatabaseSettings::write so this Engine value replaces the one that call
    // stored.
    if (problem == u"engine"_s)
        QVERIFY(settings.write(u"Database"_s, u"Engine"_s, u"mysql"_s));
    // Closing the test's connection makes MainWindow open its own from the settings just written.
    Db::close();

    RecordingDialogs dialogs;
    MainWindow main;
    QVERIFY(!main.dataFileOpened());
    // The start has already failed inside the constructor: no data file was opened and the program
    // counts as ended.
    QVERIFY(main.programEnded());
    const QStringList messages = dialogs.texts(u"message"_s);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(u"    不能连接数据库,请联系作者！！"_s),
             qPrintable(messages.first()));
    QVERIFY2(messages.first().contains(reason), qPrintable(messages.first()));
    if (problem == u"drop kddinfo"_s) {
        // Nothing was made anew in a database that holds the other tables; 测试连接 says why
        // it cannot be used.
        QVERIFY(Db::tryServer(choice.address).contains(u"数据库缺少表 kddinfo"_s));
        // openServer refuses a database missing kddinfo with DataFileError instead of creating it,
        // so both paths leave the database as it was.
        QVERIFY_THROWS_EXCEPTION(DataFileError, Db::openServer(choice.address));
    }
}

void TestServerStart::startMessageSaysWhatIsWrong_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("what");       // what is wrong, in Chinese
    QTest::addColumn<QString>("serverText"); // the server's (or libpq's) own text after it
    QTest::newRow("wrong database name")
        << u"database"_s << u"上没有名为“%1_gone”的数据库"_s << u"does not exist"_s;
    QTest::newRow("server not running") << u"closed port"_s << u"服务器没有运行"_s << u"Connection refused"_s;
    // libpq ignores a password file that group or others can read, so the login goes on with no
    // password.
    QTest::newRow("password file readable by all (0644)")
        << u"pgpass 0644"_s << u"的权限是 0644"_s << u"no password supplied"_s;
    QTest::newRow("no password file") << u"no pgpass"_s << u"没有密码文件"_s << u"no password supplied"_s;
    // The password file has the line of the right database; the settings name another.
    QTest::newRow("wrong database name, password asked")
        << u"pgpass other database"_s << u"没有与服务器 127.0.0.1、端口 %2、数据库“%1_gone”"_s
        << u"no password supplied"_s;
}

// PGPASSFILE must point at the temporary file before MainWindow starts, since libpq reads it while
// connecting.
void TestServerStart::startMessageSaysWhatIsWrong()
{
    QFETCH(QString, problem);
    QFETCH(QString, what);
    QFETCH(QString, serverText);
    TestFolder folder;
    QVERIFY(folder.isValid());
    QTemporaryDir home;
    PasswordAskingServer asking;
    QVERIFY(asking.port() > 0);
    const QString passwordFile = home.filePath(u"pgpass"_s);
    const QByteArray previousPasswordFile = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", QFile::encodeName(passwordFile));
    SettingsStore settings;
    DatabaseSettings::Choice choice = DatabaseSettings::read(settings);
    const QString database = choice.address.name;
    // A closed port gives "Connection refused"; every other problem except a wrong name points at
    // PasswordAskingServer as user clerk, while the wrong-name row keeps the real server.
    if (problem == u"closed port"_s) {
        choice.address.host = u"127.0.0.1"_s;
        choice.address.port = closedPort();
    } else if (problem != u"database"_s) {
        choice.address.host = u"127.0.0.1"_s;
        choice.address.port = asking.port();
        choice.address.user = u"clerk"_s;
    }
    // For the "other database" row the password file names the real database but the settings name
    // the suffixed one, so no line matches and no password is supplied.
    if (problem == u"database"_s || problem == u"pgpass other database"_s)
        choice.address.name += u"_gone"_s;
    if (problem.startsWith(u"pgpass"_s)) {
        QFile file(passwordFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One line in the host:port:database:user:password form libpq reads.
        file.write(u"127.0.0.1:%1:%2:clerk:secret\n"_s.arg(asking.port()).arg(database).toUtf8());
        file.close();
        // 0644 for the row that tests a readable file, 0600 for the rest.
        QVERIFY(file.setPermissions(problem == u"pgpass 0644"_s ? QFile::ReadOwner | QFile::WriteOwner |
                                                                      QFile::ReadGroup | QFile::ReadOther
                                                                : QFile::ReadOwner | QFile::WriteOwner));
    }
    QVERIFY(DatabaseSettings::write(settings, choice));
    Db::close();

    RecordingDialogs dialogs;
    {
        MainWindow main;
        QVERIFY(main.programEnded());
    }
    qputenv("PGPASSFILE", previousPasswordFile);
    const QStringList messages = dialogs.texts(u"message"_s);
    QCOMPARE(messages.size(), 1);
    const QString message = messages.first();
    // E.g. for a database named db the expected text holds “db_gone”, and %2 becomes the asking
    // server's port.
    what.replace(u"%1"_s, database).replace(u"%2"_s, QString::number(asking.port()));
    QVERIFY2(message.contains(what), qPrintable(message));
    // Where to mend it, then the server's own words.
    QVERIFY2(message.contains(u"数据库设置"_s) && message.contains(u"Quorvel.ini"_s), qPrintable(message));
    // The server's text must come after the settings file name; if it is missing, indexOf gives −1
    // and the check fails.
    QVERIFY2(message.indexOf(serverText) > message.indexOf(u"Quorvel.ini"_s), qPrintable(message));
}

void TestServerStart::otherProgramsDatabaseOnlyWithConsent_data()
{
    QTest::addColumn<bool>("otherTables");
    QTest::addColumn<bool>("agree");
    QTest::newRow("empty database: made unasked") << false << false;
    QTest::newRow("other tables, agreed") << true << true;
    QTest::newRow("other tables, declined") << true << false;
}

void TestServerStart::otherProgramsDatabaseOnlyWithConsent()
{
    QFETCH(bool, otherTables);
    QFETCH(bool, agree);
    TestFolder folder;
    QVERIFY(folder.isValid());
    SettingsStore settings;
    DatabaseSettings::Choice choice = DatabaseSettings::read(settings);
    // A database of its own, empty or holding only another program's table.
    const QString database = TestServer::createDatabase();
    QVERIFY(!database.isEmpty());
    choice.address.name = database;
    QVERIFY(DatabaseSettings::write(settings, choice));
    if (otherTables) {
        // A separate named connection, using the host and user from the settings, creates the
        // other program's orders table.
        QSqlDatabase other = QSqlDatabase::addDatabase(u"QPSQL"_s, u"other-program"_s);
        other.setHostName(choice.address.host);
        other.setUserName(choice.address.user);
        other.setDatabaseName(database);
        QVERIFY(other.open());
        QVERIFY(QSqlQuery(other).exec(u"create table orders (id int, item text)"_s));
        other.close();
    }
    // The handle was declared inside the if block and is gone by here, so the connection name is
    // no longer in use when it is removed.
    QSqlDatabase::removeDatabase(u"other-program"_s);
    Db::close();

    RecordingDialogs dialogs;
    // Answers the consent question; for the empty database no question comes and the answer stays
    // unused.
    dialogs.answers.enqueue(agree);
    bool opened = false;
    {
        MainWindow main;
        opened = main.dataFileOpened();
    }
    // The question is asked only when foreign tables exist, and it names them.
    QCOMPARE(dialogs.count(u"question"_s), otherTables ? 1 : 0);
    if (otherTables)
        QVERIFY2(dialogs.texts(u"question"_s).value(0).contains(u"orders"_s),
                 qPrintable(dialogs.texts(u"question"_s).value(0)));
    // The start goes on for an empty database, or when the user agreed.
    QCOMPARE(opened, !otherTables || agree);
    if (!opened) {
        // The start ends with the connection message, which names the other tables.
        QVERIFY2(dialogs.texts(u"message"_s).value(0).contains(u"orders"_s),
                 qPrintable(dialogs.texts(u"message"_s).join(u'|')));
    }
    // Closes the program's connection before the database is inspected and dropped.
    Db::close();
    // The program's tables are there exactly when the start went on.
    QStringList tables;
    {
        QSqlDatabase check = QSqlDatabase::addDatabase(u"QPSQL"_s, u"table-check"_s);
        check.setHostName(choice.address.host);
        check.setUserName(choice.address.user);
        check.setDatabaseName(database);
        QVERIFY(check.open());
        QSqlQuery query(check);
        // Lists the tables of the schema this connection uses, to see which were made.
        QVERIFY(query.exec(u"select tablename from pg_tables where schemaname = current_schema()"_s));
        while (query.next())
            tables << query.value(0).toString();
        check.close();
    }
    QSqlDatabase::removeDatabase(u"table-check"_s);
    // Dropped before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the database behind.
    TestServer::dropDatabase(database);
    QCOMPARE(tables.contains(u"kddinfo"_s), opened);
    // The other program's table stays in every case; the start never removes it.
    QCOMPARE(tables.contains(u"orders"_s), otherTables);
}

ZT_TEST(TestServerStart)
#include "tst_serverstart.moc"
