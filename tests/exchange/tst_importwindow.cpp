/*
 * Drives ImportWindow, ExchangeCommands::importBook and CustomerBookWindow as a user would. The
 * window shows a preview and one column choice per header cell for a Table; mapping() reads back
 * the column codes chosen, and clicking import either accepts the dialog or refuses it with a
 * message. Tests that go through importBook queue file names and answers on RecordingDialogs
 * first. They then install a whenModal callback that works the modal ImportWindow before the call
 * returns. Outcomes are checked in khda and kddinfo, in the texts the dialogs recorded, and in
 * what TableLog was given.
 */
#include "CustomerBookWindow.h"
#include "DataGrid.h"
#include "ExchangeCommands.h"
#include "ImportWindow.h"
#include "TableFile.h"
#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// An order export of count rows: name, mobile, address, goods, and a column nobody wants.
Table orderExport(int count)
{
    // Mobiles are 1380013 followed by the row number padded to four digits, 13800130025 for row
    // 25, so each row's phone is distinct.
    Table table{{u"订单号"_s, u"收件人"_s, u"手机"_s, u"收货地址"_s, u"商品名称"_s}, {}};
    for (int number = 1; number <= count; ++number)
        table.rows << QStringList{u"T%1"_s.arg(number), u"客户%1"_s.arg(number),
                                  u"1380013%1"_s.arg(number, 4, 10, QChar(u'0')), u"杭州市%1号"_s.arg(number),
                                  u"毛巾"_s};
    return table;
}

// Looks the code up among the entries' data, not their shown text, and returns -1 when absent.
int indexOf(const QComboBox* choice, const QString& target)
{
    return choice->findData(target);
}

} // namespace

class TestImportWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void previewShowsTheFirstRowsUnderTheirMapping();
    void chosenMappingIsRememberedPerBook();
    void twoColumnsForOneFieldAreRefused();
    void headerRowIsFoundAndMayBeChosen();
    void sheetMayBeChosen();
    void importFromTheCustomerBookWindow();
    void largeImportShowsProgressAndCancelLeavesNothing();
    void exportFromTheCustomerBookWindow();
};

void TestImportWindow::previewShowsTheFirstRowsUnderTheirMapping()
{
    TestFolder folder;
    ImportWindow window(ExchangeBook::Waybills, orderExport(25));
    // The preview holds the header row plus kPreviewRows data rows, so its last row is data row
    // kPreviewRows; 客户20 there makes that 20 of the 25.
    QCOMPARE(window.preview()->rowCount(), ImportWindow::kPreviewRows + 1);
    QCOMPARE(window.preview()->item(ImportWindow::kPreviewRows, 1)->text(), u"客户20"_s);
    // The choices show labels such as 不导入 and 收货方名称, while mapping() returns the codes behind
    // them.
    QCOMPARE(window.columnChoice(0)->currentText(), u"不导入"_s);
    QCOMPARE(window.columnChoice(1)->currentText(), u"收货方名称"_s);
    QCOMPARE(window.mapping(), (QStringList{u""_s, u"A16"_s, u"A04"_s, u"A01"_s, u"A11"_s}));
}

void TestImportWindow::chosenMappingIsRememberedPerBook()
{
    TestFolder folder;
    {
        ImportWindow window(ExchangeBook::Waybills, orderExport(1));
        window.columnChoice(0)->setCurrentIndex(indexOf(window.columnChoice(0), u"A19"_s));
        // Index 0 is the 不导入 entry, so 商品名称 is no longer imported.
        window.columnChoice(4)->setCurrentIndex(0);
        window.rememberMapping();
    }
    // The same headers, spelt with blanks, in another order.
    Table again{{u"商品名称"_s, u"订 单 号"_s, u"收件人"_s}, {{u"a"_s, u"b"_s, u"c"_s}}};
    ImportWindow window(ExchangeBook::Waybills, again);
    // The remembered choice is found despite the blanks and the new order: 订单号 maps to A19 and
    // 商品名称 stays out.
    QCOMPARE(window.mapping(), (QStringList{u""_s, u"A19"_s, u"A16"_s}));
    // Another book keeps its own mapping.
    ImportWindow customers(ExchangeBook::Customers, again);
    // Customers keep their own defaults, so only 收件人 gets a target, A02.
    QCOMPARE(customers.mapping(), (QStringList{u""_s, u""_s, u"A02"_s}));
}

