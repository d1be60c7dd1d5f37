/*
 * Tests three behaviours of the main window through its public members, with each test working in
 * a fresh TestFolder and with RecordingDialogs standing in for message and file dialogs: the
 * operation log table rz and the log window that lists and clears it; the background picture and
 * unit name read at start and the command that changes the picture; and the wheel rule that turns
 * wheel turns over a data grid into single-row moves. Tests that need the login or log window
 * register a handler with whenModal before the action that opens it, and the handler fills in,
 * clicks and closes that window. A fixed Clock source makes the written dates and times
 * predictable, and cleanup resets it after every test function and data row so one test's clock
 * never reaches the next.
 */
#include "Background.h"
#include "Clock.h"
#include "DataGrid.h"
#include "Desk.h"
#include "LogWindow.h"
#include "LoginDialog.h"
#include "MainWindow.h"
#include "ModalWindow.h"
#include "SettingsStore.h"

#include "TestSupport.h"

#include <QComboBox>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;

// The operation log: the writer's row, the log window's list and clearing, and the row the
// main window writes after the log window closes.
class TestOperationLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Clock::setSource({}); }
    void writerRow();
    void operatorAndTimeAfterLogin_data();
    void operatorAndTimeAfterLogin();
    void logWindowListsAndClears();
};

// Two writes under a frozen clock must give two rows with the same date and increasing A00, the
// first column read back.
void TestOperationLog::writerRow()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    Clock::setSource([] { return QDateTime(QDate(2026, 12, 11), QTime(23, 41, 26)); });
    MainWindow main;
    main.writeLog(u"设置背景"_s);
    main.writeLog(u"关于"_s);
    // Ordering by A00 puts the rows in writing order, so index 0 is the first write.
    const QList<QStringList> written = rows(u"select A00, A01, A02, A03, A04 from rz order by A00"_s);
    QCOMPARE(written.size(), 2);
    // The date without the time of day, an empty computer name, the operator in brackets.
    QCOMPARE(written[0].mid(1), (QStringList{u"2026-12-11"_s, QString(), u"【】"_s, u"设置背景"_s}));
    // The clock did not move between the writes, so both rows carry the same date.
    QCOMPARE(written[1][1], written[0][1]);
    QVERIFY(written[1][0].toInt() > written[0][0].toInt());
}

void TestOperationLog::operatorAndTimeAfterLogin_data()
{
    QTest::addColumn<QString>("operatorName"); // as chosen in the login window
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("tag");
    QTest::newRow("administrator") << u"系统管理员"_s << u"9817"_s << u"管理员"_s;
    QTest::newRow("second operator") << u"操作员"_s << u"9953"_s << u"操作员"_s;
}

