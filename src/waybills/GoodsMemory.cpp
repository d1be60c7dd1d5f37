#include "GoodsMemory.h"

#include "Db.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace GoodsMemory {

QString path()
{
    return ProgramFolder::file(u"kddPrint.txt"_s);
}

QStringList lines(bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.read(kMaxFileBytes);
    if (tooLarge)
        *tooLarge = file.size() > kMaxFileBytes;
    QStringDecoder decode("GB18030");
    QString text = decode(bytes);
    if (text.isEmpty())
        return {};
    text.replace(u"\r\n"_s, u"\n"_s);
    // The line break that ends the last line does not begin another one.
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

QString restore(bool* tooLarge)
{
    const QStringList all = lines(tooLarge);
    return all.isEmpty() ? u""_s : all.first();
}

QString tooLargeText()
{
    return u"货物记忆文件太大(超过 %1 KB)，只读入了它的开头：\n%2"_s.arg(kMaxFileBytes / 1024)
        .arg(QDir::toNativeSeparators(path()));
}

void remember(const QString& text)
{
    QStringEncoder encode("GB18030");
    QByteArray bytes = encode(text);
    bytes += "\r\n";
    // Unbuffered, so a short write (a full disk) shows in the count the write returns: the
    // buffered flush at commit would take a partial write for success.
    QSaveFile file(path());
    auto fail = [&file](bool diskFull) {
        const QString reason =
            diskFull || file.error() == QFileDevice::ResourceError ? u"磁盘已满"_s : file.errorString();
        file.cancelWriting();
        throw ZtError(u"无法写入文件 %1: %2"_s.arg(QDir::toNativeSeparators(path()), reason));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(false);
    const qint64 written = file.write(bytes);
    if (written != bytes.size())
        fail(written >= 0);
    if (!file.commit())
        fail(false);
}

} // namespace GoodsMemory
