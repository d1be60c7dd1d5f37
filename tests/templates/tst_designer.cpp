/*
 * Drives the template designer window through Qt Test and checks several things: what it shows
 * when opened from a template's stored rows, how drags, arrow keys, context menus and the font
 * dialog change its elements, and what saving writes back. Each test makes a TestFolder and sets
 * up its case by editing setup or kdd rows through Db::exec. It then opens a Designer on one
 * template and acts on widgets looked up by element or button name. Results are checked through
 * designer accessors and SQL reads, where A01 is the template name and A02 the element name. Tests
 * that use RecordingDialogs queue its answers beforehand and afterwards read which dialogs were
 * asked and with what text.
 */
#include "Db.h"
#include "Desk.h"
#include "ElementBox.h"
#include "FieldText.h"
#include "Fonts.h"
#include "PrintComposition.h"
#include "SpacedLabel.h"
#include "TemplateDesigner.h"
#include "TemplateStore.h"

#include "TestSupport.h"

#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QUndoStack>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Template whose stored rows carry a background picture path; tests use it where the picture or
// its page setup matters.
const QString kSample = u"示例快递"_s;

// A designer opened for design on one template, as the template list opens it.
struct Designer {
    // Receives the designer's log entries; printSettingsIsLogged reads its written list.
    TableLog log;
    // Texts[0] carries the name of the template the designer opens.
    PrintRequest request;
    // Owned here so the window is destroyed when the Designer leaves scope, which ends the first
    // session in tests that reopen a template.
    std::unique_ptr<TemplateDesigner> form;

    explicit Designer(const QString& name)
    {
        request.Texts[0] = name;
        form = std::make_unique<TemplateDesigner>(log, request);
        form->show();
        // Lets the show and any queued work of opening finish before a test touches the widgets.
        QCoreApplication::processEvents();
    }
    // Lets tests write designer->member as if holding the form itself.
    TemplateDesigner* operator->() const { return form.get(); }
    // Shortcuts work in the active window only.
    bool activate() const
    {
        form->activateWindow();
        // Returns false if the window never became active, so tests that need shortcuts can
        // QVERIFY it.
        return QTest::qWaitForWindowActive(form.get());
    }
};

QList<QStringList> templateRows(const QString& name)
{
    // Ordered by element name so two reads of the same template compare row for row.
    return rows(u"select * from setup where A01=? order by A02"_s, {name});
}

// Presses at a point of a box, moves the pointer by delta with the button held, releases.
void drag(ElementBox* box, QPoint pressAt, QPoint delta, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget* surface = box->viewport();
    QTest::mousePress(surface, button, {}, pressAt);
    // A click without movement sends no move event, so the box sees only a press and a release.
    if (!delta.isNull())
        QTest::mouseMove(surface, pressAt + delta);
    QTest::mouseRelease(surface, button, {}, pressAt);
}

} // namespace

// The designer window: loading, dragging, fonts, pictures, saving.
class TestDesigner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all tests, so the fonts Fonts::install provides are in place before any
    // designer opens.
    void initTestCase() { Fonts::install(); }
    void opensBuiltInLayoutWithoutRows();
    void storedHeights_data();
    void storedHeights();
    void handlesFollowTheirLabels();
    void handleDragMovesLabel();
    void mouseDrags_data();
    void mouseDrags();
    void fieldMenu_data();
    void fieldMenu();
    void fontDialog_data();
    void fontDialog();
    void fontDialogKeepsTheStoredFaceName();
    void pageLengthsOpenAsWholeMillimetres();
    void saveReopenSaveIsStable();
    void picturePlacement_data();
    void picturePlacement();
    void missingPictureIsKept();
    void brokenPictureIsReported();
    void setPicture();
    void clearPictureStaysUntilReopened();
    void printSettingsIsLogged();
    void undoFontAndHiding();
    void narrowPostcodeBoxIsWidenedAndSavedSo();
    void clickPutsTheCaretUnderThePointer_data();
    void clickPutsTheCaretUnderThePointer();
    void arrowKeysMoveTheField_data();
    void arrowKeysMoveTheField();
    void closingWithChangesAsks_data();
    void closingWithChangesAsks();
    void saveOverAnotherDesksChange_data();
    void saveOverAnotherDesksChange();
    void pictureTypesAndTooLarge();
};

void TestDesigner::opensBuiltInLayoutWithoutRows()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    // With setup emptied, Bare has no stored rows at all, so whatever the designer shows must come
    // from builtInElements.
    Db::exec(u"delete from setup"_s);
    TemplateStore::create(u"Bare"_s, QString());
    Designer designer(u"Bare"_s);

    QCOMPARE(designer->windowTitle(), u"快递单设计"_s);
    QVERIFY(designer->windowState() & Qt::WindowMaximized);
    QCOMPARE(designer->focusWidget(), designer->button(u"printSettingsButton"_s));
    for (const BuiltInElement& entry : builtInElements()) {
        const TemplateElement shown = designer->element(entry.element.name);
        QCOMPARE(shown.geometry(), entry.element.geometry());
        QCOMPARE(shown.text, entry.element.text);
        QCOMPARE(shown.shown, entry.element.kind != ElementKind::Barcode); // the barcode is optional
        QCOMPARE(shown.style, entry.element.style);
        // Every built-in element opens in the 宋体 face at size 9, whatever its kind.
        QCOMPARE(shown.fontFace, u"宋体"_s);
        QCOMPARE(shown.fontSize, 9);
    }
    // The same panel size appears wherever no picture loads, as in missingPictureIsKept and
    // setPicture.
    QCOMPARE(designer->picturePanel()->size(), QSize(777, 457));
    QCOMPARE(designer->picturePanel()->grab().toImage().pixelColor(400, 440), QColor(128, 128, 255));
    QCOMPARE(designer->page(), TemplatePage());

    // Text and check-mark elements take typing; the handles do not.
    QVERIFY(!designer->box(u"suiMemo2"_s)->isReadOnly());
    QVERIFY(!designer->box(u"C4Memo"_s)->isReadOnly());
    QVERIFY(designer->box(u"suiMemo17"_s)->isReadOnly());
    designer->box(u"suiMemo2"_s)->setFocus();
    // Typing into the box must reach the element the designer reports, not just the widget.
    QTest::keyClicks(designer->box(u"suiMemo2"_s), u"Li Si "_s);
    QVERIFY(designer->element(u"suiMemo2"_s).text.contains(u"Li Si "_s));
}

