/*
 * Tests the login at start and the change-password window, with settings kept in a TestFolder and,
 * when Db::onServer(), password hashes held in the server's sharedsettings table. Helpers show a
 * MainWindow, answer its modal LoginDialog through whenModal, and read or write hashes through the
 * same SharedSettings store the program reads. TestLogin covers prefilling of the default, hashed
 * and clear stored values, damaged settings files, rewriting of older values after a successful
 * login and the default mark. TestChangePassword covers refusals, hashing, how blanks count for
 * administrator and operator, a store that refuses writes and a password shared by every desk on
 * the server.
 */
#include "ChangePasswordDialog.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "Passwords.h"
#include "SettingsStore.h"
#include "SharedSettings.h"

#include "TestSupport.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPasswordDigestor>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Returns true when every visible action in the menus from fromMenu onward has the given enabled
// state; with fromMenu 1 the first menu is skipped, and menus with no visible actions pass.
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
    // If the modal window is not a LoginDialog, QVERIFY leaves the lambda before answered is set,
    // so the wait below fails instead of answer getting a null pointer.
    bool answered = false;
    whenModal([&](QWidget* window) {
        auto* login = qobject_cast<LoginDialog*>(window);
        QVERIFY(login);
        answer(login);
        answered = true;
    });
    main.show();
    QTRY_VERIFY(answered);
    // Waiting until no modal widget is left makes sure the login's outcome has reached the main
    // window before the caller checks it.
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

// Where the desk keeps the password hashes: its settings file, or on the server the database.
SharedSettings passwordStore()
{
    return SharedSettings(SettingsStore().fileName(), {Passwords::key()});
}

void storePasswordValue(const QString& name, const QString& value)
{
    SharedSettings store = passwordStore();
    // A refused write fails the test here rather than leaving the login to read an older value.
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
    void closingTheLoginEndsTheProgram();
    void damagedSettings_data();
    void damagedSettings();
    void renewedAfterLogin_data();
    void renewedAfterLogin();
    void defaultMark();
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
    // A fresh installation prefills the default and Return alone accepts it.
    QCOMPARE(prefilled, u"9817"_s);
    QVERIFY(!main.programEnded());
    QVERIFY(allItems(main, true));
    // Hidden items stay hidden.
    QVERIFY(!main.clearSettingsAction->isVisible());
    QVERIFY(!main.clearDataAction->isVisible());
    // A successful default login raises no message box of any kind.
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
        // Checked from inside the answer, while the login is still open: every item is disabled
        // but the menu titles themselves stay enabled.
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
    // UsePassWord0 as stored; null: the key is absent; "<missing>": only the other value is
    // there; "<empty>": stored as an empty text.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("prefilled");
    QTest::addColumn<bool>("loggedIn");

    // The administrator's typed text is trimmed, so the default with blanks around it still logs
    // in.
    QTest::newRow("default typed with blanks") << QString() << u"  9817 "_s << true << true;
    QTest::newRow("default wrong") << QString() << u"9818"_s << true << false;
    QTest::newRow("hashed password") << Passwords::hash(u"秘密abc"_s) << u"秘密abc"_s << false << true;
    QTest::newRow("hashed, case matters") << Passwords::hash(u"秘密abc"_s) << u"秘密ABC"_s << false << false;
    // Known as the default only by its mark, which the first login sets (see defaultMark).
    QTest::newRow("hashed default without its mark")
        << Passwords::hash(u"9817"_s) << u"9817"_s << false << true;
    // An unhashed value from an older copy is compared as plain text.
    QTest::newRow("clear text of an older copy") << u"old1"_s << u"old1"_s << false << true;
    QTest::newRow("clear default of an older copy") << u"9817"_s << u"9817"_s << true << true;
    QTest::newRow("value missing: the default") << u"<missing>"_s << u"9817"_s << true << true;
    // With only UsePassWord1 stored the default applies, and blanks trimmed to nothing are
    // refused.
    QTest::newRow("value missing: never an empty password") << u"<missing>"_s << u"   "_s << true << false;
    QTest::newRow("value empty: never an empty password") << u"<empty>"_s << QString() << true << false;
    // The hash of an empty string is a deliberate empty password and logs in with nothing typed.
    QTest::newRow("empty password stored on purpose")
        << Passwords::hash(QString()) << QString() << false << true;
    // The typed text is trimmed to pw before checking, so a hash taken over the blanks can never
    // be reached.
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
    // The null row writes nothing; the missing row writes only the second slot so the store exists
    // without UsePassWord0.
    if (stored == u"<missing>"_s)
        storePasswordValue(u"UsePassWord1"_s, Passwords::hash(u"x"_s));
    else if (stored == u"<empty>"_s)
        storePasswordValue(u"UsePassWord0"_s, QString());
    else if (!stored.isNull())
        storePasswordValue(u"UsePassWord0"_s, stored);

    RecordingDialogs dialogs;
    MainWindow main;
    bool wasPrefilled = false;
    showAndLogin(main, [&](LoginDialog* login) {
        // Prefilled means any text in the password box when the login opens.
        wasPrefilled = !login->passwordEdit()->text().isEmpty();
        login->passwordEdit()->setText(typed);
        // The keypad Enter key accepts the login just as Return does in the other tests.
        QTest::keyClick(login->passwordEdit(), Qt::Key_Enter);
    });
    QCOMPARE(wasPrefilled, prefilled);
    QCOMPARE(main.programEnded(), !loggedIn);
    QCOMPARE(allItems(main, true), loggedIn);
    // A refused password shows exactly one message and ends the program.
    QCOMPARE(dialogs.texts(u"message"_s),
             loggedIn ? QStringList() : QStringList{u"密码错误！请重新输入！"_s});
}

