/*
 * Tests the spaced text drawing that the postcode label shares with the printed page: SpacedText
 * measures and draws text with extra pixels after each character, and SpacedLabel uses it on
 * screen. Widgets are rendered offscreen into white images, and inkOf bounds the coloured pixels,
 * so positions are checked in drawn pixels rather than through the widget's own reports. The tests
 * cover the width added per character, how the label resizes, where glyphs land, repainting on
 * change, the literal ampersand, the disabled look and measuring at a page's resolution.
 */
#include "Fonts.h"
#include "SpacedLabel.h"
#include "SpacedText.h"

#include "TestSupport.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QFont postcodeFont()
{
    // A single fixed font, so plain and spaced measurements are always compared in the same face
    // and size.
    return QFont(u"宋体"_s, 12);
}

QImage render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // Only DrawChildren is passed, leaving out the window background, so the white fill stays
    // behind the text and only glyph pixels count as ink.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The bounding box of the pixels of one colour (or of every non-white pixel).
QRect inkOf(const QImage& image, std::optional<QColor> colour = std::nullopt)
{
    // Starts empty and grows by uniting single-pixel rects, so an image without ink gives an empty
    // rect.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // With no colour given, any pixel other than pure white counts, anti-aliased edges
            // included.
            const bool ink = colour ? pixel == *colour : pixel != QColor(Qt::white);
            if (ink)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the paint event reach the label as usual.
        return false;
    }
};

} // namespace

// The postcode label and the spaced drawing it shares with the printed page.
class TestSpacedLabel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Fonts::install(); }
    void spacingWidensEveryCharacter_data();
    void spacingWidensEveryCharacter();
    void labelGrowsAndNeverNarrows();
    void digitsMoveByThePitch();
    void sameSpacingDoesNotRepaint();
    void ampersandIsDrawn();
    void disabledIsEmbossed();
    void measuresAtTheDeviceResolution();
};

void TestSpacedLabel::spacingWidensEveryCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("characters");
    // Spacing is added once per character, trailing blanks included: twelve characters at 10 add
    // 120.
    QTest::newRow("postcode with six trailing blanks") << u"000000      "_s << 10 << 12;
    QTest::newRow("no spacing") << u"123456"_s << 0 << 6;
    QTest::newRow("Chinese") << u"邮编"_s << 5 << 2;
    // The ampersand is spaced as a character, not treated as a shortcut marker: three characters
    // at 4 add 12.
    QTest::newRow("ampersand counts as a character") << u"1&2"_s << 4 << 3;
    // With two lines, only the widest line's four characters are spaced: 4 × 3 = 12.
    QTest::newRow("two lines: the widest counts") << u"12\n1234"_s << 3 << 4;
}

void TestSpacedLabel::spacingWidensEveryCharacter()
{
    QFETCH(QString, text);
    QFETCH(int, spacing);
    QFETCH(int, characters);
    // The 1×1 image serves only as the paint device whose resolution the measurement uses.
    QImage device(1, 1, QImage::Format_RGB32);
    const QSizeF plain = SpacedText::measure(postcodeFont(), &device, text, 0);
    const QSizeF spaced = SpacedText::measure(postcodeFont(), &device, text, spacing);
    QCOMPARE(spaced.width() - plain.width(), qreal(characters * spacing));
    QCOMPARE(spaced.height(), plain.height());

    // Drawing reports the same width it measured.
    QPainter painter(&device);
    painter.setFont(postcodeFont());
    // The rectangle is only 1×1, yet draw still returns the full spaced width.
    QCOMPARE(SpacedText::draw(painter, QRectF(0, 0, 1, 1), text, spacing), spaced.width());
}

void TestSpacedLabel::labelGrowsAndNeverNarrows()
{
    SpacedLabel label;
    label.setFont(postcodeFont());
    label.setText(u"000000      "_s);
    label.resize(72, 17);
    label.setCharSpacing(10);
    const qreal plain = QFontMetricsF(postcodeFont(), &label).horizontalAdvance(u"000000      "_s);
    // The label widens to the plain width plus 12 × 10 pixels, rounded up, while its height stays
    // 17.
    QVERIFY2(label.width() >= qCeil(plain + 120), qPrintable(QString::number(label.width())));
    const int grown = label.width();
    QCOMPARE(label.height(), 17);

    // Less spacing, shorter text and a render all leave the grown width as it was.
    label.setCharSpacing(0);
    QCOMPARE(label.width(), grown);
    label.setText(u"0"_s);
    render(label);
    QCOMPARE(label.width(), grown);
}

void TestSpacedLabel::digitsMoveByThePitch()
{
    // The sixth digit's ink moves right by five gaps, the first digit's not at all.
    SpacedLabel plain;
    SpacedLabel spaced;
    for (SpacedLabel* label : {&plain, &spaced}) {
        label->setFont(postcodeFont());
        label->setText(u"000000"_s);
        label->resize(300, 20);
    }
    spaced.setCharSpacing(10);
    const QRect plainInk = inkOf(render(plain));
    const QRect spacedInk = inkOf(render(spaced));
    QVERIFY(!plainInk.isEmpty());
    QCOMPARE(spacedInk.left(), plainInk.left());
    // Six digits have five gaps of 10, so the right edge moves 50 pixels, give or take one;
    // spacing after the last digit adds no ink.
    QVERIFY2(qAbs(spacedInk.right() - plainInk.right() - 50) <= 1,
             qPrintable(u"%1 -> %2"_s.arg(plainInk.right()).arg(spacedInk.right())));
    QCOMPARE(spacedInk.top(), plainInk.top());
}

