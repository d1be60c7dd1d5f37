#pragma once

#include "Table.h"

#include <QString>

// Workbooks of the old Excel format (.xls, BIFF), which many shop programs still export, read
// with libfreexl.
namespace XlsFile {

// Reads the first sheet that has rows, as XlsxFile::read reads a workbook: the first row is the
// header, numbers as a General cell shows them, dates as yyyy-MM-dd. A file that is not an
// Excel workbook, or a password-protected one, raises ZtError with a message for the user.
Table read(const QString& path);

} // namespace XlsFile
