#pragma once

#include <QString>

// The data file "data/zt.db" in the program folder and the connection every window shares.
QString dataFilePath();

// Connects the shared connection to the data file, closing it first if it is open.
// Raises ZtError when the file is missing, not a database, or lacks a table.
void OpenDataFile();
