#include "OutputFile.h"
#include "ProgramFolder.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeContents(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray digest(const QString& path)
{
    return QCryptographicHash::hash(contents(path), QCryptographicHash::Sha1);
}

// The unfinished files a writer left anywhere below folder.
QStringList leftovers(const QString& folder)
{
    QStringList found;
    for (const QFileInfo& entry :
         QDir(folder).entryInfoList({u"*.part"_s}, QDir::Files | QDir::Hidden | QDir::System))
        found << entry.fileName();
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        found << leftovers(entry.filePath());
    return found;
}

// The message of writing bytes to target through an OutputFile; empty when it worked.
QString writeError(const QString& target, const QByteArray& bytes)
{
    try {
        OutputFile file(target);
        file.write(bytes);
        file.commit();
    } catch (const ZtError& error) {
        return error.message();
    }
    return {};
}

} // namespace

class TestOutputFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusesTheProgramsOwnFilesAndSpecialFiles_data();
    void refusesTheProgramsOwnFilesAndSpecialFiles();
    void fullDiskKeepsTheEarlierFile();
    void replacesTheFileALinkNamesAndKeepsItsMode();
    void unfinishedFileIsRemoved();
};

void TestOutputFile::refusesTheProgramsOwnFilesAndSpecialFiles_data()
{
    // How the target is made, relative to the program folder, and what the refusal says.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("data file spelled another way") << u"spelled"_s << u"本程序的数据文件"_s;
    QTest::newRow("data file through a symbolic link") << u"symlink"_s << u"本程序的数据文件"_s;
    QTest::newRow("data file through a hard link") << u"hardlink"_s << u"本程序的数据文件"_s;
    QTest::newRow("write-ahead log") << u"wal"_s << u"数据文件的日志文件"_s;
    QTest::newRow("shared-memory file") << u"shm"_s << u"数据文件的共享内存文件"_s;
    QTest::newRow("settings file") << u"settings"_s << u"本程序的设置文件"_s;
    QTest::newRow("a backup elsewhere") << u"backup"_s << u"数据库文件"_s;
    QTest::newRow("a folder") << u"folder"_s << u"是一个文件夹"_s;
    QTest::newRow("a device") << u"device"_s << u"不是普通文件"_s;
    QTest::newRow("a link to a device") << u"devicelink"_s << u"不是普通文件"_s;
    QTest::newRow("a link to nothing") << u"dangling"_s << u"指向不存在的文件"_s;
}

void TestOutputFile::refusesTheProgramsOwnFilesAndSpecialFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    TestFolder folder;
    QVERIFY(folder.isValid());
    const QString data = folder.dataFile();
    QString target;
    QString guarded = data; // the file that must stay as it was
    if (kind == u"spelled"_s) {
        target = folder.path() + u"data/../data/./zt.db"_s;
    } else if (kind == u"symlink"_s || kind == u"hardlink"_s) {
        target = folder.file(u"customers.csv"_s);
        QVERIFY(kind == u"symlink"_s ? QFile::link(data, target)
                                     : ::link(QFile::encodeName(data).constData(),
                                              QFile::encodeName(target).constData()) == 0);
    } else if (kind == u"wal"_s || kind == u"shm"_s) {
        target = folder.path() + u"data/../data/zt.db-"_s + kind;
        guarded = data + u"-"_s + kind;
    } else if (kind == u"settings"_s) {
        target = ProgramFolder::settingsFile();
        QVERIFY(writeContents(target, "[Software]\n"));
        guarded = target;
    } else if (kind == u"backup"_s) {
        QVERIFY(QDir(folder.path()).mkdir(u"elsewhere"_s));
        target = folder.file(u"elsewhere/261213101010.db"_s);
        QVERIFY(QFile::copy(data, target));
        guarded = target;
    } else if (kind == u"folder"_s) {
        target = folder.file(u"data"_s);
    } else if (kind == u"device"_s) {
        target = u"/dev/null"_s;
    } else if (kind == u"devicelink"_s) {
        target = folder.file(u"out.pdf"_s);
        QVERIFY(QFile::link(u"/dev/null"_s, target));
    } else if (kind == u"dangling"_s) {
        target = folder.file(u"out.pdf"_s);
        QVERIFY(QFile::link(folder.file(u"nowhere/zt.db-wal"_s), target));
    }
    const QByteArray before = digest(guarded);

    const QString error = writeError(target, QByteArray(5000, 'x'));

    QVERIFY2(error.contains(message), qPrintable(error));
    QCOMPARE(digest(guarded), before);
    QVERIFY(QFileInfo(data).size() > 0);
    if (kind == u"devicelink"_s)
        QVERIFY(QFileInfo(target).isSymLink());
    QCOMPARE(leftovers(folder.path()), QStringList());
}

void TestOutputFile::fullDiskKeepsTheEarlierFile()
{
    TestFolder folder;
    const QString target = folder.file(u"客户档案.csv"_s);
    const QByteArray earlier("编号,名称\r\nK1,甲\r\n");
    QVERIFY(writeContents(target, earlier));

    // The file size limit stops the writes part way, as a disk that fills up does.
    QString error;
    {
        FileSizeLimit limit(64 * 1024);
        QVERIFY(limit.isSet());
        error = writeError(target, QByteArray(1024 * 1024, 'x'));
    }

    QVERIFY2(error.startsWith(u"无法写入文件 %1：磁盘已满（"_s.arg(QDir::toNativeSeparators(target))),
             qPrintable(error));
    QVERIFY2(error.contains(u"File too large"_s), qPrintable(error)); // the system's own text
    QCOMPARE(contents(target), earlier);
    QCOMPARE(leftovers(folder.path()), QStringList());
}

void TestOutputFile::replacesTheFileALinkNamesAndKeepsItsMode()
{
    TestFolder folder;
    const QString real = folder.file(u"real.csv"_s);
    const QString link = folder.file(u"link.csv"_s);
    QVERIFY(writeContents(real, "old"));
    QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QFile::link(real, link));

    QCOMPARE(writeError(link, "new"), QString());

    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contents(real), QByteArray("new"));
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(real).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, mode_t(0600));
    QCOMPARE(leftovers(folder.path()), QStringList());
}

void TestOutputFile::unfinishedFileIsRemoved()
{
    TestFolder folder;
    const QString target = folder.file(u"out.csv"_s);
    QVERIFY(writeContents(target, "earlier"));
    {
        OutputFile file(target);
        file.write("half of it");
        QVERIFY(QFileInfo::exists(file.temporaryName()));
        QCOMPARE(QFileInfo(file.temporaryName()).absolutePath(), QFileInfo(target).absolutePath());
    }
    QCOMPARE(contents(target), QByteArray("earlier"));
    QCOMPARE(leftovers(folder.path()), QStringList());
}

ZT_TEST(TestOutputFile)
#include "tst_outputfile.moc"
