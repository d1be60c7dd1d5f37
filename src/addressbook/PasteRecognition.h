#pragma once

#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;
class QWidget;

// "粘贴识别": the receiver's inputs filled from a line copied out of a chat ("张三 13800138000
// 广东省深圳市南山区…"). What was understood is shown first; the inputs change only when the
// user agrees.
namespace PasteRecognition {

// The inputs a recognised line fills; an input left null is not filled.
struct Inputs {
    QLineEdit* name = nullptr;
    QLineEdit* mobile = nullptr;
    QLineEdit* landline = nullptr;
    QLineEdit* address = nullptr;
    QLineEdit* postcode = nullptr;
    QLineEdit* province = nullptr;
};

// A "粘贴识别" button (Ctrl+Shift+V) that recognises the clipboard's text into the inputs;
// filled runs after the inputs were filled.
// The button stands in parent (the window when none is given).
QPushButton* button(QWidget* window, const Inputs& inputs, const std::function<void()>& filled = {},
                    QWidget* parent = nullptr);

// Recognises the text, shows what was understood and fills the inputs when the user agrees.
// Returns whether the inputs were filled.
bool fill(QWidget* window, const QString& text, const Inputs& inputs);

} // namespace PasteRecognition
