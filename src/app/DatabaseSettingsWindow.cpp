// The database settings window (系统管理 → 数据库设置).
#include "DatabaseSettingsWindow.h"

#include "DatabaseSettings.h"
#include "Db.h"
#include "Desk.h"
#include "Dialogs.h"
#include "OperationLog.h"
#include "ServerProblems.h"
#include "SettingsStore.h"

#include <QButtonGroup>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSysInfo>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

DatabaseSettingsWindow::DatabaseSettingsWindow(SettingsStore& settings, LogWriter& log, QWidget* parent)
    : ModalWindow(parent), m_settings(settings), m_log(log)
{
    setObjectName(u"DatabaseSettingsWindow"_s);
    setWindowTitle(u"数据库设置"_s);

    m_file = new QRadioButton(u"本机数据文件(&F)"_s, this);
    m_file->setObjectName(u"fileChoice"_s);
    m_file->setAccessibleName(u"本机数据文件"_s);
    m_server = new QRadioButton(u"数据库服务器(&S)"_s, this);
    m_server->setObjectName(u"serverChoice"_s);
    m_server->setAccessibleName(u"数据库服务器"_s);
    auto* engines = new QButtonGroup(this);
    engines->addButton(m_file);
    engines->addButton(m_server);

    const auto edit = [this](const QString& name, const QString& accessible, const QString& hint) {
        auto* line = new QLineEdit(this);
        line->setObjectName(name);
        line->setAccessibleName(accessible);
        line->setPlaceholderText(hint);
        enterMovesOn(line);
        return line;
    };
    m_host = edit(u"hostEdit"_s, u"服务器"_s, u"主机名、IP 地址或 Unix 套接字文件夹；空: 本机"_s);
    m_port = new QSpinBox(this);
    m_port->setObjectName(u"portBox"_s);
    m_port->setAccessibleName(u"端口"_s);
    m_port->setRange(0, 65535);
    m_port->setSpecialValueText(u"默认 (5432)"_s);
    m_name = edit(u"nameEdit"_s, u"数据库"_s, QString());
    m_user = edit(u"userEdit"_s, u"用户"_s, u"空: 本机登录用户名"_s);
    m_deskName =
        edit(u"deskNameEdit"_s, u"本机名称"_s, u"空: 计算机名 %1"_s.arg(QSysInfo::machineHostName()));
    m_deskName->setToolTip(u"日志的计算机名和其他电脑看到的本机名称"_s);

    auto* note = new QLabel(u"密码不在这里填写，也不会保存：程序连接时从 ~/.pgpass 文件"
                            "(主机:端口:数据库:用户:密码, 权限 0600)读取，或由服务器按本机用户认证。"
                            "更改在下次启动程序时生效。"_s,
                            this);
    note->setObjectName(u"passwordNote"_s);
    note->setWordWrap(true);

    m_test = focusButton(u"测试连接(&T)"_s, this);
    m_test->setObjectName(u"testButton"_s);
    m_save = focusButton(u"保存(&O)"_s, this);
    m_save->setObjectName(u"saveButton"_s);
    QPushButton* close = focusButton(u"退出(&X)"_s, this);
    close->setObjectName(u"exitButton"_s);

    // Each label is made by the form as the buddy of its input, so its accelerator reaches it.
    auto* form = new QFormLayout;
    form->addRow(u"服务器(&H)"_s, m_host);
    form->addRow(u"端口(&P)"_s, m_port);
    form->addRow(u"数据库(&D)"_s, m_name);
    form->addRow(u"用户(&U)"_s, m_user);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_test);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(close);
    // The desk's name holds for either database, above the choice.
    auto* deskForm = new QFormLayout;
    deskForm->addRow(u"本机名称(&M)"_s, m_deskName);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(deskForm);
    layout->addWidget(m_file);
    layout->addWidget(m_server);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(buttons);
    placeCentred(460, 350);

    const DatabaseSettings::Choice choice = DatabaseSettings::read(m_settings);
    (choice.server ? m_server : m_file)->setChecked(true);
    m_host->setText(choice.address.host);
    m_port->setValue(choice.address.port);
    m_name->setText(choice.address.name);
    m_user->setText(choice.address.user);
    m_deskName->setText(m_settings.read(Desk::settingsKey(), Desk::nameValueName()).trimmed());
    showServerFields();

    connect(m_server, &QRadioButton::toggled, this, &DatabaseSettingsWindow::showServerFields);
    connect(m_test, &QPushButton::clicked, this, &DatabaseSettingsWindow::onTestClicked);
    connect(m_save, &QPushButton::clicked, this, &DatabaseSettingsWindow::onSaveClicked);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

namespace {
Db::ServerAddress addressOf(const QLineEdit* host, const QSpinBox* port, const QLineEdit* name,
                            const QLineEdit* user)
{
    return {host->text().trimmed(), port->value(), name->text().trimmed(), user->text().trimmed()};
}
} // namespace

void DatabaseSettingsWindow::showServerFields()
{
    const bool server = m_server->isChecked();
    for (QWidget* field : std::initializer_list<QWidget*>{m_host, m_port, m_name, m_user, m_test})
        field->setEnabled(server);
}

void DatabaseSettingsWindow::onTestClicked()
{
    const Db::ServerAddress address = addressOf(m_host, m_port, m_name, m_user);
    if (address.name.isEmpty()) {
        tip(this, u"请填写数据库名称。"_s);
        m_name->setFocus();
        return;
    }
    QString note;
    const QString reason = Db::tryServer(address, &note);
    if (reason.isEmpty()) {
        tip(this, note.isEmpty() ? u"连接成功"_s : u"连接成功\n\n"_s + note);
        return;
    }
    // What is wrong in plain words when it is known, then the server's own reason.
    const QString what = ServerProblems::explain(address, reason);
    dialogs().message(this, u"测试连接"_s,
                      u"连接失败：\n"_s + (what.isEmpty() ? reason : what + u"\n\n原因："_s + reason),
                      Dialogs::Icon::Warning);
}

void DatabaseSettingsWindow::onSaveClicked()
{
    DatabaseSettings::Choice choice;
    choice.server = m_server->isChecked();
    choice.address = addressOf(m_host, m_port, m_name, m_user);
    if (choice.server && choice.address.name.isEmpty()) {
        tip(this, u"请填写数据库名称。"_s);
        m_name->setFocus();
        return;
    }
    guarded(this, [&] {
        if (!DatabaseSettings::write(m_settings, choice) ||
            !m_settings.write(Desk::settingsKey(), Desk::nameValueName(), m_deskName->text().trimmed())) {
            dialogs().message(this, u"提示"_s,
                              u"设置无法保存到 %1。"_s.arg(QDir::toNativeSeparators(m_settings.fileName())),
                              Dialogs::Icon::Warning);
            return;
        }
        // The new name holds from now on: the log row below already carries it.
        Desk::forget();
        Db::announceDeskName();
        m_log.writeLog(u"数据库设置"_s);
        tip(this, u"设置已保存，下次启动程序时生效。"_s);
        close();
    });
}
