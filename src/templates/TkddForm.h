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
class TkddForm : public ModalWindow {
    Q_OBJECT
public:
    TkddForm(LogWriter& log, PrintRequest& request, QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* remarkEdit() const { return m_remark; }
    QPushButton* saveButton() const { return m_save; }
    QAction* designAction() const { return m_design; }
    QAction* deleteAction() const { return m_delete; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ADOOpen();
    void Empty1();
    void suiButton1Click();    // create
    void suiDBGrid1DblClick(); // design
    void N1Click();            // delete

    LogWriter& m_log;
    PrintRequest& m_request;
    DataGrid* m_grid = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_remark = nullptr;
    QPushButton* m_save = nullptr;
    QAction* m_design = nullptr;
    QAction* m_delete = nullptr;
};
