#pragma once

#include "FieldText.h"
#include "PointerZones.h"
#include "TemplateElement.h"

#include <QPlainTextEdit>

#include <memory>

// One text, check-mark, barcode or handle element of the designer: a small multi-line text box
// the user drags into place over the form picture. A press anywhere starts a move or a resize
// (by the zone under the pointer) that follows the pointer until the button is released; a
// double click on a text or check-mark element asks for its font. A printed field shows its
// text as the page prints it: in the print face, laid out and fitted by FieldText. The right
// button opens the field's menu: a text's fit, a barcode's number switch.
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

    // The text as the box shows it (and the page prints it), laid out for the box.
    std::unique_ptr<FieldText> fieldText() const;

Q_SIGNALS:
    // A move or resize has ended with the release of the button.
    void dragFinished();
    // A double click on a text or check-mark element.
    void fontRequested();
    // An arrow key asks to move the element by offset (one pixel, ten with Shift).
    void nudgeRequested(QPoint offset);
    // The field's menu changed its fit or its number switch (description names the step).
    void optionChanged(const QString& description);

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
    bool isPrinted() const { return m_kind != ElementKind::Handle; }
    bool isText() const { return m_kind == ElementKind::Text || m_kind == ElementKind::CheckMark; }

    QString m_name;
    ElementKind m_kind;
    QString m_fontFace; // as stored; printed fields show the print face
    qint32 m_colour = kWindowTextColour;
    TextFit m_fit = TextFit::RunOn;
    bool m_numberShown = true;
    bool m_dragging = false;
    DragOperation m_operation = DragOperation::Move;
    QPoint m_pressGlobal;
    QRect m_startBounds;
};
