#include "ResultMarks.h"

#include "DataGrid.h"
#include "QueryStore.h"

#include <QScrollBar>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace ResultMarks {

namespace {

// The model column of a field of the result, or -1.
int column(const DataGrid& grid, const QString& field)
{
    return grid.gridModel()->record().indexOf(field);
}

qint64 serial(const DataGrid& grid, int row)
{
    const GridModel* model = grid.gridModel();
    return model->data(model->index(row, column(grid, u"A00"_s))).toLongLong();
}

// Writes the marks, then shows the result again from the table with the same rows on screen
// and current as before (or the row given).
void write(DataGrid& grid, const QList<qint64>& serials, bool marked, int currentAfter)
{
    QueryStore::setMarks(serials, marked);
    const int scrolled = grid.verticalScrollBar()->value();
    grid.refresh();
    grid.setCurrentRow(currentAfter);
    grid.verticalScrollBar()->setValue(scrolled);
    grid.scrollTo(grid.currentIndex());
}

} // namespace

bool isMarked(const DataGrid& grid, int row)
{
    const GridModel* model = grid.gridModel();
    return QueryStore::isMarked(model->data(model->index(row, column(grid, u"A20"_s))).toString());
}

void setCurrent(DataGrid& grid, bool marked)
{
    if (grid.isEmpty())
        return;
    const int row = grid.currentRow();
    write(grid, {serial(grid, row)}, marked, row);
}

void toggleCurrent(DataGrid& grid)
{
    if (grid.isEmpty())
        return;
    const int row = grid.currentRow();
    write(grid, {serial(grid, row)}, !isMarked(grid, row), row);
}

void setAll(DataGrid& grid, bool marked)
{
    if (grid.isEmpty())
        return;
    const int rows = grid.rowCount();
    QList<qint64> serials;
    serials.reserve(rows);
    for (int row = 0; row < rows; ++row)
        serials << serial(grid, row);
    write(grid, serials, marked, rows - 1);
}

} // namespace ResultMarks
