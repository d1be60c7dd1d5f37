#pragma once

#include <QDialog>

#include <functional>
#include <utility>

class QColor;
class QPushButton;
class QWidget;

// The base of every window the program opens: a dialog shown modally by its opener and
// destroyed when it closes. Escape does not close it, so a stray key never throws away
// what a clerk is typing, unless the window allows it (windows for looking or settings,
// where it closes them as the close button does).
class ModalWindow : public QDialog {
    Q_OBJECT
public:
    explicit ModalWindow(QWidget* parent = nullptr);

    // Sets the outer size and puts the window in the middle of its screen.
    void placeCentred(int width, int height);

protected:
    void setClosesOnEscape(bool closes) { m_closesOnEscape = closes; }
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_closesOnEscape = false;
};

// Creates a window, shows it modally and destroys it when it closes.
template <typename Window, typename... Args> void showModal(Args&&... args)
{
    auto* window = new Window(std::forward<Args>(args)...);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->exec();
}

// Runs action when Enter (either Enter key) goes down in widget; the key is swallowed.
void onEnter(QWidget* widget, std::function<void()> action);

// A push button that Enter presses only while it has the focus, never from another control
// (no default button), named for screen readers by its caption without the accelerator.
QPushButton* focusButton(const QString& text, QWidget* parent);

// Sets the colour of a label's or a check box's text.
void setTextColour(QWidget* widget, const QColor& colour);

// In an input edit Enter acts as Tab: the key is swallowed and the focus moves on to the
// next control in tab order.
void enterMovesOn(QWidget* edit);
