#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// What the program asks of the machine: its physical memory, the free space of the drive
// it works on and the name and version of the operating system. Tests replace the two
// figures, so memory and disk-space behaviour can be checked on any machine.
namespace SystemInfo {

// The total physical memory in bytes, as a full 64-bit figure.
quint64 physicalMemoryBytes();

// The bytes free for this user on the drive that holds path (a file or folder; a file that
// does not exist yet counts on its folder's drive).
qint64 freeSpaceOf(const QString& path);

// The operating system's name and its version number, e.g. "Debian GNU/Linux 12 (bookworm)"
// and the kernel release.
struct OsVersion {
    QString version;
    QString versionNumber;
};
OsVersion osVersion();

// Tests replace the figures; an empty function restores the machine's own.
void setPhysicalMemorySource(std::function<quint64()> source);
void setFreeSpaceSource(std::function<qint64(const QString& path)> source);

} // namespace SystemInfo