void TestImportWindow::twoColumnsForOneFieldAreRefused()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    const Table table{{u"收件人"_s, u"手机"_s, u"联系手机"_s}, {{u"张三"_s, u""_s, u"13800138000"_s}}};
    ImportWindow window(ExchangeBook::Waybills, table);
    // By default only the first mobile column gets A04.
    QCOMPARE(window.mapping(), (QStringList{u"A16"_s, u"A04"_s, u""_s}));
    window.columnChoice(2)->setCurrentIndex(indexOf(window.columnChoice(2), u"A04"_s));
    // The duplicate is refused with a message and the result Rejected, and the window stays open
    // to be corrected.
    window.importButton()->click();
    QCOMPARE(window.result(), int(QDialog::Rejected));
    QCOMPARE(dialogs.texts(u"message"_s),
             QStringList{u"第 2 列“手机”和第 3 列“联系手机”都导入为“收货方手机”。一项只能由一列导入，"
                         "请把其中一列改为“不导入”。"_s});
    // With the empty column left out the window closes with 导入.
    window.columnChoice(1)->setCurrentIndex(0);
    window.importButton()->click();
    QCOMPARE(window.result(), int(QDialog::Accepted));
    // The empty 手机 column is out and 联系手机 now imports as A04.
    QCOMPARE(window.mapping(), (QStringList{u"A16"_s, u""_s, u"A04"_s}));
}

void TestImportWindow::headerRowIsFoundAndMayBeChosen()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    TableLog log;
    // A workbook starting with a merged title row, ending with a totals row.
    const QString path = folder.file(u"orders.xlsx"_s);
    TableFile::write(path, Table{{u"订单导出 2026-12-01"_s},
                                 {{u"订单编号"_s, u"收货人姓名"_s, u"联系手机"_s, u"收货地址"_s},
                                  {u"T1"_s, u"张三"_s, u"13800138000"_s, u"杭州市文三路1号"_s},
                                  {u"T2"_s, u"李四"_s, u"13900139000"_s, u"杭州市文三路2号"_s},
                                  {u"合计"_s, u""_s, u""_s, u""_s}}});
    // The queued name answers the file dialog, and the queued false answers the question about
    // saving skipped rows.
    dialogs.fileNames.enqueue(path);
    dialogs.answers.enqueue(false); // do not save the skipped rows
    bool sawWindow = false;
    whenModal([&](QWidget* modal) {
        auto* window = qobject_cast<ImportWindow*>(modal);
        QVERIFY(window);
        sawWindow = true;
        // headerRowChoice counts file lines from 1: 2 is the orders' header under the title.
        QCOMPARE(window->headerRowChoice()->value(), 2);
        QCOMPARE(window->preview()->horizontalHeaderItem(1)->text(), u"收货人姓名"_s);
        QCOMPARE(window->preview()->item(1, 1)->text(), u"张三"_s);
        QCOMPARE(window->mapping(), (QStringList{u""_s, u"A16"_s, u"A04"_s, u"A01"_s}));
        // Another row may be chosen, and the first one chosen back.
        window->headerRowChoice()->setValue(1);
        QCOMPARE(window->preview()->columnCount(), 1);
        QCOMPARE(window->mapping(), QStringList{u""_s});
        window->headerRowChoice()->setValue(2);
        QCOMPARE(window->table().rows.size(), 3);
        window->importButton()->click();
    });
    QWidget parent;
    QVERIFY(ExchangeCommands::importBook(&parent, ExchangeBook::Waybills, &log));
    QVERIFY(sawWindow);
    QCOMPARE(dialogs.texts(u"question"_s).size(), 1);
    QVERIFY2(dialogs.texts(u"question"_s)
                 .first()
                 .startsWith(u"导入 2 条，跳过 1 条（合计行 1）\n\n第 5 行：合计行"_s),
             qPrintable(dialogs.texts(u"question"_s).first()));
    QCOMPARE(rows(u"select A16, A04 from kddinfo order by A04"_s),
             (QList<QStringList>{{u"张三"_s, u"13800138000"_s}, {u"李四"_s, u"13900139000"_s}}));
}

