#pragma once

struct QueryCriteria;
class DataGrid;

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
// found: one statement over the table, with the rows read again only as they come on screen.
void setAll(DataGrid& grid, const QueryCriteria& shownCriteria, bool marked);

// Whether a row of the result is marked.
bool isMarked(const DataGrid& grid, int row);

} // namespace ResultMarks
