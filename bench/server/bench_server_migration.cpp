// 迁移到服务器 into a server that already holds many records: how long the copy takes, and how
// long another workstation's save waits meanwhile. The data file's records all have serials
// the server has taken by other records, so every one is compared and gets a new serial (the
// slowest case).
//
//   bench_server_migration [server records] [data file records]   (default 1000000 and 1000)

#include "ProgramFolder.h"
#include "Schema.h"
#include "ServerBench.h"
#include "ServerMigration.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList arguments = application.arguments();
    const Db::ServerAddress server = ServerBench::serverFromArguments(arguments, u"zt_bench_migration"_s);
    const int serverRecords = arguments.size() > 1 ? arguments.at(1).toInt() : 1000000;
    const int fileRecords = arguments.size() > 2 ? arguments.at(2).toInt() : 1000;
    if (server.host.isEmpty()) {
        std::fprintf(stderr, "no server: give --host and --user or run bench/server-load.sh\n");
        return 2;
    }
    if (!ServerBench::createDatabase(server))
        return 1;
    QTemporaryDir folder;
    const QString dataFile = folder.filePath(u"zt.db"_s);
    // A program folder of its own for the run: the desk's settings (its id and name, read at
    // connect) are kept there, not in the user's folders.
    qputenv(ProgramFolder::kOverrideVariable, folder.filePath(u"program"_s).toUtf8());
    if (!ServerBench::makeProgramFolder(folder.filePath(u"program"_s), server))
        return 1;
    try {
        QElapsedTimer clock;
        clock.start();
        Db::openServer(server);
        // Writing the million records is one statement, longer than a desk's statements may run.
        Db::execStatement(u"SET statement_timeout = 0"_s);
        Db::execStatement(
            ServerBench::recordsStatement(true, serverRecords, QDate(2024, 1, 1), QDate(2026, 3, 1)));
        Db::execStatement(u"analyze kddinfo"_s);
        say(u"server: %1 records written in %2 s"_s.arg(serverRecords)
                .arg(ServerBench::ms(clock) / 1000, 0, 'f', 1));
        {
            Db::OwnConnection file(u"bench-file"_s, dataFile);
            for (const QString& statement : Schema::statements())
                file.execStatement(statement);
            file.execStatement(
                ServerBench::recordsStatement(false, fileRecords, QDate(2026, 2, 1), QDate(2026, 3, 1)));
        }

        // Another workstation saves a record every 50 rows copied, on a connection of its own,
        // with a statement timeout so that a save held up by the migration shows as an error
        // rather than a wait for ever (the migration runs in this thread).
        Db::OwnConnection desk(u"bench-desk"_s, server);
        desk.execStatement(u"SET statement_timeout = 5000"_s);
        QSqlQuery save = desk.prepare(u"insert into kddinfo (A16, A12) values (?, ?)"_s);
        QList<double> waits;
        int failedSaves = 0;
        ServerMigration migration(dataFile, server);
        clock.start();
        const bool done = migration.run([&](int row, const QString&) {
            if (row % 50 == 0) {
                QElapsedTimer saveClock;
                saveClock.start();
                try {
                    Db::run(save, {u"另一台电脑"_s, u"2026-03-01"_s});
                } catch (const ZtError&) {
                    ++failedSaves;
                }
                waits << ServerBench::ms(saveClock);
            }
            return true;
        });
        const double seconds = ServerBench::ms(clock) / 1000;
        std::sort(waits.begin(), waits.end());
        const ServerMigration::Count count = migration.count(u"kddinfo"_s);
        say(u"migration of %1 records into %2: %3 s, %4 copied (%5 under new serials), %6 left out"_s
                .arg(fileRecords)
                .arg(serverRecords)
                .arg(seconds, 0, 'f', 2)
                .arg(count.copied)
                .arg(count.renumbered)
                .arg(count.skipped));
        if (!waits.isEmpty())
            say(u"another workstation's save meanwhile: %1 saves, p50 %2 ms, max %3 ms, %4 failed"_s
                    .arg(waits.size())
                    .arg(waits.at(waits.size() / 2), 0, 'f', 1)
                    .arg(waits.last(), 0, 'f', 1)
                    .arg(failedSaves));
        return done && failedSaves == 0 && count.copied == fileRecords ? 0 : 1;
    } catch (const ZtError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
}
