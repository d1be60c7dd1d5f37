#pragma once

#include <QList>
#include <QStringList>

// The contents of a CSV or XLSX file as texts: the first row (the header) and the rows after
// it, each a list of fields as the file holds them. Rows may be longer or shorter than the
// header; the importer reports those.
struct Table {
    QStringList header;
    QList<QStringList> rows;
    // The line of the file the header stands on (the rows follow it), for the messages.
    int headerLine = 1;
    // A sheet of a workbook, whose rows end where their last filled cell is: a row shorter than
    // the header is not ragged, its missing cells are empty.
    bool fromSheet = false;
    // The visible sheets of a workbook (empty for a text file), the one read, and a note for the
    // user about the choice ("第一个工作表“Sheet1”是空的…").
    QStringList sheets{};
    int sheet = 0;
    QString note{};
};

// What a table file may hold when it is read, so that a damaged or hostile file gets a message
// rather than taking all the memory there is. Real shop files stay far below each bound.
namespace TableLimits {

// The file itself.
inline constexpr qint64 kFileBytes = qint64(100) * 1024 * 1024;
// One part of an XLSX file once unpacked (a sheet, the shared texts).
inline constexpr qint64 kMemberBytes = qint64(200) * 1024 * 1024;
// The fields of all rows together, the header included (empty fields inside a row count).
inline constexpr qint64 kCells = 5'000'000;

// "100 MB"
inline QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
}

} // namespace TableLimits
