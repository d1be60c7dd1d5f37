#include "SettingsStore.h"

#include "ProgramFolder.h"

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
    return settings.value(name).toString();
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
    return settings.status() == QSettings::NoError;
}
