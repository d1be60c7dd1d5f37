/*
 * Tests the remembered goods text: the A11 input of the entry form is filled from the first line
 * of kddPrint.txt when the form opens and when it is cleared, and leaving the input with Tab
 * rewrites that file in GB18030 with a CRLF ending. Each form test builds an EntryFixture and
 * seeds or blocks the file at GoodsMemory::path() before f.open(), because the value is read while
 * opening. It then drives the widgets and compares raw file bytes, the saved kddinfo value and the
 * dialogs the fixture recorded. The last two tests check that a write that fails part way leaves
 * the old file whole, and that a huge file is still read.
 */
#include "DataGrid.h"
#include "EntryFixture.h"
#include "GoodsMemory.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Returns the whole file, or the marker "(missing)" when it cannot be opened, so a comparison with
// the expected bytes also fails visibly when the file was never written.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// True only when the file opened and every byte went out; QFile opened WriteOnly truncates, so any
// earlier content is replaced.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestGoodsMemory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leavingTheGoodsWritesTheFile_data();
    void leavingTheGoodsWritesTheFile();
    void goodsComeBackFromTheFile_data();
    void goodsComeBackFromTheFile();
    void unwritableFileIsReported();
    void failedWriteKeepsTheFileWhole();
    void oversizedFileReadInPart();
};

// Each row gives the typed text, the exact bytes expected in the file after Tab, and the value
// saved in A11: blanks stay in the file but are trimmed in the record, and empty goods still write
// one line break.
void TestGoodsMemory::leavingTheGoodsWritesTheFile_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Chinese in GBK") << u"办公用品"_s << QByteArray("\xB0\xEC\xB9\xAB\xD3\xC3\xC6\xB7\r\n")
                                    << u"办公用品"_s;
    QTest::newRow("blanks kept in the file, trimmed in the record")
        << u"  书 a  "_s << QByteArray("  \xCA\xE9 a  \r\n") << u"书 a"_s;
    QTest::newRow("empty goods, one empty line") << QString() << QByteArray("\r\n") << QString();
    // GB18030 holds what GBK cannot, in four bytes.
    QTest::newRow("emoji kept") << u"📦书"_s << QByteArray("\x94\x39\xE0\x34\xCA\xE9\r\n") << u"📦书"_s;
}

void TestGoodsMemory::leavingTheGoodsWritesTheFile()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, stored);
    EntryFixture f;
    // Seeding an old value first shows that the write replaces the content rather than appending
    // to it.
    QVERIFY(writeBytes(GoodsMemory::path(), "\xCE\xC4\xBC\xFE\r\n")); // 文件
    QVERIFY(f.open());
    QLineEdit* goods = f.form->edit(u"A11"_s);
    QCOMPARE(goods->text(), u"文件"_s);

    // The click and clear put typing into an empty input; Tab moves focus away, which is what
    // triggers the write, so the file is checked before any save.
    QTest::mouseClick(goods, Qt::LeftButton);
    goods->clear();
    typeText(goods, typed);
    QTest::keyClick(goods, Qt::Key_Tab);
    QCOMPARE(fileBytes(f.folder.file(u"kddPrint.txt"_s)), bytes);

    // After saving, the record holds the trimmed value while the input still shows what was typed,
    // and no dialog appeared at any step.
    QTest::mouseClick(f.form->saveButton(), Qt::LeftButton);
    QCOMPARE(scalar(u"select A11 from kddinfo"_s).toString(), stored);
    QCOMPARE(goods->text(), typed);
    QCOMPARE(f.dialogs.calls.size(), 0);
}

void TestGoodsMemory::goodsComeBackFromTheFile_data()
{
    QTest::addColumn<QByteArray>("bytes"); // "(missing)": no file
    QTest::addColumn<QString>("goods");
    // A missing file and an empty file both give empty goods and no dialog; a missing file is not
    // treated as an error.
    QTest::newRow("fresh installation, no file") << QByteArray("(missing)") << QString();
    QTest::newRow("empty file") << QByteArray() << QString();
    QTest::newRow("only the first line counts") << QByteArray("\xCA\xE9\r\nsecond\r\n") << u"书"_s;
    // Reading does not trim: the leading blanks survive, and a last line without a break still
    // counts.
    QTest::newRow("last line without its break") << QByteArray("  box") << u"  box"_s;
    QTest::newRow("bare line feeds") << QByteArray("first\nsecond\n") << u"first"_s;
    QTest::newRow("GB18030 four-byte character") << QByteArray("\x94\x39\xE0\x34\r\n") << u"📦"_s;
}

