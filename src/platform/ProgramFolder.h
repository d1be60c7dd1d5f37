#pragma once

#include <QString>

// Where the program keeps its files: data/, Bmp/, jpg/, the goods file, the settings file
// and the backups. By default the folder of the executable; the environment variable
// ZT_PROGRAM_DIR moves it (the tests run every program against a temporary folder).
namespace ProgramFolder {

inline constexpr char kOverrideVariable[] = "ZT_PROGRAM_DIR";

// The folder with a trailing separator, as the program joins file names onto it.
QString path();

// path() followed by a relative name such as "data/zt.db".
QString file(const QString& relative);

} // namespace ProgramFolder
