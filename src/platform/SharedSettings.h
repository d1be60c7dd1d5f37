#pragma once

#include "SettingsStore.h"

// The settings of a desk where some keys are the shop's rather than the desk's: on the server
// engine the values of those keys live in the database (table sharedsettings), the same for
// every desk that reaches it; on the data file, and for every other key, they stay in the
// desk's settings file.
//
// Until the server holds any value of a shared key, the desk's own file still answers for it,
// so that moving to the server does not bring back a default; the first value written there
// takes the file's other values of the key along, and from then on the server alone answers.
class SharedSettings : public SettingsStore {
public:
    explicit SharedSettings(QStringList sharedKeys);
    SharedSettings(QString iniFile, QStringList sharedKeys);

    bool keyExists(const QString& key) const override;
    // Raises ZtError when the server cannot be read (a value cannot be guessed then).
    QString read(const QString& key, const QString& name) const override;
    bool contains(const QString& key, const QString& name) const override;
    // False when the server refuses the value (nothing has changed then).
    bool write(const QString& key, const QString& name, const QString& value) override;

private:
    bool onServer(const QString& key) const;

    QStringList m_sharedKeys;
};
