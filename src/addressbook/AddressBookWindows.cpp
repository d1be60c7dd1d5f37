#include "AddressBookWindows.h"

#include "Db.h"
#include "ModalWindow.h"
#include "OperationLog.h"
#include "TdwdaForm.h"
#include "TkhdaForm.h"

using namespace Qt::StringLiterals;

void showAddressBook(AddressBookKind kind, QWidget* parent, LogWriter& log)
{
    if (kind == AddressBookKind::Customers) {
        showModal<TkhdaForm>(parent);
        guarded(parent, [&log] { log.rz(u"客户档案"_s); });
    } else {
        showModal<TdwdaForm>(parent);
        guarded(parent, [&log] { log.rz(u"单位档案"_s); });
    }
}
