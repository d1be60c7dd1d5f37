/*
 * Drives the print settings window against a live template designer. Each test builds a designer
 * on a named template inside a fresh TestFolder, optionally adjusts it, then opens the window,
 * which reads the designer's page and elements when it is built. The page tab holds margins and
 * paper size as spin boxes in tenths of a millimetre and is applied only by OK, after range
 * checks. The display tab's checkboxes and postcode spacing change the designer at once. Some
 * tests go further: they save through the designer and read the setup table back, or print to a
 * PDF and measure where the sheet and the postcode digits land.
 */
#include "Db.h"
#include "ElementBox.h"
#include "Fonts.h"
#include "PageRenderer.h"
#include "PrintOutput.h"
#include "PrintSettingsDialog.h"
#include "SpacedLabel.h"
#include "TemplateDesigner.h"
#include "TemplateStore.h"

#include "PdfText.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A designer on a template, and its print settings window open over it.
struct Settings {
    // Declared before designer, log and request are destroyed after it, so they outlive the
    // designer built on them.
    TableLog log;
    PrintRequest request;
    std::unique_ptr<TemplateDesigner> designer;
    // The struct never deletes this pointer: as the designer's child, the window goes when the
    // designer's unique_ptr is destroyed.
    PrintSettingsDialog* window = nullptr;

    explicit Settings(const QString& name, const std::function<void(TemplateDesigner&)>& before = {})
    {
        // Texts[0] carries the name of the template the designer opens.
        request.Texts[0] = name;
        designer = std::make_unique<TemplateDesigner>(log, request);
        designer->show();
        // Pending events are processed before the callback, so the callback works on the designer
        // as shown.
        QCoreApplication::processEvents();
        // The window is built only after this, so it opens on whatever the callback set.
        if (before)
            before(*designer);
        window = new PrintSettingsDialog(*designer); // a child of the designer
        window->show();
        QCoreApplication::processEvents();
    }
    // Widgets are looked up by object name; the char16_t literal is turned into a QString for the
    // lookup.
    QSpinBox* spin(const char16_t* name) const { return window->spinBox(QString::fromUtf16(name)); }
    QCheckBox* check(const char16_t* name) const { return window->checkBox(QString::fromUtf16(name)); }
    // Clicks go through QTest, so the buttons' own signal handling runs as it would for a user.
    void ok() const { QTest::mouseClick(window->okButton(), Qt::LeftButton); }
    void cancel() const { QTest::mouseClick(window->cancelButton(), Qt::LeftButton); }
};

} // namespace

// Lets TemplatePage be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(TemplatePage)

// The print settings window over an open designer.
class TestPrintSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Installs the fonts before any test measures or prints text.
    void initTestCase() { Fonts::install(); }
    void opensWithThePage_data();
    void opensWithThePage();
    void displayPageReflectsTheElements();
    void okAppliesThePage();
    void okWithoutChangesKeepsTheDesigner();
    void postcodeBoxCarriesItsHandle();
    void pageIsChecked_data();
    void pageIsChecked();
    void displayPageAppliesAtOnceAndCancelKeepsIt();
    void sheetSizeIsWhatThePrinterGets_data();
    void sheetSizeIsWhatThePrinterGets();
    void hiddenFieldAndSpacingSavedAndPrinted();
};

void TestPrintSettings::opensWithThePage_data()
{
    QTest::addColumn<TemplatePage>("page");
    QTest::addColumn<QList<int>>("spins");
    // Spin boxes hold tenths of a millimetre: 12.5 mm shows as 125, 148 mm as 1480.
    QTest::newRow("10, 12.5, 148, 210 landscape")
        << TemplatePage{10, 12.5, 148, 210, true, {}} << QList<int>{100, 125, 1480, 2100};
    // Rounding is half away from zero: 0.05 gives 1, -12.25 gives -123, 148.55 gives 1486;
    // portrait leaves the landscape button unchecked.
    QTest::newRow("halves away from zero, portrait")
        << TemplatePage{0.05, -12.25, 148.55, 0, false, {}} << QList<int>{1, -123, 1486, 0};
}

