#pragma once

#include "Dialogs.h"
#include "QueryStore.h"

#include <memory>

class DataGrid;
class QWidget;

// The selection marks of a query result as the user changes them: each change is written to
// the records at once and shown in the grid's rows as they stand, without running the query
// again, so the current row stays on the same record and the rows on screen stay where they
// are. A result not yet opened, or empty, is left alone.
namespace ResultMarks {

// "当前选中" / "当前取消": marks or unmarks the current row.
void setCurrent(DataGrid& grid, bool marked);

// A double click on the grid: an unmarked current row (blank or absent mark) gets the mark,
// a marked one loses it.
void toggleCurrent(DataGrid& grid);

// "全部选中" / "全部取消": marks or unmarks every record of the result, which the criteria
// found up to the serial bound upTo, in one transaction: one statement over a short result; a
// long one a step at a time with a progress window whose 取消 leaves every mark as it was. The
// rows are read again only as they come on screen.
void setAll(DataGrid& grid, const QueryCriteria& shownCriteria, qint64 upTo, bool marked);

// The progress of a long change of marks: a progress window with 取消, captioned caption,
// shown from the first report of more than one step on and kept in window.
QueryStore::MarkProgress progressWindow(QWidget* parent, const QString& caption,
                                        std::unique_ptr<Dialogs::Progress>& window);

// Whether a row of the result is marked.
bool isMarked(const DataGrid& grid, int row);

} // namespace ResultMarks
