#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class QWidget;

// Told the byte count of every read the copy makes, the last one included.
using CopyReadObserver = std::function<void(qint64 bytesRead)>;

// The size of the buffer the copy moves the file through.
inline constexpr qint64 kCopyBufferSize = 8912;

// Copies the file source to the file target (names relative or full), replacing target.
// When the file is larger than the free space of the current directory's drive, shows
// "磁盘剩余空间太小,不能复制文件!" and returns false without copying; an exact fit is copied.
// A source that cannot be opened or a target that cannot be created raises ZtError naming
// the file as it was passed in; so does a failed read or write. True when the copy was made.
bool CopyFileWithSpaceCheck(const QString& source, const QString& target, QWidget* parent = nullptr,
                            const CopyReadObserver& onRead = {});
