#include "CsvFile.h"

#include "Db.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace CsvFile {

namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF");

// Where bytes stop being UTF-8, and how many characters of more than one byte come before.
struct Utf8Scan {
    qsizetype bad = -1;
    qsizetype multiByte = 0;
};

Utf8Scan scanUtf8(const QByteArray& bytes)
{
    Utf8Scan scan;
    const qsizetype size = bytes.size();
    for (qsizetype at = 0; at < size;) {
        const uchar lead = uchar(bytes.at(at));
        const int length = lead < 0x80                    ? 1
                           : lead >= 0xC2 && lead <= 0xDF ? 2
                           : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                          : 0;
        bool valid = length > 0 && at + length <= size;
        for (int next = 1; valid && next < length; ++next)
            valid = (uchar(bytes.at(at + next)) & 0xC0) == 0x80;
        if (!valid) {
            scan.bad = at;
            return scan;
        }
        if (length > 1)
            ++scan.multiByte;
        at += length;
    }
    return scan;
}

// Bytes read as GB18030: where they stop being GB18030, and how many of their characters lie
// outside GB2312, the set everyday simplified Chinese is written in (its punctuation, full-width
// letters and hanzi rows).
struct Gb18030Scan {
    qsizetype bad = -1;
    qsizetype characters = 0; // of two or four bytes
    qsizetype rare = 0;
    qsizetype firstRare = -1;

    // More than a quarter of the characters rare: no GBK text a shop writes looks like that,
    // a BIG5 or Shift-JIS file read as GBK does.
    bool looksForeign() const { return rare > 0 && rare * 4 > characters; }
};

Gb18030Scan scanGb18030(const QByteArray& bytes)
{
    Gb18030Scan scan;
    const qsizetype size = bytes.size();
    const auto byteAt = [&bytes](qsizetype at) { return uchar(bytes.at(at)); };
    for (qsizetype at = 0; at < size;) {
        const uchar lead = byteAt(at);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        if (lead == 0x80 || lead == 0xFF || at + 1 >= size) {
            scan.bad = at;
            return scan;
        }
        const uchar trail = byteAt(at + 1);
        qsizetype length = 2;
        bool common = false;
        if (trail >= 0x30 && trail <= 0x39) {
            // Four bytes: characters outside GBK.
            if (at + 3 >= size || byteAt(at + 2) < 0x81 || byteAt(at + 2) > 0xFE || byteAt(at + 3) < 0x30 ||
                byteAt(at + 3) > 0x39) {
                scan.bad = at;
                return scan;
            }
            length = 4;
        } else if (trail < 0x40 || trail == 0x7F || trail == 0xFF) {
            scan.bad = at;
            return scan;
        } else {
            common = trail >= 0xA1 && ((lead >= 0xB0 && lead <= 0xF7) || lead == 0xA1 || lead == 0xA3);
        }
        ++scan.characters;
        if (!common) {
            ++scan.rare;
            if (scan.firstRare < 0)
                scan.firstRare = at;
        }
        at += length;
    }
    return scan;
}

// A field as a spreadsheet program's CSV export protects a long number from being shown as a
// number: ="13800138000" (also written "=""13800138000""" inside quotes, which the quoting
// already turned into the first form) or '13800138000. Only these exact forms are unwrapped; a
// text that merely begins with = stays as it is.
QString unprotected(const QString& field)
{
    if (field.startsWith(u'\''))
        return field.mid(1);
    if (field.size() >= 3 && field.startsWith(u"=\""_s) && field.endsWith(u'"') &&
        !QStringView(field).mid(2, field.size() - 3).contains(u'"'))
        return field.mid(2, field.size() - 3);
    return field;
}

// A text that reading would unwrap, written so that it reads back as it is.
bool looksProtected(const QString& field)
{
    return unprotected(field) != field;
}

} // namespace