void TestImportWindow::sheetMayBeChosen()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    TableLog log;
    // Saved by openpyxl: an empty first sheet, a hidden one, then two sheets of orders.
    const QString path = folder.file(u"sheets.xlsx"_s);
    QProcess python;
    // The system's Python holds Debian's openpyxl; another one earlier on the path may not.
    python.start(u"/usr/bin/python3"_s, {u"-c"_s, uR"(
import sys, openpyxl
book = openpyxl.Workbook()
book.active.title = "说明"
hidden = book.create_sheet("快递公司")
hidden.sheet_state = "hidden"
hidden.append(["收件人"])
hidden.append(["顺丰"])
for title, name in (("上午", "张三"), ("下午", "李四")):
    sheet = book.create_sheet(title)
    sheet.append(["收件人", "手机"])
    sheet.append([name, "13800138000"])
book.save(sys.argv[1])
)"_s,
                                         path});
    // Waits up to a minute; a failing script ends the test with Python's error output.
    QVERIFY(python.waitForFinished(60000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    dialogs.fileNames.enqueue(path);
    bool sawWindow = false;
    whenModal([&](QWidget* modal) {
        auto* window = qobject_cast<ImportWindow*>(modal);
        QVERIFY(window);
        sawWindow = true;
        QComboBox* sheet = window->sheetChoice();
        QVERIFY(sheet->isVisible());
        // Only three of the four sheets are offered, the hidden one left out, and the window opens
        // on 上午, the first sheet with rows.
        QCOMPARE(sheet->count(), 3);
        QCOMPARE(sheet->currentText(), u"上午"_s);
        QCOMPARE(window->preview()->item(1, 0)->text(), u"张三"_s);
        // The empty sheet, chosen, says so and the window stays on the sheet it showed.
        sheet->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, so the signal is sent by hand, as a user's pick
        // would send it.
        emit sheet->activated(0);
        QCOMPARE(dialogs.texts(u"error"_s).size(), 1);
        QVERIFY2(dialogs.texts(u"error"_s).first().startsWith(u"工作表“说明”："_s),
                 qPrintable(dialogs.texts(u"error"_s).first()));
        // After the error the choice goes back to 上午, the sheet still shown.
        QCOMPARE(sheet->currentIndex(), 1);
        sheet->setCurrentIndex(2);
        emit sheet->activated(2);
        QCOMPARE(window->preview()->item(1, 0)->text(), u"李四"_s);
        window->importButton()->click();
    });
    QWidget parent;
    QVERIFY(ExchangeCommands::importBook(&parent, ExchangeBook::Waybills, &log));
    QVERIFY(sawWindow);
    // Only the sheet shown when import is clicked is imported.
    QCOMPARE(rows(u"select A16 from kddinfo"_s), (QList<QStringList>{{u"李四"_s}}));
}

void TestImportWindow::importFromTheCustomerBookWindow()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    TableLog log;
    // K3 already in khda makes the file's K3 a duplicate.
    insertRow(u"khda"_s, {{u"A01"_s, u"K3"_s}, {u"A02"_s, u"老客户"_s}});
    const QString path = folder.file(u"customers.csv"_s);
    TableFile::write(path, Table{{u"编  码："_s, u"名称"_s, u"手机"_s, u"备注"_s},
                                 {{u"K1"_s, u"张三"_s, u"13800138000"_s, u"x"_s},
                                  {u"K2"_s, u"李四"_s, u"13900139000"_s, u"y"_s},
                                  {u"K3"_s, u"王五"_s, u""_s, u"z"_s}}});
    dialogs.fileNames.enqueue(path);
    dialogs.answers.enqueue(false); // do not save the skipped rows

    CustomerBookWindow window(nullptr, &log);
    window.show();
    bool sawWindow = false;
    whenModal([&](QWidget* modal) {
        auto* importWindow = qobject_cast<ImportWindow*>(modal);
        QVERIFY(importWindow);
        sawWindow = true;
        // The user leaves the mobile number out.
        importWindow->columnChoice(2)->setCurrentIndex(0);
        importWindow->importButton()->click();
    });
    window.importAction()->trigger();
    QVERIFY(sawWindow);
    QCOMPARE(dialogs.texts(u"question"_s).size(), 1);
    QVERIFY(dialogs.texts(u"question"_s)
                .first()
                .startsWith(u"导入 2 条，跳过 1 条（重复 1）\n\n第 4 行：编码 K3 已存在"_s));
    // A07 is empty in every row because the mobile column was not imported, and the existing K3
    // keeps 老客户.
    QCOMPARE(rows(u"select A01, A02, A07 from khda order by A01"_s),
             (QList<QStringList>{
                 {u"K1"_s, u"张三"_s, u""_s}, {u"K2"_s, u"李四"_s, u""_s}, {u"K3"_s, u"老客户"_s, u""_s}}));
    // The import writes one log entry.
    QCOMPARE(log.written, QStringList{u"导入客户档案"_s});
    // The grid shows all three customers after the import.
    QCOMPARE(window.grid()->rowCount(), 3);
}

