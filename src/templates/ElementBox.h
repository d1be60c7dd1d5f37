#pragma once

#include "PointerZones.h"
#include "TemplateElement.h"

#include <QPlainTextEdit>

// One text, check-mark or handle element of the designer: a small multi-line text box the
// user drags into place over the form picture. A press anywhere starts a move or a resize
// (by the zone under the pointer) that follows the pointer until the button is released;
// a double click on a text or check-mark element asks for its font.
class ElementBox : public QPlainTextEdit {
    Q_OBJECT
public:
    ElementBox(const BuiltInElement& entry, QWidget* parent);

    const QString& elementName() const { return m_name; }
    ElementKind kind() const { return m_kind; }

    // The element's current state, and putting a state onto the box (place, size, shown,
    // font, colour and text).
    TemplateElement state() const;
    void setState(const TemplateElement& element);

    bool isDragging() const { return m_dragging; }

Q_SIGNALS:
    // A move or resize has ended with the release of the button.
    void dragFinished();
    // A double click on a text or check-mark element.
    void fontRequested();
    // An arrow key asks to move the element by offset (one pixel, ten with Shift).
    void nudgeRequested(QPoint offset);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColours();

    QString m_name;
    ElementKind m_kind;
    qint32 m_colour = kWindowTextColour;
    bool m_dragging = false;
    DragOperation m_operation = DragOperation::Move;
    QPoint m_pressGlobal;
    QRect m_startBounds;
};
