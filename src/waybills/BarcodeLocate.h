#pragma once

#include <QString>

class DataGrid;
class QWidget;

// Finding a record in a list of waybill records by the first characters of its barcode (A19).
// The entry window and the query window use it on their own lists.
namespace BarcodeLocate {

// The first row, in list order, whose barcode begins with prefix (letters compared without
// regard to ASCII case, as the data file compares them); an empty prefix looks for the first
// row whose barcode is empty. -1 when no row matches.
int findRow(DataGrid& grid, const QString& prefix);

// "条型码定位查询": asks for the barcode with the input box "定位查询" (Cancel answers empty
// text) and makes the row found current, scrolling to it. When nothing matches the current row
// stays and nothing is said. An unopened or empty list asks nothing.
void locate(QWidget* parent, DataGrid& grid);

} // namespace BarcodeLocate
