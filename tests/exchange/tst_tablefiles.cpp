/*
 * Checks that TableFile and CsvFile read CSV in several encodings and with several separators,
 * read XLSX and old XLS workbooks built by Python scripts, and write files that read back field
 * for field. Each test builds its input in a TestFolder, either from raw bytes through writeBytes
 * or from a script through runPython. It then calls TableFile::read or TableFile::write and
 * compares the resulting Table's header and rows. Failures are checked by the text of the ZtError
 * they raise, and each expected message is a fragment that the full text must contain. Tests that
 * depend on a script stop early when QTest::currentTestFailed shows the script failed.
 */
#include "CsvFile.h"
#include "Db.h"
#include "TableFile.h"
#include "TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QtTest>

using namespace Qt::StringLiterals;

// Lets a Table travel through QTest data columns, as roundTripKeepsEveryField_data adds a Table
// column.
Q_DECLARE_METATYPE(Table)

namespace {

// Replaces any file at the path. A failed QVERIFY returns only from this helper, and its callers
// do not check for that, so the failure surfaces again when they read the file.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The QFile destructor closes and flushes the file before the caller reads it back.
    file.write(bytes);
}

// The message of the error that reading the file raises; empty when it reads.
QString readError(const QString& path, int sheet = -1)
{
    // Only ZtError is caught; any other exception leaves the test function.
    try {
        TableFile::read(path, sheet);
    } catch (const ZtError& error) {
        return error.message();
    }
    // An empty result also makes every contains() check on a message fail, so a file that reads
    // when it should not fails the caller's check.
    return {};
}

// Runs a Python script of Debian's Python (openpyxl, xlwt) with the path as its argument.
void runPython(const QString& script, const QString& path)
{
    // The system's Python holds Debian's modules; another one earlier on the path may not.
    const QString interpreter =
        QFileInfo::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s;
    // Waits at most 60 seconds. On a non-zero exit, the script's standard error becomes the
    // failure text, and callers then return after checking QTest::currentTestFailed.
    QProcess python;
    python.start(interpreter, {u"-c"_s, script, path});
    QVERIFY(python.waitForFinished(60000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
}

// Every encoding test starts from this text. It has CRLF record ends, a comma inside a quoted
// address, doubled quotes inside a quoted field, and a bare LF inside quotes that must stay in the
// field instead of ending the record. The phone 010-88886666 must keep its leading zero.
const QString kOrderCsv = u"收件人,手机,收货地址,商品名称\r\n"
                          "张三,13800138000,\"北京市朝阳区建国路1号, 3层\",\"毛巾 \"\"加厚\"\"\"\r\n"
                          "李四,010-88886666,上海市浦东新区,\"茶叶\n两盒\"\r\n"_s;
// The Table expected from kOrderCsv: outer quotes removed, doubled quotes made single, and the LF
// in the last field kept.
const Table kOrderTable{
    {u"收件人"_s, u"手机"_s, u"收货地址"_s, u"商品名称"_s},
    {{u"张三"_s, u"13800138000"_s, u"北京市朝阳区建国路1号, 3层"_s, u"毛巾 \"加厚\""_s},
     {u"李四"_s, u"010-88886666"_s, u"上海市浦东新区"_s, u"茶叶\n两盒"_s}},
};

} // namespace

class TestTableFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs each slot without the _data suffix once for every row that its _data slot adds.
    void csvEncodingsGiveTheSameRows_data();
    void csvEncodingsGiveTheSameRows();
    void gbkNamesOutsideTheCommonSetRead();
    void csvParsesQuotingAndSeparators_data();
    void csvParsesQuotingAndSeparators();
    void csvWriteQuotesWhereNeeded();
    void roundTripKeepsEveryField_data();
    void roundTripKeepsEveryField();
    void xlsxOfAnotherProgramReadsAsShown();
    void workbookOf1904DateSystem();
    void oldExcelWorkbookReads();
    void hiddenAndEmptySheetsAreLeftOut();
    void formulaWithoutItsResultIsNamed();
    void badFilesGiveAClearMessage_data();
    void badFilesGiveAClearMessage();
    void foreignAndHostileFilesAreRefused_data();
    void foreignAndHostileFilesAreRefused();
    void fullDiskKeepsTheEarlierExport_data();
    void fullDiskKeepsTheEarlierExport();
    void exportTargetsRefused_data();
    void exportTargetsRefused();
};

