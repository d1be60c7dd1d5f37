#include "Fonts.h"
#include "PrintComposition.h"
#include "PrintOutput.h"
#include "PrinterOffsets.h"

#include "PdfText.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The folder cups-pdf writes into: its "Out" setting, ~/PDF unless configured otherwise.
QString cupsPdfFolder()
{
    QString folder = u"${HOME}/PDF"_s;
    QFile config(u"/etc/cups/cups-pdf.conf"_s);
    if (config.open(QIODevice::ReadOnly)) {
        const QRegularExpression out(u"^\\s*Out\\s+(\\S+)"_s, QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = out.match(QString::fromUtf8(config.readAll()));
        if (match.hasMatch())
            folder = match.captured(1);
    }
    return folder.replace(u"${HOME}"_s, QDir::homePath());
}

// Waits for the job's file (its name carries the job's unique token) to be complete.
QString waitForJob(const QString& folder, const QString& token)
{
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        const QStringList found = QDir(folder).entryList({u"*%1*.pdf"_s.arg(token)}, QDir::Files);
        if (!found.isEmpty()) {
            const QString file = QDir(folder).filePath(found.first());
            if (!PdfText::info(file).size.isEmpty())
                return file;
        }
        QTest::qWait(200);
    }
    return QString();
}

// The bounding box of the dark pixels of the page rendered at 72 dots per inch, so in points.
QRect inkInPoints(const QString& pdfFile, const QString& scratch)
{
    const QString stem = QDir(scratch).filePath(u"page"_s);
    PdfText::run(u"pdftoppm"_s, {u"-gray"_s, u"-r"_s, u"72"_s, u"-singlefile"_s, pdfFile, stem});
    const QImage image(stem + u".pgm"_s);
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

} // namespace

// One record printed through the system's real print queue, a CUPS-PDF printer that
// scripts/print-queue.sh adds for the run and names in ZT_TEST_PRINTER; the produced file shows the page size
// and orientation the job asked for. Elsewhere the test is skipped, so it never prints on paper.
class TestPrintQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void printsThroughTheTestQueue_data();
    void printsThroughTheTestQueue();

private:
    QPrinterInfo m_printer;
    QString m_folder;
};

void TestPrintQueue::initTestCase()
{
    Fonts::install();
    // The queue is named explicitly: the machine's default printer may be a real one.
    const QString queue = qEnvironmentVariable("ZT_TEST_PRINTER");
    if (!queue.isEmpty())
        m_printer = QPrinterInfo::printerInfo(queue);
    m_folder = cupsPdfFolder();
}

void TestPrintQueue::printsThroughTheTestQueue_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QPointF>("offset"); // the queue's calibration, millimetres right and down
    QTest::newRow("148 x 210 portrait") << false << QPointF();
    QTest::newRow("148 x 210 landscape") << true << QPointF();
    // The cross came out 4 mm left of and 6 mm below its place: everything moves right and up.
    QTest::newRow("calibrated queue") << false << QPointF(-4, 6);
}

void TestPrintQueue::printsThroughTheTestQueue()
{
    QFETCH(bool, landscape);
    QFETCH(QPointF, offset);
    if (m_printer.isNull() || !m_printer.makeAndModel().contains(u"CUPS-PDF"_s, Qt::CaseInsensitive))
        QSKIP("ZT_TEST_PRINTER names no CUPS-PDF queue (scripts/print-queue.sh start adds one)");
    TestFolder folder;
    QVERIFY(folder.isValid());
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());

    // One line of digits at designer (0, 0) with margins 10 and 12 mm: the item is the
    // report-pixel rectangle (45, 38, 300 x 18), in points (33.75, 28.5, 225 x 13.5).
    TemplatePage page;
    page.topMargin = 10;
    page.leftMargin = 12;
    page.paperWidth = 148;
    page.paperHeight = 210;
    page.landscape = landscape;
    TemplateElement digits = findElement(u"suiMemo1"_s)->element;
    digits.left = 0;
    digits.top = 0;
    digits.width = 300;
    digits.text = u"8888888888"_s;
    const QString token = u"ZtQueue%1x%2"_s.arg(QCoreApplication::applicationPid())
                              .arg(landscape         ? 2
                                   : offset.isNull() ? 1
                                                     : 3);
    if (!offset.isNull())
        QVERIFY(PrinterOffsets::write(m_printer.printerName(), offset));

    PrintOutput::print(PrintComposition::composePage(page, {digits}), token, m_printer);
    const QString file = waitForJob(m_folder, token);
    QVERIFY2(!file.isEmpty(), qPrintable(u"no file of job %1 in %2"_s.arg(token, m_folder)));

    // The media is the custom 148 x 210 mm page in both cases; landscape turns the content.
    const PdfText::Info info = PdfText::info(file);
    QVERIFY2(qAbs(info.size.width() - 421) <= 1.5 && qAbs(info.size.height() - 595) <= 1.5,
             qPrintable(u"%1 x %2 pts"_s.arg(info.size.width()).arg(info.size.height())));
    const QRect ink = inkInPoints(file, scratch.path());
    QVERIFY(!ink.isEmpty());
    const QRectF item = QRectF(33.75, 28.5, 225, 13.5).translated(-offset * 72 / 25.4);
    QRectF expected = item;
    if (landscape) {
        // A quarter turn either way puts the line along the left or the right edge.
        const QRectF counterClockwise(item.top(), info.size.height() - item.right(), item.height(),
                                      item.width());
        const QRectF clockwise(info.size.width() - item.bottom(), item.left(), item.height(), item.width());
        expected = ink.center().x() < info.size.width() / 2 ? counterClockwise : clockwise;
    }
    QVERIFY2(expected.adjusted(-1, -1, 1, 1).contains(QRectF(ink)),
             qPrintable(u"ink (%1, %2, %3 x %4) outside (%5, %6, %7 x %8)"_s.arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())
                            .arg(expected.x())
                            .arg(expected.y())
                            .arg(expected.width())
                            .arg(expected.height())));
    // The line of digits runs across the paper, or along it when turned.
    QCOMPARE(ink.width() > ink.height(), !landscape);
    QFile::remove(file);
}

ZT_TEST(TestPrintQueue)

#include "tst_printqueue.moc"
