#pragma once

#include "PrintRequest.h"

#include <QString>

#include <functional>

class DataGrid;
class LogWriter;

// Printing every marked record of a query result with one template, one after another.
namespace BatchPrinting {

// Walks the result from the first row to the last. For each marked row: makes it current,
// fills the request with its texts, the template name and the preview switch (as a single
// print does), runs openDesigner (which returns when the designer has printed or previewed the
// record and closed) and writes "快递单连续打印" to the log. Unmarked rows are passed over.
// Afterwards the last row is current. A result not yet opened, or empty, prints nothing.
// Returns how many records were handed to the designer.
int run(DataGrid& grid, PrintRequest& request, const QString& templateName, bool preview,
        const std::function<void()>& openDesigner, LogWriter& log);

} // namespace BatchPrinting