void TestPrintSettings::opensWithThePage()
{
    QFETCH(TemplatePage, page);
    QFETCH(QList<int>, spins);
    TestFolder folder;
    QVERIFY(folder.isValid());
    Settings settings(u"ZT"_s, [&page](TemplateDesigner& designer) { designer.page() = page; });
    QCOMPARE(settings.window->windowTitle(), u"打印设置"_s);
    // The window opens on its second tab, the page setup, not on the display tab at index 0.
    QCOMPARE(settings.window->pages()->currentIndex(), 1);
    QCOMPARE((QList<int>{settings.spin(u"topMargin")->value(), settings.spin(u"leftMargin")->value(),
                         settings.spin(u"paperWidth")->value(), settings.spin(u"paperHeight")->value()}),
             spins);
    QCOMPARE(settings.window->landscapeButton()->isChecked(), page.landscape);
    QCOMPARE(settings.window->portraitButton()->isChecked(), !page.landscape);
}

void TestPrintSettings::displayPageReflectsTheElements()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    Settings settings(u"ZT"_s, [](TemplateDesigner& designer) {
        designer.box(u"suiMemo2"_s)->setPlainText(u"张三&李四"_s);
        designer.setElementShown(u"suiMemo5"_s, false);
        designer.setElementShown(u"SqhLabel2"_s, false);
    });
    // The display tab is enabled, and its checkboxes take their labels from the elements: captions
    // for untouched fields, the typed text for suiMemo2 and the check mark for C4Memo.
    QVERIFY(settings.window->pages()->widget(0)->isEnabled());
    QCOMPARE(settings.check(u"suiMemo1")->text(), u"收件人地址"_s);
    // What the user typed, the ampersand shown as itself.
    QCOMPARE(settings.check(u"suiMemo2")->text(), u"张三&&李四"_s);
    QCOMPARE(settings.check(u"C4Memo")->text(), u"√"_s);
    QCOMPARE(settings.check(u"SqhLabel1")->text(), u"收件方邮编"_s);
    QCOMPARE(settings.check(u"SqhLabel2")->text(), u"发件方邮编"_s);
    // Elements hidden in the designer before the window opened appear unchecked; the others stay
    // checked.
    QVERIFY(settings.check(u"suiMemo2")->isChecked());
    QVERIFY(!settings.check(u"suiMemo5")->isChecked());
    QVERIFY(settings.check(u"SqhLabel1")->isChecked());
    QVERIFY(!settings.check(u"SqhLabel2")->isChecked());
}

void TestPrintSettings::okAppliesThePage()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    const QString name = u"示例快递"_s;
    {
        // Scoped so that this designer and window are destroyed before the template is opened
        // again from the database below.
        Settings settings(name);
        // 105 tenths is 10.5 mm and 1485 is 148.5 mm; the height is not touched and stays at the
        // sample's 127 mm.
        settings.spin(u"topMargin")->setValue(105);
        settings.spin(u"paperWidth")->setValue(1485);
        settings.window->landscapeButton()->setChecked(true);
        settings.ok();
        QCOMPARE(settings.designer->page().topMargin, 10.5);
        QCOMPARE(settings.designer->page().paperWidth, 148.5);
        QCOMPARE(settings.designer->page().paperHeight, 127.0);
        QCOMPARE(settings.designer->page().landscape, true);
        // Nothing stored until the designer saves.
        QCOMPARE(scalar(u"select A18 from setup where A01=? and A02='suiMemo1'"_s, {name}).toDouble(), 230.0);
        settings.designer->button(u"saveButton"_s)->click();
        QCOMPARE(scalar(u"select A18 from setup where A01=? and A02='suiMemo1'"_s, {name}).toDouble(), 148.5);
        // After the save, A20 holds 1, the stored mark for landscape.
        QCOMPARE(scalar(u"select A20 from setup where A01=? and A02='suiMemo1'"_s, {name}).toInt(), 1);
    }
    // Tenths of a millimetre come back as they were saved.
    Settings reopened(name);
    QCOMPARE(reopened.designer->page().topMargin, 10.5);
    QCOMPARE(reopened.designer->page().paperWidth, 148.5);
    QCOMPARE(reopened.spin(u"paperWidth")->value(), 1485);
}