void TestDesigner::storedHeights_data()
{
    // A06 holds the height. These rows show text and check-mark heights stored below 5 opening as
    // 5, while the postcode label keeps 3.
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("opened");
    QTest::newRow("text 3 opens as 5") << u"suiMemo3"_s << 3 << 5;
    QTest::newRow("text 5 stays 5") << u"suiMemo3"_s << 5 << 5;
    QTest::newRow("check mark 1 opens as 5") << u"C2Memo"_s << 1 << 5;
    QTest::newRow("postcode 3 stays 3") << u"SqhLabel2"_s << 3 << 3;
}

void TestDesigner::storedHeights()
{
    QFETCH(QString, element);
    QFETCH(int, stored);
    QFETCH(int, opened);
    TestFolder folder;
    QVERIFY(folder.isValid());
    // Only the one row is changed, so the opened height shows the rule for that element kind
    // alone.
    Db::exec(u"update setup set A06=? where A01='ZT' and A02=?"_s, {stored, element});
    Designer designer(u"ZT"_s);
    QCOMPARE(designer->element(element).height, opened);
}

void TestDesigner::handlesFollowTheirLabels()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    // The label goes to left 100 (A04) and top 50 (A03). Its handle suiMemo17 is expected at (120,
    // 70), 20 right of and 20 below it.
    Db::exec(u"update setup set A03=50, A04=100 where A01='ZT' and A02='SqhLabel1'"_s);
    // A07=0 hides the second postcode; its handle suiMemo18 must be hidden along with it.
    Db::exec(u"update setup set A07=0 where A01='ZT' and A02='SqhLabel2'"_s);
    Designer designer(u"ZT"_s);
    QCOMPARE(designer->element(u"suiMemo17"_s).geometry().topLeft(), QPoint(120, 70));
    QCOMPARE(designer->element(u"suiMemo17"_s).shown, true);
    QCOMPARE(designer->element(u"SqhLabel2"_s).shown, false);
    QCOMPARE(designer->element(u"suiMemo18"_s).shown, false);
}

void TestDesigner::handleDragMovesLabel()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    Designer designer(u"ZT"_s);
    ElementBox* handle = designer->box(u"suiMemo17"_s);
    const QPoint from = handle->pos();
    // The delta is measured from the handle's current position, so it ends exactly at (300, 200).
    // The label must follow to (280, 180), keeping the 20 by 20 offset seen in
    // handlesFollowTheirLabels.
    drag(handle, QPoint(30, 5), QPoint(300, 200) - from);
    QCOMPARE(handle->pos(), QPoint(300, 200));
    QCOMPARE(designer->postcodeLabel(0)->pos(), QPoint(280, 180));
    // The other postcode stays where it was.
    QCOMPARE(designer->postcodeLabel(1)->pos(), QPoint(528, 344));
}

void TestDesigner::mouseDrags_data()
{
    // The press point chooses the drag mode by where it falls in the 120 x 18 box. A point in the
    // middle moves the box, the bottom row resizes the bottom edge, x 115 resizes the right edge,
    // and the corners combine the two.
    QTest::addColumn<QPoint>("pressAt");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("expected");
    // The second text field starts at left 72, top 96, 120 x 18.
    QTest::newRow("move from the middle") << QPoint(60, 4) << QPoint(100, 50) << QRect(172, 146, 120, 18);
    QTest::newRow("click without dragging stays") << QPoint(60, 4) << QPoint() << QRect(72, 96, 120, 18);
    // Left moves by -20 to 52 while the right edge stays at 192, so the width becomes 140; the
    // height grows by 10 to 28.
    QTest::newRow("bottom-left corner") << QPoint(5, 13) << QPoint(-20, 10) << QRect(52, 96, 140, 28);
    // The bottom edge ignores the sideways 15 and adds only the 20 to the height.
    QTest::newRow("bottom edge") << QPoint(60, 13) << QPoint(15, 20) << QRect(72, 96, 120, 38);
    // The right edge ignores the downward 7 and adds 30 to the width.
    QTest::newRow("right edge") << QPoint(115, 3) << QPoint(30, 7) << QRect(72, 96, 150, 18);
    QTest::newRow("bottom-right corner") << QPoint(115, 13) << QPoint(10, 10) << QRect(72, 96, 130, 28);
}

