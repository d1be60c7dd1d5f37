#include "Desk.h"

#include "ProgramFolder.h"
#include "SettingsStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QHash>
#include <QSysInfo>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace Desk {

namespace {

struct Identity {
    QString id;
    QString name;
};

// What was read, per settings file: the tests move the program folder, and with it the desk.
QHash<QString, Identity>& known()
{
    static QHash<QString, Identity> identities;
    return identities;
}

// The id of a desk whose settings cannot keep one: the same for one folder and user.
QString steadyId()
{
    const QByteArray place =
        (QSysInfo::machineHostName() + u'\n' + ProgramFolder::path() + u'\n' + QDir::homePath()).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(place, QCryptographicHash::Sha256).toHex().left(32));
}

const Identity& identity()
{
    SettingsStore settings;
    auto found = known().constFind(settings.fileName());
    if (found != known().constEnd())
        return *found;
    Identity desk;
    desk.id = settings.read(settingsKey(), idValueName()).trimmed();
    if (desk.id.isEmpty()) {
        const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // A damaged file is not written over: what it still holds would be lost.
        const bool kept = !settings.isDamaged() && settings.write(settingsKey(), idValueName(), made);
        desk.id = kept ? made : steadyId();
    }
    desk.name = settings.read(settingsKey(), nameValueName()).trimmed();
    if (desk.name.isEmpty())
        desk.name = QSysInfo::machineHostName();
    return *known().insert(settings.fileName(), desk);
}

} // namespace

QString settingsKey()
{
    return u"Software\\Quorvel\\Desk"_s;
}

QString idValueName()
{
    return u"DeskId"_s;
}

QString nameValueName()
{
    return u"DeskName"_s;
}

QString id()
{
    return identity().id;
}

QString name()
{
    return identity().name;
}

void forget()
{
    known().clear();
}

} // namespace Desk
