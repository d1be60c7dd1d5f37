#include "DeliveredFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace DeliveredFiles {

namespace {

QStringList schemaStatements()
{
    QFile file(u":/delivered/schema.sql"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList statements;
    QString current;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.trimmed().startsWith(u"--"_s))
            continue;
        current += line + QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            statements << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

void fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

} // namespace

bool createDataFile(const QString& path, QString* error)
{
    const QStringList statements = schemaStatements();
    if (statements.isEmpty()) {
        fail(error, u"schema missing"_s);
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString temporary = path + u".new"_s;
    QFile::remove(temporary);
    const QString connection = u"delivered-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
        db.setDatabaseName(temporary);
        ok = db.open();
        if (!ok)
            fail(error, db.lastError().text());
        if (ok && !db.transaction()) {
            ok = false;
            fail(error, db.lastError().text());
        }
        QSqlQuery query(db);
        for (const QString& statement : statements) {
            if (!ok)
                break;
            if (!query.exec(statement)) {
                ok = false;
                fail(error, query.lastError().text() + u": "_s + statement);
            }
        }
        if (ok && !db.commit()) {
            ok = false;
            fail(error, db.lastError().text());
        }
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // The file appears under its own name only when complete.
    if (ok && !QFile::rename(temporary, path)) {
        ok = false;
        fail(error, u"cannot write "_s + path);
    }
    if (!ok)
        QFile::remove(temporary);
    return ok;
}

bool drawBackground(const QString& path)
{
    const QSize size(800, 572);
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // A calm sky from deep blue at the top to a pale horizon.
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0.0, QColor(28, 72, 132));
    sky.setColorAt(0.55, QColor(104, 160, 214));
    sky.setColorAt(1.0, QColor(226, 238, 248));
    painter.fillRect(image.rect(), sky);

    // A soft sun glow on the right.
    QRadialGradient glow(QPointF(640, 150), 260);
    glow.setColorAt(0.0, QColor(255, 246, 214, 150));
    glow.setColorAt(1.0, QColor(255, 246, 214, 0));
    painter.fillRect(image.rect(), glow);

    // Gentle hills along the bottom.
    QPainterPath hills;
    hills.moveTo(0, 470);
    hills.cubicTo(180, 400, 330, 520, 520, 450);
    hills.cubicTo(640, 410, 720, 440, 800, 420);
    hills.lineTo(800, 572);
    hills.lineTo(0, 572);
    hills.closeSubpath();
    painter.fillPath(hills, QColor(238, 244, 250, 200));

    // A dotted route with three parcels travelling along it.
    QPainterPath route;
    route.moveTo(90, 420);
    route.cubicTo(250, 300, 430, 420, 700, 300);
    painter.setPen(QPen(QColor(255, 255, 255, 170), 3, Qt::DotLine, Qt::RoundCap));
    painter.drawPath(route);
    const qreal stops[] = {0.12, 0.5, 0.86};
    for (qreal at : stops) {
        const QPointF centre = route.pointAtPercent(at);
        QRectF box(centre.x() - 22, centre.y() - 18, 44, 36);
        painter.setPen(QPen(QColor(120, 78, 36), 2));
        painter.setBrush(QColor(214, 164, 104));
        painter.drawRoundedRect(box, 3, 3);
        painter.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
        painter.setPen(QPen(QColor(250, 238, 210), 3));
        painter.drawLine(QPointF(box.left() + 4, box.center().y()), QPointF(box.right() - 4, box.center().y()));
    }

    // The product name, quietly, in the upper left.
    QFont font(u"AR PL UKai CN"_s);
    font.setPixelSize(44);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 215));
    painter.drawText(QRect(48, 60, 500, 60), Qt::AlignLeft | Qt::AlignVCenter, u"快递单打印"_s);
    QFont small(u"WenQuanYi Micro Hei"_s);
    small.setPixelSize(16);
    painter.setFont(small);
    painter.setPen(QColor(232, 242, 252, 200));
    painter.drawText(QRect(52, 118, 500, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     u"收件人 · 寄件人 · 模板 · 批量打印"_s);
    painter.end();

    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "JPEG", 90);
}

bool writeSettingsDefaults(const QString& iniPath)
{
    QSettings settings(iniPath, QSettings::IniFormat);
    // The default passwords a fresh installation starts with; the login window offers the
    // administrator's while it is still in force.
    settings.setValue(u"Software/Quorvel/PassWord/default/UsePassWord0"_s, u"9817"_s);
    settings.setValue(u"Software/Quorvel/PassWord/default/UsePassWord1"_s, u"9953"_s);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool writeMissing(const QString& programFolder, QString* error)
{
    const QDir folder(programFolder);
    bool ok = true;
    const QString dataFile = folder.filePath(u"data/zt.db"_s);
    if (!QFileInfo::exists(dataFile))
        ok = createDataFile(dataFile, error) && ok;
    const QString background = folder.filePath(u"Bmp/bj.jpg"_s);
    if (!QFileInfo::exists(background) && !drawBackground(background)) {
        ok = false;
        fail(error, u"cannot write "_s + background);
    }
    const QString ini = folder.filePath(u"Quorvel.ini"_s);
    if (!QFileInfo::exists(ini) && !writeSettingsDefaults(ini)) {
        ok = false;
        fail(error, u"cannot write "_s + ini);
    }
    return ok;
}

} // namespace DeliveredFiles
