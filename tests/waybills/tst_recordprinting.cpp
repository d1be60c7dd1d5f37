/*
 * Tests printing a waybill from the entry form: the record menu lists the stored templates, then
 * the PDF choice, a separator, fetch and, last, locate, and triggering a template item prints a
 * record. Output is captured by PrintedPdf and read back as page text through PdfText. The
 * fixture's recording dialogs take answers, folder names and action choices that are queued before
 * the trigger, and they log every dialog shown. Templates and records are set up before f.open()
 * so the form starts with them. Other tests cover fields placed off the paper, a missing printer
 * falling back to PDF, a refused log row, and the screen-centred point where the print button
 * opens the menu.
 */
#include "DataGrid.h"
#include "EntryFixture.h"
#include "PrintOutput.h"
#include "PrintedPdf.h"
#include "RecordPrinting.h"
#include "TemplateStore.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Empties only kdd and adds the names in the given order, which is the oldest-first order the menu
// is expected to show.
void replaceTemplates(const QStringList& namesOldestFirst)
{
    // The rows of "ZT" stay: each other template is made as a copy of them, as a new template
    // is (a template without rows is one another desk emptied, and is not printed).
    Db::exec(u"delete from kdd"_s);
    for (const QString& name : namesOldestFirst) {
        // ZT's setup rows were never deleted, so reinserting its kdd row with an empty A02
        // restores it; callers list ZT first so that it exists before the other names are created.
        if (name == u"ZT"_s)
            Db::exec(u"insert into kdd(A01, A02) values(?, '')"_s, {name});
        else
            TemplateStore::create(name, QString());
    }
}

// Right-clicks a row of the list; the record menu that opens is handed to action.
void rightClickRow(DataGrid* grid, int row, std::function<void(QMenu*)> action)
{
    // The handler is registered before the event is sent, so it is already in place when the menu
    // pops up.
    whenPopup(std::move(action));
    // The point is the centre of the cell in the requested row and the current column, so the
    // click lands on that row whichever column is current; the event carries both the viewport
    // point and its global position.
    const QPoint point =
        grid->visualRect(grid->gridModel()->index(row, grid->currentIndex().column())).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, grid->viewport()->mapToGlobal(point));
    QApplication::sendEvent(grid->viewport(), &event);
}

// Finds an item by the template name it carries, not by its shown text, which is indented and has
// its ampersands doubled; nullptr when no item matches.
QAction* templateItem(QMenu* menu, const QString& name)
{
    for (QAction* item : menu->actions()) {
        if (!item->isSeparator() && RecordPrinting::templateName(item) == name)
            return item;
    }
    return nullptr;
}

} // namespace

class TestRecordPrinting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void templateItems_data();
    void templateItems();
    void printsTheCurrentRecord_data();
    void printsTheCurrentRecord();
    void rightClickPrintsTheRowClicked();
    void fieldsOffThePaperAskFirst_data();
    void fieldsOffThePaperAskFirst();
    void nothingToPrintOnAnEmptyList();
    void refusedLogRowAfterPrintingIsShown();
    void pdfChoiceFromTheMenu_data();
    void pdfChoiceFromTheMenu();
    void noPrinterOffersPdf_data();
    void noPrinterOffersPdf();
    void printButtonOpensTheMenuMidScreen_data();
    void printButtonOpensTheMenuMidScreen();
    void menuPoint_data();
    void menuPoint();
};

// Names come back in stored order, trimmed, with ampersands exactly as typed; with no templates,
// the PDF choice is the first item.
void TestRecordPrinting::templateItems_data()
{
    QTest::addColumn<QStringList>("stored"); // oldest first
    QTest::addColumn<QStringList>("names");  // as the menu gives them back, from the top
    QTest::newRow("oldest first") << QStringList{u"顺丰"_s, u"EMS"_s, u"圆通"_s}
                                  << QStringList{u"顺丰"_s, u"EMS"_s, u"圆通"_s};
    QTest::newRow("blanks around a name trimmed")
        << QStringList{u"  申通 "_s, u"中通"_s} << QStringList{u"申通"_s, u"中通"_s};
    QTest::newRow("ampersands read back as typed")
        << QStringList{u"A&B"_s, u"&&C"_s} << QStringList{u"A&B"_s, u"&&C"_s};
    QTest::newRow("no templates") << QStringList{} << QStringList{};
}

