#include "SpacedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

namespace SpacedText {

namespace {

QStringList linesOf(const QString& text)
{
    QString unified = text;
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return unified.split(QLatin1Char('\n'));
}

// The characters of a line, a surrogate pair kept together.
QStringList charactersOf(const QString& line)
{
    QStringList characters;
    for (qsizetype at = 0; at < line.size(); ++at) {
        if (line.at(at).isHighSurrogate() && at + 1 < line.size() && line.at(at + 1).isLowSurrogate()) {
            characters << line.mid(at, 2);
            ++at;
        } else {
            characters << QString(line.at(at));
        }
    }
    return characters;
}

qreal lineWidth(const QFontMetricsF& metrics, const QStringList& characters, qreal charSpacing)
{
    qreal width = 0;
    for (const QString& character : characters)
        width += metrics.horizontalAdvance(character) + charSpacing;
    return width;
}

} // namespace

QSizeF measure(const QFont& font, const QPaintDevice* device, const QString& text, qreal charSpacing,
               qreal lineSpacing)
{
    const QFontMetricsF metrics(font, device);
    const QStringList lines = linesOf(text);
    qreal widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, lineWidth(metrics, charactersOf(line), charSpacing));
    const qreal height = lines.size() * metrics.height() + (lines.size() - 1) * lineSpacing;
    return QSizeF(widest, height);
}

qreal draw(QPainter& painter, const QRectF& rect, const QString& text, qreal charSpacing, qreal lineSpacing)
{
    const QFontMetricsF metrics(painter.font(), painter.device());
    const qreal lineHeight = metrics.height();
    const QStringList lines = linesOf(text);
    qreal widest = 0;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const qreal baseline = rect.top() + index * (lineHeight + lineSpacing) + metrics.ascent();
        qreal x = rect.left();
        for (const QString& character : charactersOf(lines.at(index))) {
            painter.drawText(QPointF(x, baseline), character);
            x += metrics.horizontalAdvance(character) + charSpacing;
        }
        widest = std::max(widest, x - rect.left());
    }
    return widest;
}

} // namespace SpacedText
