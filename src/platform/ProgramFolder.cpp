#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace ProgramFolder {

namespace {

const QString kDataFile = u"data/zt.db"_s;

QString withSeparator(const QString& folder)
{
    QString cleaned = QDir::cleanPath(QDir(folder).absolutePath());
    if (!cleaned.endsWith(QLatin1Char('/')))
        cleaned += QLatin1Char('/');
    return cleaned;
}

Layout besideExecutable(const QString& folder)
{
    Layout layout;
    layout.folder = withSeparator(folder);
    layout.settingsFile = layout.folder + QString::fromUtf16(kSettingsFileName);
    return layout;
}

bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

Layout choose(const QString& executableFolder)
{
    const QString overridden = qEnvironmentVariable(kOverrideVariable);
    if (!overridden.isEmpty())
        return besideExecutable(overridden);

    const QString own = withSeparator(executableFolder);
    const bool ownHoldsData = QFileInfo::exists(own + kDataFile);
    if (ownHoldsData && QFileInfo(own).isWritable())
        return besideExecutable(own);

    const QString name = QString::fromUtf16(kInstalledName);
    Layout layout;
    layout.userFolders = true;
    layout.folder =
        withSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + name);
    layout.settingsFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
                          name + u'/' + QString::fromUtf16(kSettingsFileName);
    // The installed share folder sits beside bin/; a read-only portable copy delivers its own.
    const QString shared = withSeparator(own + u"../share/"_s + name);
    layout.deliveredFolder = !QFileInfo::exists(shared + kDataFile) && ownHoldsData ? own : shared;
    return layout;
}

bool copyDelivered(const Layout& layout, QString* error)
{
    if (!layout.userFolders)
        return true;
    if (!QFileInfo::exists(layout.deliveredFolder + kDataFile))
        return fail(error, u"没有找到程序带来的数据文件："_s + layout.deliveredFolder + kDataFile);
    const QDir source(layout.deliveredFolder);
    const QString settingsName = QString::fromUtf16(kSettingsFileName);
    bool ok = true;
    QDirIterator files(layout.deliveredFolder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString from = files.next();
        const QString relative = source.relativeFilePath(from);
        // The user guide is read where it is installed, so a newer one is seen at once.
        if (relative.startsWith(u"help/"_s))
            continue;
        const QString to = relative == settingsName ? layout.settingsFile : layout.folder + relative;
        if (QFileInfo::exists(to))
            continue;
        if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !QFile::copy(from, to)) {
            ok = fail(error, u"无法复制 "_s + from + u" 到 "_s + to);
            continue;
        }
        // The installed copies are read-only for the user; their own copies are theirs to change.
        // The settings hold the passwords: readable by their owner only, as every write leaves them.
        if (to == layout.settingsFile)
            QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        else
            QFile::setPermissions(to, QFile::permissions(to) | QFile::ReadOwner | QFile::WriteOwner);
    }
    return ok;
}

Layout current()
{
    const Layout layout = choose(QCoreApplication::applicationDirPath());
    if (layout.userFolders) {
        // Once per process and folder: the copy never replaces a file, so later starts only
        // add what a newer installation delivers.
        static QMutex mutex;
        static QString filled;
        const QMutexLocker locker(&mutex);
        if (filled != layout.folder) {
            filled = layout.folder;
            QString error;
            if (!copyDelivered(layout, &error))
                qWarning("%s", qPrintable(error));
        }
    }
    return layout;
}

QString path()
{
    return current().folder;
}

QString file(const QString& relative)
{
    return path() + relative;
}

QString settingsFile()
{
    return current().settingsFile;
}

} // namespace ProgramFolder
