/*
 * Exercises BookExchange's import and export against a fresh book in each test. defaultMapping
 * turns a header row into target columns. importTable writes the rows into khda or kddinfo and
 * returns an ImportResult, whose imported count, summary text and skipped rows the tests check.
 * exportTable with TableFile writes a whole book to a file, which is then read back. init pins
 * Clock to one moment so undated waybills get a known date, and cleanup hands Clock an empty
 * source again. Most tests build a Table in memory, import it through the helpers below, and
 * compare what rows() or scalar() read from the book.
 */
#include "BookExchange.h"
#include "Clock.h"
#include "Db.h"
#include "PinyinWubi.h"
#include "TableFile.h"
#include "TestSupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Registers ExchangeBook as a meta-type so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(ExchangeBook)

namespace {

// Runs a default-mapped import and returns the message of the ZtError it throws, or an empty
// string when it finishes; a finished import has still written its rows, so callers check the book
// afterwards.
QString importError(ExchangeBook book, const Table& table)
{
    try {
        BookExchange::importTable(book, table, BookExchange::defaultMapping(book, table.header));
    } catch (const ZtError& error) {
        return error.message();
    }
    return {};
}

// Imports with the mapping that defaultMapping derives from the table's own header, so each test
// checks mapping and import together; a ZtError thrown by importTable reaches the test.
BookExchange::ImportResult importAsMapped(ExchangeBook book, const Table& table)
{
    return BookExchange::importTable(book, table, BookExchange::defaultMapping(book, table.header));
}

} // namespace

class TestBookImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test sees the same fixed now, which is where the "no date: today" row of waybillDates
    // gets its expected 2025-06-18, 2025, 06, 18.
    void init()
    {
        Clock::setSource([] { return QDateTime(QDate(2025, 6, 18), QTime(9, 30)); });
    }
    // Undoes init after each test by giving Clock an empty source.
    void cleanup() { Clock::setSource({}); }

    void knownHeadersMapByThemselves_data();
    void knownHeadersMapByThemselves();
    void addressPartsAreJoined_data();
    void addressPartsAreJoined();
    void codesAreComputedAsTheWindowDoesAndDuplicatesSkipped();
    void waybillDates_data();
    void waybillDates();
    void failureHalfWayLeavesTheBookUnchanged();
    void cancelLeavesNothingImported();
    void exportedBooksReadBackToTheSameRows_data();
    void exportedBooksReadBackToTheSameRows();
    void refusedBeforeWriting_data();
    void refusedBeforeWriting();
    void twoColumnsForOneTargetAreRefused();
    void streetPartIsJoined();
    void pastedLinesFillTheReceiver_data();
    void pastedLinesFillTheReceiver();
    void headerPageMatchesTheHeaderTable();
    void headerRowIsFoundAmongTheFirstRows_data();
    void headerRowIsFoundAmongTheFirstRows();
    void rowsThatAreNoRecordsAreSkipped_data();
    void rowsThatAreNoRecordsAreSkipped();
};

