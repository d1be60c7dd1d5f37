#include "BarcodeDrawing.h"
#include "Fonts.h"
#include "PrintComposition.h"
#include "PrintOutput.h"
#include "PrintRequest.h"
#include "TemplateDesigner.h"

#include "PdfText.h"
#include "TestSupport.h"

#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The built-in fields with the barcode shown at (100, 60), 260 x 70 pixels, filled from a
// record whose barcode number is number.
QList<TemplateElement> recordWithBarcode(const QString& number, bool numberShown = true)
{
    QList<TemplateElement> states;
    for (const BuiltInElement& entry : builtInElements()) {
        TemplateElement state = entry.element;
        if (state.kind == ElementKind::Barcode) {
            state.shown = true;
            state.left = 100;
            state.top = 60;
            state.width = 260;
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
