#pragma once

#include <QList>
#include <QStringList>

// The contents of a CSV or XLSX file as texts: the first row (the header) and the rows after
// it, each a list of fields as the file holds them. Rows may be longer or shorter than the
// header; the importer reports those.
struct Table {
    QStringList header;
    QList<QStringList> rows;
};
