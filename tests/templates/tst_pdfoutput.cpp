#include "Clock.h"
#include "Db.h"
#include "Fonts.h"
#include "PageRenderer.h"
#include "PrintComposition.h"
#include "PrintOutput.h"
#include "SettingsStore.h"

#include "PdfText.h"
#include "TestSupport.h"

#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRawFont>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

double millimetres(double points)
{
    return points / PdfText::kPointsPerMillimetre;
}

// One element on an otherwise empty A5 page, shown, with the given text.
TemplateElement element(const QString& name, ElementKind kind, const QRect& where, const QString& text)
{
    TemplateElement result = findElement(name)->element;
    result.kind = kind;
    result.left = where.left();
    result.top = where.top();
    result.width = where.width();
    result.height = where.height();
    result.text = text;
    return result;
}

TemplatePage a5Page(double topMargin = 0, double leftMargin = 0)
{
    TemplatePage page;
    page.topMargin = topMargin;
    page.leftMargin = leftMargin;
    page.paperWidth = 148;
    page.paperHeight = 210;
    return page;
}

} // namespace

// The printed page read back from PDF: where texts land on paper, how big they are, page size
// and orientation, postcode spacing, and the errors of a print that cannot happen.
class TestPdfOutput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup() { PrintOutput::setPdfFile(QString()); }
    void positionOnPaper_data();
    void positionOnPaper();
    void textHeightFollowsPointSize_data();
    void textHeightFollowsPointSize();
    void hiddenElementIsAbsent();
    void lineBreaksKeptAndWrappedToWidth();
    void postcodeSpacingInReportPixels();
    void narrowPostcodeBoxPrintsEveryDigit_data();
    void narrowPostcodeBoxPrintsEveryDigit();
    void pageSizeAndOrientation_data();
    void pageSizeAndOrientation();
    void failedPrintIsAnError_data();
    void failedPrintIsAnError();
    void pdfFolderSetting();
    void fullDiskKeepsTheEarlierPdf();
    void longTemplateNameShortensTheFileName_data();
    void longTemplateNameShortensTheFileName();

private:
    // Prints the elements on the page through the PDF target and reads the page back.
    PdfText::Page printed(const TemplatePage& page, const QList<TemplateElement>& elements);
    QString printedFile(const TemplatePage& page, const QList<TemplateElement>& elements);

    QTemporaryDir m_dir;
    int m_files = 0;
};

void TestPdfOutput::initTestCase()
{
    Fonts::install();
    QVERIFY(m_dir.isValid());
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(),
             "pdftotext (poppler-utils) is needed");
}

QString TestPdfOutput::printedFile(const TemplatePage& page, const QList<TemplateElement>& elements)
{
    const QString file = m_dir.filePath(u"page%1.pdf"_s.arg(++m_files));
    PrintOutput::setPdfFile(file);
    PrintOutput::print(PrintComposition::composePage(page, elements), u"ZT"_s);
    return file;
}

PdfText::Page TestPdfOutput::printed(const TemplatePage& page, const QList<TemplateElement>& elements)
{
    const QList<PdfText::Page> pages = PdfText::read(printedFile(page, elements));
    return pages.size() == 1 ? pages.first() : PdfText::Page{};
}

void TestPdfOutput::positionOnPaper_data()
{
    QTest::addColumn<double>("topMargin");
    QTest::addColumn<double>("leftMargin");
    QTest::addColumn<QPoint>("designer");
    QTest::addColumn<QPointF>("expectedMm"); // from the paper's left and top edges
    // Report pixel (147, 88): 147 × 25.4 / 96 = 38.9 mm, 88 × 25.4 / 96 = 23.3 mm.
    QTest::newRow("10 and 12.5 mm margins") << 10.0 << 12.5 << QPoint(100, 50) << QPointF(38.89, 23.28);
    QTest::newRow("no margins, corner") << 0.0 << 0.0 << QPoint(0, 0) << QPointF(0.0, 0.0);
    // 25 mm is 94 pixels (94.5 to even), 30 mm is 113 (113.4): (313, 394) pixels.
    QTest::newRow("25 and 30 mm margins") << 25.0 << 30.0 << QPoint(200, 300) << QPointF(82.81, 104.25);
}