void TestRecordPrinting::templateItems()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, names);
    EntryFixture f;
    replaceTemplates(stored);
    QVERIFY(f.open());

    const QList<QAction*> actions = f.form->recordMenu()->actions();
    QStringList read;
    // Only the first names.size() items are template items; each is indented by four blanks and
    // gives its name back through templateName().
    for (const QAction* item : actions.mid(0, names.size())) {
        QVERIFY(!item->isSeparator());
        QVERIFY(item->text().startsWith(u"    "_s));
        read << RecordPrinting::templateName(item);
    }
    QCOMPARE(read, names);
    // The PDF choice sits right below the templates.
    QCOMPARE(actions.value(names.size()), f.form->pdfItem());
    QCOMPARE(f.form->pdfItem()->text(), u"打印到 PDF 文件"_s);
    QVERIFY(f.form->pdfItem()->isCheckable());
    QVERIFY(actions.value(names.size() + 1)->isSeparator());
    QCOMPARE(actions.value(names.size() + 2), f.form->fetchAction());
    QCOMPARE(actions.last(), f.form->locateAction());
    // What the menu shows is the name as typed: no character became an accelerator mark.
    for (qsizetype index = 0; index < names.size(); ++index) {
        QString shown = actions[index]->text();
        QCOMPARE(shown.replace(u"&&"_s, u"&"_s), u"    "_s + names[index]);
    }
}

void TestRecordPrinting::printsTheCurrentRecord_data()
{
    QTest::addColumn<bool>("preview");
    QTest::newRow("print") << false;
    QTest::newRow("preview") << true;
}

void TestRecordPrinting::printsTheCurrentRecord()
{
    QFETCH(bool, preview);
    EntryFixture f;
    PrintedPdf output;
    replaceTemplates({u"ZT"_s, u"顺丰"_s});
    // The record is saved on the day before the print date, so the page must carry 2024-03-04, the
    // saved date, and not the day of printing.
    const QDate today(2024, 3, 5);
    setToday(today.addDays(-1));
    QVERIFY(f.open());
    // Saved yesterday, every input holding its column's name between blanks.
    const QStringList columns{u"A01"_s, u"A02"_s, u"A03"_s, u"A04"_s, u"A05"_s, u"A06"_s, u"A07"_s, u"A08"_s,
                              u"A09"_s, u"A10"_s, u"A11"_s, u"A17"_s, u"A18"_s, u"B1"_s,  u"B2"_s,  u"B3"_s};
    // Every input gets its column name with blanks around it; the page is searched for the bare
    // names, so printing trims the record's texts.
    for (const QString& column : columns)
        f.form->edit(column)->setText(u" "_s + column + u" "_s);
    f.form->edit(u"A16"_s)->setText(u"收货单位"_s);
    QTest::mouseClick(f.form->saveButton(), Qt::LeftButton);
    setToday(today);
    // Clicking the box turns preview on, so the print goes through exactly one preview dialog.
    if (preview)
        QTest::mouseClick(f.form->previewBox(), Qt::LeftButton);

    f.form->grid()->setFocus();
    // Item 1 is the second template stored, not ZT.
    f.form->templateItems().value(1)->trigger();

    // A job of one page, from the preview when it is on, with the record's texts trimmed.
    QVERIFY2(f.dialogs.texts(u"error"_s).isEmpty(), qPrintable(f.dialogs.texts(u"error"_s).join(u'\n')));
    // A single record opens no progress dialog and yields one page.
    QCOMPARE(f.dialogs.count(u"preview"_s), preview ? 1 : 0);
    QCOMPARE(f.dialogs.count(u"progress"_s), 0);
    const QList<PdfText::Page> pages = output.pages();
    QCOMPARE(pages.size(), 1);
    for (const QString& text : columns + QStringList{u"收货单位"_s, u"2024-03-04"_s})
        QVERIFY2(pages.first().find(text), qPrintable(text));
    // One print writes exactly one log row.
    QCOMPARE(logTexts(), QStringList{u"快递单打印"_s});
}

