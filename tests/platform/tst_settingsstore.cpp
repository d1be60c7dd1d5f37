#include "SettingsStore.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

#include <dirent.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {
const QString kUnitKey = u"Software\\Quorvel\\lumtabdw"_s;
} // namespace

// The settings file: values written by hand, a damaged file, and the file's mode.
class TestSettingsStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void handWrittenValue_data();
    void handWrittenValue();
    void damagedFile_data();
    void damagedFile();
    void writtenForTheOwnerOnly();
    void neverReadableByOthersWhileWritten();
};

void TestSettingsStore::handWrittenValue_data()
{
    QTest::addColumn<QByteArray>("line"); // under [Software]
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QByteArray("Quorvel\\lumtabdw\\UseUnitName=东方商行") << u"东方商行"_s;
    QTest::newRow("ASCII comma") << QByteArray("Quorvel\\lumtabdw\\UseUnitName=北京,上海分部")
                                 << u"北京,上海分部"_s;
    QTest::newRow("two commas") << QByteArray("Quorvel\\lumtabdw\\UseUnitName=a,b,c") << u"a,b,c"_s;
    QTest::newRow("quoted comma") << QByteArray("Quorvel\\lumtabdw\\UseUnitName=\"北京,上海\"")
                                  << u"北京,上海"_s;
}

void TestSettingsStore::handWrittenValue()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    QFile file(folder.filePath(u"Quorvel.ini"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Software]\n" + line + "\n");
    file.close();
    const SettingsStore store(file.fileName());
    QCOMPARE(store.read(kUnitKey, u"UseUnitName"_s), expected);
    QVERIFY(!store.isDamaged());
}

void TestSettingsStore::damagedFile_data()
{
    QTest::addColumn<QByteArray>("content"); // a null array: no file at all
    QTest::addColumn<bool>("damaged");
    QTest::newRow("no file") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("good") << QByteArray("[Software]\nQuorvel\\lumtabbj\\bj=/a.jpg\n") << false;
    QTest::newRow("binary junk") << QByteArray("\x01\x02\xff\xfe junk\n\x7f\x00zz", 14) << true;
    QTest::newRow("line without a value") << QByteArray("[Software]\nthis is no setting\n") << true;
}

void TestSettingsStore::damagedFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, damaged);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"Quorvel.ini"_s);
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QCOMPARE(SettingsStore(path).isDamaged(), damaged);
}

void TestSettingsStore::writtenForTheOwnerOnly()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"Quorvel.ini"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("; a comment the user wrote\n[Software]\nQuorvel\\lumtabbj\\bj=/a.jpg\n");
    file.close();
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::ReadOther));

    SettingsStore store(path);
    QVERIFY(store.write(u"Software\\Quorvel\\PassWord\\lumtab"_s, u"UsePassWord0"_s, u"x"_s));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFileInfo(path).permissions() & others, QFile::Permissions());
    QVERIFY(QFileInfo(path).permissions().testFlags(QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(store.read(u"Software\\Quorvel\\lumtabbj"_s, u"bj"_s), u"/a.jpg"_s);
    // Saving a setting writes the file anew: the comment is gone, as the README says.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("a comment"));
}

void TestSettingsStore::neverReadableByOthersWhileWritten()
{
    // With no mask, a file made with the default mode would be readable by everyone; the store
    // must not rely on the mask. Another thread looks at every file in the folder, as fast as
    // it can, while the store writes a hash into a new settings file, again and again.
    const mode_t previousMask = ::umask(0);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray folderPath = QFile::encodeName(folder.path());
    std::atomic<bool> writing = true;
    std::atomic<int> looks = 0;
    std::atomic<int> exposed = 0;
    std::thread watcher([&] {
        while (writing) {
            DIR* directory = ::opendir(folderPath.constData());
            if (!directory)
                continue;
            while (const dirent* entry = ::readdir(directory)) {
                struct stat status {};
                if (entry->d_name[0] == '.' || ::fstatat(::dirfd(directory), entry->d_name, &status, 0) != 0)
                    continue;
                ++looks;
                // QSettings' own lock file beside the settings holds no setting.
                const bool lockFile = QByteArray(entry->d_name).endsWith(".lock");
                if (S_ISREG(status.st_mode) && status.st_size > 0 && (status.st_mode & 077) != 0 && !lockFile)
                    ++exposed;
            }
            ::closedir(directory);
        }
    });
    const QString hash =
        u"pbkdf2-sha256$600000$c2FsdHNhbHRzYWx0c2FsdA==$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g="_s;
    bool allWritten = true;
    for (int round = 0; round < 200; ++round) {
        const QString path = folder.filePath(u"Quorvel%1.ini"_s.arg(round));
        allWritten =
            SettingsStore(path).write(u"Software\\Quorvel\\PassWord\\lumtab"_s, u"UsePassWord0"_s, hash) &&
            allWritten;
        QFile::remove(path);
    }
    writing = false;
    watcher.join();
    ::umask(previousMask);
    QVERIFY(allWritten);
    QVERIFY(looks > 0);
    QCOMPARE(exposed.load(), 0);
}

ZT_TEST(TestSettingsStore)
#include "tst_settingsstore.moc"
