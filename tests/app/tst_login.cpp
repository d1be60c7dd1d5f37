#include "ChangePasswordDialog.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "Passwords.h"
#include "SettingsStore.h"

#include "TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

bool allItems(MainWindow& main, bool enabled, int fromMenu = 0)
{
    const QList<QMenu*> menus = main.topMenus();
    for (int index = fromMenu; index < menus.size(); ++index) {
        for (QAction* action : menus[index]->actions()) {
            // A hidden action always reads as disabled; only the shown ones tell.
            if (action->isVisible() && action->isEnabled() != enabled)
                return false;
        }
    }
    return true;
}

// Shows the main window and answers its login window with what the test does to it.
void showAndLogin(MainWindow& main, const std::function<void(LoginDialog*)>& answer)
{
    bool answered = false;
    whenModal([&](QWidget* window) {
        auto* login = qobject_cast<LoginDialog*>(window);
        QVERIFY(login);
        answer(login);
        answered = true;
    });
    main.show();
    QTRY_VERIFY(answered);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void storePasswordValue(const QString& name, const QString& value)
{
    SettingsStore store;
    QVERIFY(store.write(Passwords::key(), name, value));
}

} // namespace

// Logging in at start: the prefilled default, the checks, and what each outcome enables.
class TestLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshInstallationLogsInWithEnter();
    void menuIsDisabledUntilLogin();
    void administratorPassword_data();
    void administratorPassword();
    void secondOperatorGetsOnlyTheFirstMenu();
    void cancelEndsTheProgram();
    void closingTheLoginLeavesEverythingDisabled();
};

void TestLogin::freshInstallationLogsInWithEnter()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    MainWindow main;
    QString prefilled;
    showAndLogin(main, [&](LoginDialog* login) {
        QCOMPARE(login->windowTitle(), u"系统登录——默认密码：9817"_s);
        QCOMPARE(login->operatorList()->currentText(), u"系统管理员"_s);
        prefilled = login->passwordEdit()->text();
        QTest::keyClick(login->passwordEdit(), Qt::Key_Return);
    });
    QCOMPARE(prefilled, u"9817"_s);
    QVERIFY(!main.programEnded());
    QVERIFY(allItems(main, true));
    // Hidden items stay hidden.
    QVERIFY(!main.clearSettingsAction->isVisible());
    QVERIFY(!main.clearDataAction->isVisible());
    QVERIFY(dialogs.calls.isEmpty());
}

void TestLogin::menuIsDisabledUntilLogin()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    MainWindow main;
    QCOMPARE(main.windowTitle(), u"快递单打印"_s);
    bool disabledDuringLogin = false;
    bool menusEnabled = false;
    showAndLogin(main, [&](LoginDialog* login) {
        disabledDuringLogin = allItems(main, false);
        menusEnabled = std::all_of(main.topMenus().cbegin(), main.topMenus().cend(),
                                   [](QMenu* menu) { return menu->menuAction()->isEnabled(); });
        login->okButton()->click();
    });
    QVERIFY(disabledDuringLogin);
    QVERIFY(menusEnabled);
    QVERIFY(allItems(main, true));
}

void TestLogin::administratorPassword_data()
{
    QTest::addColumn<QString>("stored"); // UsePassWord0 as stored; null: the key is absent
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("prefilled");
    QTest::addColumn<bool>("loggedIn");

    QTest::newRow("default typed with blanks") << QString() << u"  9817 "_s << true << true;
    QTest::newRow("default wrong") << QString() << u"9818"_s << true << false;
    QTest::newRow("hashed password") << Passwords::hash(u"秘密abc"_s) << u"秘密abc"_s << false << true;
    QTest::newRow("hashed, case matters") << Passwords::hash(u"秘密abc"_s) << u"秘密ABC"_s << false << false;
    QTest::newRow("hashed default still prefilled")
        << Passwords::hash(u"9817"_s) << u"9817"_s << true << true;
    QTest::newRow("clear text of an older copy") << u"old1"_s << u"old1"_s << false << true;
    QTest::newRow("value missing: empty password") << u"<missing>"_s << u"   "_s << false << true;
    QTest::newRow("stored with blanks never matches")
        << Passwords::hash(u" pw "_s) << u" pw "_s << false << false;
}

void TestLogin::administratorPassword()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, prefilled);
    QFETCH(bool, loggedIn);

    TestFolder folder;
    if (stored == u"<missing>"_s)
        storePasswordValue(u"UsePassWord1"_s, Passwords::hash(u"x"_s));
    else if (!stored.isNull())
        storePasswordValue(u"UsePassWord0"_s, stored);

    RecordingDialogs dialogs;
    MainWindow main;
    bool wasPrefilled = false;
    showAndLogin(main, [&](LoginDialog* login) {
        wasPrefilled = !login->passwordEdit()->text().isEmpty();
        login->passwordEdit()->setText(typed);
        QTest::keyClick(login->passwordEdit(), Qt::Key_Enter);
    });
    QCOMPARE(wasPrefilled, prefilled);
    QCOMPARE(main.programEnded(), !loggedIn);
    QCOMPARE(allItems(main, true), loggedIn);
    QCOMPARE(dialogs.texts(u"message"_s),
             loggedIn ? QStringList() : QStringList{u"密码错误！请重新输入！"_s});
}

