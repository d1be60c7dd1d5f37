#include "FieldText.h"

#include "PrintComposition.h"

#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Layout units per report pixel: 1200 / 96.
constexpr double kUnitsPerPixel = FieldText::kLayoutDotsPerInch / ReportUnits::kPixelsPerInch;

// A device of the layout resolution, for fonts measured at it.
const QPaintDevice* layoutDevice()
{
    static const QImage device = FieldText::measuringDevice(FieldText::kLayoutDotsPerInch);
    return &device;
}

QStringList paragraphsOf(const QString& text)
{
    QString unified = text;
    unified.replace(u"\r\n"_s, u"\n"_s);
    unified.replace(u'\r', u'\n');
    return unified.split(u'\n');
}

} // namespace

QImage FieldText::measuringDevice(double dotsPerInch)
{
    QImage image(1, 1, QImage::Format_Mono);
    const int dotsPerMetre = qRound(dotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
}

FieldText::FieldText(const QString& text, const QFont& font, const QSizeF& box, TextFit fit)
    : m_paragraphTexts(paragraphsOf(text)), m_box(box * kUnitsPerPixel), m_fit(fit)
{
    layOut(font);
    if (fit != TextFit::Shrink)
        return;
    // The largest size in half points, down to the smallest, at which the text fits.
    for (double size = m_pointSize - kShrinkStep; !fitsBox() && size >= kSmallestPointSize - 1e-9;
         size -= kShrinkStep) {
        QFont smaller = font;
        smaller.setPointSizeF(size);
        layOut(smaller);
    }
}

FieldText::~FieldText() = default;

void FieldText::layOut(const QFont& font)
{
    const QFont measured(font, layoutDevice());
    m_pointSize = measured.pointSizeF();
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_paragraphs.clear();
    int start = 0;
    qreal top = 0;
    for (const QString& text : std::as_const(m_paragraphTexts)) {
        Paragraph paragraph;
        paragraph.start = start;
        paragraph.length = int(text.size());
        paragraph.top = top;
        paragraph.layout = std::make_unique<QTextLayout>(text, measured, layoutDevice());
        QTextLayout& layout = *paragraph.layout;
        layout.setTextOption(option);
        qreal height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(m_box.width());
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout.endLayout();
        top += height;
        start += int(text.size()) + 1;
        m_paragraphs.push_back(std::move(paragraph));
    }
}

bool FieldText::fitsBox() const
{
    for (const Paragraph& paragraph : m_paragraphs) {
        const QTextLayout& layout = *paragraph.layout;
        for (int index = 0; index < layout.lineCount(); ++index) {
            const QTextLine line = layout.lineAt(index);
            if (paragraph.top + line.y() + line.height() > m_box.height() ||
                line.naturalTextWidth() > m_box.width())
                return false;
        }
    }
    return true;
}

qreal FieldText::drawnHeight() const
{
    qreal bottom = 0;
    for (const Paragraph& paragraph : m_paragraphs) {
        const QTextLayout& layout = *paragraph.layout;
        for (int index = 0; index < layout.lineCount(); ++index) {
            const QTextLine line = layout.lineAt(index);
            const qreal lineBottom = paragraph.top + line.y() + line.height();
            // A fitted text stops before the first line that would reach below the box, but
            // keeps its first line, cut at the box, so that a box too low for any line still
            // shows what it holds.
            if (m_fit != TextFit::RunOn && lineBottom > m_box.height() && bottom > 0)
                return bottom;
            bottom = lineBottom;
        }
    }
    return bottom;
}

QStringList FieldText::lines() const
{
    const qreal bottom = drawnHeight();
    QStringList result;
    for (qsizetype at = 0; at < qsizetype(m_paragraphs.size()); ++at) {
        const Paragraph& paragraph = m_paragraphs[at];
        const QTextLayout& layout = *paragraph.layout;
        for (int index = 0; index < layout.lineCount(); ++index) {
            const QTextLine line = layout.lineAt(index);
            if (paragraph.top + line.y() + line.height() > bottom)
                return result;
            result << m_paragraphTexts.at(at).mid(line.textStart(), line.textLength());
        }
    }
    return result;
}

int FieldText::positionAt(const QPointF& point) const
{
    const QPointF at = point * kUnitsPerPixel;
    int position = 0;
    for (const Paragraph& paragraph : m_paragraphs) {
        const QTextLayout& layout = *paragraph.layout;
        for (int index = 0; index < layout.lineCount(); ++index) {
            const QTextLine line = layout.lineAt(index);
            position = paragraph.start + line.xToCursor(at.x());
            if (at.y() < paragraph.top + line.y() + line.height())
                return position;
        }
    }
    return position;
}

void FieldText::draw(QPainter& painter, const QPointF& topLeft, double scaleX, double scaleY,
                     const Editing* editing) const
{
    const double factorX = scaleX / kUnitsPerPixel;
    const double factorY = scaleY / kUnitsPerPixel;
    const bool scaled = factorX != 1.0 || factorY != 1.0;
    const bool fitted = m_fit != TextFit::RunOn;
    if (scaled || fitted)
        painter.save();
    // At the layout resolution (a printer) nothing is transformed: the page's texts are drawn
    // with the very calls they always were.
    if (scaled)
        painter.scale(factorX, factorY);
    const QPointF origin(topLeft.x() / factorX, topLeft.y() / factorY);
    const qreal bottom = drawnHeight();
    if (fitted)
        painter.setClipRect(QRectF(origin, m_box), Qt::IntersectClip);
    for (const Paragraph& paragraph : m_paragraphs) {
        if (fitted && paragraph.top >= bottom)
            break;
        const QPointF at(origin.x(), origin.y() + paragraph.top);
        const QTextLayout& layout = *paragraph.layout;
        // Lines that start at or below the last drawn line's bottom are left out (the layout
        // keeps positions in 64ths of a unit: half a unit is well clear of that).
        const QRectF lines = fitted ? QRectF(origin.x(), origin.y(), m_box.width(), bottom - 0.5) : QRectF();
        QList<QTextLayout::FormatRange> selections;
        const int length = paragraph.length;
        if (editing) {
            const int from = std::max(editing->selectionStart - paragraph.start, 0);
            const int to = std::min(editing->selectionEnd - paragraph.start, length);
            if (to > from) {
                QTextLayout::FormatRange range;
                range.start = from;
                range.length = to - from;
                range.format.setBackground(editing->highlight);
                range.format.setForeground(editing->highlightedText);
                selections << range;
            }
        }
        layout.draw(&painter, at, selections, lines);
        // The caret shows where the text is drawn, not in a line left out below the box.
        const int caret = editing ? editing->cursor - paragraph.start : -1;
        const QTextLine caretLine = layout.lineForTextPosition(std::max(caret, 0));
        const bool caretDrawn =
            !fitted || (caretLine.isValid() && paragraph.top + caretLine.y() < bottom - 0.5);
        if (caret >= 0 && caret <= length && caretDrawn)
            layout.drawCursor(&painter, at, caret, int(std::ceil(1 / factorX)));
    }
    if (scaled || fitted)
        painter.restore();
}
