#include "BatchPrinting.h"

#include "DataGrid.h"
#include "OperationLog.h"
#include "RecordPrinting.h"
#include "ResultMarks.h"

using namespace Qt::StringLiterals;

namespace BatchPrinting {

int run(DataGrid& grid, PrintRequest& request, const QString& templateName, bool preview,
        const std::function<void()>& openDesigner, LogWriter& log)
{
    if (grid.isEmpty())
        return 0;
    const int rows = grid.rowCount();
    int printed = 0;
    for (int row = 0; row < rows; ++row) {
        if (!ResultMarks::isMarked(grid, row))
            continue;
        grid.setCurrentRow(row);
        RecordPrinting::fillRequest(request, grid, row, templateName, preview);
        openDesigner();
        log.writeLog(u"快递单连续打印"_s);
        ++printed;
    }
    grid.setCurrentRow(rows - 1);
    return printed;
}

} // namespace BatchPrinting
