#include "Fonts.h"
#include "PageRenderer.h"
#include "PrintComposition.h"
#include "PrintEngine.h"
#include "PrintOutput.h"
#include "PrinterCalibration.h"
#include "PrinterOffsets.h"
#include "ProgramFolder.h"
#include "SettingsStore.h"

#include "PdfText.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString kLaser = u"Office/Laser 2"_s;

// A page with a text, a check mark, a postcode and a barcode with its number, drawn 230 mm
// wide and 127 mm high: on paper of that size upright, or on paper 127 mm wide turned to
// landscape (as a wide form is printed on narrow stock).
ComposedPage pageOfEveryKind(bool landscape = false)
{
    QList<TemplateElement> elements;
    for (const BuiltInElement& entry : builtInElements()) {
        TemplateElement element = entry.element;
        element.shown = element.kind != ElementKind::Handle;
        elements << element;
    }
    QStringList texts(22);
    for (int slot = 1; slot < 22; ++slot)
        texts[slot] = u"第%1栏"_s.arg(slot);
    texts[17] = u"518000"_s;
    texts[21] = u"SF1234567890"_s;
    PrintComposition::putRecordTexts(elements, texts);
    const TemplatePage paper =
        landscape ? TemplatePage{5, 5, 127, 230, true, {}} : TemplatePage{5, 5, 230, 127, false, {}};
    return PrintComposition::composePage(paper, elements);
}

// The point of a page rendered at 72 dots per inch at x, y millimetres, dark or not.
bool darkAt(const QImage& page, double xMillimetres, double yMillimetres)
{
    return qGray(page.pixel(qRound(xMillimetres * 72 / 25.4), qRound(yMillimetres * 72 / 25.4))) < 128;
}

} // namespace

// Printer calibration: offsets kept per printer name, applied to every printed item on that
// printer (and on PDF files only when they were calibrated), and the calibration window.
class TestCalibration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void offsetMovesEveryPrintedItem_data();
    void offsetMovesEveryPrintedItem();
    void offsetsKeptPerPrinterName();
    void calibrationWindow();

private:
    QTemporaryDir m_dir;
};

void TestCalibration::initTestCase()
{
    Fonts::install();
    QVERIFY(m_dir.isValid());
}

void TestCalibration::offsetMovesEveryPrintedItem_data()
{
    QTest::addColumn<QPointF>("laserOffset"); // stored for the printer
    QTest::addColumn<QPointF>("pdfOffset");   // stored for PDF files; null: never calibrated
    QTest::addColumn<bool>("onLaser");        // printed on the printer, else to a PDF file
    QTest::addColumn<bool>("landscape");      // the template's orientation
    QTest::addColumn<QPointF>("moved");       // millimetres right and down on the sheet as fed
    QTest::newRow("on the calibrated printer")
        << QPointF(1.5, -2.3) << QPointF() << true << false << QPointF(-1.5, 2.3);
    QTest::newRow("portrait template") << QPointF(-4, 6) << QPointF() << true << false << QPointF(4, -6);
    QTest::newRow("landscape template, same calibration")
        << QPointF(-4, 6) << QPointF() << true << true << QPointF(4, -6);
    QTest::newRow("landscape template, other offset")
        << QPointF(1.5, -2.3) << QPointF() << true << true << QPointF(-1.5, 2.3);
    QTest::newRow("PDF file: the printer's offset is not its own")
        << QPointF(1.5, -2.3) << QPointF() << false << false << QPointF();
    QTest::newRow("PDF file calibrated")
        << QPointF(1.5, -2.3) << QPointF(-0.4, 0.7) << false << false << QPointF(0.4, -0.7);
    QTest::newRow("PDF file calibrated, landscape")
        << QPointF(1.5, -2.3) << QPointF(-0.4, 0.7) << false << true << QPointF(0.4, -0.7);
}