void TestDesigner::mouseDrags()
{
    QFETCH(QPoint, pressAt);
    QFETCH(QPoint, delta);
    QFETCH(QRect, expected);
    TestFolder folder;
    QVERIFY(folder.isValid());
    Designer designer(u"ZT"_s);
    // Activation is needed for the Ctrl+Z and Ctrl+Y shortcuts pressed further down.
    QVERIFY(designer.activate());
    ElementBox* box = designer->box(u"suiMemo2"_s);
    const QRect start = box->geometry();
    drag(box, pressAt, delta);
    QCOMPARE(box->geometry(), expected);
    QVERIFY(!box->isDragging());
    // The middle button drags as well; the right one opens the field's menu and moves nothing.
    drag(box, QPoint(3, 3), QPoint(-1, -1), Qt::MiddleButton);
    QCOMPARE(box->geometry(), expected.translated(-1, -1));
    drag(box, QPoint(3, 3), QPoint(5, 5), Qt::RightButton);
    QCOMPARE(box->geometry(), expected.translated(-1, -1));

    // Each drag is one step of Ctrl+Z and Ctrl+Y, also while the text box has the focus, which
    // would otherwise undo typing; the text stays as it is.
    QCOMPARE(QApplication::focusWidget(), box);
    // The first undo takes back the middle-button drag and the second the left-button one; the
    // right-button press added no step.
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->geometry(), expected);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->geometry(), start);
    QTest::keyClick(box, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(box->geometry(), expected.translated(-1, -1));
    QCOMPARE(box->toPlainText(), u"收件人姓名"_s);
}

void TestDesigner::fieldMenu_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("stored"); // columns A13 and A14 after saving
    QTest::addColumn<QStringList>("items");
    // The two fit items offered for text and check-mark elements. Per the rows below, the first is
    // stored as 1 and the second as 2 in A13.
    const QStringList fits{u"缩小字体以适应"_s, u"超出部分截断"_s};
    QTest::newRow("text shrinks") << u"suiMemo1"_s << fits[0] << u"1|"_s << fits;
    QTest::newRow("text is cut") << u"suiMemo1"_s << fits[1] << u"2|"_s << fits;
    QTest::newRow("check mark is cut") << u"C2Memo"_s << fits[1] << u"2|"_s << fits;
    // Unticking the barcode's number stores 0 in A14 and leaves A13 empty.
    QTest::newRow("barcode without its number")
        << u"Barcode1"_s << u"条码下方显示号码"_s << u"|0"_s << QStringList{u"条码下方显示号码"_s};
}

void TestDesigner::fieldMenu()
{
    QFETCH(QString, element);
    QFETCH(QString, item);
    QFETCH(QString, stored);
    QFETCH(QStringList, items);
    TestFolder folder;
    QVERIFY(folder.isValid());
    // The delivered template was saved before texts had a fit: nothing is ticked yet.
    Designer designer(u"ZT"_s);
    const TemplateElement before = designer->element(element);
    QStringList offered;
    QStringList ticked;
    // The popup handler runs while the menu is open: it records every item and whether it is
    // ticked, and triggers the row's item.
    whenPopup([&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            offered << action->text();
            if (action->isChecked())
                ticked << action->text();
            if (action->text() == item)
                choose(menu, action);
        }
    });
    QWidget* surface = designer->box(element)->viewport();
    // A mouse-reason context menu event at (4, 4) of the viewport, with its global position, opens
    // the field's menu as a right click would.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(4, 4), surface->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(surface, &click);
    QCOMPARE(offered, items);
    // The barcode shows its number unless switched off.
    QCOMPARE(ticked, element == u"Barcode1"_s ? items : QStringList());

    const TemplateElement after = designer->element(element);
    QCOMPARE(after.geometry(), before.geometry());
    // The choice must change the element but not its place, and must be one undo step that undo
    // and redo switch exactly.
    QVERIFY(after != before);
    designer->undoStack()->undo();
    QCOMPARE(designer->element(element), before);
    designer->undoStack()->redo();
    QCOMPARE(designer->element(element), after);
    designer->button(u"saveButton"_s)->click();
    // A13 and A14 are joined with | so the stored pair compares as one string.
    QCOMPARE(rows(u"select A13, A14 from setup where A01='ZT' and A02=?"_s, {element}).value(0).join(u'|'),
             stored);
}

void TestDesigner::fontDialog_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("asks");
    QTest::newRow("text element") << u"suiMemo2"_s << true;
    QTest::newRow("check mark") << u"C1Memo"_s << true;
    QTest::newRow("postcode label") << u"SqhLabel1"_s << true;
    QTest::newRow("handle: no dialog") << u"suiMemo17"_s << false;
    QTest::newRow("other handle: no dialog") << u"suiMemo18"_s << false;
}