// Logs in as the given operator on a desk whose name is set in the settings, then checks that the
// date, time, desk and operator tag reach both the rz rows and the log window's grid.
void TestOperationLog::operatorAndTimeAfterLogin()
{
    QFETCH(QString, operatorName);
    QFETCH(QString, password);
    QFETCH(QString, tag);
    TestFolder folder;
    // The desk name is written before MainWindow is built; forgetting right after lets the
    // expected rows show this name rather than one read earlier.
    QVERIFY(SettingsStore().write(Desk::settingsKey(), Desk::nameValueName(), u"收银台"_s));
    Desk::forget();
    RecordingDialogs dialogs;
    Clock::setSource([] { return QDateTime(QDate(2026, 12, 11), QTime(23, 41, 26)); });
    MainWindow main;
    bool answered = false;
    whenModal([&](QWidget* window) {
        auto* login = qobject_cast<LoginDialog*>(window);
        QVERIFY(login);
        // setCurrentText only picks an existing item, so an operator missing from the list is
        // added first.
        if (login->operatorList()->findText(operatorName) < 0)
            login->operatorList()->addItem(operatorName);
        login->operatorList()->setCurrentText(operatorName);
        login->passwordEdit()->setText(password);
        login->okButton()->click();
        answered = true;
    });
    main.show();
    QTRY_VERIFY(answered);
    // The handler has clicked OK, but the login window may still be closing; waiting until no
    // modal widget is active keeps the writes below after the login.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(!main.programEnded());
    main.writeLog(u"设置背景"_s);
    // Moving the clock past midnight between the two writes shows that each row takes the date and
    // time at its own write.
    Clock::setSource([] { return QDateTime(QDate(2026, 12, 12), QTime(0, 0, 3)); });
    main.writeLog(u"关于"_s);
    // The date keeps its column and meaning; the time of day is beside it; the desk is named
    // both in the operator and in the computer name.
    QCOMPARE(rows(u"select A01, A06, A02, A03, A05, A04 from rz order by A00"_s),
             (QList<QStringList>{{u"2026-12-11"_s, u"23:41:26"_s, QString(), u"【%1】收银台"_s.arg(tag),
                                  u"收银台"_s, u"设置背景"_s},
                                 {u"2026-12-12"_s, u"00:00:03"_s, QString(), u"【%1】收银台"_s.arg(tag),
                                  u"收银台"_s, u"关于"_s}}));

    // 日志查询 shows the time in its own column beside the date.
    QStringList titles;
    QStringList newest;
    // Any modal window is closed at the end, so a window other than the log window cannot leave
    // trigger() waiting.
    whenModal([&](QWidget* window) {
        auto* log = qobject_cast<LogWindow*>(window);
        if (log) {
            log->queryButton()->click();
            // The titles of the columns shown, in the order the grid shows them.
            const QHeaderView* header = log->grid()->horizontalHeader();
            // Walking visual positions and mapping each to its logical column gives the titles in
            // on-screen order; hidden columns are skipped because the user never sees them.
            for (int visual = 0; visual < header->count(); ++visual) {
                const int column = header->logicalIndex(visual);
                if (!header->isSectionHidden(column))
                    titles << log->grid()->model()->headerData(column, Qt::Horizontal).toString();
            }
            // Row 0 is the newest row, the second write, so its values come from the later clock.
            for (const QString& column : {u"A01"_s, u"A06"_s, u"A05"_s, u"A03"_s})
                newest << log->grid()->text(0, column);
        }
        window->close();
    });
    main.logQueryAction->trigger();
    QCOMPARE(titles, (QStringList{u"日期"_s, u"时间"_s, u"计算机名"_s, u"操作员"_s, u"操作内容"_s}));
    QCOMPARE(newest, (QStringList{u"2026-12-12"_s, u"00:00:03"_s, u"收银台"_s, u"【%1】收银台"_s.arg(tag)}));
}

// Lists two rows, clears them, and checks that clearing an empty log asks nothing and that only
// the log window's own entry is left afterwards.
void TestOperationLog::logWindowListsAndClears()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    MainWindow main;
    main.writeLog(u"第一"_s);
    main.writeLog(u"第二"_s);

    bool checked = false;
    whenModal([&](QWidget* window) {
        auto* log = qobject_cast<LogWindow*>(window);
        QVERIFY(log);
        // The grid stays closed until the query button is pressed.
        QVERIFY(!log->grid()->isOpen()); // nothing runs on opening
        log->queryButton()->click();
        QCOMPARE(log->grid()->rowCount(), 2);
        // The second write comes first, so the list is newest first.
        QCOMPARE(log->grid()->text(0, u"A04"_s), u"第二"_s); // newest first
        QCOMPARE(log->grid()->model()->headerData(3, Qt::Horizontal).toString().isEmpty(), false);
        log->clearAction()->trigger();
        QVERIFY(!log->grid()->isOpen());
        QCOMPARE(scalar(u"select count(*) from rz"_s).toInt(), 0);
        log->queryButton()->click();
        QCOMPARE(log->grid()->rowCount(), 0);
        // Nothing is recorded here; the dialogs.calls check at the end proves that no dialog was
        // shown.
        log->clearAction()->trigger(); // an empty log: nothing happens, nothing is said
        log->exitButton()->click();
        checked = true;
    });
    main.logQueryAction->trigger();
    QVERIFY(checked);
    // The two rows written before were cleared; the single entry left is the one written for the
    // log query itself.
    QCOMPARE(logTexts(), QStringList{u"日志查询"_s});
    QVERIFY(dialogs.calls.isEmpty());
}