void TestLogin::secondOperatorGetsOnlyTheFirstMenu()
{
    TestFolder folder;
    storePasswordValue(u"UsePassWord0"_s, Passwords::hash(u"admin"_s));
    storePasswordValue(u"UsePassWord1"_s, Passwords::hash(u" op "_s));
    RecordingDialogs dialogs;
    MainWindow main;
    main.clearDataAction->setVisible(true);
    showAndLogin(main, [&](LoginDialog* login) {
        // Only the administrator is offered; another name selects the second slot.
        login->operatorList()->addItem(u"操作员"_s);
        login->operatorList()->setCurrentIndex(1);
        login->passwordEdit()->setText(u" op "_s); // compared as typed, blanks included
        login->okButton()->click();
    });
    QVERIFY(!main.programEnded());
    QVERIFY(main.setBackgroundAction->isEnabled() && main.backupAction->isEnabled() &&
            main.exitAction->isEnabled());
    QVERIFY(allItems(main, false, 1));
    QVERIFY(!main.clearDataAction->isVisible());
}

void TestLogin::cancelEndsTheProgram()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    MainWindow main;
    showAndLogin(main, [](LoginDialog* login) { login->cancelButton()->click(); });
    QVERIFY(main.programEnded());
    QVERIFY(!main.isVisible());
    QVERIFY(dialogs.calls.isEmpty());
}

void TestLogin::closingTheLoginLeavesEverythingDisabled()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    MainWindow main;
    showAndLogin(main, [](LoginDialog* login) { login->close(); });
    QVERIFY(!main.programEnded());
    QVERIFY(main.isVisible());
    QVERIFY(allItems(main, false));
}

// The change-password window and what it stores.
class TestChangePassword : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusals_data();
    void refusals();
    void changeIsHashedAndInForceAtOnce();
    void unwritableStoreChangesNothing();
};

void TestChangePassword::refusals_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<QString>("message");
    QTest::newRow("old wrong") << u"1234"_s << u"a"_s << u"a"_s << u"旧密码错误！请重新输入！"_s;
    QTest::newRow("repeat differs") << u"9817"_s << u"abc"_s << u"abd"_s
                                    << u"两次输入的新密码不相同，请重新输入！"_s;
    QTest::newRow("repeat differs by a blank")
        << u" 9817"_s << u"abc"_s << u"abc "_s << u"两次输入的新密码不相同，请重新输入！"_s;
}

void TestChangePassword::refusals()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, repeat);
    QFETCH(QString, message);
    TestFolder folder;
    RecordingDialogs dialogs;
    MainWindow main;
    ChangePasswordDialog window(main);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.oldEdit()->setText(oldPassword);
    window.newEdit()->setText(newPassword);
    window.repeatEdit()->setText(repeat);
    QTest::keyClick(window.repeatEdit(), Qt::Key_Return);
    QCOMPARE(dialogs.texts(u"message"_s), QStringList{message});
    QVERIFY(window.isVisible());
    QCOMPARE(main.AdminPassword, u"9817"_s);
    QVERIFY(!SettingsStore().keyExists(Passwords::key()));
    if (message.startsWith(u"两次"_s))
        QCOMPARE(QApplication::focusWidget(), window.newEdit());
}

void TestChangePassword::changeIsHashedAndInForceAtOnce()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    {
        MainWindow main;
        ChangePasswordDialog window(main);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.operatorList()->setFocus();
        // Enter walks through the inputs and then presses "确定(&O)".
        QTest::keyClick(window.operatorList(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), window.oldEdit());
        QTest::keyClicks(window.oldEdit(), u"9817"_s);
        QTest::keyClick(window.oldEdit(), Qt::Key_Return);
        window.newEdit()->insert(u"新密码7"_s); // typed through the input method
        QTest::keyClick(window.newEdit(), Qt::Key_Return);
        window.repeatEdit()->insert(u"新密码7"_s);
        QTest::keyClick(window.repeatEdit(), Qt::Key_Return);
        QVERIFY(!window.isVisible());
        QCOMPARE(dialogs.texts(u"message"_s), QStringList{u"已成功修改密码！请使用并记住新密码！"_s});
        QVERIFY(Passwords::matches(main.AdminPassword, u"新密码7"_s));
    }
    const QString stored = SettingsStore().read(Passwords::key(), u"UsePassWord0"_s);
    QVERIFY(Passwords::isHashed(stored));
    QVERIFY(!stored.contains(u"新密码7"_s));
    QVERIFY(!QFile(SettingsStore().fileName()).open(QIODevice::ReadOnly) ||
            !QString::fromUtf8(QFile(SettingsStore().fileName()).readAll()).contains(u"新密码7"_s));

    // The next start asks for the new password and prefills nothing.
    MainWindow next;
    QString prefilled = u"?"_s;
    showAndLogin(next, [&](LoginDialog* login) {
        prefilled = login->passwordEdit()->text();
        login->passwordEdit()->setText(u"新密码7"_s);
        login->okButton()->click();
    });
    QCOMPARE(prefilled, QString());
    QVERIFY(!next.programEnded());
}

void TestChangePassword::unwritableStoreChangesNothing()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    MainWindow main;
    // A settings file that cannot be written: its name is taken by a folder.
    const QString ini = SettingsStore().fileName();
    QVERIFY(QFile::remove(ini));
    QVERIFY(QDir().mkpath(ini));
    main.AdminPassword = u"9817"_s;

    ChangePasswordDialog window(main);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.oldEdit()->setText(u"9817"_s);
    window.newEdit()->setText(u"x1"_s);
    window.repeatEdit()->setText(u"x1"_s);
    window.okButton()->click();
    QVERIFY(window.isVisible());
    QCOMPARE(main.AdminPassword, u"9817"_s);
    const QStringList messages = dialogs.texts(u"message"_s);
    QCOMPARE(messages.size(), 1);
    QVERIFY(!messages.first().contains(u"成功"_s));
}

ZT_TEST(TestLogin)
ZT_TEST(TestChangePassword)
#include "tst_login.moc"
