#pragma once

#include <QString>

class DataGrid;
class LogWriter;
class QWidget;
struct QueryCriteria;

// Printing every marked record of a query result with one template, as one job.
namespace BatchPrinting {

// Prints the marked records of the result the criteria and the serial bound upTo fixed at
// "查询", as they are marked now, newest first, as one job of one page per record (or one
// preview of them all), with the progress and 取消 of a long job, and writes "快递单连续打印"
// to the log for each page printed, right after it. Which records print is decided by their
// serials, read from the store: in the part of the result the list has read, by their serials;
// below it, the marked records a page at a time as the job reaches them (each page after the
// last serial of the page before), so a result of any size starts printing at once. A
// record the list has already passed over (stored meanwhile by another workstation with a
// lower serial) is not printed; a marked one the list showed that another workstation has
// deleted since, or that goes while the job runs, is left out and counted in a note at the
// end. Afterwards the last row the list has read is current. A result not yet opened, or
// empty, prints nothing. Returns how many records were printed. Raises ZtError.
int run(QWidget* parent, DataGrid& grid, const QueryCriteria& criteria, qint64 upTo,
        const QString& templateName, bool preview, LogWriter& log);

// Of the rows the list has read and shows marked, how many records another workstation has
// deleted since.
int goneSinceShown(const DataGrid& grid);

} // namespace BatchPrinting