void TestDesigner::fontDialog()
{
    QFETCH(QString, element);
    QFETCH(bool, asks);
    TestFolder folder;
    QVERIFY(folder.isValid());
    RecordingDialogs dialogs;
    // The queued answer sets a face, size 14, bold, italic, strike-out and red, so every part of
    // the result can be checked after the double-click.
    dialogs.fontChoices.enqueue([](QFont& font, QColor& colour) {
        font = QFont(u"楷体_GB2312"_s, 14);
        font.setBold(true);
        font.setItalic(true);
        font.setStrikeOut(true);
        colour = QColor(255, 0, 0);
    });
    Designer designer(u"ZT"_s);
    const TemplateElement before = designer->element(element);
    QWidget* target = designer->elementWidget(element);
    // Text boxes take mouse events on their viewport; widgets that are not an ElementBox are
    // clicked directly.
    if (auto* box = qobject_cast<ElementBox*>(target))
        target = box->viewport();
    QTest::mouseDClick(target, Qt::LeftButton, {}, QPoint(4, 4));

    // One font dialog is expected for editable elements and labels, and none for the handles.
    QCOMPARE(dialogs.count(u"font"_s), asks ? 1 : 0);
    const TemplateElement after = designer->element(element);
    if (!asks) {
        QCOMPARE(after.fontFace, before.fontFace);
        return;
    }
    // The dialog is given the installed face the stored name stands for.
    QCOMPARE(dialogs.texts(u"font"_s).value(0), QFontInfo(before.font()).family());
    QCOMPARE(after.fontFace, u"楷体_GB2312"_s);
    QCOMPARE(after.fontSize, 14);
    QCOMPARE(after.style, (FontStyle{true, true, false, true}));
    QCOMPARE(after.textColour(), QColor(255, 0, 0));

    // Stored with the next save, not before.
    QCOMPARE(scalar(u"select A08 from setup where A01='ZT' and A02=?"_s, {element}).toString(), u"宋体"_s);
    designer->button(u"saveButton"_s)->click();
    // Face, size, colour and style columns after the save; the last two numbers are what the
    // designer writes for red and for the chosen style.
    QCOMPARE(rows(u"select A08, A09, A10, A12 from setup where A01='ZT' and A02=?"_s, {element}),
             (QList<QStringList>{{u"楷体_GB2312"_s, u"14"_s, u"255"_s, u"15"_s}}));

    // Cancelling the dialog changes nothing.
    QTest::mouseDClick(target, Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(designer->element(element).fontFace, u"楷体_GB2312"_s);
}

void TestDesigner::fontDialogKeepsTheStoredFaceName()
{
    // Only the size is changed: 宋体 stays 宋体, not the installed face that stands for it.
    TestFolder folder;
    QVERIFY(folder.isValid());
    RecordingDialogs dialogs;
    // Changing only the point size leaves the face and colour of the font alone. The element must
    // therefore keep its stored face name and the default colour.
    dialogs.fontChoices.enqueue([](QFont& font, QColor&) { font.setPointSize(12); });
    Designer designer(u"ZT"_s);
    QTest::mouseDClick(designer->box(u"suiMemo4"_s)->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(designer->element(u"suiMemo4"_s).fontFace, u"宋体"_s);
    QCOMPARE(designer->element(u"suiMemo4"_s).fontSize, 12);
    QCOMPARE(designer->element(u"suiMemo4"_s).colour, kWindowTextColour);
}

void TestDesigner::pageLengthsOpenAsWholeMillimetres()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    // Fractional lengths open rounded to whole millimetres: 10.4 gives 10, 12.5 gives 12, 148.5
    // gives 148 and 148.6 gives 149, so halves here go to the even neighbour. A20=1 opens as
    // landscape.
    Db::exec(u"update setup set A16=10.4, A17=12.5, A18=148.5, A19=148.6, A20=1 where A01=?"_s, {kSample});
    Designer designer(kSample);
    QCOMPARE(designer->page().topMargin, 10.0);
    QCOMPARE(designer->page().leftMargin, 12.0);
    QCOMPARE(designer->page().paperWidth, 148.0);
    QCOMPARE(designer->page().paperHeight, 149.0);
    QCOMPARE(designer->page().landscape, true);
}

void TestDesigner::saveReopenSaveIsStable()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    QList<QStringList> first;
    {
        Designer designer(kSample);
        // The first session saves what it opened; the block closes that window before the second
        // one opens.
        designer->button(u"saveButton"_s)->click();
        first = templateRows(kSample);
    }
    // The sample template is stored as 26 rows.
    QCOMPARE(first.size(), 26);
    {
        Designer designer(kSample);
        designer->button(u"saveButton"_s)->click();
    }
    // A second open and save must write the same rows, so loading and saving neither lose nor add
    // anything.
    QCOMPARE(templateRows(kSample), first);
    // Every row carries the same picture path, in the folder-relative form shown.
    QCOMPARE(scalar(u"select count(distinct A23) from setup where A01=?"_s, {kSample}).toInt(), 1);
    QCOMPARE(scalar(u"select A23 from setup where A01=?"_s, {kSample}).toString(), u"jpg/示例快递单.jpg"_s);
}

void TestDesigner::picturePlacement_data()
{
    QTest::addColumn<QSize>("picture");
    // A picture narrower than the scroll area is centred; a wider one sits at x 0 and must be
    // reachable by scrolling.
    QTest::newRow("narrower than the area") << QSize(400, 300);
    QTest::newRow("wider than the area: scrolled into view") << QSize(2001, 300);
}