void TestGoodsMemory::goodsComeBackFromTheFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, goods);
    EntryFixture f;
    // The "(missing)" row writes nothing, so the fixture's folder has no goods file at all.
    if (bytes != "(missing)")
        QVERIFY(writeBytes(GoodsMemory::path(), bytes));
    QVERIFY(f.open());
    QCOMPARE(f.form->edit(u"A11"_s)->text(), goods);
    // The list must open even when the goods file is missing or empty.
    QVERIFY(f.form->grid()->isOpen());

    // Clearing reads the file again.
    f.form->edit(u"A11"_s)->setText(u"别的"_s);
    // Clear takes A11 from the file again, not from the previous input, so the edited text gives
    // way to the same result as on open.
    f.form->clearAction()->trigger();
    QCOMPARE(f.form->edit(u"A11"_s)->text(), goods);
    QCOMPARE(f.dialogs.calls.size(), 0);
}

void TestGoodsMemory::unwritableFileIsReported()
{
    EntryFixture f;
    // A folder where the file should be: no one can write it, whatever their rights.
    QVERIFY(QDir().mkpath(GoodsMemory::path()));
    QVERIFY(f.open());
    QLineEdit* goods = f.form->edit(u"A11"_s);
    // Opening still succeeds and shows empty goods when the path is a folder.
    QCOMPARE(goods->text(), QString());

    QTest::mouseClick(goods, Qt::LeftButton);
    typeText(goods, u"纸箱"_s);
    QTest::keyClick(goods, Qt::Key_Tab);
    // Leaving the input reports exactly one error naming the file, and the typed text is kept in
    // the input.
    QCOMPARE(f.dialogs.count(u"error"_s), 1);
    QVERIFY(f.dialogs.texts(u"error"_s).first().contains(u"kddPrint.txt"_s));
    QCOMPARE(goods->text(), u"纸箱"_s);
}

void TestGoodsMemory::failedWriteKeepsTheFileWhole()
{
    // No form here: only a test folder, and remember() is called directly.
    TestFolder folder;
    QVERIFY(folder.isValid());
    const QByteArray before("\xCE\xC4\xBC\xFE\r\n"); // 文件
    QVERIFY(writeBytes(GoodsMemory::path(), before));

    // The file size limit makes the write fail part way, as a full disk does.
    QString message;
    {
        // The 1024-byte limit is far below the 4000 characters written, two bytes each by the
        // encoding shown above, about 8000 bytes, so the write stops part way; the limit ends with
        // this scope, before the checks.
        FileSizeLimit limit(1024);
        QVERIFY(limit.isSet());
        try {
            // remember() reports failure by throwing ZtError; if it does not throw, message stays
            // empty and the checks below fail.
            GoodsMemory::remember(QString(4000, QChar(u'书')));
        } catch (const ZtError& error) {
            message = error.message();
        }
    }

    QVERIFY2(message.startsWith(u"无法写入文件"_s), qPrintable(message));
    QVERIFY2(message.contains(u"：磁盘已满（"_s), qPrintable(message)); // the system's text follows
    // The old bytes are still there, and no second file with kddPrint in its name is left beside
    // it.
    QCOMPARE(fileBytes(GoodsMemory::path()), before);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).filter(u"kddPrint"_s),
             QStringList{u"kddPrint.txt"_s});
}

void TestGoodsMemory::oversizedFileReadInPart()
{
    EntryFixture f;
    {
        QFile file(GoodsMemory::path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\xCA\xE9\r\n"); // 书
        // Only the first three bytes are real; the resize pads the file to 100 MiB, yet the first
        // line is still read and exactly one message, the too-large text, is shown.
        QVERIFY(file.resize(100 * 1024 * 1024));
    }
    QVERIFY(f.open());
    QCOMPARE(f.form->edit(u"A11"_s)->text(), u"书"_s);
    QCOMPARE(f.dialogs.texts(u"message"_s), QStringList{GoodsMemory::tooLargeText()});
    QVERIFY(GoodsMemory::tooLargeText().contains(u"太大"_s));
}

ZT_TEST(TestGoodsMemory)
#include "tst_goodsmemory.moc"
