#include "DataFile.h"

#include "DatabaseSettings.h"
#include "Db.h"
#include "ProgramFolder.h"
#include "ServerProblems.h"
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
    const SettingsStore settings;
    const QString headline = u"    不能连接数据库,请联系作者！！"_s;
    const QString where =
        u"数据库服务器的设置(服务器、端口、数据库、用户)在 系统管理 → 数据库设置 中修改；程序启动不了时，"
        "也可以直接编辑设置文件 %1 中的 [Database] 一节(Engine=sqlite 改回本机数据文件)。"_s.arg(
            QDir::toNativeSeparators(settings.fileName()));
    if (!DatabaseSettings::read(settings).problem.isEmpty())
        return headline + u"\n\n"_s + error.message() + u"\n\n"_s + where;
    if (Db::onServer()) {
        // What is wrong in plain words and where to mend it, then the server's own reason.
        const Db::ServerAddress& address = Db::serverAddress();
        QString what = ServerProblems::explain(address, error.message());
        if (what.isEmpty())
            what = u"数据库服务器 %1 上的数据库“%2”不能使用。"_s.arg(
                address.host.isEmpty() ? u"本机"_s : address.host, address.name);
        return headline + u"\n\n"_s + what + u"\n\n"_s + where + u"\n\n原因："_s + error.message();
    }
    return headline;
}
