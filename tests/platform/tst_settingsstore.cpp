#include "SettingsStore.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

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

ZT_TEST(TestSettingsStore)
#include "tst_settingsstore.moc"
