// The main window: menu, clock and status bar, background picture; opens every other window.
#include "MainWindow.h"

#include "AboutDialog.h"
#include "AddressBookWindows.h"
#include "Background.h"
#include "ChangePasswordDialog.h"
#include "ChineseCalendar.h"
#include "Clock.h"
#include "DataFile.h"
#include "DatabaseSettingsWindow.h"
#include "Db.h"
#include "Desk.h"
#include "Dialogs.h"
#include "GridWheelRule.h"
#include "HelpWindow.h"
#include "HotKey.h"
#include "LogWindow.h"
#include "LoginDialog.h"
#include "Maintenance.h"
#include "ModalWindow.h"
#include "PageCheck.h"
#include "Passwords.h"
#include "PicturePanel.h"
#include "PrinterCalibration.h"
#include "ProgramFolder.h"
#include "ProgramVersion.h"
#include "ServerMigration.h"
#include "TemplateListWindow.h"
#include "WaybillEntryWindow.h"
#include "WaybillQueryWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

// Builds the window and opens the data store; on a failure it shows the message, sets m_ended and
// returns early, so the caller can end the program without a login. The password store is made in
// the initialiser from m_settings' file name, which works because m_settings is declared before
// m_passwordSettings and so is constructed first.
MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), m_passwordSettings(m_settings.fileName(), {Passwords::key()})
{
    setObjectName(u"MainWindow"_s);
    setWindowTitle(u"快递单打印"_s);

    // Hidden until loadOnShow has a picture for it; backgroundShown reports this visibility.
    m_picture = new PicturePanel(this);
    m_picture->setObjectName(u"PicturePanel"_s);
    m_picture->hide();
    setCentralWidget(m_picture);
    buildMenus();

    // The clock ticks every 1000 ms, so the title and the status panels are first filled one
    // second after start.
    clockTimer = new QTimer(this);
    clockTimer->setInterval(1000);
    connect(clockTimer, &QTimer::timeout, this, &MainWindow::updateClock);
    clockTimer->start();
    // Not started here: loadOnShow starts it on the first show, and openLogin stops it at its
    // first timeout, so it fires only once.
    loginTimer = new QTimer(this);
    loginTimer->setInterval(1);
    connect(loginTimer, &QTimer::timeout, this, &MainWindow::openLogin);

    // Installed on the whole application, so it sees the events of every window; the destructor
    // removes it again.
    m_wheelRule = new GridWheelRule(this);
    qApp->installEventFilter(m_wheelRule);

    // Creation, in the order the program has always followed.
    m_printRequest.PreviewWanted = false;
    // One empty text for each of PrintRequest::kSlots slots.
    m_printRequest.Texts = QStringList(PrintRequest::kSlots, QString());

    // placement reads the size set here, so the resize must come before the move. On a 1024 × 768
    // screen the window goes to ((1024-800)/2, (768-572)/2) = (112, 98).
    resize(800, 572);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(placement(screen->size(), size()));

    // The hot key object lives as long as the window; its atom is copied to HotKeyAtom for other
    // code.
    m_hotKey = std::make_unique<HotKey>(u"ZTlumtablS"_s);
    HotKeyAtom = m_hotKey->atom();
    m_hotKey->registerCtrlAltZ();

    BackgroundPath = Background::readPath(m_settings);
    UnitName = Background::readUnitName(m_settings);

    // The inner handler deals only with a database that holds another program's tables. If the
    // user declines, `throw;` passes the same error on unchanged.
    try {
        try {
            // Reading every page of a large data file takes a second or more; that check runs
            // once the login window is up (startPageCheck), and no command runs before it passed.
            PageCheck::setDeferred(true);
            // The deferred flag is reset on each way out: success, a foreign database, or a
            // DataFileError.
            OpenDataFile();
            PageCheck::setDeferred(false);
        } catch (const Db::ForeignDatabaseError& foreign) {
            PageCheck::setDeferred(false);
            // A database of another program's tables gets the program's only when the user
            // agrees (a wrong database name is the likelier cause).
            const Db::ServerAddress address = Db::serverAddress();
            if (!dialogs().question(this, u"提示"_s,
                                    foreign.message() +
                                        u"\n\n在这个数据库中建立本程序的表吗？\n"
                                        "如果数据库选错了，请选“否”，改正数据库设置后再启动。"_s))
                throw;
            // Reopens at the address read before the question, this time accepting the other
            // tables.
            Db::openServer(address, Db::OtherTables::Accept);
        }
        // Reached only after one of the two ways of opening has succeeded.
        m_dataFileOpened = true;
    } catch (const DataFileError& error) {
        PageCheck::setDeferred(false);
        dialogs().message(this, u"提示"_s, startProblemText(error), Dialogs::Icon::Information);
        m_ended = true;
        return;
    }
    // The passwords once the database is open: on the server they are the shop's, kept there.
    // A damaged settings file is named once; every value it cannot give falls back to its
    // default (the built-in passwords among them), so the program still starts and logs in.
    try {
        // One message, even when both the settings file and a password value are damaged.
        if (m_settings.isDamaged() || Passwords::hasDamagedValue(m_passwordSettings))
            dialogs().message(this, u"提示"_s,
                              u"设置文件已损坏，无法读取的设置改用默认值：\n%1"_s.arg(
                                  QDir::toNativeSeparators(m_settings.fileName())),
                              Dialogs::Icon::Warning);
        const Passwords::Pair passwords = Passwords::load(m_passwordSettings);
        AdminPassword = passwords.admin;
        OperatorPassword = passwords.operatorPassword;
    } catch (const ZtError& error) {
        // Never a default in place of a password the server could not tell.
        dialogs().message(this, u"提示"_s, u"不能从数据库读取密码：\n%1"_s.arg(error.message()),
                          Dialogs::Icon::Information);
        // Cleared again, so that dataFileOpened reports the start as failed, just as after a data
        // file error.
        m_dataFileOpened = false;
        m_ended = true;
        return;
    }
    // Used by updateClock for the window title and passed to the about window.
    VersionText = u"V"_s + QString::fromUtf16(kProgramVersion);
}

