#pragma once

#include "BookExchange.h"
#include "ModalWindow.h"

#include <QList>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The import window: the first rows of the file under its header, a drop-down above each
// column saying what the column is imported as ("不导入" to leave it out), and 导入 / 取消.
// The header row is the one of the first rows that matches the known headers best (exports
// often start with a title row); the user may choose another, and the rows above it are left
// out. It starts from the mapping last used for a file with the same headers, then from the
// known headers, and remembers the mapping chosen per book in the settings. A workbook of more
// than one visible sheet gets a choice of the sheet, read again from its file.
class ImportWindow : public ModalWindow {
    Q_OBJECT
public:
    // The rows the preview shows.
    static constexpr int kPreviewRows = 20;

    // path is the file the table was read from, read again when another sheet is chosen.
    ImportWindow(ExchangeBook book, const Table& table, QWidget* parent = nullptr,
                 const QString& path = QString());

    // The table as imported: from the chosen header row on.
    const Table& table() const { return m_table; }
    // The target of every file column as the drop-downs stand ("" for 不导入).
    QStringList mapping() const;
    // Stores the mapping in the settings for the next import into the same book.
    void rememberMapping() const;

    QComboBox* columnChoice(int column) const { return m_choices.value(column); }
    // The line of the file that is the header row (from 1).
    QSpinBox* headerRowChoice() const { return m_headerRow; }
    // The sheet of the workbook; hidden when the file has one sheet only.
    QComboBox* sheetChoice() const { return m_sheet; }
    QTableWidget* preview() const { return m_preview; }
    QPushButton* importButton() const { return m_import; }

private:
    // Takes a table read from the file (another sheet) and finds its header row.
    void showFile(const Table& table);
    // Reads the chosen sheet; on failure says why and goes back to the sheet shown.
    void readSheet(int sheet);
    // Shows the table with the given record of the file as its header.
    void showHeaderAt(int record);
    // Closes the window with 导入 unless two columns are imported as the same field.
    void acceptSoundMapping();

    ExchangeBook m_book;
    Table m_file;  // as read: the first record as header
    Table m_table; // from the chosen header row on
    QList<QComboBox*> m_choices;
    QLabel* m_note = nullptr;
    QString m_path;
    QComboBox* m_sheet = nullptr;
    QSpinBox* m_headerRow = nullptr;
    QTableWidget* m_preview = nullptr;
    QPushButton* m_import = nullptr;
};
