#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

// The waybill number as a Code 128 barcode, encoded by the zint library and drawn as filled
// rectangles, so a PDF keeps it as vector art and a printer draws it at its own resolution.
namespace BarcodeDrawing {

// The bars of the number, in modules (the narrowest bar is 1 wide, the symbol 1 high), and
// the symbol's width in modules. Empty when the number is empty or cannot be encoded.
struct Bars {
    QList<QRectF> rectangles;
    double width = 0;
};
Bars code128(const QString& number);

// Draws the number's bars across box with the number in font centred below them (or, without
// numberShown, the bars over the whole box); nothing for an empty number. An unencodable
// number (text Code 128 has no code for) shows only its text. Uses the painter's pen colour
// for bars and text.
void draw(QPainter& painter, const QRectF& box, const QString& number, const QFont& font,
          bool numberShown = true);

} // namespace BarcodeDrawing
