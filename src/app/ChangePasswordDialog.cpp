// The change-password window (系统管理 → 修改密码).
#include "ChangePasswordDialog.h"

#include "Dialogs.h"
#include "MainWindow.h"
#include "PasswordLayout.h"
#include "Passwords.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

ChangePasswordDialog::ChangePasswordDialog(MainWindow& main) : ModalWindow(&main), m_main(main)
{
    setObjectName(u"ChangePasswordDialog"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    QGridLayout* grid = nullptr;
    PasswordLayout::setUp(this, u"修改密码"_s, u"修改密码"_s, grid, m_ok, m_cancel);
    m_operators = PasswordLayout::addOperatorList(this, grid, 0);
    m_old = PasswordLayout::addPasswordEdit(this, grid, 1, u"旧密码："_s, u"旧密码"_s);
    m_new = PasswordLayout::addPasswordEdit(this, grid, 2, u"新密码："_s, u"新密码"_s);
    m_repeat = PasswordLayout::addPasswordEdit(this, grid, 3, u"重复新密码："_s, u"重复新密码"_s);
    // The login trims the administrator's password and takes the other operator's as typed;
    // the new password is kept the same way, and the window says which applies.
    m_blanksNote = new QLabel(this);
    m_blanksNote->setObjectName(u"blanksNote"_s);
    m_blanksNote->setWordWrap(true);
    grid->addWidget(m_blanksNote, 4, 0, 1, 2);
    showBlanksNote();
    connect(m_operators, &QComboBox::currentTextChanged, this, &ChangePasswordDialog::showBlanksNote);
    placeCentred(361, 292);
    setFixedSize(361, 292);

    onEnter(m_operators, [this] { m_old->setFocus(); });
    onEnter(m_old, [this] { m_new->setFocus(); });
    onEnter(m_new, [this] { m_repeat->setFocus(); });
    onEnter(m_repeat, [this] { m_ok->click(); });
    connect(m_ok, &QPushButton::clicked, this, &ChangePasswordDialog::onOkClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    // The window asks for the old password first, so typing starts there.
    m_old->setFocus();
}

void ChangePasswordDialog::showBlanksNote()
{
    m_blanksNote->setText(Passwords::slotFor(m_operators->currentText()) == Passwords::Admin
                              ? u"注意：密码前后的空格不算在密码内，登录时也不算。"_s
                              : u"注意：密码按输入的原样保存，前后的空格也算在密码内。"_s);
}

void ChangePasswordDialog::onOkClicked()
{
    const Passwords::Slot slot = Passwords::slotFor(m_operators->currentText());
    QString& inForce = slot == Passwords::Admin ? m_main.AdminPassword : m_main.OperatorPassword;
    if (!Passwords::check(slot, inForce, m_old->text())) {
        tip(this, u"旧密码错误！请重新输入！"_s);
        return;
    }
    // An empty password would let anyone in; it is never stored from here. For the
    // administrator a password of blanks only is empty too, since the login trims them away.
    if (Passwords::asEntered(slot, m_new->text()).isEmpty()) {
        tip(this, u"新密码不能为空，请重新输入！"_s);
        m_new->setFocus();
        return;
    }
    if (m_new->text() != m_repeat->text()) {
        tip(this, u"两次输入的新密码不相同，请重新输入！"_s);
        m_new->setFocus();
        return;
    }
    QString stored;
    if (!Passwords::write(m_main.passwordSettings(), slot, m_new->text(), &stored)) {
        // Nothing was stored, so the old password stays in force; say so instead of
        // reporting a change that did not happen.
        tip(this, u"新密码无法保存，密码没有修改！"_s);
        return;
    }
    inForce = stored;
    close();
    tip(&m_main, u"已成功修改密码！请使用并记住新密码！"_s);
}
