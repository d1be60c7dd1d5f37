/*
 * Tests that build a printable page from template elements and a record, with no window involved.
 * Each test copies the built-in elements with builtInStates, changes a few of them, found by name
 * with named, and passes them through PrintComposition::putRecordTexts or composePage. It then
 * checks the result: texts put in from record slots, margin rounding, item rectangles, print
 * order, fonts and colours, and which fields reach past the paper. elementNames gives the element
 * name of each placed item in page order, so an item can be looked up by its element name. The
 * data rows hold the expected numbers, worked out in the comments beside them.
 */
#include "Fonts.h"
#include "PrintComposition.h"

#include "TestSupport.h"

#include <QGuiApplication>
#include <QPalette>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QList<TemplateElement> builtInStates()
{
    QList<TemplateElement> states;
    for (const BuiltInElement& entry : builtInElements())
        states << entry.element;
    return states;
}

// Returns a reference into the list, so a test can edit an element in place. An unknown name ends
// the whole run with qFatal rather than returning something that only looks valid.
TemplateElement& named(QList<TemplateElement>& states, const QString& name)
{
    for (TemplateElement& state : states) {
        if (state.name == name)
            return state;
    }
    qFatal("no element %s", qPrintable(name));
}

QStringList elementNames(const ComposedPage& page)
{
    QStringList names;
    for (const PlacedItem& item : page.items)
        names << item.element;
    return names;
}

// A record whose slot n holds "slot n", as a record window fills the request.
QStringList numberedSlots()
{
    // Sized to 22 so that slots 1 to 21 can be indexed directly; slot 0 holds a fixed value and is
    // not numbered.
    QStringList texts(22);
    texts[0] = u"ZT"_s;
    for (int slot = 1; slot < 22; ++slot)
        texts[slot] = u"slot %1"_s.arg(slot);
    return texts;
}

} // namespace

// Composing a page from a template and a record, without any window.
Q_DECLARE_METATYPE(TemplatePage)

class TestComposition : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Fonts::install(); }
    void marginPixels_data();
    void marginPixels();
    void itemsSitAtMarginPlusElement_data();
    void itemsSitAtMarginPlusElement();
    void recordSlotsGoToTheirElements_data();
    void recordSlotsGoToTheirElements();
    void emptyRecordLeavesBlankPostcodes();
    void shownElementsOnlyInPrintOrder();
    void itemsCarryFontAndSpacing();
    void printColours_data();
    void printColours();
    void fieldsOutsidePage_data();
    void fieldsOutsidePage();
};

void TestComposition::marginPixels_data()
{
    QTest::addColumn<double>("millimetres");
    QTest::addColumn<int>("pixels");
    // Margins are converted at 3.78 pixels per millimetre. For example, 10 mm gives 37.8, which
    // rounds to 38.
    QTest::newRow("10 mm is 37.8") << 10.0 << 38;
    QTest::newRow("12.5 mm is 47.25") << 12.5 << 47;
    QTest::newRow("zero") << 0.0 << 0;
    // 0.36 mm is taken as 0.4 mm first: 1.512 pixels, not 1.36.
    QTest::newRow("tenth first") << 0.36 << 2;
    // True halves go to the even neighbour.
    QTest::newRow("25 mm is 94.5") << 25.0 << 94;
    // 283.5 sits halfway between 283 and 284, and 284 is the even neighbour. 148.5 mm gives
    // 561.33, which rounds down to 561.
    QTest::newRow("75 mm is 283.5") << 75.0 << 284;
    QTest::newRow("148.5 mm") << 148.5 << 561;
    QTest::newRow("negative") << -10.0 << -38;
}

void TestComposition::marginPixels()
{
    QFETCH(double, millimetres);
    QFETCH(int, pixels);
    QCOMPARE(ReportUnits::marginPixels(millimetres), pixels);
}

void TestComposition::itemsSitAtMarginPlusElement_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("left");
    QTest::addColumn<QRect>("placed");
    // A top margin of 10 mm is 38 pixels and a left margin of 12.5 mm is 47 pixels. Added to the
    // element's own left of 100 and top of 50, that gives 147, 88. The width and height are the
    // element's own and do not change.
    QTest::newRow("text") << u"suiMemo2"_s << 10.0 << 12.5 << QRect(147, 88, 120, 18);
    QTest::newRow("check mark") << u"C1Memo"_s << 10.0 << 12.5 << QRect(147, 88, 25, 18);
    QTest::newRow("postcode") << u"SqhLabel1"_s << 10.0 << 12.5 << QRect(147, 88, 72, 17);
    QTest::newRow("no margins") << u"suiMemo2"_s << 0.0 << 0.0 << QRect(100, 50, 120, 18);
}

