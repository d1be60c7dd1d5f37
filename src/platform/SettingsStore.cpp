#include "SettingsStore.h"

#include "ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {
QString groupOf(const QString& key)
{
    QString group = key;
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (group.startsWith(QLatin1Char('/')))
        group.remove(0, 1);
    return group;
}
} // namespace

SettingsStore::SettingsStore() : m_file(ProgramFolder::settingsFile()) {}

SettingsStore::SettingsStore(QString iniFile) : m_file(std::move(iniFile)) {}

bool SettingsStore::keyExists(const QString& key) const
{
    QSettings settings(m_file, QSettings::IniFormat);
    settings.beginGroup(groupOf(key));
    return !settings.childKeys().isEmpty();
}

QString SettingsStore::read(const QString& key, const QString& name) const
{
    QSettings settings(m_file, QSettings::IniFormat);
    settings.beginGroup(groupOf(key));
    const QVariant value = settings.value(name);
    // The INI reader splits an unquoted value at its commas; the settings hold no lists.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

QStringList SettingsStore::names(const QString& key) const
{
    QSettings settings(m_file, QSettings::IniFormat);
    settings.beginGroup(groupOf(key));
    return settings.childKeys();
}

bool SettingsStore::contains(const QString& key, const QString& name) const
{
    QSettings settings(m_file, QSettings::IniFormat);
    settings.beginGroup(groupOf(key));
    return settings.contains(name);
}

bool SettingsStore::write(const QString& key, const QString& name, const QString& value)
{
    // The file holds the password hashes, so it is the owner's alone before anything is written
    // to it: a missing file is made empty with that mode first, a file others may read loses
    // their rights first. The settings are written to a new file that takes the existing
    // file's mode and is renamed over it, so no copy of the new values is ever readable by
    // others, not even for a moment.
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFileInfo info(m_file);
    const bool created = !info.exists();
    if (created) {
        QFile file(m_file);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            return false;
        file.close();
    } else if (!info.isFile()) {
        return false;
    } else if ((info.permissions() & others) != 0 && !QFile::setPermissions(m_file, ownerOnly)) {
        return false;
    }
    bool written = false;
    {
        QSettings settings(m_file, QSettings::IniFormat);
        if (settings.isWritable()) {
            settings.beginGroup(groupOf(key));
            settings.setValue(name, value);
            settings.endGroup();
            settings.sync();
            written = settings.status() == QSettings::NoError;
        }
    }
    // Nothing changed: the empty file made above goes again.
    if (!written && created)
        QFile::remove(m_file);
    return written;
}

bool SettingsStore::isDamaged() const
{
    if (!QFileInfo::exists(m_file))
        return false;
    QSettings settings(m_file, QSettings::IniFormat);
    settings.allKeys(); // the file is read on the first access; only then does the status tell
    return settings.status() != QSettings::NoError;
}
