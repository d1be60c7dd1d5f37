// The login window shown at start: the operator and password that unlock the menu.
#pragma once

#include "ModalWindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class MainWindow;

// The login window the main window opens right after it is first shown. A correct password
// enables the menu; a wrong one, "取消(&C)" or closing the window through its title bar (or
// the window manager) ends the program.
class LoginDialog : public ModalWindow {
    Q_OBJECT
public:
    explicit LoginDialog(MainWindow& main);

    QComboBox* operatorList() const { return m_operators; }
    QLineEdit* passwordEdit() const { return m_password; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onOkClicked();     // "确定(&O)": the login check
    void onCancelClicked(); // "取消(&C)": ends the program

    MainWindow& m_main;
    QComboBox* m_operators = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_loggedIn = false;
};
