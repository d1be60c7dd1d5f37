#include "Background.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "PrintRequest.h"
#include "TemplateDesigner.h"
#include "TemplateListWindow.h"

#include "TestSupport.h"

#include <QAction>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// A log row that cannot be written: every command that logs shows the database's own text in
// the standard error box and the program goes on, wherever the row is written.
class TestFailedLogRow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuCommand_data();
    void menuCommand();
    void designerClosedFromTheList();
    void printSettingsClosed();
};

void TestFailedLogRow::menuCommand_data()
{
    QTest::addColumn<QString>("item");
    // Whether the command opens a window of its own (it does so whether or not its row can be
    // written), asks for a picture, or closes the main window.
    QTest::addColumn<QString>("action");
    QTest::newRow("设置背景") << u"setBackgroundAction"_s << u"picture"_s;
    QTest::newRow("修改密码") << u"changePasswordAction"_s << u"window"_s;
    QTest::newRow("日志查询") << u"logQueryAction"_s << u"window"_s;
    QTest::newRow("数据备份") << u"backupAction"_s << QString();
    QTest::newRow("清空常用设置") << u"clearSettingsAction"_s << QString();
    QTest::newRow("清空数据") << u"clearDataAction"_s << QString();
    QTest::newRow("单位信息") << u"senderUnitsAction"_s << u"window"_s;
    QTest::newRow("客户档案") << u"customersAction"_s << u"window"_s;
    QTest::newRow("快递单设计") << u"templatesAction"_s << u"window"_s;
    QTest::newRow("录入快递单信息") << u"waybillEntryAction"_s << u"window"_s;
    QTest::newRow("快递单信息查询打印") << u"waybillQueryAction"_s << u"window"_s;
    QTest::newRow("关于") << u"aboutAction"_s << u"window"_s;
    QTest::newRow("退出") << u"exitAction"_s << u"close"_s;
}

void TestFailedLogRow::menuCommand()
{
    QFETCH(QString, item);
    QFETCH(QString, action);
    TestFolder folder;
    RecordingDialogs dialogs; // file dialogs cancel, questions answer Cancel
    MainWindow main;
    whenModal([](QWidget* login) { qobject_cast<LoginDialog*>(login)->okButton()->click(); });
    main.show();
    QTRY_VERIFY(!QApplication::activeModalWidget() && !main.loginTimer->isActive());
    auto* command = main.findChild<QAction*>(item);
    QVERIFY(command);
    command->setVisible(true);
    command->setEnabled(true);
    // 设置背景: both runs choose the default picture.
    if (item == u"setBackgroundAction"_s)
        dialogs.fileNames << Background::defaultPicture() << Background::defaultPicture();
    const QString refusal = refuseLogRows();

    // Runs the command and says whether it did what the user asked for.
    auto runCommand = [&]() {
        bool windowOpened = false;
        if (action == u"window"_s)
            whenModal([&windowOpened](QWidget* window) {
                windowOpened = true;
                window->close();
            });
        const int pictureDialogs = dialogs.count(u"open"_s);
        main.BackgroundPath.clear();
        runFromEventLoop([command] { command->trigger(); });
        if (!QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }))
            return false;
        if (action == u"window"_s)
            return windowOpened;
        if (action == u"picture"_s)
            return dialogs.count(u"open"_s) == pictureDialogs + 1 && !main.BackgroundPath.isEmpty();
        if (action == u"close"_s)
            return !main.isVisible();
        return true;
    };
    // Failing to log the command never stops it.
    QVERIFY(runCommand());
    const QStringList errors = dialogs.texts(u"error"_s);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(refusal), qPrintable(errors.first()));
    QVERIFY(!main.programEnded());
    QCOMPARE(main.isVisible(), action != u"close"_s);
    QCOMPARE(logTexts(), QStringList());

    // Once the table takes rows again the same command runs to its end, with its row.
    allowLogRows();
    main.show();
    QVERIFY(runCommand());
    QCOMPARE(dialogs.count(u"error"_s), 1);
    QCOMPARE(logTexts().size(), 1);
}

void TestFailedLogRow::designerClosedFromTheList()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    TableLog log;
    PrintRequest request;
    TemplateListWindow list(log, request);
    list.show();
    const QString refusal = refuseLogRows();
    bool designed = false;
    whenModal([&designed](QWidget* designer) {
        designed = qobject_cast<TemplateDesigner*>(designer) != nullptr;
        designer->close();
    });
    runFromEventLoop([&list] { list.designAction()->trigger(); });
    QVERIFY(designed);
    QCOMPARE(dialogs.count(u"error"_s), 1);
    QVERIFY(dialogs.texts(u"error"_s).first().contains(refusal));
    QVERIFY(list.isVisible());
}

void TestFailedLogRow::printSettingsClosed()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    TableLog log;
    PrintRequest request;
    request.Texts[0] = u"ZT"_s;
    TemplateDesigner designer(log, request);
    designer.show();
    const QString refusal = refuseLogRows();
    QString opened;
    whenModal([&opened](QWidget* window) {
        opened = window->objectName();
        window->close();
    });
    runFromEventLoop([&designer] { designer.button(u"printSettingsButton"_s)->click(); });
    QCOMPARE(opened, u"PrintSettingsDialog"_s);
    QCOMPARE(dialogs.count(u"error"_s), 1);
    QVERIFY(dialogs.texts(u"error"_s).first().contains(refusal));
    QVERIFY(designer.isVisible());
}

ZT_TEST(TestFailedLogRow)
#include "tst_failedlog.moc"
