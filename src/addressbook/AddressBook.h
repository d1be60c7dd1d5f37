#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The two address books: the customers (receivers of parcels, table khda) and the user's own
// sender units (table dwda). They share one shape and differ in a few columns.
enum class AddressBookKind {
    Customers,
    SenderUnits,
};

// One row of khda or dwda: the text of each column by its name ("A01", "A02", ...).
using AddressBookEntry = QMap<QString, QString>;

// What the code needs to know of one book's table.
struct AddressBook {
    AddressBookKind kind;
    QString table;
    // Every column the user fills, in the order they are stored.
    QStringList columns;
};

const AddressBook& addressBook(AddressBookKind kind);
