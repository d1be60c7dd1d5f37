#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Reading a picture file (the main window's background, a template's form scan). Qt refuses
// to decode a picture whose pixels need more memory than its image limit (128 MB unless set
// otherwise) and then only says it could not read the data; here such a picture is named as
// too large, with a size of the same shape that fits.
namespace PictureFile {

// The picture in path. A picture over the limit raises ZtError saying so; any other failure
// gives a null image and the reader's own reason in reason.
QImage read(const QString& path, QString* reason);

// The largest size of the same shape whose pixels fit in limitBytes at bitsPerPixel.
QSize largestFitting(QSize size, int bitsPerPixel, qint64 limitBytes);

} // namespace PictureFile
