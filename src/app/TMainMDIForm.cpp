#include "TMainMDIForm.h"

#include "AddressBookWindows.h"
#include "Background.h"
#include "Clock.h"
#include "DataFile.h"
#include "Db.h"
#include "Dialogs.h"
#include "GridWheelRule.h"
#include "HotKey.h"
#include "Maintenance.h"
#include "ModalWindow.h"
#include "Passwords.h"
#include "PicturePanel.h"
#include "ProgramFolder.h"
#include "TAbortForm.h"
#include "TChangePassWordForm.h"
#include "TLoginForm.h"
#include "TkddForm.h"
#include "TkddinfoForm.h"
#include "TlsdyForm.h"
#include "TrzcxForm.h"
#include "ZtLunar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

TMainMDIForm::TMainMDIForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(u"TMainMDIForm"_s);
    setWindowTitle(u"快递单打印"_s);

    m_picture = new PicturePanel(this);
    m_picture->setObjectName(u"PicturePanel"_s);
    m_picture->hide();
    setCentralWidget(m_picture);
    buildMenus();

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TMainMDIForm::Timer1Timer);
    Timer1->start();
    Timer2 = new QTimer(this);
    Timer2->setInterval(1);
    connect(Timer2, &QTimer::timeout, this, &TMainMDIForm::Timer2Timer);

    m_wheelRule = new GridWheelRule(this);
    qApp->installEventFilter(m_wheelRule);

    // Creation, in the order the program has always followed.
    m_printRequest.PreviewWanted = false;
    const Passwords::Pair passwords = Passwords::load(m_settings);
    AdminPassword = passwords.admin;
    OperatorPassword = passwords.operatorPassword;
    m_printRequest.Texts = QStringList(PrintRequest::kSlots, QString());

    resize(800, 572);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(placement(screen->size(), size()));

    m_hotKey = std::make_unique<HotKey>(u"ZTlumtablS"_s);
    HotKeyAtom = m_hotKey->atom();
    m_hotKey->registerCtrlAltZ();

    BackgroundPath = Background::readPath(m_settings);
    UnitName = Background::readUnitName(m_settings);

    try {
        OpenDataFile();
        m_dataFileOpened = true;
    } catch (const ZtError&) {
        dialogs().message(this, u"提示"_s, u"    不能连接数据库,请联系作者！！"_s,
                          Dialogs::Icon::Information);
        m_ended = true;
        return;
    }
    VersionText = u"V3.0"_s;
}

TMainMDIForm::~TMainMDIForm()
{
    qApp->removeEventFilter(m_wheelRule);
}

