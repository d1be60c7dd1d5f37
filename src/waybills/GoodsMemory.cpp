#include "GoodsMemory.h"

#include "Db.h"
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

QStringList lines()
{
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decode("GBK");
    QString text = decode(file.readAll());
    if (text.isEmpty())
        return {};
    text.replace(u"\r\n"_s, u"\n"_s);
    // The line break that ends the last line does not begin another one.
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

QString restore()
{
    const QStringList all = lines();
    return all.isEmpty() ? u""_s : all.first();
}

void remember(const QString& text)
{
    QStringEncoder encode("GBK");
    QByteArray bytes = encode(text);
    bytes += "\r\n";
    QFile file(path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ZtError(u"无法写入文件 %1: %2"_s.arg(QDir::toNativeSeparators(path()), file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw ZtError(u"无法写入文件 %1: %2"_s.arg(QDir::toNativeSeparators(path()), file.errorString()));
}

} // namespace GoodsMemory
