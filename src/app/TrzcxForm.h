#pragma once

#include "ModalWindow.h"

class DataGrid;
class QPushButton;

// The log window: lists the operation log newest first and can empty it.
class TrzcxForm : public ModalWindow {
    Q_OBJECT
public:
    explicit TrzcxForm(QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    QPushButton* queryButton() const { return m_query; }
    QPushButton* exitButton() const { return m_exit; }
    QAction* clearAction() const { return m_clear; }

private:
    void suiButton1Click(); // "查询(&Q)"
    void N1Click();         // "清空日志"

    DataGrid* m_grid = nullptr;
    QPushButton* m_query = nullptr;
    QPushButton* m_exit = nullptr;
    QAction* m_clear = nullptr;
};
