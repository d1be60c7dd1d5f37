// The waybill entry window (日常操作 → 录入快递单信息): type, save and print records.
#pragma once

#include "ModalWindow.h"
#include "OperationLog.h"

#include <QMap>

class AddressLookup;
class DataGrid;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The waybill entry window "快递单信息": the receiver (helped by the customer lookup) and the
// sender (prefilled with the oldest sender unit) are typed above and saved as a new record with
// today's date; the list below shows every record, newest first. The list's menu prints the
// current record with a chosen template, fetches it back into the inputs, deletes it, clears
// the inputs and finds a record by its barcode. The goods text is remembered between records.
class WaybillEntryWindow : public ModalWindow {
    Q_OBJECT
public:
    WaybillEntryWindow(LogWriter& log, QWidget* parent = nullptr);

    // The input edit filled from a record column: the receiver's A16 (name), A01, A03, A04,
    // A02, A17, A11 (goods), B1, B2, B3; the sender's A09 (name), A05, A07, A08, A06, A18,
    // A10, and the barcode A19.
    QLineEdit* edit(const QString& column) const { return m_edits.value(column); }
    QLabel* receiverNameLabel() const { return m_receiverNameLabel; }
    QLabel* senderNameLabel() const { return m_senderNameLabel; }
    AddressLookup* customerLookup() const { return m_customerLookup; }
    AddressLookup* senderUnitLookup() const { return m_senderUnitLookup; }
    DataGrid* grid() const { return m_grid; }
    QMenu* recordMenu() const { return m_menu; }
    QList<QAction*> templateItems() const { return m_templateItems; }
    QAction* pdfItem() const { return m_pdfItem; } // "打印到 PDF 文件"
    QAction* fetchAction() const { return m_fetch; }
    QAction* fetchAndDeleteAction() const { return m_fetchAndDelete; }
    QAction* deleteAction() const { return m_delete; }
    QAction* clearAction() const { return m_clear; }
    QAction* locateAction() const { return m_locate; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* exitButton() const { return m_exit; }
    QPushButton* printButton() const { return m_print; }
    // "粘贴识别": the clipboard's line into the receiver's inputs.
    QPushButton* pasteButton() const { return m_paste; }
    QCheckBox* previewBox() const { return m_preview; }

    void reloadList();  // reloads the record list, newest first
    void clearInputs(); // empties the receiver's inputs and restores the remembered goods

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildInputs();
    void buildList();
    void buildLookups();
    void fillDefaultSender();

    void onSaveClicked();                  // "保存(&O)": stores the inputs as a new record
    void printWithTemplate(QAction* item); // a template item: prints the current record with it
    void fetchCurrent();
    void deleteCurrent();
    void fetchAndDelete();
    void goodsEnter();
    void rememberGoods();

    LogWriter& m_log;

    QMap<QString, QLineEdit*> m_edits;
    QLabel* m_receiverNameLabel = nullptr;
    QLabel* m_senderNameLabel = nullptr;
    AddressLookup* m_customerLookup = nullptr;
    AddressLookup* m_senderUnitLookup = nullptr;
    DataGrid* m_grid = nullptr;
    QMenu* m_menu = nullptr;
    QList<QAction*> m_templateItems;
    QAction* m_pdfItem = nullptr;
    QAction* m_fetch = nullptr;
    QAction* m_fetchAndDelete = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_clear = nullptr;
    QAction* m_locate = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_exit = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_paste = nullptr;
    QCheckBox* m_preview = nullptr;
};