void TestLogin::secondOperatorGetsOnlyTheFirstMenu()
{
    TestFolder folder;
    storePasswordValue(u"UsePassWord0"_s, Passwords::hash(u"admin"_s));
    // The operator's hash keeps its blanks, unlike the administrator's trimmed check.
    storePasswordValue(u"UsePassWord1"_s, Passwords::hash(u" op "_s));
    RecordingDialogs dialogs;
    MainWindow main;
    // Shown on purpose to check that an operator login hides it again.
    main.clearDataAction->setVisible(true);
    showAndLogin(main, [&](LoginDialog* login) {
        // Only the administrator is offered; another name selects the second slot.
        login->operatorList()->addItem(u"操作员"_s);
        // Index 1 is whatever name follows the administrator, which selects the second password
        // slot.
        login->operatorList()->setCurrentIndex(1);
        login->passwordEdit()->setText(u" op "_s); // compared as typed, blanks included
        login->okButton()->click();
    });
    QVERIFY(!main.programEnded());
    // The first menu keeps these three items enabled for the operator, while every visible item
    // from the second menu on stays disabled.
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

void TestLogin::closingTheLoginEndsTheProgram()
{
    // Closed through its title bar or by the window manager: no check, nothing enabled, and
    // the program ends as with 取消 instead of leaving a window whose every item is disabled.
    TestFolder folder;
    RecordingDialogs dialogs;
    MainWindow main;
    bool closed = false;
    // close() returns true, so the dialog accepts being closed rather than ignoring the request.
    showAndLogin(main, [&](LoginDialog* login) { closed = login->close(); });
    QVERIFY(closed);
    QVERIFY(main.programEnded());
    QVERIFY(!main.isVisible());
    QVERIFY(allItems(main, false));
    QVERIFY(dialogs.calls.isEmpty());
}

void TestLogin::damagedSettings_data()
{
    QTest::addColumn<QByteArray>("content"); // the whole settings file
    QTest::addColumn<bool>("named");         // whether a message names the file
    // No file at all is no damage: the default applies without any message.
    QTest::newRow("no settings file") << QByteArray() << false;
    QTest::newRow("binary junk") << QByteArray("\x01\x02\xff junk\n\x7f zz\n") << true;
    // Two billion rounds would freeze the program before the login window.
    QTest::newRow("work factor two billion")
        << QByteArray(
               "[Software]\nQuorvel\\PassWord\\lumtab\\UsePassWord0=\"pbkdf2-sha256$2000000000$c2FsdHNhbHQ=$"
               "aGFzaGhhc2g=\"\n")
        << true;
    // 900 rounds is far below the 600000 that Passwords::hash writes, and it is also treated as
    // damage.
    QTest::newRow("work factor nine hundred")
        << QByteArray("[Software]\nQuorvel\\PassWord\\lumtab\\UsePassWord0=\"pbkdf2-sha256$900$c2FsdHNhbHQ=$"
                      "aGFzaGhhc2g=\"\n")
        << true;
    QTest::newRow("hash cut short")
        << QByteArray("[Software]\nQuorvel\\PassWord\\lumtab\\UsePassWord0=\"pbkdf2-sha256$600000$\"\n")
        << true;
    // Well formed, but the key is four bytes where the program writes 32.
    QTest::newRow("key cut short")
        << QByteArray("[Software]\nQuorvel\\PassWord\\lumtab\\UsePassWord0=\"pbkdf2-sha256$600000$"
                      "MDEyMzQ1Njc4OWFiY2RlZg==$aGFzaA==\"\n")
        << true;
    QTest::newRow("salt cut short")
        << QByteArray("[Software]\nQuorvel\\PassWord\\lumtab\\UsePassWord0=\"pbkdf2-sha256$600000$c2FsdA==$"
                      "MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=\"\n")
        << true;
    // Characters outside the base64 alphabet in the key part count as damage.
    QTest::newRow("key not base64")
        << QByteArray("[Software]\nQuorvel\\PassWord\\lumtab\\UsePassWord0=\"pbkdf2-sha256$600000$"
                      "MDEyMzQ1Njc4OWFiY2RlZg==$!!!!MzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=\"\n")
        << true;
    // Ten million rounds would keep the login window waiting for seconds.
    QTest::newRow("work factor ten million")
        << QByteArray("[Software]\nQuorvel\\PassWord\\lumtab\\UsePassWord0=\"pbkdf2-sha256$10000000$"
                      "MDEyMzQ1Njc4OWFiY2RlZg==$MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=\"\n")
        << true;
    // Blanks alone would trim to an empty password, which the login never accepts, so the value
    // counts as damaged.
    QTest::newRow("clear text of blanks only")
        << QByteArray("[Software]\nQuorvel\\PassWord\\lumtab\\UsePassWord0=\"   \"\n") << true;
}

void TestLogin::damagedSettings()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, named);
    TestFolder folder;
    const QString ini = SettingsStore().fileName();
    // Removed first so the empty row really starts without a settings file.
    QFile::remove(ini);
    if (!content.isEmpty()) {
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    RecordingDialogs dialogs;
    MainWindow main;
    // The damage message comes while MainWindow is built, before it is shown or the login opens.
    const QStringList messages = dialogs.texts(u"message"_s);
    QCOMPARE(messages.size(), named ? 1 : 0);
    if (named)
        QVERIFY2(messages.first().contains(u"损坏"_s) && messages.first().contains(ini),
                 qPrintable(messages.first()));

    // The built-in default is in force, prefilled, and an empty password is refused.
    QString prefilled;
    showAndLogin(main, [&](LoginDialog* login) {
        prefilled = login->passwordEdit()->text();
        login->passwordEdit()->clear();
        login->okButton()->click();
    });
    QCOMPARE(prefilled, u"9817"_s);
    // After the cleared box is refused, the program ends.
    QVERIFY(main.programEnded());
    MainWindow again;
    // A second start with the prefilled default accepts it, showing the damaged value was set
    // aside.
    showAndLogin(again, [](LoginDialog* login) { login->okButton()->click(); });
    QVERIFY(!again.programEnded());
}

