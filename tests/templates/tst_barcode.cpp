#include "BarcodeDrawing.h"
#include "Db.h"
#include "ElementBox.h"
#include "Fonts.h"
#include "PrintComposition.h"
#include "PrintEngine.h"
#include "PrintOutput.h"
#include "PrintRequest.h"
#include "PrinterOffsets.h"
#include "TemplateDesigner.h"

#include "PdfText.h"
#include "PrintedPdf.h"
#include "TestSupport.h"

#include <QImage>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The built-in fields with the barcode shown at (100, 60), 260 x 70 pixels, filled from a
// record whose barcode number is number.
QList<TemplateElement> recordWithBarcode(const QString& number, bool numberShown = true, int width = 260)
{
    QList<TemplateElement> states;
    for (const BuiltInElement& entry : builtInElements()) {
        TemplateElement state = entry.element;
        if (state.kind == ElementKind::Barcode) {
            state.shown = true;
            state.left = 100;
            state.top = 60;
            state.width = width;
            state.height = 70;
            state.numberShown = numberShown;
        }
        states << state;
    }
    QStringList texts(PrintRequest::kSlots);
    texts[22] = number;
    PrintComposition::putRecordTexts(states, texts);
    return states;
}

const TemplatePage kPage{0, 0, 230, 127, false, {}};

} // namespace

// The barcode field: the record's barcode number printed as Code 128 that a scanner reads.
class TestBarcode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup() { PrintOutput::setPdfFile(QString()); }
    void printedBarcodeScans_data();
    void printedBarcodeScans();
    void barsAreWholePrinterDotsWithQuietZones_data();
    void barsAreWholePrinterDotsWithQuietZones();
    void longNumberShrinksOrWrapsNeverCut_data();
    void longNumberShrinksOrWrapsNeverCut();
    void unencodableNumberIsSaid();
    void designerWarnsOfTooNarrowModules();
    void emptyOrHiddenPrintsNothing();
    void templatesMadeBeforeHideIt();

private:
    QString run(const QString& program, const QStringList& arguments) const;
    QTemporaryDir m_dir;
};

void TestBarcode::initTestCase()
{
    Fonts::install();
    QVERIFY(m_dir.isValid());
    for (const QString& tool : {u"zbarimg"_s, u"pdftoppm"_s, u"pdfimages"_s})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), qPrintable(tool + u" is needed"_s));
}

QString TestBarcode::run(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void TestBarcode::printedBarcodeScans_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("numberShown");
    QTest::newRow("letters and digits") << u"SF1234567890"_s << true;
    QTest::newRow("long digits") << u"7730123456789012"_s << true;
    QTest::newRow("dash and lower case") << u"jd-0001"_s << true;
    QTest::newRow("number switched off") << u"SF1234567890"_s << false;
}

