#include "DeliveredFiles.h"
#include "ProgramFolder.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QString& value) : m_name(name), m_previous(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    ~ScopedVariable()
    {
        if (m_previous.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_previous);
    }

private:
    const char* m_name;
    QByteArray m_previous;
};

} // namespace

// Where the files live: beside a writable program with its data file, otherwise in the user's
// folders (XDG_DATA_HOME and XDG_CONFIG_HOME pointed at a temporary home), filled from the
// installed delivered files at the first start and never overwritten.
class TestProgramFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void choice_data();
    void choice();
    void firstStartCopiesTheDeliveredFiles();
    void laterStartsNeverOverwrite();
    void missingDeliveredFilesAreReported();

private:
    QString root() const { return QDir(m_root->path()).absolutePath() + u'/'; }
    QString executableFolder() const { return root() + u"usr/bin/"_s; }
    QString sharedFolder() const { return root() + u"usr/share/kddprint/"_s; }
    QString userData() const { return root() + u"home/.local/share/kddprint/"_s; }
    QString userSettings() const { return root() + u"home/.config/kddprint/Quorvel.ini"_s; }
    ProgramFolder::Layout installedLayout() const;

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<ScopedVariable> m_override, m_dataHome, m_configHome;
};

void TestProgramFolder::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_override = std::make_unique<ScopedVariable>(ProgramFolder::kOverrideVariable, QString());
    m_dataHome = std::make_unique<ScopedVariable>("XDG_DATA_HOME", root() + u"home/.local/share"_s);
    m_configHome = std::make_unique<ScopedVariable>("XDG_CONFIG_HOME", root() + u"home/.config"_s);
    // The installed layout: the executable's folder and the delivered files under share/.
    QVERIFY(QDir().mkpath(executableFolder()));
    QString error;
    QVERIFY2(DeliveredFiles::writeMissing(sharedFolder(), &error), qPrintable(error));
}

void TestProgramFolder::cleanup()
{
    if (m_root)
        QFile::setPermissions(executableFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_configHome.reset();
    m_dataHome.reset();
    m_override.reset();
    m_root.reset();
}

ProgramFolder::Layout TestProgramFolder::installedLayout() const
{
    return ProgramFolder::choose(executableFolder());
}

void TestProgramFolder::choice_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("userFolders");
    QTest::addColumn<QString>("folder");   // relative to the temporary root
    QTest::addColumn<QString>("settings"); // relative to the temporary root
    QTest::addColumn<QString>("delivered");

    QTest::newRow("writable folder with its data file")
        << u"data file"_s << false << u"usr/bin/"_s << u"usr/bin/Quorvel.ini"_s << QString();
    QTest::newRow("installed, nothing beside the executable")
        << u"installed"_s << true << u"home/.local/share/kddprint/"_s
        << u"home/.config/kddprint/Quorvel.ini"_s << u"usr/share/kddprint/"_s;
    QTest::newRow("read-only portable copy delivers its own files")
        << u"read-only portable"_s << true << u"home/.local/share/kddprint/"_s
        << u"home/.config/kddprint/Quorvel.ini"_s << u"usr/bin/"_s;
    QTest::newRow("named program folder wins, even without a data file")
        << u"named"_s << false << u"elsewhere/"_s << u"elsewhere/Quorvel.ini"_s << QString();
}

