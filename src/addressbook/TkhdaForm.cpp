#include "TkhdaForm.h"

TkhdaForm::TkhdaForm(QWidget* parent) : AddressBookForm(AddressBookKind::Customers, parent) {}
