#include "XlsxFile.h"

#include "Db.h"
#include "OutputFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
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
    // The size the archive gives is checked first, and the bytes read are counted too: a
    // damaged or made-up archive may give a wrong size.
    const auto tooLarge = [&name] {
        return ZtError(
            u"XLSX 文件中的 %1 解压后超过 %2，不能导入（文件已损坏，或不是普通的表格文件）。"_s.arg(
                name, TableLimits::megabytes(TableLimits::kMemberBytes)));
    };
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(TableLimits::kMemberBytes)) {
        zip_fclose(file);
        throw tooLarge();
    }
    QByteArray bytes;
    char buffer[65536];
    zip_int64_t got = 0;
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) {
        if (bytes.size() + got > TableLimits::kMemberBytes) {
            zip_fclose(file);
            throw tooLarge();
        }
        bytes.append(buffer, qsizetype(got));
    }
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
        if (xml.isStartElement() && xml.name() == u"si"_s) {
            // Each shared text serves at least one cell: more of them than cells may be imported
            // is no table to import.
            if (strings.size() >= TableLimits::kCells)
                throw ZtError(
                    u"XLSX 文件中的文字超过 %1 段，不能导入（文件已损坏，或不是普通的表格文件）。"_s.arg(
                        TableLimits::kCells));
            strings << stringItem(xml);
        }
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

// The message for a zip archive that is a document of another program rather than a
// workbook, or an empty text when it is none of those.
QString otherFormat(zip_t* archive, const QString& path)
{
    const QString shown = QFileInfo(path).fileName();
    const auto has = [archive](const char* name) { return zip_name_locate(archive, name, 0) >= 0; };
    const QString saveAs = u"请在表格程序中打开它，另存为 Excel 工作簿 (.xlsx) 或 CSV (.csv) 后再导入。"_s;
    if (has("mimetype")) {
        const QByteArray type = member(archive, u"mimetype"_s).left(200);
        if (type.startsWith("application/vnd.oasis.opendocument.spreadsheet"))
            return u"文件 %1 是 OpenDocument 表格 (.ods)，本程序不能读取这种格式。"_s.arg(shown) + saveAs;
        if (type.startsWith("application/vnd.oasis.opendocument"))
            return u"文件 %1 是 OpenDocument 文档（不是表格），本程序不能读取。"_s.arg(shown) + saveAs;
    }
    if (has("word/document.xml"))
        return u"文件 %1 是 Word 文档 (.docx)，不是表格，本程序不能读取。请把其中的表格复制到表格程序中，"
               "另存为 Excel 工作簿 (.xlsx) 或 CSV (.csv) 后再导入。"_s.arg(shown);
    if (has("ppt/presentation.xml"))
        return u"文件 %1 是 PowerPoint 演示文稿 (.pptx)，不是表格，本程序不能读取。"_s.arg(shown);
    if (has("Index/Document.iwa") || has("Index.zip") || has("Index/Tables/DataList.iwa"))
        return u"文件 %1 是 Numbers 表格 (.numbers)，本程序不能读取这种格式。请在 Numbers 中用“导出为”"
               "存成 Excel (.xlsx) 或 CSV (.csv) 后再导入。"_s.arg(shown);
    return {};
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

// A sheet as the workbook lists it.
struct SheetEntry {
    QString name;
    QString member;
    bool hidden = false;
};

// The sheets of the workbook in their order, with the members that hold them.
QList<SheetEntry> sheetEntries(zip_t* archive)
{
    bool found = false;
    const QByteArray workbook = member(archive, u"xl/workbook.xml"_s, &found);
    if (!found)
        throw ZtError(damaged(u"没有 workbook.xml"_s));
    QList<SheetEntry> sheets;
    QStringList relations;
    QXmlStreamReader xml(workbook);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"sheet"_s) {
            SheetEntry sheet;
            sheet.name = xml.attributes().value(u"name"_s).toString();
            const QStringView state = xml.attributes().value(u"state"_s);
            sheet.hidden = state == u"hidden"_s || state == u"veryHidden"_s;
            QString relation;
            for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                if (attribute.name() == u"id"_s)
                    relation = attribute.value().toString();
            }
            sheets << sheet;
            relations << relation;
        }
    }
    QHash<QString, QString> targets;
    QXmlStreamReader rels(member(archive, u"xl/_rels/workbook.xml.rels"_s));
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == u"Relationship"_s) {
            const QString target = rels.attributes().value(u"Target"_s).toString();
            targets.insert(rels.attributes().value(u"Id"_s).toString(),
                           target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target);
        }
    }
    for (qsizetype index = 0; index < sheets.size(); ++index)
        sheets[index].member =
            targets.value(relations.at(index), u"xl/worksheets/sheet%1.xml"_s.arg(index + 1));
    if (sheets.isEmpty())
        sheets << SheetEntry{u"Sheet1"_s, u"xl/worksheets/sheet1.xml"_s, false};
    return sheets;
}