// Each row pairs a header with the expected mapping, one entry per header cell, where an empty
// string means the column is not imported.
void TestBookImport::knownHeadersMapByThemselves_data()
{
    QTest::addColumn<ExchangeBook>("book");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("mapping");
    // 订单编号 has no target for waybills, and the address parts map to the part names 省, 市 and 区
    // rather than to a column code, for the joining that addressPartsAreJoined checks.
    QTest::newRow("order export into waybills")
        << ExchangeBook::Waybills
        << QStringList{u"订单编号"_s, u"收件人"_s,   u"收件人手机"_s, u"省"_s,      u"市"_s,
                       u"区"_s,       u"详细地址"_s, u"宝贝标题"_s,   u"快递单号"_s}
        << QStringList{u""_s, u"A16"_s, u"A04"_s, u"省"_s, u"市"_s, u"区"_s, u"A01"_s, u"A11"_s, u"A19"_s};
    QTest::newRow("other order-export words")
        << ExchangeBook::Waybills
        << QStringList{u"收货人"_s, u"联系电话"_s, u"收货地址"_s, u"商品名称"_s, u"运单号"_s}
        << QStringList{u"A16"_s, u"A04"_s, u"A01"_s, u"A11"_s, u"A19"_s};
    // Inner and outer blanks, the full-width blank U+3000 and half- or full-width colons are
    // ignored when matching, so 编  码： still reaches A01.
    QTest::newRow("labels with blanks, full-width blanks and colons")
        << ExchangeBook::Customers
        << QStringList{u"编  码："_s, u"名\u3000称:"_s, u" 手 机 "_s, u"倒付帐号"_s}
        << QStringList{u"A01"_s, u"A02"_s, u"A07"_s, u"B3"_s};
    // 姓名 and 收件人 both name the customer; the first column keeps A02 and the later one gets an
    // empty entry, and the same happens with 手机号 and 手机.
    QTest::newRow("a target goes to its first column only")
        << ExchangeBook::Customers << QStringList{u"姓名"_s, u"收件人"_s, u"手机号"_s, u"手机"_s}
        << QStringList{u"A02"_s, u""_s, u"A07"_s, u""_s};
    // Taobao and 1688: 联系电话 is the (mostly empty) landline, 联系手机 the mobile.
    QTest::newRow("order export with landline and mobile")
        << ExchangeBook::Waybills
        << QStringList{u"订单编号"_s, u"收货人姓名"_s, u"收货地址 "_s, u"联系电话 "_s,
                       u"联系手机"_s, u"宝贝标题 "_s,  u"物流单号"_s}
        << QStringList{u""_s, u"A16"_s, u"A01"_s, u"A03"_s, u"A04"_s, u"A11"_s, u"A19"_s};
    // Column order does not decide the phones: 收货人电话 still goes to A06 although the mobile column
    // comes after it.
    QTest::newRow("the mobile column may come after the telephone column")
        << ExchangeBook::Customers
        << QStringList{u"客户编码"_s, u"收货人姓名"_s, u"收货人电话"_s, u"收货人手机号"_s}
        << QStringList{u"A01"_s, u"A02"_s, u"A06"_s, u"A07"_s};
    // JD: one telephone column, which holds the mobile, and the address in parts.
    QTest::newRow("a telephone column alone is the mobile")
        << ExchangeBook::Waybills
        << QStringList{u"客户姓名"_s, u"联系电话"_s, u"省"_s, u"市"_s, u"县"_s, u"镇"_s, u"客户地址"_s}
        << QStringList{u"A16"_s, u"A04"_s, u"省"_s, u"市"_s, u"区"_s, u"街道"_s, u"A01"_s};
    // With 固定电话 present for the landline A06, 联系电话 goes to the mobile A07 instead.
    QTest::newRow("a landline column stays the landline")
        << ExchangeBook::Customers << QStringList{u"编号"_s, u"客户名称"_s, u"固定电话"_s, u"联系电话"_s}
        << QStringList{u"A01"_s, u"A02"_s, u"A06"_s, u"A07"_s};
    // The sender side follows the same rule as the receiver: 寄件人电话 without a sender mobile column
    // goes to A08, and 寄件人 goes to A09.
    QTest::newRow("sender telephone alone is the sender's mobile")
        << ExchangeBook::Waybills << QStringList{u"收件人"_s, u"收件人电话"_s, u"寄件人"_s, u"寄件人电话"_s}
        << QStringList{u"A16"_s, u"A04"_s, u"A09"_s, u"A08"_s};
    // Courier templates mark the columns that must be filled.
    QTest::newRow("markers of required columns")
        << ExchangeBook::Waybills
        << QStringList{u"*收件人"_s,     u"收件人手机号(必填)"_s, u"收件人省份："_s,
                       u"收件人城市*"_s, u"收件人区县（必填）"_s, u"＊收件人详细地址"_s,
                       u"托寄物内容"_s}
        << QStringList{u"A16"_s, u"A04"_s, u"省"_s, u"市"_s, u"区"_s, u"A01"_s, u"A11"_s};
    QTest::newRow("short-video and mini-program shops")
        << ExchangeBook::Waybills << QStringList{u"收件人"_s, u"收件人手机号"_s, u"省"_s,       u"市"_s,
                                                 u"区"_s,     u"街道"_s,         u"详细地址"_s, u"选购商品"_s}
        << QStringList{u"A16"_s, u"A04"_s, u"省"_s, u"市"_s, u"区"_s, u"街道"_s, u"A01"_s, u"A11"_s};
    // For customers the receiver's mobile goes to A07, and the goods title 货品标题 has no target.
    QTest::newRow("customers from an order export")
        << ExchangeBook::Customers
        << QStringList{u"客户编号"_s, u"客户姓名"_s, u"客户地址"_s, u"收货人手机"_s, u"货品标题"_s}
        << QStringList{u"A01"_s, u"A02"_s, u"A05"_s, u"A07"_s, u""_s};
    // 签名 maps to A10 for sender units, and 省份 becomes the part 省 rather than a column.
    QTest::newRow("sender units: 签名, no province column")
        << ExchangeBook::SenderUnits << QStringList{u"编号"_s, u"名称"_s, u"签名"_s, u"省份"_s}
        << QStringList{u"A01"_s, u"A02"_s, u"A10"_s, u"省"_s};
}

