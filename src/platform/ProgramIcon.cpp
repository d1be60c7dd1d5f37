/*
 * Draws the program icon with QPainter on a 128-unit grid and packs it into a QIcon at seven pixel
 * sizes, so every size is rendered from the shapes rather than scaled from one bitmap; install()
 * hands that icon to QGuiApplication as the default for its windows.
 */
#include "ProgramIcon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ProgramIcon {
namespace {

// The picture on a 128 × 128 grid, scaled to size.
QPixmap draw(int size)
{
    QPixmap pixmap(size, size);
    // Without this fill the pixmap's contents are undefined, and the area outside the sheet and
    // parcel would not be see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 128-unit grid onto the pixmap: at size 32 the factor is 0.25, so the sheet's
    // 80-unit width becomes 20 pixels.
    painter.scale(size / 128.0, size / 128.0);

    // The waybill and its red header.
    painter.setPen(QPen(QColor(0x8a, 0x8a, 0x80), 3));
    painter.setBrush(QColor(0xfd, 0xfd, 0xf8));
    painter.drawRoundedRect(QRectF(18, 8, 80, 104), 6, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xd7, 0x26, 0x1e));
    painter.drawRoundedRect(QRectF(18, 8, 80, 20), 6, 6);
    // Squares off the header's lower corners (rows 20 to 28), so only its top is rounded and it
    // meets the sheet's straight sides.
    painter.drawRect(QRectF(18, 20, 80, 8));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(28, 13, 34, 6), 2, 2);

    // The address lines.
    QPen line(QColor(0x4b, 0x6e, 0xa8), 3);
    line.setCapStyle(Qt::RoundCap);
    painter.setPen(line);
    painter.drawLine(QLineF(28, 40, 88, 40));
    painter.drawLine(QLineF(28, 50, 80, 50));
    painter.drawLine(QLineF(28, 60, 86, 60));
    painter.drawLine(QLineF(28, 70, 64, 70));

    // The barcode.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x22, 0x22, 0x22));
    // Each pair is a bar's x position and width; all bars share y 84 and height 18.
    const qreal bars[][2] = {{28, 3}, {33, 1.5}, {37, 4}, {43, 1.5}, {47, 3}, {52, 1.5}, {56, 4}};
    for (const auto& bar : bars)
        painter.drawRect(QRectF(bar[0], 84, bar[1], 18));

    // The parcel: its top and two sides, and the tape.
    QPen edge(QColor(0x6b, 0x4a, 0x1f), 2.5);
    edge.setJoinStyle(Qt::RoundJoin);
    painter.setPen(edge);
    // Sets the fill, then draws the polygon with the brown edge pen set just above, so all three
    // faces share one outline.
    const auto face = [&painter](std::initializer_list<QPointF> corners, const QColor& colour) {
        painter.setBrush(colour);
        painter.drawPolygon(QPolygonF(QList<QPointF>(corners)));
    };
    face({{70, 84}, {94, 74}, {118, 84}, {94, 94}}, QColor(0xe8, 0xb8, 0x6a));
    face({{70, 84}, {94, 94}, {94, 122}, {70, 112}}, QColor(0xc9, 0x8f, 0x3c));
    face({{94, 94}, {118, 84}, {118, 112}, {94, 122}}, QColor(0xd9, 0xa4, 0x50));
    painter.setPen(QPen(QColor(0xf4, 0xe3, 0xc0), 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF(QList<QPointF>{{82, 79}, {106, 89}, {106, 97}}));
    return pixmap;
}

} // namespace

QIcon icon()
{
    QIcon result;
    // QIcon keeps every pixmap and picks the one nearest the size asked for.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        result.addPixmap(draw(size));
    return result;
}

void install()
{
    QGuiApplication::setWindowIcon(icon());
}

} // namespace ProgramIcon