void TestImportWindow::largeImportShowsProgressAndCancelLeavesNothing()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    TableLog log;
    const QString path = folder.file(u"orders.xlsx"_s);
    TableFile::write(path, orderExport(2500));
    dialogs.fileNames.enqueue(path);
    // The recording dialogs cancel once 1000 of the 2500 rows are counted.
    dialogs.cancelAfter = 1000;
    QWidget parent;
    whenModal([](QWidget* modal) { qobject_cast<ImportWindow*>(modal)->importButton()->click(); });
    // importBook returns false for a cancelled import.
    QVERIFY(!ExchangeCommands::importBook(&parent, ExchangeBook::Waybills, &log));
    QCOMPARE(dialogs.count(u"progress"_s), 1);
    QCOMPARE(dialogs.texts(u"message"_s), QStringList{u"导入已取消，没有导入任何记录。"_s});
    QCOMPARE(scalar(u"select count(*) from kddinfo"_s).toInt(), 0);
    // A cancelled import writes nothing to the log.
    QVERIFY(log.written.isEmpty());
}

void TestImportWindow::exportFromTheCustomerBookWindow()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    TableLog log;
    // A09 is exported as 邮编, the seventh header, and must come back from the CSV with its leading
    // zero.
    insertRow(u"khda"_s, {{u"A01"_s, u"K1"_s}, {u"A02"_s, u"张三"_s}, {u"A09"_s, u"010100"_s}});
    const QString path = folder.file(u"out.csv"_s);
    dialogs.fileNames.enqueue(path);
    CustomerBookWindow window(nullptr, &log);
    window.exportAction()->trigger();
    const Table table = TableFile::read(path);
    QCOMPARE(table.header,
             (QStringList{u"编号"_s, u"名称"_s, u"地址"_s, u"电话"_s, u"手机"_s, u"联系人"_s, u"邮编"_s,
                          u"国家"_s, u"省份"_s, u"倒付帐号"_s, u"拼音码"_s, u"五笔码"_s}));
    QCOMPARE(table.rows.size(), 1);
    QCOMPARE(table.rows.first().at(6), u"010100"_s);
    // The export writes one log entry.
    QCOMPARE(log.written, QStringList{u"导出客户档案"_s});
}

ZT_TEST(TestImportWindow)
#include "tst_importwindow.moc"