// The page-check thread writes m_pageProblems, so it must finish before the members are destroyed.
// The thread object itself is a child of this window.
MainWindow::~MainWindow()
{
    if (m_pageCheck)
        m_pageCheck->wait();
    qApp->removeEventFilter(m_wheelRule);
}

// The screen size is compared as the text "width,height", so only exactly 800 × 600 gets (0, 0).
// With a 640 × 480 screen and an 800 × 572 window: (-160/2, -92/2) = (-80, -46).
QPoint MainWindow::placement(const QSize& screen, const QSize& window)
{
    const QString resolution = QString::number(screen.width()) + u","_s + QString::number(screen.height());
    if (resolution == u"800,600"_s)
        return {0, 0};
    // C++ division truncates toward zero, as the placement always has.
    return {(screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2};
}

void MainWindow::buildMenus()
{
    // Each action's object name is set from the Latin-1 name given, so the action can be found by
    // that name.
    auto item = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };

    QMenu* system = menuBar()->addMenu(u"系统管理(&S)"_s);
    system->setObjectName(u"systemMenu"_s);
    setBackgroundAction = item(system, "setBackgroundAction", u"设置背景(&S)"_s);
    changePasswordAction = item(system, "changePasswordAction", u"修改密码"_s);
    logQueryAction = item(system, "logQueryAction", u"日志查询"_s);
    calibrationAction = item(system, "calibrationAction", u"打印机校准"_s);
    system->addSeparator();
    databaseSettingsAction = item(system, "databaseSettingsAction", u"数据库设置"_s);
    migrationAction = item(system, "migrationAction", u"迁移到服务器"_s);
    system->addSeparator();
    backupAction = item(system, "backupAction", u"数据备份"_s);
    system->addSeparator();
    clearSettingsAction = item(system, "clearSettingsAction", u"清空常用设置"_s);
    clearDataAction = item(system, "clearDataAction", u"清空数据(&Q)"_s);
    exitAction = item(system, "exitAction", u"退出(&E)"_s);

    QMenu* daily = menuBar()->addMenu(u"日常操作(&D)"_s);
    daily->setObjectName(u"dailyMenu"_s);
    senderUnitsAction = item(daily, "senderUnitsAction", u"单位信息"_s);
    customersAction = item(daily, "customersAction", u"客户档案"_s);
    templatesAction = item(daily, "templatesAction", u"快递单设计"_s);
    daily->addSeparator();
    waybillEntryAction = item(daily, "waybillEntryAction", u"录入快递单信息"_s);
    daily->addSeparator();
    waybillQueryAction = item(daily, "waybillQueryAction", u"快递单信息查询打印"_s);

    QMenu* help = menuBar()->addMenu(u"帮助(&H)"_s);
    help->setObjectName(u"helpMenu"_s);
    helpAction = item(help, "helpAction", u"使用说明"_s);
    helpAction->setShortcut(QKeySequence::HelpContents);
    aboutAction = item(help, "aboutAction", u"关于(&A)"_s);

    // The order here fixes the indexes that setMenuItemsEnabled counts from: 0 is the system menu,
    // 1 the daily menu, 2 the help menu.
    m_menus = {system, daily, help};

    // Hiding does not stop setMenuItemsEnabled(0, true) from enabling these actions; they stay
    // hidden until something makes them visible.
    clearSettingsAction->setVisible(false);
    clearDataAction->setVisible(false);
    clearDataAction->setEnabled(false);

    connect(setBackgroundAction, &QAction::triggered, this, &MainWindow::onSetBackground);
    connect(changePasswordAction, &QAction::triggered, this, &MainWindow::onChangePassword);
    connect(logQueryAction, &QAction::triggered, this, &MainWindow::onShowLog);
    connect(calibrationAction, &QAction::triggered, this, &MainWindow::onCalibration);
    connect(senderUnitsAction, &QAction::triggered, this, &MainWindow::onSenderUnits);
    connect(customersAction, &QAction::triggered, this, &MainWindow::onCustomers);
    connect(templatesAction, &QAction::triggered, this, &MainWindow::onTemplates);
    connect(waybillEntryAction, &QAction::triggered, this, &MainWindow::onWaybillEntry);
    connect(waybillQueryAction, &QAction::triggered, this, &MainWindow::onWaybillQuery);
    connect(databaseSettingsAction, &QAction::triggered, this, &MainWindow::onDatabaseSettings);
    connect(migrationAction, &QAction::triggered, this, &MainWindow::onMigration);
    connect(backupAction, &QAction::triggered, this, &MainWindow::onBackup);
    connect(clearSettingsAction, &QAction::triggered, this, &MainWindow::onClearSettings);
    connect(clearDataAction, &QAction::triggered, this, &MainWindow::onClearData);
    connect(exitAction, &QAction::triggered, this, &MainWindow::onExit);
    connect(helpAction, &QAction::triggered, this, &MainWindow::onHelp);
    connect(aboutAction, &QAction::triggered, this, &MainWindow::onAbout);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // m_shown keeps the background loading and the login to the first show; later shows, such as
    // restoring from minimised, skip them.
    if (!m_shown) {
        m_shown = true;
        loadOnShow();
    }
}

