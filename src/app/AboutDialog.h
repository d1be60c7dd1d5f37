// The about window (帮助 → 关于): product, version, memory and system.
#pragma once

#include "ModalWindow.h"

#include <QtGlobal>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;

// The about window: product, version, the machine's memory and operating system, and where the
// data file is (beside the program or in the user's folder), or on a database server the server,
// port, database and user. A click on
// its status bar reveals the main menu's hidden "清空数据(&Q)".
class AboutDialog : public ModalWindow {
    Q_OBJECT
public:
    AboutDialog(const QString& unitName, const QString& versionText, std::function<void()> revealClearData,
                QWidget* parent = nullptr);

    // "系统内存：" + the kilobytes grouped by threes in the current locale + "KB".
    static QString memoryLine(quint64 bytes);
    // On the server, in place of the data file: "数据库服务器：" with the server, its port,
    // the database and the user the program works as.
    static QString serverLine();

    QLabel* productLabel() const { return m_product; }
    QLabel* versionLabel() const { return m_version; }
    QLabel* memoryLabel() const { return m_memory; }
    QLabel* systemLabel() const { return m_system; }
    QLabel* dataFileLabel() const { return m_dataFile; }
    QPushButton* returnButton() const { return m_return; }
    QWidget* statusBar() const { return m_statusBar; }

private:
    QLabel* m_product = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_memory = nullptr;
    QLabel* m_system = nullptr;
    QLabel* m_dataFile = nullptr;
    QPushButton* m_return = nullptr;
    QWidget* m_statusBar = nullptr;
};
