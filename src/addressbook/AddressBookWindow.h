// The address book window that the customer and sender-unit books share.
#pragma once

#include "AddressBook.h"
#include "ModalWindow.h"

#include <QList>
#include <QMap>

class DataGrid;
class LogWriter;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

// The window of one address book: the inputs of a new entry above, the book below in order of
// code. An entry is only added or deleted; to change one the user fetches it back into the
// inputs and deletes it in one step, corrects it and saves it anew. The customer and the
// sender-unit windows are this one window with their own columns and texts.
class AddressBookWindow : public ModalWindow {
    Q_OBJECT
public:
    const AddressBook& book() const { return m_book; }

    // The input edit of a column ("A01" ... "B3").
    QLineEdit* edit(const QString& column) const { return m_edits.value(column); }
    QLabel* label(const QString& column) const { return m_labels.value(column); }
    DataGrid* grid() const { return m_grid; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* exitButton() const { return m_exit; }
    // "粘贴识别": the clipboard's line into the inputs.
    QPushButton* pasteButton() const { return m_paste; }
    QAction* fetchAction() const { return m_fetch; }
    QAction* fetchAndDeleteAction() const { return m_fetchAndDelete; }
    QAction* deleteAction() const { return m_delete; }
    QAction* clearAction() const { return m_clear; }
    QAction* regeneratePinyinCurrentAction() const { return m_regenerateCurrent; }
    QAction* regeneratePinyinAllAction() const { return m_regenerateAll; }
    QAction* importAction() const { return m_import; } // "导入…" from a CSV or XLSX file
    QAction* exportAction() const { return m_export; } // "导出…" the whole book

    void reloadList();  // reloads the list from the table
    void clearInputs(); // empties every input; the focus stays where it is

protected:
    // log receives the rows of the window's own commands; without one they are not logged.
    AddressBookWindow(AddressBookKind kind, QWidget* parent, LogWriter* log);
    void showEvent(QShowEvent* event) override;

private:
    void onSaveClicked(); // "保存"
    void nameChanged();
    void fetchCurrent();
    void deleteCurrent();
    void fetchAndDelete();
    void regeneratePinyin(bool everyEntry); // "重新生成拼音码"

    const AddressBook& m_book;
    LogWriter* m_log = nullptr;
    QMap<QString, QLineEdit*> m_edits;
    QMap<QString, QLabel*> m_labels;
    DataGrid* m_grid = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_exit = nullptr;
    QPushButton* m_paste = nullptr;
    QAction* m_fetch = nullptr;
    QAction* m_fetchAndDelete = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_clear = nullptr;
    QAction* m_regenerateCurrent = nullptr;
    QAction* m_regenerateAll = nullptr;
    QAction* m_import = nullptr;
    QAction* m_export = nullptr;
};
