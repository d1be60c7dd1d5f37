/*
 * Table-driven tests of template rules that need no window and no data file: font style codes and
 * their trip through a QFont, colour codes including system colours, rounding of page lengths and
 * tenths of a millimetre, the designer's pointer zones and drag geometry, applying a setup row to
 * a built-in element, and resolving picture paths. Each test slot has a matching _data slot that
 * declares columns and adds rows, and QtTest runs the test once per row, with QFETCH reading that
 * row's values by column name. Built-in elements come from findElement, and file paths are checked
 * against a TestFolder.
 */
#include "PointerZones.h"
#include "TemplateElement.h"

#include "TestSupport.h"

#include <QGuiApplication>
#include <QPalette>
#include <QtTest>

using namespace Qt::StringLiterals;

// The rules of templates that need no window and no data file.
class TestTemplateLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void styleCodes_data();
    void styleCodes();
    void unknownStyleCodes_data();
    void unknownStyleCodes();
    void colours_data();
    void colours();
    void pageLengths_data();
    void pageLengths();
    void tenths_data();
    void tenths();
    void zones_data();
    void zones();
    void dragged_data();
    void dragged();
    void applyRowRules_data();
    void applyRowRules();
    void picturePaths();
};

// The sixteen rows cover every combination of the four flags exactly once: none, the four singles
// as 1 to 4, the six pairs as 5 to 10, and the four triples and all four as 11 to 15. Together
// they pin the mapping as one-to-one in both directions.
void TestTemplateLogic::styleCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("strikeOut");
    QTest::newRow("0 regular") << 0 << false << false << false << false;
    QTest::newRow("1 bold") << 1 << true << false << false << false;
    QTest::newRow("2 italic") << 2 << false << true << false << false;
    QTest::newRow("3 underline") << 3 << false << false << true << false;
    QTest::newRow("4 strike-out") << 4 << false << false << false << true;
    QTest::newRow("5 bold italic") << 5 << true << true << false << false;
    QTest::newRow("6 bold underline") << 6 << true << false << true << false;
    QTest::newRow("7 bold strike-out") << 7 << true << false << false << true;
    QTest::newRow("8 italic underline") << 8 << false << true << true << false;
    QTest::newRow("9 italic strike-out") << 9 << false << true << false << true;
    QTest::newRow("10 underline strike-out") << 10 << false << false << true << true;
    QTest::newRow("11 bold italic underline") << 11 << true << true << true << false;
    QTest::newRow("12 bold underline strike-out") << 12 << true << false << true << true;
    QTest::newRow("13 italic underline strike-out") << 13 << false << true << true << true;
    QTest::newRow("14 all four") << 14 << true << true << true << true;
    // The classic table has no code for this one; ours keeps it instead of dropping an effect.
    QTest::newRow("15 bold italic strike-out") << 15 << true << true << false << true;
}

void TestTemplateLogic::styleCodes()
{
    QFETCH(int, code);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(bool, strikeOut);
    // The aggregate's order is bold, italic, underline, strike-out, which is the same order as the
    // columns.
    const FontStyle style{bold, italic, underline, strikeOut};
    QCOMPARE(styleCode(style), code);
    // Comparing against a filled optional checks both that the code is known and that it gives
    // back the same flags.
    QCOMPARE(styleFromCode(code), std::optional<FontStyle>(style));

    // Through a real font and back.
    QFont font(u"宋体"_s, 9);
    // The style is set on a QFont and read back, so the code must survive being carried by a font
    // and not only by FontStyle.
    applyStyle(font, style);
    QCOMPARE(styleCode(styleOf(font)), code);
}

void TestTemplateLogic::unknownStyleCodes_data()
{
    QTest::addColumn<int>("code");
    // These rows sit just below the range, just above it and far above it. Each must give an empty
    // optional, not a nearest style.
    QTest::newRow("-1") << -1;
    QTest::newRow("16") << 16;
    QTest::newRow("255") << 255;
}