void TestTableFiles::csvEncodingsGiveTheSameRows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // GB18030 contains GBK, so these characters encode to the GBK bytes that the reader must
    // recognise.
    QStringEncoder gbk("GB18030");
    QTest::newRow("UTF-8") << kOrderCsv.toUtf8();
    // The mark goes before the UTF-8 bytes and must not end up in the first header name.
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF" + kOrderCsv.toUtf8());
    QTest::newRow("GBK") << QByteArray(gbk.encode(kOrderCsv));
    // "Unicode 文本" as spreadsheet programs save it: UTF-16 with a byte-order mark, tabs.
    const QString tabbed = u"收件人\t手机\t收货地址\t商品名称\r\n"
                           "张三\t13800138000\t北京市朝阳区建国路1号, 3层\t\"毛巾 \"\"加厚\"\"\"\r\n"
                           "李四\t010-88886666\t上海市浦东新区\t\"茶叶\n两盒\"\r\n"_s;
    // WriteBom makes encode() put the mark before the first character. The address field holds an
    // unquoted comma, so reading the comma as separator here would split that field; the tab must
    // be chosen.
    QStringEncoder littleEndian(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QStringEncoder bigEndian(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    QTest::newRow("UTF-16 LE text") << QByteArray(littleEndian.encode(tabbed));
    QTest::newRow("UTF-16 BE text") << QByteArray(bigEndian.encode(tabbed));
}

void TestTableFiles::csvEncodingsGiveTheSameRows()
{
    QFETCH(QByteArray, bytes);
    TestFolder folder;
    const QString path = folder.file(u"orders.csv"_s);
    writeBytes(path, bytes);
    // The file goes through TableFile::read, so the format, encoding and separator all come from
    // the file itself. Every row of the data must give exactly kOrderTable.
    const Table table = TableFile::read(path);
    QCOMPARE(table.header, kOrderTable.header);
    QCOMPARE(table.rows, kOrderTable.rows);
}

void TestTableFiles::gbkNamesOutsideTheCommonSetRead()
{
    // 喆 and 镕 are GBK characters outside the common set; a few of them are names, not BIG5.
    const QString text = u"收件人,手机,地址\r\n王喆,13800138000,北京市朝阳区建国路1号\r\n"
                         "朱镕,13900139000,上海市浦东新区世纪大道100号\r\n"_s;
    QStringEncoder gbk("GB18030");
    // CsvFile::read takes the bytes directly, with no file name to go by.
    const Table table = CsvFile::read(gbk.encode(text));
    QCOMPARE(table.rows.first().first(), u"王喆"_s);
    QCOMPARE(table.rows.last().first(), u"朱镕"_s);
}

void TestTableFiles::csvParsesQuotingAndSeparators_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("records");
    // The separator comes from the header line. Once ';' is chosen, the comma in 1,5 stays inside
    // the field as a decimal comma.
    QTest::newRow("semicolon") << u"a;b\n1,5;2\n"_s
                               << QList<QStringList>{{u"a"_s, u"b"_s}, {u"1,5"_s, u"2"_s}};
    QTest::newRow("tab") << u"a\tb\n1,5\t2"_s << QList<QStringList>{{u"a"_s, u"b"_s}, {u"1,5"_s, u"2"_s}};
    // The header has a ';' inside quotes and a ',' outside them. Only separators outside quotes
    // count, so ',' is chosen and "a;x" stays one field.
    QTest::newRow("separator inside a quoted header")
        << u"\"a;x\",b\n1,2"_s << QList<QStringList>{{u"a;x"_s, u"b"_s}, {u"1"_s, u"2"_s}};
    // A bare CR ends a record, and the empty records between CRs are dropped instead of becoming
    // empty rows.
    QTest::newRow("CR line ends, blank lines left out")
        << u"a,b\r\r1,2\r\r"_s << QList<QStringList>{{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}};
    // Unlike a blank line, a line of only separators is a row of three empty fields.
    QTest::newRow("empty fields kept")
        << u"a,b,c\n,,\n"_s << QList<QStringList>{{u"a"_s, u"b"_s, u"c"_s}, {u""_s, u""_s, u""_s}};
    // Inside quotes, CR LF stays in the field as both characters.
    QTest::newRow("CRLF inside quotes")
        << u"a\n\"x\r\ny\"\n"_s << QList<QStringList>{{u"a"_s}, {u"x\r\ny"_s}};
    // A quote in the middle of an unquoted field is kept as text and not taken as a quoting error.
    QTest::newRow("quote inside an unquoted field")
        << u"a\n5\" disk\n"_s << QList<QStringList>{{u"a"_s}, {u"5\" disk"_s}};
    // Three forms are unwrapped: ="digits", the same form written inside a quoted field with
    // doubled quotes, and a leading apostrophe. The field =1+1 has no quotes and comes through as
    // typed.
    QTest::newRow("numbers protected from spreadsheet programs are unwrapped")
        << u"手机,条型码,区号,备注\n=\"13800138000\",\"=\"\"SF1420034567890\"\"\",'0571,=1+1\n"_s
        << QList<QStringList>{{u"手机"_s, u"条型码"_s, u"区号"_s, u"备注"_s},
                              {u"13800138000"_s, u"SF1420034567890"_s, u"0571"_s, u"=1+1"_s}};
    // Anything beyond the exact form stays whole: text after the closing quote, two quoted parts
    // joined by &, a plain cell reference, and an apostrophe that is not first.
    QTest::newRow("only the exact protected forms are unwrapped")
        << u"a,b,c,d\n=\"12\"3,\"=\"\"1\"\"&\"\"2\"\"\",=A1,x'1\n"_s
        << QList<QStringList>{{u"a"_s, u"b"_s, u"c"_s, u"d"_s},
                              {u"=\"12\"3"_s, u"=\"1\"&\"2\""_s, u"=A1"_s, u"x'1"_s}};
    // Rows shorter or longer than the header are neither padded nor cut.
    QTest::newRow("ragged rows kept as they are")
        << u"a,b\n1\n1,2,3\n"_s << QList<QStringList>{{u"a"_s, u"b"_s}, {u"1"_s}, {u"1"_s, u"2"_s, u"3"_s}};
}

