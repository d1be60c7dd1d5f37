// The database settings window (系统管理 → 数据库设置).
#pragma once

#include "ModalWindow.h"

class LogWriter;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class SettingsStore;

// Chooses the database the program uses from its next start: the data file in the program
// folder, or a PostgreSQL server (host or Unix-socket folder, port, database, user). 测试连接
// tries the server as typed; 保存 writes the group [Database] of the settings and logs
// "数据库设置". No password is asked for or kept: libpq reads it from ~/.pgpass.
// The desk's name (本机名称, the host name when empty) is kept in the same settings and used at
// once: in the log's 计算机名 and as the name other desks on the server see.
class DatabaseSettingsWindow : public ModalWindow {
    Q_OBJECT
public:
    DatabaseSettingsWindow(SettingsStore& settings, LogWriter& log, QWidget* parent = nullptr);

    QRadioButton* fileChoice() const { return m_file; }
    QRadioButton* serverChoice() const { return m_server; }
    QLineEdit* hostEdit() const { return m_host; }
    QSpinBox* portBox() const { return m_port; }
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* userEdit() const { return m_user; }
    QLineEdit* deskNameEdit() const { return m_deskName; }
    QPushButton* testButton() const { return m_test; }
    QPushButton* saveButton() const { return m_save; }

private:
    void showServerFields();
    void onTestClicked();
    void onSaveClicked();

    SettingsStore& m_settings;
    LogWriter& m_log;
    QRadioButton* m_file = nullptr;
    QRadioButton* m_server = nullptr;
    QLineEdit* m_host = nullptr;
    QSpinBox* m_port = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_deskName = nullptr;
    QPushButton* m_test = nullptr;
    QPushButton* m_save = nullptr;
};
