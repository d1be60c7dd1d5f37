// The customer book window (日常操作 → 客户档案).
#pragma once

#include "AddressBookWindow.h"

// The customer book window "客户档案": the receivers of parcels, table khda.
class CustomerBookWindow : public AddressBookWindow {
    Q_OBJECT
public:
    explicit CustomerBookWindow(QWidget* parent = nullptr, LogWriter* log = nullptr);
};
