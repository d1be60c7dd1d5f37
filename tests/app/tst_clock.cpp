/*
 * Drives MainWindow's one-second clock with a fixed time from Clock::setSource and checks what
 * each tick writes: the window title, and the unit name, date and lunar text in status panels 1 to
 * 3, with panel 0 fixed. The tick helper emits the timer's timeout directly, so no test waits a
 * real second. cleanup empties the source so later tests read the real time. A second class checks
 * that the about command logs its row first, and that a click on the about window's status bar
 * reveals the clear-data command.
 */
#include "AboutDialog.h"
#include "Background.h"
#include "Clock.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "SettingsStore.h"

#include "TestSupport.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

// The title and the status bar the clock rewrites once a second.
class TestClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Clock::setSource({}); }
    void beforeTheFirstTick();
    void tickTexts_data();
    void tickTexts();
    void lunarTextTurnsAtMidnight();
    void lunarPanelShowsTheWholeText();
    void titleUpdatesWithoutPicture();
};

namespace {
// Emitting timeout through the meta-object runs the same slots a real tick would, at once and in
// this thread; a failed lookup fails the test.
void tick(MainWindow& main)
{
    QVERIFY(QMetaObject::invokeMethod(main.clockTimer, "timeout"));
}
} // namespace

void TestClock::beforeTheFirstTick()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    MainWindow main;
    QCOMPARE(main.clockTimer->interval(), 1000);
    QVERIFY(main.clockTimer->isActive());
    QCOMPARE(main.windowTitle(), u"快递单打印"_s);
    for (int panel = 1; panel <= 3; ++panel)
        QVERIFY(main.statusPanel(panel)->text().isEmpty());
    QCOMPARE(main.statusPanel(0)->text(), u"Quorvel"_s);
}

void TestClock::tickTexts_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("unitName"); // null: none stored
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("lunar");
    // A null unit name stores nothing, and the default studio name shows. A stored name with
    // blanks around it shows trimmed, both in panel 1 and at the head of the title.
    QTest::newRow("default unit, lunar date") << QDateTime(QDate(2026, 12, 11), QTime(23, 41, 26))
                                              << QString() << u"Quorvel软件工作室快递单打印  V3.0"_s
                                              << u"2026年12月11日 23时41分26秒"_s << u"丙午 马年十一月初三"_s;
    QTest::newRow("unit with blanks, solar term, early hour")
        << QDateTime(QDate(2026, 12, 22), QTime(7, 5, 9)) << u"  东方商行 "_s << u"东方商行快递单打印  V3.0"_s
        << u"2026年12月22日 07时05分09秒"_s << u"冬 至"_s;
}

void TestClock::tickTexts()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, unitName);
    QFETCH(QString, title);
    QFETCH(QString, date);
    QFETCH(QString, lunar);
    TestFolder folder;
    // isNull rather than isEmpty: a null row means no setting at all, which differs from storing a
    // name.
    if (!unitName.isNull())
        QVERIFY(SettingsStore().write(Background::unitNameKey(), u"UseUnitName"_s, unitName));
    Clock::setSource([now] { return now; });
    RecordingDialogs dialogs;
    MainWindow main;
    tick(main);
    QCOMPARE(main.windowTitle(), title);
    QCOMPARE(main.statusPanel(1)->text(), unitName.isNull() ? u"Quorvel软件工作室"_s : unitName.trimmed());
    QCOMPARE(main.statusPanel(2)->text(), date);
    QCOMPARE(main.statusPanel(3)->text(), lunar);
}

void TestClock::lunarTextTurnsAtMidnight()
{
    TestFolder folder;
    QDateTime now(QDate(2026, 12, 27), QTime(23, 59, 59));
    // Captured by reference, so moving now below changes what the next tick reads.
    Clock::setSource([&now] { return now; });
    RecordingDialogs dialogs;
    MainWindow main;
    tick(main);
    QCOMPARE(main.statusPanel(3)->text(), u"丙午 马年十一月十九"_s);
    now = now.addSecs(1);
    main.clockTimer->setInterval(10); // the next tick, without waiting a whole second
    // QTRY_COMPARE processes events until a real timer tick has read the advanced time; at
    // midnight the lunar day moves on together with the date.
    QTRY_COMPARE(main.statusPanel(3)->text(), u"丙午 马年十一月二十"_s);
    QCOMPARE(main.statusPanel(2)->text(), u"2026年12月28日 00时00分00秒"_s);
}

