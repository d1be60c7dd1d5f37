#include "DataGrid.h"
#include "Fonts.h"
#include "PrintOutput.h"
#include "QueryFixture.h"
#include "QueryStore.h"
#include "RecordPrinting.h"
#include "SettingsStore.h"

#include "PrintedPdf.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QStringList kReceivers{u"张三"_s, u"李四"_s, u"王五"_s, u"赵六"_s, u"孙七"_s}; // serials 1 to 5

// Records of this month; the result lists them newest first: (孙七,) 赵六, 王五, 李四, 张三.
void seedRecords(int count = 4)
{
    for (int index = 0; index < count; ++index) {
        seedRecord({{u"A00"_s, index + 1},
                    {u"A16"_s, kReceivers[index]},
                    {u"A09"_s, u"顺达公司"_s},
                    {u"A01"_s, u"北京市海淀区%1号"_s.arg(index + 1)},
                    {u"A12"_s, u"2026-12-0%1"_s.arg(index + 1)},
                    {u"A19"_s, u"70%1"_s.arg(index + 1)}});
    }
}

QAction* templateItem(WaybillQueryWindow* form, const QString& name)
{
    for (QAction* item : form->templateItems()) {
        if (RecordPrinting::templateName(item) == name)
            return item;
    }
    return nullptr;
}

void doubleClickRow(DataGrid* grid, int row)
{
    const QRect cell =
        grid->visualRect(grid->gridModel()->index(row, grid->horizontalHeader()->logicalIndex(0)));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// The folder the PDF files of printing go to.
QDir folder(const QueryFixture& f)
{
    return QDir(f.folder.file(u"pdf"_s));
}

// The receiver names found on each page of the file, in order.
QStringList receiversOnPages(const QString& file)
{
    QStringList names;
    for (const PdfText::Page& page : PdfText::read(file)) {
        QString name;
        for (const QString& receiver : kReceivers) {
            if (page.find(receiver))
                name = receiver;
        }
        names << (name.isEmpty() ? u"?"_s : name);
    }
    return names;
}

// The serial in the receiver's name (收货<serial>) on each page of the file, in order.
QStringList numbersOnPages(const QString& file)
{
    QStringList numbers;
    for (const PdfText::Page& page : PdfText::read(file)) {
        const QStringList words = page.texts();
        const auto receiver = std::find_if(words.cbegin(), words.cend(),
                                           [](const QString& word) { return word.startsWith(u"收货"_s); });
        numbers << (receiver == words.cend() ? QString() : receiver->mid(2));
    }
    return numbers;
}

// Records 1 to count, each receiver named after its serial, spread over the first ten days of
// the month the query searches.
void seedNumbered(int count)
{
    Db::Transaction transaction;
    for (int serial = 1; serial <= count; ++serial)
        seedDated(serial, u"收货%1"_s.arg(serial), QDate(2026, 12, 1 + serial % 10));
    transaction.commit();
}

} // namespace

// Printing every marked record of the result with one template: one job of one page per
// record, newest first, its progress and 取消, the preview and the log.
class TestBatchPrinting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Fonts::install(); }
    void printsTheMarkedRows_data();
    void printsTheMarkedRows();
    void nothingToPrintWithoutResult();
    void fieldsOffThePaperAskOnceForTheBatch_data();
    void fieldsOffThePaperAskOnceForTheBatch();
    void threeMarkedRecordsGiveOneFileOfThreePages();
    void previewShowsTheWholeBatch();
    void pdfChoiceFromTheMenu();
    void cancelAfterTwoPages();
    void failedJobLogsNothing();
    void recordsStoredOrDeletedMeanwhile_data();
    void recordsStoredOrDeletedMeanwhile();
    void longResultPrintsEveryMarkedRecordOnce();
    void recordsBelowTheListPrintPageByPage_data();
    void recordsBelowTheListPrintPageByPage();
    void printButtonOpensTheMenuMidScreen_data();
    void printButtonOpensTheMenuMidScreen();
    void rightClickOnTheGridOffersTheTemplates();
};

