#include "PrinterOffsets.h"

#include "SettingsStore.h"

#include <QPrinter>
#include <QStringList>

#include <algorithm>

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

int storedResolution(const QString& target)
{
    if (target.isEmpty())
        return 0;
    bool read = false;
    const int dotsPerInch =
        SettingsStore().read(QString::fromUtf16(kResolutionKey), valueName(target)).trimmed().toInt(&read);
    return read && dotsPerInch > 0 && dotsPerInch <= 9600 ? dotsPerInch : 0;
}

bool writeResolution(const QString& target, int dotsPerInch)
{
    return SettingsStore().write(QString::fromUtf16(kResolutionKey), valueName(target),
                                 QString::number(dotsPerInch));
}

int resolutionOf(const QPrinter& printer)
{
    if (const int stored = storedResolution(targetOf(printer)))
        return stored;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return 0;
    const QList<int> offered = printer.supportedResolutions();
    const auto lowest = std::min_element(offered.cbegin(), offered.cend());
    return lowest != offered.cend() && *lowest > 0 ? *lowest : 0;
}

} // namespace PrinterOffsets
