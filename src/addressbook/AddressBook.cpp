#include "AddressBook.h"

using namespace Qt::StringLiterals;

const AddressBook& addressBook(AddressBookKind kind)
{
    static const AddressBook customers{
        AddressBookKind::Customers,
        u"khda"_s,
        {u"A01"_s, u"A02"_s, u"A03"_s, u"A04"_s, u"A05"_s, u"A06"_s, u"A07"_s, u"A08"_s, u"A09"_s, u"B1"_s,
         u"B2"_s, u"B3"_s},
    };
    static const AddressBook senderUnits{
        AddressBookKind::SenderUnits,
        u"dwda"_s,
        {u"A01"_s, u"A02"_s, u"A03"_s, u"A04"_s, u"A05"_s, u"A06"_s, u"A07"_s, u"A08"_s, u"A09"_s, u"A10"_s},
    };
    return kind == AddressBookKind::Customers ? customers : senderUnits;
}