// The background picture and the unit name read at start, and the command that sets them.
class TestBackground : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pictureAtStart_data();
    void pictureAtStart();
    void unitName_data();
    void unitName();
    void setBackgroundCommand();
    void setBackgroundWithUnwritableSettings();
    void pictureTooLargeToShow();
};

void TestBackground::pictureAtStart_data()
{
    // "missing" names a path in a folder that does not exist, "junk" a file with text bytes, and
    // "good" a copy of the default picture in a folder whose name has a space and non-ASCII
    // characters.
    QTest::addColumn<QString>("stored"); // the stored path: "", "missing", "junk", "good"
    QTest::addColumn<bool>("defaultPresent");
    QTest::addColumn<bool>("shown");
    // A message is expected only when neither the stored picture nor the default one can be shown.
    QTest::addColumn<int>("messages");
    QTest::newRow("fresh machine") << QString() << true << true << 0;
    QTest::newRow("stored picture gone") << u"missing"_s << true << true << 0;
    QTest::newRow("stored file not a picture") << u"junk"_s << true << true << 0;
    QTest::newRow("stored picture elsewhere") << u"good"_s << false << true << 0;
    QTest::newRow("default gone") << QString() << false << false << 1;
    QTest::newRow("both unusable") << u"junk"_s << false << false << 1;
}

void TestBackground::pictureAtStart()
{
    QFETCH(QString, stored);
    QFETCH(bool, defaultPresent);
    QFETCH(bool, shown);
    QFETCH(int, messages);
    TestFolder folder;
    SettingsStore store;
    QString storedPath;
    if (stored == u"missing"_s)
        storedPath = folder.file(u"nowhere/gone.jpg"_s);
    if (stored == u"junk"_s) {
        storedPath = folder.file(u"junk.jpg"_s);
        QFile junk(storedPath);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a jpeg at all");
    }
    if (stored == u"good"_s) {
        storedPath = folder.file(u"其他 文件夹/背景.jpg"_s);
        QVERIFY(QDir().mkpath(QFileInfo(storedPath).absolutePath()));
        // The copy has to be made before the default picture may be removed below.
        QVERIFY(QFile::copy(Background::defaultPicture(), storedPath));
    }
    if (!storedPath.isEmpty())
        QVERIFY(Background::writePath(store, storedPath));
    if (!defaultPresent)
        QVERIFY(QFile::remove(Background::defaultPicture()));

    RecordingDialogs dialogs;
    MainWindow main;
    whenModal([](QWidget* login) { qobject_cast<LoginDialog*>(login)->okButton()->click(); });
    main.show();
    // Both the login window and the login timer must be done before the background and status bar
    // are judged.
    QTRY_VERIFY(!QApplication::activeModalWidget() && !main.loginTimer->isActive());
    QCOMPARE(main.backgroundShown(), shown);
    QCOMPARE(main.statusPanel(0)->isVisible(), shown); // the status bar goes with the picture
    QCOMPARE(dialogs.count(u"message"_s), messages);
    // The stored path is never changed by a fallback.
    QCOMPARE(Background::readPath(store), storedPath);
}

