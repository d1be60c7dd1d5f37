#include "SpacedLabel.h"

#include "SpacedText.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

SpacedLabel::SpacedLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void SpacedLabel::setCharSpacing(int spacing)
{
    if (spacing == m_charSpacing)
        return;
    m_charSpacing = spacing;
    growToFit();
    update();
}

void SpacedLabel::growToFit()
{
    const QMargins margins = contentsMargins();
    const qreal textWidth = SpacedText::measure(font(), this, text(), m_charSpacing, m_lineSpacing).width();
    const int needed = margins.left() + int(std::ceil(textWidth)) + margins.right();
    if (needed > width())
        resize(needed, height());
}

QSize SpacedLabel::sizeHint() const
{
    const QSizeF size = SpacedText::measure(font(), this, text(), m_charSpacing, m_lineSpacing);
    const QMargins margins = contentsMargins();
    return QSize(int(std::ceil(size.width())) + margins.left() + margins.right(),
                 int(std::ceil(size.height())) + margins.top() + margins.bottom());
}

QSize SpacedLabel::minimumSizeHint() const
{
    return sizeHint();
}

void SpacedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    const QRectF area = contentsRect();
    if (isEnabled()) {
        painter.setPen(palette().color(QPalette::WindowText));
        SpacedText::draw(painter, area, text(), m_charSpacing, m_lineSpacing);
    } else {
        // Embossed: a highlight copy one pixel down and right, the shadow copy on top.
        painter.setPen(palette().color(QPalette::Light));
        SpacedText::draw(painter, area.translated(1, 1), text(), m_charSpacing, m_lineSpacing);
        painter.setPen(palette().color(QPalette::Dark));
        SpacedText::draw(painter, area, text(), m_charSpacing, m_lineSpacing);
    }
    painter.end();
    // The text may have changed through the plain label's setter: keep it all visible.
    growToFit();
}

void SpacedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        growToFit();
}
