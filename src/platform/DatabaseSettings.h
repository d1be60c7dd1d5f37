#pragma once

#include "Db.h"

#include <QString>

class SettingsStore;

// Which database the program uses, from the group [Database] of the settings file:
//   Engine=sqlite        the data file data/zt.db (the default, also when the group is absent)
//   Engine=postgresql    a PostgreSQL server, with Host, Port, Name and User
// No password is ever kept here; libpq finds it (~/.pgpass, PGPASSFILE, PGSERVICE) or the
// server trusts the Unix user.
namespace DatabaseSettings {

inline constexpr char16_t kGroup[] = u"Database";

struct Choice {
    bool server = false;
    Db::ServerAddress address;
    // Set when the settings name an engine the program does not know.
    QString problem;
};

Choice read(const SettingsStore& settings);
// False when the settings file cannot be written.
bool write(SettingsStore& settings, const Choice& choice);

// Connects the shared connection to what the settings choose: the data file at dataFile, or
// the server. Raises DataFileError as Db::openFile and Db::openServer do.
void open(const Choice& choice, const QString& dataFile);
inline void open(const SettingsStore& settings, const QString& dataFile)
{
    open(read(settings), dataFile);
}

} // namespace DatabaseSettings