void TestRecordPrinting::fieldsOffThePaperAskFirst_data()
{
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("answer"); // to the question; nothing is asked before a preview
    QTest::newRow("print anyway") << false << true;
    QTest::newRow("取消") << false << false;
    QTest::newRow("preview shows the page") << true << false;
}

void TestRecordPrinting::fieldsOffThePaperAskFirst()
{
    QFETCH(bool, preview);
    QFETCH(bool, answer);
    EntryFixture f;
    PrintedPdf output;
    replaceTemplates({u"ZT"_s, u"顺丰"_s});
    // The receiver's name moved past the right edge of the 230 mm paper.
    Db::exec(u"update setup set A04 = ? where A01 = ? and A02 = ?"_s, {900, u"顺丰"_s, u"suiMemo2"_s});
    QVERIFY(f.open());
    f.form->edit(u"A16"_s)->setText(u"收货单位"_s);
    QTest::mouseClick(f.form->saveButton(), Qt::LeftButton);
    if (preview)
        QTest::mouseClick(f.form->previewBox(), Qt::LeftButton);
    // The answer is queued in every row; in preview mode it is never taken, since nothing is
    // asked.
    f.dialogs.answers.enqueue(answer);

    f.form->grid()->setFocus();
    f.form->templateItems().value(1)->trigger();

    const QStringList asked = f.dialogs.texts(u"question"_s);
    QCOMPARE(asked.size(), preview ? 0 : 1);
    // The question names the field by its label, not by its key suiMemo2.
    if (!preview)
        QVERIFY2(asked.first().contains(u"以下字段超出纸张范围"_s) && asked.first().contains(u"收件人姓名"_s),
                 qPrintable(asked.first()));
    // A page and a log row appear in preview mode or after a yes; a no prints nothing and logs
    // nothing.
    const bool printed = preview || answer;
    QCOMPARE(output.pages().size(), printed ? 1 : 0);
    QCOMPARE(logTexts(), printed ? QStringList{u"快递单打印"_s} : QStringList());
}

void TestRecordPrinting::rightClickPrintsTheRowClicked()
{
    EntryFixture f;
    PrintedPdf output;
    replaceTemplates({u"ZT"_s});
    // The four records are seeded in order, and row 2 turns out to hold 二, so the list shows the
    // newest first: 四, 三, 二, 一.
    for (const QString& name : {u"一"_s, u"二"_s, u"三"_s, u"四"_s})
        seedRecord({{u"A16"_s, name}});
    QVERIFY(f.open());
    QCOMPARE(f.form->grid()->currentRow(), 0);

    rightClickRow(f.form->grid(), 2, [](QMenu* menu) { choose(menu, templateItem(menu, u"ZT"_s)); });
    const QList<PdfText::Page> pages = output.pages();
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages.first().find(u"二"_s));
    // The right-click also moves the current row to the row that was clicked.
    QCOMPARE(f.form->grid()->currentRow(), 2);
    QCOMPARE(logTexts(), QStringList{u"快递单打印"_s});
}

void TestRecordPrinting::nothingToPrintOnAnEmptyList()
{
    EntryFixture f;
    PrintedPdf output;
    replaceTemplates({u"ZT"_s});
    QVERIFY(f.open());
    // With an empty list the item prints nothing: no PDF file appears and no log row is written.
    f.form->templateItems().value(0)->trigger();
    QVERIFY(!QFileInfo::exists(output.file));
    QCOMPARE(logTexts(), QStringList());
}

void TestRecordPrinting::refusedLogRowAfterPrintingIsShown()
{
    EntryFixture f;
    PrintedPdf output;
    replaceTemplates({u"ZT"_s});
    seedRecord({{u"A16"_s, u"收货人"_s}});
    QVERIFY(f.open());
    // From here on log rows are refused, and the returned text is what the shown error must
    // contain.
    const QString refusal = refuseLogRows();
    // Chosen from the record menu as a user does, so the row is written inside a handler.
    rightClickRow(f.form->grid(), 0, [](QMenu* menu) { choose(menu, templateItem(menu, u"ZT"_s)); });
    // The page still prints; the refusal only adds one error dialog, the form stays open, and no
    // log row is kept.
    QCOMPARE(output.pages().size(), 1);
    const QStringList errors = f.dialogs.texts(u"error"_s);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(refusal), qPrintable(errors.first()));
    QVERIFY(f.form->isVisible());
    QCOMPARE(logTexts(), QStringList());
}

