#pragma once

#include <QString>
#include <QStringList>

// The per-machine settings store. Keys keep their registry paths ("Software\Quorvel\lumtabbj")
// and value names; here they live in the INI file "Quorvel.ini" in the program folder (or the
// user's settings folder for an installed program), where the registry under
// HKEY_LOCAL_MACHINE would hold them on Windows.
class SettingsStore {
public:
    // The store of the running program.
    SettingsStore();
    explicit SettingsStore(QString iniFile);
    virtual ~SettingsStore() = default;
    SettingsStore(const SettingsStore&) = default;
    SettingsStore& operator=(const SettingsStore&) = default;

    QString fileName() const { return m_file; }

    // Opening a key without creating it: true when the key holds at least one value.
    virtual bool keyExists(const QString& key) const;
    // A value of a key; a missing value reads as an empty text. A value written by hand with
    // a comma ("北京,上海") is one text, not a list.
    virtual QString read(const QString& key, const QString& name) const;
    virtual bool contains(const QString& key, const QString& name) const;
    // The names of the values a key holds.
    QStringList names(const QString& key) const;
    // Opens the key, creating it if missing, and writes the value. False when the store
    // cannot be written (a read-only file or folder): then nothing has changed. The file is
    // written anew (comments in it are dropped) and readable by its owner only, since it holds
    // the password hashes.
    virtual bool write(const QString& key, const QString& name, const QString& value);

    // True when the file exists but cannot be read as settings (damaged or unreadable).
    bool isDamaged() const;

private:
    QString m_file;
};