void TestComposition::itemsSitAtMarginPlusElement()
{
    QFETCH(QString, element);
    QFETCH(double, top);
    QFETCH(double, left);
    QFETCH(QRect, placed);
    TemplatePage page;
    page.topMargin = top;
    page.leftMargin = left;
    QList<TemplateElement> states = builtInStates();
    named(states, element).left = 100;
    named(states, element).top = 50;

    const ComposedPage composed = PrintComposition::composePage(page, states);
    const qsizetype at = elementNames(composed).indexOf(element);
    QVERIFY(at >= 0);
    QCOMPARE(composed.items.at(at).rect, placed);
}

void TestComposition::recordSlotsGoToTheirElements_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("text");
    QTest::newRow("receiver address") << u"suiMemo1"_s << u"slot 1"_s;
    QTest::newRow("receiver name") << u"suiMemo2"_s << u"slot 2"_s;
    QTest::newRow("sender's company") << u"suiMemo9"_s << u"slot 9"_s;
    QTest::newRow("receiver's company") << u"suiMemo16"_s << u"slot 16"_s;
    // Postcodes are padded to six trailing spaces, so an empty postcode slot still gives six
    // spaces, as the next test checks.
    QTest::newRow("receiver postcode") << u"SqhLabel1"_s << u"slot 17      "_s;
    QTest::newRow("sender postcode") << u"SqhLabel2"_s << u"slot 18      "_s;
    QTest::newRow("country") << u"B1Memo"_s << u"slot 19"_s;
    QTest::newRow("account") << u"B3Memo"_s << u"slot 21"_s;
    // Every check mark was first set to "typed over", so these rows show that the record
    // overwrites it. Mark 4 gets a different symbol from marks 1 and 3.
    QTest::newRow("mark 1") << u"C1Memo"_s << u"X"_s;
    QTest::newRow("mark 3") << u"C3Memo"_s << u"X"_s;
    QTest::newRow("mark 4") << u"C4Memo"_s << u"√"_s;
    QTest::newRow("handle keeps its text") << u"suiMemo17"_s << u"这里可移动邮编"_s;
}

void TestComposition::recordSlotsGoToTheirElements()
{
    QFETCH(QString, element);
    QFETCH(QString, text);
    QList<TemplateElement> states = builtInStates();
    for (TemplateElement& state : states) {
        if (state.kind == ElementKind::CheckMark)
            state.text = u"typed over"_s;
    }
    PrintComposition::putRecordTexts(states, numberedSlots());
    QCOMPARE(named(states, element).text, text);
}

void TestComposition::emptyRecordLeavesBlankPostcodes()
{
    QList<TemplateElement> states = builtInStates();
    QStringList texts(22);
    texts[0] = u"ZT"_s;
    PrintComposition::putRecordTexts(states, texts);
    QCOMPARE(named(states, u"suiMemo1"_s).text, QString());
    QCOMPARE(named(states, u"SqhLabel1"_s).text, u"      "_s);
}

void TestComposition::shownElementsOnlyInPrintOrder()
{
    QList<TemplateElement> states = builtInStates();
    // Postcodes first in the list, to show they still come after every text.
    std::rotate(states.begin(), states.begin() + 23, states.end());
    named(states, u"suiMemo3"_s).shown = false;
    named(states, u"C2Memo"_s).shown = false;
    named(states, u"SqhLabel2"_s).shown = false;

    const QStringList names = elementNames(PrintComposition::composePage(TemplatePage{}, states));
    // The three hidden elements are missing from this list. The postcode that is still shown comes
    // after every text and check mark.
    QCOMPARE(names,
             (QStringList{u"suiMemo1"_s,  u"suiMemo2"_s,  u"suiMemo4"_s,  u"suiMemo5"_s,  u"suiMemo6"_s,
                          u"suiMemo7"_s,  u"suiMemo8"_s,  u"suiMemo9"_s,  u"suiMemo10"_s, u"suiMemo11"_s,
                          u"suiMemo12"_s, u"suiMemo13"_s, u"suiMemo14"_s, u"suiMemo15"_s, u"suiMemo16"_s,
                          u"B1Memo"_s,    u"B2Memo"_s,    u"B3Memo"_s,    u"C1Memo"_s,    u"C3Memo"_s,
                          u"C4Memo"_s,    u"SqhLabel1"_s}));
}