void TestDesigner::picturePlacement()
{
    QFETCH(QSize, picture);
    TestFolder folder;
    QVERIFY(folder.isValid());
    QImage image(picture, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    const QString path = folder.file(u"jpg/form.jpg"_s);
    QVERIFY(image.save(path, "JPEG"));
    // The path is stored with spaces around it; the page must report it without them.
    Db::exec(u"update setup set A23=? where A01='ZT'"_s, {u"  "_s + path + u" "_s});
    Designer designer(u"ZT"_s);
    QCOMPARE(designer->picturePanel()->size(), picture);
    const int areaWidth = designer->scrollArea()->width();
    // For example, a 400-wide picture in a 1000-wide area sits at (1000 - 400) / 2 = 300. When the
    // area is narrower than the picture the difference is negative and max clamps it to 0.
    QCOMPARE(designer->picturePanel()->pos(), QPoint(std::max(0, (areaWidth - picture.width()) / 2), 0));
    // Scrolled to either end, the picture's left and right edges come into view.
    QScrollBar* across = designer->scrollArea()->horizontalScrollBar();
    QWidget* viewport = designer->scrollArea()->viewport();
    across->setValue(across->minimum());
    QVERIFY(designer->picturePanel()->mapTo(viewport, QPoint(0, 0)).x() >= 0);
    across->setValue(across->maximum());
    QVERIFY(designer->picturePanel()->mapTo(viewport, QPoint(picture.width(), 0)).x() <= viewport->width());
    QCOMPARE(designer->page().picturePath, path);
}

void TestDesigner::missingPictureIsKept()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    RecordingDialogs dialogs;
    // A path to no file opens without any dialog and with the no-picture panel size. Saving then
    // writes the path back unchanged to all 26 rows.
    Db::exec(u"update setup set A23='/gone/away.jpg' where A01='ZT'"_s);
    Designer designer(u"ZT"_s);
    QVERIFY(dialogs.calls.isEmpty());
    QCOMPARE(designer->picturePanel()->size(), QSize(777, 457));
    designer->button(u"saveButton"_s)->click();
    QCOMPARE(scalar(u"select count(*) from setup where A01='ZT' and A23='/gone/away.jpg'"_s).toInt(), 26);
}

void TestDesigner::brokenPictureIsReported()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    RecordingDialogs dialogs;
    // A .jpg file holding plain text, so the name looks like a picture but reading it fails.
    QFile notAPicture(folder.file(u"jpg/notes.jpg"_s));
    QVERIFY(notAPicture.open(QIODevice::WriteOnly));
    notAPicture.write("these are notes, not a picture");
    notAPicture.close();
    Db::exec(u"update setup set A23=? where A01=?"_s, {notAPicture.fileName(), kSample});
    Designer designer(kSample);
    // Opening reports exactly one error naming the file, yet the template loads fully and keeps
    // the stored path.
    QCOMPARE(dialogs.count(u"error"_s), 1);
    QVERIFY(dialogs.texts(u"error"_s).value(0).contains(u"notes.jpg"_s));
    // The template still opens in full: its page and editable fields.
    QCOMPARE(designer->page().paperWidth, 230.0);
    QVERIFY(!designer->box(u"suiMemo1"_s)->isReadOnly());
    QCOMPARE(designer->page().picturePath, notAPicture.fileName());
}

void TestDesigner::setPicture()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    RecordingDialogs dialogs;
    Designer designer(u"ZT"_s);
    const QString sample = folder.file(u"jpg/示例快递单.jpg"_s);

    // A file that is not a picture is refused and changes nothing.
    QFile notAPicture(folder.file(u"jpg/notes.jpg"_s));
    QVERIFY(notAPicture.open(QIODevice::WriteOnly));
    notAPicture.write("not a picture");
    notAPicture.close();
    // The next file dialog answers with this file.
    dialogs.fileNames.enqueue(notAPicture.fileName());
    designer->button(u"setPictureButton"_s)->click();
    QCOMPARE(dialogs.count(u"error"_s), 1);
    QCOMPARE(designer->page().picturePath, QString());
    // Refusal keeps the panel at its no-picture size and the path empty.
    QCOMPARE(designer->picturePanel()->size(), QSize(777, 457));

    dialogs.fileNames.enqueue(sample);
    designer->button(u"setPictureButton"_s)->click();
    // The sample picture sizes the panel, the same size kSample shows on opening.
    QCOMPARE(designer->picturePanel()->size(), QSize(869, 480));
    QCOMPARE(designer->page().picturePath, sample);
    // Cancelling the dialog keeps the picture; it now starts at the current picture.
    designer->button(u"setPictureButton"_s)->click();
    // The open dialog's start folder is jpg/ for the first two calls, while no picture is set,
    // then the current picture.
    QCOMPARE(dialogs.texts(u"open"_s), (QStringList{folder.file(u"jpg/"_s), folder.file(u"jpg/"_s), sample}));
    QCOMPARE(designer->page().picturePath, sample);

    designer->button(u"saveButton"_s)->click();
    // Saving writes the new path to all 26 rows of ZT.
    QCOMPARE(scalar(u"select count(*) from setup where A01='ZT' and A23=?"_s, {sample}).toInt(), 26);
}

void TestDesigner::clearPictureStaysUntilReopened()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    {
        Designer designer(kSample);
        QCOMPARE(designer->picturePanel()->size(), QSize(869, 480));
        // Clearing writes the empty path to the database at once, with no save pressed. The panel
        // keeps showing the old picture until the template is opened again.
        designer->button(u"clearPictureButton"_s)->click();
        QCOMPARE(scalar(u"select count(*) from setup where A01=? and A23=''"_s, {kSample}).toInt(), 25);
        QCOMPARE(designer->picturePanel()->size(), QSize(869, 480));
        QCOMPARE(designer->page().picturePath, QString());
    }
    Designer reopened(kSample);
    QCOMPARE(reopened->picturePanel()->size(), QSize(777, 457));
}

void TestDesigner::printSettingsIsLogged()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    Designer designer(u"ZT"_s);
    QString opened;
    // The modal handler records which window opened and closes it, so click() can return.
    whenModal([&opened](QWidget* window) {
        opened = window->objectName();
        window->close();
    });
    designer->button(u"printSettingsButton"_s)->click();
    QCOMPARE(opened, u"PrintSettingsDialog"_s);
    // The entry appears both in the designer's log object and in the rows read back by logTexts.
    QCOMPARE(designer.log.written, QStringList{u"打印设置"_s});
    QCOMPARE(logTexts(), QStringList{u"打印设置"_s});
}

