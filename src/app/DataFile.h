#pragma once

#include <QString>
#include <QStringList>

class DataFileError;

// The data file "data/zt.db" in the program folder and the connection every window shares.
QString dataFilePath();

// Connects the shared connection to the data file, closing it first if it is open.
// Raises DataFileError when the file is missing, busy, damaged, not a database, or lacks a
// table.
void OpenDataFile();

// The backups 数据备份 made in the program folder (yymmddhhmmss and the data file's
// extension), newest first, as file names.
QStringList backupFilesNewestFirst();

// What the start says when the data file cannot be opened: the file in use by another
// program, or damaged with the backups to restore from; otherwise the connection message.
QString startProblemText(const DataFileError& error);