void TestBookImport::knownHeadersMapByThemselves()
{
    QFETCH(ExchangeBook, book);
    QFETCH(QStringList, header);
    QFETCH(QStringList, mapping);
    // The whole list is compared, so any extra, missing or reordered entry fails.
    QCOMPARE(BookExchange::defaultMapping(book, header), mapping);
}

// Each row gives province, city, district and detail, then the address and the province that the
// stored record must hold.
void TestBookImport::addressPartsAreJoined_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("province");
    QTest::newRow("detail without the parts")
        << QStringList{u"浙江省"_s, u"杭州市"_s, u"西湖区"_s, u"文三路1号"_s}
        << u"浙江省杭州市西湖区文三路1号"_s << u"浙江省"_s;
    // Parts that the detail already starts with are not repeated: it begins with 杭州市西湖区, so only
    // 浙江省 is put in front.
    QTest::newRow("detail starting with city and district")
        << QStringList{u"浙江省"_s, u"杭州市"_s, u"西湖区"_s, u"杭州市西湖区文三路1号"_s}
        << u"浙江省杭州市西湖区文三路1号"_s << u"浙江省"_s;
    QTest::newRow("detail already complete")
        << QStringList{u"浙江省"_s, u"杭州市"_s, u"西湖区"_s, u"浙江省杭州市西湖区文三路1号"_s}
        << u"浙江省杭州市西湖区文三路1号"_s << u"浙江省"_s;
    // When province and city are the same, 北京市 appears only once.
    QTest::newRow("municipality") << QStringList{u"北京市"_s, u"北京市"_s, u"朝阳区"_s, u"建国路1号"_s}
                                  << u"北京市朝阳区建国路1号"_s << u"北京市"_s;
    // Parts are compared as written: 北京 differs from 北京市, so both are kept, and the empty district
    // adds nothing.
    QTest::newRow("empty district") << QStringList{u"北京"_s, u"北京市"_s, u""_s, u"朝阳区建国路"_s}
                                    << u"北京北京市朝阳区建国路"_s << u"北京"_s;
}

void TestBookImport::addressPartsAreJoined()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, address);
    QFETCH(QString, province);
    // The TestFolder in scope is the book that the import writes to and rows() reads from;
    // exportedBooksReadBackToTheSameRows relies on a second one starting empty.
    TestFolder folder;
    // The receiver name is put in front of the four parts, so each row has the name that a waybill
    // needs.
    const Table table{{u"收件人"_s, u"省"_s, u"市"_s, u"区"_s, u"详细地址"_s},
                      {QStringList{u"张三"_s} + fields}};
    QCOMPARE(importAsMapped(ExchangeBook::Waybills, table).imported, 1);
    // A16 holds the receiver and A01 the joined address, and column B2 holds the province as the
    // file gave it.
    QCOMPARE(rows(u"select A16, A01, B2 from kddinfo"_s),
             (QList<QStringList>{{u"张三"_s, address, province}}));
}

// A single cell that holds name, phone and address together is split over the receiver columns
// listed here.
void TestBookImport::pastedLinesFillTheReceiver_data()
{
    QTest::addColumn<Table>("table");
    QTest::addColumn<QStringList>("stored"); // A16 A04 A03 A01 B2
    // 13800138000 lands in the mobile A04, the landline A03 stays empty, and 粤海街道 stays inside the
    // address.
    QTest::newRow("whole line") << Table{{u"收件信息"_s, u"商品名称"_s},
                                         {{u"张三 13800138000 广东省深圳市南山区粤海街道科技园路1号"_s,
                                           u"毛巾"_s}}}
                                << QStringList{u"张三"_s, u"13800138000"_s, u""_s,
                                               u"广东省深圳市南山区粤海街道科技园路1号"_s, u"广东省"_s};
    // A column of its own wins over the line's part.
    QTest::newRow("name column beside the line")
        << Table{{u"收件人"_s, u"收货人信息"_s},
                 {{u"王五"_s, u"李四，139-1234-5678，浙江 杭州 西湖区 文三路90号"_s}}}
        << QStringList{u"王五"_s, u"13912345678"_s, u""_s, u"浙江省杭州市西湖区文三路90号"_s, u"浙江省"_s};
    // The doubled 北京市 is stored once, and 010-88886666 keeps its dash and goes to the landline
    // A03, not the mobile.
    QTest::newRow("doubled municipality, landline")
        << Table{{u"地址信息"_s}, {{u"北京市北京市朝阳区建国路1号 赵六 010-88886666"_s}}}
        << QStringList{u"赵六"_s, u""_s, u"010-88886666"_s, u"北京市朝阳区建国路1号"_s, u"北京市"_s};
    // The file gives no province, yet B2 gets 广东省, taken from the city 深圳市.
    QTest::newRow("one-field address fills the province")
        << Table{{u"收件人"_s, u"收货地址"_s}, {{u"张三"_s, u"深圳市南山区科技园路1号"_s}}}
        << QStringList{u"张三"_s, u""_s, u""_s, u"深圳市南山区科技园路1号"_s, u"广东省"_s};
}