void TestTableFiles::csvParsesQuotingAndSeparators()
{
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, records);
    // The first record is compared as the header and the rest as rows.
    const Table table = CsvFile::read(text.toUtf8());
    QCOMPARE(table.header, records.first());
    QCOMPARE(table.rows, records.mid(1));
}

void TestTableFiles::csvWriteQuotesWhereNeeded()
{
    const Table table{{u"名称"_s, u"备注"_s}, {{u"a,b"_s, u"say \"hi\""_s}, {u"two\nlines"_s, u"010"_s}}};
    // The expected bytes start with a UTF-8 byte-order mark, and every record ends in CRLF. Quotes
    // go only around fields holding a comma, a quote or a line break. 010 is written bare with its
    // zero, and the LF inside a field stays a lone LF.
    QCOMPARE(CsvFile::write(table), QByteArray("\xEF\xBB\xBF") + u"名称,备注\r\n"
                                                                 "\"a,b\",\"say \"\"hi\"\"\"\r\n"
                                                                 "\"two\nlines\",010\r\n"_s.toUtf8());
}

void TestTableFiles::roundTripKeepsEveryField_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Table>("table");
    // Each column tests something a writer can lose: leading zeros (001, 010100), a 21-digit
    // number that must not become a float, an emoji and control characters, an always-empty
    // column, a 10,000-character cell, formula-like and space-padded text, and markup that must
    // not be unescaped.
    const Table awkward{
        {u"编码"_s, u"名称"_s, u"邮编"_s, u"条型码"_s, u"备注"_s, u"空"_s, u"长"_s},
        {{u"001"_s, u"\"老王\" 商行, 100%_"_s, u"010100"_s, u"123456789012345678901"_s, u"😀\u0001\t行\n二"_s,
          u""_s, QString(10000, u'长')},
         {u"=1+1"_s, u"  前后空格  "_s, u"0"_s, u"1.38e+10"_s, u"<b>&amp;</b>"_s, u""_s, u"x"_s},
         // Texts that look like the forms a CSV file protects numbers with.
         {u"'0571"_s, u"=\"13800138000\""_s, u"''"_s, u"'"_s, u"=\"\""_s, u""_s, u"y"_s},
         // Text that looks like the workbook's escape of a character stays as it was typed.
         {u"_x0041_"_s, u"a_x005F_b"_s, u"_x4e2d__x000D_"_s, u"__x0041__"_s, u"_x12_"_s, u""_s,
          u"_x0001_"_s}},
    };
    // The same table goes through both formats. The CSV file must therefore keep the rows that
    // look like the forms the CSV reader unwraps, so that they come back as typed.
    QTest::newRow("XLSX") << u"out.xlsx"_s << awkward;
    QTest::newRow("CSV") << u"out.csv"_s << awkward;
    // A large export is written row by row with the texts in the cells rather than shared.
    Table large{{u"编码"_s, u"名称"_s}, {}};
    // Codes are zero-padded to six digits, so number 42 gives 000042 and must come back with its
    // zeros.
    for (int number = 0; number < 6000; ++number)
        large.rows << QStringList{u"%1"_s.arg(number, 6, 10, QChar(u'0')), u"客户 \"%1\""_s.arg(number)};
    QTest::newRow("XLSX of many rows") << u"large.xlsx"_s << large;
}