void TestLogin::renewedAfterLogin_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("renewed");
    const QByteArray salt("0123456789abcdef");
    // Stored values take the form pbkdf2-sha256$rounds$salt$key with salt and key in base64; this
    // one is built with 20000 rounds and a 32-byte key to stand for an older hash.
    const QString older = u"pbkdf2-sha256$20000$%1$%2"_s.arg(
        QString::fromLatin1(salt.toBase64()),
        QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, u"旧密"_s.toUtf8(),
                                                               salt, 20000, 32)
                                .toBase64()));
    // The typed blanks are trimmed, so old1 matches the clear value and it is rewritten as a hash.
    QTest::newRow("clear text") << u"old1"_s << u" old1 "_s << true;
    QTest::newRow("older work factor") << older << u"旧密"_s << true;
    // A hash already at today's work factor is left exactly as stored.
    QTest::newRow("today's work factor") << Passwords::hash(u"新密"_s) << u"新密"_s << false;
}

void TestLogin::renewedAfterLogin()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, renewed);
    TestFolder folder;
    storePasswordValue(u"UsePassWord0"_s, stored);
    RecordingDialogs dialogs;
    MainWindow main;
    showAndLogin(main, [&](LoginDialog* login) {
        login->passwordEdit()->setText(typed);
        login->okButton()->click();
    });
    QVERIFY(!main.programEnded());
    const QString now = passwordStore().read(Passwords::key(), u"UsePassWord0"_s);
    // The stored value changes exactly when it was expected to be renewed.
    QCOMPARE(now != stored, renewed);
    QVERIFY(now.startsWith(u"pbkdf2-sha256$600000$"_s));
    // The value in force in memory is the same one that was written back.
    QCOMPARE(main.AdminPassword, now);
    QVERIFY(Passwords::check(Passwords::Admin, now, typed));
}

