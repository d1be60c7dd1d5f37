#pragma once

#include "AddressBook.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// One waybill record, a row of table kddinfo: the text of each column by its name ("A01" ...
// "A19", "B1", "B2", "B3"). The receiver's name is A16 and the sender's name A09.
using WaybillRecord = QMap<QString, QString>;

// The SQL of the waybill records. Every value is bound; a failing statement raises ZtError.
namespace WaybillStore {

// The columns a printed record hands over, in the order of the print request's slots 1 to 22
// (the barcode number A19 last).
const QStringList& printColumns();

// The record list of the entry window: every record, newest first.
QString listStatement();

// Stores a new record from the window's inputs (every column but A00, A12 to A15 and A20),
// each value trimmed, a missing one as empty text. A12 to A15 get the date, year, month and
// day of entry: today, or the given day for a record imported with its own date; A20 (the
// query window's mark) is left without a value.
void insert(const WaybillRecord& inputs, const QDate& entered = {});
// Stores a record whose date columns are already set (see dated).
void insertDated(const WaybillRecord& record);
// The record with its four date columns (A12 yyyy-MM-dd, A13 year, A14 month, A15 day) set to
// entered, or to today when entered is no valid date, as insert stores them.
WaybillRecord dated(const WaybillRecord& inputs, const QDate& entered = {});

// Deletes the record with serial number A00.
void remove(qint64 serial);

// The default sender: the sender unit with the lowest serial number, if the book has any.
std::optional<AddressBookEntry> defaultSender();

// The names of the print templates as stored (untrimmed), newest template first.
QStringList templateNamesNewestFirst();

} // namespace WaybillStore
