#pragma once

#include "Table.h"

#include <QString>

// XLSX workbooks: written with libxlsxwriter, read with libzip and QXmlStreamReader.
namespace XlsxFile {

// Reads one sheet: the first row is the header. Each cell is the text as a spreadsheet
// program shows it: shared and inline strings as they are, numbers without an exponent where
// the program shows none (a telephone number stays 13800138000), dates as yyyy-MM-dd. Cells
// missing inside a row are empty texts; rows with nothing in them are left out. Hidden sheets
// are left out; sheet counts the visible ones from 0. Without a sheet, the first visible sheet
// that has rows is read, and the table's note says so when it is not the first. A damaged
// file, or a formula whose result the file does not hold, raises ZtError.
Table read(const QString& path, int sheet = -1);

// A number as a General cell shows it: up to 15 significant digits, whole numbers (telephone
// numbers, barcodes) without an exponent.
QString generalNumber(double value);

// Writes one sheet: the header in bold, every cell as text exactly as given, the columns wide
// enough for their texts. The file is replaced only once it is complete. Raises ZtError.
void write(const QString& path, const Table& table);

} // namespace XlsxFile
