/*
 * Creates the files a program folder needs when they are absent: a SQLite data file built from
 * Schema::statements(), a background picture, a sample waybill picture and an INI file of default
 * settings. writeMissing checks each path and creates only what does not exist yet, leaving
 * existing files untouched. It reports success as one flag; because each failure overwrites the
 * optional error text, the message returned is the last failure's. The data file is built under a
 * .new name inside one transaction and renamed into place only after the commit. The pictures are
 * painted with QPainter and saved as JPEG.
 */
#include "DeliveredFiles.h"

#include "Schema.h"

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

// Writes the message only when the caller passed an error pointer, so every function here accepts
// nullptr for error; a later call replaces an earlier message.
void fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

} // namespace

bool createDataFile(const QString& path, QString* error)
{
    const QStringList statements = Schema::statements();
    // An empty statement list is refused before any file or folder is touched.
    if (statements.isEmpty()) {
        fail(error, u"schema missing"_s);
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString temporary = path + u".new"_s;
    // A .new file left by an earlier failed run is removed first, so SQLite starts from an empty
    // file rather than adding to old tables.
    QFile::remove(temporary);
    // A connection name with a fresh UUID keeps this connection apart from every other named
    // connection, so removeDatabase below drops only this one.
    const QString connection = u"delivered-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Once ok is false every later step is skipped, so the message kept is the first failure's.
    bool ok = true;
    {
        // The inner scope destroys the QSqlDatabase and QSqlQuery handles before removeDatabase,
        // which warns when a connection is still in use.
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
        // Statements run in order inside one transaction; on failure the loop stops and the
        // message includes the statement that failed.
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
        // Resetting the query releases its hold on the connection before close.
        query = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // The file appears under its own name only when complete.
    if (ok && !QFile::rename(temporary, path)) {
        ok = false;
        fail(error, u"cannot write "_s + path);
    }
    // On any failure, including a failed rename, the temporary file is deleted and nothing is left
    // under the target name by this function.
    if (!ok)
        QFile::remove(temporary);
    return ok;
}

bool drawBackground(const QString& path)
{
    // Paints an 800 by 572 picture in layers, each over the one before: sky gradient, glow, hills,
    // dotted route with parcels, then the two title lines.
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
    // The hills are a semi-transparent pale fill whose path is closed along the bottom edge, from
    // x 800 back to 0.
    painter.fillPath(hills, QColor(238, 244, 250, 200));

    // A dotted route with three parcels travelling along it.
    QPainterPath route;
    route.moveTo(90, 420);
    route.cubicTo(250, 300, 430, 420, 700, 300);
    painter.setPen(QPen(QColor(255, 255, 255, 170), 3, Qt::DotLine, Qt::RoundCap));
    painter.drawPath(route);
    // Parcels sit at 12, 50 and 86 percent of the route's length; each is a 44 by 36 box centred
    // on its point, with a vertical seam and a light horizontal band.
    const qreal stops[] = {0.12, 0.5, 0.86};
    for (qreal at : stops) {
        const QPointF centre = route.pointAtPercent(at);
        QRectF box(centre.x() - 22, centre.y() - 18, 44, 36);
        painter.setPen(QPen(QColor(120, 78, 36), 2));
        painter.setBrush(QColor(214, 164, 104));
        painter.drawRoundedRect(box, 3, 3);
        painter.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
        painter.setPen(QPen(QColor(250, 238, 210), 3));
        painter.drawLine(QPointF(box.left() + 4, box.center().y()),
                         QPointF(box.right() - 4, box.center().y()));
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
    // The painter is ended before saving so that all drawing is finished in the image.
    painter.end();

    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "JPEG", 90);
}

bool drawSampleForm(const QString& path)
{
    // 869 x 480 pixels: 230 x 127 mm at 96 pixels per inch, the common waybill size.
    const QSize size(869, 480);
    // Thin lines are drawn without antialiasing so the 1-pixel rules stay sharp, while text is
    // still smoothed.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(255, 251, 246));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    const QColor ink(214, 120, 120);   // the pale red of carbon forms
    const QColor shade(253, 234, 230); // header strips
    const QPen line(ink, 1);
    // The helpers each set the pen they need, so no element inherits a pen from the one drawn
    // before it.
    auto font = [](int pixels, bool bold = false) {
        QFont result(u"AR PL UMing CN"_s);
        result.setPixelSize(pixels);
        result.setBold(bold);
        return result;
    };
    auto text = [&](int x, int y, const QString& words, int pixels = 13, bool bold = false) {
        painter.setFont(font(pixels, bold));
        painter.setPen(ink);
        painter.drawText(QPoint(x, y), words);
    };
    auto hline = [&](int x1, int x2, int y) {
        painter.setPen(line);
        painter.drawLine(x1, y, x2, y);
    };
    auto vline = [&](int x, int y1, int y2) {
        painter.setPen(line);
        painter.drawLine(x, y1, x, y2);
    };
    auto box = [&](int x, int y, int w, int h) {
        painter.setPen(line);
        // NoBrush keeps the boxes hollow even though the barcode code before them sets a fill
        // brush.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(x, y, w, h);
    };

    // Frame and header: the courier's name and a barcode area.
    painter.setPen(QPen(ink, 2));
    painter.drawRect(8, 8, 853, 464);
    text(20, 44, u"示例快递"_s, 28, true);
    text(160, 30, u"详 情 单"_s, 16, true);
    text(160, 50, u"样张 · 仅供试用 · 客服 400-000-0000"_s, 12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(236, 200, 200));
    // Bars run from x 600 to below 840; widths alternate 1 and 2 pixels and the step cycles
    // through 2, 3 and 4, so bars start at 600, 602, 605, 609, 611 and so on.
    for (int x = 600, bar = 0; x < 840; x += (bar % 3) + 2, ++bar)
        painter.drawRect(x, 14, 1 + bar % 2, 30);
    text(640, 58, u"SL 0000 0000 000"_s, 12);
    hline(8, 861, 62);

    // Destination strip with the date.
    text(16, 82, u"国家"_s);
    box(54, 68, 144, 20);
    text(212, 82, u"省份"_s);
    box(250, 68, 144, 20);
    text(408, 82, u"到付账号"_s);
    box(468, 68, 220, 20);
    text(702, 82, u"日期"_s);
    box(740, 68, 114, 20);
    hline(8, 861, 92);

    // The sender's column on the left, the receiver's on the right.
    painter.fillRect(QRect(9, 93, 852, 19), shade);
    vline(434, 92, 332);
    text(16, 107, u"寄件人信息 FROM"_s, 13, true);
    text(442, 107, u"收件人信息 TO"_s, 13, true);
    hline(8, 861, 112);
    // The same labels and rules are drawn for both halves: the sender's starts at x 8 and the
    // receiver's at 434, each 427 pixels wide.
    for (int column : {8, 434}) {
        text(column + 8, 134, u"姓名"_s);
        hline(column, column + 427, 146);
        text(column + 8, 168, u"单位名称"_s);
        hline(column, column + 427, 180);
        text(column + 8, 202, u"地址"_s);
        hline(column, column + 427, 248);
        text(column + 8, 270, u"电话"_s);
        vline(column + 204, 248, 282);
        text(column + 212, 270, u"手机"_s);
        hline(column, column + 427, 282);
        text(column + 8, 312, u"邮编"_s);
        // Postcode digit boxes at a pitch of 26 pixels.
        for (int digit = 0; digit < 6; ++digit)
            box(column + 60 + digit * 26, 296, 22, 24);
    }
    hline(8, 861, 332);

    // Goods, tick boxes and the sender's signature on the left.
    vline(434, 332, 472);
    text(16, 356, u"内件品名"_s);
    hline(8, 434, 372);
    const QString ticks[] = {u"文件"_s, u"物品"_s, u"保价"_s, u"到付"_s};
    // Four tick labels at a pitch of 84 pixels, each with an 18-pixel box 36 pixels to the right
    // of its label.
    for (int index = 0; index < 4; ++index) {
        text(16 + index * 84, 397, ticks[index]);
        box(52 + index * 84, 383, 18, 18);
    }
    hline(8, 434, 412);
    text(16, 446, u"寄件人签名"_s);
    hline(100, 320, 452);

    // The date of sending and the receiver's signature on the right.
    text(442, 360, u"寄件日期"_s);
    hline(520, 570, 366);
    text(574, 360, u"年"_s);
    hline(596, 626, 366);
    text(630, 360, u"月"_s);
    hline(652, 682, 366);
    text(686, 360, u"日"_s);
    hline(434, 861, 380);
    text(442, 404, u"收件人签名:"_s);
    text(442, 446, u"签收时间:      月      日      时"_s);
    text(700, 446, u"派件员:"_s);
    painter.end();

    QDir().mkpath(QFileInfo(path).absolutePath());
    // Saved as JPEG at quality 92 after the folder is created.
    return image.save(path, "JPEG", 92);
}

bool writeSettingsDefaults(const QString& iniPath)
{
    // Both values are written and synced at once, so status() reflects the write to disk; the
    // result is true only when no error is reported.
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
    // Each file is created only if its path does not exist yet, and every missing file is still
    // tried after an earlier failure.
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
    // The sample template of the data file refers to this picture by a relative path.
    const QString sampleForm = folder.filePath(u"jpg/示例快递单.jpg"_s);
    if (!QFileInfo::exists(sampleForm) && !drawSampleForm(sampleForm)) {
        ok = false;
        fail(error, u"cannot write "_s + sampleForm);
    }
    const QString ini = folder.filePath(u"Quorvel.ini"_s);
    if (!QFileInfo::exists(ini) && !writeSettingsDefaults(ini)) {
        ok = false;
        fail(error, u"cannot write "_s + ini);
    }
    return ok;
}

} // namespace DeliveredFiles
