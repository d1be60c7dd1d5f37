// The undo steps of the template designer.
#pragma once

#include "TemplateElement.h"

#include <QList>
#include <QUndoCommand>

#include <functional>

// Texts are never stored and never undone: a step keeps the rest of an element's state.
inline TemplateElement withoutText(TemplateElement element)
{
    element.text.clear();
    return element;
}

// One step of the designer's undo stack: the states of some elements before and after a
// move, a resize, a font change, hiding or showing, or a new postcode spacing.
class ElementsChange : public QUndoCommand {
public:
    using Apply = std::function<void(const QList<TemplateElement>&)>;
    ElementsChange(Apply apply, QList<TemplateElement> before, QList<TemplateElement> after,
                   const QString& description)
        : QUndoCommand(description), m_apply(std::move(apply)), m_before(std::move(before)),
          m_after(std::move(after))
    {
    }
    void undo() override { m_apply(m_before); }
    void redo() override { m_apply(m_after); }

private:
    Apply m_apply;
    QList<TemplateElement> m_before;
    QList<TemplateElement> m_after;
};
