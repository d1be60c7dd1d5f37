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
};
