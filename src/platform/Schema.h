#pragma once

#include <QStringList>

// The tables, indexes and first rows every database of the program starts with, from one
// description (data/schema.sql, written for the embedded data file), and the same turned into
// the server's SQL.
namespace Schema {

// The statements of the description, in order, comments left out.
QStringList statements();

// The same tables for the PostgreSQL server: automatically numbered serials, text that
// compares without regard to letter case through lower() (with indexes on lower(column) that
// serve prefix searches), a customer's or unit's code and name unique regardless of case, and
// the tables the server needs beyond the data file (each workstation's marks for batch
// printing). The default rows are the same.
QStringList serverStatements();

// The statements that make tables and indexes, the first rows (the default templates) left out:
// for a database that is to receive all its rows from elsewhere.
QStringList withoutRows(const QStringList& statements);

// The tables the server keeps beyond the data file, which a server database made by an
// earlier version may lack; made when missing.
QStringList serverAdditions();

// A column a later version added to one of the six tables (declared in data/schema.sql too):
// a database made before it gets it when it is opened.
struct AddedColumn {
    QString table;
    QString column;
    QString type; // as the data file declares it: TEXT or INTEGER
};
QList<AddedColumn> addedColumns();
// The server's type for a type of the data file (INTEGER is BIGINT there).
QString serverType(const QString& type);

} // namespace Schema
