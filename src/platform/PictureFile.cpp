#include "PictureFile.h"

#include "Db.h"

#include <QFileInfo>
#include <QImageReader>

#include <cmath>

using namespace Qt::StringLiterals;

namespace PictureFile {

namespace {

// Bytes Qt allocates for a decoded picture: whole 32-bit words per line, as QImage keeps them.
qint64 decodedBytes(QSize size, int bitsPerPixel)
{
    const qint64 bytesPerLine = (qint64(size.width()) * bitsPerPixel + 31) / 32 * 4;
    return bytesPerLine * size.height();
}

int bitsPerPixelOf(const QImageReader& reader)
{
    const QImage::Format format = reader.imageFormat();
    if (format == QImage::Format_Invalid)
        return 32;
    return QImage::toPixelFormat(format).bitsPerPixel();
}

} // namespace

QSize largestFitting(QSize size, int bitsPerPixel, qint64 limitBytes)
{
    const double scale = std::sqrt(double(limitBytes) / double(decodedBytes(size, bitsPerPixel)));
    QSize fitting(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale)));
    // Rounding of the line length can leave the first guess a few bytes over.
    while (decodedBytes(fitting, bitsPerPixel) > limitBytes && fitting.width() > 1 && fitting.height() > 1)
        fitting = QSize(fitting.width() - 1, std::max(1, fitting.height() - 1));
    return fitting;
}

QImage read(const QString& path, QString* reason)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (limit > 0 && size.isValid()) {
        const int bits = bitsPerPixelOf(reader);
        const qint64 needed = decodedBytes(size, bits);
        if (needed > limit) {
            const QSize fitting = largestFitting(size, bits, limit);
            // One arg() call, so a "%" in the file name is never taken for a place holder.
            throw ZtError(u"图片 %1 太大：%2×%3 像素，显示时需要 %4 MB 内存，超过了 %5 MB 的上限。"
                          u"请把图片缩小到 %6×%7 像素以内再选用。"_s.arg(
                              QFileInfo(path).fileName(), QString::number(size.width()),
                              QString::number(size.height()),
                              QString::number((needed + 1024 * 1024 - 1) / (1024 * 1024)),
                              QString::number(QImageReader::allocationLimit()),
                              QString::number(fitting.width()), QString::number(fitting.height())));
        }
    }
    QImage image = reader.read();
    if (image.isNull() && reason)
        *reason = reader.errorString();
    return image;
}

} // namespace PictureFile