void TestBackground::unitName_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // A missing name and a name of blanks both fall back to the same default.
    QTest::newRow("none") << QString() << u"Quorvel软件工作室"_s;
    QTest::newRow("blanks only") << u"    "_s << u"Quorvel软件工作室"_s;
    QTest::newRow("with blanks around, kept as stored") << u"  东方商行 "_s << u"  东方商行 "_s;
    const QString longName = QString(u"很长的单位名称"_s).repeated(60);
    QTest::newRow("very long") << longName << longName;
    // Only what the title and the status bar can show is kept.
    const QString huge(5000000, u'名');
    // Five million characters are cut to kUnitNameShown; the long name above is kept whole, so it
    // is under that limit.
    QTest::newRow("five million characters") << huge << huge.left(Background::kUnitNameShown);
}

void TestBackground::unitName()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    TestFolder folder;
    // Values over 100000 characters skip SettingsStore and are written straight into its file in
    // ini form, under the key the start-up read is expected to find.
    if (stored.size() > 100000) {
        // A huge value goes into the file as another program or an editor would leave it
        // (writing it through QSettings takes minutes under the sanitizers).
        QFile file(SettingsStore().fileName());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Software]\nQuorvel\\lumtabdw\\UseUnitName=" + stored.toUtf8() + '\n');
    } else if (!stored.isNull()) {
        QVERIFY(SettingsStore().write(Background::unitNameKey(), u"UseUnitName"_s, stored));
    }
    RecordingDialogs dialogs;
    MainWindow main;
    QCOMPARE(main.UnitName, expected);
}

void TestBackground::setBackgroundCommand()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    MainWindow main;
    const QString chosen = folder.file(u"图片/新背景.jpg"_s);
    QVERIFY(QDir().mkpath(QFileInfo(chosen).absolutePath()));
    QVERIFY(QFile::copy(Background::defaultPicture(), chosen));

    // Cancelled: nothing changes and nothing is logged.
    main.setBackgroundAction->trigger();
    QCOMPARE(logTexts(), QStringList());
    QCOMPARE(dialogs.calls.last().kind, u"open"_s);
    QCOMPARE(dialogs.calls.last().caption, u"选择背景图片..."_s);
    // With no background set, the dialog starts in the folder's Bmp subfolder.
    QCOMPARE(dialogs.calls.last().text, folder.file(u"Bmp/"_s));
    QVERIFY(main.BackgroundPath.isEmpty());

    dialogs.fileNames.enqueue(chosen);
    main.setBackgroundAction->trigger();
    QCOMPARE(main.BackgroundPath, chosen);
    QCOMPARE(Background::readPath(SettingsStore()), chosen);
    QVERIFY(main.backgroundShown());
    QCOMPARE(logTexts(), QStringList{u"设置背景"_s});

    // The next time the dialog starts at the chosen picture; a broken one is reported.
    QFile broken(folder.file(u"broken.jpg"_s));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("xx");
    broken.close();
    dialogs.fileNames.enqueue(broken.fileName());
    main.setBackgroundAction->trigger();
    // The last call is the error report, so the call before it is the open dialog, which now
    // starts at the picture chosen before.
    QCOMPARE(dialogs.calls[dialogs.calls.size() - 2].text, chosen);
    QCOMPARE(dialogs.count(u"error"_s), 1);
    // The rejected picture still adds one log row, making two.
    QCOMPARE(logTexts().size(), 2);
}

// When the settings file cannot be written, the chosen picture is still shown and the failure
// comes as a message, not an error, naming the file.
void TestBackground::setBackgroundWithUnwritableSettings()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    MainWindow main;
    const QString ini = makeSettingsUnwritable();
    QVERIFY(!ini.isEmpty());
    const QString chosen = folder.file(u"新背景.jpg"_s);
    QVERIFY(QFile::copy(Background::defaultPicture(), chosen));

    dialogs.fileNames.enqueue(chosen);
    main.setBackgroundAction->trigger();
    QVERIFY(main.backgroundShown());
    QCOMPARE(dialogs.count(u"error"_s), 0);
    const QStringList messages = dialogs.texts(u"message"_s);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(u"设置无法保存"_s) && messages.first().contains(ini),
             qPrintable(messages.first()));
}