void TestPrintSettings::okWithoutChangesKeepsTheDesigner()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    // Hides B3Memo and sets a half-millimetre margin first, so OK on an untouched window must
    // carry both through unchanged.
    Settings settings(u"示例快递"_s, [](TemplateDesigner& designer) {
        designer.setElementShown(u"B3Memo"_s, false);
        designer.page().leftMargin = 12.5;
    });
    const QList<TemplateElement> before = settings.designer->elements();
    const TemplatePage page = settings.designer->page();
    settings.ok();
    // OK with valid values closes the window.
    QVERIFY(settings.window->isHidden());
    const QList<TemplateElement> after = settings.designer->elements();
    // Elements are compared by position, field by field: a round trip through the checkboxes and
    // spin boxes must change neither visibility, geometry nor spacing.
    for (qsizetype index = 0; index < before.size(); ++index) {
        QCOMPARE(after[index].shown, before[index].shown);
        QCOMPARE(after[index].geometry(), before[index].geometry());
        QCOMPARE(after[index].charSpacing, before[index].charSpacing);
    }
    // The whole page, including the 12.5 mm left margin, must survive the trip through a spin box
    // counted in tenths.
    QCOMPARE(settings.designer->page(), page);
}

void TestPrintSettings::postcodeBoxCarriesItsHandle()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    Settings settings(u"ZT"_s);
    // Checkbox toggles apply without OK. Unchecking SqhLabel1 also hides suiMemo17 with it, while
    // the other pair, SqhLabel2 and suiMemo18, stays shown.
    settings.check(u"SqhLabel1")->setChecked(false);
    settings.check(u"suiMemo3")->setChecked(false);
    QCOMPARE(settings.designer->element(u"SqhLabel1"_s).shown, false);
    QCOMPARE(settings.designer->element(u"suiMemo17"_s).shown, false);
    QCOMPARE(settings.designer->element(u"suiMemo3"_s).shown, false);
    QCOMPARE(settings.designer->element(u"SqhLabel2"_s).shown, true);
    QCOMPARE(settings.designer->element(u"suiMemo18"_s).shown, true);
}

void TestPrintSettings::pageIsChecked_data()
{
    // Spin values in tenths of a millimetre; the sample template is 230 x 127 mm.
    QTest::addColumn<QString>("spin");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("message"); // empty: accepted
    // Width and height must lie between 10 and 2000 mm: 99 tenths is 9.9 mm and fails, 20001 is
    // 2000.1 mm and fails, 0 fails, and 20000 is accepted.
    QTest::newRow("width under 10 mm")
        << u"paperWidth"_s << 99 << u"纸张宽度应在 10 到 2000 毫米之间,现在是 9.9 毫米。"_s;
    QTest::newRow("height over 2000 mm")
        << u"paperHeight"_s << 20001 << u"纸张高度应在 10 到 2000 毫米之间,现在是 2000.1 毫米。"_s;
    QTest::newRow("width zero") << u"paperWidth"_s << 0
                                << u"纸张宽度应在 10 到 2000 毫米之间,现在是 0 毫米。"_s;
    // Margins run from 0 to half the paper. With a 127 mm height the top limit is 63.5 mm, so 636
    // fails; with a 230 mm width the left limit is 115 mm, so 1150 passes and -1 does not.
    QTest::newRow("top margin over half the height")
        << u"topMargin"_s << 636 << u"上边距应在 0 到纸张高度的一半(63.5 毫米)之间,现在是 63.6 毫米。"_s;
    QTest::newRow("negative left margin")
        << u"leftMargin"_s << -1 << u"左边距应在 0 到纸张宽度的一半(115 毫米)之间,现在是 -0.1 毫米。"_s;
    QTest::newRow("2000 mm wide") << u"paperWidth"_s << 20000 << QString();
    QTest::newRow("left margin half the width") << u"leftMargin"_s << 1150 << QString();
}

void TestPrintSettings::pageIsChecked()
{
    QFETCH(QString, spin);
    QFETCH(int, value);
    QFETCH(QString, message);
    TestFolder folder;
    QVERIFY(folder.isValid());
    // dialogs records the message shown when OK is refused; an accepted page must leave it empty.
    RecordingDialogs dialogs;
    Settings settings(u"示例快递"_s);
    const TemplatePage before = settings.designer->page();
    settings.window->spinBox(spin)->setValue(value);
    settings.ok();
    // An accepted value closes the window and changes the designer's page.
    if (message.isEmpty()) {
        QVERIFY(dialogs.calls.isEmpty());
        QVERIFY(settings.window->isHidden());
        QVERIFY(settings.designer->page() != before);
        return;
    }
    QCOMPARE(dialogs.texts(u"message"_s), QStringList{message});
    // The window stays open on the setting to correct, and the designer keeps its page.
    QVERIFY(settings.window->isVisible());
    QCOMPARE(settings.designer->page(), before);
    QCOMPARE(settings.window->focusWidget(), settings.window->spinBox(spin));
}

