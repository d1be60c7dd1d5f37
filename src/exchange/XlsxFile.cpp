#include "XlsxFile.h"

#include "Db.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <xlsxwriter.h>
#include <zip.h>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace XlsxFile {

namespace {

QString damaged(const QString& what)
{
    return u"XLSX 文件已损坏或不完整（%1），无法读取。"_s.arg(what);
}

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

// The bytes of one member of the archive; an empty array with found false when it is absent.
QByteArray member(zip_t* archive, const QString& name, bool* found = nullptr)
{
    const QByteArray utf8Name = name.toUtf8();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, utf8Name.constData(), 0, &stat) != 0) {
        if (found)
            *found = false;
        return {};
    }
    if (found)
        *found = true;
    zip_file_t* file = zip_fopen(archive, utf8Name.constData(), 0);
    if (!file)
        throw ZtError(damaged(name));
    QByteArray bytes;
    char buffer[65536];
    zip_int64_t got = 0;
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, qsizetype(got));
    zip_fclose(file);
    if (got < 0)
        throw ZtError(damaged(name));
    return bytes;
}

// Text that libxlsxwriter and spreadsheet programs write as _xHHHH_ for a control character.
QString unescaped(QString text)
{
    if (!text.contains(u"_x"_s))
        return text;
    static const QRegularExpression escape(u"_x([0-9A-Fa-f]{4})_"_s);
    QString out;
    qsizetype last = 0;
    auto matches = escape.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        out += QChar(char16_t(match.captured(1).toUShort(nullptr, 16)));
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// The text of a string item (<si> or <is>): its <t> elements, leaving out phonetic runs.
QString stringItem(QXmlStreamReader& xml)
{
    const QString end = xml.name().toString();
    QString text;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh"_s)
                ++phonetic;
            else if (xml.name() == u"t"_s && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh"_s)
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return unescaped(text);
}

QStringList sharedStrings(const QByteArray& bytes)
{
    QStringList strings;
    if (bytes.isEmpty()) // a workbook without text cells, or with inline strings only
        return strings;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si"_s)
            strings << stringItem(xml);
    }
    if (xml.hasError())
        throw ZtError(damaged(u"sharedStrings.xml"_s));
    return strings;
}

// How a number of one cell style is shown.
enum class NumberShape { Plain, Date, DateTime, Percent, Padded };
struct CellStyle {
    NumberShape shape = NumberShape::Plain;
    int width = 0; // the digits of a padded number ("000000")
};

CellStyle styleOfFormat(int id, const QString& code)
{
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return {id == 22 ? NumberShape::DateTime : NumberShape::Date};
    if (id == 9 || id == 10)
        return {NumberShape::Percent};
    if (code.isEmpty())
        return {};
    static const QRegularExpression padded(u"^0+$"_s);
    if (padded.match(code).hasMatch())
        return {NumberShape::Padded, int(code.size())};
    // Letters inside quotes or brackets are text or colours, not date parts.
    QString bare = code;
    bare.remove(QRegularExpression(u"\"[^\"]*\"|\\[[^\\]]*\\]"_s));
    const QString lower = bare.toLower();
    if (lower.contains(u'y') || lower.contains(u'd'))
        return {lower.contains(u'h') ? NumberShape::DateTime : NumberShape::Date};
    if (lower.contains(u'%'))
        return {NumberShape::Percent};
    return {};
}

QList<CellStyle> cellStyles(const QByteArray& bytes)
{
    QHash<int, QString> codes;
    QList<CellStyle> styles;
    QXmlStreamReader xml(bytes);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt"_s)
                codes.insert(xml.attributes().value(u"numFmtId"_s).toInt(),
                             xml.attributes().value(u"formatCode"_s).toString());
            else if (xml.name() == u"cellXfs"_s)
                inCellXfs = true;
            else if (inCellXfs && xml.name() == u"xf"_s) {
                const int id = xml.attributes().value(u"numFmtId"_s).toInt();
                styles << styleOfFormat(id, codes.value(id));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs"_s) {
            inCellXfs = false;
        }
    }
    return styles;
}