void TestTableFiles::roundTripKeepsEveryField()
{
    QFETCH(QString, fileName);
    QFETCH(Table, table);
    TestFolder folder;
    const QString path = folder.file(fileName);
    // The format follows the file name's extension, as the .xls row of exportTargetsRefused_data
    // shows. The same path is read back and compared whole.
    TableFile::write(path, table);
    const Table back = TableFile::read(path);
    QCOMPARE(back.header, table.header);
    QCOMPARE(back.rows, table.rows);
}

void TestTableFiles::xlsxOfAnotherProgramReadsAsShown()
{
    TestFolder folder;
    const QString path = folder.file(u"shop.xlsx"_s);
    // A workbook as another program saves it: numbers typed into cells, dates, a postcode shown
    // with leading zeros, an empty cell, and the texts as inline strings (our own export, read
    // back above, holds them as shared strings).
    const QString script = uR"(
import sys, datetime, openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet.append(["收件人", "手机", "日期", "邮编", "数量", "备注"])
sheet.append(["张三", 13800138000, datetime.date(2024, 3, 5), 10100, 2.5, None])
sheet.append(["李四", 6901234567892, datetime.date(2024, 12, 31), 200000, 0.1, "现货"])
sheet["D2"].number_format = "000000"
sheet["D3"].number_format = "000000"
book.save(sys.argv[1])
)"_s;
    // runPython fails the test inside the helper. This check stops the test before reading a file
    // the script may never have written.
    runPython(script, path);
    if (QTest::currentTestFailed())
        return;

    const Table table = TableFile::read(path);
    QCOMPARE(table.header, (QStringList{u"收件人"_s, u"手机"_s, u"日期"_s, u"邮编"_s, u"数量"_s, u"备注"_s}));
    // The integer phone numbers come back without a decimal point or exponent, and dates as
    // yyyy-MM-dd. 10100 shows as 010100 through its 000000 number format, 2.5 and 0.1 stay as
    // typed, and the empty cell is an empty string at the end of a full-length row.
    QCOMPARE(table.rows,
             (QList<QStringList>{
                 {u"张三"_s, u"13800138000"_s, u"2024-03-05"_s, u"010100"_s, u"2.5"_s, u""_s},
                 {u"李四"_s, u"6901234567892"_s, u"2024-12-31"_s, u"200000"_s, u"0.1"_s, u"现货"_s}}));
}