void TestPrintSettings::displayPageAppliesAtOnceAndCancelKeepsIt()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    Settings settings(u"示例快递"_s);
    // The sample template stores a receiver postcode spacing of 18.
    QCOMPARE(settings.spin(u"receiverPostcodeSpacing")->value(), 18);
    // The spacing applies at once, and to the receiver label only; the other label,
    // postcodeLabel(1), keeps 18.
    settings.spin(u"receiverPostcodeSpacing")->setValue(7);
    QCOMPARE(settings.designer->postcodeLabel(0)->CharSpacing(), 7);
    QCOMPARE(settings.designer->postcodeLabel(1)->CharSpacing(), 18);
    settings.check(u"suiMemo1")->setChecked(false);
    QCOMPARE(settings.designer->element(u"suiMemo1"_s).shown, false);
    // Toggling back restores the element, so each change goes straight to the designer instead of
    // waiting for OK.
    settings.check(u"suiMemo1")->setChecked(true);
    QCOMPARE(settings.designer->element(u"suiMemo1"_s).shown, true);
    settings.check(u"suiMemo2")->setChecked(false);
    // Cancel drops the page setup only: the display page has already been applied.
    settings.spin(u"paperHeight")->setValue(999);
    settings.cancel();
    QVERIFY(settings.window->isHidden());
    QCOMPARE(settings.designer->postcodeLabel(0)->CharSpacing(), 7);
    QCOMPARE(settings.designer->element(u"suiMemo2"_s).shown, false);
    // The 999 tenths were never applied: the height is still the sample's 127 mm.
    QCOMPARE(settings.designer->page().paperHeight, 127.0);
}

void TestPrintSettings::sheetSizeIsWhatThePrinterGets_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("landscape");
    // Spin values are in tenths; sheet is the expected printed size in millimetres, with width and
    // height swapped when landscape.
    QTest::addColumn<QSizeF>("sheet");
    // The delivered form is stored 230 × 127 mm and 纵向: it prints as a wide sheet.
    QTest::newRow("wide form, 纵向") << 2300 << 1270 << false << QSizeF(230, 127);
    QTest::newRow("wide form, 横向") << 2300 << 1270 << true << QSizeF(127, 230);
    QTest::newRow("A5, 纵向") << 1480 << 2100 << false << QSizeF(148, 210);
    QTest::newRow("A5, 横向") << 1480 << 2100 << true << QSizeF(210, 148);
}

// The window names the sheet as the printer gets it: the size of the PDF page the same
// settings produce, with the orientation applied.
void TestPrintSettings::sheetSizeIsWhatThePrinterGets()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, landscape);
    QFETCH(QSizeF, sheet);
    TestFolder folder;
    QVERIFY(folder.isValid());
    Settings settings(u"ZT"_s);
    settings.spin(u"paperWidth")->setValue(width);
    settings.spin(u"paperHeight")->setValue(height);
    (landscape ? settings.window->landscapeButton() : settings.window->portraitButton())->setChecked(true);
    // A literal .0 follows each number, so 230 gives 230.0.
    const QString expected =
        u"打印出的纸张：宽 %1.0 毫米，高 %2.0 毫米"_s.arg(sheet.width()).arg(sheet.height());
    QCOMPARE(settings.window->sheetSizeText(), expected);

    QTemporaryDir output;
    const QString pdf = output.filePath(u"sheet.pdf"_s);
    {
        ComposedPage page;
        // The paper size goes in as millimetres: 2300 tenths becomes 230.0.
        page.paperMillimetres = QSizeF(width / 10.0, height / 10.0);
        page.landscape = landscape;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        PageRenderer::applyLayout(printer, page);
        QPainter painter(&printer);
        PageRenderer::renderPage(painter, page);
    }
    const PdfText::Info info = PdfText::info(pdf);
    // PDF sizes are in points, 72 to the inch, so multiplying by 25.4/72 gives millimetres: 595
    // points become about 209.9 mm.
    QSizeF printed = info.size * (25.4 / 72);
    // A rotation of 90 or 270 degrees turns the page, so width and height are swapped before
    // comparing.
    if (info.rotation % 180 != 0)
        printed.transpose();
    // Each side must be within half a millimetre of the expected sheet.
    QVERIFY2(qAbs(printed.width() - sheet.width()) < 0.5 && qAbs(printed.height() - sheet.height()) < 0.5,
             qPrintable(u"%1 × %2"_s.arg(printed.width()).arg(printed.height())));
}