void TestBatchPrinting::printsTheMarkedRows_data()
{
    QTest::addColumn<QString>("marking"); // what the user does between the query and printing
    QTest::addColumn<bool>("preview");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("straight after the query, newest first")
        << u""_s << false << QStringList{u"赵六"_s, u"王五"_s, u"李四"_s, u"张三"_s};
    QTest::newRow("unmarked rows passed over")
        << u"unmark 1 and 3"_s << false << QStringList{u"赵六"_s, u"李四"_s};
    QTest::newRow("all unmarked") << u"unmark all"_s << false << QStringList{};
    QTest::newRow("all unmarked, one double-clicked")
        << u"unmark all, double-click 2"_s << false << QStringList{u"李四"_s};
    QTest::newRow("with preview") << u""_s << true << QStringList{u"赵六"_s, u"王五"_s, u"李四"_s, u"张三"_s};
}

void TestBatchPrinting::printsTheMarkedRows()
{
    QFETCH(QString, marking);
    QFETCH(bool, preview);
    QFETCH(QStringList, printed);
    QueryFixture f;
    PrintedPdf output;
    replaceTemplates({u"ZT"_s, u"顺丰"_s});
    seedRecords();
    QVERIFY(f.open());
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    DataGrid* grid = f.form->grid();
    if (marking == u"unmark 1 and 3"_s) {
        for (int row : {1, 3}) {
            grid->setCurrentRow(row);
            QTest::mouseClick(f.form->unmarkCurrentButton(), Qt::LeftButton);
        }
    } else if (marking.startsWith(u"unmark all"_s)) {
        QTest::mouseClick(f.form->unmarkAllButton(), Qt::LeftButton);
        if (marking.endsWith(u"double-click 2"_s))
            doubleClickRow(grid, 2);
    }
    if (preview)
        QTest::mouseClick(f.form->previewBox(), Qt::LeftButton);
    const QStringList marksBefore = storedMarks();
    grid->setCurrentRow(0);

    templateItem(f.form.get(), u"顺丰"_s)->trigger();

    QCOMPARE(receiversOnPages(output.file), printed);
    QCOMPARE(logTexts(), QStringList(printed.size(), u"快递单连续打印"_s));
    QCOMPARE(grid->currentRow(), 3);
    QCOMPARE(storedMarks(), marksBefore);
    // One preview for the whole batch; the progress only for more than a few pages.
    QCOMPARE(f.dialogs.count(u"preview"_s), preview && !printed.isEmpty() ? 1 : 0);
    QCOMPARE(f.dialogs.count(u"progress"_s), !preview && printed.size() > 3 ? 1 : 0);
    QCOMPARE(f.dialogs.texts(u"error"_s), QStringList());
}

void TestBatchPrinting::fieldsOffThePaperAskOnceForTheBatch_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("print anyway") << true;
    QTest::newRow("取消") << false;
}

void TestBatchPrinting::fieldsOffThePaperAskOnceForTheBatch()
{
    QFETCH(bool, answer);
    QueryFixture f;
    PrintedPdf output;
    replaceTemplates({u"ZT"_s, u"顺丰"_s});
    // The sender's address and the receiver's postcode below the bottom of the 127 mm paper.
    Db::exec(u"update setup set A03 = ? where A01 = ? and A02 in (?, ?)"_s,
             {470, u"顺丰"_s, u"suiMemo5"_s, u"SqhLabel1"_s});
    seedRecords();
    QVERIFY(f.open());
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    f.dialogs.answers.enqueue(answer);

    templateItem(f.form.get(), u"顺丰"_s)->trigger();

    const QStringList asked = f.dialogs.texts(u"question"_s);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().contains(u"发件人地址"_s) && asked.first().contains(u"收件人邮编"_s),
             qPrintable(asked.first()));
    QCOMPARE(receiversOnPages(output.file).size(), answer ? 4 : 0);
    QCOMPARE(logTexts().size(), answer ? 4 : 0);
}

void TestBatchPrinting::nothingToPrintWithoutResult()
{
    QueryFixture f;
    PrintedPdf output;
    seedDated(1, u"去年"_s, QDate(2025, 12, 1));
    QVERIFY(f.open());
    f.form->templateItems().value(0)->trigger();
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    f.form->templateItems().value(0)->trigger();
    QVERIFY(!QFileInfo::exists(output.file));
    QCOMPARE(logTexts(), QStringList());
}

