#pragma once

class DataGrid;

// The selection marks of a query result as the user changes them: each change is written to
// the records at once and the grid shows it at once, its current row and scroll position kept.
// A result not yet opened, or empty, is left alone.
namespace ResultMarks {

// "当前选中" / "当前取消": marks or unmarks the current row.
void setCurrent(DataGrid& grid, bool marked);

// A double click on the grid: an unmarked current row (blank or absent mark) gets the mark,
// a marked one loses it.
void toggleCurrent(DataGrid& grid);

// "全部选中" / "全部取消": marks or unmarks every row of the result; the last row is the
// current one afterwards.
void setAll(DataGrid& grid, bool marked);

// Whether a row of the result is marked.
bool isMarked(const DataGrid& grid, int row);

} // namespace ResultMarks
