#include "BarcodeDrawing.h"

#include <QFontMetricsF>
#include <QPainter>

#include <zint.h>

#include <memory>

namespace BarcodeDrawing {

Bars code128(const QString& number)
{
    Bars result;
    if (number.isEmpty())
        return result;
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
    if (status >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0)
        return result;
    // Vector output is in X-dimensions times the symbol's scale; scale back to modules.
    const double module = symbol->scale > 0 ? symbol->scale : 1.0;
    const double height = symbol->vector->height;
    for (const zint_vector_rect* bar = symbol->vector->rectangles; bar; bar = bar->next) {
        result.rectangles << QRectF(bar->x / module, bar->y / height, bar->width / module,
                                    bar->height / height);
    }
    result.width = symbol->vector->width / module;
    return result;
}

void draw(QPainter& painter, const QRectF& box, const QString& number, const QFont& font, bool numberShown)
{
    if (number.isEmpty())
        return;
    painter.save();
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const Bars bars = code128(number);
    const bool withText = numberShown || bars.width <= 0;
    const double textHeight = withText ? metrics.height() : 0.0;
    const QRectF barArea(box.left(), box.top(), box.width(), std::max(0.0, box.height() - textHeight));
    if (bars.width > 0 && barArea.height() > 0) {
        const double moduleWidth = barArea.width() / bars.width;
        const QBrush ink(painter.pen().color());
        for (const QRectF& bar : bars.rectangles) {
            painter.fillRect(QRectF(barArea.left() + bar.left() * moduleWidth,
                                    barArea.top() + bar.top() * barArea.height(), bar.width() * moduleWidth,
                                    bar.height() * barArea.height()),
                             ink);
        }
    }
    if (withText) {
        painter.drawText(QRectF(box.left(), barArea.bottom(), box.width(), textHeight),
                         Qt::AlignHCenter | Qt::AlignTop, number);
    }
    painter.restore();
}

} // namespace BarcodeDrawing
