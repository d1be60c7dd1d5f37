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
    QSettings settings(m_file, QSettings::IniFormat);
    if (!settings.isWritable())
        return false;
    settings.beginGroup(groupOf(key));
    settings.setValue(name, value);
    settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return false;
    QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

bool SettingsStore::isDamaged() const
{
    if (!QFileInfo::exists(m_file))
        return false;
    QSettings settings(m_file, QSettings::IniFormat);
    settings.allKeys(); // the file is read on the first access; only then does the status tell
    return settings.status() != QSettings::NoError;
}
