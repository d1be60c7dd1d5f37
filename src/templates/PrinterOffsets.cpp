#include "PrinterOffsets.h"

#include "SettingsStore.h"

#include <QPrinter>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace PrinterOffsets {

QString pdfTarget()
{
    return u"PDF 文件"_s;
}

QString targetOf(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat ? pdfTarget() : printer.printerName();
}

QString valueName(const QString& target)
{
    QString name;
    for (const QChar character : target) {
        if (character == u'%')
            name += u"%25"_s;
        else if (character == u'/')
            name += u"%2F"_s;
        else if (character == u'\\')
            name += u"%5C"_s;
        else
            name += character;
    }
    return name;
}

QPointF read(const QString& target)
{
    if (target.isEmpty())
        return {};
    // "x,y" in millimetres.
    const QStringList parts =
        SettingsStore().read(QString::fromUtf16(kSettingsKey), valueName(target)).split(u',');
    if (parts.size() != 2)
        return {};
    bool xRead = false;
    bool yRead = false;
    const double x = parts[0].trimmed().toDouble(&xRead);
    const double y = parts[1].trimmed().toDouble(&yRead);
    if (!xRead || !yRead || !qIsFinite(x) || !qIsFinite(y))
        return {};
    return {x, y};
}

bool write(const QString& target, const QPointF& millimetres)
{
    const QString value =
        u"%1,%2"_s.arg(QString::number(millimetres.x(), 'f', 1), QString::number(millimetres.y(), 'f', 1));
    return SettingsStore().write(QString::fromUtf16(kSettingsKey), valueName(target), value);
}

} // namespace PrinterOffsets