void TestBackground::pictureTooLargeToShow()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    MainWindow main;
    const QString chosen = folder.file(u"大图.jpg"_s);
    // A 1000 by 800 RGB32 image takes 3.2 million bytes, over the 1 MB limit set below.
    QImage picture(1000, 800, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QVERIFY(picture.save(chosen, "JPG"));
    // Qt's limit lowered to 1 MB, so the picture stays small.
    const int limit = QImageReader::allocationLimit();
    // The limit is restored right after the trigger, so the rest of the run reads images with the
    // normal limit.
    QImageReader::setAllocationLimit(1);
    dialogs.fileNames.enqueue(chosen);
    main.setBackgroundAction->trigger();
    QImageReader::setAllocationLimit(limit);
    const QStringList errors = dialogs.texts(u"error"_s);
    QCOMPARE(errors.size(), 1);
    // The expected size matches the arithmetic: 1 MB over 4 bytes per pixel is 262144 pixels, a
    // scale of about 0.572 on each side of 1000 by 800, giving 572 by 457.
    QVERIFY2(errors.first().contains(u"太大"_s) && errors.first().contains(u"572×457"_s),
             qPrintable(errors.first()));
    QVERIFY(main.BackgroundPath.isEmpty());
}

// The wheel over a data grid moves its current row by one and the grid sees no wheel event.
class TestWheelRule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wheelOverGrid();
};

namespace {
// Counts the wheel events that reach the watched object; returning false lets each event go on as
// usual.
class WheelCounter : public QObject {
public:
    int wheels = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel)
            ++wheels;
        return false;
    }
};

// Sends a wheel event of the given vertical delta at the widget's centre, with 120 as one notch
// and a negative value turning down.
void turnWheel(QWidget* over, int delta)
{
    const QPoint local = over->rect().center();
    const QPoint global = over->mapToGlobal(local);
    QWheelEvent wheel(local, global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers the event at once; processEvents then runs anything queued in reaction to
    // it.
    QApplication::sendEvent(over, &wheel);
    QCoreApplication::processEvents();
}
} // namespace

void TestWheelRule::wheelOverGrid()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    MainWindow main; // installs the rule
    // Six rows leave room for three moves down.
    for (int i = 0; i < 6; ++i)
        main.writeLog(QString::number(i));

    ModalWindow window(&main);
    auto* grid = new DataGrid(&window);
    auto* button = new QPushButton(u"按钮"_s, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(grid);
    layout->addWidget(button);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    grid->open(u"select * from rz order by A00"_s);
    WheelCounter counter;
    // Counters sit on both the viewport and the grid itself, so a wheel event reaching either one
    // would be counted.
    grid->viewport()->installEventFilter(&counter);
    grid->installEventFilter(&counter);

    turnWheel(grid->viewport(), -120);
    // One notch down moves the current row from 0 to 1.
    QCOMPARE(grid->currentRow(), 1);
    turnWheel(grid->viewport(), -120);
    turnWheel(grid->viewport(), -120);
    QCOMPARE(grid->currentRow(), 3);
    turnWheel(grid->viewport(), 120);
    // One notch up moves back from 3 to 2.
    QCOMPARE(grid->currentRow(), 2);
    QCOMPARE(counter.wheels, 0);

    // Anything else gets its wheel events as usual.
    WheelCounter buttonCounter;
    button->installEventFilter(&buttonCounter);
    turnWheel(button, -120);
    // The button still gets its wheel event, and the grid's row does not change.
    QCOMPARE(buttonCounter.wheels, 1);
    QCOMPARE(grid->currentRow(), 2);
}

ZT_TEST(TestOperationLog)
ZT_TEST(TestBackground)
ZT_TEST(TestWheelRule)
#include "tst_shell.moc"
