#include "Background.h"

#include "Db.h"
#include "PictureFile.h"
#include "ProgramFolder.h"
#include "SettingsStore.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace Background {

QString pictureKey()
{
    return u"Software\\Quorvel\\lumtabbj"_s;
}

QString unitNameKey()
{
    return u"Software\\Quorvel\\lumtabdw"_s;
}

QString defaultUnitName()
{
    return u"Quorvel软件工作室"_s;
}

QString defaultPicture()
{
    return ProgramFolder::file(u"Bmp/bj.jpg"_s);
}

QString readPath(const SettingsStore& store)
{
    return store.read(pictureKey(), u"bj"_s);
}

QString readUnitName(const SettingsStore& store)
{
    const QString name = store.read(unitNameKey(), u"UseUnitName"_s);
    return name.trimmed().isEmpty() ? defaultUnitName() : name.left(kUnitNameShown);
}

bool writePath(SettingsStore& store, const QString& path)
{
    return store.write(pictureKey(), u"bj"_s, path);
}

QPixmap load(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw ZtError(u"图片文件不存在: %1"_s.arg(path));
    QString reason;
    const QImage image = PictureFile::read(path, &reason);
    if (image.isNull())
        throw ZtError(u"图片文件无法读取: %1 (%2)"_s.arg(path, reason));
    return QPixmap::fromImage(image);
}

} // namespace Background