void TestTableFiles::workbookOf1904DateSystem()
{
    TestFolder folder;
    const QString path = folder.file(u"mac.xlsx"_s);
    // The book counts day serials from 1904. Read against the 1900 system, the same serials would
    // land 1,462 days early. A value with a time reads as yyyy-MM-dd HH:mm:ss.
    runPython(uR"(
import sys, datetime, openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904
book = openpyxl.Workbook()
book.epoch = CALENDAR_MAC_1904
book.active.append(["收件人", "日期", "时间"])
book.active.append(["张三", datetime.date(2026, 12, 1), datetime.datetime(2026, 12, 1, 8, 30)])
book.save(sys.argv[1])
)"_s,
              path);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(TableFile::read(path).rows,
             (QList<QStringList>{{u"张三"_s, u"2026-12-01"_s, u"2026-12-01 08:30:00"_s}}));
}

void TestTableFiles::oldExcelWorkbookReads()
{
    TestFolder folder;
    const QString path = folder.file(u"shop.xls"_s);
    // As xlwt writes it: a first sheet left empty, then a title row, a header with a gap, long
    // numbers and dates typed into cells, a postcode typed as text.
    runPython(uR"(
import sys, datetime, xlwt
book = xlwt.Workbook(encoding="utf-8")
book.add_sheet("说明")
sheet = book.add_sheet("订单")
day = xlwt.easyxf(num_format_str="yyyy-mm-dd")
sheet.write(0, 0, "订单导出")
for column, title in enumerate(["收件人", "手机", "日期", "邮编", "数量", "条型码"]):
    sheet.write(1, column, title)
sheet.write(2, 0, "张三")
sheet.write(2, 1, 13800138000)
sheet.write(2, 2, datetime.date(2026, 12, 1), day)
sheet.write(2, 3, "010100")
sheet.write(2, 4, 2.5)
sheet.write(2, 5, 6901234567892)
sheet.write(3, 0, "李四")
sheet.write(3, 1, "13900139000")
book.save(sys.argv[1])
)"_s,
              path);
    if (QTest::currentTestFailed())
        return;
    const Table table = TableFile::read(path);
    // The empty first sheet is passed over. The title row becomes the header, holding one field
    // without the empty cells after it. The real column titles therefore arrive as the first data
    // row, and the row written with two cells stays two fields long.
    QCOMPARE(table.header, QStringList{u"订单导出"_s});
    QCOMPARE(table.rows,
             (QList<QStringList>{
                 {u"收件人"_s, u"手机"_s, u"日期"_s, u"邮编"_s, u"数量"_s, u"条型码"_s},
                 {u"张三"_s, u"13800138000"_s, u"2026-12-01"_s, u"010100"_s, u"2.5"_s, u"6901234567892"_s},
                 {u"李四"_s, u"13900139000"_s}}));
}