void TestTemplateLogic::unknownStyleCodes()
{
    QFETCH(int, code);
    QVERIFY(!styleFromCode(code).has_value());
}

void TestTemplateLogic::colours_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QColor>("colour");
    // The expected system colours come from the running application's palette, so the rows hold on
    // any platform theme.
    const QPalette palette = QGuiApplication::palette();
    QTest::newRow("black") << 0 << QColor(0, 0, 0);
    QTest::newRow("red is the lowest byte") << 0x0000FF << QColor(255, 0, 0);
    QTest::newRow("green") << 0x00FF00 << QColor(0, 255, 0);
    QTest::newRow("blue is the third byte") << 0xFF0000 << QColor(0, 0, 255);
    // Red sits in the lowest byte and blue in the third, so 0x563412 gives red 0x12, green 0x34
    // and blue 0x56.
    QTest::newRow("mixed") << 0x563412 << QColor(0x12, 0x34, 0x56);
    // As an unsigned value, -16777208 is 0xFF000008: the top byte is set and the low byte is 8,
    // matching the row's name.
    QTest::newRow("window text, system colour 8") << -16777208 << palette.color(QPalette::WindowText);
    QTest::newRow("button face, system colour 15") << int(0xFF00000F) << palette.color(QPalette::Button);
}

void TestTemplateLogic::colours()
{
    QFETCH(int, code);
    QFETCH(QColor, colour);
    QCOMPARE(colourFromCode(code), colour);
    // Only codes with a zero top byte are checked in reverse. A system colour code maps to a
    // palette colour, and converting that colour back cannot yield the system code.
    if (quint32(code) >> 24 == 0)
        QCOMPARE(colourCode(colour), code);
}

// wholeMillimetres rounds an exact half to the even neighbour, so both 148.5 and 147.5 open as
// 148. Other fractions round to nearest.
void TestTemplateLogic::pageLengths_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("opened");
    QTest::newRow("148.50 half to even, down") << 148.50 << 148.0;
    QTest::newRow("148.60 up") << 148.60 << 149.0;
    QTest::newRow("147.50 half to even, up") << 147.50 << 148.0;
    QTest::newRow("148.49 down") << 148.49 << 148.0;
    QTest::newRow("whole stays") << 230.0 << 230.0;
    QTest::newRow("zero") << 0.0 << 0.0;
}

void TestTemplateLogic::pageLengths()
{
    QFETCH(double, stored);
    QFETCH(double, opened);
    QCOMPARE(wholeMillimetres(stored), opened);
}

// Unlike page lengths, a half rounds away from zero here: 12.25 mm is 122.5 tenths, which becomes
// 123, and -12.25 becomes -123.
void TestTemplateLogic::tenths_data()
{
    QTest::addColumn<double>("millimetres");
    QTest::addColumn<int>("tenths");
    QTest::newRow("10 mm") << 10.0 << 100;
    QTest::newRow("12.5 mm") << 12.5 << 125;
    QTest::newRow("148 mm") << 148.0 << 1480;
    QTest::newRow("210 mm") << 210.0 << 2100;
    QTest::newRow("12.25 mm, a half, away from zero") << 12.25 << 123;
    QTest::newRow("-12.25 mm, away from zero") << -12.25 << -123;
    QTest::newRow("148.4 mm") << 148.4 << 1484;
    QTest::newRow("negative margin") << -3.0 << -30;
}

void TestTemplateLogic::tenths()
{
    QFETCH(double, millimetres);
    QFETCH(int, tenths);
    QCOMPARE(tenthsOfMillimetre(millimetres), tenths);
    // This check does not depend on the row: 1485 tenths must give exactly 148.5 mm.
    QCOMPARE(millimetresFromTenths(1485), 148.5);
}

