#include "GoodsMemory.h"

#include "Db.h"
#include "OutputFile.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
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
    // Written beside the file and renamed over it when complete: a full disk leaves the
    // earlier file whole.
    OutputFile file(path());
    file.write(bytes);
    file.commit();
}

} // namespace GoodsMemory
