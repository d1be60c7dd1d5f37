#include "FileCopy.h"

#include "Db.h"
#include "Dialogs.h"
#include "SystemInfo.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

using namespace Qt::StringLiterals;

bool CopyFileWithSpaceCheck(const QString& source, const QString& target, QWidget* parent,
                            const CopyReadObserver& onRead)
{
    // The size is read without opening the file: closing a second handle on a database file
    // would drop the read lock a caller may hold on it to keep writers out during the copy.
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isFile())
        throw ZtError(u"找不到文件 \"%1\""_s.arg(source));
    if (sourceInfo.size() > SystemInfo::freeSpaceOfCurrentDrive()) {
        dialogs().message(parent, u"错误"_s, u"磁盘剩余空间太小,不能复制文件!"_s, Dialogs::Icon::Critical);
        return false;
    }

    QFile from(sourceInfo.absoluteFilePath());
    if (!from.open(QIODevice::ReadOnly))
        throw ZtError(u"不能打开源文件 \"%1\""_s.arg(source));
    // Unbuffered, so a failed write is reported by the write itself rather than lost at close.
    QFile to(QFileInfo(target).absoluteFilePath());
    if (!to.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw ZtError(u"不能创建文件 \"%1\""_s.arg(target));

    std::vector<char> buffer(kCopyBufferSize);
    qint64 got = 0;
    do {
        got = from.read(buffer.data(), kCopyBufferSize);
        if (got < 0)
            throw ZtError(u"%1: \"%2\""_s.arg(from.errorString(), source));
        if (onRead)
            onRead(got);
        if (got > 0 && to.write(buffer.data(), got) != got)
            throw ZtError(u"%1: \"%2\""_s.arg(to.errorString(), target));
    } while (got == kCopyBufferSize);
    return true;
}
