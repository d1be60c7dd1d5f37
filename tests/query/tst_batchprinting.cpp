#include "DataGrid.h"
#include "Fonts.h"
#include "PrintOutput.h"
#include "QueryFixture.h"
#include "RecordPrinting.h"
#include "SettingsStore.h"

#include "PdfText.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

const QStringList kReceivers{u"张三"_s, u"李四"_s, u"王五"_s, u"赵六"_s}; // serials 1 to 4

// Four records of this month; the result lists them newest first: 赵六, 王五, 李四, 张三.
void seedFour()
{
    for (int index = 0; index < kReceivers.size(); ++index) {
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

QStringList receiversOf(const QList<PrintRequest>& requests)
{
    QStringList names;
    for (const PrintRequest& request : requests)
        names << request.Texts.value(16);
    return names;
}

// The receiver names found on each page of the files, in order.
QStringList receiversOnPages(const QStringList& files)
{
    QStringList names;
    for (const QString& file : files) {
        for (const PdfText::Page& page : PdfText::read(file)) {
            QString name;
            for (const QString& receiver : kReceivers) {
                if (page.find(receiver))
                    name = receiver;
            }
            names << (name.isEmpty() ? u"?"_s : name);
        }
    }
    return names;
}

// Closes a designer that fails to close by itself, so that a fault ends the test instead of
// hanging it; says whether it had to.
struct Watchdog {
    QTimer timer;
    bool fired = false;
    Watchdog()
    {
        timer.setInterval(15000);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            fired = true;
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (modal->objectName() == u"TemplateDesigner"_s)
                    modal->close();
            }
        });
        timer.start();
    }
};

} // namespace

// Printing every marked record of the result with one template: which records are handed to
// the designer and in what order, the log, and the pages and previews the designer produces.
class TestBatchPrinting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Fonts::install(); }
    void printsTheMarkedRows_data();
    void printsTheMarkedRows();
    void nothingToPrintWithoutResult();
    void threeMarkedRecordsGiveThreePages();
    void threeMarkedRecordsGiveThreePreviews();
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
    replaceTemplates({u"ZT"_s, u" 顺丰 "_s});
    seedFour();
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

    QCOMPARE(receiversOf(f.designed), printed);
    for (const PrintRequest& request : std::as_const(f.designed)) {
        QCOMPARE(request.Texts.value(0), u"顺丰"_s);
        QVERIFY(request.PrintMode);
        QCOMPARE(request.PreviewWanted, preview);
        const qsizetype serial = kReceivers.indexOf(request.Texts.value(16)) + 1;
        QCOMPARE(request.Texts.value(1), u"北京市海淀区%1号"_s.arg(serial));
        QCOMPARE(request.Texts.value(9), u"顺达公司"_s);
        QCOMPARE(request.Texts.value(12), u"2026-12-0%1"_s.arg(serial));
    }
    QCOMPARE(logTexts(), QStringList(printed.size(), u"快递单连续打印"_s));
    QCOMPARE(grid->currentRow(), 3);
    QCOMPARE(storedMarks(), marksBefore);
    QCOMPARE(f.dialogs.calls.size(), 0);
}

void TestBatchPrinting::nothingToPrintWithoutResult()
{
    QueryFixture f;
    seedDated(1, u"去年"_s, QDate(2025, 12, 1));
    QVERIFY(f.open());
    f.form->templateItems().value(0)->trigger();
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    f.form->templateItems().value(0)->trigger();
    QVERIFY(f.designed.isEmpty());
    QVERIFY(!f.request.PrintMode);
    QCOMPARE(logTexts(), QStringList());
}

void TestBatchPrinting::threeMarkedRecordsGiveThreePages()
{
    QueryFixture f;
    seedFour();
    // Printing goes to PDF files in a folder of the program folder, one file per job.
    QVERIFY(SettingsStore().write(QString::fromUtf16(PrintOutput::kSettingsKey),
                                  QString::fromUtf16(PrintOutput::kPdfFolderValue), u"pdf"_s));
    QVERIFY(f.open(true));
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    f.form->grid()->setCurrentRow(1);
    QTest::mouseClick(f.form->unmarkCurrentButton(), Qt::LeftButton);

    Watchdog watchdog;
    templateItem(f.form.get(), u"示例快递"_s)->trigger();
    QVERIFY2(!watchdog.fired, "a designer did not close by itself");
    QCOMPARE(f.dialogs.texts(u"error"_s), QStringList());

    // The clock stands still, so the three jobs share a time stamp and are numbered in order.
    const QString stem = folder(f).filePath(u"示例快递-20261211-103000-000"_s);
    const QStringList files{stem + u".pdf"_s, stem + u"-2.pdf"_s, stem + u"-3.pdf"_s};
    QCOMPARE(QDir(folder(f).path()).entryList({u"*.pdf"_s}, QDir::Files).size(), 3);
    QCOMPARE(receiversOnPages(files), (QStringList{u"赵六"_s, u"李四"_s, u"张三"_s}));
    QCOMPARE(f.log.written, QStringList(3, u"快递单连续打印"_s));
    QCOMPARE(logTexts(), f.log.written);
    QCOMPARE(f.form->grid()->currentRow(), 3);
}

void TestBatchPrinting::threeMarkedRecordsGiveThreePreviews()
{
    QueryFixture f;
    seedFour();
    // Were anything printed directly, it would land in this folder.
    QVERIFY(SettingsStore().write(QString::fromUtf16(PrintOutput::kSettingsKey),
                                  QString::fromUtf16(PrintOutput::kPdfFolderValue), u"pdf"_s));
    QTemporaryDir previewFolder;
    QStringList previews;
    f.dialogs.onPreview = [&](QPrinter& printer, const std::function<void(QPrinter*)>& paint) {
        previews << previewFolder.filePath(u"preview%1.pdf"_s.arg(previews.size() + 1));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(previews.last());
        paint(&printer);
    };
    QVERIFY(f.open(true));
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    f.form->grid()->setCurrentRow(2);
    QTest::mouseClick(f.form->unmarkCurrentButton(), Qt::LeftButton);
    QTest::mouseClick(f.form->previewBox(), Qt::LeftButton);

    Watchdog watchdog;
    templateItem(f.form.get(), u"示例快递"_s)->trigger();
    QVERIFY2(!watchdog.fired, "a designer did not close by itself");

    QCOMPARE(f.dialogs.count(u"preview"_s), 3);
    QCOMPARE(receiversOnPages(previews), (QStringList{u"赵六"_s, u"王五"_s, u"张三"_s}));
    QCOMPARE(QDir(folder(f).path()).entryList({u"*.pdf"_s}, QDir::Files), QStringList());
    QCOMPARE(logTexts(), QStringList(3, u"快递单连续打印"_s));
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
    replaceTemplates({u"ZT"_s});
    seedFour();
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
    QCOMPARE(receiversOf(f.designed), (QStringList{u"赵六"_s, u"王五"_s, u"李四"_s, u"张三"_s}));
}

void TestBatchPrinting::rightClickOnTheGridOffersTheTemplates()
{
    QueryFixture f;
    replaceTemplates({u"ZT"_s});
    seedFour();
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
    QCOMPARE(f.designed.size(), 4);
}

ZT_TEST(TestBatchPrinting)
#include "tst_batchprinting.moc"
