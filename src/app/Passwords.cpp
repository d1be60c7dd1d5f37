#include "Passwords.h"

#include "Db.h"
#include "SettingsStore.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace Passwords {

namespace {
// Today's guidance for PBKDF2 with SHA-256 (OWASP).
constexpr int kIterations = 600000;
// The program has written 20,000 rounds (older copies) and 600,000; a stored work factor
// outside a sane range around those is damage, not a setting: ten million rounds would
// freeze the login for seconds, and a handful would be no protection.
constexpr int kFewestIterations = 10000;
constexpr int kMostIterations = 2 * kIterations;
// Every hash the program writes has a salt of 16 bytes and a key of 32: a value of another
// length was cut short or changed, and no password could ever match it.
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
const QString kScheme = u"pbkdf2-sha256"_s;

struct StoredHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// The parts of a stored hash, when it is well formed and its work factor is sane.
std::optional<StoredHash> parse(const QString& stored)
{
    if (!isHashed(stored))
        return std::nullopt;
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4)
        return std::nullopt;
    bool numeric = false;
    const int iterations = parts[1].toInt(&numeric);
    if (!numeric || iterations < kFewestIterations || iterations > kMostIterations)
        return std::nullopt;
    const auto decoded = [](const QString& text) {
        return QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    };
    const QByteArray::FromBase64Result salt = decoded(parts[2]);
    const QByteArray::FromBase64Result hash = decoded(parts[3]);
    if (!salt || !hash || salt.decoded.size() != kSaltBytes || hash.decoded.size() != kHashBytes)
        return std::nullopt;
    return StoredHash{iterations, salt.decoded, hash.decoded};
}

// PBKDF2 with HMAC-SHA-256 through OpenSSL's own implementation: the 600,000 rounds take a
// fraction of a second there, where a generic one keeps the clerk waiting at every login.
QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray key(kHashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), int(key.size()),
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw ZtError(u"无法计算密码的校验值。"_s);
    return key;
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

// A cheap fingerprint of a stored hash, kept as the default mark.
QString fingerprint(const QString& stored)
{
    return QString::fromLatin1(QCryptographicHash::hash(stored.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString usableOr(const QString& stored, const QString& fallback)
{
    return usable(stored) ? stored : fallback;
}

void markDefault(SettingsStore& store, const QString& stored, const QString& password)
{
    const bool isDefault = password == defaults(store).admin;
    store.write(key(), defaultMarkName(), isDefault ? fingerprint(stored) : QString());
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

QString defaultMarkName()
{
    return u"DefaultMark0"_s;
}

QString adminName()
{
    return u"系统管理员"_s;
}

Pair builtInDefaults()
{
    return {u"9817"_s, u"9953"_s};
}

Pair defaults(const SettingsStore& store)
{
    const Pair builtIn = builtInDefaults();
    return {usableOr(store.read(defaultKey(), valueName(Admin)), builtIn.admin),
            usableOr(store.read(defaultKey(), valueName(Operator)), builtIn.operatorPassword)};
}

Pair load(const SettingsStore& store)
{
    const Pair fallback = defaults(store);
    return {usableOr(store.read(key(), valueName(Admin)), fallback.admin),
            usableOr(store.read(key(), valueName(Operator)), fallback.operatorPassword)};
}

bool usable(const QString& stored)
{
    // A clear value of blanks only is no password: the administrator's login trims it away.
    if (stored.trimmed().isEmpty())
        return false;
    return !isHashed(stored) || parse(stored).has_value();
}

bool hasDamagedValue(const SettingsStore& store)
{
    for (const QString& group : {key(), defaultKey()}) {
        for (Slot slot : {Admin, Operator}) {
            const QString stored = store.read(group, valueName(slot));
            if (!stored.isEmpty() && !usable(stored))
                return true;
        }
    }
    return false;
}

bool defaultInForce(const SettingsStore& store, const QString& adminInForce)
{
    if (!isHashed(adminInForce))
        return adminInForce == defaults(store).admin;
    return store.read(key(), defaultMarkName()) == fingerprint(adminInForce);
}

QString hash(const QString& password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return QStringList{kScheme, QString::number(kIterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(derive(password, salt, kIterations).toBase64())}
        .join(QLatin1Char('$'));
}

bool isHashed(const QString& stored)
{
    return stored.startsWith(kScheme + QLatin1Char('$'));
}

bool needsRehash(const QString& stored)
{
    const std::optional<StoredHash> parsed = parse(stored);
    return !parsed || parsed->iterations < kIterations;
}

bool matches(const QString& stored, const QString& typed)
{
    if (!isHashed(stored))
        return stored == typed;
    const std::optional<StoredHash> parsed = parse(stored);
    return parsed && sameBytes(derive(typed, parsed->salt, parsed->iterations), parsed->hash);
}

QString asEntered(Slot slot, const QString& typed)
{
    return slot == Admin ? typed.trimmed() : typed;
}

bool check(Slot slot, const QString& stored, const QString& typed)
{
    return matches(stored, asEntered(slot, typed));
}

Slot slotFor(const QString& operatorName)
{
    return operatorName == adminName() ? Admin : Operator;
}

bool write(SettingsStore& store, Slot slot, const QString& typed, QString* storedForm)
{
    const QString password = asEntered(slot, typed);
    const QString stored = hash(password);
    if (!store.write(key(), valueName(slot), stored))
        return false;
    if (slot == Admin)
        markDefault(store, stored, password);
    if (storedForm)
        *storedForm = stored;
    return true;
}

QString afterLogin(SettingsStore& store, Slot slot, const QString& stored, const QString& typed)
{
    // Only a value the settings hold is renewed; a default in force stays the built-in one.
    if (store.read(key(), valueName(slot)) != stored)
        return stored;
    const QString password = asEntered(slot, typed);
    if (needsRehash(stored)) {
        QString renewed;
        return write(store, slot, typed, &renewed) ? renewed : stored;
    }
    if (slot == Admin && !defaultInForce(store, stored) && password == defaults(store).admin)
        markDefault(store, stored, password);
    return stored;
}

} // namespace Passwords
