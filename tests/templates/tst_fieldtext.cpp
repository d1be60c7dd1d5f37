#include "ElementBox.h"
#include "FieldText.h"
#include "Fonts.h"
#include "PageRenderer.h"
#include "PrintComposition.h"
#include "PrintEngine.h"
#include "PrintOutput.h"
#include "PrintRequest.h"

#include "PdfText.h"
#include "TestSupport.h"

#include <QImage>
#include <QPrinter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr double kPointsPerPixel = 72.0 / 96.0;

TemplatePage a5Page()
{
    TemplatePage page;
    page.paperWidth = 148;
    page.paperHeight = 210;
    return page;
}

// The receiver's address field at a place of its own, with the text, size and fit.
TemplateElement addressField(const QRect& where, const QString& text, int pointSize, TextFit fit)
{
    TemplateElement field = findElement(u"suiMemo1"_s)->element;
    field.left = where.left();
    field.top = where.top();
    field.width = where.width();
    field.height = where.height();
    field.text = text;
    field.fontSize = pointSize;
    field.style = {};
    field.fit = fit;
    return field;
}

// The printed lines of a page, top to bottom, each the words of one line joined without
// blanks (the PDF's words are split at blanks, the layout's lines keep them).
QStringList printedLines(const PdfText::Page& page)
{
    QList<PdfText::Word> words = page.words;
    std::sort(words.begin(), words.end(), [](const PdfText::Word& a, const PdfText::Word& b) {
        return qAbs(a.box.top() - b.box.top()) > 0.5 ? a.box.top() < b.box.top()
                                                     : a.box.left() < b.box.left();
    });
    QStringList lines;
    double top = -1000;
    for (const PdfText::Word& word : std::as_const(words)) {
        if (qAbs(word.box.top() - top) > 0.5) {
            lines << QString();
            top = word.box.top();
        }
        lines.last() += word.text;
    }
    return lines;
}

QStringList withoutBlanks(QStringList lines)
{
    for (QString& line : lines)
        line.remove(u' ');
    return lines;
}

// The page drawn as text items were drawn before texts had a fit: each paragraph laid out at
// the device's resolution, wrapped at the item's width, drawn whole from its top-left corner.
void drawAsBefore(QPainter& painter, const ComposedPage& page)
{
    const double scaleX = ReportUnits::deviceScale(painter.device()->logicalDpiX());
    const double scaleY = ReportUnits::deviceScale(painter.device()->logicalDpiY());
    for (const PlacedItem& item : page.items) {
        const QRectF box(item.rect.left() * scaleX, item.rect.top() * scaleY, item.rect.width() * scaleX,
                         item.rect.height() * scaleY);
        const QFont font(item.font(), painter.device());
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        painter.setPen(item.colour);
        qreal top = box.top();
        QString text = item.text;
        text.replace(u"\r\n"_s, u"\n"_s);
        for (const QString& paragraph : text.split(u'\n')) {
            QTextLayout layout(paragraph, font, painter.device());
            layout.setTextOption(option);
            qreal height = 0;
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(box.width());
                line.setPosition(QPointF(0, height));
                height += line.height();
            }
            layout.endLayout();
            layout.draw(&painter, QPointF(box.left(), top));
            top += height;
        }
    }
}

} // namespace

// What the designer shows is what prints: the line breaks of a field in the designer and on
// paper, texts fitted to their boxes, and templates saved before the fit printing as before.
class TestFieldText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup() { PrintOutput::setPdfFile(QString()); }
    void designerAndPageBreakAlike_data();
    void designerAndPageBreakAlike();
    void fittedTextsStayInTheirBoxes_data();
    void fittedTextsStayInTheirBoxes();
    void oldTemplatePrintsAsBefore();

private:
    PdfText::Page printed(const QList<TemplateElement>& elements);

    QTemporaryDir m_dir;
    int m_files = 0;
};

void TestFieldText::initTestCase()
{
    Fonts::install();
    QVERIFY(m_dir.isValid());
}

