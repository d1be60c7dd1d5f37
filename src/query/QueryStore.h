#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <limits>
#include <optional>

// What the query window searches the waybill records by, as the user typed it.
struct QueryCriteria {
    QString receiverName; // the beginning of A16
    QString senderName;   // the beginning of A09
    QString barcode;      // the beginning of A19
    QDate startDate;      // A12 from this day on
    QDate endDate;        // A12 up to this day
    QString serialFrom;   // A00 above this whole number
    QString serialTo;     // A00 below this whole number
};

// A statement and the values to bind to it, in order.
struct BoundStatement {
    QString sql;
    QVariantList values;
};

// The SQL of the query window: the search over the waybill records and the selection marks
// (A20) used for batch printing. Every value is bound; a failing statement raises ZtError.
namespace QueryStore {

// The mark of a record chosen for batch printing.
inline constexpr char16_t kMark[] = u"√";

// A serial bound that leaves every record in: the search over the records as they stand.
inline constexpr qint64 kEveryRecord = std::numeric_limits<qint64>::max();

// Told after each step of a long change of marks, with the steps done and the steps in all;
// false stops the change there and undoes it.
using MarkProgress = std::function<bool(int done, int total)>;

// "查询": makes the records the criteria find take part in the query and be marked for
// printing, and fixes the result's serial bound: the highest serial stored when it ran. Records
// stored later have higher serials and are not in the result, nor marked by it. A record without
// a barcode gets empty text (so the empty barcode criterion finds it). On the data file the
// result's records get the mark (only those that lack it are written, a step at a time over a
// long result, with progress); on the server this workstation's marks start afresh, every
// record up to the bound marked. Nothing waits for, or keeps waiting, another workstation
// that is storing records meanwhile. Returns the bound, or nothing when progress stopped it
// (nothing is changed then). A serial bound that is no whole number raises ZtError before
// anything is written.
std::optional<qint64> prepareForQuery(const QueryCriteria& criteria, const MarkProgress& progress = {});

// The select of the query window, newest serial first, over the records up to the serial bound
// upTo. The texts are trimmed and each matches the beginning of its column; both days are
// included; both serial bounds are excluded. A serial bound that is no whole number raises
// ZtError with a plain message.
// Which index leads the search depends on the criteria (and, for days only, on how many
// records fall in them), so that the first screen comes at once at any size of table; the
// records found are the same whichever leads.
BoundStatement select(const QueryCriteria& criteria, qint64 upTo = kEveryRecord);

// The same search over the records as they stand, for a reader that must not write them (the
// command line, an export): a record without a barcode is found as the window finds it after
// prepareForQuery, as one with an empty barcode. With markedOnly, only the marked records.
BoundStatement storedSelect(const QueryCriteria& criteria, bool markedOnly, qint64 upTo = kEveryRecord);

// The serials of the marked records of a result as they stand now, newest first, from the
// serial lowest up: the part of a batch the list has read.
QList<qint64> markedSerials(const QueryCriteria& criteria, qint64 upTo, qint64 lowest);

// How many records of a result below the serial below are marked now: the rest of a batch,
// counted without reading it.
qint64 markedCountBelow(const QueryCriteria& criteria, qint64 upTo, qint64 below);

// The marked records of a result below the serial below, newest first, at most limit of them:
// one page of a batch, read after the last serial of the page before.
BoundStatement markedRecordsBelow(const QueryCriteria& criteria, qint64 upTo, qint64 below, int limit);

// The select of the records with these serials (at most a few hundred), newest first; a
// serial whose record is gone finds nothing.
BoundStatement recordsBySerial(const QList<qint64>& serials);

// Of these serials, the ones whose records are gone.
QList<qint64> deletedOf(const QList<qint64>& serials);

// Whether a mark as stored counts as marked: any text but blanks. An absent mark does not.
bool isMarked(const QString& mark);

// Writes the mark (or empty text) to the records with these serial numbers, all in one go.
void setMarks(const QList<qint64>& serials, bool marked);

// Writes the mark (or empty text) to every record the criteria find up to the serial bound
// upTo, in one transaction: records stored since the query are left alone. A long result is
// written a step at a time (progress told after each); a short one in one statement. Returns
// false, with nothing changed, when progress stopped it.
bool setMarksOfResult(const QueryCriteria& criteria, qint64 upTo, bool marked,
                      const MarkProgress& progress = {});
// The one statement setMarksOfResult runs over a short result.
BoundStatement markResultStatement(const QueryCriteria& criteria, qint64 upTo, bool marked);

// The highest serial of the records, or 0 when there are none.
qint64 highestSerial();

} // namespace QueryStore
