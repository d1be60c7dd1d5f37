#include "ElementBox.h"

#include "BarcodeDrawing.h"
#include "PrintComposition.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

using namespace Qt::StringLiterals;

ElementBox::ElementBox(const BuiltInElement& entry, QWidget* parent)
    : QPlainTextEdit(parent), m_name(entry.element.name), m_kind(entry.element.kind)
{
    setObjectName(m_name);
    setAccessibleName(entry.element.text);
    setToolTip(entry.hint);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    document()->setDocumentMargin(1);
    // Editable once the template has loaded; the handles never are.
    setReadOnly(true);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::PointingHandCursor);
    setState(entry.element);
}

TemplateElement ElementBox::state() const
{
    TemplateElement element;
    element.name = m_name;
    element.kind = m_kind;
    element.left = x();
    element.top = y();
    element.width = width();
    element.height = height();
    element.shown = !isHidden();
    element.fontFace = m_fontFace;
    element.fontSize = font().pointSize();
    element.colour = m_colour;
    element.style = styleOf(font());
    element.fit = m_fit;
    element.numberShown = m_numberShown;
    element.text = toPlainText();
    return element;
}

void ElementBox::setState(const TemplateElement& element)
{
    setGeometry(element.geometry());
    setVisible(element.shown);
    m_fontFace = element.fontFace;
    setFont(isPrinted() ? PrintComposition::printedFont(element) : element.font());
    m_colour = element.colour;
    m_fit = element.fit;
    m_numberShown = element.numberShown;
    applyColours();
    if (toPlainText() != element.text)
        setPlainText(element.text);
    viewport()->update();
}

std::unique_ptr<FieldText> ElementBox::fieldText() const
{
    return std::make_unique<FieldText>(toPlainText(), font(), QSizeF(size()), m_fit);
}

void ElementBox::applyColours()
{
    QPalette colours = palette();
    if (m_kind == ElementKind::Handle) {
        // Purple on the button face, so the handles never pass for printed fields.
        colours.setColor(QPalette::Base, colours.color(QPalette::Button));
        colours.setColor(QPalette::Text, QColor(128, 0, 128));
    } else {
        colours.setColor(QPalette::Base, Qt::white);
        colours.setColor(QPalette::Text, colourFromCode(m_colour));
    }
    setPalette(colours);
}

namespace {

// The arrow keys with the direction they move an element in, Shift aside.
QPoint arrowDirection(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers others = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (others != Qt::NoModifier)
        return {};
    switch (event->key()) {
    case Qt::Key_Left:
        return {-1, 0};
    case Qt::Key_Right:
        return {1, 0};
    case Qt::Key_Up:
        return {0, -1};
    case Qt::Key_Down:
        return {0, 1};
    default:
        return {};
    }
}

bool isUndoOrRedo(const QKeyEvent* event)
{
    const QKeyCombination pressed = event->keyCombination();
    return event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
           pressed == QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
}

} // namespace

bool ElementBox::event(QEvent* event)
{
    // Undo and redo belong to the designer (moves, sizes, fonts), and the arrow keys move
    // the element: the text box must not claim these keys for its own caret and text.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isUndoOrRedo(key)) {
            event->ignore();
            return false;
        }
        if (!arrowDirection(key).isNull()) {
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void ElementBox::keyPressEvent(QKeyEvent* event)
{
    const QPoint direction = arrowDirection(event);
    if (direction.isNull()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    const int step = event->modifiers().testFlag(Qt::ShiftModifier) ? 10 : 1;
    emit nudgeRequested(direction * step);
}

void ElementBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && isPrinted()) {
        // The right button opens the field's menu (contextMenuEvent) instead of a drag.
        event->accept();
        return;
    }
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    if (!isReadOnly()) {
        // As in any text box, the press puts the caret where it lands: in the text as it is
        // drawn (FieldText), whose lines may break elsewhere than the edit box's own would.
        setFocus(Qt::MouseFocusReason);
        QTextCursor caret(document());
        caret.setPosition(
            std::clamp(fieldText()->positionAt(event->position()), 0, int(toPlainText().size())));
        setTextCursor(caret);
    }
    m_operation = pointerZone(size(), at);
    m_startBounds = geometry();
    m_pressGlobal = event->globalPosition().toPoint();
    m_dragging = true;
    viewport()->grabMouse(cursorFor(m_operation));
    event->accept();
}

void ElementBox::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        setGeometry(
            draggedBounds(m_startBounds, m_operation, event->globalPosition().toPoint() - m_pressGlobal));
    } else {
        const QPoint at = viewport()->mapTo(this, event->position().toPoint());
        viewport()->setCursor(cursorFor(pointerZone(size(), at)));
    }
    event->accept();
}

void ElementBox::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_dragging)
        return;
    m_dragging = false;
    viewport()->releaseMouse();
    emit dragFinished();
}

void ElementBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (m_kind != ElementKind::Handle)
        emit fontRequested();
}

void ElementBox::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (!isPrinted())
        return; // a handle only moves
    QMenu menu(this);
    menu.setObjectName(u"fieldMenu"_s);
    if (isText()) {
        // What becomes of a text too big for the box; a field of a template saved before the
        // choice existed has neither ticked and prints on below the box until one is chosen.
        const std::pair<TextFit, QString> fits[] = {{TextFit::Shrink, u"缩小字体以适应"_s},
                                                    {TextFit::Clip, u"超出部分截断"_s}};
        for (const auto& [fit, caption] : fits) {
            QAction* choice = menu.addAction(caption);
            choice->setCheckable(true);
            choice->setChecked(m_fit == fit);
            connect(choice, &QAction::triggered, this, [this, fit, caption] {
                if (m_fit == fit)
                    return;
                m_fit = fit;
                viewport()->update();
                emit optionChanged(caption);
            });
        }
    } else if (m_kind == ElementKind::Barcode) {
        QAction* number = menu.addAction(u"条码下方显示号码"_s);
        number->setCheckable(true);
        number->setChecked(m_numberShown);
        connect(number, &QAction::triggered, this, [this](bool shown) {
            m_numberShown = shown;
            viewport()->update();
            emit optionChanged(shown ? u"显示条码号码"_s : u"隐藏条码号码"_s);
        });
    }
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}

void ElementBox::paintEvent(QPaintEvent* event)
{
    if (m_kind == ElementKind::Barcode) {
        // A sample barcode of the number in the box, drawn as the printed page draws it.
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), Qt::white);
        painter.setPen(colourFromCode(m_colour));
        BarcodeDrawing::draw(painter, QRectF(viewport()->rect()), toPlainText().trimmed(), font(),
                             m_numberShown);
    } else if (isText()) {
        // The text as the page prints it, with the caret and selection while it is edited.
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
        painter.setPen(palette().color(QPalette::Text));
        FieldText::Editing editing;
        const bool edited = hasFocus() && !isReadOnly();
        if (edited) {
            const QTextCursor cursor = textCursor();
            editing.selectionStart = cursor.selectionStart();
            editing.selectionEnd = cursor.selectionEnd();
            editing.cursor = cursor.position();
            editing.highlight = palette().brush(QPalette::Highlight);
            editing.highlightedText = palette().color(QPalette::HighlightedText);
        }
        fieldText()->draw(painter, QPointF(0, 0), 1, 1, edited ? &editing : nullptr);
    } else {
        QPlainTextEdit::paintEvent(event);
    }
    // A thin outline shows the element's bounds over the picture.
    QPainter painter(viewport());
    painter.setPen(QColor(96, 96, 96));
    painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
}
