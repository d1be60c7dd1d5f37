#pragma once

#include <QString>
#include <QStringList>

// SQLite's quick check of every page of the data file, apart from opening it. At 1,000,000
// records it reads some 370 MB, so the window program runs it while the login window is up
// instead of before it; no command runs until it has passed.
namespace PageCheck {

// While deferred, Db::openFile leaves the check of the pages out (the tables and their
// columns are still checked); whoever defers it runs problems() before the file is used.
void setDeferred(bool deferred);
bool deferred();

// Runs the quick check on a read-only connection of its own, so that it may run on another
// thread while the shared connection serves the windows: empty when every page is sound,
// else what SQLite found (the first five problems), or why the file could not be read.
QStringList problems(const QString& path);

} // namespace PageCheck