void TestTableFiles::hiddenAndEmptySheetsAreLeftOut()
{
    TestFolder folder;
    const QString path = folder.file(u"sheets.xlsx"_s);
    // An empty first sheet, a hidden sheet of drop-down lists before the orders.
    runPython(uR"(
import sys, openpyxl
book = openpyxl.Workbook()
book.active.title = "空"
hidden = book.create_sheet("下拉列表")
hidden.sheet_state = "hidden"
hidden.append(["收件人"])
hidden.append(["藏"])
orders = book.create_sheet("订单")
orders.append(["收件人", "手机"])
orders.append(["张三", "13800138000"])
book.save(sys.argv[1])
)"_s,
              path);
    if (QTest::currentTestFailed())
        return;
    const Table table = TableFile::read(path);
    QCOMPARE(table.header, (QStringList{u"收件人"_s, u"手机"_s}));
    QCOMPARE(table.rows, (QList<QStringList>{{u"张三"_s, u"13800138000"_s}}));
    // The hidden sheet is left out of the list, so index 1 names 订单 within this list, not within
    // the workbook's three sheets.
    QCOMPARE(table.sheets, (QStringList{u"空"_s, u"订单"_s}));
    QCOMPARE(table.sheet, 1);
    QCOMPARE(table.note, u"第一个工作表“空”是空的，读取的是工作表“订单”。"_s);
    // Chosen on purpose, the empty sheet has nothing to import.
    QVERIFY(readError(path, 0).contains(u"没有内容"_s));
    // A sheet chosen by index is read without a note, as nothing was passed over.
    QCOMPARE(TableFile::read(path, 1).note, QString());
}

void TestTableFiles::formulaWithoutItsResultIsNamed()
{
    TestFolder folder;
    const QString path = folder.file(u"formula.xlsx"_s);
    // openpyxl writes formulas without calculating them, as some shop programs do.
    runPython(uR"(
import sys, openpyxl
book = openpyxl.Workbook()
book.active.title = "订单"
book.active.append(["收件人", "手机", "全名"])
book.active.append(["张三", "13800138000", "=A2&B2"])
book.save(sys.argv[1])
)"_s,
              path);
    if (QTest::currentTestFailed())
        return;
    const QString error = readError(path);
    // The message names the sheet, the row and the cell, so the formula can be found in the
    // workbook.
    QVERIFY2(error.contains(u"工作表“订单”第 2 行的单元格 C2 是公式，文件中没有保存它的计算结果"_s),
             qPrintable(error));

    // Saved again by a spreadsheet program, the formula's result is in the file and is read.
    const QString office = QStandardPaths::findExecutable(u"soffice"_s);
    // QSKIP ends the test as skipped, after the first half has already passed.
    if (office.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");
    const QString saved = folder.file(u"saved"_s);
    QProcess convert;
    // The profile folder under the test folder keeps the conversion off the user's own profile.
    // --outdir puts the copy under saved with the input's file name.
    convert.start(office, {u"--headless"_s, u"-env:UserInstallation=file://"_s + folder.file(u"profile"_s),
                           u"--convert-to"_s, u"xlsx"_s, u"--outdir"_s, saved, path});
    QVERIFY(convert.waitForFinished(120000));
    // In the converted copy, C2 carries the formula's saved result, A2 and B2 joined.
    QCOMPARE(TableFile::read(saved + u"/formula.xlsx"_s).rows,
             (QList<QStringList>{{u"张三"_s, u"13800138000"_s, u"张三13800138000"_s}}));
}

