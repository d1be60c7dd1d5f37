#pragma once

#include "OperationLog.h"
#include "PrintRequest.h"
#include "SettingsStore.h"

#include <QMainWindow>
#include <QPixmap>

#include <memory>

class GridWheelRule;
class HotKey;
class QLabel;
class QTimer;
class PicturePanel;

// The main window: the frame whose menu opens every other window, the owner of the
// program-wide values, the one database connection and the operation log writer.
class TMainMDIForm : public QMainWindow, public LogWriter {
    Q_OBJECT
public:
    explicit TMainMDIForm(QWidget* parent = nullptr);
    ~TMainMDIForm() override;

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
    void rz(const QString& text) override;

    // The login's outcomes: the administrator gets every item, the second operator only the
    // commands of the first menu.
    void enableMenuItems();
    void enableOperatorMenuItems();

    SettingsStore& settings() { return m_settings; }
    PrintRequest& printRequest() { return m_printRequest; }

    // Loads a picture into the picture panel and shows it; raises ZtError on a bad file.
    void LoadBackground(const QString& path);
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

    // The menu items, named as the program has always named them.
    QAction* MenuItem2 = nullptr; // 设置背景(&S)
    QAction* N8 = nullptr;        // 修改密码
    QAction* N5 = nullptr;        // 日志查询
    QAction* N18 = nullptr;       // separator
    QAction* N22 = nullptr;       // 数据备份
    QAction* N3 = nullptr;        // separator
    QAction* N4 = nullptr;        // 清空常用设置 (never shown)
    QAction* Q2 = nullptr;        // 清空数据(&Q) (revealed by the about window)
    QAction* MenuItem4 = nullptr; // 退出(&E)
    QAction* N1 = nullptr;        // 单位信息
    QAction* N2 = nullptr;        // 客户档案
    QAction* N6 = nullptr;        // 快递单设计
    QAction* N7 = nullptr;        // separator
    QAction* N9 = nullptr;        // 录入快递单信息
    QAction* N10 = nullptr;       // separator
    QAction* N11 = nullptr;       // 快递单信息查询打印
    QAction* A2 = nullptr;        // 关于(&A)
    QList<QMenu*> topMenus() const { return m_menus; }

    // The status bar panels 0 to 3, inside the picture panel.
    QLabel* statusPanel(int index) const;

    QTimer* Timer1 = nullptr; // the clock, once a second
    QTimer* Timer2 = nullptr; // the one-shot login trigger

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void FormShow();
    void Timer1Timer();
    void Timer2Timer();
    void setMenuItemsEnabled(int fromMenu, bool enabled);

    void MenuItem2Click(); // 设置背景(&S)
    void N8Click();        // 修改密码
    void N5Click();        // 日志查询
    void N1Click();        // 单位信息
    void N2Click();        // 客户档案
    void N6Click();        // 快递单设计
    void N9Click();        // 录入快递单信息
    void N11Click();       // 快递单信息查询打印
    void N22Click();       // 数据备份
    void N4Click();        // 清空常用设置
    void Q2Click();        // 清空数据(&Q)
    void E1Click();        // 退出(&E)
    void A2Click();        // 关于(&A)

    SettingsStore m_settings;
    PrintRequest m_printRequest;
    std::unique_ptr<HotKey> m_hotKey;
    GridWheelRule* m_wheelRule = nullptr;
    PicturePanel* m_picture = nullptr;
    QList<QMenu*> m_menus;
    bool m_dataFileOpened = false;
    bool m_shown = false;
    bool m_ended = false;
};