QString decode(const QByteArray& bytes)
{
    // UTF-16 with its byte-order mark, as "Unicode 文本" files are saved.
    const bool littleEndian = bytes.startsWith("\xFF\xFE");
    if (littleEndian || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        const QString text = utf16.decode(bytes.mid(2));
        // A surrogate without its other half, or an odd byte at the end: the file was cut.
        qsizetype bad = bytes.size() % 2 != 0 ? text.size() : -1;
        for (qsizetype at = 0; at < text.size() && bad < 0; ++at) {
            const QChar c = text.at(at);
            if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
                ++at;
            else if (c.isSurrogate() || c == QChar::ReplacementCharacter)
                bad = at;
        }
        if (utf16.hasError() || bad >= 0) {
            const int line = int(QStringView(text).left(bad < 0 ? text.size() : bad).count(u'\n')) + 1;
            throw ZtError(u"文件第 %1 行不是完整的 Unicode (UTF-16) 文字，文件已损坏或不完整。"_s.arg(line));
        }
        return text;
    }
    const QByteArray body = bytes.startsWith(kUtf8Mark) ? bytes.mid(kUtf8Mark.size()) : bytes;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;

    const auto lineAt = [&body](qsizetype offset) {
        return int(body.left(qMax<qsizetype>(offset, 0)).count('\n')) + 1;
    };
    const Utf8Scan utf8Scan = scanUtf8(body);
    const Gb18030Scan chineseScan = scanGb18030(body);
    // Text mostly in UTF-8 with a few spoilt bytes is no GBK text either: the line to look at is
    // the first one that is not UTF-8.
    if (utf8Scan.multiByte > 0 && (chineseScan.bad >= 0 || chineseScan.looksForeign()))
        throw ZtError(u"文件第 %1 行有无法识别的字符（文件是 UTF-8 编码，这一行却不是），请检查文件。"_s.arg(
            lineAt(utf8Scan.bad)));
    if (chineseScan.bad >= 0)
        throw ZtError(u"文件第 %1 行有无法识别的字符（既不是 UTF-8 也不是 GBK 编码），请检查文件。"_s.arg(
            lineAt(chineseScan.bad)));
    // Big5 (traditional Chinese) and other double-byte encodings read as GBK without a single
    // bad byte, but as characters that everyday simplified text hardly uses. Stored, they would
    // be garbage.
    if (chineseScan.looksForeign())
        throw ZtError(u"文件第 %1 行的文字不像 GBK 编码的简体中文，可能是 BIG5（繁体）或其他编码。"
                      "为免存入乱码，没有读取。请在表格程序中把文件另存为“CSV UTF-8”后再导入。"_s.arg(
                          lineAt(chineseScan.firstRare)));

    QStringDecoder chinese("GB18030", QStringDecoder::Flag::Stateless);
    if (!chinese.isValid())
        throw ZtError(u"文件不是 UTF-8 编码，且本机无法识别 GBK 编码。"_s);
    text = chinese.decode(body);
    if (chinese.hasError())
        throw ZtError(u"文件有无法识别的字符（既不是 UTF-8 也不是 GBK 编码），请检查文件。"_s);
    return text;
}

QChar detectSeparator(const QString& text)
{
    int commas = 0;
    int semicolons = 0;
    int tabs = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u';')
            ++semicolons;
        else if (!quoted && c == u'\t')
            ++tabs;
    }
    if (tabs > commas && tabs >= semicolons)
        return u'\t';
    if (semicolons > commas)
        return u';';
    return u',';
}

Table parse(const QString& text, QChar separator)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false; // inside a quoted field
    bool fieldStarted = false;
    int line = 1;
    int quoteLine = 0;

    qint64 cells = 0;
    const auto endField = [&] {
        if (++cells > TableLimits::kCells)
            throw ZtError(u"文件的字段太多（超过 %1 个），不能导入。请把它分成几个文件再导入。"_s.arg(
                TableLimits::kCells));
        record << unprotected(field);
        field.clear();
        fieldStarted = false;
    };
    const auto endRecord = [&] {
        endField();
        // A line with nothing on it is no record.
        if (!(record.size() == 1 && record.first().isEmpty()))
            records << record;
        record.clear();
    };

    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size; ++at) {
        const QChar c = text.at(at);
        if (quoted) {
            if (c == u'"') {
                if (at + 1 < size && text.at(at + 1) == u'"') {
                    field += u'"';
                    ++at;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == u'"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
            quoteLine = line;
        } else if (c == separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && at + 1 < size && text.at(at + 1) == u'\n')
                ++at;
            ++line;
            endRecord();
        } else {
            // A quote inside an unquoted field is kept as it is, as spreadsheet programs do.
            field += c;
            fieldStarted = true;
        }
    }
    if (quoted)
        throw ZtError(u"文件第 %1 行的引号没有结束，文件不完整或不是 CSV 文件。"_s.arg(quoteLine));
    if (fieldStarted || !record.isEmpty())
        endRecord();

    Table table;
    if (!records.isEmpty())
        table.header = records.takeFirst();
    table.rows = std::move(records);
    return table;
}

Table read(const QByteArray& bytes)
{
    const QString text = decode(bytes);
    return parse(text, detectSeparator(text));
}

QByteArray write(const Table& table)
{
    QString text;
    const auto writeRecord = [&text](const QStringList& fields) {
        bool first = true;
        for (const QString& original : fields) {
            const QString field = looksProtected(original) ? u'\'' + original : original;
            if (!first)
                text += u',';
            first = false;
            const bool quote = field.contains(u',') || field.contains(u'"') || field.contains(u'\n') ||
                               field.contains(u'\r');
            if (quote)
                text += u'"' + QString(field).replace(u"\""_s, u"\"\""_s) + u'"';
            else
                text += field;
        }
        text += u"\r\n"_s;
    };
    writeRecord(table.header);
    for (const QStringList& row : table.rows)
        writeRecord(row);
    return kUtf8Mark + text.toUtf8();
}

} // namespace CsvFile