// The row number of a cell reference such as "AB12".
QString rowOf(QStringView reference)
{
    qsizetype at = 0;
    while (at < reference.size() && reference.at(at).isLetter())
        ++at;
    return reference.mid(at).toString();
}

// One sheet as a table. A formula whose result the file does not hold (files made by programs
// that write formulas without calculating them) raises ZtError naming its cell: its value
// cannot be known.
Table readSheet(zip_t* archive, const SheetEntry& entry, const QStringList& strings,
                const QList<CellStyle>& styles, const QDate& base)
{
    bool found = false;
    const QByteArray sheet = member(archive, entry.member, &found);
    if (!found)
        throw ZtError(damaged(u"没有工作表"_s));
    // The cells of the row being read that hold something, with their columns. A row is stored
    // as wide as the header, or as its last cell that holds something when that lies further
    // right; cells that hold nothing are never stored for themselves, so a file of a few cells
    // far out to the right costs no more than those cells until the table is built, and the
    // fields of the built table are counted against the limit before they take any memory.
    Table table;
    bool headerRead = false;
    QList<std::pair<int, QString>> cells;
    int nextColumn = 0;
    qint64 fields = 0;
    qsizetype widest = 0;
    const auto endRow = [&] {
        nextColumn = 0;
        if (cells.isEmpty())
            return;
        int last = 0;
        for (const auto& cell : std::as_const(cells))
            last = qMax(last, cell.first);
        const qsizetype width = qMax<qsizetype>(last + 1, table.header.size());
        widest = qMax(widest, width);
        fields += width;
        if (fields > TableLimits::kCells)
            throw ZtError(u"XLSX 文件的表格太大：前 %1 行已超过 %2 个单元格（最宽的一行有 %3 列），不能导入。"
                          "请只留下要导入的行和列，另存后再导入。"_s.arg(table.rows.size() + 1)
                              .arg(TableLimits::kCells)
                              .arg(widest));
        QStringList row(width);
        for (auto& [column, text] : cells)
            row[column] = std::move(text);
        cells.clear();
        if (headerRead) {
            table.rows << row;
        } else {
            table.header = row;
            headerRead = true;
        }
    };
    QXmlStreamReader xml(sheet);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"row"_s) {
            endRow();
            continue;
        }
        if (!xml.isStartElement() || xml.name() != u"c"_s)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QString type = attributes.value(u"t"_s).toString();
        const int style = attributes.value(u"s"_s).toInt();
        const QStringView reference = attributes.value(u"r"_s);
        const int column = reference.isEmpty() ? nextColumn : columnOf(reference);
        if (column < 0 || column > 16383)
            throw ZtError(damaged(u"单元格位置 %1"_s.arg(reference)));
        nextColumn = column + 1;
        QString value;
        QString inlineText;
        bool hasInline = false;
        bool formula = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"v"_s)
                value = xml.readElementText();
            else if (xml.isStartElement() && xml.name() == u"f"_s)
                formula = true;
            else if (xml.isStartElement() && xml.name() == u"is"_s) {
                inlineText = stringItem(xml);
                hasInline = true;
            } else if (xml.isEndElement() && xml.name() == u"c"_s)
                break;
        }
        if (formula && value.isEmpty() && !hasInline && type != u"str"_s)
            throw ZtError(
                u"工作表“%1”第 %2 行的单元格 %3 是公式，文件中没有保存它的计算结果，无法知道它的值。"
                "请在表格程序中打开这个文件、保存后再导入。"_s.arg(entry.name, rowOf(reference),
                                                                   reference.toString()));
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
        if (!text.isEmpty())
            cells.append({column, text});
    }
    if (xml.hasError())
        throw ZtError(damaged(xml.errorString()));
    table.fromSheet = true;
    return table;
}

} // namespace

Table read(const QString& path, int sheet)
{
    int errorCode = 0;
    Zip archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &errorCode));
    if (!archive)
        throw ZtError(damaged(u"不是完整的压缩包"_s));
    if (zip_name_locate(archive.get(), "xl/workbook.xml", 0) < 0) {
        const QString other = otherFormat(archive.get(), path);
        if (!other.isEmpty())
            throw ZtError(other);
    }

    const QStringList strings = sharedStrings(member(archive.get(), u"xl/sharedStrings.xml"_s));
    const QList<CellStyle> styles = cellStyles(member(archive.get(), u"xl/styles.xml"_s));
    const QDate base = dateBase(uses1904Dates(archive.get()));

    // Hidden sheets hold lists for drop-downs and the like, never the table to import.
    QList<SheetEntry> visible;
    for (const SheetEntry& entry : sheetEntries(archive.get())) {
        if (!entry.hidden)
            visible << entry;
    }
    if (visible.isEmpty())
        throw ZtError(u"工作簿中没有可以看到的工作表（所有工作表都已隐藏）。"_s);

    int chosen = sheet >= 0 && sheet < visible.size() ? sheet : 0;
    Table table = readSheet(archive.get(), visible.at(chosen), strings, styles, base);
    if (sheet < 0 && table.header.isEmpty()) {
        // A workbook saved with an empty first sheet: the first sheet that has rows, said so.
        for (qsizetype index = 1; index < visible.size(); ++index) {
            Table other = readSheet(archive.get(), visible.at(index), strings, styles, base);
            if (!other.header.isEmpty()) {
                chosen = int(index);
                table = std::move(other);
                table.note = u"第一个工作表“%1”是空的，读取的是工作表“%2”。"_s.arg(visible.first().name,
                                                                                   visible.at(index).name);
                break;
            }
        }
    }
    for (const SheetEntry& entry : std::as_const(visible))
        table.sheets << entry.name;
    table.sheet = chosen;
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