void TestRecordPrinting::pdfChoiceFromTheMenu_data()
{
    QTest::addColumn<bool>("openFolder"); // the user presses 打开文件夹 in the closing note
    QTest::newRow("note confirmed") << false;
    QTest::newRow("folder opened") << true;
}

void TestRecordPrinting::pdfChoiceFromTheMenu()
{
    QFETCH(bool, openFolder);
    EntryFixture f;
    // With no printer present, a PDF file in the folder can come only from the PDF choice;
    // OpenedUrls records URLs instead of opening them.
    NoPrinterInstalled noPrinter;
    OpenedUrls opened;
    replaceTemplates({u"ZT"_s});
    seedRecord({{u"A16"_s, u"张三"_s}});
    QVERIFY(f.open());
    QTemporaryDir elsewhere;
    // The chosen folder's name holds a blank and Chinese characters, which must reach pdfFolder()
    // unchanged.
    const QString chosen = elsewhere.filePath(u"快递单 PDF"_s);
    QVERIFY(QDir().mkpath(chosen));

    // Checking the item asks for the folder.
    QAction* pdf = f.form->pdfItem();
    QVERIFY(!pdf->isChecked());
    // The name is queued before the trigger because checking the item opens the folder dialog
    // straight away, and that dialog takes the next queued name.
    f.dialogs.fileNames.enqueue(chosen);
    pdf->trigger();
    QCOMPARE(f.dialogs.calls.constLast().kind, u"folder"_s);
    QVERIFY(pdf->isChecked());
    QCOMPARE(PrintOutput::pdfFolder(), chosen);

    // A print goes into the folder and says where, with the button that opens it.
    f.dialogs.actions.enqueue(openFolder);
    f.form->templateItems().value(0)->trigger();
    // File names begin with the template name and a dash, and exactly one file is written per
    // print.
    const QStringList files = QDir(chosen).entryList({u"ZT-*.pdf"_s}, QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString file = QDir(chosen).filePath(files.first());
    QVERIFY(PdfText::read(file).value(0).find(u"张三"_s));
    QCOMPARE(f.dialogs.count(u"error"_s), 0);
    const RecordingDialogs::Call note = f.dialogs.calls.constLast();
    QCOMPARE(note.kind, u"action"_s);
    // The closing note puts the full file path after a line break; its button opens the folder,
    // not the file.
    QCOMPARE(note.text, u"快递单已打印到 PDF 文件：\n%1"_s.arg(file));
    QCOMPARE(note.action, u"打开文件夹"_s);
    QCOMPARE(opened.urls, openFolder ? QList<QUrl>{QUrl::fromLocalFile(chosen)} : QList<QUrl>());
    QCOMPARE(logTexts(), QStringList{u"快递单打印"_s});

    // Unchecking sends printing back to the printer.
    pdf->trigger();
    QVERIFY(!pdf->isChecked());
    QCOMPARE(PrintOutput::pdfFolder(), QString());
}

void TestRecordPrinting::noPrinterOffersPdf_data()
{
    QTest::addColumn<bool>("offerTaken");   // 打印到 PDF 文件 pressed in the error box
    QTest::addColumn<bool>("folderChosen"); // then a folder chosen
    QTest::newRow("offer taken") << true << true;
    QTest::newRow("folder dialog cancelled") << true << false;
    QTest::newRow("offer declined") << false << false;
}

void TestRecordPrinting::noPrinterOffersPdf()
{
    QFETCH(bool, offerTaken);
    QFETCH(bool, folderChosen);
    EntryFixture f;
    NoPrinterInstalled noPrinter;
    replaceTemplates({u"ZT"_s});
    seedRecord({{u"A16"_s, u"张三"_s}});
    QVERIFY(f.open());
    QTemporaryDir elsewhere;
    // The first queued action answers the offer in the error box; when no folder name is queued
    // the folder dialog returns none, which is the cancelled case.
    f.dialogs.actions.enqueue(offerTaken);
    if (folderChosen)
        f.dialogs.fileNames.enqueue(elsewhere.path());

    f.form->templateItems().value(0)->trigger();

    // The first dialog is the offer itself, with a critical icon and the PDF button; no plain
    // error dialog appears in any row.
    const RecordingDialogs::Call offer = f.dialogs.calls.constFirst();
    QCOMPARE(offer.kind, u"action"_s);
    QCOMPARE(offer.icon, Dialogs::Icon::Critical);
    QVERIFY2(offer.text.startsWith(u"没有找到默认打印机"_s), qPrintable(offer.text));
    QCOMPARE(offer.action, u"打印到 PDF 文件"_s);
    QCOMPARE(f.dialogs.count(u"folder"_s), offerTaken ? 1 : 0);
    QCOMPARE(f.dialogs.count(u"error"_s), 0);
    const QStringList files = QDir(elsewhere.path()).entryList({u"*.pdf"_s}, QDir::Files);
    QCOMPARE(files.size(), folderChosen ? 1 : 0);
    // Only a chosen folder becomes the PDF folder and yields a file and a log row; cancelling or
    // declining leaves the setting empty and prints nothing.
    QCOMPARE(PrintOutput::pdfFolder(), folderChosen ? elsewhere.path() : QString());
    QCOMPARE(logTexts(), folderChosen ? QStringList{u"快递单打印"_s} : QStringList());
    if (folderChosen)
        QCOMPARE(f.dialogs.calls.constLast().text,
                 u"快递单已打印到 PDF 文件：\n%1"_s.arg(QDir(elsewhere.path()).filePath(files.first())));
}

void TestRecordPrinting::printButtonOpensTheMenuMidScreen_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left button") << Qt::LeftButton;
    QTest::newRow("right button") << Qt::RightButton;
    QTest::newRow("middle button") << Qt::MiddleButton;
}

