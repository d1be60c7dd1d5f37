/*
 * Keeps the keys named at construction in the server's sharedsettings table when the program runs
 * on the server, and in the INI file otherwise; every override asks onServer() first. Reads prefer
 * the server's rows and fall back to the local file only while the server holds no row for the
 * key. The first write of a key also copies that key's other local values up in the same
 * transaction, so a later read from the server does not lose them.
 */
#include "SharedSettings.h"

#include "Db.h"

#include <QHash>
#include <QSqlQuery>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The values the server holds for a key, or nothing when it holds none.
std::optional<QHash<QString, QString>> serverValues(const QString& key)
{
    Db::ensureOpen();
    // Queried afresh on every call; nothing is cached.
    QSqlQuery query = Db::exec(u"select name, value from sharedsettings where key = ?"_s, {key});
    QHash<QString, QString> values;
    bool any = false;
    while (query.next()) {
        any = true;
        values.insert(query.value(0).toString(), query.value(1).toString());
    }
    // A key with no rows gives nothing, which callers treat differently from an empty set of
    // values.
    if (!any)
        return std::nullopt;
    return values;
}

void storeOnServer(const QString& key, const QString& name, const QString& value)
{
    Db::exec(u"insert into sharedsettings (key, name, value) values (?, ?, ?) "
             "on conflict (key, name) do update set value = excluded.value"_s,
             {key, name, value});
}

} // namespace

SharedSettings::SharedSettings(QStringList sharedKeys) : m_sharedKeys(std::move(sharedKeys)) {}

SharedSettings::SharedSettings(QString iniFile, QStringList sharedKeys)
    : SettingsStore(std::move(iniFile)), m_sharedKeys(std::move(sharedKeys))
{
}

bool SharedSettings::onServer(const QString& key) const
{
    return Db::onServer() && m_sharedKeys.contains(key);
}

bool SharedSettings::keyExists(const QString& key) const
{
    if (!onServer(key))
        return SettingsStore::keyExists(key);
    return serverValues(key).has_value() || SettingsStore::keyExists(key);
}

QString SharedSettings::read(const QString& key, const QString& name) const
{
    if (!onServer(key))
        return SettingsStore::read(key, name);
    const std::optional<QHash<QString, QString>> values = serverValues(key);
    // Once the server holds any row for the key, the local file is ignored and a missing name
    // reads as empty.
    return values ? values->value(name) : SettingsStore::read(key, name);
}

bool SharedSettings::contains(const QString& key, const QString& name) const
{
    if (!onServer(key))
        return SettingsStore::contains(key, name);
    const std::optional<QHash<QString, QString>> values = serverValues(key);
    return values ? values->contains(name) : SettingsStore::contains(key, name);
}

bool SharedSettings::write(const QString& key, const QString& name, const QString& value)
{
    if (!onServer(key))
        return SettingsStore::write(key, name, value);
    try {
        Db::ensureOpen();
        Db::Transaction transaction;
        // Two desks writing the first value at once: one takes the key, the other waits.
        Db::exec(u"select pg_advisory_xact_lock(hashtext(?))"_s, {u"sharedsettings "_s + key});
        if (!serverValues(key)) {
            for (const QString& other : names(key)) {
                if (other != name)
                    storeOnServer(key, other, SettingsStore::read(key, other));
            }
        }
        storeOnServer(key, name, value);
        transaction.commit();
        return true;
    } catch (const ZtError&) {
        return false;
    }
}
