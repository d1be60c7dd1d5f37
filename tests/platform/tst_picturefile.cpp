#include "Db.h"
#include "PictureFile.h"

#include "TestSupport.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Pictures over Qt's image memory limit are named too large, with a size that fits. The limit
// is lowered to 1 MB here so the pictures stay small.
class TestPictureFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_limit = QImageReader::allocationLimit(); }
    void init() { QImageReader::setAllocationLimit(1); }
    void cleanup() { QImageReader::setAllocationLimit(m_limit); }
    void read_data();
    void read();

private:
    int m_limit = 0;
};

void TestPictureFile::read_data()
{
    QTest::addColumn<QSize>("size"); // an empty size: a file that is no picture
    QTest::addColumn<QString>("refusal");
    // 1000 × 800 at 32 bits needs 3.2 MB; the same shape fits in 1 MB at 572 × 457.
    QTest::newRow("over the limit") << QSize(1000, 800)
                                    << u"1000×800 像素，显示时需要 4 MB 内存，超过了 1 MB"
                                       u" 的上限。请把图片缩小到 572×457 像素以内"_s;
    QTest::newRow("the size offered") << QSize(572, 457) << QString();
    QTest::newRow("no picture") << QSize() << QString();
}

void TestPictureFile::read()
{
    QFETCH(QSize, size);
    QFETCH(QString, refusal);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"背景 %1.jpg"_s);
    if (size.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    } else {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(path, "JPG"));
    }

    QString reason;
    try {
        const QImage image = PictureFile::read(path, &reason);
        QVERIFY2(refusal.isEmpty(), "a picture over the limit was read");
        QCOMPARE(image.isNull(), size.isEmpty());
        if (!image.isNull())
            QCOMPARE(image.size(), size);
        QCOMPARE(reason.isEmpty(), !size.isEmpty());
    } catch (const ZtError& error) {
        QVERIFY2(!refusal.isEmpty(), qPrintable(error.message()));
        QVERIFY2(error.message().contains(refusal), qPrintable(error.message()));
        QVERIFY(error.message().startsWith(u"图片 背景 %1.jpg 太大"_s));
    }
}

ZT_TEST(TestPictureFile)
#include "tst_picturefile.moc"
