#include "TSqhLabel.h"

#include "SpacedText.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

TSqhLabel::TSqhLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TSqhLabel::setCharSpacing(int spacing)
{
    if (spacing == m_charSpacing)
        return;
    m_charSpacing = spacing;
    growToFit();
    update();
}

void TSqhLabel::growToFit()
{
    const QMargins margins = contentsMargins();
    const qreal textWidth = SpacedText::measure(font(), this, text(), m_charSpacing, m_lineSpacing).width();
    const int needed = margins.left() + int(std::ceil(textWidth)) + margins.right();
    if (needed > width())
        resize(needed, height());
}

QSize TSqhLabel::sizeHint() const
{
    const QSizeF size = SpacedText::measure(font(), this, text(), m_charSpacing, m_lineSpacing);
    const QMargins margins = contentsMargins();
    return QSize(int(std::ceil(size.width())) + margins.left() + margins.right(),
                 int(std::ceil(size.height())) + margins.top() + margins.bottom());
}

QSize TSqhLabel::minimumSizeHint() const
{
    return sizeHint();
}

void TSqhLabel::paintEvent(QPaintEvent*)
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

void TSqhLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        growToFit();
}
