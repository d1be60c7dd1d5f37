// Why a connection to the database server failed, in the user's words.
#pragma once

#include "Db.h"

#include <QString>

namespace ServerProblems {

// What is wrong, in Chinese, for the failures a shop can mend itself (a wrong database or
// user name, a password file that libpq will not read or that lacks the line, a server that is
// not running or not reachable, a refused login), each with where to mend it; empty when the
// server's text is none of these. serverText is the server's or libpq's own reason.
QString explain(const Db::ServerAddress& address, const QString& serverText);

// The password file libpq reads: PGPASSFILE, else ~/.pgpass.
QString passwordFile();

} // namespace ServerProblems
