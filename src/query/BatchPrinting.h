#pragma once

#include <QString>

class DataGrid;
class LogWriter;
class QWidget;

// Printing every marked record of a query result with one template, as one job.
namespace BatchPrinting {

// Prints the marked rows as the result shows them (newest first) as one job of one page per
// record (or one preview of them all), with the progress and 取消 of a long job, and writes
// "快递单连续打印" to the log for each page printed, right after it. Unmarked rows are passed
// over. Afterwards the last row is current. A result not yet opened, or empty, prints
// nothing. Returns how many records were printed. Raises ZtError.
int run(QWidget* parent, DataGrid& grid, const QString& templateName, bool preview, LogWriter& log);

} // namespace BatchPrinting