void TestClock::lunarPanelShowsTheWholeText()
{
    TestFolder folder;
    Clock::setSource([] { return QDateTime(QDate(2026, 12, 27), QTime(10, 0)); });
    RecordingDialogs dialogs;
    MainWindow main;
    main.resize(1000, 700);
    whenModal([](QWidget* login) { qobject_cast<LoginDialog*>(login)->okButton()->click(); });
    main.show();
    // Waits until the login dialog is answered and the login timer has stopped, so the window is
    // in its normal state before the tick.
    QTRY_VERIFY(!QApplication::activeModalWidget() && !main.loginTimer->isActive());
    tick(main);
    QLabel* panel = main.statusPanel(3);
    QCOMPARE(panel->text(), u"丙午 马年十一月十九"_s);
    // The panel's contents area must be at least as wide as the text in its font; QTRY lets the
    // layout settle after showing, and a failure prints the panel width.
    QTRY_VERIFY2(panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(panel->text()),
                 qPrintable(QString::number(panel->width())));
    QVERIFY(panel->width() >= 50);
}

void TestClock::titleUpdatesWithoutPicture()
{
    TestFolder folder;
    // Without the default background picture the unit-name panel is hidden, yet the tick must
    // still set the title.
    QVERIFY(QFile::remove(Background::defaultPicture()));
    RecordingDialogs dialogs;
    MainWindow main;
    whenModal([](QWidget* login) { qobject_cast<LoginDialog*>(login)->okButton()->click(); });
    main.show();
    QTRY_VERIFY(!QApplication::activeModalWidget() && !main.loginTimer->isActive());
    tick(main);
    QVERIFY(!main.statusPanel(1)->isVisible());
    QCOMPARE(main.windowTitle(), u"Quorvel软件工作室快递单打印  V3.0"_s);
}

// The about window opened from the menu: its log row first, and the hidden clear-data
// command it reveals.
class TestAboutCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void revealsClearData();
};

void TestAboutCommand::revealsClearData()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    MainWindow main;
    whenModal([](QWidget* login) { qobject_cast<LoginDialog*>(login)->okButton()->click(); });
    main.show();
    QTRY_VERIFY(!QApplication::activeModalWidget() && !main.loginTimer->isActive());

    whenModal([](QWidget* window) {
        auto* about = qobject_cast<AboutDialog*>(window);
        QVERIFY(about);
        QCOMPARE(logTexts(), QStringList{u"关于"_s}); // written before the window opened
        // A click 20 pixels in on the status bar reveals the clear-data command. The return button
        // then closes the modal window, so trigger() returns.
        QTest::mouseClick(about->statusBar(), Qt::LeftButton, {}, QPoint(20, 5));
        about->returnButton()->click();
    });
    main.aboutAction->trigger();
    QTRY_VERIFY(!QApplication::activeModalWidget());

    // "清空数据(&Q)" now stands directly above "退出(&E)", enabled; the hidden item takes no room.
    QList<QAction*> shown;
    for (QAction* action : main.topMenus().first()->actions()) {
        if (action->isVisible())
            shown << action;
    }
    QCOMPARE(shown.at(shown.size() - 2), main.clearDataAction);
    QCOMPARE(shown.last(), main.exitAction);
    QVERIFY(main.clearDataAction->isEnabled());
    // The reveal click writes no log row of its own; the about row stays the only one.
    QCOMPARE(logTexts(), QStringList{u"关于"_s});
}

ZT_TEST(TestClock)
ZT_TEST(TestAboutCommand)
#include "tst_clock.moc"
