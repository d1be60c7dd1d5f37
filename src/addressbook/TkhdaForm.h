#pragma once

#include "AddressBookForm.h"

// The customer book window "客户档案": the receivers of parcels, table khda.
class TkhdaForm : public AddressBookForm {
    Q_OBJECT
public:
    explicit TkhdaForm(QWidget* parent = nullptr);
};