void MainWindow::loadOnShow()
{
    m_picture->hide();
    bool loaded = false;
    // A failure with the saved picture is silent and falls back to the default picture. Only a
    // failure of the default is reported, and the panel then stays hidden.
    if (!BackgroundPath.isEmpty()) {
        try {
            loadBackground(BackgroundPath);
            loaded = true;
        } catch (const ZtError&) {
        }
    }
    if (!loaded) {
        try {
            loadBackground(Background::defaultPicture());
        } catch (const ZtError& error) {
            tip(this, u"背景图片文件错误，无法显示背景图片！\n"_s + error.message());
        }
    }
    // Every menu stays disabled until a login's enableMenuItems or enableOperatorMenuItems.
    setMenuItemsEnabled(0, false);
    loginTimer->start();
}

void MainWindow::loadBackground(const QString& path)
{
    // Background::load raises before the panel changes. In onSetBackground this leaves both the
    // old picture and BackgroundPath as they were.
    m_picture->setPicture(Background::load(path));
    m_picture->show();
    m_picture->update();
}

bool MainWindow::backgroundShown() const
{
    return !m_picture->isHidden();
}

QLabel* MainWindow::statusPanel(int index) const
{
    return m_picture->statusPanel(index);
}

void MainWindow::updateClock()
{
    // Both the title and the status panel use the trimmed unit name.
    const QString unit = UnitName.trimmed();
    setWindowTitle(unit + u"快递单打印  "_s + VersionText);
    statusPanel(1)->setText(unit);
    // The date first, then the time of day.
    const QDate date = Clock::today();
    const QTime time = Clock::now().time();
    statusPanel(2)->setText(date.toString(u"yyyy年MM月dd日"_s) + u" "_s + time.toString(u"HH时mm分ss秒"_s));
    const QString lunar = ChineseCalendar::LunarDateText(date);
    statusPanel(3)->setText(lunar);
    // The full lunar text stays readable in the tooltip.
    statusPanel(3)->setToolTip(lunar); // the panel is narrower than most lunar dates
}