void TestBarcode::printedBarcodeScans()
{
    QFETCH(QString, number);
    QFETCH(bool, numberShown);
    const QString pdf = m_dir.filePath(u"barcode.pdf"_s);
    PrintOutput::setPdfFile(pdf);
    PrintOutput::print(PrintComposition::composePage(kPage, recordWithBarcode(number, numberShown)), u"ZT"_s);

    // Drawn as shapes: the PDF holds no picture of it.
    const QStringList images = run(u"pdfimages"_s, {u"-list"_s, pdf}).split(u'\n');
    QCOMPARE(images.size(), 2); // the two header lines only
    // The number is printed as text below the bars (report pixels 60 to 130: 15.9 to 34.4 mm).
    // Switched off, there is no text and the bars take the whole field.
    const QList<PdfText::Page> pages = PdfText::read(pdf);
    QCOMPARE(pages.size(), 1);
    const PdfText::Word* text = pages.first().find(number);
    if (numberShown) {
        QVERIFY2(text, qPrintable(pages.first().texts().join(u'|')));
        QVERIFY(text->box.top() / PdfText::kPointsPerMillimetre > 25);
        QVERIFY(text->box.bottom() / PdfText::kPointsPerMillimetre < 35);
    } else {
        QVERIFY2(!text, qPrintable(pages.first().texts().join(u'|')));
    }

    // A scanner reads the printed page back to the record's number.
    const QString png = m_dir.filePath(u"barcode"_s);
    run(u"pdftoppm"_s, {u"-r"_s, u"300"_s, u"-png"_s, u"-singlefile"_s, pdf, png});
    QCOMPARE(run(u"zbarimg"_s, {u"--raw"_s, u"-q"_s, png + u".png"_s}), number);
    // The bars end above the number, or at the field's bottom without it (130 px, 34.4 mm): the
    // lowest row across the field that is dark for more than a third of its width.
    const QImage page(png + u".png"_s);
    const double dotsPerPixel = 300.0 / 96.0;
    int barsBottom = 0;
    for (int y = 0; y < page.height(); ++y) {
        int dark = 0;
        for (int x = int(100 * dotsPerPixel); x < int(360 * dotsPerPixel); ++x)
            dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
        if (dark > 260 * dotsPerPixel / 3)
            barsBottom = y + 1;
    }
    const double expectedBottom = numberShown ? text->box.top() * 300 / 72 : 130 * dotsPerPixel;
    QVERIFY2(qAbs(barsBottom - expectedBottom) <= 3 * dotsPerPixel,
             qPrintable(u"bars end at %1 dots, expected %2"_s.arg(barsBottom).arg(expectedBottom)));
}

void TestBarcode::barsAreWholePrinterDotsWithQuietZones_data()
{
    QTest::addColumn<int>("dotsPerInch"); // of the printer the job is for, and of the render
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("width"); // of the field, report pixels
    QTest::newRow("thermal 203 dpi, 12 characters") << 203 << u"SF1234567890"_s << 260;
    QTest::newRow("thermal 203 dpi, 16 digits") << 203 << u"7730123456789012"_s << 300;
    QTest::newRow("thermal 203 dpi, narrow field") << 203 << u"YT1234567890123"_s << 240;
    QTest::newRow("300 dpi, 12 characters") << 300 << u"SF1234567890"_s << 260;
    QTest::newRow("300 dpi, 15 characters") << 300 << u"JD0123456789012"_s << 333;
}

void TestBarcode::barsAreWholePrinterDotsWithQuietZones()
{
    QFETCH(int, dotsPerInch);
    QFETCH(QString, number);
    QFETCH(int, width);
    TestFolder folder;
    QVERIFY(folder.isValid());
    // The PDF file stands in for a printer of that resolution.
    QVERIFY(PrinterOffsets::writeResolution(PrinterOffsets::pdfTarget(), dotsPerInch));
    const QString pdf = m_dir.filePath(u"dots.pdf"_s);
    PrintOutput::setPdfFile(pdf);
    PrintOutput::print(PrintComposition::composePage(kPage, recordWithBarcode(number, true, width)), u"ZT"_s);

    const QString png = m_dir.filePath(u"dots"_s);
    run(u"pdftoppm"_s, {u"-r"_s, QString::number(dotsPerInch), u"-png"_s, u"-singlefile"_s, pdf, png});
    QCOMPARE(run(u"zbarimg"_s, {u"--raw"_s, u"-q"_s, png + u".png"_s}), number);

    // One row across the bars (the field is at 100, 60 and 70 pixels high): dark and light
    // runs from the first bar to the last.
    const QImage page(png + u".png"_s);
    const double dotsPerPixel = dotsPerInch / 96.0;
    const int y = int(75 * dotsPerPixel);
    const int fieldLeft = qCeil(100 * dotsPerPixel);
    const int fieldRight = qFloor((100 + width) * dotsPerPixel);
    QList<int> runs;
    int first = -1;
    int last = -1;
    for (int x = fieldLeft; x < fieldRight; ++x) {
        const bool dark = qGray(page.pixel(x, y)) < 128;
        if (dark) {
            if (first < 0)
                first = x;
            last = x;
        }
        if (first < 0)
            continue;
        if (runs.isEmpty() || (runs.size() % 2 == 1) != dark)
            runs << 0;
        ++runs.last();
    }
    if (runs.size() % 2 == 0)
        runs.removeLast(); // the light after the last bar
    QVERIFY(first > 0);
    const int module = *std::min_element(runs.cbegin(), runs.cend());
    for (const int length : runs)
        QVERIFY2(length % module == 0 && length <= 4 * module,
                 qPrintable(u"a run of %1 dots with a module of %2"_s.arg(length).arg(module)));
    // The symbol in modules as encoded; the widest module that leaves ten on each side.
    const double symbol = BarcodeDrawing::code128(number).width;
    QCOMPARE(last - first + 1, qRound(symbol * module));
    QVERIFY2(first - fieldLeft >= BarcodeDrawing::kQuietModules * module - 1 &&
                 fieldRight - last >= BarcodeDrawing::kQuietModules * module - 1,
             qPrintable(u"quiet zones of %1 and %2 dots, module %3"_s.arg(first - fieldLeft)
                            .arg(fieldRight - last)
                            .arg(module)));
    QVERIFY((symbol + 2 * BarcodeDrawing::kQuietModules) * (module + 1) > width * dotsPerPixel);
}

