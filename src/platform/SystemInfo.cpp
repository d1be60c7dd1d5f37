#include "SystemInfo.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <QSysInfo>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(Q_OS_LINUX)
#include <sys/sysinfo.h>
#endif

namespace SystemInfo {
namespace {

std::function<quint64()>& memorySource()
{
    static std::function<quint64()> source;
    return source;
}

std::function<qint64(const QString&)>& freeSpaceSource()
{
    static std::function<qint64(const QString&)> source;
    return source;
}

quint64 machineMemory()
{
#if defined(Q_OS_WIN)
    MEMORYSTATUSEX status;
    status.dwLength = sizeof(status);
    if (GlobalMemoryStatusEx(&status))
        return status.ullTotalPhys;
    return 0;
#elif defined(Q_OS_LINUX)
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return 0;
    return quint64(info.totalram) * quint64(info.mem_unit);
#else
    return 0;
#endif
}

} // namespace

quint64 physicalMemoryBytes()
{
    return memorySource() ? memorySource()() : machineMemory();
}

qint64 freeSpaceOf(const QString& path)
{
    if (freeSpaceSource())
        return freeSpaceSource()(path);
    QFileInfo place(path);
    while (!place.exists() && !place.isRoot() && place.absolutePath() != place.absoluteFilePath())
        place.setFile(place.absolutePath());
    return QStorageInfo(place.absoluteFilePath()).bytesAvailable();
}

OsVersion osVersion()
{
    return {QSysInfo::prettyProductName(), QSysInfo::kernelVersion()};
}

void setPhysicalMemorySource(std::function<quint64()> source)
{
    memorySource() = std::move(source);
}

void setFreeSpaceSource(std::function<qint64(const QString& path)> source)
{
    freeSpaceSource() = std::move(source);
}

} // namespace SystemInfo