PdfText::Page TestFieldText::printed(const QList<TemplateElement>& elements)
{
    const QString file = m_dir.filePath(u"page%1.pdf"_s.arg(++m_files));
    PrintOutput::setPdfFile(file);
    PrintOutput::print(PrintComposition::composePage(a5Page(), elements), u"ZT"_s);
    const QList<PdfText::Page> pages = PdfText::read(file);
    return pages.size() == 1 ? pages.first() : PdfText::Page{};
}

void TestFieldText::designerAndPageBreakAlike_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<TextFit>("fit");
    const QString address = u"广东省深圳市南山区科技园南区高新南七道数字技术园"_s;
    const QString mixed = u"北京市朝阳区建国路88号SOHO现代城A座1203室 电话13800138000"_s;
    const QString latin = u"Room 1203, Building B, 88 Keyuan Road, Shenzhen"_s;
    // 10 points on the screen are 13.33 pixels: a layout at the screen's resolution rounds
    // every character to 13 and breaks a 120-pixel line a character later than paper does.
    QTest::newRow("Chinese, 10 pt, 120 px") << address << QSize(120, 80) << 10 << TextFit::RunOn;
    QTest::newRow("Chinese, 9 pt, 90 px") << address << QSize(90, 80) << 9 << TextFit::RunOn;
    QTest::newRow("mixed, 10 pt, 90 px") << mixed << QSize(90, 90) << 10 << TextFit::RunOn;
    QTest::newRow("mixed, 12 pt, 150 px") << mixed << QSize(150, 90) << 12 << TextFit::RunOn;
    QTest::newRow("Latin words, 10 pt, 60 px") << latin << QSize(60, 120) << 10 << TextFit::RunOn;
    QTest::newRow("Latin words, 11 pt, 133 px") << latin << QSize(133, 60) << 11 << TextFit::RunOn;
    QTest::newRow("line break kept") << u"第一行\n"_s + address << QSize(100, 90) << 9 << TextFit::RunOn;
    QTest::newRow("shrunk into 120 x 18") << mixed << QSize(120, 18) << 9 << TextFit::Shrink;
    QTest::newRow("shrunk into 200 x 30") << address + latin << QSize(200, 30) << 12 << TextFit::Shrink;
    QTest::newRow("cut to 120 x 40") << address << QSize(120, 40) << 10 << TextFit::Clip;
}

void TestFieldText::designerAndPageBreakAlike()
{
    QFETCH(QString, text);
    QFETCH(QSize, box);
    QFETCH(int, pointSize);
    QFETCH(TextFit, fit);
    const TemplateElement field = addressField(QRect(QPoint(40, 60), box), text, pointSize, fit);

    // The designer's field as it shows the text.
    ElementBox shown(*findElement(field.name), nullptr);
    shown.setState(field);
    const QStringList designerLines = shown.fieldText()->lines();
    QVERIFY(designerLines.size() >= 2);

    QCOMPARE(printedLines(printed({field})), withoutBlanks(designerLines));
}