void TestBatchPrinting::threeMarkedRecordsGiveOneFileOfThreePages()
{
    QueryFixture f;
    seedRecords();
    // The user's PDF setting: printing goes to PDF files in a folder of the program folder.
    QVERIFY(SettingsStore().write(QString::fromUtf16(PrintOutput::kSettingsKey),
                                  QString::fromUtf16(PrintOutput::kPdfFolderValue), u"pdf"_s));
    QVERIFY(f.open());
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    f.form->grid()->setCurrentRow(1);
    QTest::mouseClick(f.form->unmarkCurrentButton(), Qt::LeftButton);

    templateItem(f.form.get(), u"示例快递"_s)->trigger();
    QCOMPARE(f.dialogs.texts(u"error"_s), QStringList());

    QCOMPARE(folder(f).entryList({u"*.pdf"_s}, QDir::Files),
             QStringList{u"示例快递-20261211-103000-000.pdf"_s});
    QCOMPARE(receiversOnPages(folder(f).filePath(u"示例快递-20261211-103000-000.pdf"_s)),
             (QStringList{u"赵六"_s, u"李四"_s, u"张三"_s}));
    QCOMPARE(f.log.written, QStringList(3, u"快递单连续打印"_s));
    QCOMPARE(logTexts(), f.log.written);
    QCOMPARE(f.form->grid()->currentRow(), 3);
}

void TestBatchPrinting::previewShowsTheWholeBatch()
{
    QueryFixture f;
    seedRecords();
    // Were anything printed directly, it would land in this folder.
    QVERIFY(SettingsStore().write(QString::fromUtf16(PrintOutput::kSettingsKey),
                                  QString::fromUtf16(PrintOutput::kPdfFolderValue), u"pdf"_s));
    QTemporaryDir previewFolder;
    const QString previewed = previewFolder.filePath(u"preview.pdf"_s);
    f.dialogs.onPreview = [&](QPrinter& printer, const std::function<void(QPrinter*)>& paint) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(previewed);
        paint(&printer);
    };
    QVERIFY(f.open());
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    f.form->grid()->setCurrentRow(2);
    QTest::mouseClick(f.form->unmarkCurrentButton(), Qt::LeftButton);
    QTest::mouseClick(f.form->previewBox(), Qt::LeftButton);

    templateItem(f.form.get(), u"示例快递"_s)->trigger();

    QCOMPARE(f.dialogs.count(u"preview"_s), 1);
    QCOMPARE(receiversOnPages(previewed), (QStringList{u"赵六"_s, u"王五"_s, u"张三"_s}));
    QCOMPARE(folder(f).entryList({u"*.pdf"_s}, QDir::Files), QStringList());
    QCOMPARE(logTexts(), QStringList(3, u"快递单连续打印"_s));
}

void TestBatchPrinting::pdfChoiceFromTheMenu()
{
    QueryFixture f;
    NoPrinterInstalled noPrinter;
    OpenedUrls opened;
    seedRecords();
    QVERIFY(f.open());
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    f.form->grid()->setCurrentRow(1);
    QTest::mouseClick(f.form->unmarkCurrentButton(), Qt::LeftButton);
    QTemporaryDir elsewhere;

    // Checked through the menu, with the folder chosen in the dialog.
    QAction* pdf = f.form->pdfItem();
    QVERIFY(!pdf->isChecked());
    f.dialogs.fileNames.enqueue(elsewhere.path());
    pdf->trigger();
    QCOMPARE(f.dialogs.calls.constLast().kind, u"folder"_s);
    QVERIFY(pdf->isChecked());

    f.dialogs.actions.enqueue(true);
    templateItem(f.form.get(), u"示例快递"_s)->trigger();
    QCOMPARE(f.dialogs.count(u"error"_s), 0);
    const QStringList files = QDir(elsewhere.path()).entryList({u"示例快递-*.pdf"_s}, QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString file = QDir(elsewhere.path()).filePath(files.first());
    QCOMPARE(receiversOnPages(file), (QStringList{u"赵六"_s, u"李四"_s, u"张三"_s}));
    const RecordingDialogs::Call note = f.dialogs.calls.constLast();
    QCOMPARE(note.kind, u"action"_s);
    QCOMPARE(note.text, u"快递单已打印到 PDF 文件：\n%1"_s.arg(file));
    QCOMPARE(note.action, u"打开文件夹"_s);
    QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(elsewhere.path())});

    // Every window shares the setting: when another one changes it, the check follows as the
    // menu opens.
    PrintOutput::setPdfFolder(QString());
    Q_EMIT f.form->templateMenu()->aboutToShow();
    QVERIFY(!pdf->isChecked());
}