void TestTableFiles::badFilesGiveAClearMessage_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // Every file is named bad.csv whatever it holds, so the reader must go by content.
    QTest::newRow("empty file") << QByteArray() << u"是空的"_s;
    // The length 16 keeps the zero bytes, which a plain C string would end at.
    QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                               << u"不是 CSV 或 XLSX 文件"_s;
    QTest::newRow("damaged XLSX") << QByteArray("PK\x03\x04 this is not the rest of a zip") << u"已损坏"_s;
    QTest::newRow("password-protected workbook")
        << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 encrypted") << u"设有密码"_s;
    QTest::newRow("GBK with a broken byte on line 3")
        << QByteArray("a,b\r\n\xD5\xC5,1\r\n\xD5\x20\xC8,2\r\n") << u"第 3 行有无法识别的字符"_s;
    // The size 10 keeps the embedded zero bytes that UTF-16 text is full of.
    QTest::newRow("UTF-16 text with half a character on line 2") << QByteArray("\xFF\xFE"
                                                                               "a\0\n\0\x00\xD8"
                                                                               "b\0",
                                                                               10)
                                                                 << u"第 2 行不是完整的 Unicode"_s;
    // BIG5 (traditional Chinese) reads as GBK without a bad byte, into characters that
    // simplified text hardly uses: "張三,13800138000,臺北市信義區松仁路1號".
    QTest::newRow("BIG5 on line 2")
        << QByteArray("name,phone,address\r\n\xb1i\xa4T,13800138000,\xbbO\xa5_\xa5\xab\xabH\xb8q\xb0\xcf"
                      "\xaaQ\xa4\xaf\xb8\xf4"
                      "1\xb8\xb9\r\n")
        << u"第 2 行的文字不像 GBK 编码的简体中文，可能是 BIG5"_s;
    // A UTF-8 file with one spoilt byte on line 3 is not read as GBK garbage.
    QTest::newRow("UTF-8 with a bad byte on line 3")
        << (u"收件人,手机\n张三,1\n李四"_s.toUtf8() + QByteArray("\xFF,2\n") + u"王五,3\n"_s.toUtf8())
        << u"第 3 行有无法识别的字符（文件是 UTF-8 编码"_s;
    QTest::newRow("quote not closed") << QByteArray("a,b\n1,\"2\n3,4\n") << u"第 2 行的引号没有结束"_s;
    // Blank lines are dropped, so nothing is left. This gives a different message from the empty
    // file's 是空的.
    QTest::newRow("blank lines only") << QByteArray("\r\n\r\n") << u"没有内容"_s;
}

void TestTableFiles::badFilesGiveAClearMessage()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    TestFolder folder;
    const QString path = folder.file(u"bad.csv"_s);
    writeBytes(path, bytes);
    const QString error = readError(path);
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestTableFiles::foreignAndHostileFilesAreRefused_data()
{
    // A generator's kind (see hostile_files.py), or how the test makes the file itself.
    QTest::addColumn<QString>("kind");
    // Each fragment in the list must appear in the one error text.
    QTest::addColumn<QStringList>("message");
    QTest::newRow("OpenDocument spreadsheet")
        << u"ods"_s << QStringList{u"OpenDocument 表格 (.ods)"_s, u"另存为 Excel 工作簿 (.xlsx) 或 CSV"_s};
    QTest::newRow("word-processor document") << u"docx"_s << QStringList{u"Word 文档 (.docx)"_s, u"另存为"_s};
    QTest::newRow("Numbers document") << u"numbers"_s << QStringList{u"Numbers 表格"_s, u"导出为"_s};
    QTest::newRow("shared texts unpacking to 1 GB")
        << u"zipbomb"_s << QStringList{u"sharedStrings.xml 解压后超过 200 MB"_s};
    // The message names the 16,384 columns the sheet spans. 20,000 rows of that width come to
    // 327,680,000 cells against the 5,000,000 limit, although only 20,000 cells hold anything.
    QTest::newRow("20,000 rows in the last column")
        << u"farcolumn"_s << QStringList{u"表格太大"_s, u"5000000 个单元格"_s, u"16384 列"_s};
    // /dev/zero reports a size of 0 yet never ends, so reading it must still stop at the size
    // limit.
    QTest::newRow("a device that never ends") << u"device"_s << QStringList{u"太大"_s, u"最大 100 MB"_s};
    // 101 MB is just over the 100 MB limit, and the message gives both sizes.
    QTest::newRow("a file over the size limit")
        << u"oversized"_s << QStringList{u"太大（101 MB）"_s, u"最大 100 MB"_s};
    // 6,000,000 commas on one line make 6,000,001 empty fields, over the 5,000,000 field limit.
    QTest::newRow("separators only") << u"separators"_s << QStringList{u"字段太多（超过 5000000 个）"_s};
}