void TestDesigner::undoFontAndHiding()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    RecordingDialogs dialogs;
    Designer designer(u"ZT"_s);
    dialogs.fontChoices.enqueue([](QFont& font, QColor&) {
        font.setPointSize(14);
        font.setBold(true);
    });
    // The double-click opens the font dialog, which takes the queued answer: size 14 and bold.
    QTest::mouseDClick(designer->box(u"suiMemo3"_s)->viewport(), Qt::LeftButton, {}, QPoint(60, 4));
    // Hiding the postcode label also hides its handle suiMemo17, and one undo brings both back;
    // with the font change that makes two steps on the stack.
    designer->setElementShown(u"SqhLabel1"_s, false);
    QCOMPARE(designer->element(u"suiMemo3"_s).fontSize, 14);
    QCOMPARE(designer->undoStack()->count(), 2);

    designer->undoStack()->undo();
    QCOMPARE(designer->element(u"SqhLabel1"_s).shown, true);
    QCOMPARE(designer->element(u"suiMemo17"_s).shown, true);
    designer->undoStack()->undo();
    QCOMPARE(designer->element(u"suiMemo3"_s).fontSize, 9);
    QCOMPARE(designer->element(u"suiMemo3"_s).style.bold, false);
    designer->undoStack()->redo();
    designer->undoStack()->redo();
    QCOMPARE(designer->element(u"suiMemo3"_s).fontSize, 14);
    QCOMPARE(designer->element(u"SqhLabel1"_s).shown, false);
    QCOMPARE(designer->element(u"suiMemo17"_s).shown, false);
}

void TestDesigner::narrowPostcodeBoxIsWidenedAndSavedSo()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    // Stores a width of 72 and an A21 of 18 for the first postcode label.
    Db::exec(u"update setup set A05 = 72, A21 = 18 where A01 = 'ZT' and A02 = 'SqhLabel1'"_s);
    Designer designer(u"ZT"_s);
    const TemplateElement shown = designer->element(u"SqhLabel1"_s);
    // The label shows its whole text; the page prints at least the digits' width.
    const int digits = PrintComposition::spacedTextWidth(shown.font(), u"000000"_s, 18);
    QVERIFY2(shown.width >= digits, qPrintable(u"%1 < %2"_s.arg(shown.width).arg(digits)));
    // placePostcode, which lays out the printed page, must use the widened width, and saving
    // stores that width in A05.
    QCOMPARE(PrintComposition::placePostcode(designer->page(), shown)->rect.width(), shown.width);
    designer->button(u"saveButton"_s)->click();
    QCOMPARE(scalar(u"select A05 from setup where A01 = 'ZT' and A02 = 'SqhLabel1'"_s).toInt(), shown.width);
}

void TestDesigner::clickPutsTheCaretUnderThePointer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width"); // of the field, pixels
    QTest::newRow("address over three lines")
        << u"北京市海淀区中关村大街27号中关村大厦十八层1808室 张三先生收"_s << 120;
    QTest::newRow("Latin words wrapped") << u"Room 1808, Zhongguancun Tower, 27 Zhongguancun Street"_s << 110;
    QTest::newRow("line breaks and wrapping")
        << u"收件人: 张三\n北京市海淀区中关村大街27号\n电话 13800000000"_s << 100;
}

void TestDesigner::clickPutsTheCaretUnderThePointer()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    TestFolder folder;
    QVERIFY(folder.isValid());
    Designer designer(u"ZT"_s);
    ElementBox* box = designer->box(u"suiMemo1"_s);
    // A narrow width forces wrapping; the test further requires at least three drawn lines.
    box->resize(width, 80);
    box->setPlainText(text);
    QVERIFY(!box->isReadOnly());

    // Where each character is drawn: the lines as the field draws them, measured in the font
    // at the resolution the field is laid out at (report pixels are 1200 / 96 of its dots).
    const FieldText drawn(text, box->font(), QSizeF(box->size()), TextFit::RunOn);
    // A one-pixel image set to kLayoutDotsPerInch is the device the font is measured on; dividing
    // by 0.0254 turns dots per inch into dots per metre.
    QImage layoutDevice(1, 1, QImage::Format_Mono);
    layoutDevice.setDotsPerMeterX(qRound(FieldText::kLayoutDotsPerInch / 0.0254));
    layoutDevice.setDotsPerMeterY(qRound(FieldText::kLayoutDotsPerInch / 0.0254));
    const QFontMetricsF metrics(QFont(box->font(), &layoutDevice), &layoutDevice);
    // Layout units per screen pixel, used to turn measured advances and heights back into field
    // pixels.
    const double unitsPerPixel = FieldText::kLayoutDotsPerInch / 96.0;
    const QStringList lines = drawn.lines();
    QVERIFY(lines.size() >= 3);
    qsizetype lineStart = 0;
    double top = 0;
    for (const QString& line : lines) {
        // Searching forward from the end of the previous line skips any characters between drawn
        // lines, such as line breaks.
        lineStart = text.indexOf(line, lineStart);
        QVERIFY(lineStart >= 0);
        // A character in the middle of the line, clicked a quarter into it.
        const int at = int(line.trimmed().size() / 2);
        const double left = metrics.horizontalAdvance(line.left(at)) / unitsPerPixel;
        const double advance = metrics.horizontalAdvance(line.at(at)) / unitsPerPixel;
        // Clicking a quarter into the character's advance stays on its left half, so the caret
        // must land just before it, at lineStart + at; the y is the middle of the line.
        const QPoint click(qRound(left + advance / 4), qRound(top + metrics.height() / unitsPerPixel / 2));
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, click);
        QCOMPARE(box->textCursor().position(), int(lineStart) + at);
        lineStart += line.size();
        // Lines are stacked one font height apart.
        top += metrics.height() / unitsPerPixel;
    }
}

