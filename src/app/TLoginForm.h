#pragma once

#include "ModalWindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class TMainMDIForm;

// The login window the main window opens right after it is first shown. A correct password
// enables the menu; a wrong one or "取消(&C)" ends the program.
class TLoginForm : public ModalWindow {
    Q_OBJECT
public:
    explicit TLoginForm(TMainMDIForm& main);

    QComboBox* operatorList() const { return m_operators; }
    QLineEdit* passwordEdit() const { return m_password; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void suiButton1Click(); // "确定(&O)": the login check
    void suiButton2Click(); // "取消(&C)": ends the program

    TMainMDIForm& m_main;
    QComboBox* m_operators = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