// A number as a spreadsheet program shows it in a General cell: up to 15 significant digits,
// no exponent for whole numbers (telephone numbers, barcodes).
QString plainNumber(const QString& stored)
{
    bool ok = false;
    const double value = stored.toDouble(&ok);
    if (!ok)
        return stored;
    // A whole number written without exponent stays exactly as stored, however long.
    static const QRegularExpression wholeDigits(u"^-?\\d+$"_s);
    if (wholeDigits.match(stored).hasMatch())
        return stored;
    if (std::abs(value) < 1e15 && value == std::floor(value))
        return QString::number(qint64(value));
    QString text = QString::number(value, 'g', 15);
    if (text.contains(u'e') && std::abs(value) >= 1e-5 && std::abs(value) < 1e15)
        text = QString::number(value, 'f', 15 - int(std::floor(std::log10(std::abs(value)))) - 1);
    if (text.contains(u'.') && !text.contains(u'e')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

// The day a date cell's number counts from: 1899-12-30 (the 1900 leap-year mistake included),
// or 1904-01-01 in a workbook of the 1904 date system (made by old Mac spreadsheet programs).
QDate dateBase(bool system1904)
{
    return system1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
}

QString shownNumber(const QString& stored, const CellStyle& style, const QDate& base)
{
    bool ok = false;
    const double value = stored.toDouble(&ok);
    if (!ok)
        return stored;
    switch (style.shape) {
    case NumberShape::Plain:
        return plainNumber(stored);
    case NumberShape::Date:
    case NumberShape::DateTime: {
        const qint64 seconds = qint64(std::llround(value * 86400.0));
        const QDateTime moment = QDateTime(base, QTime(0, 0)).addSecs(seconds);
        return style.shape == NumberShape::Date ? moment.date().toString(u"yyyy-MM-dd"_s)
                                                : moment.toString(u"yyyy-MM-dd hh:mm:ss"_s);
    }
    case NumberShape::Percent:
        return plainNumber(QString::number(value * 100, 'g', 15)) + u'%';
    case NumberShape::Padded:
        return plainNumber(stored).rightJustified(style.width, u'0');
    }
    return stored;
}

// The column (from 0) of a cell reference such as "AB12".
int columnOf(QStringView reference)
{
    int column = 0;
    for (const QChar c : reference) {
        if (c < u'A' || c > u'Z')
            break;
        column = column * 26 + (c.unicode() - u'A' + 1);
    }
    return column - 1;
}

// Whether the workbook counts its dates in the 1904 date system (<workbookPr date1904="1"/>).
bool uses1904Dates(zip_t* archive)
{
    QXmlStreamReader xml(member(archive, u"xl/workbook.xml"_s));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"workbookPr"_s) {
            const QStringView value = xml.attributes().value(u"date1904"_s);
            return value == u"1"_s || value == u"true"_s;
        }
        if (xml.isStartElement() && xml.name() == u"sheets"_s)
            break;
    }
    return false;
}

// The member that holds the first sheet, as the workbook lists its sheets.
QString firstSheetMember(zip_t* archive)
{
    bool found = false;
    const QByteArray workbook = member(archive, u"xl/workbook.xml"_s, &found);
    if (!found)
        throw ZtError(damaged(u"没有 workbook.xml"_s));
    QString relation;
    QXmlStreamReader xml(workbook);
    while (!xml.atEnd() && relation.isEmpty()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"sheet"_s) {
            for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                if (attribute.name() == u"id"_s)
                    relation = attribute.value().toString();
            }
        }
    }
    const QByteArray relations = member(archive, u"xl/_rels/workbook.xml.rels"_s);
    QXmlStreamReader rels(relations);
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == u"Relationship"_s &&
            rels.attributes().value(u"Id"_s) == relation) {
            const QString target = rels.attributes().value(u"Target"_s).toString();
            return target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target;
        }
    }
    return u"xl/worksheets/sheet1.xml"_s;
}

} // namespace

