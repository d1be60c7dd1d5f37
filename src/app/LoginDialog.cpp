// The login window shown at start: the operator and password that unlock the menu.
#include "LoginDialog.h"

#include "Dialogs.h"
#include "MainWindow.h"
#include "PasswordLayout.h"
#include "Passwords.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

LoginDialog::LoginDialog(MainWindow& main) : ModalWindow(&main), m_main(main)
{
    setObjectName(u"LoginDialog"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    QGridLayout* grid = nullptr;
    PasswordLayout::setUp(this, u"系统登录——默认密码：9817"_s, u"系统登录"_s, grid, m_ok, m_cancel);
    m_operators = PasswordLayout::addOperatorList(this, grid, 0);
    m_password = PasswordLayout::addPasswordEdit(this, grid, 1, u"密  码："_s, u"密码"_s);
    placeCentred(361, 292);
    setFixedSize(361, 292);

    // While the administrator's password is still the default, it is filled in, so that he
    // only has to press "确定(&O)". Known without deriving a key, so the window shows at once.
    if (Passwords::defaultInForce(m_main.passwordSettings(), m_main.AdminPassword))
        m_password->setText(Passwords::defaults(m_main.passwordSettings()).admin);

    onEnter(m_operators, [this] { m_password->setFocus(); });
    onEnter(m_password, [this] { m_ok->click(); });
    connect(m_ok, &QPushButton::clicked, this, &LoginDialog::onOkClicked);
    connect(m_cancel, &QPushButton::clicked, this, &LoginDialog::onCancelClicked);
    m_password->setFocus();
}

void LoginDialog::onOkClicked()
{
    const Passwords::Slot slot = Passwords::slotFor(m_operators->currentText());
    QString& stored = slot == Passwords::Admin ? m_main.AdminPassword : m_main.OperatorPassword;
    if (!Passwords::check(slot, stored, m_password->text())) {
        tip(this, u"密码错误！请重新输入！"_s);
        close(); // ends the program, see closeEvent
        return;
    }
    stored = Passwords::afterLogin(m_main.passwordSettings(), slot, stored, m_password->text());
    if (slot == Passwords::Admin)
        m_main.enableMenuItems();
    else
        m_main.enableOperatorMenuItems();
    m_loggedIn = true;
    close();
}

void LoginDialog::onCancelClicked()
{
    close(); // ends the program, see closeEvent
}

void LoginDialog::closeEvent(QCloseEvent* event)
{
    ModalWindow::closeEvent(event);
    // Whatever closes the window without a login (取消, a wrong password, the title bar or the
    // window manager) ends the program: a main window with every command disabled, 退出
    // included, would be of no use and could not even be left through its menu.
    if (event->isAccepted() && !m_loggedIn && !m_main.programEnded())
        m_main.endProgram();
}