void TestPrintSettings::hiddenFieldAndSpacingSavedAndPrinted()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    QTemporaryDir output;
    const QString name = u"新模板"_s;
    const QString pdf = output.filePath(u"page.pdf"_s);
    TemplateStore::create(name, QString());
    {
        // A new template is a copy of ZT, whose postcodes have no spacing.
        Settings settings(name);
        QCOMPARE(settings.spin(u"receiverPostcodeSpacing")->value(), 0);
        // Hides suiMemo3 and sets the receiver spacing, applies both with OK, then saves, all
        // before the designer is destroyed at the end of the block.
        settings.check(u"suiMemo3")->setChecked(false);
        settings.spin(u"receiverPostcodeSpacing")->setValue(18);
        settings.ok();
        settings.designer->button(u"saveButton"_s)->click();
    }

    TableLog log;
    PrintRequest request;
    request.Texts[0] = name;
    request.Texts[2] = u"张三"_s;
    request.Texts[3] = u"62345678"_s;
    request.Texts[17] = u"100080"_s;
    // With PrintMode set and a PDF file named, showing the designer and processing events is what
    // produces pdf; the file name is cleared right after, so nothing later writes there.
    request.PrintMode = true;
    PrintOutput::setPdfFile(pdf);
    auto designer = std::make_unique<TemplateDesigner>(log, request);
    designer->show();
    QCoreApplication::processEvents();
    PrintOutput::setPdfFile(QString());
    const QList<PdfText::Page> pages = PdfText::read(pdf);
    QCOMPARE(pages.size(), 1);
    const PdfText::Page& page = pages.first();
    QVERIFY2(page.find(u"张三"_s), qPrintable(page.texts().join(u'|')));
    // The text given at index 3 must not print, because suiMemo3 was hidden in the saved template.
    QVERIFY(!page.find(u"62345678"_s));

    // Each digit starts where the spaced label draws it: the digits' advances in the label's
    // font plus 18 report pixels (13.5 points) each.
    const SpacedLabel* label = designer->postcodeLabel(0);
    QCOMPARE(label->CharSpacing(), 18);
    // Advances are measured in the label's font on the label itself, in report pixels.
    const QFontMetricsF metrics(label->font(), label);
    const QString digits = u"100080"_s;
    // The first "1" found anchors the line; a digit counts as being on that line when its top is
    // within 1 point of the anchor's.
    const PdfText::Word* first = page.find(digits.left(1));
    QVERIFY2(first, qPrintable(page.texts().join(u'|')));
    double expected = first->box.left();
    QStringList found;
    // This pass only checks that the digits on the line spell 100080 in order, so the position
    // check below walks the right words.
    for (const PdfText::Word& word : page.words) {
        if (word.text.size() == 1 && word.text.at(0).isDigit() && qAbs(word.box.top() - first->box.top()) < 1)
            found << word.text;
    }
    QCOMPARE(found.join(QString()), digits);
    qsizetype at = 0;
    for (const PdfText::Word& word : page.words) {
        if (word.text.size() != 1 || !word.text.at(0).isDigit() ||
            qAbs(word.box.top() - first->box.top()) >= 1)
            continue;
        QVERIFY2(qAbs(word.box.left() - expected) <= 0.25,
                 qPrintable(u"digit %1 at %2 pt, expected %3"_s.arg(at).arg(word.box.left()).arg(expected)));
        // Each report pixel is 0.75 point: a digit 8 pixels wide plus 18 pixels of spacing moves
        // the next digit by (8 + 18) × 0.75 = 19.5 points.
        expected += (metrics.horizontalAdvance(digits.at(at)) + 18) * 0.75;
        ++at;
    }
}

ZT_TEST(TestPrintSettings)
#include "tst_printsettings.moc"
