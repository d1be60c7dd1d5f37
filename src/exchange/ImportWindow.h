#pragma once

#include "BookExchange.h"
#include "ModalWindow.h"

#include <QList>

class QComboBox;
class QPushButton;
class QTableWidget;

// The import window: the first rows of the file under its header, a drop-down above each
// column saying what the column is imported as ("不导入" to leave it out), and 导入 / 取消.
// It starts from the mapping last used for a file with the same headers, then from the known
// headers, and remembers the mapping chosen per book in the settings.
class ImportWindow : public ModalWindow {
    Q_OBJECT
public:
    // The rows the preview shows.
    static constexpr int kPreviewRows = 20;

    ImportWindow(ExchangeBook book, const Table& table, QWidget* parent = nullptr);

    // The target of every file column as the drop-downs stand ("" for 不导入).
    QStringList mapping() const;
    // Stores the mapping in the settings for the next import into the same book.
    void rememberMapping() const;

    QComboBox* columnChoice(int column) const { return m_choices.value(column); }
    QTableWidget* preview() const { return m_preview; }
    QPushButton* importButton() const { return m_import; }

private:
    ExchangeBook m_book;
    QStringList m_header;
    QList<QComboBox*> m_choices;
    QTableWidget* m_preview = nullptr;
    QPushButton* m_import = nullptr;
};
