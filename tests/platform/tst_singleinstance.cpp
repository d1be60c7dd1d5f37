#include "SingleInstance.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kTitle = u"快递单打印 "_s;

// Sets environment variables for one test and puts the old values back afterwards.
class Environment {
public:
    ~Environment()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
    }
    void set(const char* name, const QString& value)
    {
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }

private:
    QMap<QByteArray, QByteArray> m_saved;
};

// A runtime folder and a cache folder of the user's own, on display :5.
struct PrivateFolders {
    QTemporaryDir runtime;
    QTemporaryDir cache;
    Environment environment;

    PrivateFolders()
    {
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.set("XDG_RUNTIME_DIR", runtime.path());
        environment.set("XDG_CACHE_HOME", cache.path());
        environment.set("DISPLAY", u":5"_s);
        environment.set("WAYLAND_DISPLAY", QString());
    }
};

} // namespace

Q_DECLARE_METATYPE(SingleInstance::Outcome)

// One running copy per user and per display, whatever the temporary folder.
class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondStart_data();
    void secondStart();
    void lockOfAKilledCopyIsTakenOver_data();
    void lockOfAKilledCopyIsTakenOver();
    void copyOnAnotherComputerSharingTheHomeFolder();
    void lockPlantedInASharedFolderDoesNotBlock();
    void noFolderForTheLockSaysWhy();
};

void TestSingleInstance::secondStart_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("otherTemporaryFolder");
    QTest::addColumn<QString>("title");
    QTest::addColumn<SingleInstance::Outcome>("outcome");
    QTest::newRow("same display") << u":5"_s << false << kTitle << SingleInstance::Outcome::AlreadyRunning;
    QTest::newRow("another TMPDIR") << u":5"_s << true << kTitle << SingleInstance::Outcome::AlreadyRunning;
    QTest::newRow("same display with its screen")
        << u":5.0"_s << false << kTitle << SingleInstance::Outcome::AlreadyRunning;
    QTest::newRow("same display through its socket")
        << u"unix:5"_s << false << kTitle << SingleInstance::Outcome::AlreadyRunning;
    QTest::newRow("same display through localhost")
        << u"localhost:5.0"_s << false << kTitle << SingleInstance::Outcome::AlreadyRunning;
    QTest::newRow("another display through its socket")
        << u"unix:6"_s << false << kTitle << SingleInstance::Outcome::Claimed;
    QTest::newRow("another display") << u":6"_s << false << kTitle << SingleInstance::Outcome::Claimed;
    QTest::newRow("another program") << u":5"_s << false << u"快递单打印"_s
                                     << SingleInstance::Outcome::Claimed;
}

void TestSingleInstance::secondStart()
{
    QFETCH(QString, display);
    QFETCH(bool, otherTemporaryFolder);
    QFETCH(QString, title);
    QFETCH(SingleInstance::Outcome, outcome);
    PrivateFolders folders;
    QTemporaryDir temporary;
    std::optional<SingleInstance> first(std::in_place, kTitle);
    QCOMPARE(first->claim(), SingleInstance::Outcome::Claimed);
    QVERIFY(first->lockPath().startsWith(folders.runtime.path()));

    folders.environment.set("DISPLAY", display);
    if (otherTemporaryFolder)
        folders.environment.set("TMPDIR", temporary.path());
    {
        SingleInstance second(title);
        QCOMPARE(second.claim(), outcome);
    }
    // Once the first copy ends, the next start runs.
    folders.environment.set("DISPLAY", u":5"_s);
    const QString lock = first->lockPath();
    first.reset();
    QVERIFY(!QFile::exists(lock));
    SingleInstance next(kTitle);
    QCOMPARE(next.claim(), SingleInstance::Outcome::Claimed);
}

void TestSingleInstance::lockOfAKilledCopyIsTakenOver_data()
{
    QTest::addColumn<bool>("runtimeFolder"); // else the cache folder, without XDG_RUNTIME_DIR
    QTest::newRow("runtime folder") << true;
    QTest::newRow("cache folder") << false;
}

