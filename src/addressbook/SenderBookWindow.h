// The sender-unit book window (日常操作 → 单位信息).
#pragma once

#include "AddressBookWindow.h"

// The sender-unit book window "单位档案": the user's own units that send parcels, table dwda.
class SenderBookWindow : public AddressBookWindow {
    Q_OBJECT
public:
    explicit SenderBookWindow(QWidget* parent = nullptr, LogWriter* log = nullptr);
};
