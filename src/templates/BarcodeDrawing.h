#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

// The waybill number as a Code 128 barcode, encoded by the zint library and drawn as filled
// rectangles, so a PDF keeps it as vector art and a printer draws it at its own resolution.
namespace BarcodeDrawing {

// Blank modules kept on each side of the bars, inside the field, so that a scanner finds
// where the symbol starts and ends.
inline constexpr int kQuietModules = 10;
// The narrowest module a common scanner still reads reliably, in millimetres.
inline constexpr double kSmallestModuleMillimetres = 0.25;
// The longest waybill number a barcode field is made for (two letters and thirteen digits,
// as the longest courier numbers have), when the field shows nothing longer.
inline constexpr char16_t kLongestExpectedNumber[] = u"JD0123456789012";

// The bars of the number, in modules (the narrowest bar is 1 wide, the symbol 1 high), and
// the symbol's width in modules. Empty when the number is empty or cannot be encoded.
struct Bars {
    QList<QRectF> rectangles;
    double width = 0;
};
Bars code128(const QString& number);

// Whether Code 128 can encode the number: not empty, and every character one it has a code
// for (no Chinese characters, for one).
bool encodable(const QString& number);

// The width of one module, in millimetres, when the number's bars and their quiet zones fill
// a field of the given width (report pixels) at no particular resolution; 0 for a number
// that cannot be encoded.
double moduleMillimetres(double fieldWidthPixels, const QString& number);

// The module in device units: a whole number of dots of the target resolution (at least
// one), as many as let the bars and both quiet zones fit the width. targetDotsPerInch 0 is
// the device's own resolution.
double snappedModule(double widthDeviceUnits, double symbolModules, double deviceDotsPerInch,
                     double targetDotsPerInch);

// Draws the number's bars inside box, a quiet zone of kQuietModules on each side, each
// module a whole number of dots of the printer's resolution targetDotsPerInch (0: the
// device's), the symbol centred; the number in font centred below the bars (or, without
// numberShown, the bars over the whole height). A number too wide for the box is drawn
// smaller, and wrapped when even that is not enough, never cut. Nothing for an empty number;
// an unencodable number shows only its text. Uses the painter's pen colour for bars and
// text.
void draw(QPainter& painter, const QRectF& box, const QString& number, const QFont& font,
          bool numberShown = true, double targetDotsPerInch = 0);

} // namespace BarcodeDrawing