void TestBookImport::pastedLinesFillTheReceiver()
{
    QFETCH(Table, table);
    QFETCH(QStringList, stored);
    TestFolder folder;
    QCOMPARE(importAsMapped(ExchangeBook::Waybills, table).imported, 1);
    QCOMPARE(rows(u"select A16, A04, A03, A01, B2 from kddinfo"_s), (QList<QStringList>{stored}));
}

// Checks that A03 and A04 are filled from GetBM in pinyin and wubi mode when the file gives no
// code, and that duplicates are checked against both the book and earlier rows of the same file.
void TestBookImport::codesAreComputedAsTheWindowDoesAndDuplicatesSkipped()
{
    TestFolder folder;
    // K1 and 老客户 already in khda make later rows with that code or that name duplicates.
    insertRow(u"khda"_s, {{u"A01"_s, u"K1"_s}, {u"A02"_s, u"老客户"_s}});
    const Table table{
        {u"编码"_s, u"名称"_s, u"地址"_s, u"拼音码"_s},
        {
            {u" K2 "_s, u" 张三丰 "_s, u"  杭州  "_s, u""_s},
            {u"k1"_s, u"新名字"_s, u""_s, u""_s},  // the code is in the book (letter case aside)
            {u"K3"_s, u"老客户"_s, u""_s, u""_s},  // the name is in the book
            {u"K4"_s, u"张三丰"_s, u""_s, u""_s},  // the name came earlier in the file
            {u"K5"_s, u"李四"_s, u""_s, u"LSX"_s}, // a code given in the file is kept
            {u""_s, u"无编码"_s, u""_s, u""_s},
            {u"K6"_s, u"多一列"_s, u""_s, u""_s, u"x"_s},
        },
    };
    const BookExchange::ImportResult result = importAsMapped(ExchangeBook::Customers, table);
    // Of seven rows, K2 and K5 go in; k1, K3 and K4 are the three duplicates, the row without a
    // code is the one missing a field, and K6 with a fifth cell is the field-count mismatch.
    QCOMPARE(result.summary(), u"导入 2 条，跳过 5 条（重复 3，缺少编码或名称 1，字段数不符 1）"_s);
    QList<int> lines;
    for (const BookExchange::SkippedRow& row : result.skipped)
        lines << row.line;
    QCOMPARE(lines, (QList<int>{3, 4, 5, 7, 8}));
    // The reason quotes the code as the file wrote it, k1, not the stored K1.
    QVERIFY(result.skipped.at(0).reason.contains(u"编码 k1 已存在"_s));
    QVERIFY(result.skipped.at(1).reason.contains(u"名称 老客户 已存在"_s));
    // Stored text is trimmed; K5 keeps the LSX given in the file but gets its wubi code computed.
    QCOMPARE(rows(u"select A01, A02, A03, A04, A05 from khda where A01 <> 'K1' order by A01"_s),
             (QList<QStringList>{{u"K2"_s, u"张三丰"_s, GetBM(u"张三丰"_s, CodeMode::Pinyin),
                                  GetBM(u"张三丰"_s, CodeMode::Wubi), u"杭州"_s},
                                 {u"K5"_s, u"李四"_s, u"LSX"_s, GetBM(u"李四"_s, CodeMode::Wubi), u""_s}}));
    // The list of skipped rows the user may save names the line and the reason first.
    const Table skipped = result.skippedTable(table.header);
    QCOMPARE(skipped.header.mid(0, 3), (QStringList{u"行号"_s, u"原因"_s, u"编码"_s}));
    QCOMPARE(skipped.rows.first().mid(0, 1), QStringList{u"3"_s});
}