void TestComposition::itemsCarryFontAndSpacing()
{
    QList<TemplateElement> states = builtInStates();
    TemplateElement& text = named(states, u"suiMemo5"_s);
    text.fontFace = u"楷体_GB2312"_s;
    text.fontSize = 14;
    text.style = FontStyle{true, false, true, false};
    // The stored colour keeps red in the low byte, so 0x0000FF comes out as QColor(255, 0, 0).
    text.colour = 0x0000FF; // red in the stored byte order
    TemplateElement& postcode = named(states, u"SqhLabel1"_s);
    postcode.fontFace = u"宋体"_s;
    postcode.fontSize = 12;
    postcode.charSpacing = 18;
    TemplatePage page;
    page.paperWidth = 230;
    page.paperHeight = 127;
    page.landscape = true;

    const ComposedPage composed = PrintComposition::composePage(page, states);
    QCOMPARE(composed.paperMillimetres, QSizeF(230, 127));
    QVERIFY(composed.landscape);
    const PlacedItem& textItem = composed.items.at(elementNames(composed).indexOf(u"suiMemo5"_s));
    QCOMPARE(textItem.kind, PlacedItem::Kind::Text);
    // Text prints in the print face whatever the designer shows; size, style and colour carry over.
    QCOMPARE(textItem.fontFace, Fonts::printFace());
    QCOMPARE(textItem.pointSize, 14);
    QCOMPARE(textItem.style, (FontStyle{true, false, true, false}));
    QCOMPARE(textItem.colour, QColor(255, 0, 0));
    const PlacedItem& postcodeItem = composed.items.at(elementNames(composed).indexOf(u"SqhLabel1"_s));
    QCOMPARE(postcodeItem.kind, PlacedItem::Kind::Postcode);
    // Unlike text, a postcode keeps its own face, and its character spacing is carried over.
    QCOMPARE(postcodeItem.fontFace, u"宋体"_s);
    QCOMPARE(postcodeItem.pointSize, 12);
    QCOMPARE(postcodeItem.charSpacing, 18);
}

void TestComposition::printColours_data()
{
    QTest::addColumn<qint32>("code");
    QTest::addColumn<QColor>("printed");
    QTest::newRow("plain red") << qint32(0x0000FF) << QColor(255, 0, 0);
    // The same byte order applies here: 0x808000 has zero in the red byte, so it prints as teal,
    // (0, 128, 128).
    QTest::newRow("plain teal") << qint32(0x808000) << QColor(0, 128, 128);
    // Under the white window text of the dark palette set below, this code must still print black.
    QTest::newRow("window text") << kWindowTextColour << QColor(0, 0, 0);
    QTest::newRow("grey text") << qint32(0xFF000011) << QColor(128, 128, 128);
}

void TestComposition::printColours()
{
    QFETCH(qint32, code);
    QFETCH(QColor, printed);
    // A dark desktop: the screen's window text is white, the paper's must not be.
    const QPalette before = QGuiApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Window, Qt::black);
    QGuiApplication::setPalette(dark);
    QList<TemplateElement> states = builtInStates();
    named(states, u"suiMemo1"_s).colour = code;
    named(states, u"SqhLabel1"_s).colour = code;
    const ComposedPage composed = PrintComposition::composePage(TemplatePage{}, states);
    // The palette is restored before any QCOMPARE. A failed comparison returns early and would
    // otherwise leave the dark palette in place for the tests that follow.
    QGuiApplication::setPalette(before);

    QCOMPARE(composed.items.at(elementNames(composed).indexOf(u"suiMemo1"_s)).colour, printed);
    QCOMPARE(composed.items.at(elementNames(composed).indexOf(u"SqhLabel1"_s)).colour, printed);
}

void TestComposition::fieldsOutsidePage_data()
{
    QTest::addColumn<TemplatePage>("page");
    QTest::addColumn<QStringList>("outside");
    const TemplatePage wideForm{0, 0, 230, 127, false, {}};
    QTest::newRow("built-in layout on the wide form") << wideForm << QStringList();
    TemplatePage turned = wideForm;
    turned.landscape = true;
    // Turned, the paper is 127 mm (480 pixels) wide: every field reaching past x = 480 is named.
    QTest::newRow("wide form turned to 横向")
        << turned
        << QStringList{u"物品类型"_s,       u"日期"_s,       u"日期-年"_s,   u"日期-月"_s,   u"日期-日"_s,
                       u"收件人单位名称"_s, u"省份"_s,       u"倒付帐号"_s,  u"选择标记1"_s, u"选择标记2"_s,
                       u"选择标记3"_s,      u"收件人邮编"_s, u"发件人邮编"_s};
    // 190 mm is 718 pixels; with the 19-pixel margin 收件人单位名称 ends at 739, the check marks at
    // 724 to 756, and 倒付帐号 at 715 still fits.
    QTest::newRow("a margin pushes fields over the edge")
        << TemplatePage{0, 5, 190, 127, false, {}}
        << QStringList{u"收件人单位名称"_s, u"选择标记1"_s, u"选择标记2"_s, u"选择标记3"_s};
    // A default TemplatePage has no paper size, and then no field counts as outside.
    QTest::newRow("no paper size") << TemplatePage{} << QStringList();
}

void TestComposition::fieldsOutsidePage()
{
    QFETCH(TemplatePage, page);
    QFETCH(QStringList, outside);
    QList<TemplateElement> states = builtInStates();
    // A hidden field does not print, so it is never in the way (选择标记4 is off the page too).
    named(states, u"C4Memo"_s).shown = false;
    // Returns the display names of the shown fields that extend past the composed page. The order
    // follows the element order of the expected lists.
    QCOMPARE(PrintComposition::fieldsOutsidePage(PrintComposition::composePage(page, states)), outside);
}

ZT_TEST(TestComposition)

#include "tst_composition.moc"
