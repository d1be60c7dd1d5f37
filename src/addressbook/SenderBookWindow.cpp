// The sender-unit book window (日常操作 → 单位信息).
#include "SenderBookWindow.h"

SenderBookWindow::SenderBookWindow(QWidget* parent, LogWriter* log)
    : AddressBookWindow(AddressBookKind::SenderUnits, parent, log)
{
}