// A12 gets the date as yyyy-MM-dd, and A13 to A15 get its year, month and day as zero-padded text;
// a date that cannot be read skips the whole row.
void TestBookImport::waybillDates_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QStringList>("stored"); // A12 to A15; empty when the row is skipped
    QTest::newRow("no date: today") << u""_s << QStringList{u"2025-06-18"_s, u"2025"_s, u"06"_s, u"18"_s};
    QTest::newRow("the file's date") << u"2024-03-05"_s
                                     << QStringList{u"2024-03-05"_s, u"2024"_s, u"03"_s, u"05"_s};
    // Slashes, an unpadded month and day and a trailing time are all read and normalised.
    QTest::newRow("slashes and a time")
        << u"2024/3/5 14:20:00"_s << QStringList{u"2024-03-05"_s, u"2024"_s, u"03"_s, u"05"_s};
    QTest::newRow("Chinese date") << u"2024年12月1日"_s
                                  << QStringList{u"2024-12-01"_s, u"2024"_s, u"12"_s, u"01"_s};
    // 2024-02-30 has the right shape but names no real day, so the row is skipped like text that
    // is no date.
    QTest::newRow("no such day") << u"2024-02-30"_s << QStringList();
    QTest::newRow("not a date") << u"下周一"_s << QStringList();
}

void TestBookImport::waybillDates()
{
    QFETCH(QString, date);
    QFETCH(QStringList, stored);
    TestFolder folder;
    const Table table{{u"收货方名称"_s, u"日期"_s}, {{u"张三"_s, date}}};
    const BookExchange::ImportResult result = importAsMapped(ExchangeBook::Waybills, table);
    if (stored.isEmpty()) {
        // Only the date fails here, so the summary counts one 日期错误 and nothing is written.
        QCOMPARE(result.summary(), u"导入 0 条，跳过 1 条（日期错误 1）"_s);
        QCOMPARE(scalar(u"select count(*) from kddinfo"_s).toInt(), 0);
        return;
    }
    QCOMPARE(result.imported, 1);
    QCOMPARE(rows(u"select A12, A13, A14, A15 from kddinfo"_s), QList<QStringList>{stored});
    // The selection mark starts empty.
    QVERIFY(scalar(u"select A20 from kddinfo"_s).toString().isEmpty());
}

// Checks that an import is all or nothing: when a row fails partway, rows already written by the
// same import are not kept.
void TestBookImport::failureHalfWayLeavesTheBookUnchanged()
{
    TestFolder folder;
    insertRow(u"khda"_s, {{u"A01"_s, u"K0"_s}, {u"A02"_s, u"原有"_s}});
    const QList<QStringList> before = rows(u"select * from khda"_s);
    // The data file refuses the third row, as a full disk or a locked file would.
    refuseInserts(u"khda"_s, u"new.A01 = 'K3'"_s, u"disk I/O error"_s);
    Table table{{u"编码"_s, u"名称"_s}, {}};
    for (int number = 1; number <= 5; ++number)
        table.rows << QStringList{u"K%1"_s.arg(number), u"客户%1"_s.arg(number)};
    // The storage error reaches the caller as a ZtError that carries the database's text.
    QVERIFY(importError(ExchangeBook::Customers, table).contains(u"disk I/O error"_s));
    // The book matches its state before the import, with no K1 or K2 left behind.
    QCOMPARE(rows(u"select * from khda"_s), before);
}

// Checks that cancelling keeps none of the rows imported before the cancel.
void TestBookImport::cancelLeavesNothingImported()
{
    TestFolder folder;
    Table table{{u"收件人"_s}, {}};
    for (int number = 0; number < 1200; ++number)
        table.rows << QStringList{u"客户%1"_s.arg(number)};
    // The callback gets the number of rows done and returns whether to go on; it returns false at
    // 1000 of 1200, so the import stops with cancelled set and nothing in kddinfo.
    const BookExchange::ImportResult result = BookExchange::importTable(
        ExchangeBook::Waybills, table, {u"A16"_s}, [](int done) { return done < 1000; });
    QVERIFY(result.cancelled);
    QCOMPARE(result.imported, 0);
    QCOMPARE(scalar(u"select count(*) from kddinfo"_s).toInt(), 0);
}

// Each book is written to the file type its name gives, XLSX or CSV, then read back through
// defaultMapping, so the export header must map to the columns it came from.
void TestBookImport::exportedBooksReadBackToTheSameRows_data()
{
    QTest::addColumn<ExchangeBook>("book");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("customers, XLSX") << ExchangeBook::Customers << u"khda.xlsx"_s;
    QTest::newRow("sender units, CSV") << ExchangeBook::SenderUnits << u"dwda.csv"_s;
    QTest::newRow("waybills, XLSX") << ExchangeBook::Waybills << u"kddinfo.xlsx"_s;
}