void TestBatchPrinting::cancelAfterTwoPages()
{
    QueryFixture f;
    PrintedPdf output;
    seedRecords(5);
    f.dialogs.cancelAfter = 2;
    QVERIFY(f.open());
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);

    templateItem(f.form.get(), u"示例快递"_s)->trigger();

    // The job ends after the second page with the two pages drawn, and only they are logged.
    QCOMPARE(receiversOnPages(output.file), (QStringList{u"孙七"_s, u"赵六"_s}));
    QCOMPARE(logTexts(), QStringList(2, u"快递单连续打印"_s));
    QCOMPARE(f.dialogs.progressTexts,
             (QStringList{u"正在打印 1 / 5"_s, u"正在打印 2 / 5"_s, u"正在打印 3 / 5"_s}));
    QCOMPARE(f.dialogs.texts(u"message"_s), QStringList{u"打印已取消: 已打印 2 张, 共 5 张。"_s});
}

void TestBatchPrinting::failedJobLogsNothing()
{
    QueryFixture f;
    QTemporaryDir dir;
    // A file where the PDF's folder should be: the job cannot start.
    QFile blocker(dir.filePath(u"blocker"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PrintOutput::setPdfFile(dir.filePath(u"blocker/printed.pdf"_s));
    seedRecords();
    QVERIFY(f.open());
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);

    templateItem(f.form.get(), u"示例快递"_s)->trigger();
    PrintOutput::setPdfFile(QString());

    QCOMPARE(f.dialogs.count(u"error"_s), 1);
    QVERIFY(f.dialogs.texts(u"error"_s).value(0).contains(u"printed.pdf"_s));
    QCOMPARE(logTexts(), QStringList());
}

void TestBatchPrinting::recordsStoredOrDeletedMeanwhile_data()
{
    QTest::addColumn<QList<int>>("deleted"); // serials another desk deletes after the query
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("notes");
    // 李四 (serial 2) is unmarked; 孙七 (5) is stored by the other desk after the query.
    QTest::newRow("stored only") << QList<int>{} << QStringList{u"赵六"_s, u"王五"_s, u"张三"_s}
                                 << QStringList();
    QTest::newRow("a marked and an unmarked one deleted")
        << QList<int>{3, 2} << QStringList{u"赵六"_s, u"张三"_s}
        << QStringList{u"1 条已被其他电脑删除，未打印"_s};
    QTest::newRow("the newest and the oldest deleted")
        << QList<int>{4, 1} << QStringList{u"王五"_s} << QStringList{u"2 条已被其他电脑删除，未打印"_s};
    QTest::newRow("all marked ones deleted")
        << QList<int>{4, 3, 1} << QStringList() << QStringList{u"3 条已被其他电脑删除，未打印"_s};
}

void TestBatchPrinting::recordsStoredOrDeletedMeanwhile()
{
    QFETCH(QList<int>, deleted);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, notes);
    QueryFixture f;
    PrintedPdf output;
    seedRecords(4);
    QVERIFY(f.open());
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    f.form->grid()->setCurrentRow(2);
    QTest::mouseClick(f.form->unmarkCurrentButton(), Qt::LeftButton);

    // Another desk stores a record the same criteria find and deletes some of those shown.
    {
        QSqlDatabase other = openOtherConnection(u"other desk"_s);
        QVERIFY(other.isOpen());
        QSqlQuery statement(other);
        QVERIFY(statement.exec(u"insert into kddinfo(A00, A16, A09, A12, A19) "
                               "values(5, '孙七', '顺达公司', '2026-12-05', '705')"_s));
        for (int serial : deleted)
            QVERIFY(statement.exec(u"delete from kddinfo where A00 = %1"_s.arg(serial)));
    }
    QSqlDatabase::removeDatabase(u"other desk"_s);

    templateItem(f.form.get(), u"示例快递"_s)->trigger();

    QCOMPARE(receiversOnPages(output.file), printed);
    QCOMPARE(logTexts(), QStringList(printed.size(), u"快递单连续打印"_s));
    QCOMPARE(f.dialogs.texts(u"message"_s), notes);
    QCOMPARE(f.dialogs.texts(u"error"_s), QStringList());
}

