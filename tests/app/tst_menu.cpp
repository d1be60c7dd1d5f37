/*
 * Triggers each main-window menu action by its object name and checks which modal window it opens,
 * what the log holds while that window is up and afterwards, and that no error dialog appears. A
 * second case logs in through the login dialog, exits, and checks the single log row this leaves.
 */
#include "LoginDialog.h"
#include "MainWindow.h"

#include "TestSupport.h"

#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Every menu command opens its window and logs its row at its moment.
class TestMenuCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandOpensItsWindowAndLogs_data();
    void commandOpensItsWindowAndLogs();
    void exitLogsThenCloses();
};

void TestMenuCommands::commandOpensItsWindowAndLogs_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window"); // the class of the window it opens; empty: none
    // The log read while the opened window is still up; logAfter is the log once everything is
    // closed.
    QTest::addColumn<QStringList>("logBefore");
    QTest::addColumn<QStringList>("logAfter");
    QTest::newRow("单位信息") << u"senderUnitsAction"_s << u"SenderBookWindow"_s << QStringList()
                              << QStringList{u"单位档案"_s};
    QTest::newRow("客户档案") << u"customersAction"_s << u"CustomerBookWindow"_s << QStringList()
                              << QStringList{u"客户档案"_s};
    QTest::newRow("快递单设计") << u"templatesAction"_s << u"TemplateListWindow"_s << QStringList()
                                << QStringList{u"快递单打开"_s};
    QTest::newRow("录入快递单信息") << u"waybillEntryAction"_s << u"WaybillEntryWindow"_s << QStringList()
                                    << QStringList{u"录入快递单信息"_s};
    QTest::newRow("快递单信息查询打印") << u"waybillQueryAction"_s << u"WaybillQueryWindow"_s << QStringList()
                                        << QStringList{u"快递单信息查询"_s};
    QTest::newRow("修改密码") << u"changePasswordAction"_s << u"ChangePasswordDialog"_s << QStringList()
                              << QStringList{u"修改密码"_s};
    QTest::newRow("日志查询") << u"logQueryAction"_s << u"LogWindow"_s << QStringList()
                              << QStringList{u"日志查询"_s};
    QTest::newRow("打印机校准, nothing saved")
        << u"calibrationAction"_s << u"PrinterCalibrationWindow"_s << QStringList() << QStringList();
    QTest::newRow("数据库设置, nothing saved")
        << u"databaseSettingsAction"_s << u"DatabaseSettingsWindow"_s << QStringList() << QStringList();
    // No window class: the question is answered Cancel by RecordingDialogs, so nothing opens and
    // nothing is logged.
    QTest::newRow("迁移到服务器, declined")
        << u"migrationAction"_s << QString() << QStringList() << QStringList();
    // The only row whose log entry is already written while its dialog is open; the others log
    // after closing, or not at all.
    QTest::newRow("关于") << u"aboutAction"_s << u"AboutDialog"_s << QStringList{u"关于"_s}
                          << QStringList{u"关于"_s};
    // Cancelling the file dialog still leaves the command's log row.
    QTest::newRow("数据备份, cancelled")
        << u"backupAction"_s << QString() << QStringList() << QStringList{u"数据备份"_s};
    QTest::newRow("清空数据, declined")
        << u"clearDataAction"_s << QString() << QStringList() << QStringList{u"清空数据"_s};
    QTest::newRow("清空常用设置, declined")
        << u"clearSettingsAction"_s << QString() << QStringList() << QStringList{u"清空常用设置"_s};
}

void TestMenuCommands::commandOpensItsWindowAndLogs()
{
    QFETCH(QString, item);
    QFETCH(QString, window);
    QFETCH(QStringList, logBefore);
    QFETCH(QStringList, logAfter);
    TestFolder folder;
    RecordingDialogs dialogs; // file dialogs cancel, questions answer Cancel
    MainWindow main;
    // Looked up by object name, so renaming an action fails its row here.
    auto* action = main.findChild<QAction*>(item);
    QVERIFY(action);
    action->setVisible(true); // the clearing commands are hidden until revealed
    action->setEnabled(true);

    QString opened;
    QStringList loggedWhileOpen;
    // A handler is registered only when a window is expected; otherwise opened stays empty and
    // equals the empty window column.
    if (!window.isEmpty()) {
        whenModal([&](QWidget* modal) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            // Snapshot of the log at the moment the modal is showing, compared with logBefore.
            loggedWhileOpen = logTexts();
            // Closing the modal lets trigger() return.
            modal->close();
        });
    }
    action->trigger();
    // Retries until no modal widget remains, so later checks see the state after every dialog is
    // gone.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(opened, window);
    QCOMPARE(loggedWhileOpen, logBefore);
    QCOMPARE(logTexts(), logAfter);
    QCOMPARE(dialogs.count(u"error"_s), 0);
}

void TestMenuCommands::exitLogsThenCloses()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    MainWindow main;
    // The first modal shown is taken to be the login dialog and is accepted with its OK button.
    whenModal([](QWidget* login) { qobject_cast<LoginDialog*>(login)->okButton()->click(); });
    main.show();
    // Waits, retrying, until the exit action is enabled, which the test expects once the login is
    // done.
    QTRY_VERIFY(main.exitAction->isEnabled());
    main.exitAction->trigger();
    QVERIFY(!main.isVisible());
    // Only the exit row is in the log, so the login itself wrote none.
    QCOMPARE(logTexts(), QStringList{u"退出系统"_s});
}

ZT_TEST(TestMenuCommands)
#include "tst_menu.moc"
