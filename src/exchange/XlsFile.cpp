/*
 * Reads an old-format workbook through libfreexl into a Table. read() opens the file, refuses
 * protected or unreadable ones, and selects sheets in order until sheetRecords returns rows.
 * sheetRecords turns each cell into its shown text with cellText, trims each row to its last
 * filled cell and drops rows with none. read() then makes the first record the header and pads the
 * other rows to its width.
 */
#include "XlsFile.h"

#include "Db.h"
#include "XlsxFile.h"

#include <QDir>
#include <QFile>

#include <freexl.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace XlsFile {

namespace {

struct WorkbookCloser {
    // The deleter owns the handle from freexl_open, so every throw after opening closes it;
    // unique_ptr does not call it for a null handle.
    void operator()(const void* handle) const { freexl_close(handle); }
};
using Workbook = std::unique_ptr<const void, WorkbookCloser>;

QString unreadable(const QString& path)
{
    return u"文件 %1 设有密码，或不是能读取的 Excel 工作簿 (.xls)。请在表格程序中去掉密码，"
           "另存为 .xlsx 或 .csv 后再导入。"_s.arg(QDir::toNativeSeparators(path));
}

// The text of one cell as a spreadsheet program shows it.
QString cellText(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        // Doubles are shown as XlsxFile shows a General number, so both workbook formats give the
        // same texts.
        return XlsxFile::generalNumber(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        // Text, date and time cells arrive from the library as UTF-8 text, and a null text gives
        // an empty field.
        return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    // Any other type, such as an empty cell, gives an empty field.
    default:
        return {};
    }
}

// The rows of the active sheet that hold something, each as wide as its last filled cell.
QList<QStringList> sheetRecords(const void* handle, const QString& path)
{
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        throw ZtError(unreadable(path));
    QList<QStringList> records;
    for (unsigned int row = 0; row < rows; ++row) {
        QStringList record;
        int filled = 0;
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(handle, row, column, &cell) != FREEXL_OK)
                throw ZtError(
                    u"Excel 文件 %1 已损坏（第 %2 行），无法读取。"_s.arg(QDir::toNativeSeparators(path))
                        .arg(row + 1));
            record << cellText(cell);
            // filled keeps the width up to the last non-empty cell: cells "a", "", "b", "" give
            // the record a, "", b.
            if (!record.last().isEmpty())
                filled = int(record.size());
        }
        // A row with no filled cell is left out entirely.
        if (filled > 0)
            records << record.mid(0, filled);
    }
    return records;
}

} // namespace

Table read(const QString& path)
{
    const void* opened = nullptr;
    const int status = freexl_open(QFile::encodeName(path).constData(), &opened);
    // The handle is owned before the status is checked, so a handle returned together with a
    // failing status is closed as well.
    Workbook workbook(opened);
    if (status != FREEXL_OK || !opened)
        throw ZtError(unreadable(path));
    unsigned int info = 0;
    if (freexl_get_info(opened, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        throw ZtError(unreadable(path));
    unsigned int sheets = 0;
    if (freexl_get_info(opened, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
        throw ZtError(unreadable(path));

    // The first sheet that holds rows: a workbook saved with an empty first sheet is common.
    QList<QStringList> records;
    // Sheets are tried in order until one gives records, so a workbook of empty sheets leaves
    // records empty.
    for (unsigned int sheet = 0; sheet < sheets && records.isEmpty(); ++sheet) {
        if (freexl_select_active_worksheet(opened, (unsigned short)sheet) != FREEXL_OK)
            throw ZtError(unreadable(path));
        records = sheetRecords(opened, path);
    }
    Table table;
    table.fromSheet = true;
    // Without records the header stays empty, which TableFile::read reports as a file without
    // content.
    if (!records.isEmpty())
        table.header = records.takeFirst();
    for (QStringList& row : records) {
        // Rows are padded to the header's width, while rows longer than the header keep their
        // extra fields.
        while (row.size() < table.header.size())
            row << QString();
    }
    table.rows = std::move(records);
    return table;
}

} // namespace XlsFile