void TestPdfOutput::positionOnPaper()
{
    QFETCH(double, topMargin);
    QFETCH(double, leftMargin);
    QFETCH(QPoint, designer);
    QFETCH(QPointF, expectedMm);
    const PdfText::Page page =
        printed(a5Page(topMargin, leftMargin),
                {element(u"suiMemo2"_s, ElementKind::Text, QRect(designer, QSize(120, 18)), u"收件人ABC"_s)});

    const PdfText::Word* word = page.find(u"收件人ABC"_s);
    QVERIFY2(word, qPrintable(page.texts().join(u'|')));
    QVERIFY2(qAbs(millimetres(word->box.left()) - expectedMm.x()) <= 0.3,
             qPrintable(u"left %1 mm"_s.arg(millimetres(word->box.left()))));
    // The line box of the text starts at the item's top.
    QVERIFY2(qAbs(millimetres(word->box.top()) - expectedMm.y()) <= 0.3,
             qPrintable(u"top %1 mm"_s.arg(millimetres(word->box.top()))));
}

void TestPdfOutput::textHeightFollowsPointSize_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::newRow("9 points") << 9;
    QTest::newRow("18 points") << 18;
}

void TestPdfOutput::textHeightFollowsPointSize()
{
    QFETCH(int, pointSize);
    TemplateElement text = element(u"suiMemo1"_s, ElementKind::Text, QRect(50, 50, 400, 60), u"尺寸Mg"_s);
    text.fontSize = pointSize;
    const PdfText::Page page = printed(a5Page(), {text});

    // The word's box is the print face's ascent plus descent at the font size: the face's own
    // proportions, read from the font file, times the size in points.
    QFont face(Fonts::printFace());
    face.setPixelSize(1000);
    const QRawFont raw = QRawFont::fromFont(face);
    QVERIFY(raw.isValid());
    const double expected = pointSize * (raw.ascent() + raw.descent()) / raw.pixelSize();
    const PdfText::Word* word = page.find(u"尺寸Mg"_s);
    QVERIFY2(word, qPrintable(page.texts().join(u'|')));
    QVERIFY2(qAbs(word->box.height() - expected) <= 0.2,
             qPrintable(u"%1 pt high, expected %2"_s.arg(word->box.height()).arg(expected)));
}

void TestPdfOutput::hiddenElementIsAbsent()
{
    TemplateElement shown = element(u"suiMemo1"_s, ElementKind::Text, QRect(50, 50, 200, 18), u"看得见"_s);
    TemplateElement hidden = element(u"suiMemo2"_s, ElementKind::Text, QRect(50, 100, 200, 18), u"看不见"_s);
    hidden.shown = false;
    TemplateElement hiddenPostcode =
        element(u"SqhLabel1"_s, ElementKind::Postcode, QRect(50, 150, 200, 17), u"518000      "_s);
    hiddenPostcode.shown = false;

    const PdfText::Page page = printed(a5Page(), {shown, hidden, hiddenPostcode});
    QCOMPARE(page.texts(), QStringList{u"看得见"_s});
}

void TestPdfOutput::lineBreaksKeptAndWrappedToWidth()
{
    // An explicit line break starts a new line; a line longer than the box wraps inside it.
    const QRect box(40, 40, 100, 18);
    TemplateElement text =
        element(u"suiMemo1"_s, ElementKind::Text, box, u"第一行\r\n北京市海淀区中关村大街一号"_s);
    const PdfText::Page page = printed(a5Page(), {text});

    const PdfText::Word* first = page.find(u"第一行"_s);
    QVERIFY2(first, qPrintable(page.texts().join(u'|')));
    QVERIFY(page.words.size() >= 3);
    const double right = (box.right() + 1) * 72.0 / 96.0;
    double top = first->box.top();
    for (const PdfText::Word& word : page.words) {
        QVERIFY2(word.box.right() <= right + 0.5, qPrintable(word.text));
        QCOMPARE_GE(word.box.top(), top);
        top = word.box.bottom() - 0.5; // each word on a line below the one before
    }
    QCOMPARE(page.texts().join(QString()), u"第一行北京市海淀区中关村大街一号"_s);
}