// Text that a reader would take for an escaped character (_x0041_) keeps its underscore
// escaped as _x005F_, as spreadsheet programs write it, so it reads back as it was.
QString escapedLiterally(const QString& text)
{
    if (!text.contains(u"_x"_s))
        return text;
    static const QRegularExpression escape(u"_(?=x[0-9A-Fa-f]{4}_)"_s);
    return QString(text).replace(escape, u"_x005F_"_s);
}

// The message for a workbook libxlsxwriter could not write: the system's reason when the
// library's writes left one that says what happened (a full disk), and the library's own text.
[[noreturn]] void fail(lxw_error result, int errorNumber, const QString& target)
{
    QString system = QString::fromUtf8(lxw_strerror(result));
    const bool known = OutputFile::isDiskFull(errorNumber) || errorNumber == EROFS || errorNumber == EIO;
    if (known)
        system = QString::fromLocal8Bit(std::strerror(errorNumber)) + u"; "_s + system;
    throw ZtError(OutputFile::failureText(target, known ? errorNumber : 0, system));
}

// Whether the sheet of the workbook at path was written to its end with the rows expected:
// libxlsxwriter does not check its writes into the temporary files a sheet goes through, so a
// disk that fills up gives a shorter sheet in a well-formed archive rather than an error.
bool sheetComplete(const QString& path, qsizetype expectedRows)
{
    int errorCode = 0;
    Zip archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &errorCode));
    if (!archive)
        return false;
    zip_file_t* file = zip_fopen(archive.get(), "xl/worksheets/sheet1.xml", 0);
    if (!file)
        return false;
    static const QByteArray rowStart("<row ");
    qsizetype rows = 0;
    // The end of what was read so far: a row's start may begin there, and the sheet's end is
    // there when all is read. The starts wholly inside it were counted with the piece before.
    QByteArray carried;
    char buffer[65536];
    zip_int64_t got = 0;
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0) {
        const QByteArray piece = carried + QByteArray::fromRawData(buffer, qsizetype(got));
        rows += piece.count(rowStart) - carried.count(rowStart);
        carried = piece.right(64);
    }
    zip_fclose(file);
    return got == 0 && rows == expectedRows && carried.trimmed().endsWith("</worksheet>");
}

} // namespace

void write(const QString& path, const Table& table)
{
    // Written beside the target first and renamed over it when complete, so a failure leaves
    // an existing file as it was.
    OutputFile output(path);
    const QByteArray partialName = QFile::encodeName(output.temporaryName());
    // A large table is written row by row with its texts in the cells (constant memory): much
    // faster than collecting shared strings, at the price of a larger file.
    lxw_workbook_options options{};
    options.constant_memory = table.rows.size() > kSharedStringRows ? LXW_TRUE : LXW_FALSE;
    errno = 0;
    lxw_workbook* workbook = workbook_new_opt(partialName.constData(), &options);
    if (!workbook)
        throw ZtError(OutputFile::failureText(path, errno));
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
            errno = 0;
            const lxw_error result = worksheet_write_string(
                sheet, row, lxw_col_t(column), escapedLiterally(field).toUtf8().constData(), format);
            if (result != LXW_NO_ERROR) {
                const int error = errno;
                workbook_close(workbook);
                fail(result, error, path);
            }
        }
    };
    // The rows the sheet holds: the header, and each row with a text in it.
    qsizetype writtenRows = 1;
    writeRow(0, table.header, bold);
    for (qsizetype row = 0; row < table.rows.size(); ++row) {
        const QStringList& fields = table.rows.at(row);
        writtenRows += std::any_of(fields.cbegin(), fields.cend(),
                                   [](const QString& field) { return !field.isEmpty(); });
        writeRow(lxw_row_t(row + 1), fields, nullptr);
    }
    for (qsizetype column = 0; column < widths.size(); ++column)
        worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column),
                             qBound(6, widths.at(column) + 2, 60), nullptr);

    errno = 0;
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR)
        fail(closed, errno, path);
    if (!sheetComplete(output.temporaryName(), writtenRows)) {
        const bool full = OutputFile::roomRanOut(output.temporaryName());
        throw ZtError(OutputFile::failureText(path, full ? ENOSPC : 0, u"文件没有写完"_s));
    }
    output.commit();
}

} // namespace XlsxFile