void TestDesigner::arrowKeysMoveTheField_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QPoint>("offset");
    // Plain arrows move by one pixel, Shift with an arrow by ten.
    QTest::newRow("right by one") << u"suiMemo2"_s << int(Qt::Key_Right) << false << QPoint(1, 0);
    QTest::newRow("up by ten") << u"suiMemo2"_s << int(Qt::Key_Up) << true << QPoint(0, -10);
    QTest::newRow("postcode handle left by ten")
        << u"suiMemo17"_s << int(Qt::Key_Left) << true << QPoint(-10, 0);
}

void TestDesigner::arrowKeysMoveTheField()
{
    QFETCH(QString, element);
    QFETCH(int, key);
    QFETCH(bool, shift);
    QFETCH(QPoint, offset);
    TestFolder folder;
    QVERIFY(folder.isValid());
    Designer designer(u"ZT"_s);
    ElementBox* box = designer->box(element);
    const QPoint start = box->pos();
    const QPoint postcode = designer->postcodeLabel(0)->pos();
    QTest::keyClick(box, Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(box->pos(), start + offset);
    // A key move never resizes: the text field stays 120 x 18 and the handle 97 x 20.
    QCOMPARE(box->size(), QSize(element == u"suiMemo2"_s ? 120 : 97, element == u"suiMemo2"_s ? 18 : 20));
    // A handle carries its postcode along.
    QCOMPARE(designer->postcodeLabel(0)->pos(), element == u"suiMemo17"_s ? postcode + offset : postcode);
    // Each key move is a single undo step.
    designer->undoStack()->undo();
    QCOMPARE(box->pos(), start);
}

void TestDesigner::closingWithChangesAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("stored"); // column A04 of the second text field afterwards
    // Shift+Right moves the field 10 right, so Save stores 82 where 72 was; Discard and Cancel
    // leave 72.
    QTest::newRow("save") << int(Dialogs::SaveChoice::Save) << true << u"82"_s;
    QTest::newRow("discard") << int(Dialogs::SaveChoice::Discard) << true << u"72"_s;
    QTest::newRow("cancel") << int(Dialogs::SaveChoice::Cancel) << false << u"72"_s;
}

void TestDesigner::closingWithChangesAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(QString, stored);
    TestFolder folder;
    QVERIFY(folder.isValid());
    RecordingDialogs dialogs;
    Designer designer(u"ZT"_s);
    auto storedLeft = [] {
        return scalar(u"select A04 from setup where A01='ZT' and A02='suiMemo2'"_s).toString();
    };

    // Nothing changed: it closes without a word; a move there and back is no change either.
    QTest::keyClick(designer->box(u"suiMemo2"_s), Qt::Key_Right);
    QTest::keyClick(designer->box(u"suiMemo2"_s), Qt::Key_Left);
    QVERIFY(designer->close());
    QVERIFY(dialogs.calls.isEmpty());
    // Shown again after the close so the rest of the test works on the same window.
    designer->show();

    QTest::keyClick(designer->box(u"suiMemo2"_s), Qt::Key_Right, Qt::ShiftModifier);
    // The queued answer decides the save question that the close raises.
    dialogs.saveChoices.enqueue(Dialogs::SaveChoice(answer));
    QCOMPARE(designer->close(), closes);
    QCOMPARE(dialogs.texts(u"askToSave"_s), QStringList{u"模板 ZT 已经修改,是否保存修改?"_s});
    QCOMPARE(storedLeft(), stored);
    // Only Save clears the unsaved state; after Discard or Cancel the window still holds the
    // change.
    QCOMPARE(designer->hasUnsavedChanges(), answer != int(Dialogs::SaveChoice::Save));
}

void TestDesigner::pictureTypesAndTooLarge()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    RecordingDialogs dialogs;
    Designer designer(u"ZT"_s);
    const QString png = folder.file(u"jpg/form.png"_s);
    const QString bmp = folder.file(u"jpg/form.bmp"_s);
    // Saved once as PNG and once as BMP, two of the types the file filter checked below accepts.
    QImage picture(1000, 600, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QVERIFY(picture.save(png));
    QVERIFY(picture.save(bmp));

    dialogs.fileNames.enqueue(png);
    designer->button(u"setPictureButton"_s)->click();
    QCOMPARE(designer->picturePanel()->size(), QSize(1000, 600));
    QCOMPARE(dialogs.fileFilters, QStringList{u"背景图片 (*.jpg *.jpeg *.png *.bmp)"_s});

    // Over Qt's memory limit for pictures (here 1 MB, a quarter million pixels) the message
    // says so and names a size that works.
    const int limit = QImageReader::allocationLimit();
    // setAllocationLimit takes megabytes, and 1 makes the BMP too large to read. The old limit is
    // restored right after the click so later tests are not affected.
    QImageReader::setAllocationLimit(1);
    dialogs.fileNames.enqueue(bmp);
    designer->button(u"setPictureButton"_s)->click();
    QImageReader::setAllocationLimit(limit);
    // The picture reader's own message (tested with its sizes where it is made): one box that
    // names the file, says it is too large and gives a size of the same shape that fits.
    const QStringList errors = dialogs.texts(u"error"_s);
    QCOMPARE(errors.size(), 1);
    // 660×396 keeps the 5:3 shape of 1000×600. Its 261,360 pixels at four bytes each come to
    // 1,045,440 bytes, just under 1 MB.
    QVERIFY2(errors.first().contains(u"form.bmp"_s) && errors.first().contains(u"太大"_s) &&
                 errors.first().contains(u"660×396"_s),
             qPrintable(errors.first()));
    // The refused BMP leaves the earlier PNG in place.
    QCOMPARE(designer->page().picturePath, png);
}

