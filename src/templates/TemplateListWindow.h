// The template list window (日常操作 → 快递单设计): create, delete and open templates.
#pragma once

#include "ModalWindow.h"
#include "OperationLog.h"
#include "PrintRequest.h"

class DataGrid;
class QAction;
class QLineEdit;
class QPushButton;

// The template list: lists the templates, creates one from the default template, deletes
// one and opens one in the designer.
class TemplateListWindow : public ModalWindow {
    Q_OBJECT
public:
    TemplateListWindow(LogWriter& log, PrintRequest& request, QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* remarkEdit() const { return m_remark; }
    QPushButton* saveButton() const { return m_save; }
    QAction* designAction() const { return m_design; }
    QAction* deleteAction() const { return m_delete; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reloadList();
    void clearInputs();
    void onCreateClicked(); // create
    void designCurrent();   // design
    void deleteCurrent();   // delete

    LogWriter& m_log;
    PrintRequest& m_request;
    DataGrid* m_grid = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_remark = nullptr;
    QPushButton* m_save = nullptr;
    QAction* m_design = nullptr;
    QAction* m_delete = nullptr;
};