void TestCalibration::offsetMovesEveryPrintedItem()
{
    QFETCH(QPointF, laserOffset);
    QFETCH(QPointF, pdfOffset);
    QFETCH(bool, onLaser);
    QFETCH(bool, landscape);
    QFETCH(QPointF, moved);
    TestFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(PrinterOffsets::write(kLaser, laserOffset));
    if (!pdfOffset.isNull())
        QVERIFY(PrinterOffsets::write(PrinterOffsets::pdfTarget(), pdfOffset));
    const ComposedPage page = pageOfEveryKind(landscape);

    // The page printed unmoved, and as the printer or the PDF output prints it. A PDF file
    // stands in for the printer's paper: the job takes the printer's stored offset, as a job
    // on that printer looks it up by the printer's name.
    const QString unmoved = m_dir.filePath(u"unmoved.pdf"_s);
    const QString printed = m_dir.filePath(u"printed.pdf"_s);
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(unmoved);
        PageRenderer::applyLayout(printer, page);
        PageRenderer::Job job(printer, QPointF());
        job.addPage(page);
        job.finish();
    }
    if (onLaser) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        PageRenderer::applyLayout(printer, page);
        PageRenderer::Job job(printer, PrinterOffsets::read(kLaser));
        job.addPage(page);
        job.finish();
    } else {
        PrintOutput::setPdfFile(printed);
        PrintOutput::print(page, u"ZT"_s);
        PrintOutput::setPdfFile(QString());
    }

    const QList<PdfText::Page> before = PdfText::read(unmoved);
    const QList<PdfText::Page> after = PdfText::read(printed);
    QCOMPARE(before.size(), 1);
    QCOMPARE(after.size(), 1);
    // Both pages are drawn 230 mm wide, 127 mm high; landscape on a sheet fed 127 mm wide.
    QVERIFY(qAbs(after.first().size.width() - 230 * PdfText::kPointsPerMillimetre) < 1);
    QCOMPARE(after.first().texts(), before.first().texts());
    QVERIFY(before.first().find(u"518000"_s) && before.first().find(u"SF1234567890"_s));
    const QPointF shift = moved * PdfText::kPointsPerMillimetre;
    for (qsizetype at = 0; at < before.first().words.size(); ++at) {
        const QRectF was = before.first().words.at(at).box;
        const QRectF is = after.first().words.at(at).box;
        // How the word moved on the sheet as it leaves the printer: a landscape page lies
        // turned on it, the page's top along the sheet's left edge, so the page's right is
        // the sheet's up and the page's down is the sheet's right.
        const QPointF onPage = is.topLeft() - was.topLeft();
        const QPointF onSheet = landscape ? QPointF(onPage.y(), -onPage.x()) : onPage;
        QVERIFY2(qAbs(onSheet.x() - shift.x()) < 0.01 && qAbs(onSheet.y() - shift.y()) < 0.01,
                 qPrintable(u"%1 moved by %2, %3 pt on the sheet"_s.arg(before.first().words.at(at).text)
                                .arg(onSheet.x())
                                .arg(onSheet.y())));
    }
}

void TestCalibration::offsetsKeptPerPrinterName()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    // Names the settings file would otherwise take apart or run together.
    const QList<std::pair<QString, QPointF>> printers{
        {kLaser, {1.5, -2.3}},
        {u"Office%2FLaser 2"_s, {0.1, 0.2}},
        {u"Back\\Office"_s, {-3.0, 4.4}},
        {u"前台 打印机"_s, {0.0, -0.1}},
        {PrinterOffsets::pdfTarget(), {2.0, 0.0}},
    };
    for (const auto& [name, offset] : printers)
        QVERIFY(PrinterOffsets::write(name, offset));
    // Kept to a tenth of a millimetre.
    QVERIFY(PrinterOffsets::write(u"Rounded"_s, {0.26, -0.04}));
    for (const auto& [name, offset] : printers)
        QCOMPARE(PrinterOffsets::read(name), offset);
    QCOMPARE(PrinterOffsets::read(u"Rounded"_s), QPointF(0.3, -0.0));
    QCOMPARE(PrinterOffsets::read(u"Never calibrated"_s), QPointF());

    // Every printer is one value of the key, none a group of its own.
    QSettings settings(SettingsStore().fileName(), QSettings::IniFormat);
    settings.beginGroup(QString::fromUtf16(PrinterOffsets::kSettingsKey).replace(u'\\', u'/'));
    QCOMPARE(settings.childKeys().size(), printers.size() + 1);
    QVERIFY(settings.childGroups().isEmpty());
    settings.endGroup();

    // A value edited into nonsense counts as no offset.
    QVERIFY(SettingsStore().write(QString::fromUtf16(PrinterOffsets::kSettingsKey),
                                  PrinterOffsets::valueName(kLaser), u"left a bit"_s));
    QCOMPARE(PrinterOffsets::read(kLaser), QPointF());
}

