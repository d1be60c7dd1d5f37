#include "CsvFile.h"

#include "Db.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace CsvFile {

namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF");

} // namespace

QString decode(const QByteArray& bytes)
{
    const QByteArray body = bytes.startsWith(kUtf8Mark) ? bytes.mid(kUtf8Mark.size()) : bytes;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;

    QStringDecoder chinese("GB18030", QStringDecoder::Flag::Stateless);
    if (!chinese.isValid())
        throw ZtError(u"文件不是 UTF-8 编码，且本机无法识别 GBK 编码。"_s);
    text = chinese.decode(body);
    if (!chinese.hasError())
        return text;
    // The decoder puts a replacement character where it could not read a byte.
    const qsizetype bad = text.indexOf(QChar::ReplacementCharacter);
    const int line = int(QStringView(text).left(qMax<qsizetype>(bad, 0)).count(u'\n')) + 1;
    throw ZtError(u"文件第 %1 行有无法识别的字符（既不是 UTF-8 也不是 GBK 编码），请检查文件。"_s.arg(line));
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
        record << field;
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
        for (const QString& field : fields) {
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
