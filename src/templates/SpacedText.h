#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPaintDevice;
class QPainter;

// Text drawn with a chosen extra gap after every character, trailing blanks included, the
// way postcode digits are spread over the boxes of a printed form. Lines (split at line
// breaks) are one font height apart plus lineSpacing. An ampersand is an ordinary character.
// Character advances are measured for the painter's device, so the same call draws crisply
// on the screen, into a picture and on a printer page.
namespace SpacedText {

// The size the text needs in font on device: the widest line and all lines' height.
QSizeF measure(const QFont& font, const QPaintDevice* device, const QString& text, qreal charSpacing,
               qreal lineSpacing = 0);

// Draws the text with the painter's font and pen, left-aligned, the first line's top at the
// rectangle's top; returns the width of the widest line.
qreal draw(QPainter& painter, const QRectF& rect, const QString& text, qreal charSpacing,
           qreal lineSpacing = 0);

} // namespace SpacedText
