#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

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

// Makes every record of the table take part in a query and be marked for printing: an absent
// barcode becomes empty text (so the empty barcode criterion finds it) and every record gets
// the mark. Only records that still need the change are written.
void prepareForQuery();

// The select of the query window, newest serial first. The texts are trimmed and each matches
// the beginning of its column; both days are included; both serial bounds are excluded. A
// serial bound that is no whole number raises ZtError with a plain message.
// Which index leads the search depends on the criteria (and, for days only, on how many
// records fall in them), so that the first screen comes at once at any size of table; the
// records found are the same whichever leads.
BoundStatement select(const QueryCriteria& criteria);

// The same search over the records as they stand, for a reader that must not write them (the
// command line): a record without a barcode is found as the window finds it after
// prepareForQuery, as one with an empty barcode. With markedOnly, only the marked records.
BoundStatement storedSelect(const QueryCriteria& criteria, bool markedOnly);

// Whether a mark as stored counts as marked: any text but blanks. An absent mark does not.
bool isMarked(const QString& mark);

// Writes the mark (or empty text) to the records with these serial numbers, all in one go.
void setMarks(const QList<qint64>& serials, bool marked);

// Writes the mark (or empty text) to every record the criteria find up to newestSerial, the
// newest of the result shown, in one statement: records stored since the query are left alone.
void setMarksOfResult(const QueryCriteria& criteria, qint64 newestSerial, bool marked);
// The statement setMarksOfResult runs.
BoundStatement markResultStatement(const QueryCriteria& criteria, qint64 newestSerial, bool marked);

// The highest serial of the records, or 0 when there are none.
qint64 highestSerial();

} // namespace QueryStore
