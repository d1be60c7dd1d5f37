#pragma once

#include "Table.h"

#include <QString>

// A table file of either kind, told apart by its contents when read and by its suffix when
// written.
namespace TableFile {

// The file dialog filter of the files the program reads and writes.
QString filter();

// Reads a CSV or XLSX file. A file that is missing, empty, of another kind, damaged,
// password-protected or without a header row raises ZtError with a message for the user.
// A workbook's sheet may be chosen (the visible ones counted from 0); without one the first
// visible sheet that has rows is read.
Table read(const QString& path, int sheet = -1);

// Writes an XLSX file when the name ends in .xlsx, otherwise a CSV file. Raises ZtError.
void write(const QString& path, const Table& table);

} // namespace TableFile
