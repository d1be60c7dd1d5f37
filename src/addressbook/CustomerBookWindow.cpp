// The customer book window (日常操作 → 客户档案).
#include "CustomerBookWindow.h"

CustomerBookWindow::CustomerBookWindow(QWidget* parent, LogWriter* log)
    : AddressBookWindow(AddressBookKind::Customers, parent, log)
{
}