void TestSpacedLabel::sameSpacingDoesNotRepaint()
{
    QWidget window;
    auto* label = new SpacedLabel(&window);
    label->setText(u"123456"_s);
    label->setCharSpacing(4);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PaintCounter counter;
    label->installEventFilter(&counter);
    QCoreApplication::processEvents();
    // Counting starts after the first paint has been processed, so only paints caused by the calls
    // below are counted.
    counter.paints = 0;

    // Setting the spacing the label already has must not lead to a repaint.
    label->setCharSpacing(4);
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 0);

    label->setCharSpacing(5);
    // A changed spacing repaints; QTRY_VERIFY waits because the update arrives through the event
    // loop.
    QTRY_VERIFY(counter.paints > 0);
    QCOMPARE(label->CharSpacing(), 5);
}

void TestSpacedLabel::ampersandIsDrawn()
{
    // "&8" shows the ampersand; a label treating it as an accelerator would show only "8".
    SpacedLabel withAmpersand;
    SpacedLabel digit;
    for (SpacedLabel* label : {&withAmpersand, &digit}) {
        label->setFont(postcodeFont());
        label->resize(80, 20);
    }
    withAmpersand.setText(u"&8"_s);
    digit.setText(u"8"_s);
    const qreal ampersand = QFontMetricsF(postcodeFont(), &digit).horizontalAdvance(u"&"_s);
    const QRect both = inkOf(render(withAmpersand));
    const QRect eight = inkOf(render(digit));
    // The ink of "&8" starts well left of where the 8 alone would sit once shifted by the
    // ampersand's advance, so the ampersand itself was drawn.
    QVERIFY(both.left() < eight.left() + ampersand - 1);
    QVERIFY2(qAbs(both.right() - (eight.right() + ampersand)) <= 1, "the 8 follows the ampersand");
    // Nothing is underlined: no ink below the digit's own lowest pixel.
    QCOMPARE(both.bottom(), eight.bottom());
}

void TestSpacedLabel::disabledIsEmbossed()
{
    SpacedLabel label;
    label.setFont(postcodeFont());
    label.setText(u"88"_s);
    label.resize(60, 24);
    QPalette colours = label.palette();
    // Distinct pure colours for the disabled light and dark roles let each copy of the text be
    // found on its own.
    colours.setColor(QPalette::Disabled, QPalette::Light, QColor(0, 255, 0));
    colours.setColor(QPalette::Disabled, QPalette::Dark, QColor(0, 0, 255));
    label.setPalette(colours);
    label.setEnabled(false);
    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // Drawn without anti-aliasing, so every ink pixel has one of the two colours.
        QFont font = postcodeFont();
        font.setStyleStrategy(QFont::NoAntialias);
        label.setFont(font);
        label.render(&image);
    }
    const QRect highlight = inkOf(image, QColor(0, 255, 0));
    const QRect shadow = inkOf(image, QColor(0, 0, 255));
    QVERIFY(!highlight.isEmpty());
    QVERIFY(!shadow.isEmpty());
    // The shadow copy lies on top; the highlight shows one pixel down and right of it.
    QCOMPARE(highlight.bottomRight(), shadow.bottomRight() + QPoint(1, 1));
}

void TestSpacedLabel::measuresAtTheDeviceResolution()
{
    // A 288 dpi page holds three device pixels per screen pixel: the advances are measured
    // there, so digits keep their shapes and spacing adds exactly what is asked.
    QImage screen(1, 1, QImage::Format_RGB32);
    QImage page(1, 1, QImage::Format_RGB32);
    // 288 dots per inch converted to dots per metre: 288 / 0.0254 ≈ 11339.
    page.setDotsPerMeterX(qRound(288 / 0.0254));
    page.setDotsPerMeterY(qRound(288 / 0.0254));
    const qreal onScreen = SpacedText::measure(postcodeFont(), &screen, u"123456"_s, 0).width();
    const qreal onPage = SpacedText::measure(postcodeFont(), &page, u"123456"_s, 0).width();
    // Advances on the page must be about three times those on screen, within 5 %.
    QVERIFY2(qAbs(onPage - 3 * onScreen) <= 0.05 * onPage,
             qPrintable(u"%1 vs %2"_s.arg(onScreen).arg(onPage)));
    // Spacing is added in the device's own pixels: 6 characters × 30 = exactly 180, not scaled by
    // three.
    QCOMPARE(SpacedText::measure(postcodeFont(), &page, u"123456"_s, 30).width() - onPage, 180.0);
}

ZT_TEST(TestSpacedLabel)
#include "tst_spacedlabel.moc"
