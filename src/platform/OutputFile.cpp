#include "OutputFile.h"

#include "Db.h"
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A file as the system knows it: by device and inode when it exists, otherwise by its name in
// the real (link-free) path of its folder. Two spellings of one file give equal identities.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    QString path;
};

FileIdentity identityOf(const QString& path)
{
    FileIdentity identity;
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    identity.path = (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
        identity.exists = true;
        identity.device = status.st_dev;
        identity.inode = status.st_ino;
        identity.path = info.canonicalFilePath();
    }
    return identity;
}

bool sameFile(const FileIdentity& one, const FileIdentity& other)
{
    if (one.exists && other.exists)
        return one.device == other.device && one.inode == other.inode;
    return one.path == other.path;
}

// The program's own files an output must never replace, each with what it is.
QList<std::pair<QString, QString>> protectedFiles()
{
    // Where the program keeps its files, found without filling the user's folders.
    const ProgramFolder::Layout layout = ProgramFolder::choose(QCoreApplication::applicationDirPath());
    QStringList dataFiles{layout.folder + u"data/zt.db"_s};
    const QSqlDatabase connection = Db::connection();
    if (connection.driverName() == u"QSQLITE"_s && !connection.databaseName().isEmpty())
        dataFiles << connection.databaseName();
    QList<std::pair<QString, QString>> files;
    for (const QString& file : std::as_const(dataFiles)) {
        files << std::pair{file, u"本程序的数据文件"_s}
              << std::pair{file + u"-wal"_s, u"数据文件的日志文件"_s}
              << std::pair{file + u"-shm"_s, u"数据文件的共享内存文件"_s}
              << std::pair{file + u"-journal"_s, u"数据文件的日志文件"_s};
    }
    files << std::pair{layout.settingsFile, u"本程序的设置文件"_s};
    return files;
}

bool isDatabaseFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16);
}

} // namespace

bool OutputFile::isDiskFull(int errorNumber)
{
    // A file-size limit stops a write the way a full disk does.
    return errorNumber == ENOSPC || errorNumber == EDQUOT || errorNumber == EFBIG;
}

bool OutputFile::roomRanOut(const QString& path)
{
    constexpr qint64 kNearlyFull = 1024 * 1024;
    for (const QString& folder : {QFileInfo(path).absolutePath(), QDir::tempPath()}) {
        const QStorageInfo storage(folder);
        if (storage.isValid() && storage.bytesAvailable() < kNearlyFull)
            return true;
    }
    struct rlimit limit {};
    return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

QString OutputFile::failureReason(int errorNumber, const QString& systemText)
{
    QString reason;
    if (isDiskFull(errorNumber))
        reason = u"磁盘已满"_s;
    else if (errorNumber == EROFS)
        reason = u"磁盘是只读的"_s;
    else if (errorNumber == EACCES || errorNumber == EPERM)
        reason = u"没有写入的权限"_s;
    else if (errorNumber == ENOENT)
        reason = u"文件夹不存在"_s;
    else if (errorNumber == ENOTDIR)
        reason = u"路径中有一段不是文件夹"_s;
    else if (errorNumber == EISDIR)
        reason = u"已有同名的文件夹"_s;
    else if (errorNumber == ENAMETOOLONG)
        reason = u"文件名太长"_s;
    else if (errorNumber == EIO)
        reason = u"磁盘读写出错"_s;
    const QString system =
        !systemText.isEmpty()
            ? systemText
            : (errorNumber != 0 ? QString::fromLocal8Bit(std::strerror(errorNumber)) : QString());
    if (system.isEmpty())
        return reason;
    return reason.isEmpty() ? system : u"%1（%2）"_s.arg(reason, system);
}

QString OutputFile::failureText(const QString& target, int errorNumber, const QString& systemText,
                                const QString& kind)
{
    const QString reason = failureReason(errorNumber, systemText);
    const QString text = u"无法写入%1 %2"_s.arg(kind, shown(target));
    return reason.isEmpty() ? text : text + u"："_s + reason;
}

void OutputFile::checkTarget(const QString& target)
{
    const QFileInfo info(target);
    if (info.isSymLink() && !info.exists())
        throw ZtError(u"%1 是指向不存在的文件的链接，不能写入。"_s.arg(shown(target)));
    if (info.exists() && info.isDir())
        throw ZtError(u"%1 是一个文件夹，不能写入。请给出文件名。"_s.arg(shown(target)));
    if (info.exists() && !info.isFile())
        throw ZtError(u"%1 不是普通文件（是设备或其他特殊文件），不能写入。"_s.arg(shown(target)));

    const FileIdentity identity = identityOf(target);
    for (const auto& [file, what] : protectedFiles()) {
        if (sameFile(identity, identityOf(file)))
            throw ZtError(
                u"%1 是%2，不能用来保存输出，否则会毁掉数据。请换一个文件名。"_s.arg(shown(target), what));
    }
    if (info.exists() && isDatabaseFile(target))
        throw ZtError(
            u"%1 是一个数据库文件（数据文件或它的备份），不能覆盖。请换一个文件名。"_s.arg(shown(target)));
}

OutputFile::OutputFile(const QString& target, const QString& kind) : m_target(target), m_kind(kind)
{
    checkTarget(target);
    const QFileInfo info(target);
    m_replaced = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QString stem = QFileInfo(m_replaced).absolutePath() + u'/' + QFileInfo(m_replaced).fileName();
    for (int attempt = 0; m_descriptor < 0; ++attempt) {
        m_temporary = u"%1.%2.part"_s.arg(stem).arg(QRandomGenerator::global()->generate() % 1000000, 6, 10,
                                                    QChar(u'0'));
        m_descriptor =
            ::open(QFile::encodeName(m_temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_descriptor < 0 && (errno != EEXIST || attempt > 100)) {
            const int error = errno;
            m_temporary.clear();
            fail(error);
        }
    }
}

OutputFile::~OutputFile()
{
    if (!m_committed)
        discard();
}

void OutputFile::discard()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
}

void OutputFile::fail(int errorNumber, const QString& systemText)
{
    discard();
    throw ZtError(failureText(m_target, errorNumber, systemText, m_kind));
}

void OutputFile::write(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // A write may take only part of the bytes (the disk fills up, a size limit is reached); the
    // rest is written again, and then the system says why it cannot go on.
    while (left > 0) {
        const ssize_t written = ::write(m_descriptor, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (written == 0)
            fail(ENOSPC);
        data += written;
        left -= written;
    }
}

void OutputFile::commit()
{
    // The rename must not reach the disk before the content does; a disk that filled up while a
    // writer wrote by name says so here at the latest.
    if (::fsync(m_descriptor) != 0)
        fail(errno);
    struct stat earlier {};
    if (::stat(QFile::encodeName(m_replaced).constData(), &earlier) == 0)
        ::fchmod(m_descriptor, earlier.st_mode & 07777);
    const int closed = ::close(m_descriptor);
    m_descriptor = -1;
    if (closed != 0)
        fail(errno);
    // rename() replaces the earlier file in one step: it stays whole until the new one is there.
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_replaced).constData()) != 0)
        fail(errno);
    m_committed = true;
    // The folder's entry for the new file goes to the disk too, so the rename outlives a crash.
    const int folder = ::open(QFile::encodeName(QFileInfo(m_replaced).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}