void TestBatchPrinting::longResultPrintsEveryMarkedRecordOnce()
{
    QueryFixture f;
    PrintedPdf output;
    // More records than the list reads at first, each with its serial as its barcode.
    constexpr int kRecords = 450;
    seedNumbered(kRecords);
    QVERIFY(f.open());
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    DataGrid* grid = f.form->grid();
    QVERIFY(grid->gridModel()->rowCount() < kRecords);
    const int firstRead = grid->gridModel()->rowCount();

    // Another desk stores two records and deletes two shown ones and two not read yet.
    {
        QSqlDatabase other = openOtherConnection(u"other desk"_s);
        QVERIFY(other.isOpen());
        QSqlQuery statement(other);
        for (int serial : {kRecords + 1, kRecords + 2})
            QVERIFY(statement.exec(u"insert into kddinfo(A00, A16, A09, A12, A19) "
                                   "values(%1, '新', '发货单位', '2026-12-05', '%1')"_s.arg(serial)));
        for (int serial : {kRecords, kRecords - 5, 100, 50})
            QVERIFY(statement.exec(u"delete from kddinfo where A00 = %1"_s.arg(serial)));
    }
    QSqlDatabase::removeDatabase(u"other desk"_s);
    // The list reads on as the user scrolls: each record once, none stored since.
    QSet<QString> listed;
    for (int row = 0; row < grid->rowCount(); ++row) {
        const QString serial = grid->text(row, u"A00"_s);
        QVERIFY2(!listed.contains(serial), qPrintable(serial));
        listed.insert(serial);
        QVERIFY(serial.toInt() <= kRecords);
    }
    for (int serial = 1; serial < kRecords - 5; ++serial)
        QVERIFY(serial == 100 || serial == 50 || listed.contains(QString::number(serial)));
    QVERIFY(firstRead > 0);

    templateItem(f.form.get(), u"示例快递"_s)->trigger();

    // Every marked record still there is printed once, newest first.
    const QStringList barcodes = numbersOnPages(output.file);
    QStringList expected;
    for (int serial = kRecords; serial >= 1; --serial) {
        if (serial != kRecords && serial != kRecords - 5 && serial != 100 && serial != 50)
            expected << QString::number(serial);
    }
    QCOMPARE(barcodes, expected);
    // The list had read the two newest deleted ones; those it had not are not counted.
    QCOMPARE(f.dialogs.texts(u"message"_s).size(), 1);
}

void TestBatchPrinting::recordsBelowTheListPrintPageByPage_data()
{
    QTest::addColumn<QList<int>>("deletedBefore"); // after the query, before the print
    QTest::addColumn<QList<int>>("deletedDuring"); // while the job prints its first pages
    QTest::newRow("none deleted") << QList<int>{} << QList<int>{};
    QTest::newRow("deleted before the print") << QList<int>{400, 201, 1} << QList<int>{};
    QTest::newRow("deleted while printing") << QList<int>{} << QList<int>{600, 300, 101, 2};
    QTest::newRow("both") << QList<int>{350} << QList<int>{349, 150};
}

