#pragma once

#include <QIcon>

// The program's icon (a courier waybill with its red header, address lines and a barcode, and
// a parcel in front of it), drawn in code so that it needs no image plugin; the same picture
// as the icon the package installs for the desktop's menu.
namespace ProgramIcon {

QIcon icon();
// Makes it the icon of every window of the program.
void install();

} // namespace ProgramIcon