void TestLogin::defaultMark()
{
    TestFolder folder;
    // A hash of the default stored without its mark, which only a successful login adds.
    storePasswordValue(u"UsePassWord0"_s, Passwords::hash(u"9817"_s));
    RecordingDialogs dialogs;
    {
        MainWindow first;
        showAndLogin(first, [](LoginDialog* login) {
            login->passwordEdit()->setText(u"9817"_s);
            login->okButton()->click();
        });
        QVERIFY(!first.programEnded());
    }
    // Known now without deriving a key: the next start fills the default in again.
    MainWindow next;
    QString prefilled;
    showAndLogin(next, [&](LoginDialog* login) {
        prefilled = login->passwordEdit()->text();
        login->cancelButton()->click();
    });
    QCOMPARE(prefilled, u"9817"_s);
    // A mark that belongs to another hash says nothing.
    storePasswordValue(u"UsePassWord0"_s, Passwords::hash(u"9817"_s));
    QVERIFY(!Passwords::defaultInForce(passwordStore(),
                                       passwordStore().read(Passwords::key(), u"UsePassWord0"_s)));
}

// The change-password window and what it stores.
class TestChangePassword : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusals_data();
    void refusals();
    void changeIsHashedAndInForceAtOnce();
    void blanksRoundTrip_data();
    void blanksRoundTrip();
    void unwritableStoreChangesNothing();
    void passwordIsTheShopsOnTheServer_data();
    void passwordIsTheShopsOnTheServer();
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
    QTest::newRow("new password empty")
        << u"9817"_s << QString() << QString() << u"新密码不能为空，请重新输入！"_s;
    // The old password's leading blank is trimmed and it matches, but the repeat is compared
    // exactly, so one trailing blank is enough to differ.
    QTest::newRow("repeat differs by a blank")
        << u" 9817"_s << u"abc"_s << u"abc "_s << u"两次输入的新密码不相同，请重新输入！"_s;
    // The administrator's login trims what is typed: blanks alone are no password for him.
    QTest::newRow("new password of blanks only")
        << u"9817"_s << u"   "_s << u"   "_s << u"新密码不能为空，请重新输入！"_s;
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
    // The old-password box has focus as soon as the window opens.
    QCOMPARE(QApplication::focusWidget(), window.oldEdit()); // typing starts at the old password
    window.oldEdit()->setText(oldPassword);
    window.newEdit()->setText(newPassword);
    window.repeatEdit()->setText(repeat);
    // Return in the last box submits the form.
    QTest::keyClick(window.repeatEdit(), Qt::Key_Return);
    QCOMPARE(dialogs.texts(u"message"_s), QStringList{message});
    QVERIFY(window.isVisible());
    QCOMPARE(main.AdminPassword, u"9817"_s);
    // No refusal writes anything to the password store.
    QVERIFY(!passwordStore().keyExists(Passwords::key()));
    if (message != u"旧密码错误！请重新输入！"_s)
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
        // On success the window closes itself.
        QVERIFY(!window.isVisible());
        QCOMPARE(dialogs.texts(u"message"_s), QStringList{u"已成功修改密码！请使用并记住新密码！"_s});
        QVERIFY(Passwords::matches(main.AdminPassword, u"新密码7"_s));
    }
    const QString stored = passwordStore().read(Passwords::key(), u"UsePassWord0"_s);
    QVERIFY(Passwords::isHashed(stored));
    QVERIFY(!stored.contains(u"新密码7"_s));
    // On the server the settings file may not exist, in which case failing to open it is enough.
    QVERIFY(!QFile(SettingsStore().fileName()).open(QIODevice::ReadOnly) ||
            !QString::fromUtf8(QFile(SettingsStore().fileName()).readAll()).contains(u"新密码7"_s));

    // The next start asks for the new password and prefills nothing.
    MainWindow next;
    // Starting at a question mark shows whether the answer ran at all, since an empty string is
    // the expected value.
    QString prefilled = u"?"_s;
    showAndLogin(next, [&](LoginDialog* login) {
        prefilled = login->passwordEdit()->text();
        login->passwordEdit()->setText(u"新密码7"_s);
        login->okButton()->click();
    });
    // Once the default is no longer in force nothing is prefilled.
    QCOMPARE(prefilled, QString());
    QVERIFY(!next.programEnded());
}