void TestDesigner::saveOverAnotherDesksChange_data()
{
    QTest::addColumn<int>("choice"); // the button: 重新读取, 另存为..., 覆盖, 取消
    QTest::addColumn<bool>("mineInZT");
    QTest::newRow("reload") << 0 << false;
    QTest::newRow("save under another name") << 1 << false;
    QTest::newRow("overwrite") << 2 << true;
    QTest::newRow("cancel") << 3 << false;
}

void TestDesigner::saveOverAnotherDesksChange()
{
    QFETCH(int, choice);
    QFETCH(bool, mineInZT);
    TestFolder folder;
    QVERIFY(folder.isValid());
    RecordingDialogs dialogs;
    // The conflict dialog is answered with the row's button index; the queued name is used only
    // when choice 1 asks for a new one.
    dialogs.choices.enqueue(choice);
    dialogs.inputs.enqueue(u"我的快递"_s);
    const auto column = [](const QString& name, const QString& column, const QString& element) {
        return scalar(u"select %1 from setup where A01=? and A02=?"_s.arg(column), {name, element}).toInt();
    };
    const int left = column(u"ZT"_s, u"A04"_s, u"suiMemo2"_s);
    const int theirRows = scalar(u"select count(*) from setup where A01='ZT'"_s).toInt();

    Designer designer(u"ZT"_s);
    designer->setElementShown(u"suiMemo3"_s, false);
    int myRows = 0;
    // Counts the elements this designer would store, the row count ZT must have when its own save
    // wins.
    for (const TemplateElement& each : designer->elements())
        myRows += each.isStored() ? 1 : 0;
    // Meanwhile another desk saves ZT with the receiver's name moved, as its designer does.
    Db::exec(
        u"update kdd set A03=coalesce(A03,0)+1, A04='前台二', A05='2026-12-13 10:00:00' where A01='ZT'"_s);
    Db::exec(u"update setup set A04=? where A01='ZT' and A02='suiMemo2'"_s, {left + 33});

    designer->button(u"saveButton"_s)->click();
    // The save notices the change and asks once, naming the other desk and its save time.
    QCOMPARE(dialogs.count(u"choose"_s), 1);
    const QString asked = dialogs.texts(u"choose"_s).value(0);
    QVERIFY2(asked.contains(u"前台二"_s) && asked.contains(u"2026-12-13 10:00:00"_s), qPrintable(asked));
    // One save or the other, whole: never rows of both.
    QCOMPARE(scalar(u"select count(*) from setup where A01='ZT'"_s).toInt(), mineInZT ? myRows : theirRows);
    // suiMemo2 at its old left with suiMemo3 hidden (A07 0) marks this designer's save; left + 33
    // with A07 1 marks the other desk's.
    QCOMPARE(column(u"ZT"_s, u"A04"_s, u"suiMemo2"_s), mineInZT ? left : left + 33);
    QCOMPARE(column(u"ZT"_s, u"A07"_s, u"suiMemo3"_s), mineInZT ? 0 : 1);

    switch (choice) {
    case 0: // the other desk's template on screen, nothing left to save
        QCOMPARE(designer->element(u"suiMemo2"_s).left, left + 33);
        QVERIFY(designer->element(u"suiMemo3"_s).shown);
        QVERIFY(!designer->hasUnsavedChanges());
        break;
    case 1: // this design under the new name, listed, and the designer goes on with it
        QCOMPARE(designer->templateName(), u"我的快递"_s);
        QCOMPARE(scalar(u"select count(*) from kdd where A01='我的快递'"_s).toInt(), 1);
        QCOMPARE(scalar(u"select count(*) from setup where A01='我的快递'"_s).toInt(), myRows);
        QCOMPARE(column(u"我的快递"_s, u"A04"_s, u"suiMemo2"_s), left);
        QCOMPARE(column(u"我的快递"_s, u"A07"_s, u"suiMemo3"_s), 0);
        QVERIFY(!designer->hasUnsavedChanges());
        break;
    case 2:
        QCOMPARE(scalar(u"select A04 from kdd where A01='ZT'"_s).toString(), Desk::name());
        QVERIFY(!designer->hasUnsavedChanges());
        break;
    default:
        // Cancel saves nothing, so the change remains and there is no second save to check.
        QVERIFY(designer->hasUnsavedChanges());
        return;
    }
    // The version now in force is this designer's: the next save asks nothing.
    designer->setElementShown(u"suiMemo4"_s, false);
    designer->button(u"saveButton"_s)->click();
    QCOMPARE(dialogs.count(u"choose"_s), 1);
    QCOMPARE(column(designer->templateName(), u"A07"_s, u"suiMemo4"_s), 0);
}

ZT_TEST(TestDesigner)
#include "tst_designer.moc"