// The records below the rows the list has read are read page by page as the job reaches them:
// each marked one printed once, newest first, across pages; one another desk deletes while the
// job runs is counted in the note.
void TestBatchPrinting::recordsBelowTheListPrintPageByPage()
{
    QFETCH(QList<int>, deletedBefore);
    QFETCH(QList<int>, deletedDuring);
    QueryFixture f;
    PrintedPdf output;
    constexpr int kRecords = 700;
    seedNumbered(kRecords);
    QVERIFY(f.open());
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    // The list has read only its first rows; the record of serial 500, among them, is unmarked.
    QVERIFY(f.form->grid()->gridModel()->rowCount() < 400);
    QueryStore::setMarks({500}, false);

    // On the server another desk deletes them. On the data file the list's unfinished read
    // keeps this connection on the file as it was at the query, so that a write here after
    // another connection's would fail: the records are deleted through this connection there.
    const auto deleteByOtherDesk = [](const QList<int>& serials) {
        if (!Db::onServer()) {
            for (int serial : serials)
                Db::exec(u"delete from kddinfo where A00 = ?"_s, {serial});
            return;
        }
        {
            QSqlDatabase other = openOtherConnection(u"other desk"_s);
            QVERIFY(other.isOpen());
            QSqlQuery statement(other);
            for (int serial : serials)
                QVERIFY(statement.exec(u"delete from kddinfo where A00 = %1"_s.arg(serial)));
        }
        QSqlDatabase::removeDatabase(u"other desk"_s);
    };
    deleteByOtherDesk(deletedBefore);
    // The job has started (its records counted), no page read yet.
    f.dialogs.onProgress = [&](int done) {
        if (done == 0)
            deleteByOtherDesk(deletedDuring);
    };

    templateItem(f.form.get(), u"示例快递"_s)->trigger();
    f.dialogs.onProgress = {};
    QCOMPARE(f.dialogs.texts(u"error"_s).join(u'|'), QString());

    const QStringList barcodes = numbersOnPages(output.file);
    QStringList expected;
    for (int serial = kRecords; serial >= 1; --serial) {
        if (serial != 500 && !deletedBefore.contains(serial) && !deletedDuring.contains(serial))
            expected << QString::number(serial);
    }
    QCOMPARE(barcodes, expected);
    QCOMPARE(logTexts(), QStringList(expected.size(), u"快递单连续打印"_s));
    // Records the list never showed and that were gone before the print are not counted.
    const QStringList notes = deletedDuring.isEmpty()
                                  ? QStringList()
                                  : QStringList{u"%1 条已被其他电脑删除，未打印"_s.arg(deletedDuring.size())};
    QCOMPARE(f.dialogs.texts(u"message"_s), notes);
}

void TestBatchPrinting::printButtonOpensTheMenuMidScreen_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left button") << Qt::LeftButton;
    QTest::newRow("right button") << Qt::RightButton;
    QTest::newRow("middle button") << Qt::MiddleButton;
}

void TestBatchPrinting::printButtonOpensTheMenuMidScreen()
{
    QFETCH(Qt::MouseButton, button);
    QueryFixture f;
    PrintedPdf output;
    replaceTemplates({u"ZT"_s});
    seedRecords();
    QVERIFY(f.open());
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QMenu* shown = nullptr;
    QPoint shownAt;
    whenPopup([&](QMenu* menu) {
        shown = menu;
        shownAt = menu->pos();
        choose(menu, f.form->templateItems().value(0));
    });
    QTest::mousePress(f.form->printButton(), button);
    QTest::mouseRelease(f.form->printButton(), button);

    QCOMPARE(shown, f.form->templateMenu());
    QCOMPARE(shownAt, QPoint(screen.width() / 2 - 50, screen.height() / 2 - 30));
    QCOMPARE(receiversOnPages(output.file), (QStringList{u"赵六"_s, u"王五"_s, u"李四"_s, u"张三"_s}));
}

void TestBatchPrinting::rightClickOnTheGridOffersTheTemplates()
{
    QueryFixture f;
    PrintedPdf output;
    replaceTemplates({u"ZT"_s});
    seedRecords();
    QVERIFY(f.open());
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    DataGrid* grid = f.form->grid();
    QMenu* shown = nullptr;
    whenPopup([&](QMenu* menu) {
        shown = menu;
        choose(menu, f.form->templateItems().value(0));
    });
    const QPoint point =
        grid->visualRect(grid->gridModel()->index(2, grid->currentIndex().column())).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, grid->viewport()->mapToGlobal(point));
    QApplication::sendEvent(grid->viewport(), &event);

    QCOMPARE(shown, f.form->templateMenu());
    // The whole marked result is printed, not only the row clicked.
    QCOMPARE(PdfText::read(output.file).size(), 4);
}

ZT_TEST(TestBatchPrinting)
#include "tst_batchprinting.moc"
