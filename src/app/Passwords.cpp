#include "Passwords.h"

#include "SettingsStore.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace Passwords {

namespace {
constexpr int kIterations = 20000;
constexpr int kHashBytes = 32;
const QString kScheme = u"pbkdf2-sha256"_s;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kHashBytes);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}
} // namespace

QString key()
{
    return u"Software\\Quorvel\\PassWord\\lumtab"_s;
}

QString defaultKey()
{
    return u"Software\\Quorvel\\PassWord\\default"_s;
}

QString valueName(Slot slot)
{
    return slot == Admin ? u"UsePassWord0"_s : u"UsePassWord1"_s;
}

QString adminName()
{
    return u"系统管理员"_s;
}

Pair defaults(const SettingsStore& store)
{
    return {store.read(defaultKey(), valueName(Admin)), store.read(defaultKey(), valueName(Operator))};
}

Pair load(const SettingsStore& store)
{
    Pair pair = defaults(store);
    if (store.keyExists(key()))
        pair = {store.read(key(), valueName(Admin)), store.read(key(), valueName(Operator))};
    return pair;
}

QString hash(const QString& password)
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return QStringList{kScheme, QString::number(kIterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(derive(password, salt, kIterations).toBase64())}
        .join(QLatin1Char('$'));
}

bool isHashed(const QString& stored)
{
    return stored.startsWith(kScheme + QLatin1Char('$'));
}

bool matches(const QString& stored, const QString& typed)
{
    if (!isHashed(stored))
        return stored == typed;
    const QStringList parts = stored.split(QLatin1Char('$'));
    bool numeric = false;
    const int iterations = parts.size() == 4 ? parts[1].toInt(&numeric) : 0;
    if (!numeric || iterations <= 0)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    return !expected.isEmpty() && sameBytes(derive(typed, salt, iterations), expected);
}

bool check(Slot slot, const QString& stored, const QString& typed)
{
    return matches(stored, slot == Admin ? typed.trimmed() : typed);
}

Slot slotFor(const QString& operatorName)
{
    return operatorName == adminName() ? Admin : Operator;
}

bool write(SettingsStore& store, Slot slot, const QString& password, QString* storedForm)
{
    const QString stored = hash(password);
    if (!store.write(key(), valueName(slot), stored))
        return false;
    if (storedForm)
        *storedForm = stored;
    return true;
}

} // namespace Passwords