void TestBookImport::exportedBooksReadBackToTheSameRows()
{
    QFETCH(ExchangeBook, book);
    QFETCH(QString, fileName);
    const QString table = book == ExchangeBook::Customers     ? u"khda"_s
                          : book == ExchangeBook::SenderUnits ? u"dwda"_s
                                                              : u"kddinfo"_s;
    // Every column the export writes gets a value that a spreadsheet could spoil: quotes,
    // leading zeros, long digit strings, a line break.
    QStringList columns;
    QList<QStringList> expected;
    QVariantMap first;
    QVariantMap second;
    // A00 gets no test value and is left out of the comparison.
    for (const ExchangeColumn& column : BookExchange::exportColumns(book)) {
        if (column.column == u"A00"_s)
            continue;
        columns << column.column;
        // A12 gets real dates, since a waybill with an unreadable date is skipped; the other
        // columns get a quote, leading zeros and a trailing blank, and the column name keeps each
        // value distinct.
        first.insert(column.column,
                     column.column == u"A12"_s ? u"2024-03-05"_s : u"\"引号\" 0010 "_s + column.column);
        second.insert(column.column, column.column == u"A12"_s
                                         ? u"2024-03-06"_s
                                         : u"12345678901234567890\n二"_s + column.column);
    }
    // The import derives A13 to A15 from A12, so they are set to match each row's date and
    // compared as well.
    if (book == ExchangeBook::Waybills) {
        first.insert(u"A13"_s, u"2024"_s), first.insert(u"A14"_s, u"03"_s), first.insert(u"A15"_s, u"05"_s);
        second.insert(u"A13"_s, u"2024"_s), second.insert(u"A14"_s, u"03"_s),
            second.insert(u"A15"_s, u"06"_s);
        columns << u"A13"_s << u"A14"_s << u"A15"_s;
    }
    const QString select = u"select "_s + columns.join(u',') + u" from "_s + table + u" order by A01"_s;
    QString path;
    {
        // The source folder closes before the target opens, so the import lands in an empty book
        // and both books are read with the same select.
        TestFolder source;
        insertRow(table, first);
        insertRow(table, second);
        expected = rows(select);
        QCOMPARE(expected.size(), 2);
        const Table exported = BookExchange::exportTable(book, BookExchange::wholeBookStatement(book));
        // The process id in the temporary name keeps test runs started side by side from sharing a
        // file.
        path = QDir::temp().filePath(u"zt-export-"_s + QString::number(QCoreApplication::applicationPid()) +
                                     fileName);
        TableFile::write(path, exported);
    }
    TestFolder target;
    const Table read = TableFile::read(path);
    // The file is removed right after reading, before any comparison can fail and end the test.
    QFile::remove(path);
    const BookExchange::ImportResult result = importAsMapped(book, read);
    // The summary shows no skips, so both exported rows read back as records.
    QCOMPARE(result.summary(), u"导入 2 条"_s);
    QCOMPARE(rows(select), expected);
}

// Each case must fail with its message before any row is stored.
void TestBookImport::refusedBeforeWriting_data()
{
    QTest::addColumn<ExchangeBook>("book");
    QTest::addColumn<Table>("table");
    QTest::addColumn<QString>("message");
    QTest::newRow("header only") << ExchangeBook::Customers << Table{{u"编码"_s, u"名称"_s}, {}}
                                 << u"只有标题行"_s;
    QTest::newRow("no code column") << ExchangeBook::Customers << Table{{u"名称"_s}, {{u"张三"_s}}}
                                    << u"没有导入为“编号”的列"_s;
    QTest::newRow("no receiver column")
        << ExchangeBook::Waybills << Table{{u"甲"_s, u"乙"_s}, {{u"1"_s, u"2"_s}}}
        << u"没有导入为“收货方名称”的列"_s;
}

void TestBookImport::refusedBeforeWriting()
{
    QFETCH(ExchangeBook, book);
    QFETCH(Table, table);
    QFETCH(QString, message);
    TestFolder folder;
    QVERIFY2(importError(book, table).contains(message), qPrintable(importError(book, table)));
    // Both tables are counted, so a row written to either book shows up.
    QCOMPARE(scalar(u"select count(*) from khda"_s).toInt() +
                 scalar(u"select count(*) from kddinfo"_s).toInt(),
             0);
}

