#pragma once

#include <QString>

// This copy of the program as the shared tables know it: a desk. Its id is a random text made
// once and kept in the desk's own settings file, so that two computers cloned from one image
// (same host name, same folders) are still two desks as soon as each has started once. Its
// name is what people read in the log's 计算机名 and in the list of desks connected to the
// server: the host name unless the settings give another.
namespace Desk {

// Where the id and the name are kept in the settings file.
QString settingsKey();   // "Software\Quorvel\Desk"
QString idValueName();   // "DeskId"
QString nameValueName(); // "DeskName"

// The desk's id; made and stored at the first call when the settings hold none. A settings
// file that cannot be written gives an id made from the host name, the program folder and the
// user, the same at every start.
QString id();

// The desk's readable name: the settings' name when one is set, otherwise the host name.
QString name();

// Forgets what was read, so that the next call reads the settings file again (after the
// settings or the program folder changed).
void forget();

} // namespace Desk
