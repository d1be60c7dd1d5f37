#include "Background.h"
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
    // Whether the command's window opens before its row is written, after it, or not at all.
    QTest::addColumn<QString>("window");
    QTest::newRow("设置背景") << u"setBackgroundAction"_s << QString();
    QTest::newRow("修改密码") << u"changePasswordAction"_s << u"before"_s;
    QTest::newRow("日志查询") << u"logQueryAction"_s << u"before"_s;
    QTest::newRow("数据备份") << u"backupAction"_s << QString();
    QTest::newRow("清空常用设置") << u"clearSettingsAction"_s << QString();
    QTest::newRow("清空数据") << u"clearDataAction"_s << QString();
    QTest::newRow("单位信息") << u"senderUnitsAction"_s << u"before"_s;
    QTest::newRow("客户档案") << u"customersAction"_s << u"before"_s;
    QTest::newRow("快递单设计") << u"templatesAction"_s << u"before"_s;
    QTest::newRow("录入快递单信息") << u"waybillEntryAction"_s << u"before"_s;
    QTest::newRow("快递单信息查询打印") << u"waybillQueryAction"_s << u"before"_s;
    QTest::newRow("关于") << u"aboutAction"_s << u"after"_s;
    QTest::newRow("退出") << u"exitAction"_s << QString();
}

void TestFailedLogRow::menuCommand()
{
    QFETCH(QString, item);
    QFETCH(QString, window);
    TestFolder folder;
    RecordingDialogs dialogs; // file dialogs cancel, questions answer Cancel
    MainWindow main;
    whenModal([](QWidget* login) { login->close(); });
    main.show();
    QTRY_VERIFY(!QApplication::activeModalWidget() && !main.loginTimer->isActive());
    auto* action = main.findChild<QAction*>(item);
    QVERIFY(action);
    action->setVisible(true);
    action->setEnabled(true);
    // 设置背景 logs once a picture is chosen: both runs choose the default one.
    if (item == u"setBackgroundAction"_s)
        dialogs.fileNames << Background::defaultPicture() << Background::defaultPicture();
    const QString refusal = refuseLogRows();

    auto runCommand = [&](bool rowWritten) {
        if (window == u"before"_s || (rowWritten && window == u"after"_s))
            whenModal([](QWidget* window) { window->close(); });
        runFromEventLoop([action] { action->trigger(); });
        QTRY_VERIFY(!QApplication::activeModalWidget());
    };
    runCommand(false);
    const QStringList errors = dialogs.texts(u"error"_s);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(refusal), qPrintable(errors.first()));
    QVERIFY(!main.programEnded());
    QVERIFY(main.isVisible());
    QCOMPARE(logTexts(), QStringList());

    // Once the table takes rows again the same command runs to its end.
    allowLogRows();
    runCommand(true);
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
