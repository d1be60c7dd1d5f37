/*
 * Turns a waybill number into Code 128 bars and draws them. code128 has zint encode the number as
 * vector output and rescales its rectangles into module units. encodable and moduleMillimetres are
 * built on that result, and snappedModule rounds a module to whole printer dots. draw measures the
 * number's text block first, gives the bars the height left above it, snaps the module, aligns the
 * first bar to the dot grid and fills each bar in the pen colour. Every call encodes the number
 * again.
 */
#include "BarcodeDrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace BarcodeDrawing {

Bars code128(const QString& number)
{
    Bars result;
    if (number.isEmpty())
        return result;
    // The custom deleter frees the symbol on every return path below.
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                          &ZBarcode_Delete);
    if (!symbol)
        return result;
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0; // the number is drawn below in the field's own font
    const QByteArray data = number.toUtf8();
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
    // Statuses below ZINT_ERROR are warnings and still give usable output.
    if (status >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0)
        return result;
    // The vector output's unit depends on the symbol's scale; every Code 128 symbol has bars
    // one module wide (its stop pattern ends in one), so the narrowest bar is the module.
    double module = 0;
    double left = 0;
    double right = 0;
    for (const zint_vector_rect* bar = symbol->vector->rectangles; bar; bar = bar->next) {
        if (bar->width <= 0)
            continue;
        if (module <= 0 || bar->width < module)
            module = bar->width;
        // While no rectangle has been kept yet, the first bar of positive width sets left.
        if (result.rectangles.isEmpty() || bar->x < left)
            left = bar->x;
        right = std::max(right, double(bar->x + bar->width));
        result.rectangles << QRectF(bar->x, bar->y, bar->width, bar->height);
    }
    // No bar had a positive width, so there is nothing to scale by.
    if (module <= 0)
        return {};
    const double height = symbol->vector->height;
    for (QRectF& bar : result.rectangles) {
        // For example, with module 2 and left 20, a bar at x 24 of width 4 becomes x 2, width 2.
        // Heights become fractions of the symbol height.
        bar = QRectF((bar.x() - left) / module, bar.y() / height, std::round(bar.width() / module),
                     bar.height() / height);
    }
    result.width = std::round((right - left) / module);
    return result;
}

bool encodable(const QString& number)
{
    return code128(number).width > 0;
}

double moduleMillimetres(double fieldWidthPixels, const QString& number)
{
    const Bars bars = code128(number);
    if (bars.width <= 0)
        return 0;
    // At 96 pixels per inch, a 96-pixel field is 25.4 mm. A 46-module symbol plus 20 quiet modules
    // gives 25.4 / 66, about 0.385 mm per module.
    return fieldWidthPixels * 25.4 / 96.0 / (bars.width + 2 * kQuietModules);
}

double snappedModule(double widthDeviceUnits, double symbolModules, double deviceDotsPerInch,
                     double targetDotsPerInch)
{
    const double target = targetDotsPerInch > 0 ? targetDotsPerInch : deviceDotsPerInch;
    const double dot = deviceDotsPerInch / target; // one printer dot in device units
    // The 1e-6 keeps a width a hair under a whole dot from losing that dot. Worked example: a 1200
    // dpi device with a 300 dpi target has a 4-unit dot. A width of 1000 gives 250 dots, 250 / 66
    // floors to 3, and the module is 12 units.
    const double dots = std::floor(widthDeviceUnits / dot + 1e-6);
    // The one-dot minimum can make the symbol wider than the width it was given.
    const double moduleDots = std::max(1.0, std::floor(dots / (symbolModules + 2 * kQuietModules)));
    return moduleDots * dot;
}

namespace {

// The number's text block below the bars: the font as large as the field's font but no
// wider than the box, shrunk to fit (down to a size still legible), then wrapped anywhere.
struct NumberText {
    QFont font;
    QTextOption option;
    double height = 0;
};

NumberText numberText(const QString& number, const QFont& font, const QPaintDevice* device, double width)
{
    constexpr double kSmallestPoints = 5.0;
    NumberText text{font, QTextOption(Qt::AlignHCenter), 0};
    text.option.setWrapMode(QTextOption::NoWrap);
    const double natural = QFontMetricsF(font, device).horizontalAdvance(number);
    if (natural > width && width > 0) {
        // pointSizeF is not positive for a font set in pixels, so 9 points is assumed.
        const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
        // The size shrinks in proportion to the overflow, with a 2% margin, and never below
        // kSmallestPoints.
        text.font.setPointSizeF(std::max(kSmallestPoints, points * width / natural * 0.98));
        if (QFontMetricsF(text.font, device).horizontalAdvance(number) > width)
            text.option.setWrapMode(QTextOption::WrapAnywhere);
    }
    const QFontMetricsF metrics(text.font, device);
    // The very tall rectangle lets boundingRect report the full height of the wrapped text.
    const QRectF needed = metrics.boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e6),
                                               text.option.wrapMode() == QTextOption::NoWrap
                                                   ? int(Qt::AlignHCenter)
                                                   : int(Qt::AlignHCenter | Qt::TextWrapAnywhere),
                                               number);
    text.height = std::max(metrics.height(), needed.height());
    return text;
}

} // namespace

void draw(QPainter& painter, const QRectF& box, const QString& number, const QFont& font, bool numberShown,
          double targetDotsPerInch)
{
    if (number.isEmpty())
        return;
    painter.save();
    const Bars bars = code128(number);
    // An unencodable number always shows its text, whatever numberShown says.
    const bool withText = numberShown || bars.width <= 0;
    const NumberText text = withText ? numberText(number, font, painter.device(), box.width()) : NumberText{};
    // The bars get whatever height the text leaves; this can be zero, and then no bars are drawn.
    const QRectF barArea(box.left(), box.top(), box.width(), std::max(0.0, box.height() - text.height));
    if (bars.width > 0 && barArea.height() > 0) {
        const double deviceDots = painter.device()->logicalDpiX();
        const double target = targetDotsPerInch > 0 ? targetDotsPerInch : deviceDots;
        const double dot = deviceDots / target;
        const double module = snappedModule(barArea.width(), bars.width, deviceDots, target);
        double left = barArea.left() + (barArea.width() - bars.width * module) / 2;
        // The first bar starts on a whole printer dot, so every edge falls between dots.
        const QTransform toDevice = painter.deviceTransform();
        // Snapping only works under a pure translation; a scaled or rotated painter keeps the
        // centred position unchanged.
        if (toDevice.type() <= QTransform::TxTranslate)
            left = std::round((left + toDevice.dx()) / dot) * dot - toDevice.dx();
        const QBrush ink(painter.pen().color());
        for (const QRectF& bar : bars.rectangles) {
            painter.fillRect(QRectF(left + bar.left() * module, barArea.top() + bar.top() * barArea.height(),
                                    bar.width() * module, bar.height() * barArea.height()),
                             ink);
        }
    }
    if (withText) {
        painter.setFont(text.font);
        // The text block starts where the bar area ends.
        painter.drawText(QRectF(box.left(), barArea.bottom(), box.width(), text.height), number, text.option);
    }
    painter.restore();
}

} // namespace BarcodeDrawing
