#pragma once

#include "Table.h"

#include <QByteArray>
#include <QString>

// CSV files as spreadsheet programs read and write them (RFC 4180 quoting).
namespace CsvFile {

// The text of the bytes: UTF-16 when they start with its byte-order mark ("Unicode 文本"),
// UTF-8 with or without a byte-order mark when the bytes are valid UTF-8, otherwise GB18030
// (which includes GBK). A byte that is neither raises ZtError naming its line.
QString decode(const QByteArray& bytes);

// The separator the first line uses most: comma, semicolon or tab (comma when none).
QChar detectSeparator(const QString& text);

// The records of the text: fields split at the separator, quoted fields may hold separators,
// doubled quotes and line breaks. Empty lines are left out. A quote that is not closed raises
// ZtError. The first record becomes the header. A field protected from spreadsheet programs as
// ="…" or with a leading apostrophe is unwrapped (write() protects texts of these forms).
Table parse(const QString& text, QChar separator);

// Decodes, detects the separator and parses.
Table read(const QByteArray& bytes);

// The file a spreadsheet program opens right: UTF-8 with a byte-order mark, comma separated,
// CRLF line ends, a field quoted where it holds a comma, a quote or a line break.
QByteArray write(const Table& table);

} // namespace CsvFile
