#include "FileCopy.h"

#include "Db.h"
#include "Dialogs.h"
#include "OutputFile.h"
#include "SystemInfo.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

bool hasRoomFor(qint64 bytes, const QString& target, QWidget* parent)
{
    if (bytes > SystemInfo::freeSpaceOf(QFileInfo(target).absolutePath())) {
        dialogs().message(parent, u"错误"_s, u"磁盘剩余空间太小,不能复制文件!"_s, Dialogs::Icon::Critical);
        return false;
    }
    return true;
}

void commitFile(const QString& temporary, const QString& target, const QString& modeSource)
{
    QFile file(temporary);
    if (!file.open(QIODevice::ReadWrite))
        throw ZtError(u"不能创建文件 \"%1\"：%2"_s.arg(target, file.errorString()));
#if defined(Q_OS_UNIX)
    // The rename must not reach the disk before the content does.
    if (::fsync(file.handle()) != 0) {
        const int error = errno;
        const bool full = OutputFile::isDiskFull(error);
        throw ZtError(writeFailureText(
            target, full ? QString::fromLocal8Bit(std::strerror(error)) : OutputFile::failureReason(error),
            full));
    }
#endif
    file.close();
    QFile::setPermissions(temporary, QFileInfo(modeSource).permissions());

    // std::filesystem::rename replaces an existing file in one step, so the old file of that
    // name stays whole until the new one takes its place.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error)
        throw ZtError(u"不能创建文件 \"%1\"：%2"_s.arg(
            target, OutputFile::failureReason(error.value(), QString::fromStdString(error.message()))));
}

QString writeFailureText(const QString& target, const QString& reason, bool diskFull)
{
    if (diskFull)
        return u"磁盘已满，文件没有写完，已放弃：\"%1\"（%2）"_s.arg(target, reason);
    return u"不能写入文件 \"%1\"：%2"_s.arg(target, reason);
}
