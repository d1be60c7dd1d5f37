// The waybill query window (日常操作 → 快递单信息查询打印): find, mark and batch-print.
#pragma once

#include "ModalWindow.h"
#include "OperationLog.h"
#include "QueryStore.h"

#include <QHash>
#include <QList>

class AddressLookup;
class DataGrid;
class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;

// The waybill query window "快递单信息查询": finds stored records by receiver, sender, barcode,
// days of entry and serial numbers, lists them newest first with their selection marks, lets
// the user mark and unmark them, and prints every marked record with one chosen template.
// The grid stays empty until "查询" is pressed.
class WaybillQueryWindow : public ModalWindow {
    Q_OBJECT
public:
    WaybillQueryWindow(LogWriter& log, QWidget* parent = nullptr);

    QLineEdit* receiverNameEdit() const { return m_receiverName; }
    QLineEdit* senderNameEdit() const { return m_senderName; }
    QLineEdit* barcodeEdit() const { return m_barcode; }
    QDateEdit* startDateEdit() const { return m_startDate; }
    QDateEdit* endDateEdit() const { return m_endDate; }
    QSpinBox* serialFromBox() const { return m_serialFrom; }
    QSpinBox* serialToBox() const { return m_serialTo; }
    // The labels a double click opens an address book from: "收货方名称", the two "开始日期",
    // "序号从" and "到" the customer book; "发货方名称" and "条型码" the sender-unit book.
    QList<QLabel*> customerBookLabels() const { return m_bookLabels.keys(true); }
    QList<QLabel*> senderUnitBookLabels() const { return m_bookLabels.keys(false); }
    AddressLookup* customerLookup() const { return m_customerLookup; }
    AddressLookup* senderUnitLookup() const { return m_senderUnitLookup; }
    DataGrid* grid() const { return m_grid; }
    QMenu* templateMenu() const { return m_menu; }
    QList<QAction*> templateItems() const { return m_templateItems; }
    QAction* pdfItem() const { return m_pdfItem; } // "打印到 PDF 文件"
    QAction* locateAction() const { return m_locate; }
    QAction* exportResultAction() const { return m_exportResult; } // "导出查询结果…"
    QAction* exportMarkedAction() const { return m_exportMarked; } // "导出选中的记录…"
    QAction* importAction() const { return m_import; }             // "导入快递单…"
    QPushButton* queryButton() const { return m_query; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* exitButton() const { return m_exit; }
    QPushButton* markCurrentButton() const { return m_markCurrent; }
    QPushButton* unmarkCurrentButton() const { return m_unmarkCurrent; }
    QPushButton* markAllButton() const { return m_markAll; }
    QPushButton* unmarkAllButton() const { return m_unmarkAll; }
    QCheckBox* previewBox() const { return m_preview; }

    QueryCriteria criteria() const; // the criteria as the edits stand
    void runQuery();                // "查询": runs the query with the criteria as they stand

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildCriteria();
    void buildResult();
    void buildLookups();
    void buildTemplateMenu();

    void importWaybills();                 // an order file into the records, then 查询 again
    void exportResult(bool markedOnly);    // the records of the last query, all or the marked ones
    void printWithTemplate(QAction* item); // a template item: prints every marked record with it

    LogWriter& m_log;

    QLineEdit* m_receiverName = nullptr;
    QLineEdit* m_senderName = nullptr;
    QLineEdit* m_barcode = nullptr;
    QDateEdit* m_startDate = nullptr;
    QDateEdit* m_endDate = nullptr;
    QSpinBox* m_serialFrom = nullptr;
    QSpinBox* m_serialTo = nullptr;
    QHash<QLabel*, bool> m_bookLabels; // label -> opens the customer book (else sender units)
    AddressLookup* m_customerLookup = nullptr;
    AddressLookup* m_senderUnitLookup = nullptr;
    DataGrid* m_grid = nullptr;
    QMenu* m_menu = nullptr;
    QList<QAction*> m_templateItems;
    QAction* m_pdfItem = nullptr;
    QAction* m_locate = nullptr;
    QAction* m_exportResult = nullptr;
    QAction* m_exportMarked = nullptr;
    QAction* m_import = nullptr;
    QPushButton* m_query = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_exit = nullptr;
    QPushButton* m_markCurrent = nullptr;
    QPushButton* m_unmarkCurrent = nullptr;
    QPushButton* m_markAll = nullptr;
    QPushButton* m_unmarkAll = nullptr;
    QCheckBox* m_preview = nullptr;
    // The criteria of the result shown, as they were when "查询" ran: "全部选中" and "全部取消"
    // write the marks of the records these found, whatever the edits say now.
    QueryCriteria m_resultCriteria;
    // The serial bound of the result shown: the highest serial stored when "查询" ran.
    qint64 m_resultBound = 0;
};