void MainWindow::openLogin()
{
    // Stopped first, so the login opens only once.
    loginTimer->stop();
    // Starts once the login window is shown, so that it never delays the window.
    QTimer::singleShot(0, this, &MainWindow::startPageCheck);
    showModal<LoginDialog>(*this);
}

void MainWindow::startPageCheck()
{
    // Does nothing while a check runs, once one has finished, or while the program is ending.
    if (m_pageCheck || m_pagesChecked || m_ended)
        return;
    // There is no local file to read on the server or when opening failed, so the check counts as
    // passed without a thread.
    if (Db::onServer() || !m_dataFileOpened) {
        m_pagesChecked = true;
        return;
    }
    const QString path = dataFilePath();
    // The path is captured by value. m_pageProblems is written on the worker thread and read in
    // onPageCheckDone only after finished is emitted.
    m_pageCheck = QThread::create([this, path] { m_pageProblems = PageCheck::problems(path); });
    m_pageCheck->setParent(this);
    connect(m_pageCheck, &QThread::finished, this, &MainWindow::onPageCheckDone);
    m_pageCheck->start();
}

void MainWindow::onPageCheckDone()
{
    // Set even when problems are found, so that the loop in waitForPageCheck stops.
    m_pagesChecked = true;
    if (m_pageProblems.isEmpty() || m_ended)
        return;
    // Damaged pages end the program as they do at start: the message names the backups.
    Db::close();
    dialogs().message(
        this, u"提示"_s,
        startProblemText(DataFileError(DataFileError::Kind::Damaged, m_pageProblems.join(u'\n'))),
        Dialogs::Icon::Information);
    // Closing the login without a login ends the program through LoginDialog::closeEvent; the
    // m_ended test below keeps endProgram from running a second time.
    if (auto* login = findChild<LoginDialog*>(); login && login->isVisible())
        login->close(); // ends the program
    if (!m_ended)
        endProgram();
}

bool MainWindow::waitForPageCheck()
{
    // Starts the check here if the queued start from openLogin has not run yet.
    if (!m_pagesChecked && !m_pageCheck)
        startPageCheck();
    // Waits for the queued finished signal without spinning. User input is held back meanwhile, so
    // no command runs before the pages have passed.
    while (!m_pagesChecked && !m_ended)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    return !m_ended;
}

void MainWindow::setMenuItemsEnabled(int fromMenu, bool enabled)
{
    // Every action from menu fromMenu to the last. For example, fromMenu 1 covers the daily and
    // help menus.
    for (int index = fromMenu; index < m_menus.size(); ++index) {
        for (QAction* action : m_menus[index]->actions())
            action->setEnabled(enabled);
    }
}

void MainWindow::enableMenuItems()
{
    // On a damaged file the menus stay disabled while the program ends.
    if (!waitForPageCheck())
        return;
    // The log names who did what: the login's operator at this desk.
    OperatorTag = u"管理员"_s;
    OperatorName = Desk::name();
    setMenuItemsEnabled(0, true);
}

void MainWindow::enableOperatorMenuItems()
{
    if (!waitForPageCheck())
        return;
    OperatorTag = u"操作员"_s;
    OperatorName = Desk::name();
    setMenuItemsEnabled(0, true);
    // Everything is enabled first and then menus 1 and 2 are disabled again, which leaves the
    // operator only the system menu.
    setMenuItemsEnabled(1, false);
    clearDataAction->setVisible(false);
}

void MainWindow::endProgram()
{
    // Set before close, so that closing handlers and programEnded already see the program as
    // ending.
    m_ended = true;
    close();
}

