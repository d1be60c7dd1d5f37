#pragma once

#include "DataGrid.h"

#include <QList>

class QMenu;

// What the record lists of the entry and query windows share.
namespace RecordList {

// The columns a record list shows, serial first.
QList<GridColumn> columns();

// Opens a record list's menu where the "打印" button opens it: a little left of and above the
// middle of the screen, whatever the button's place.
void popUpAtMenuPoint(QMenu* menu);

} // namespace RecordList
