#include "BatchPrinting.h"

#include "DataGrid.h"
#include "RecordPrinting.h"
#include "ResultMarks.h"

using namespace Qt::StringLiterals;

namespace BatchPrinting {

int run(QWidget* parent, DataGrid& grid, const QString& templateName, bool preview, LogWriter& log)
{
    if (grid.isEmpty())
        return 0;
    const int rows = grid.rowCount();
    QList<int> marked;
    for (int row = 0; row < rows; ++row) {
        if (ResultMarks::isMarked(grid, row))
            marked << row;
    }
    grid.setCurrentRow(rows - 1);
    if (marked.isEmpty())
        return 0;
    return RecordPrinting::printRows(parent, grid, marked, templateName, preview, log, u"快递单连续打印"_s);
}

} // namespace BatchPrinting
