#include "TdwdaForm.h"

TdwdaForm::TdwdaForm(QWidget* parent) : AddressBookForm(AddressBookKind::SenderUnits, parent) {}
