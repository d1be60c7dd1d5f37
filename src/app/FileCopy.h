#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

// Writing a file the program produces (a backup) so that no partial file ever stands under
// its real name: the content goes to a temporary name in the target's own folder and is
// renamed into place only when complete, replacing an older file of that name in one step.

// Whether the drive that holds target has bytes free. When it has not, shows
// "磁盘剩余空间太小,不能复制文件!" and returns false; an exact fit is enough.
bool hasRoomFor(qint64 bytes, const QString& target, QWidget* parent = nullptr);

// Moves the complete file temporary (in target's folder) to target, after writing it through
// to the disk and giving it the permissions of modeSource. A target that cannot be replaced
// raises ZtError naming it as it was passed ("不能创建文件 \"…\"").
void commitFile(const QString& temporary, const QString& target, const QString& modeSource);

// The message for a file that could not be written completely: the disk full when it is,
// otherwise the reason given, naming the target as it was passed.
QString writeFailureText(const QString& target, const QString& reason, bool diskFull);