void TestCalibration::calibrationWindow()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    RecordingDialogs dialogs;
    TableLog log;
    auto window = std::make_unique<PrinterCalibrationWindow>(log);
    window->printerBox()->setCurrentText(PrinterOffsets::pdfTarget());
    QCOMPARE(window->printerBox()->currentText(), PrinterOffsets::pdfTarget());
    window->templateBox()->setCurrentText(u"示例快递"_s);
    QCOMPARE(window->templateBox()->currentText(), u"示例快递"_s);
    QCOMPARE(window->rightBox()->decimals(), 1);

    // Typed offsets are saved for the chosen target and logged.
    window->rightBox()->setValue(1.5);
    window->downBox()->setValue(-0.8);
    window->saveButton()->click();
    QCOMPARE(PrinterOffsets::read(PrinterOffsets::pdfTarget()), QPointF(1.5, -0.8));
    QCOMPARE(log.written, QStringList{u"打印机校准"_s});
    QCOMPARE(logTexts(), QStringList{u"打印机校准"_s});

    // The calibration page: the template's paper, the cross where it belongs, never moved by
    // the offset saved for the target.
    const QString file = folder.file(u"校准页.pdf"_s);
    dialogs.fileNames.enqueue(file);
    window->printButton()->click();
    QCOMPARE(dialogs.count(u"error"_s), 0);
    const PdfText::Info info = PdfText::info(file);
    const QSizeF paper =
        PrintEngine(u"示例快递"_s).emptyPage().paperMillimetres * PdfText::kPointsPerMillimetre;
    QVERIFY2(qAbs(info.size.width() - paper.width()) < 1 && qAbs(info.size.height() - paper.height()) < 1,
             qPrintable(u"%1 x %2 pt"_s.arg(info.size.width()).arg(info.size.height())));
    const QString stem = m_dir.filePath(u"calibration"_s);
    PdfText::run(u"pdftoppm"_s, {u"-r"_s, u"72"_s, u"-png"_s, u"-singlefile"_s, file, stem});
    const QImage page(stem + u".png"_s);
    QVERIFY(!page.isNull());
    const QPointF cross =
        CalibrationPage::crossCentre(PrintEngine(u"示例快递"_s).emptyPage().paperMillimetres);
    QCOMPARE(cross, QPointF(30, 30));
    QVERIFY(darkAt(page, 30, 30 - 8) && darkAt(page, 30 - 8, 30) && darkAt(page, 30 + 8, 30));
    QVERIFY(!darkAt(page, 30 + 5, 30 + 5));
    const QStringList words = PdfText::read(file).value(0).texts();
    QVERIFY2(words.join(QString()).contains(u"距纸张左边30.0毫米、上边30.0毫米"_s),
             qPrintable(words.join(u' ')));

    // A new window shows what is stored for the printer chosen.
    window = std::make_unique<PrinterCalibrationWindow>(log);
    window->printerBox()->setCurrentText(PrinterOffsets::pdfTarget());
    QCOMPARE(window->rightBox()->value(), 1.5);
    QCOMPARE(window->downBox()->value(), -0.8);
}

ZT_TEST(TestCalibration)
#include "tst_calibration.moc"
