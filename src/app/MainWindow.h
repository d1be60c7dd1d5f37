// The main window: menu, clock and status bar, background picture; opens every other window.
#pragma once

#include "OperationLog.h"
#include "PrintRequest.h"
#include "SettingsStore.h"
#include "SharedSettings.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>

#include <memory>

class GridWheelRule;
class HelpWindow;
class HotKey;
class QLabel;
class QThread;
class QTimer;
class PicturePanel;

// The main window: the frame whose menu opens every other window, the owner of the
// program-wide values, the one database connection and the operation log writer.
class MainWindow : public QMainWindow, public LogWriter {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // False when the data file could not be opened at creation: the message has been shown
    // and the program is to end without a login.
    bool dataFileOpened() const { return m_dataFileOpened; }
    // True once the program has been told to end (a wrong password, "取消(&C)" at login).
    bool programEnded() const { return m_ended; }
    void endProgram();

    // Where the window goes on a screen of the given size: (0, 0) on exactly 800 × 600,
    // otherwise centred, truncating toward zero, negative on a smaller screen.
    static QPoint placement(const QSize& screen, const QSize& window);

    // The operation log writer every window uses.
    void writeLog(const QString& text) override;

    // The login's outcomes: the administrator gets every item, the second operator only the
    // commands of the first menu. The log's operator is from then on 【管理员】 or 【操作员】
    // followed by the desk's name.
    void enableMenuItems();
    void enableOperatorMenuItems();

    SettingsStore& settings() { return m_settings; }
    // Where the two password hashes are kept: the desk's settings file, or on the server the
    // database, shared by every desk.
    SettingsStore& passwordSettings() { return m_passwordSettings; }
    PrintRequest& printRequest() { return m_printRequest; }

    // Loads a picture into the picture panel and shows it; raises ZtError on a bad file.
    void loadBackground(const QString& path);
    bool backgroundShown() const;

    // The program-wide values.
    QString UnitName;
    QString AdminPassword;    // the administrator's password as stored (hashed or clear)
    QString OperatorPassword; // the second operator's, likewise
    QString BackgroundPath;
    QString VersionText;
    QString OperatorTag;
    QString OperatorName;
    unsigned long HotKeyAtom = 0;

    // The menu commands.
    QAction* setBackgroundAction = nullptr;    // 设置背景(&S)
    QAction* changePasswordAction = nullptr;   // 修改密码
    QAction* logQueryAction = nullptr;         // 日志查询
    QAction* calibrationAction = nullptr;      // 打印机校准
    QAction* databaseSettingsAction = nullptr; // 数据库设置
    QAction* migrationAction = nullptr;        // 迁移到服务器
    QAction* backupAction = nullptr;           // 数据备份
    QAction* clearSettingsAction = nullptr;    // 清空常用设置 (never shown)
    QAction* clearDataAction = nullptr;        // 清空数据(&Q) (revealed by the about window)
    QAction* exitAction = nullptr;             // 退出(&E)
    QAction* senderUnitsAction = nullptr;      // 单位信息
    QAction* customersAction = nullptr;        // 客户档案
    QAction* templatesAction = nullptr;        // 快递单设计
    QAction* waybillEntryAction = nullptr;     // 录入快递单信息
    QAction* waybillQueryAction = nullptr;     // 快递单信息查询打印
    QAction* helpAction = nullptr;             // 使用说明 (F1)
    QAction* aboutAction = nullptr;            // 关于(&A)
    QList<QMenu*> topMenus() const { return m_menus; }
    // The user guide window while it is open.
    HelpWindow* helpWindow() const;

    // The status bar panels 0 to 3, inside the picture panel.
    QLabel* statusPanel(int index) const;

    QTimer* clockTimer = nullptr; // the clock, once a second
    QTimer* loginTimer = nullptr; // the one-shot login trigger

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void loadOnShow();
    void updateClock();
    void openLogin();
    void setMenuItemsEnabled(int fromMenu, bool enabled);
    // Writes the log row of a command that goes on whatever happens to the row: a row that
    // cannot be written is shown in the standard error box, and the command still runs.
    void logWithoutStopping(const QString& text);
    // The check of the data file's pages, on a thread of its own while the login window is up.
    void startPageCheck();
    void onPageCheckDone();
    // Whether the pages passed; waits for the check while it still runs (the menu stays
    // disabled until then). False when the data file is damaged: the program is ending.
    bool waitForPageCheck();

    void onSetBackground();    // 设置背景(&S)
    void onChangePassword();   // 修改密码
    void onShowLog();          // 日志查询
    void onCalibration();      // 打印机校准
    void onSenderUnits();      // 单位信息
    void onCustomers();        // 客户档案
    void onTemplates();        // 快递单设计
    void onWaybillEntry();     // 录入快递单信息
    void onWaybillQuery();     // 快递单信息查询打印
    void onDatabaseSettings(); // 数据库设置
    void onMigration();        // 迁移到服务器
    void onBackup();           // 数据备份
    void onClearSettings();    // 清空常用设置
    void onClearData();        // 清空数据(&Q)
    void onExit();             // 退出(&E)
    void onHelp();             // 使用说明
    void onAbout();            // 关于(&A)

    SettingsStore m_settings;
    SharedSettings m_passwordSettings;
    PrintRequest m_printRequest;
    std::unique_ptr<HotKey> m_hotKey;
    GridWheelRule* m_wheelRule = nullptr;
    PicturePanel* m_picture = nullptr;
    QList<QMenu*> m_menus;
    QPointer<HelpWindow> m_help;
    bool m_dataFileOpened = false;
    bool m_shown = false;
    bool m_ended = false;
    QThread* m_pageCheck = nullptr;
    QStringList m_pageProblems; // written by the check's thread, read once it has finished
    bool m_pagesChecked = false;
};
