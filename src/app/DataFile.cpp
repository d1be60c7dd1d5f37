#include "DataFile.h"

#include "DatabaseSettings.h"
#include "Db.h"
#include "ProgramFolder.h"
#include "SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString dataFilePath()
{
    return ProgramFolder::file(u"data/zt.db"_s);
}

void OpenDataFile()
{
    DatabaseSettings::open(SettingsStore(), dataFilePath());
}

QStringList backupFilesNewestFirst()
{
    const QString extension = QFileInfo(dataFilePath()).suffix();
    const QRegularExpression backupName(u"^\\d{12}\\."_s + QRegularExpression::escape(extension) + u'$');
    QStringList names = QDir(ProgramFolder::file(QString())).entryList(QDir::Files);
    names.removeIf([&](const QString& name) { return !backupName.match(name).hasMatch(); });
    // yymmddhhmmss sorts as the moment it names.
    std::sort(names.begin(), names.end(), std::greater<>());
    return names;
}

QString startProblemText(const DataFileError& error)
{
    const QString file = QDir::toNativeSeparators(dataFilePath());
    switch (error.kind()) {
    case DataFileError::Kind::Busy:
        return u"数据文件正被其他程序使用，不能打开：\n%1\n\n请关闭使用它的程序后再启动本程序。"_s.arg(file);
    case DataFileError::Kind::Damaged: {
        QString text = u"数据文件已损坏：\n%1\n(%2)\n\n"_s.arg(file, error.message());
        const QStringList backups = backupFilesNewestFirst();
        if (backups.isEmpty())
            text += u"程序文件夹中没有备份。"_s;
        else
            text += u"可用来恢复的备份(最新的在前)：\n"_s + backups.join(u'\n') +
                    u"\n\n请退出程序，把其中一个备份复制为 data/zt.db 后再启动。"_s;
        return text;
    }
    case DataFileError::Kind::Missing:
    case DataFileError::Kind::Unusable:
        break;
    }
    // On the server the reason is the server's own (not reachable, login refused, …).
    if (Db::onServer() || !DatabaseSettings::read(SettingsStore()).problem.isEmpty())
        return u"    不能连接数据库,请联系作者！！\n\n"_s + error.message();
    return u"    不能连接数据库,请联系作者！！"_s;
}