Table read(const QString& path)
{
    int errorCode = 0;
    Zip archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &errorCode));
    if (!archive)
        throw ZtError(damaged(u"不是完整的压缩包"_s));

    const QStringList strings = sharedStrings(member(archive.get(), u"xl/sharedStrings.xml"_s));
    const QList<CellStyle> styles = cellStyles(member(archive.get(), u"xl/styles.xml"_s));
    const QString sheetName = firstSheetMember(archive.get());
    const QDate base = dateBase(uses1904Dates(archive.get()));
    bool found = false;
    const QByteArray sheet = member(archive.get(), sheetName, &found);
    if (!found)
        throw ZtError(damaged(u"没有工作表"_s));

    QList<QStringList> records;
    QStringList record;
    QXmlStreamReader xml(sheet);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"row"_s) {
            bool empty = true;
            for (const QString& field : std::as_const(record))
                empty = empty && field.isEmpty();
            if (!empty)
                records << record;
            record.clear();
            continue;
        }
        if (!xml.isStartElement() || xml.name() != u"c"_s)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QString type = attributes.value(u"t"_s).toString();
        const int style = attributes.value(u"s"_s).toInt();
        const QStringView reference = attributes.value(u"r"_s);
        const int column = reference.isEmpty() ? int(record.size()) : columnOf(reference);
        if (column < 0 || column > 16383)
            throw ZtError(damaged(u"单元格位置 %1"_s.arg(reference)));
        QString value;
        QString inlineText;
        bool hasInline = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"v"_s)
                value = xml.readElementText();
            else if (xml.isStartElement() && xml.name() == u"is"_s) {
                inlineText = stringItem(xml);
                hasInline = true;
            } else if (xml.isEndElement() && xml.name() == u"c"_s)
                break;
        }
        QString text;
        if (type == u"s"_s) {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= strings.size())
                throw ZtError(damaged(u"共享字符串 %1"_s.arg(value)));
            text = strings.at(index);
        } else if (type == u"inlineStr"_s || hasInline) {
            text = inlineText;
        } else if (type == u"b"_s) {
            text = value == u"1"_s ? u"TRUE"_s : u"FALSE"_s;
        } else if (type == u"str"_s || type == u"e"_s) {
            text = unescaped(value);
        } else if (!value.isEmpty()) {
            text = shownNumber(value, styles.value(style), base);
        }
        while (record.size() <= column)
            record << QString();
        record[column] = text;
    }
    if (xml.hasError())
        throw ZtError(damaged(xml.errorString()));

    Table table;
    if (!records.isEmpty())
        table.header = records.takeFirst();
    // Cells left empty at the end of a row are not stored: a row is as wide as the header
    // unless it holds more.
    for (QStringList& row : records) {
        while (row.size() < table.header.size())
            row << QString();
    }
    table.rows = std::move(records);
    table.fromSheet = true;
    return table;
}

QString generalNumber(double value)
{
    return plainNumber(QString::number(value, 'g', 17));
}

namespace {

// Up to this many rows an export holds its texts as shared strings, as spreadsheet programs do.
constexpr qsizetype kSharedStringRows = 5000;

// The width of a text in character cells: Chinese characters take two.
int displayWidth(const QString& text)
{
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x2E80 ? 2 : 1;
    return width;
}

void check(lxw_error result, const QString& target)
{
    if (result != LXW_NO_ERROR)
        throw ZtError(u"无法写入 XLSX 文件 %1: %2"_s.arg(QDir::toNativeSeparators(target),
                                                         QString::fromUtf8(lxw_strerror(result))));
}

} // namespace

void write(const QString& path, const Table& table)
{
    // Written beside the target first, so a failure leaves an existing file as it was.
    const QString partial = path + u".part"_s;
    const QByteArray partialName = QFile::encodeName(partial);
    // A large table is written row by row with its texts in the cells (constant memory): much
    // faster than collecting shared strings, at the price of a larger file.
    lxw_workbook_options options{};
    options.constant_memory = table.rows.size() > kSharedStringRows ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* workbook = workbook_new_opt(partialName.constData(), &options);
    if (!workbook)
        throw ZtError(u"无法创建文件 %1"_s.arg(QDir::toNativeSeparators(path)));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);

    QList<int> widths(table.header.size(), 0);
    const auto writeRow = [&](lxw_row_t row, const QStringList& fields, lxw_format* format) {
        for (qsizetype column = 0; column < fields.size(); ++column) {
            const QString& field = fields.at(column);
            if (widths.size() <= column)
                widths.resize(column + 1);
            widths[column] = qMax(widths[column], displayWidth(field));
            if (field.isEmpty() && !format)
                continue;
            const lxw_error result =
                worksheet_write_string(sheet, row, lxw_col_t(column), field.toUtf8().constData(), format);
            if (result != LXW_NO_ERROR) {
                workbook_close(workbook);
                QFile::remove(partial);
                check(result, path);
            }
        }
    };
    writeRow(0, table.header, bold);
    for (qsizetype row = 0; row < table.rows.size(); ++row)
        writeRow(lxw_row_t(row + 1), table.rows.at(row), nullptr);
    for (qsizetype column = 0; column < widths.size(); ++column)
        worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column),
                             qBound(6, widths.at(column) + 2, 60), nullptr);

    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(partial);
        check(closed, path);
    }
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw ZtError(u"无法写入文件 %1"_s.arg(QDir::toNativeSeparators(path)));
    }
}

} // namespace XlsxFile
