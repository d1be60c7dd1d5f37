#pragma once

#include "Table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

// The three books a shop keeps, as far as import and export are concerned.
enum class ExchangeBook {
    Customers,   // 客户档案, table khda
    SenderUnits, // 单位档案, table dwda
    Waybills,    // 快递单信息, table kddinfo
};

// One column of a book as a file holds it: the stored column and its title.
struct ExchangeColumn {
    QString column;
    QString title;
};

// Import and export of the books: which file column fills which stored column, the rules a
// row must pass (the same as typing it in), and the table an export writes.
namespace BookExchange {

// Targets of a file column that are no stored column: the parts of an address kept in
// separate columns by online-store order exports. They are joined before the detailed address
// in this order;
// the province also fills the book's province column where it has one.
inline const QString kProvincePart = QStringLiteral("省");
inline const QString kCityPart = QStringLiteral("市");
inline const QString kDistrictPart = QStringLiteral("区");
inline const QString kStreetPart = QStringLiteral("街道");
// A column of whole pasted lines ("张三 13800138000 广东省深圳市…"): parsed into the receiver's
// name, telephone numbers, address and province, each filling what no other column filled.
inline const QString kWholeLine = QStringLiteral("整行收件信息");

QString bookName(ExchangeBook book);      // "客户档案", "单位档案", "快递单信息"
QString importLogText(ExchangeBook book); // "导入客户档案" ...
QString exportLogText(ExchangeBook book); // "导出客户档案" ...

// The columns an export writes, in order: the book grid's columns with their titles, then the
// columns the grid does not show in the order of the entry window.
const QList<ExchangeColumn>& exportColumns(ExchangeBook book);

// What a file column may be imported as, in the order the import window offers them: the
// stored columns the user fills, then the address parts.
QList<ExchangeColumn> importTargets(ExchangeBook book);

// A header as it is compared: without blanks, full-width blanks, colons and the markers of a
// required column ("*收件人", "收件人(必填)").
QString normalisedHeader(const QString& header);

// The target of every file column, or an empty text for a column not imported. Known headers
// map by themselves; a target is given to the first column that asks for it only. A telephone
// column such as 联系电话 is the landline, or the mobile number when no column is the mobile.
QStringList defaultMapping(ExchangeBook book, const QStringList& header);

// How many of the file's first records are searched for the header row.
inline constexpr int kHeaderSearchRows = 10;

// The record of the table's first ones that is its header: the one whose cells match the most
// known headers of the book (0 for the table's header, 1 for its first row, ...). Exports often
// start with a title row ("订单导出 2026-12-01") and a blank row. The first record when none
// matches better.
int headerRecord(ExchangeBook book, const Table& table);

// The table with the given record (0 for its header) as header and the records above it left
// out.
Table withHeaderAt(const Table& table, int record);

// The message for a mapping that imports two file columns as the same target ("第 2 列“手机”和
// 第 5 列“联系手机”都导入为“收货方手机”…"), or an empty text when each target has one column.
QString repeatedTargetProblem(ExchangeBook book, const QStringList& header, const QStringList& mapping);

// The titles of the stored columns every row needs that no file column is imported as (the
// receiver's name of a waybill; the code and name of an address book).
QStringList missingTargets(ExchangeBook book, const QStringList& mapping);

// The first few known headers that are imported as the target, for a message.
QStringList knownHeaderWords(ExchangeBook book, const QString& targetTitle, int count);

// The known headers of the three books as a Markdown page: per book, each target with the
// headers that fill it. doc/import-headers.md holds it and a test keeps the two the same.
QString knownHeadersMarkdown();

// Header words that stand in more than one set of the header table (none when it is sound).
QStringList repeatedHeaderWords();

// One row that was not imported: its line in the file (the header is line 1), why, and its
// fields as the file holds them.
struct SkippedRow {
    int line = 0;
    QString reason;
    QStringList fields;
};

struct ImportResult {
    int imported = 0;
    int duplicates = 0;     // the code or the name is already in the book
    int badDates = 0;       // a date that is no valid date
    int incomplete = 0;     // no code or no name
    int noReceiver = 0;     // a waybill without the receiver's name
    int raggedRows = 0;     // more or fewer fields than the header
    int blankRows = 0;      // separators only (",,,")
    int totalsRows = 0;     // the totals row of an order export ("合计", "共 5 件")
    bool cancelled = false; // the user stopped it: nothing was imported
    QList<SkippedRow> skipped;

    // "导入 480 条，跳过 12 条（重复 9，日期错误 3）"
    QString summary() const;
    // The skipped rows as a table the user may save: line, reason, then the file's columns.
    Table skippedTable(const QStringList& header) const;
};

// Called with the rows done so far; returns false when the user stops the work.
using Progress = std::function<bool(int done)>;

// Imports the rows of the table into the book, each file column into the target the mapping
// gives it, in one transaction: an error half-way raises ZtError and leaves the book as it was,
// and so does a cancel (the result then says cancelled). A header without data, a mapping
// without the columns every row needs, or one with two columns for the same target raises
// ZtError before anything is written. stored, when given, runs inside the transaction after
// the rows (the log row of the import): when it fails nothing is stored either. Running out of
// memory half-way also leaves the book as it was.
ImportResult importTable(ExchangeBook book, const Table& table, const QStringList& mapping,
                         const Progress& progress = {}, const std::function<void()>& stored = {});

// The waybill records of a table as an import would store them, without storing them: each
// row's values by column, dated as the import dates them, in the order of the file. Rows an
// import would skip (ragged, a bad date) are left out and listed in result.
QList<QMap<QString, QString>> waybillRecords(const Table& table, const QStringList& mapping,
                                             ImportResult& result);

// The select of a whole book: the address books in order of code, the waybills newest first.
QString wholeBookStatement(ExchangeBook book);

// The table an export writes: the export columns of every row the statement selects.
// Raises ZtError; a cancel gives a table with the rows read so far and sets cancelled.
Table exportTable(ExchangeBook book, const QString& sql, const QVariantList& values = {},
                  const Progress& progress = {}, bool* cancelled = nullptr);

} // namespace BookExchange