void TestTableFiles::foreignAndHostileFilesAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, message);
    TestFolder folder;
    // Every kind keeps the .xlsx name, including the comma file, which must still be refused for
    // its field count.
    QString path = folder.file(u"sample.xlsx"_s);
    if (kind == u"device"_s) {
        path = u"/dev/zero"_s;
    } else if (kind == u"oversized"_s) {
        // A file of holes: its size is real, its blocks are not.
        QFile file(path);
        // resize extends the file from the 4 written bytes to 101 × 1024 × 1024 = 105,906,176
        // bytes without writing the rest.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("a,b\n") == 4 &&
                file.resize(101 * 1024 * 1024));
    } else if (kind == u"separators"_s) {
        writeBytes(path, QByteArray(6'000'000, ','));
    } else {
        // makeSampleFile builds the other kinds, and a failure to build one stops the test here.
        QVERIFY(makeSampleFile(kind, path));
    }
    const QString error = readError(path);
    for (const QString& part : std::as_const(message))
        QVERIFY2(error.contains(part), qPrintable(error));
}

void TestTableFiles::fullDiskKeepsTheEarlierExport_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("CSV") << u"客户档案.csv"_s;
    QTest::newRow("XLSX") << u"客户档案.xlsx"_s;
}

void TestTableFiles::fullDiskKeepsTheEarlierExport()
{
    QFETCH(QString, fileName);
    TestFolder folder;
    const QString path = folder.file(fileName);
    TableFile::write(path, kOrderTable);
    // These bytes are what the failed export must leave untouched. An unreadable file gives empty
    // bytes, and the comparison at the end then fails.
    const QByteArray earlier = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    Table large{{u"编号"_s, u"名称"_s, u"地址"_s}, {}};
    // 20,000 rows of three columns come to far more than the 64 KB limit set below, so the write
    // stops part way.
    for (int number = 0; number < 20000; ++number)
        large.rows << QStringList{QString::number(number), u"客户%1"_s.arg(number),
                                  u"广东省深圳市南山区科技园路%1号"_s.arg(number)};

    // The file size limit stops the writes part way, as a disk that fills up does.
    QString error;
    {
        FileSizeLimit limit(64 * 1024);
        // If the limit cannot be set, the test fails here instead of passing without a failed
        // write.
        QVERIFY(limit.isSet());
        try {
            TableFile::write(path, large);
        } catch (const ZtError& failure) {
            error = failure.message();
        }
    }

    // The error must name the full disk and the path, in the platform's own separators.
    QVERIFY2(error.contains(u"磁盘已满"_s), qPrintable(error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    QCOMPARE(TableFile::read(path).rows, kOrderTable.rows);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), earlier);
    // No file ending in .part may remain in the folder, hidden ones included.
    QCOMPARE(QDir(folder.path()).entryList({u"*.part"_s}, QDir::Files | QDir::Hidden), QStringList());
}

void TestTableFiles::exportTargetsRefused_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("message");
    QTest::newRow("old Excel format") << u"客户档案.xls"_s << u"不能写成旧的 Excel 格式 (.xls)"_s;
    // The folder 没有 is never created, so both writes must fail without leaving a file.
    QTest::newRow("XLSX into a missing folder") << u"没有/客户档案.xlsx"_s << u"文件夹不存在"_s;
    QTest::newRow("CSV into a missing folder") << u"没有/客户档案.csv"_s << u"文件夹不存在"_s;
}

void TestTableFiles::exportTargetsRefused()
{
    QFETCH(QString, fileName);
    QFETCH(QString, message);
    TestFolder folder;
    const QString path = folder.file(fileName);
    QString error;
    try {
        TableFile::write(path, kOrderTable);
    } catch (const ZtError& failure) {
        error = failure.message();
    }
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY2(error.contains(QFileInfo(path).fileName()), qPrintable(error));
    // The message names the file, and nothing may exist at the path afterwards.
    QVERIFY(!QFileInfo::exists(path));
}

ZT_TEST(TestTableFiles)
#include "tst_tablefiles.moc"
