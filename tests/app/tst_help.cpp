/*
 * Checks the user guide: where UserGuide::find looks for it from the executable's folder, that F1
 * and the help menu item open a single non-modal HelpWindow showing it, and that a missing file is
 * reported inside the browser. UserGuide::setFile overrides the guide path for one test, and
 * cleanup puts a null path back after each test function. The main-window tests answer the modal
 * login first with whenModal, because the help action is only waited on or forced enabled
 * afterwards.
 */
#include "HelpWindow.h"
#include "LoginDialog.h"
#include "MainWindow.h"

#include "TestSupport.h"

#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

using namespace Qt::StringLiterals;

// 帮助 → 使用说明 and F1: the Chinese user guide in a window of its own.
class TestHelpWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after every test function, so a guide path set by one test never carries
    // over into the next.
    void cleanup() { UserGuide::setFile(QString()); }

    void guideFoundBesideOrUnderShare_data();
    void guideFoundBesideOrUnderShare();
    void f1OpensTheGuide();
    void menuItemBringsTheOneWindowBack();
    void missingGuideIsSaid();
};

void TestHelpWindow::guideFoundBesideOrUnderShare_data()
{
    QTest::addColumn<QString>("executableFolder"); // relative to a temporary root
    QTest::addColumn<QString>("guide");            // where the guide lies; empty: nowhere
    // The build layout keeps help in the executable's own folder; the installed layout keeps it
    // under the share folder beside the executable's parent, so usr/bin leads to usr/share.
    QTest::newRow("beside the program") << u"build/bin"_s << u"build/bin/help/guide.zh_CN.md"_s;
    QTest::newRow("installed") << u"usr/bin"_s << u"usr/share/kddprint/help/guide.zh_CN.md"_s;
    QTest::newRow("missing") << u"usr/bin"_s << QString();
}

void TestHelpWindow::guideFoundBesideOrUnderShare()
{
    QFETCH(QString, executableFolder);
    QFETCH(QString, guide);
    // Only the folders and an empty guide file are created; find is expected to go by the file's
    // presence, since no executable is placed in the folder.
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(executableFolder));
    if (!guide.isEmpty()) {
        QVERIFY(QDir(root.path()).mkpath(QFileInfo(guide).path()));
        QFile file(root.filePath(guide));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // For the missing row the expected result is a null QString, not a path.
    QCOMPARE(UserGuide::find(root.filePath(executableFolder)),
             guide.isEmpty() ? QString() : root.filePath(guide));
}

void TestHelpWindow::f1OpensTheGuide()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    const QString guide = QStringLiteral(ZT_BUILT_GUIDE);
    QVERIFY2(QFileInfo(guide).isFile(), qPrintable(guide));
    UserGuide::setFile(guide);
    MainWindow main;
    whenModal([](QWidget* login) { qobject_cast<LoginDialog*>(login)->okButton()->click(); });
    main.show();
    // The help action turning enabled is how the test knows the login has been answered and the
    // menu released.
    QTRY_VERIFY(main.helpAction->isEnabled());
    // F1 is delivered to the active window, so the main window must be active before the key
    // press.
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    QTest::keyClick(&main, Qt::Key_F1);

    QTRY_VERIFY(main.helpWindow() && main.helpWindow()->isVisible());
    HelpWindow* help = main.helpWindow();
    QCOMPARE(help->windowTitle(), u"使用说明"_s);
    // The browser is loaded from the overridden file as a local file URL, not from a copy.
    QCOMPARE(help->browser()->source(), QUrl::fromLocalFile(guide));
    // The guide in Chinese, with every part a newcomer looks for.
    const QString text = help->browser()->toPlainText();
    for (const QString& part : {u"第一次启动"_s, u"录入一张快递单"_s, u"设计模板"_s, u"批量打印"_s, u"导入"_s,
                                u"打印到 PDF 文件"_s, u"数据备份"_s, u"多台电脑共用一个数据库"_s})
        QVERIFY2(text.contains(part), qPrintable(part));
    // Read while the main window stays usable; Escape closes it.
    QVERIFY(!help->isModal());
    // Escape only reaches the help window once it is active itself.
    QVERIFY(QTest::qWaitForWindowActive(help));
    QTest::keyClick(help, Qt::Key_Escape);
    // helpWindow() reads null after Escape, so closing the window also ends the main window's hold
    // on it.
    QTRY_VERIFY(!main.helpWindow());
    QCOMPARE(dialogs.count(u"error"_s), 0);
}

void TestHelpWindow::menuItemBringsTheOneWindowBack()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    UserGuide::setFile(QStringLiteral(ZT_BUILT_GUIDE));
    MainWindow main;
    // The help menu is expected last among the top menus, with the guide item as its first action.
    QMenu* helpMenu = main.topMenus().last();
    QCOMPARE(helpMenu->title(), u"帮助(&H)"_s);
    QCOMPARE(helpMenu->actions().value(0), main.helpAction);
    QCOMPARE(main.helpAction->text(), u"使用说明"_s);
    // No login runs here because the window is never shown, so the action is enabled by hand.
    main.helpAction->setEnabled(true);

    main.helpAction->trigger();
    // QPointer turns null when the window is deleted, which the close check at the end relies on.
    QPointer<HelpWindow> first = main.helpWindow();
    QVERIFY(first && first->isVisible());
    main.helpAction->trigger();
    // A second trigger brings back the same window instead of opening another.
    QCOMPARE(main.helpWindow(), first.data());
    first->closeButton()->click();
    QTRY_VERIFY(!first);
}

void TestHelpWindow::missingGuideIsSaid()
{
    const QString missing = QDir::temp().filePath(u"no-such-folder/guide.zh_CN.md"_s);
    HelpWindow help(missing);
    // The message is the Chinese notice followed by the path that was not found.
    QVERIFY2(help.browser()->toPlainText().contains(u"找不到使用说明文件 "_s + missing),
             qPrintable(help.browser()->toPlainText()));
}

ZT_TEST(TestHelpWindow)
#include "tst_help.moc"
