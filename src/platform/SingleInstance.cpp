#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>

using namespace Qt::StringLiterals;

SingleInstance::SingleInstance(const QString& title)
{
    // The title is Chinese with a trailing blank; the lock file gets a name made from its hash.
    const QByteArray key =
        QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    const QString name = QDir::temp().filePath(u"kddprint-"_s + QString::fromLatin1(key) + u".lock"_s);
    m_lock = std::make_unique<QLockFile>(name);
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    return m_lock->tryLock(0);
}