void TestChangePassword::blanksRoundTrip_data()
{
    // The password set in the change window, then what is typed at the next start.
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("loggedIn");
    QTest::newRow("administrator, trailing blank, typed with it") << true << u"abc1 "_s << u"abc1 "_s << true;
    // The administrator's new password is trimmed when stored and when typed, so only the inner
    // text has to match.
    QTest::newRow("administrator, trailing blank, typed without") << true << u"abc1 "_s << u"abc1"_s << true;
    QTest::newRow("administrator, blanks around, other blanks typed")
        << true << u"  秘 密 "_s << u" 秘 密"_s << true;
    // Inner blanks are kept, so ab c and abc differ.
    QTest::newRow("administrator, inner blank counts") << true << u"ab c"_s << u"abc"_s << false;
    QTest::newRow("administrator, the old default no longer") << true << u"abc1 "_s << u"9817"_s << false;
    QTest::newRow("operator, blanks kept, typed with them") << false << u" op "_s << u" op "_s << true;
    // An operator's blanks are part of the password both times.
    QTest::newRow("operator, blanks kept, typed without") << false << u" op "_s << u"op"_s << false;
}

void TestChangePassword::blanksRoundTrip()
{
    QFETCH(bool, administrator);
    QFETCH(QString, newPassword);
    QFETCH(QString, typed);
    QFETCH(bool, loggedIn);
    const QString operatorName = administrator ? Passwords::adminName() : u"操作员"_s;
    const QString oldPassword = administrator ? u"9817"_s : u"9953"_s;

    TestFolder folder;
    RecordingDialogs dialogs;
    {
        MainWindow main;
        ChangePasswordDialog window(main);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The operator is chosen the same way as at login: an added name at index 1.
        if (!administrator) {
            window.operatorList()->addItem(operatorName);
            window.operatorList()->setCurrentIndex(1);
        }
        // The window says how blanks count for the operator chosen.
        QVERIFY2(window.blanksNote()->text().contains(administrator ? u"不算"_s : u"也算"_s),
                 qPrintable(window.blanksNote()->text()));
        window.oldEdit()->setText(oldPassword);
        window.newEdit()->setText(newPassword);
        window.repeatEdit()->setText(newPassword);
        window.okButton()->click();
        QCOMPARE(dialogs.texts(u"message"_s), QStringList{u"已成功修改密码！请使用并记住新密码！"_s});
        // In force at once the way the next start reads it.
        const QString& inForce = administrator ? main.AdminPassword : main.OperatorPassword;
        // The new value is checked in memory with the same rule the next start applies to what is
        // typed.
        QCOMPARE(Passwords::check(administrator ? Passwords::Admin : Passwords::Operator, inForce, typed),
                 loggedIn);
    }
    MainWindow next;
    showAndLogin(next, [&](LoginDialog* login) {
        if (!administrator) {
            login->operatorList()->addItem(operatorName);
            login->operatorList()->setCurrentIndex(1);
        }
        login->passwordEdit()->setText(typed);
        login->okButton()->click();
    });
    // The next start has to agree with the in-memory check.
    QCOMPARE(next.programEnded(), !loggedIn);
}