void MainWindow::writeLog(const QString& text)
{
    OperationLog::write(text, OperatorTag, OperatorName);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The main window is the program's last window: closing it ends the program.
    event->accept();
}

void MainWindow::logWithoutStopping(const QString& text)
{
    guarded(this, [&] { writeLog(text); });
}

void MainWindow::onSetBackground()
{
    guarded(this, [this] {
        // With no saved picture, the chooser opens in the program's Bmp folder.
        const QString start = BackgroundPath.isEmpty() ? ProgramFolder::file(u"Bmp/"_s) : BackgroundPath;
        const QString chosen = choosePicture(this, start);
        if (chosen.isEmpty())
            return;
        // Logged once a picture is chosen (a cancelled dialog changes nothing), before it is
        // shown; a log that refuses the row does not stop the change.
        logWithoutStopping(u"设置背景"_s);
        // Stored as an absolute path, so the saved setting does not depend on the working folder.
        const QString path = QFileInfo(chosen).absoluteFilePath();
        loadBackground(path); // a picture that cannot be shown stops here, with its reason
        BackgroundPath = path;
        // When the path cannot be saved, the picture still shows for this session only.
        if (!Background::writePath(m_settings, path))
            tip(this, u"背景图片已显示，但设置无法保存到 %1，下次启动时不会保留。"_s.arg(
                          QDir::toNativeSeparators(m_settings.fileName())));
    });
}

void MainWindow::onChangePassword()
{
    showModal<ChangePasswordDialog>(*this);
    // The row is written after showModal returns, whatever was done in the window.
    guarded(this, [this] { writeLog(u"修改密码"_s); });
}

void MainWindow::onShowLog()
{
    showModal<LogWindow>(this);
    guarded(this, [this] { writeLog(u"日志查询"_s); });
}

void MainWindow::onCalibration()
{
    // The window logs each calibration it saves.
    showModal<PrinterCalibrationWindow>(*this, this);
}

void MainWindow::onSenderUnits()
{
    showAddressBook(AddressBookKind::SenderUnits, this, *this);
}

void MainWindow::onCustomers()
{
    showAddressBook(AddressBookKind::Customers, this, *this);
}

void MainWindow::onTemplates()
{
    showModal<TemplateListWindow>(*this, m_printRequest, this);
    guarded(this, [this] { writeLog(u"快递单打开"_s); });
}

void MainWindow::onWaybillEntry()
{
    showModal<WaybillEntryWindow>(*this, this);
    guarded(this, [this] { writeLog(u"录入快递单信息"_s); });
}

void MainWindow::onWaybillQuery()
{
    showModal<WaybillQueryWindow>(*this, this);
    guarded(this, [this] { writeLog(u"快递单信息查询"_s); });
}

void MainWindow::onDatabaseSettings()
{
    // The window logs the settings it saves.
    showModal<DatabaseSettingsWindow>(m_settings, *this, this);
}

void MainWindow::onMigration()
{
    migrateToServer(this, m_settings, *this);
}

void MainWindow::onBackup()
{
    Maintenance::backupData(this, *this);
}

void MainWindow::onClearSettings()
{
    Maintenance::clearSettings(this, *this);
}

void MainWindow::onClearData()
{
    Maintenance::clearData(this, *this);
}

HelpWindow* MainWindow::helpWindow() const
{
    return m_help;
}

void MainWindow::onHelp()
{
    // One guide window, brought to the front when asked for again.
    if (!m_help) {
        m_help = new HelpWindow(UserGuide::file(), this);
        m_help->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_help->show();
    m_help->raise();
    m_help->activateWindow();
}

void MainWindow::onAbout()
{
    // Logged before the window opens; a failed row does not stop it. The callback handed to the
    // about window makes 清空数据(&Q) visible when the window calls it.
    logWithoutStopping(u"关于"_s);
    guarded(this, [this] {
        showModal<AboutDialog>(
            UnitName, VersionText, [this] { clearDataAction->setVisible(true); }, this);
    });
}

void MainWindow::onExit()
{
    // Logged first, then closed; closeEvent accepts every close.
    logWithoutStopping(u"退出系统"_s);
    close();
}
