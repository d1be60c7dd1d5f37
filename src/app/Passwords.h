#pragma once

#include <QString>

class SettingsStore;

// The two operators' passwords in the settings store. They are kept as salted PBKDF2 hashes
// under the value names "UsePassWord0" (administrator) and "UsePassWord1" (second operator);
// a value an older copy stored in the clear is still accepted, and hashed anew after the next
// login. The defaults (9817 and 9953) are built in; the installation may keep its own under
// a key of their own. Whenever the settings hold no usable value for a slot (file missing or
// damaged, key or value absent, empty, or a hash that cannot be right) the default is in force.
namespace Passwords {

enum Slot { Admin = 0, Operator = 1 };

QString key();        // "Software\Quorvel\PassWord\lumtab"
QString defaultKey(); // where the installation keeps its default passwords
QString valueName(Slot slot);
// Beside the administrator's hash: a fingerprint of the hash while it is the default password,
// so the login window knows to fill the default in without deriving a key first.
QString defaultMarkName();

// The administrator as the operator lists name him.
QString adminName();

struct Pair {
    QString admin;
    QString operatorPassword;
};

// The built-in default passwords, in the clear.
Pair builtInDefaults();
// The default passwords in force: the installation's where usable, else the built-in ones.
Pair defaults(const SettingsStore& store);
// What is in force at start, slot by slot: the stored value when usable, else the default.
Pair load(const SettingsStore& store);
// Whether a stored value can be a password: a clear text that is not blank, or a hash that is
// well formed, with a salt and key of the lengths the program writes and a work factor in the
// sane range around the ones it writes.
bool usable(const QString& stored);
// True when a password value is present in the settings but cannot be used.
bool hasDamagedValue(const SettingsStore& store);

// Whether the administrator's password in force is the default one. Never derives a key: a
// clear value is compared, a hash is known by the mark stored beside it.
bool defaultInForce(const SettingsStore& store, const QString& adminInForce);

// The stored form of a password: "pbkdf2-sha256$iterations$salt$hash".
QString hash(const QString& password);
bool isHashed(const QString& stored);
// A clear value of an older copy, or a hash made with less work than new hashes get.
bool needsRehash(const QString& stored);
// Whether typed is the password kept as stored (a hash, or clear text from an older copy).
// A hash with a work factor outside the sane range never matches and is never run.
bool matches(const QString& stored, const QString& typed);

// The password a slot takes from what was typed: the administrator's without the blanks before
// and after it, the second operator's exactly as typed. The login, the change check and the
// stored new password all go through it, so a password is always kept as the login reads it.
QString asEntered(Slot slot, const QString& typed);

// Login and change checks: whether typed, taken as the slot takes it, is the stored password.
bool check(Slot slot, const QString& stored, const QString& typed);
Slot slotFor(const QString& operatorName);

// Stores a new password, taken as the slot takes it (asEntered) and hashed, in the slot's
// value. The stored form comes back in storedForm; false when the store could not be written
// (nothing changed then).
bool write(SettingsStore& store, Slot slot, const QString& typed, QString* storedForm);

// After a successful login with typed: a stored value that needs it is hashed anew with
// today's work factor, and the default mark is set when the administrator's hash is the
// default. Returns the stored form in force afterwards (unchanged when nothing could be
// written or the default was in force).
QString afterLogin(SettingsStore& store, Slot slot, const QString& stored, const QString& typed);

} // namespace Passwords