// An explicit mapping that names A04 twice is refused before anything is written.
void TestBookImport::twoColumnsForOneTargetAreRefused()
{
    TestFolder folder;
    const Table table{{u"收件人"_s, u"手机"_s, u"联系手机"_s}, {{u"张三"_s, u""_s, u"13800138000"_s}}};
    const QString error = [&] {
        try {
            BookExchange::importTable(ExchangeBook::Waybills, table, {u"A16"_s, u"A04"_s, u"A04"_s});
        } catch (const ZtError& problem) {
            return problem.message();
        }
        return QString();
    }();
    // The message numbers columns from 1 and names the target by its label, not its code.
    QCOMPARE(error, u"第 2 列“手机”和第 3 列“联系手机”都导入为“收货方手机”。一项只能由一列导入，"
                    "请把其中一列改为“不导入”。"_s);
    QCOMPARE(scalar(u"select count(*) from kddinfo"_s).toInt(), 0);
}

// The 街道 part goes between the district and the detail in the joined address.
void TestBookImport::streetPartIsJoined()
{
    TestFolder folder;
    const Table table{{u"收货人"_s, u"省"_s, u"市"_s, u"区"_s, u"街道"_s, u"详细地址"_s},
                      {{u"张三"_s, u"广东省"_s, u"深圳市"_s, u"南山区"_s, u"粤海街道"_s, u"科技园路1号"_s}}};
    QCOMPARE(importAsMapped(ExchangeBook::Waybills, table).imported, 1);
    QCOMPARE(rows(u"select A01, B2 from kddinfo"_s),
             (QList<QStringList>{{u"广东省深圳市南山区粤海街道科技园路1号"_s, u"广东省"_s}}));
}

// The page of known headers is generated from the header table; ZT_WRITE_HEADER_PAGE=1 writes
// it anew after the table changed.
void TestBookImport::headerPageMatchesTheHeaderTable()
{
    // No header word may stand under two targets; repeatedHeaderWords lists any that do.
    QCOMPARE(BookExchange::repeatedHeaderWords(), QStringList());
    // ZT_SOURCE_TREE is a macro, so the page is read from the source tree rather than the working
    // directory.
    const QString path = QStringLiteral(ZT_SOURCE_TREE "/doc/import-headers.md");
    const QString expected = BookExchange::knownHeadersMarkdown();
    if (qEnvironmentVariableIntValue("ZT_WRITE_HEADER_PAGE") == 1) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(expected.toUtf8());
    }
    QFile page(path);
    QVERIFY2(page.open(QIODevice::ReadOnly), "doc/import-headers.md is missing");
    // The whole page is compared as UTF-8 text, so any change to the header table needs the page
    // written anew.
    QCOMPARE(QString::fromUtf8(page.readAll()), expected);
}

// record is 0 for the table's own header and n for the n-th data row; for example, title, blank
// and header give 2.
void TestBookImport::headerRowIsFoundAmongTheFirstRows_data()
{
    QTest::addColumn<Table>("table");
    QTest::addColumn<int>("record");
    const QStringList header{u"订单编号"_s, u"收货人姓名"_s, u"联系手机"_s, u"收货地址"_s};
    const QStringList order{u"T1"_s, u"张三"_s, u"13800138000"_s, u"杭州市文三路1号"_s};
    QTest::newRow("header first") << Table{header, {order}} << 0;
    // A sheet's title row is one merged cell; a CSV file's has empty fields after it.
    QTest::newRow("title row of a sheet, blank row")
        << Table{{u"订单导出 2026-12-01"_s}, {{u""_s}, header, order}, 1, true} << 2;
    QTest::newRow("title row of a CSV file")
        << Table{{u"订单导出"_s, u""_s, u""_s, u""_s}, {header, order}} << 1;
    // The row with 收件人 matches one known word and the real header matches more, so the later row
    // wins.
    QTest::newRow("a row naming a known word is no header if the real one matches more")
        << Table{{u"说明：收件人必填"_s, u"收件人"_s}, {header, order}} << 1;
    // When no row matches anything, the table's own header is kept.
    QTest::newRow("nothing known: the first row") << Table{{u"甲"_s, u"乙"_s}, {{u"1"_s, u"2"_s}}} << 0;
    // kHeaderSearchRows note rows push the real header beyond the rows searched, so the first row
    // stays the header.
    Table deep{{u"说明"_s}, {}};
    for (int line = 0; line < BookExchange::kHeaderSearchRows; ++line)
        deep.rows << QStringList{u"第 %1 行说明"_s.arg(line)};
    deep.rows << header << order;
    QTest::newRow("beyond the rows searched") << deep << 0;
}

