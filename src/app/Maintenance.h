#pragma once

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

// Writes a consistent snapshot of the data file to target, on a connection of its own while
// other connections and programs go on reading and writing: a complete data file with the
// data file's permissions, renamed into place only when whole, replacing an older file of that
// name. The data file must first pass SQLite's full integrity check: a damaged file is not
// backed up; where only its indexes are damaged the user is offered to rebuild them
// (REINDEX), and the backup goes on once the rebuilt file passes. The data file itself is
// never the target. False when the target's drive has too little free space (that has been
// said); any other failure is raised as ZtError and leaves no file under the name.
bool backupTo(QWidget* parent, const QString& target);

// The automatic backup before the clearing commands: backupTo(backupFilePath(now)).
bool AutoBackup(QWidget* parent);

// "数据备份": asks where to save the backup (starting in the program folder under the
// date-and-time name), backs up to the chosen file, confirms with its full path, logs; a
// cancelled dialog is logged too.
void backupData(QWidget* parent, LogWriter& log);
// "清空数据(&Q)": on OK, backs up and deletes every template element; logged either way.
void clearData(QWidget* parent, LogWriter& log);
// "清空常用设置": the same with its own question and texts.
void clearSettings(QWidget* parent, LogWriter& log);

} // namespace Maintenance
