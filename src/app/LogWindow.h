// The operation log window (系统管理 → 日志查询).
#pragma once

#include "ModalWindow.h"

class DataGrid;
class QPushButton;

// The log window: lists the operation log newest first and can empty it.
class LogWindow : public ModalWindow {
    Q_OBJECT
public:
    explicit LogWindow(QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    QPushButton* queryButton() const { return m_query; }
    QPushButton* exitButton() const { return m_exit; }
    QAction* clearAction() const { return m_clear; }

private:
    void onQueryClicked(); // "查询(&Q)"
    void onSenderUnits();  // "清空日志"

    DataGrid* m_grid = nullptr;
    QPushButton* m_query = nullptr;
    QPushButton* m_exit = nullptr;
    QAction* m_clear = nullptr;
};