void TestBookImport::headerRowIsFoundAmongTheFirstRows()
{
    QFETCH(Table, table);
    QFETCH(int, record);
    QCOMPARE(BookExchange::headerRecord(ExchangeBook::Waybills, table), record);
    if (record == 0)
        return;
    // The rows above are left out; a sheet's rows are filled out to the header's width.
    TestFolder folder;
    // headerLine is record + 1, the header's line in the file counted from 1.
    const Table moved = BookExchange::withHeaderAt(table, record);
    QCOMPARE(moved.header.first(), u"订单编号"_s);
    QCOMPARE(moved.headerLine, record + 1);
    const BookExchange::ImportResult result = importAsMapped(ExchangeBook::Waybills, moved);
    QCOMPARE(result.summary(), u"导入 1 条"_s);
    QCOMPARE(rows(u"select A16, A04, A01 from kddinfo"_s),
             (QList<QStringList>{{u"张三"_s, u"13800138000"_s, u"杭州市文三路1号"_s}}));
}

void TestBookImport::rowsThatAreNoRecordsAreSkipped_data()
{
    QTest::addColumn<ExchangeBook>("book");
    QTest::addColumn<Table>("table");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("reasons");
    // An order export as shops get it: a separator line, a totals row, a row without a name.
    QTest::newRow("waybills") << ExchangeBook::Waybills
                              << Table{{u"订单号"_s, u"收件人"_s, u"手机"_s, u"商品名称"_s},
                                       {{u"T1"_s, u"张三"_s, u"13800138000"_s, u"毛巾"_s},
                                        {u""_s, u""_s, u""_s, u""_s},
                                        {u"T2"_s, u""_s, u"13900139000"_s, u"茶叶"_s},
                                        {u"合计"_s, u""_s, u""_s, u"共 5 件"_s},
                                        {u"共2单"_s},
                                        {u"T3"_s, u"合计者"_s, u""_s, u"共3件装毛巾"_s}}}
                              << u"导入 2 条，跳过 4 条（缺少收货方名称 1，空行 1，合计行 2）"_s
                              << QStringList{u"空行（只有分隔符）"_s, u"没有收货方名称"_s, u"合计行"_s,
                                             u"合计行"_s};
    // A row of blanks counts as empty, a row with only a mobile as missing code or name, and 总计：2
    // as a totals row.
    QTest::newRow("customers") << ExchangeBook::Customers
                               << Table{{u"编码"_s, u"名称"_s, u"手机"_s},
                                        {{u"K1"_s, u"张三"_s, u"13800138000"_s},
                                         {u" "_s, u""_s, u""_s},
                                         {u""_s, u""_s, u"13900139000"_s},
                                         {u"总计：2"_s, u""_s, u""_s}}}
                               << u"导入 1 条，跳过 3 条（缺少编码或名称 1，空行 1，合计行 1）"_s
                               << QStringList{u"空行（只有分隔符）"_s, u"编码或名称为空"_s, u"合计行"_s};
}

void TestBookImport::rowsThatAreNoRecordsAreSkipped()
{
    QFETCH(ExchangeBook, book);
    QFETCH(Table, table);
    QFETCH(QString, summary);
    QFETCH(QStringList, reasons);
    TestFolder folder;
    const BookExchange::ImportResult result = importAsMapped(book, table);
    QCOMPARE(result.summary(), summary);
    QStringList skipped;
    for (const BookExchange::SkippedRow& row : result.skipped)
        skipped << row.reason;
    QCOMPARE(skipped, reasons);
    const QString stored =
        book == ExchangeBook::Waybills ? u"select count(*) from kddinfo"_s : u"select count(*) from khda"_s;
    // The stored count equals imported, so no skipped row wrote anything.
    QCOMPARE(scalar(stored).toInt(), result.imported);
    if (book == ExchangeBook::Waybills) {
        // Printing from the file leaves out the same rows.
        BookExchange::ImportResult printed;
        // waybillRecords returns the records and reports its skips into the ImportResult passed
        // in.
        const auto records =
            BookExchange::waybillRecords(table, BookExchange::defaultMapping(book, table.header), printed);
        QCOMPARE(records.size(), 2);
        QCOMPARE(printed.skipped.size(), 4);
    }
}

ZT_TEST(TestBookImport)
#include "tst_bookimport.moc"
