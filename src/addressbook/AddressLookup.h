#pragma once

#include "AddressBook.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>

class DataGrid;
class QFrame;
class QLineEdit;

// The pop-up list of address book entries offered while a receiver's or a sender's name is
// typed. It lies hidden at a fixed place of its window and shows the entries whose code, name,
// pinyin code, wubi code or address begins with the typed text; Up and Down choose one, Enter
// in the name edit or a double click on the list takes it into the window's inputs.
//
// The lookup watches its name edit: getting the focus empties the edit and hides the list;
// every change of the text while the edit has the focus searches again.
class AddressLookup : public QObject {
    Q_OBJECT
public:
    // The places of the customer and the sender-unit lookup in a window's client area.
    static constexpr QPoint kCustomerPlace{64, 107};
    static constexpr QPoint kSenderUnitPlace{402, 107};
    static constexpr int kWidth = 321;
    static constexpr int kHeight = 140;

    // One input that a pick fills from a column of the chosen entry.
    struct Fill {
        QString column;
        QLineEdit* edit = nullptr;
    };

    // The panel is made a child of window and placed at place (see kCustomerPlace).
    AddressLookup(AddressBookKind book, QLineEdit* nameEdit, QWidget* window, QPoint place);

    // What a pick copies, each value trimmed. By default only the name (A02) into the name edit.
    void setFills(const QList<Fill>& fills) { m_fills = fills; }
    // Where the focus goes after a pick: whenFound if the latest search found entries, whenEmpty
    // if it found none or none has run. With both null the focus stays where it is.
    void setPickFocus(QWidget* whenFound, QWidget* whenEmpty);
    // Another input whose getting the focus hides the panel.
    void hideWhenFocused(QWidget* input);

    QFrame* panel() const { return m_panel; }
    DataGrid* grid() const { return m_grid; }
    QLineEdit* nameEdit() const { return m_name; }
    // Whether the latest search found any entry; false before the first search.
    bool hasResult() const;

    void enterEdit();   // the name edit got the focus: empty it, hide the panel
    void search();      // the name text changed
    void move(int key); // Up or Down went down in the name edit
    void pick();        // Enter in the name edit or a double click on the list

Q_SIGNALS:
    // After a pick has filled the inputs, hidden the panel and moved the focus.
    void picked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const AddressBook& m_book;
    QLineEdit* m_name = nullptr;
    QWidget* m_window = nullptr;
    QFrame* m_panel = nullptr;
    DataGrid* m_grid = nullptr;
    QList<Fill> m_fills;
    QPointer<QWidget> m_whenFound;
    QPointer<QWidget> m_whenEmpty;
    QList<QWidget*> m_hidingInputs;
};