// For the 120 x 18 box, the rows place a 10-pixel bottom strip (y from 8 to 17) and a 10-pixel
// right strip (x from 110 to 119). Where they meet is the bottom-right square, and x below 10
// inside the bottom strip is the bottom-left square. Points on x = 120 or y = 18 count as Move.
void TestTemplateLogic::zones_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("operation");
    const QSize box(120, 18);
    const int bottomLeft = int(DragOperation::ResizeBottomLeft);
    const int bottomRight = int(DragOperation::ResizeBottomRight);
    const int bottom = int(DragOperation::ResizeBottom);
    const int right = int(DragOperation::ResizeRight);
    const int move = int(DragOperation::Move);
    QTest::newRow("5 above bottom, 5 right of left edge") << box << QPoint(5, 13) << bottomLeft;
    QTest::newRow("bottom-left square, its left and top edges") << box << QPoint(0, 8) << bottomLeft;
    QTest::newRow("x 10 leaves the bottom-left square") << box << QPoint(10, 8) << bottom;
    QTest::newRow("5 above bottom, middle") << box << QPoint(60, 13) << bottom;
    QTest::newRow("bottom-right square") << box << QPoint(115, 13) << bottomRight;
    QTest::newRow("bottom-right square, its left edge") << box << QPoint(110, 8) << bottomRight;
    QTest::newRow("5 left of right edge, upper half") << box << QPoint(115, 3) << right;
    QTest::newRow("right strip, top edge") << box << QPoint(110, 0) << right;
    QTest::newRow("middle") << box << QPoint(60, 4) << move;
    QTest::newRow("just above the bottom strip") << box << QPoint(60, 7) << move;
    QTest::newRow("just left of the right strip") << box << QPoint(109, 3) << move;
    QTest::newRow("right edge itself is outside") << box << QPoint(120, 3) << move;
    QTest::newRow("bottom edge itself is outside") << box << QPoint(60, 18) << move;
    // A box lower than the zones: every point is in the bottom strip.
    QTest::newRow("small box, left") << QSize(25, 8) << QPoint(3, 0) << bottomLeft;
    // With a height of 8, y = 2 already lies in the bottom strip, and x = 12 is past the
    // bottom-left square, so the result is ResizeBottom.
    QTest::newRow("small box, middle") << QSize(25, 8) << QPoint(12, 2) << bottom;
}

void TestTemplateLogic::zones()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, point);
    QFETCH(int, operation);
    QCOMPARE(int(pointerZone(size, point)), operation);
}

// Move adds the delta to the position with no bound. Each resize moves only the edges its name
// gives, and width and height never fall below 5.
void TestTemplateLogic::dragged_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("expected");
    // All start from left 72, top 96, 120 x 18.
    QTest::newRow("move") << int(DragOperation::Move) << QPoint(-30, 40) << QRect(42, 136, 120, 18);
    QTest::newRow("move off the panel, no limit")
        << int(DragOperation::Move) << QPoint(-100, -200) << QRect(-28, -104, 120, 18);
    QTest::newRow("bottom-right") << int(DragOperation::ResizeBottomRight) << QPoint(30, 12)
                                  << QRect(72, 96, 150, 30);
    QTest::newRow("bottom-left keeps the right edge")
        << int(DragOperation::ResizeBottomLeft) << QPoint(-20, 5) << QRect(52, 96, 140, 23);
    QTest::newRow("bottom keeps the width")
        << int(DragOperation::ResizeBottom) << QPoint(50, 10) << QRect(72, 96, 120, 28);
    QTest::newRow("right keeps the height")
        << int(DragOperation::ResizeRight) << QPoint(-20, 30) << QRect(72, 96, 100, 18);
    QTest::newRow("not thinner than 5")
        << int(DragOperation::ResizeRight) << QPoint(-500, 0) << QRect(72, 96, 5, 18);
    // Width would be 120 - 500, so it is held at 5 while the right edge stays at 72 + 120 = 192,
    // giving left 187. Height 18 - 100 is likewise held at 5.
    QTest::newRow("bottom-left at its narrowest keeps the right edge")
        << int(DragOperation::ResizeBottomLeft) << QPoint(500, -100) << QRect(187, 96, 5, 5);
}