QPoint TMainMDIForm::placement(const QSize& screen, const QSize& window)
{
    const QString resolution = QString::number(screen.width()) + u","_s + QString::number(screen.height());
    if (resolution == u"800,600"_s)
        return {0, 0};
    // C++ division truncates toward zero, as the placement always has.
    return {(screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2};
}

void TMainMDIForm::buildMenus()
{
    auto item = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    auto separator = [](QMenu* menu, const char* name) {
        QAction* action = menu->addSeparator();
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };

    QMenu* system = menuBar()->addMenu(u"系统管理(&S)"_s);
    system->setObjectName(u"MenuItem1"_s);
    MenuItem2 = item(system, "MenuItem2", u"设置背景(&S)"_s);
    N8 = item(system, "N8", u"修改密码"_s);
    N5 = item(system, "N5", u"日志查询"_s);
    N18 = separator(system, "N18");
    N22 = item(system, "N22", u"数据备份"_s);
    N3 = separator(system, "N3");
    N4 = item(system, "N4", u"清空常用设置"_s);
    Q2 = item(system, "Q2", u"清空数据(&Q)"_s);
    MenuItem4 = item(system, "MenuItem4", u"退出(&E)"_s);

    QMenu* daily = menuBar()->addMenu(u"日常操作(&D)"_s);
    daily->setObjectName(u"MenuItem5"_s);
    N1 = item(daily, "N1", u"单位信息"_s);
    N2 = item(daily, "N2", u"客户档案"_s);
    N6 = item(daily, "N6", u"快递单设计"_s);
    N7 = separator(daily, "N7");
    N9 = item(daily, "N9", u"录入快递单信息"_s);
    N10 = separator(daily, "N10");
    N11 = item(daily, "N11", u"快递单信息查询打印"_s);

    QMenu* help = menuBar()->addMenu(u"帮助(&H)"_s);
    help->setObjectName(u"A1"_s);
    A2 = item(help, "A2", u"关于(&A)"_s);

    m_menus = {system, daily, help};

    N4->setVisible(false);
    Q2->setVisible(false);
    Q2->setEnabled(false);

    connect(MenuItem2, &QAction::triggered, this, &TMainMDIForm::MenuItem2Click);
    connect(N8, &QAction::triggered, this, &TMainMDIForm::N8Click);
    connect(N5, &QAction::triggered, this, &TMainMDIForm::N5Click);
    connect(N1, &QAction::triggered, this, &TMainMDIForm::N1Click);
    connect(N2, &QAction::triggered, this, &TMainMDIForm::N2Click);
    connect(N6, &QAction::triggered, this, &TMainMDIForm::N6Click);
    connect(N9, &QAction::triggered, this, &TMainMDIForm::N9Click);
    connect(N11, &QAction::triggered, this, &TMainMDIForm::N11Click);
    connect(N22, &QAction::triggered, this, &TMainMDIForm::N22Click);
    connect(N4, &QAction::triggered, this, &TMainMDIForm::N4Click);
    connect(Q2, &QAction::triggered, this, &TMainMDIForm::Q2Click);
    connect(MenuItem4, &QAction::triggered, this, &TMainMDIForm::E1Click);
    connect(A2, &QAction::triggered, this, &TMainMDIForm::A2Click);
}

void TMainMDIForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TMainMDIForm::FormShow()
{
    m_picture->hide();
    bool loaded = false;
    if (!BackgroundPath.isEmpty()) {
        try {
            LoadBackground(BackgroundPath);
            loaded = true;
        } catch (const ZtError&) {
        }
    }
    if (!loaded) {
        try {
            LoadBackground(Background::defaultPicture());
        } catch (const ZtError& error) {
            tip(this, u"背景图片文件错误，无法显示背景图片！\n"_s + error.message());
        }
    }
    setMenuItemsEnabled(0, false);
    Timer2->start();
}

void TMainMDIForm::LoadBackground(const QString& path)
{
    m_picture->setPicture(Background::load(path));
    m_picture->show();
    m_picture->update();
}

bool TMainMDIForm::backgroundShown() const
{
    return !m_picture->isHidden();
}

QLabel* TMainMDIForm::statusPanel(int index) const
{
    return m_picture->statusPanel(index);
}

void TMainMDIForm::Timer1Timer()
{
    const QString unit = UnitName.trimmed();
    setWindowTitle(unit + u"快递单打印  "_s + VersionText);
    statusPanel(1)->setText(unit);
    // The date first, then the time of day.
    const QDate date = Clock::today();
    const QTime time = Clock::now().time();
    statusPanel(2)->setText(date.toString(u"yyyy年MM月dd日"_s) + u" "_s + time.toString(u"HH时mm分ss秒"_s));
    const QString lunar = ZtLunar::LunarDateText(date);
    statusPanel(3)->setText(lunar);
    statusPanel(3)->setToolTip(lunar); // the panel is narrower than most lunar dates
}

void TMainMDIForm::Timer2Timer()
{
    Timer2->stop();
    showModal<TLoginForm>(*this);
}

void TMainMDIForm::setMenuItemsEnabled(int fromMenu, bool enabled)
{
    for (int index = fromMenu; index < m_menus.size(); ++index) {
        for (QAction* action : m_menus[index]->actions())
            action->setEnabled(enabled);
    }
}

void TMainMDIForm::enableMenuItems()
{
    setMenuItemsEnabled(0, true);
}

void TMainMDIForm::enableOperatorMenuItems()
{
    setMenuItemsEnabled(0, true);
    setMenuItemsEnabled(1, false);
    Q2->setVisible(false);
}

void TMainMDIForm::endProgram()
{
    m_ended = true;
    close();
}

void TMainMDIForm::rz(const QString& text)
{
    OperationLog::write(text, OperatorTag, OperatorName);
}

void TMainMDIForm::closeEvent(QCloseEvent* event)
{
    // The main window is the program's last window: closing it ends the program.
    event->accept();
}

void TMainMDIForm::MenuItem2Click()
{
    guarded(this, [this] {
        rz(u"设置背景"_s);
        const QString start = BackgroundPath.isEmpty() ? ProgramFolder::file(u"Bmp/"_s) : BackgroundPath;
        const QString chosen = choosePicture(this, start);
        if (chosen.isEmpty())
            return;
        if (Background::writePath(m_settings, QFileInfo(chosen).absoluteFilePath()))
            BackgroundPath = QFileInfo(chosen).absoluteFilePath();
        LoadBackground(BackgroundPath);
    });
}

void TMainMDIForm::N8Click()
{
    showModal<TChangePassWordForm>(*this);
    guarded(this, [this] { rz(u"修改密码"_s); });
}

void TMainMDIForm::N5Click()
{
    showModal<TrzcxForm>(this);
    guarded(this, [this] { rz(u"日志查询"_s); });
}

void TMainMDIForm::N1Click()
{
    showAddressBook(AddressBookKind::SenderUnits, this, *this);
}

void TMainMDIForm::N2Click()
{
    showAddressBook(AddressBookKind::Customers, this, *this);
}

void TMainMDIForm::N6Click()
{
    showModal<TkddForm>(*this, m_printRequest, this);
    guarded(this, [this] { rz(u"快递单打开"_s); });
}

void TMainMDIForm::N9Click()
{
    showModal<TkddinfoForm>(*this, m_printRequest, this);
    guarded(this, [this] { rz(u"录入快递单信息"_s); });
}

void TMainMDIForm::N11Click()
{
    showModal<TlsdyForm>(*this, m_printRequest, this);
    guarded(this, [this] { rz(u"快递单信息查询"_s); });
}

void TMainMDIForm::N22Click()
{
    Maintenance::N22Click(this, *this);
}

void TMainMDIForm::N4Click()
{
    Maintenance::N4Click(this, *this);
}

void TMainMDIForm::Q2Click()
{
    Maintenance::Q2Click(this, *this);
}

void TMainMDIForm::A2Click()
{
    guarded(this, [this] {
        rz(u"关于"_s);
        showModal<TAbortForm>(
            UnitName, VersionText, [this] { Q2->setVisible(true); }, this);
    });
}

void TMainMDIForm::E1Click()
{
    guarded(this, [this] {
        rz(u"退出系统"_s);
        close();
    });
}
