#include "FileCopy.h"

#include "Db.h"
#include "Dialogs.h"
#include "SystemInfo.h"

#include <QFile>
#include <QFileInfo>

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
    if (::fsync(file.handle()) != 0)
        throw ZtError(writeFailureText(target, file.errorString(), errno == ENOSPC));
#endif
    file.close();
    QFile::setPermissions(temporary, QFileInfo(modeSource).permissions());

    // std::filesystem::rename replaces an existing file in one step, so the old file of that
    // name stays whole until the new one takes its place.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error)
        throw ZtError(u"不能创建文件 \"%1\""_s.arg(target));
}

QString writeFailureText(const QString& target, const QString& reason, bool diskFull)
{
    if (diskFull)
        return u"磁盘已满，文件没有写完，已放弃：\"%1\""_s.arg(target);
    return u"%1: \"%2\""_s.arg(reason, target);
}
