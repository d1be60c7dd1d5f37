#pragma once

#include "AddressBook.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// The SQL of the address books. Every value is bound; a failing statement raises ZtError.
namespace AddressBookStore {

// The list of a book window: the whole table in order of code.
QString listStatement(const AddressBook& book);

// The lookup offered while a name is typed: every entry whose code, name, pinyin code, wubi
// code or address matches the pattern bound five times (see lookupValues).
QString lookupStatement(const AddressBook& book);
// The five bound patterns for what the user typed: the text trimmed, then "%", so each column
// is matched on its beginning. Blanks only give "%" alone, the whole book.
QVariantList lookupValues(const QString& typed);

enum class SaveOutcome {
    Saved,
    Incomplete,    // the code or the name is empty
    DuplicateCode, // an entry with this code exists
    DuplicateName, // an entry with this name exists
};

// Stores a new entry, every value trimmed and a missing one as empty text, unless the code or
// the name is empty or already in the book (compared without regard to letter case, as the
// book's columns are).
SaveOutcome save(const AddressBook& book, const AddressBookEntry& entry);

// Saves entries one after another by the same rules as save(), with its statements prepared
// once: an import stores many thousands.
class Saver {
public:
    explicit Saver(const AddressBook& book);
    SaveOutcome save(const AddressBookEntry& entry);

private:
    const AddressBook& m_book;
    QSqlQuery m_findCode;
    QSqlQuery m_findName;
    QSqlQuery m_insert;
};

// Deletes the row whose serial A00 is key.
void remove(const AddressBook& book, const QString& key);

// Computes the pinyin code (A03) of the entry whose serial A00 is key anew from its name, or
// of every entry when key is empty, replacing the stored code (which the user may have
// corrected by hand). All entries change in one transaction. Returns how many changed.
int regeneratePinyin(const AddressBook& book, const QString& key = {});

} // namespace AddressBookStore