void TestTemplateLogic::dragged()
{
    QFETCH(int, operation);
    QFETCH(QPoint, delta);
    QFETCH(QRect, expected);
    QCOMPARE(draggedBounds(QRect(72, 96, 120, 18), DragOperation(operation), delta), expected);
}

// Text and check-mark heights below 5 open as 5, while a postcode keeps its stored height. The
// spacing value is taken only by the postcode element, and other elements keep 0.
void TestTemplateLogic::applyRowRules_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("storedHeight");
    QTest::addColumn<int>("openedHeight");
    QTest::addColumn<int>("styleCode");
    QTest::addColumn<bool>("underlineAfter");
    QTest::addColumn<int>("spacingAfter");
    // The first text field is underlined by default; an unknown code leaves that as it was.
    QTest::newRow("text height 3 opens as 5") << u"suiMemo1"_s << 3 << 5 << 0 << false << 0;
    QTest::newRow("text height 5 stays") << u"suiMemo1"_s << 5 << 5 << 0 << false << 0;
    QTest::newRow("check mark height 0 opens as 5") << u"C1Memo"_s << 0 << 5 << 0 << false << 0;
    QTest::newRow("postcode has no minimum, takes spacing") << u"SqhLabel1"_s << 3 << 3 << 0 << false << 7;
    // Code 99 has no style, so suiMemo1 keeps its default underline. In the rows above, code 0
    // clears it.
    QTest::newRow("unknown code keeps the style") << u"suiMemo1"_s << 18 << 18 << 99 << true << 0;
    // Here underline comes from style code 3, not from the default.
    QTest::newRow("spacing is for postcodes only") << u"suiMemo2"_s << 18 << 18 << 3 << true << 0;
}

void TestTemplateLogic::applyRowRules()
{
    QFETCH(QString, element);
    QFETCH(int, storedHeight);
    QFETCH(int, openedHeight);
    QFETCH(int, styleCode);
    QFETCH(bool, underlineAfter);
    QFETCH(int, spacingAfter);
    TemplateElement target = findElement(element)->element;
    // The expected geometry QRect(22, 11, 33, ...) shows the row's order: top 11, then left 22,
    // then width 33, then the stored height. The colour 0x0000FF must open as red.
    const SetupRow row{element, 11,       22,        33, storedHeight, false, u"楷体_GB2312"_s,
                       14,      0x0000FF, styleCode, 7};
    applyRow(target, row);
    QCOMPARE(target.geometry(), QRect(22, 11, 33, openedHeight));
    QCOMPARE(target.shown, false);
    QCOMPARE(target.fontFace, u"楷体_GB2312"_s);
    QCOMPARE(target.fontSize, 14);
    QCOMPARE(target.textColour(), QColor(255, 0, 0));
    QCOMPARE(target.style.underline, underlineAfter);
    QCOMPARE(target.charSpacing, spacingAfter);
}

// Relative paths, trimmed of surrounding blanks, resolve to the file inside the test folder.
// Absolute paths come back unchanged, and a blank-only path gives an empty string.
void TestTemplateLogic::picturePaths()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    QCOMPARE(resolvedPicturePath(u"jpg/示例快递单.jpg"_s), folder.file(u"jpg/示例快递单.jpg"_s));
    QCOMPARE(resolvedPicturePath(u"  jpg/a b.jpg "_s), folder.file(u"jpg/a b.jpg"_s));
    QCOMPARE(resolvedPicturePath(u"/srv/forms/sf.jpg"_s), u"/srv/forms/sf.jpg"_s);
    QCOMPARE(resolvedPicturePath(u"   "_s), QString());
}

ZT_TEST(TestTemplateLogic)
#include "tst_logic.moc"