void TestPdfOutput::postcodeSpacingInReportPixels()
{
    auto digitPitch = [this](int spacing) {
        TemplateElement postcode =
            element(u"SqhLabel1"_s, ElementKind::Postcode, QRect(60, 60, 300, 17), u"123456      "_s);
        postcode.fontSize = 12;
        postcode.charSpacing = spacing;
        const PdfText::Page page = printed(a5Page(), {postcode});
        // Without spacing the digits are one word; digits have equal advances.
        if (const PdfText::Word* word = page.find(u"123456"_s))
            return word->box.width() / 6;
        const PdfText::Word* one = page.find(u"1"_s);
        const PdfText::Word* six = page.find(u"6"_s);
        return one && six ? (six->box.left() - one->box.left()) / 5 : -1.0;
    };
    const double plain = digitPitch(0);
    const double spaced = digitPitch(10);
    QVERIFY(plain > 0 && spaced > 0);
    // 10 report pixels are 7.5 points.
    QVERIFY2(qAbs(spaced - plain - 7.5) <= 0.1, qPrintable(u"pitch %1 and %2 pt"_s.arg(plain).arg(spaced)));
}

void TestPdfOutput::narrowPostcodeBoxPrintsEveryDigit_data()
{
    QTest::addColumn<int>("width"); // stored width of the box, report pixels
    QTest::addColumn<int>("spacing");
    QTest::addColumn<QString>("postcode");
    QTest::newRow("72 px, spacing 18") << 72 << 18 << u"518000"_s;
    QTest::newRow("72 px, spacing 30") << 72 << 30 << u"100086"_s;
    QTest::newRow("20 px, spacing 8") << 20 << 8 << u"234567"_s;
    QTest::newRow("wide box, spacing 18") << 300 << 18 << u"518000"_s;
}

void TestPdfOutput::narrowPostcodeBoxPrintsEveryDigit()
{
    QFETCH(int, width);
    QFETCH(int, spacing);
    QFETCH(QString, postcode);
    QList<TemplateElement> elements;
    for (const BuiltInElement& entry : builtInElements())
        elements << entry.element;
    for (TemplateElement& each : elements) {
        each.shown = each.name == u"SqhLabel1"_s;
        if (each.shown) {
            each.left = 40;
            each.top = 40;
            each.width = width;
            each.charSpacing = spacing;
        }
    }
    QStringList texts(22);
    texts[17] = postcode;
    PrintComposition::putRecordTexts(elements, texts);
    const QString file = printedFile(a5Page(), elements);

    // The page as it comes out on paper: the digits are counted as separate runs of ink
    // along the postcode's line (the text layer holds all six even when some are cut away).
    constexpr int kDotsPerInch = 150;
    const QString stem = m_dir.filePath(u"postcode%1"_s.arg(m_files));
    PdfText::run(u"pdftoppm"_s,
                 {u"-r"_s, QString::number(kDotsPerInch), u"-gray"_s, u"-singlefile"_s, file, stem});
    const QImage page(stem + u".pgm"_s);
    QVERIFY(!page.isNull());
    const double dotsPerPixel = kDotsPerInch / ReportUnits::kPixelsPerInch;
    const int top = qFloor(40 * dotsPerPixel);
    const int bottom = qCeil(57 * dotsPerPixel);
    // A digit's own strokes may leave a column or two blank between them (the flag of a
    // "1"); the spacing leaves far more between digits.
    constexpr int kGapBetweenDigits = 5;
    int runs = 0;
    int lastInk = -kGapBetweenDigits - 1;
    for (int x = 0; x < page.width(); ++x) {
        bool ink = false;
        for (int y = top; y <= bottom && !ink; ++y)
            ink = qGray(page.pixel(x, y)) < 128;
        if (!ink)
            continue;
        if (x - lastInk > kGapBetweenDigits)
            ++runs;
        lastInk = x;
    }
    QCOMPARE(runs, 6);
    // The last digit stands where the spacing puts it: five pitches right of the first.
    const auto postcodeElement = std::find_if(elements.cbegin(), elements.cend(),
                                              [](const TemplateElement& each) { return each.shown; });
    const QFont font = PrintComposition::printedFont(*postcodeElement);
    const int pitchesToLast = PrintComposition::spacedTextWidth(font, postcode.left(5), spacing);
    QVERIFY2(lastInk > (40 + pitchesToLast) * dotsPerPixel,
             qPrintable(u"ink ends at %1 dots"_s.arg(lastInk)));
}

