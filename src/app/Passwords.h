#pragma once

#include <QString>

class SettingsStore;

// The two operators' passwords in the settings store. They are kept as salted PBKDF2 hashes
// under the value names "UsePassWord0" (administrator) and "UsePassWord1" (second operator);
// a value an older copy stored in the clear is still accepted. The defaults a fresh
// installation starts with are settings too, under their own key.
namespace Passwords {

enum Slot { Admin = 0, Operator = 1 };

QString key();        // "Software\Quorvel\PassWord\lumtab"
QString defaultKey(); // where the installation keeps the default passwords
QString valueName(Slot slot);

// The administrator as the operator lists name him.
QString adminName();

struct Pair {
    QString admin;
    QString operatorPassword;
};

// The default passwords of the installation, in the clear.
Pair defaults(const SettingsStore& store);
// What is in force at start: the defaults, replaced by both stored values whenever the key
// exists (a missing value then reads as an empty text).
Pair load(const SettingsStore& store);

// The stored form of a password: "pbkdf2-sha256$iterations$salt$hash".
QString hash(const QString& password);
bool isHashed(const QString& stored);
// Whether typed is the password kept as stored (a hash, or clear text from an older copy).
bool matches(const QString& stored, const QString& typed);

// Login and change checks compare the administrator's typed text trimmed, the second
// operator's exactly as typed.
bool check(Slot slot, const QString& stored, const QString& typed);
Slot slotFor(const QString& operatorName);

// Stores a new password, hashed, in the slot's value. The stored form comes back in
// storedForm; false when the store could not be written (nothing changed then).
bool write(SettingsStore& store, Slot slot, const QString& password, QString* storedForm);

} // namespace Passwords
