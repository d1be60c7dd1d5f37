#include "ResultMarks.h"

#include "DataGrid.h"
#include "QueryStore.h"

using namespace Qt::StringLiterals;

namespace ResultMarks {

namespace {

const QString kSerialField = u"A00"_s;
const QString kMarkField = u"A20"_s;

QString markText(bool marked)
{
    return marked ? QString::fromUtf16(QueryStore::kMark) : u""_s;
}

// Writes the mark of one row's record and shows it in that row.
void write(DataGrid& grid, int row, bool marked)
{
    QueryStore::setMarks({grid.text(row, kSerialField).toLongLong()}, marked);
    grid.showValue(row, kMarkField, markText(marked));
}

} // namespace

bool isMarked(const DataGrid& grid, int row)
{
    return QueryStore::isMarked(grid.text(row, kMarkField));
}

void setCurrent(DataGrid& grid, bool marked)
{
    if (grid.isEmpty())
        return;
    write(grid, grid.currentRow(), marked);
}

void toggleCurrent(DataGrid& grid)
{
    if (grid.isEmpty())
        return;
    const int row = grid.currentRow();
    write(grid, row, !isMarked(grid, row));
}

void setAll(DataGrid& grid, const QueryCriteria& shownCriteria, bool marked)
{
    if (grid.isEmpty())
        return;
    // The first row holds the newest serial of the result: records stored since are not in it.
    QueryStore::setMarksOfResult(shownCriteria, grid.text(0, kSerialField).toLongLong(), marked);
    grid.showValueInEveryRow(kMarkField, markText(marked));
}

} // namespace ResultMarks
