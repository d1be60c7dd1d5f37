#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

QString userId()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

// A folder only this user can write into, so no one else can plant a lock there.
bool isPrivateFolder(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink())
        return false;
#ifdef Q_OS_UNIX
    if (info.ownerId() != ::getuid())
        return false;
#endif
    const QFile::Permissions others = QFile::WriteGroup | QFile::WriteOther;
    return (info.permissions() & others) == 0;
}

// The display this copy shows on, in one spelling for each display: ":0", ":0.0", "unix:0" and
// "localhost:0" all name display 0 of this computer.
QString displayName(const QString& hostName)
{
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!wayland.isEmpty())
        return u"wayland:"_s + QFileInfo(wayland).fileName();
    const QString display = qEnvironmentVariable("DISPLAY");
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return display;
    QString host = display.left(colon);
    if (host == u"unix"_s || host == u"localhost"_s || host == u"127.0.0.1"_s ||
        host.compare(hostName, Qt::CaseInsensitive) == 0)
        host.clear();
    QString number = display.mid(colon + 1);
    const qsizetype dot = number.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        number.truncate(dot);
    bool numeric = false;
    const int value = number.toInt(&numeric);
    return host + QLatin1Char(':') + (numeric ? QString::number(value) : number);
}

} // namespace

SingleInstance::SingleInstance(const QString& title, const QString& hostName)
    : m_title(title), m_hostName(hostName.isEmpty() ? QSysInfo::machineHostName() : hostName)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFolder(QString* reason)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return QDir::cleanPath(runtime);

    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty()) {
        const QString own = QDir(cache).filePath(u"kddprint"_s);
        if (QDir().mkpath(own)) {
            QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            if (isPrivateFolder(own))
                return own;
        }
        if (reason)
            *reason = u"无法在文件夹 %1 中建立运行标记（文件夹不能建立，或者别人也能写入）。"_s.arg(own);
        return {};
    }
    if (reason)
        *reason = u"找不到存放运行标记的文件夹：XDG_RUNTIME_DIR 和用户的缓存文件夹都不能使用。"_s;
    return {};
}

QString SingleInstance::lockPath() const
{
    return m_lock ? m_lock->fileName() : QString();
}

SingleInstance::Outcome SingleInstance::claim()
{
    const QString folder = lockFolder(&m_reason);
    if (folder.isEmpty())
        return Outcome::Failed;

    // The title is Chinese with a trailing blank; the lock file gets a name made from a hash
    // of the title, the user, the computer and the display. The computer counts because the
    // cache folder may be in a home folder that several computers share: a copy running on
    // another computer (whose process this one cannot look for) holds a lock of its own.
    const QString identity = m_title + QLatin1Char('\n') + userId() + QLatin1Char('\n') + m_hostName +
                             QLatin1Char('\n') + displayName(m_hostName);
    const QByteArray key =
        QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    m_lock = std::make_unique<QLockFile>(
        QDir(folder).filePath(u"kddprint-"_s + QString::fromLatin1(key) + u".lock"_s));
    // Never stale by age: a running copy may run for months. A lock written on this computer
    // whose process is gone is stale all the same and is taken over.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Outcome::Claimed;
    switch (m_lock->error()) {
    case QLockFile::LockFailedError:
        return Outcome::AlreadyRunning;
    case QLockFile::PermissionError:
        m_reason = u"没有权限在文件夹 %1 中建立运行标记 %2。"_s.arg(folder,
                                                                    QFileInfo(m_lock->fileName()).fileName());
        break;
    default:
        m_reason = u"无法建立运行标记 %1（磁盘已满或文件夹不能写入）。"_s.arg(m_lock->fileName());
        break;
    }
    return Outcome::Failed;
}
