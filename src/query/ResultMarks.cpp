/*
 * Carries out the user's mark changes on a result grid. Each change is first written through
 * QueryStore and only then shown in the rows, so a ZtError leaves the grid as it was. A single-row
 * change takes its record from the row's A00 text. setAll works over the whole result and reports
 * through the callback that progressProgress builds.
 */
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

void setAll(DataGrid& grid, const QueryCriteria& shownCriteria, qint64 upTo, bool marked)
{
    if (grid.isEmpty())
        return;
    std::unique_ptr<Dialogs::Progress> window;
    const QString caption = marked ? u"全部选中"_s : u"全部取消"_s;
    // The rows show the new mark only when the change went through; a stopped change leaves them
    // untouched.
    if (QueryStore::setMarksOfResult(shownCriteria, upTo, marked,
                                     progressWindow(grid.window(), caption, window)))
        grid.showValueInEveryRow(kMarkField, markText(marked));
}

QueryStore::MarkProgress progressWindow(QWidget* parent, const QString& caption,
                                        std::unique_ptr<Dialogs::Progress>& window)
{
    // Window is captured by reference, so the caller's unique_ptr must outlive every call. A
    // one-step change never opens a window, and with no window the change always goes on.
    return [parent, caption, &window](int done, int total) {
        if (!window && total > 1)
            window = dialogs().progress(parent, caption, total);
        return !window || window->advance(done, u"正在写入选中标记 %1 / %2"_s.arg(done).arg(total));
    };
}

} // namespace ResultMarks