void TestBarcode::longNumberShrinksOrWrapsNeverCut_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("width");
    QTest::newRow("shrunk to the field") << u"7730123456789012"_s << 110;
    QTest::newRow("wrapped in a narrow field") << u"SF1234567890123456789"_s << 60;
}

void TestBarcode::longNumberShrinksOrWrapsNeverCut()
{
    QFETCH(QString, number);
    QFETCH(int, width);
    const QString pdf = m_dir.filePath(u"long.pdf"_s);
    PrintOutput::setPdfFile(pdf);
    PrintOutput::print(PrintComposition::composePage(kPage, recordWithBarcode(number, true, width)), u"ZT"_s);
    // Every character is printed inside the field (100 to 100 + width report pixels) and
    // inside its height (60 to 130).
    const QList<PdfText::Page> pages = PdfText::read(pdf);
    QCOMPARE(pages.size(), 1);
    const double pointsPerPixel = 72.0 / 96.0;
    const QRectF field(100 * pointsPerPixel, 60 * pointsPerPixel, width * pointsPerPixel,
                       70 * pointsPerPixel);
    QString printed;
    for (const PdfText::Word& word : pages.first().words) {
        if (!field.adjusted(-40, -40, 40, 40).intersects(word.box))
            continue; // the other fields of the page
        QVERIFY2(field.adjusted(-0.5, -0.5, 0.5, 0.5).contains(word.box),
                 qPrintable(u"%1 at %2, %3 - %4, %5"_s.arg(word.text)
                                .arg(word.box.left())
                                .arg(word.box.top())
                                .arg(word.box.right())
                                .arg(word.box.bottom())));
        printed += word.text;
    }
    QCOMPARE(printed, number);
}

void TestBarcode::unencodableNumberIsSaid()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    RecordingDialogs dialogs;
    PrintedPdf output;
    // ZT with its barcode shown.
    Db::exec(u"insert into setup(A01,A02,A03,A04,A05,A06,A07,A08,A09,A10,A12,A14,A16,A17,A18,A19,A20) "
             "values('ZT','Barcode1',300,100,260,70,1,'宋体',9,0,0,1,0,0,230,127,2)"_s);
    const PrintEngine engine(u"ZT"_s);
    const QStringList numbers{u"顺丰123"_s, u"SF123"_s};
    const PrintRecords records{int(numbers.size()), [&numbers](int index) {
                                   QStringList texts(PrintRequest::kSlots);
                                   texts[0] = u"ZT"_s;
                                   texts[22] = numbers.at(index);
                                   return texts;
                               }};
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Code 128.*顺丰123"_s));
    QCOMPARE(engine.printForUser(nullptr, records, false, [](int) {}), 2);

    QCOMPARE(engine.unencodable(), QStringList{u"顺丰123"_s});
    const QStringList notes = dialogs.texts(u"message"_s);
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes.first().contains(u"顺丰123"_s) && !notes.first().contains(u"SF123"_s),
             qPrintable(notes.first()));
    // The number itself still prints.
    const QList<PdfText::Page> pages = output.pages();
    QCOMPARE(pages.size(), 2);
    QVERIFY(pages.first().find(u"顺丰123"_s));
}

