/*
 * Reads the [Database] group into a Choice, writes a Choice back, and connects the shared
 * connection to what it chooses. An engine value that is neither empty, sqlite nor a server name
 * does not fail the read: it is kept as the Choice's problem, and open() raises it before
 * connecting.
 */
#include "DatabaseSettings.h"

#include "SettingsStore.h"

using namespace Qt::StringLiterals;

namespace DatabaseSettings {

namespace {
const QString kEngine = u"Engine"_s;
const QString kHost = u"Host"_s;
const QString kPort = u"Port"_s;
const QString kName = u"Name"_s;
const QString kUser = u"User"_s;
const QString kFileEngine = u"sqlite"_s;
const QString kServerEngine = u"postgresql"_s;
} // namespace

Choice read(const SettingsStore& settings)
{
    const QString group = QString::fromUtf16(kGroup);
    Choice choice;
    // Trimmed and lower-cased first, so " PostgreSQL " picks the server.
    const QString engine = settings.read(group, kEngine).trimmed().toLower();
    if (engine == kServerEngine || engine == u"postgres"_s) {
        choice.server = true;
    } else if (!engine.isEmpty() && engine != kFileEngine) {
        choice.problem = u"设置文件中 [Database] Engine=%1 无效，应为 sqlite 或 postgresql。"_s.arg(engine);
    }
    choice.address.host = settings.read(group, kHost).trimmed();
    // An empty or non-numeric port gives 0; write() stores 0 back as an empty value.
    choice.address.port = settings.read(group, kPort).trimmed().toInt();
    choice.address.name = settings.read(group, kName).trimmed();
    choice.address.user = settings.read(group, kUser).trimmed();
    return choice;
}

bool write(SettingsStore& settings, const Choice& choice)
{
    const QString group = QString::fromUtf16(kGroup);
    // The && chain stops at the first failed write, leaving the later keys as they were.
    return settings.write(group, kEngine, choice.server ? kServerEngine : kFileEngine) &&
           settings.write(group, kHost, choice.address.host) &&
           settings.write(group, kPort,
                          choice.address.port > 0 ? QString::number(choice.address.port) : QString()) &&
           settings.write(group, kName, choice.address.name) &&
           settings.write(group, kUser, choice.address.user);
}

void open(const Choice& choice, const QString& dataFile)
{
    // Checked before the engine, so an unknown engine never opens the data file.
    if (!choice.problem.isEmpty())
        throw DataFileError(DataFileError::Kind::Unusable, choice.problem);
    if (choice.server)
        Db::openServer(choice.address);
    else
        Db::openFile(dataFile);
}

} // namespace DatabaseSettings