void TestRecordPrinting::printButtonOpensTheMenuMidScreen()
{
    QFETCH(Qt::MouseButton, button);
    EntryFixture f;
    for (const QString& name : {u"一"_s, u"二"_s, u"三"_s})
        seedRecord({{u"A16"_s, name}});
    QVERIFY(f.open());
    // With the list newest first, row 1 holds 二; choosing delete from the menu then removes it,
    // leaving 三 and 一.
    f.form->grid()->setCurrentRow(1);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QPoint shownAt;
    QMenu* shown = nullptr;
    // The handler records which menu opened and where it was placed, then chooses delete, which
    // acts on the current record.
    whenPopup([&](QMenu* menu) {
        shown = menu;
        shownAt = menu->pos();
        choose(menu, f.form->deleteAction());
    });
    // Any of the three mouse buttons opens the record menu once it is pressed and released.
    QTest::mousePress(f.form->printButton(), button);
    QTest::mouseRelease(f.form->printButton(), button);

    QCOMPARE(shown, f.form->recordMenu());
    // The menu's top-left corner sits 50 pixels left of and 30 above the screen centre, wherever
    // the button is.
    QCOMPARE(shownAt, QPoint(screen.width() / 2 - 50, screen.height() / 2 - 30));
    QCOMPARE(rows(u"select A16 from kddinfo order by A00 desc"_s),
             (QList<QStringList>{{u"三"_s}, {u"一"_s}}));
}

void TestRecordPrinting::menuPoint_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("point");
    // Worked numbers: 1024x768 gives 512 - 50 = 462 and 384 - 30 = 354; for 1366x767 the integer
    // division 767 / 2 = 383 gives 353.
    QTest::newRow("1024x768") << QSize(1024, 768) << QPoint(462, 354);
    QTest::newRow("odd sizes divide down") << QSize(1366, 767) << QPoint(633, 353);
    QTest::newRow("800x600") << QSize(800, 600) << QPoint(350, 270);
}

void TestRecordPrinting::menuPoint()
{
    QFETCH(QSize, screen);
    QFETCH(QPoint, point);
    // menuPoint() depends only on the screen size, so it is checked without opening a form.
    QCOMPARE(RecordPrinting::menuPoint(screen), point);
}

ZT_TEST(TestRecordPrinting)
#include "tst_recordprinting.moc"
