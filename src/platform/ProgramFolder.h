#pragma once

#include <QString>

// Where the program keeps its files: data/, Bmp/, jpg/, the goods file, the settings file
// and the backups.
//
// A program folder that can be written and holds data/zt.db (a build, a portable copy) keeps
// everything beside the executable. An installed program cannot write beside itself, so it
// keeps each user's files in that user's folders instead: ~/.local/share/kddprint/ for the
// data and ~/.config/kddprint/ for the settings file, filled from the delivered files
// (../share/kddprint/ from the executable) at the first start. The environment variable
// ZT_PROGRAM_DIR names a program folder that is always used as it is (the tests run every
// program against a temporary folder through it).
namespace ProgramFolder {

inline constexpr char kOverrideVariable[] = "ZT_PROGRAM_DIR";

// The folder name under the user's data and settings folders and under the installed share/.
inline constexpr char16_t kInstalledName[] = u"kddprint";

// The settings file's name, in the program folder or the user's settings folder.
inline constexpr char16_t kSettingsFileName[] = u"Quorvel.ini";

// Where the files are kept, as chosen for one executable folder.
struct Layout {
    // data/, Bmp/, jpg/, the goods file, the backups; with a trailing separator.
    QString folder;
    QString settingsFile;
    // True when the files live in the user's folders rather than beside the executable.
    bool userFolders = false;
    // Where the delivered files are copied from at a first start (empty beside the executable).
    QString deliveredFolder;
};

// The choice for an executable in executableFolder: beside it when that folder is writable and
// holds data/zt.db, otherwise the user's folders (read from XDG_DATA_HOME and XDG_CONFIG_HOME
// through QStandardPaths). ZT_PROGRAM_DIR, when set, wins over both.
Layout choose(const QString& executableFolder);

// Copies every delivered file that the user's folders lack (the settings file into the
// settings folder, the rest into the data folder). A file already there is never replaced.
// False with a message when a copy fails.
bool copyDelivered(const Layout& layout, QString* error = nullptr);

// The layout of the running program; the first call for a layout in the user's folders
// copies the delivered files there.
Layout current();

// The folder with a trailing separator, as the program joins file names onto it.
QString path();

// path() followed by a relative name such as "data/zt.db".
QString file(const QString& relative);

// The settings file of the running program.
QString settingsFile();

} // namespace ProgramFolder
