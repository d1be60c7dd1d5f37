#include "AddressBookWindows.h"

#include "CustomerBookWindow.h"
#include "Db.h"
#include "ModalWindow.h"
#include "OperationLog.h"
#include "SenderBookWindow.h"

using namespace Qt::StringLiterals;

void showAddressBook(AddressBookKind kind, QWidget* parent, LogWriter& log)
{
    if (kind == AddressBookKind::Customers) {
        showModal<CustomerBookWindow>(parent, &log);
        guarded(parent, [&log] { log.writeLog(u"客户档案"_s); });
    } else {
        showModal<SenderBookWindow>(parent, &log);
        guarded(parent, [&log] { log.writeLog(u"单位档案"_s); });
    }
}