void TestFieldText::fittedTextsStayInTheirBoxes_data()
{
    QTest::addColumn<TextFit>("fit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<bool>("whole"); // every character printed
    const QString address = u"广东省深圳市南山区科技园南区高新南七道数字技术园一号楼"_s; // 27 characters
    const QString lines = u"张三收\n电话 13800138000\n广东省深圳市南山区\n科技园南区"_s;
    QTest::newRow("shrink: long address in 120 x 18") << TextFit::Shrink << address << QSize(120, 18) << true;
    QTest::newRow("shrink: four lines in 160 x 34") << TextFit::Shrink << lines << QSize(160, 34) << true;
    // Even at 5 points the text needs more room: what is left over is cut.
    QTest::newRow("shrink: too long even at 5 pt")
        << TextFit::Shrink << address.repeated(6) << QSize(120, 18) << false;
    QTest::newRow("cut: long address in 120 x 18") << TextFit::Clip << address << QSize(120, 18) << false;
    QTest::newRow("cut: four lines in 160 x 30") << TextFit::Clip << lines << QSize(160, 30) << false;
}

void TestFieldText::fittedTextsStayInTheirBoxes()
{
    QFETCH(TextFit, fit);
    QFETCH(QString, text);
    QFETCH(QSize, box);
    QFETCH(bool, whole);
    const QRect where(QPoint(40, 60), box);
    const TemplateElement field = addressField(where, text, 9, fit);
    const PdfText::Page page = printed({field});
    QVERIFY(!page.words.isEmpty());

    const QRectF boxInPoints(where.left() * kPointsPerPixel, where.top() * kPointsPerPixel,
                             where.width() * kPointsPerPixel, where.height() * kPointsPerPixel);
    for (const PdfText::Word& word : page.words) {
        QVERIFY2(boxInPoints.adjusted(-0.05, -0.05, 0.05, 0.05).contains(word.box),
                 qPrintable(u"%1 at %2,%3 to %4,%5"_s.arg(word.text)
                                .arg(word.box.left())
                                .arg(word.box.top())
                                .arg(word.box.right())
                                .arg(word.box.bottom())));
    }
    // Shrinking stops at 5 points: no word is lower than the print face's ascent and descent
    // at that size.
    QFont face(Fonts::printFace());
    face.setPixelSize(1000);
    const QRawFont raw = QRawFont::fromFont(face);
    const double smallest = FieldText::kSmallestPointSize * (raw.ascent() + raw.descent()) / raw.pixelSize();
    for (const PdfText::Word& word : page.words)
        QVERIFY2(word.box.height() >= smallest - 0.05, qPrintable(word.text));

    // Shrunk, the whole text is there; cut, the lines that are there start the text.
    QString plain = text;
    plain.remove(u'\n').remove(u' ');
    const QString printedText = printedLines(page).join(QString());
    if (whole)
        QCOMPARE(printedText, plain);
    else
        QVERIFY2(plain.startsWith(printedText) && printedText.size() < plain.size(), qPrintable(printedText));
}

void TestFieldText::oldTemplatePrintsAsBefore()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    // The delivered sample template, saved before texts had a fit, with a record whose texts
    // are longer than their boxes.
    QStringList texts(PrintRequest::kSlots);
    texts[0] = u"示例快递"_s;
    for (int slot = 1; slot < PrintRequest::kSlots; ++slot)
        texts[slot] =
            u"第%1栏 广东省深圳市南山区科技园南区高新南七道数字技术园 Room 1203\n第二行"_s.arg(slot);
    ComposedPage page = PrintEngine(texts[0]).compose(texts);
    // Its texts run on below their boxes, as they always did; the postcodes and the barcode
    // are drawn as before by code of their own.
    page.items.removeIf([](const PlacedItem& item) { return item.kind != PlacedItem::Kind::Text; });
    QVERIFY(page.items.size() > 15);
    for (const PlacedItem& item : std::as_const(page.items))
        QCOMPARE(item.fit, TextFit::RunOn);

    auto render = [&](const QString& name, const std::function<void(QPainter&)>& draw) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_dir.filePath(name + u".pdf"_s));
        PageRenderer::applyLayout(printer, page);
        QPainter painter(&printer);
        draw(painter);
        painter.end();
        const QString stem = m_dir.filePath(name);
        PdfText::run(u"pdftoppm"_s, {u"-r"_s, u"150"_s, u"-singlefile"_s, u"-png"_s, stem + u".pdf"_s, stem});
        return std::pair{QImage(stem + u".png"_s), PdfText::read(stem + u".pdf"_s)};
    };
    const auto [now, nowWords] =
        render(u"now"_s, [&](QPainter& painter) { PageRenderer::renderPage(painter, page); });
    const auto [before, beforeWords] =
        render(u"before"_s, [&](QPainter& painter) { drawAsBefore(painter, page); });
    QVERIFY(!before.isNull());
    QCOMPARE(now, before);
    QCOMPARE(nowWords.size(), 1);
    QCOMPARE(nowWords.first().texts(), beforeWords.first().texts());
    for (qsizetype at = 0; at < nowWords.first().words.size(); ++at)
        QCOMPARE(nowWords.first().words.at(at).box, beforeWords.first().words.at(at).box);
}

ZT_TEST(TestFieldText)
#include "tst_fieldtext.moc"
