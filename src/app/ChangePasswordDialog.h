// The change-password window (系统管理 → 修改密码).
#pragma once

#include "ModalWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class MainWindow;

// The change-password window of the menu command "修改密码".
class ChangePasswordDialog : public ModalWindow {
    Q_OBJECT
public:
    explicit ChangePasswordDialog(MainWindow& main);

    QComboBox* operatorList() const { return m_operators; }
    QLineEdit* oldEdit() const { return m_old; }
    QLineEdit* newEdit() const { return m_new; }
    QLineEdit* repeatEdit() const { return m_repeat; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    // Says whether blanks before and after the new password count, for the chosen operator.
    QLabel* blanksNote() const { return m_blanksNote; }

private:
    void onOkClicked(); // "确定(&O)": the change check
    void showBlanksNote();

    MainWindow& m_main;
    QComboBox* m_operators = nullptr;
    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_repeat = nullptr;
    QLabel* m_blanksNote = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
