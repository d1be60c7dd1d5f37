#pragma once

#include "AddressBookForm.h"

// The sender-unit book window "单位档案": the user's own units that send parcels, table dwda.
class TdwdaForm : public AddressBookForm {
    Q_OBJECT
public:
    explicit TdwdaForm(QWidget* parent = nullptr);
};
