#pragma once

#include "AddressBook.h"

class LogWriter;
class QWidget;

// Opens a book's window modally, as the menu and the label double-clicks of the record
// windows do, and once it has closed writes its log row: "客户档案" or "单位档案".
void showAddressBook(AddressBookKind kind, QWidget* parent, LogWriter& log);