void TestBarcode::designerWarnsOfTooNarrowModules()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    TableLog log;
    PrintRequest request;
    request.Texts[0] = u"ZT"_s;
    auto designer = std::make_unique<TemplateDesigner>(log, request);
    designer->show();
    QCoreApplication::processEvents();
    designer->setElementShown(u"Barcode1"_s, true);
    QVERIFY(designer->barcodeNote()->isHidden());

    // Narrowed until the longest expected number's modules are under 0.25 mm, and back.
    ElementBox* box = designer->box(u"Barcode1"_s);
    const QString longest = QString::fromUtf16(BarcodeDrawing::kLongestExpectedNumber);
    const double modules = BarcodeDrawing::code128(longest).width + 2 * BarcodeDrawing::kQuietModules;
    const int tooNarrow = int(modules * 0.24 * 96 / 25.4);
    const int wideEnough = int(std::ceil(modules * 0.26 * 96 / 25.4));
    box->resize(tooNarrow, box->height());
    Q_EMIT box->dragFinished();
    QVERIFY(!designer->barcodeNote()->isHidden());
    QVERIFY2(designer->barcodeNote()->text().contains(u"0.25"_s),
             qPrintable(designer->barcodeNote()->text()));
    designer->undoStack()->undo();
    QVERIFY(designer->barcodeNote()->isHidden());
    box->resize(wideEnough, box->height());
    Q_EMIT box->dragFinished();
    QVERIFY(designer->barcodeNote()->isHidden());
    // A hidden barcode warns of nothing.
    box->resize(tooNarrow, box->height());
    Q_EMIT box->dragFinished();
    designer->setElementShown(u"Barcode1"_s, false);
    QVERIFY(designer->barcodeNote()->isHidden());
}

void TestBarcode::emptyOrHiddenPrintsNothing()
{
    QVERIFY(BarcodeDrawing::code128(QString()).rectangles.isEmpty());
    QVERIFY(!BarcodeDrawing::code128(u"SF1"_s).rectangles.isEmpty());
    auto barcodeItems = [](const QList<TemplateElement>& states) {
        qsizetype count = 0;
        for (const PlacedItem& item : PrintComposition::composePage(kPage, states).items)
            count += item.kind == PlacedItem::Kind::Barcode ? 1 : 0;
        return count;
    };
    QCOMPARE(barcodeItems(recordWithBarcode(u"SF1"_s)), 1);
    QCOMPARE(barcodeItems(recordWithBarcode(QString())), 0);
    QCOMPARE(barcodeItems(recordWithBarcode(u"   "_s)), 0);
    QList<TemplateElement> hidden = recordWithBarcode(u"SF1"_s);
    for (TemplateElement& state : hidden)
        state.shown = state.kind == ElementKind::Barcode ? false : state.shown;
    QCOMPARE(barcodeItems(hidden), 0);
}

void TestBarcode::templatesMadeBeforeHideIt()
{
    // The delivered templates have no barcode row: the field is there, hidden, and a record
    // with a barcode number prints the page it printed before.
    TestFolder folder;
    QVERIFY(folder.isValid());
    TableLog log;
    PrintRequest request;
    request.Texts[0] = u"示例快递"_s;
    auto designer = std::make_unique<TemplateDesigner>(log, request);
    designer->show();
    QCoreApplication::processEvents();
    const TemplateElement barcode = designer->element(u"Barcode1"_s);
    QCOMPARE(barcode.kind, ElementKind::Barcode);
    QVERIFY(!barcode.shown);
    QList<TemplateElement> states = designer->elements();
    QStringList texts(PrintRequest::kSlots);
    texts[22] = u"SF1234567890"_s;
    PrintComposition::putRecordTexts(states, texts);
    for (const PlacedItem& item : PrintComposition::composePage(designer->page(), states).items)
        QVERIFY(item.kind != PlacedItem::Kind::Barcode);
}

ZT_TEST(TestBarcode)
#include "tst_barcode.moc"