void TestPdfOutput::pageSizeAndOrientation_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QSizeF>("points");
    QTest::newRow("148 x 210 portrait") << 148.0 << 210.0 << false << QSizeF(419.5, 595.3);
    QTest::newRow("148 x 210 landscape") << 148.0 << 210.0 << true << QSizeF(595.3, 419.5);
    // The sample form: wider than high, printed as given.
    QTest::newRow("230 x 127 portrait") << 230.0 << 127.0 << false << QSizeF(652.0, 360.0);
    QTest::newRow("230 x 127 landscape") << 230.0 << 127.0 << true << QSizeF(360.0, 652.0);
}

void TestPdfOutput::pageSizeAndOrientation()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(bool, landscape);
    QFETCH(QSizeF, points);
    TemplatePage page = a5Page();
    page.paperWidth = width;
    page.paperHeight = height;
    page.landscape = landscape;
    const QString file =
        printedFile(page, {element(u"suiMemo1"_s, ElementKind::Text, QRect(10, 10, 100, 18), u"页"_s)});

    const PdfText::Info info = PdfText::info(file);
    QVERIFY2(qAbs(info.size.width() - points.width()) <= 1 && qAbs(info.size.height() - points.height()) <= 1,
             qPrintable(u"%1 x %2 pts"_s.arg(info.size.width()).arg(info.size.height())));
}

void TestPdfOutput::failedPrintIsAnError_data()
{
    QTest::addColumn<bool>("pdfTarget");
    QTest::addColumn<QString>("message");
    QTest::newRow("no printer installed") << false << u"没有找到默认打印机"_s;
    QTest::newRow("file cannot be written") << true << u"无法写入PDF文件"_s;
}

