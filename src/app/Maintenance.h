#pragma once

#include "FileCopy.h"

#include <QDateTime>
#include <QString>

class LogWriter;
class QWidget;

// The maintenance commands of the system menu: backing up the data file, and emptying the
// template elements after an automatic backup.
namespace Maintenance {

// Where a backup made at moment goes: the program folder, the moment as yymmddhhmmss and
// the data file's extension. Two backups within one second share the name.
QString backupFilePath(const QDateTime& moment);

// Copies the data file to backupFilePath(now) with the shared connection closed, then
// reopens it (also when the copy fails). While the bytes are copied a read transaction on a
// connection of its own keeps every other writer from committing, and makes SQLite finish
// an interrupted write first, so the copy is a consistent database. False when too little
// free space left no copy (the copier has said so); a copy error is raised as ZtError.
bool AutoBackup(QWidget* parent, const CopyReadObserver& onRead = {});

// "数据备份": asks for a backup name (not used: the copy always goes to the program folder),
// backs up, confirms, logs; a cancelled dialog is logged too.
void backupData(QWidget* parent, LogWriter& log);
// "清空数据(&Q)": on OK, backs up and deletes every template element; logged either way.
void clearData(QWidget* parent, LogWriter& log);
// "清空常用设置": the same with its own question and texts.
void clearSettings(QWidget* parent, LogWriter& log);

} // namespace Maintenance
