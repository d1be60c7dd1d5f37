#include "Db.h"

#include "LoopbackListener.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A TCP port on 127.0.0.1 that passes every connection on to the test server's Unix socket,
// as a network between a desk and its server does; silenced, it passes nothing on in either
// direction while keeping every connection open (the kernel still acknowledges what arrives),
// as a server that hangs or a network that swallows everything looks to the desk.
class Forwarder {
public:
    explicit Forwarder(const QString& socketFolder)
        : m_socketPath((socketFolder + u"/.s.PGSQL.5432"_s).toLocal8Bit())
    {
        std::uint16_t port = 0;
        m_listener = listenOnLoopback(16, port);
        if (m_listener < 0)
            return;
        m_port = port;
        m_thread = std::thread([this] { run(); });
    }
    ~Forwarder()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (const auto& [desk, server] : m_pairs) {
            ::close(desk);
            ::close(server);
        }
        if (m_listener >= 0)
            ::close(m_listener);
    }
    int port() const { return m_port; }
    void setSilent(bool silent) { m_silent = silent; }

private:
    int connectToServer() const
    {
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_socketPath.constData(), sizeof address.sun_path - 1);
        if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(server);
            return -1;
        }
        return server;
    }

    void run()
    {
        while (!m_stop) {
            std::vector<pollfd> waits{{m_listener, POLLIN, 0}};
            if (!m_silent) {
                for (const auto& [desk, server] : m_pairs) {
                    waits.push_back({desk, POLLIN, 0});
                    waits.push_back({server, POLLIN, 0});
                }
            }
            if (::poll(waits.data(), waits.size(), 50) <= 0)
                continue;
            if (waits[0].revents & POLLIN) {
                const int desk = ::accept(m_listener, nullptr, nullptr);
                const int server = desk >= 0 ? connectToServer() : -1;
                if (server >= 0)
                    m_pairs.push_back({desk, server});
                else if (desk >= 0)
                    ::close(desk);
            }
            for (size_t index = 1; index < waits.size(); ++index) {
                if (!(waits[index].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const size_t pair = (index - 1) / 2;
                const int from = waits[index].fd;
                const int to = from == m_pairs[pair].first ? m_pairs[pair].second : m_pairs[pair].first;
                char buffer[65536];
                const ssize_t got = ::read(from, buffer, sizeof buffer);
                if (got <= 0 || ::write(to, buffer, size_t(got)) != got) {
                    // One side ended: both go (marked here, removed below).
                    ::shutdown(m_pairs[pair].first, SHUT_RDWR);
                    ::shutdown(m_pairs[pair].second, SHUT_RDWR);
                    m_pairs[pair].first = -m_pairs[pair].first - 1;
                }
            }
            for (auto it = m_pairs.begin(); it != m_pairs.end();) {
                if (it->first < 0) {
                    ::close(-it->first - 1);
                    ::close(it->second);
                    it = m_pairs.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

    QByteArray m_socketPath;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_stop{false};
    std::vector<std::pair<int, int>> m_pairs; // desk side, server side
    std::thread m_thread;
};

} // namespace

// The desk's connection to the server: a server that goes silent is reported within seconds
// and the desk goes on once it answers again; the server's errors are told in plain words by
// their SQLSTATE, with the server's own text kept.
class TestServerConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void silentServerIsReportedAndLeftBehind();
    void serverErrorsInPlainWords_data();
    void serverErrorsInPlainWords();
};

void TestServerConnection::initTestCase()
{
    if (!TestServer::chosen())
        QSKIP("a test of the connection to a database server");
}

void TestServerConnection::silentServerIsReportedAndLeftBehind()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    Forwarder network(qEnvironmentVariable("ZT_TEST_PGHOST"));
    QVERIFY(network.port() > 0);
    Db::ServerAddress overTcp = Db::serverAddress();
    overTcp.host = u"127.0.0.1"_s;
    overTcp.port = network.port();
    Db::openServer(overTcp);
    RecordingDialogs dialogs;
    const auto countRecords = [] { scalar(u"select count(*) from kddinfo"_s); };
    QVERIFY(guarded(nullptr, countRecords));

    // The server falls silent after the desk was idle a while: the next command is reported
    // within 20 seconds, not left waiting for ever.
    network.setSilent(true);
    QTest::qWait(1200);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!guarded(nullptr, countRecords));
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(dialogs.count(u"error"_s), 1);
    QVERIFY2(dialogs.texts(u"error"_s).value(0).contains(u"连接已断开"_s),
             qPrintable(dialogs.texts(u"error"_s).value(0)));

    // A server that never answers a new connection either is given up within the same time.
    clock.start();
    QVERIFY(!Db::tryServer(overTcp).isEmpty());
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));

    // Back again: the next command connects anew and works.
    network.setSilent(false);
    QVERIFY(guarded(nullptr, countRecords));
    QCOMPARE(dialogs.count(u"error"_s), 1);
}

