#pragma once

#include <QPixmap>
#include <QString>

class SettingsStore;

// The main window's background picture and the user's unit name, both kept in the settings
// store, with a default picture in the folder "Bmp" beside the program and a default name.
namespace Background {

QString pictureKey();  // "Software\Quorvel\lumtabbj", value "bj"
QString unitNameKey(); // "Software\Quorvel\lumtabdw", value "UseUnitName"
QString defaultUnitName();
QString defaultPicture(); // the program folder followed by "Bmp/bj.jpg"

QString readPath(const SettingsStore& store);
// The stored name unless it is blank; a name that is not blank is used as stored, cut to the
// most the title bar and the status bar can show.
QString readUnitName(const SettingsStore& store);
inline constexpr int kUnitNameShown = 1024;
// Stores a chosen picture's path; false when the store cannot be written.
bool writePath(SettingsStore& store, const QString& path);

// Reads a picture file; a missing file, one that is not a picture or one too large to show
// raises ZtError.
QPixmap load(const QString& path);

} // namespace Background