void TestPdfOutput::failedPrintIsAnError()
{
    QFETCH(bool, pdfTarget);
    QFETCH(QString, message);
    if (pdfTarget) {
        // A plain file where the folder should be: the PDF cannot be created.
        QFile blocker(m_dir.filePath(u"blocker"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        PrintOutput::setPdfFile(m_dir.filePath(u"blocker/page.pdf"_s));
    }
    const ComposedPage page = PrintComposition::composePage(a5Page(), {});
    QString error;
    try {
        PrintOutput::print(page, u"ZT"_s, QPrinterInfo());
    } catch (const ZtError& failure) {
        error = failure.message();
    }
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestPdfOutput::fullDiskKeepsTheEarlierPdf()
{
    const QString file = m_dir.filePath(u"kept.pdf"_s);
    const auto printInto = [&file](const QString& text) {
        QPrinter printer(QPrinter::HighResolution);
        PrintOutput::intoPdfFile(printer, file, [&] {
            PageRenderer::printPage(
                printer, PrintComposition::composePage(a5Page(), {element(u"suiMemo1"_s, ElementKind::Text,
                                                                          QRect(10, 10, 200, 18), text)}));
        });
    };
    printInto(u"完整的一页"_s);
    QFile complete(file);
    QVERIFY(complete.open(QIODevice::ReadOnly));
    const QByteArray earlier = complete.readAll();
    complete.close();
    QVERIFY(earlier.size() > 4096);

    // The file size limit stops the PDF writer part way, as a disk that fills up does; the
    // writer itself does not notice.
    QString error;
    {
        FileSizeLimit limit(4096);
        QVERIFY(limit.isSet());
        try {
            printInto(u"新的"_s);
        } catch (const ZtError& failure) {
            error = failure.message();
        }
    }

    QVERIFY2(error.startsWith(u"无法写入PDF文件 %1：磁盘已满"_s.arg(QDir::toNativeSeparators(file))),
             qPrintable(error));
    QVERIFY(complete.open(QIODevice::ReadOnly));
    QCOMPARE(complete.readAll(), earlier);
    QCOMPARE(QDir(m_dir.path()).entryList({u"*.part"_s}, QDir::Files | QDir::Hidden), QStringList());
}

void TestPdfOutput::pdfFolderSetting()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    Clock::setSource([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 25)); });
    QCOMPARE(PrintOutput::pdfFileFor(u"顺丰"_s), QString()); // not set: the system printer

    SettingsStore().write(QString::fromUtf16(PrintOutput::kSettingsKey),
                          QString::fromUtf16(PrintOutput::kPdfFolderValue), u"pdf"_s);
    const QString first = PrintOutput::pdfFileFor(u"顺丰/EMS"_s);
    QCOMPARE(first, folder.file(u"pdf/顺丰_EMS-20240305-140709-025.pdf"_s));
    PrintOutput::print(PrintComposition::composePage(a5Page(), {}), u"顺丰/EMS"_s);
    QVERIFY(QFileInfo::exists(first));
    // A second page in the same millisecond gets a name of its own.
    QCOMPARE(PrintOutput::pdfFileFor(u"顺丰/EMS"_s),
             folder.file(u"pdf/顺丰_EMS-20240305-140709-025-2.pdf"_s));
    Clock::setSource({});
}

void TestPdfOutput::longTemplateNameShortensTheFileName_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("namePart");                             // what of it the file name keeps
    const QString chinese = QString(u"顺丰速运华东区"_s).repeated(12); // 84 characters, 252 bytes
    QTest::newRow("Chinese, 252 bytes") << chinese << chinese.left(56);
    const QString latin = QString(u"express-"_s).repeated(30);
    QTest::newRow("Latin, 240 bytes") << latin << latin.left(170);
    // A character outside the basic plane takes two UTF-16 units and is never cut in half.
    const QString emoji = u"a"_s + QString(u"📦"_s).repeated(60);
    QTest::newRow("four-byte characters") << emoji << u"a"_s + QString(u"📦"_s).repeated(42);
    QTest::newRow("short name kept whole") << u"EMS"_s << u"EMS"_s;
}

void TestPdfOutput::longTemplateNameShortensTheFileName()
{
    QFETCH(QString, templateName);
    QFETCH(QString, namePart);
    TestFolder folder;
    Clock::setSource([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 25)); });
    SettingsStore().write(QString::fromUtf16(PrintOutput::kSettingsKey),
                          QString::fromUtf16(PrintOutput::kPdfFolderValue), u"pdf"_s);

    const QString file = PrintOutput::pdfFileFor(templateName);
    PrintOutput::print(PrintComposition::composePage(a5Page(), {}), templateName);
    Clock::setSource({});

    QCOMPARE(QFileInfo(file).fileName(), namePart + u"-20240305-140709-025.pdf"_s);
    QVERIFY(QFileInfo(file).fileName().toUtf8().size() < 200);
    QVERIFY(QFileInfo::exists(file));
}

ZT_TEST(TestPdfOutput)

#include "tst_pdfoutput.moc"