void TestServerConnection::serverErrorsInPlainWords_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("words");      // the plain reason
    QTest::addColumn<QString>("serverText"); // part of the server's own text, kept after it
    QTest::newRow("no right to read (42501)")
        << u"permission"_s << u"没有所需的权限"_s << u"permission denied"_s;
    QTest::newRow("missing table (42P01)") << u"table"_s << u"缺少本程序需要的表或列"_s << u"zt_no_table"_s;
    QTest::newRow("missing column (42703)")
        << u"column"_s << u"缺少本程序需要的表或列"_s << u"zt_no_column"_s;
    QTest::newRow("unique violation (23505)") << u"unique"_s << u"已有相同的记录"_s << u"duplicate key"_s;
    QTest::newRow("lock timeout (55P03)") << u"lock"_s << u"等待其他电脑的操作超时"_s << u"lock timeout"_s;
    QTest::newRow("statement timeout (57014)")
        << u"statement"_s << u"等待其他电脑的操作超时"_s << u"statement timeout"_s;
    // The server says "terminating connection …"; when the driver has already dropped the
    // connection it says "no connection to the server": either way the text is kept.
    QTest::newRow("connection lost (57P01, class 08)") << u"lost"_s << u"连接已断开"_s << u"connection"_s;
}

void TestServerConnection::serverErrorsInPlainWords()
{
    QFETCH(QString, problem);
    QFETCH(QString, words);
    QFETCH(QString, serverText);
    TestFolder folder;
    QVERIFY(folder.isValid());
    insertRow(u"kddinfo"_s, {{u"A00"_s, 1}, {u"A16"_s, u"张三"_s}});
    const Db::ServerAddress server = Db::serverAddress();
    const QString reader = u"zt_reader_%1"_s.arg(QCoreApplication::applicationPid());
    if (problem == u"permission"_s)
        Db::execStatement(u"DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1') THEN "
                          "CREATE ROLE %1 LOGIN; END IF; END $$"_s.arg(reader));
    Db::ServerAddress address = server;
    if (problem == u"permission"_s)
        address.user = reader;

    QString message;
    try {
        Db::OwnConnection desk(u"erring-desk"_s, address);
        std::optional<Db::OwnConnection> other;
        if (problem == u"lock"_s || problem == u"statement"_s) {
            // Another desk holds the record.
            other.emplace(u"holding-desk"_s, server);
            other->begin();
            other->exec(u"select A00 from kddinfo where A00 = 1 for update"_s);
            desk.execStatement(problem == u"lock"_s ? u"SET lock_timeout = 200"_s
                                                    : u"SET statement_timeout = 200"_s);
        }
        if (problem == u"lost"_s) {
            QSqlQuery pid = desk.exec(u"select pg_backend_pid()"_s);
            QVERIFY(pid.next());
            Db::exec(u"select pg_terminate_backend(?)"_s, {pid.value(0)});
            QTest::qWait(200);
        }
        const QHash<QString, QString> statements{
            {u"permission"_s, u"select count(*) from kddinfo"_s},
            {u"table"_s, u"select count(*) from zt_no_table"_s},
            {u"column"_s, u"select zt_no_column from kddinfo"_s},
            {u"unique"_s, u"insert into kddinfo (A00, A16) values (1, '李四')"_s},
            {u"lock"_s, u"update kddinfo set A16 = '李四' where A00 = 1"_s},
            {u"statement"_s, u"update kddinfo set A16 = '李四' where A00 = 1"_s},
            {u"lost"_s, u"select count(*) from kddinfo"_s},
        };
        desk.exec(statements.value(problem));
    } catch (const ZtError& error) {
        message = error.message();
    }
    QVERIFY2(message.contains(words), qPrintable(message));
    QVERIFY2(message.contains(serverText, Qt::CaseInsensitive), qPrintable(message));
    QVERIFY2(!message.contains(u"数据文件"_s), qPrintable(message));
    if (problem == u"permission"_s) {
        // The role was given nothing: it goes at once.
        QCOMPARE(TestServer::runOnServer(u"DROP ROLE IF EXISTS %1"_s.arg(reader)), QString());
    }
}

ZT_TEST(TestServerConnection)
#include "tst_serverconnection.moc"