void TestChangePassword::unwritableStoreChangesNothing()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    MainWindow main;
    // Where the hashes are kept refuses them: the settings file, or the server's table.
    if (Db::onServer())
        refuseInserts(u"sharedsettings"_s, QString(), u"no room for the password"_s);
    else
        QVERIFY(!makeSettingsUnwritable().isEmpty());
    main.AdminPassword = u"9817"_s;

    ChangePasswordDialog window(main);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.oldEdit()->setText(u"9817"_s);
    window.newEdit()->setText(u"x1"_s);
    window.repeatEdit()->setText(u"x1"_s);
    window.okButton()->click();
    QVERIFY(window.isVisible());
    // A failed write leaves the password in force unchanged and keeps the window open.
    QCOMPARE(main.AdminPassword, u"9817"_s);
    const QStringList messages = dialogs.texts(u"message"_s);
    QCOMPARE(messages.size(), 1);
    // Exactly one message is shown, and it is not the success text.
    QVERIFY(!messages.first().contains(u"成功"_s));
}

void TestChangePassword::passwordIsTheShopsOnTheServer_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("loggedIn");
    QTest::newRow("the old default") << u"9817"_s << false;
    QTest::newRow("the new password") << u"店里的密码"_s << true;
}

void TestChangePassword::passwordIsTheShopsOnTheServer()
{
    QFETCH(QString, typed);
    QFETCH(bool, loggedIn);
    TestFolder folder;
    RecordingDialogs dialogs;
    // Every desk's own file holds the default, as an older copy kept it (in the clear).
    QVERIFY(SettingsStore().write(Passwords::key(), u"UsePassWord0"_s, u"9817"_s));
    {
        MainWindow main;
        ChangePasswordDialog window(main);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.oldEdit()->setText(u"9817"_s);
        window.newEdit()->setText(u"店里的密码"_s);
        window.repeatEdit()->setText(u"店里的密码"_s);
        window.okButton()->click();
        QCOMPARE(dialogs.texts(u"message"_s), QStringList{u"已成功修改密码！请使用并记住新密码！"_s});
    }
    const QString inFile = SettingsStore().read(Passwords::key(), u"UsePassWord0"_s);
    if (Db::onServer()) {
        // The shop's hash is on the server; the desk's file is not asked any more, so this
        // desk started anew is any other desk of the shop.
        QCOMPARE(inFile, u"9817"_s);
        const QString shared = scalar(u"select value from sharedsettings where key = ? and name = ?"_s,
                                      {Passwords::key(), u"UsePassWord0"_s})
                                   .toString();
        QVERIFY(Passwords::matches(shared, u"店里的密码"_s));
    } else {
        // Without a server the hash replaces the clear default in the desk's file.
        QVERIFY(Passwords::matches(inFile, u"店里的密码"_s));
    }
    // Cleared so only messages from the next login are counted.
    dialogs.calls.clear();
    MainWindow next;
    QString prefilled = u"?"_s;
    showAndLogin(next, [&](LoginDialog* login) {
        prefilled = login->passwordEdit()->text();
        login->passwordEdit()->setText(typed);
        login->okButton()->click();
    });
    // No desk prefills after the change, whatever its own file holds.
    QCOMPARE(prefilled, QString());
    QCOMPARE(next.programEnded(), !loggedIn);
    // Typing the old default fails with the standard message; the new password logs in silently.
    QCOMPARE(dialogs.texts(u"message"_s),
             loggedIn ? QStringList() : QStringList{u"密码错误！请重新输入！"_s});
}

ZT_TEST(TestLogin)
ZT_TEST(TestChangePassword)
#include "tst_login.moc"