void TestSingleInstance::lockOfAKilledCopyIsTakenOver()
{
    QFETCH(bool, runtimeFolder);
    PrivateFolders folders;
    if (!runtimeFolder)
        folders.environment.set("XDG_RUNTIME_DIR", QString());
    QString lock;
    QByteArray held;
    {
        SingleInstance running(kTitle);
        QCOMPARE(running.claim(), SingleInstance::Outcome::Claimed);
        lock = running.lockPath();
        QFile file(lock);
        QVERIFY(file.open(QIODevice::ReadOnly));
        held = file.readAll();
    }
    // The same lock, left behind by a copy whose process is gone.
    QProcess gone;
    gone.start(u"true"_s, {});
    QVERIFY(gone.waitForFinished());
    const qint64 deadProcess = gone.processId();
    QList<QByteArray> lines = held.split('\n');
    lines[0] = QByteArray::number(deadProcess ? deadProcess : 999999);
    QFile file(lock);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines.join('\n'));
    file.close();

    SingleInstance restarted(kTitle);
    QCOMPARE(restarted.claim(), SingleInstance::Outcome::Claimed);
    QCOMPARE(restarted.lockPath(), lock);
    QVERIFY(lock.startsWith(runtimeFolder ? folders.runtime.path() : folders.cache.path()));
}

void TestSingleInstance::copyOnAnotherComputerSharingTheHomeFolder()
{
    // No runtime folder: the lock is in the cache folder of a home folder that another
    // computer shares. A copy runs there, with a process this computer cannot look for.
    PrivateFolders folders;
    folders.environment.set("XDG_RUNTIME_DIR", QString());
    const QString otherComputer = u"另一台电脑"_s;
    QString lock;
    QByteArray held;
    {
        SingleInstance there(kTitle, otherComputer);
        QCOMPARE(there.claim(), SingleInstance::Outcome::Claimed);
        lock = there.lockPath();
        QFile file(lock);
        QVERIFY(file.open(QIODevice::ReadOnly));
        held = file.readAll();
    }
    QList<QByteArray> lines = held.split('\n');
    QVERIFY(lines.size() >= 3);
    lines[0] = "1"; // a process of the other computer; here the number is someone else's
    lines[2] = otherComputer.toUtf8();
    if (lines.size() > 4) {
        lines[3] = "0123456789abcdef0123456789abcdef";     // that computer's machine id
        lines[4] = "fedcba98-7654-3210-fedc-ba9876543210"; // and the id of its boot
    }
    QFile file(lock);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines.join('\n'));
    file.close();

    // It does not keep this computer's copy from starting, and is left alone.
    {
        SingleInstance here(kTitle);
        QCOMPARE(here.claim(), SingleInstance::Outcome::Claimed);
        QVERIFY(here.lockPath() != lock);
        SingleInstance second(kTitle);
        QCOMPARE(second.claim(), SingleInstance::Outcome::AlreadyRunning);
    }
    QVERIFY(QFile::exists(lock));
    SingleInstance againThere(kTitle, otherComputer);
    QCOMPARE(againThere.claim(), SingleInstance::Outcome::AlreadyRunning);
}

void TestSingleInstance::lockPlantedInASharedFolderDoesNotBlock()
{
    PrivateFolders folders;
    QString name;
    QByteArray live;
    {
        SingleInstance probe(kTitle);
        QCOMPARE(probe.claim(), SingleInstance::Outcome::Claimed);
        name = QFileInfo(probe.lockPath()).fileName();
        QFile file(probe.lockPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        live = file.readAll(); // names this live process: a copy that seems to run
    }
    // A runtime folder everyone may write into, holding a lock someone put there.
    QTemporaryDir shared;
    QFile::setPermissions(shared.path(), QFile::Permissions(0x7777));
    QFile planted(QDir(shared.path()).filePath(name));
    QVERIFY(planted.open(QIODevice::WriteOnly));
    planted.write(live);
    planted.close();
    folders.environment.set("XDG_RUNTIME_DIR", shared.path());

    SingleInstance start(kTitle);
    QCOMPARE(start.claim(), SingleInstance::Outcome::Claimed);
    QVERIFY2(start.lockPath().startsWith(folders.cache.path()), qPrintable(start.lockPath()));
}

void TestSingleInstance::noFolderForTheLockSaysWhy()
{
    PrivateFolders folders;
    // No runtime folder, and the cache folder lies under a plain file, so it cannot be made.
    QFile blocker(folders.cache.filePath(u"file"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString cache = blocker.fileName() + u"/cache"_s;
    folders.environment.set("XDG_RUNTIME_DIR", QString());
    folders.environment.set("XDG_CACHE_HOME", cache);

    SingleInstance start(kTitle);
    QCOMPARE(start.claim(), SingleInstance::Outcome::Failed);
    QVERIFY2(start.reason().contains(cache), qPrintable(start.reason()));
    QVERIFY(!start.reason().contains(u"已经运行"_s));
}

ZT_TEST(TestSingleInstance)
#include "tst_singleinstance.moc"