void TestProgramFolder::choice()
{
    QFETCH(QString, setup);
    QFETCH(bool, userFolders);
    QFETCH(QString, folder);
    QFETCH(QString, settings);
    QFETCH(QString, delivered);

    std::unique_ptr<ScopedVariable> named;
    if (setup == u"data file"_s || setup == u"read-only portable"_s)
        QVERIFY(DeliveredFiles::writeMissing(executableFolder()));
    if (setup == u"read-only portable"_s) {
        QVERIFY(QDir(sharedFolder()).removeRecursively());
        QVERIFY(QFile::setPermissions(executableFolder(), QFile::ReadOwner | QFile::ExeOwner));
        if (QFileInfo(executableFolder()).isWritable())
            QSKIP("this user writes into read-only folders (root)");
    }
    if (setup == u"named"_s)
        named = std::make_unique<ScopedVariable>(ProgramFolder::kOverrideVariable, root() + u"elsewhere"_s);

    const ProgramFolder::Layout layout = ProgramFolder::choose(executableFolder());
    QCOMPARE(layout.userFolders, userFolders);
    QCOMPARE(layout.folder, root() + folder);
    QCOMPARE(layout.settingsFile, root() + settings);
    QCOMPARE(layout.deliveredFolder, delivered.isNull() ? QString() : root() + delivered);
    // Choosing writes nothing: the copy is a separate step.
    QVERIFY(!QFileInfo::exists(root() + u"home"_s));
}

void TestProgramFolder::firstStartCopiesTheDeliveredFiles()
{
    // Installed files belong to root and are read-only for the user.
    const QString deliveredData = sharedFolder() + u"data/zt.db"_s;
    QVERIFY(QFile::setPermissions(deliveredData, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    const ProgramFolder::Layout layout = installedLayout();
    QString error;
    QVERIFY2(ProgramFolder::copyDelivered(layout, &error), qPrintable(error));

    for (const QString& name : {u"data/zt.db"_s, u"Bmp/bj.jpg"_s, u"jpg/示例快递单.jpg"_s}) {
        QVERIFY2(QFileInfo::exists(userData() + name), qPrintable(name));
        QCOMPARE(contents(userData() + name), contents(sharedFolder() + name));
    }
    QCOMPARE(contents(userSettings()), contents(sharedFolder() + u"Quorvel.ini"_s));
    QVERIFY(!QFileInfo::exists(userData() + u"Quorvel.ini"_s));
    QVERIFY(QFileInfo(userData() + u"data/zt.db"_s).permissions().testFlag(QFile::WriteOwner));
    // The user's settings hold the passwords: their owner's alone from the first copy on.
    QCOMPARE(QFileInfo(userSettings()).permissions() &
                 ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
}

void TestProgramFolder::laterStartsNeverOverwrite()
{
    const ProgramFolder::Layout layout = installedLayout();
    QVERIFY(ProgramFolder::copyDelivered(layout));

    // The user's records and settings since the first start, and a picture they removed.
    const QByteArray records = "the user's records";
    const QByteArray settings = "[Software]\nQuorvel\\lumtabdw\\UseUnitName=本店\n";
    QVERIFY(writeFile(userData() + u"data/zt.db"_s, records));
    QVERIFY(writeFile(userSettings(), settings));
    QVERIFY(QFile::remove(userData() + u"Bmp/bj.jpg"_s));
    // A newer installation delivers a picture more.
    QVERIFY(writeFile(sharedFolder() + u"jpg/新表单.jpg"_s, "picture"));

    QVERIFY(ProgramFolder::copyDelivered(layout));
    QCOMPARE(contents(userData() + u"data/zt.db"_s), records);
    QCOMPARE(contents(userSettings()), settings);
    QCOMPARE(contents(userData() + u"Bmp/bj.jpg"_s), contents(sharedFolder() + u"Bmp/bj.jpg"_s));
    QCOMPARE(contents(userData() + u"jpg/新表单.jpg"_s), QByteArray("picture"));
}

void TestProgramFolder::missingDeliveredFilesAreReported()
{
    QVERIFY(QDir(sharedFolder()).removeRecursively());
    const ProgramFolder::Layout layout = installedLayout();
    QString error;
    QVERIFY(!ProgramFolder::copyDelivered(layout, &error));
    QVERIFY2(error.contains(sharedFolder() + u"data/zt.db"_s), qPrintable(error));
    QVERIFY(!QFileInfo::exists(userData()));
}

ZT_TEST(TestProgramFolder)

#include "tst_programfolder.moc"
