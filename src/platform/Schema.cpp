#include "Schema.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace Schema {

namespace {

// The columns declared "COLLATE NOCASE" in the description, as table.column.
QSet<QString> caselessColumns(const QStringList& statements)
{
    static const QRegularExpression table(u"^CREATE TABLE (\\w+)"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(u"^\\s*(\\w+)\\s+TEXT\\s+COLLATE\\s+NOCASE"_s,
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::MultilineOption);
    QSet<QString> result;
    for (const QString& statement : statements) {
        const QRegularExpressionMatch name = table.match(statement);
        if (!name.hasMatch())
            continue;
        for (auto it = column.globalMatch(statement); it.hasNext();)
            result.insert(name.captured(1).toLower() + u'.' + it.next().captured(1).toLower());
    }
    return result;
}

// The code and the name of the two address books: one of each, whatever the letter case.
bool uniqueOnServer(const QString& table, const QString& column)
{
    return (table == u"khda"_s || table == u"dwda"_s) && (column == u"a01"_s || column == u"a02"_s);
}

QString serverTable(QString statement)
{
    statement.replace(QRegularExpression(u"INTEGER PRIMARY KEY AUTOINCREMENT"_s), u"BIGSERIAL PRIMARY KEY"_s);
    statement.replace(QRegularExpression(u"\\bTEXT COLLATE NOCASE\\b"_s), u"TEXT"_s);
    statement.replace(QRegularExpression(u"\\bREAL\\b"_s), u"DOUBLE PRECISION"_s);
    statement.replace(QRegularExpression(u"\\bINTEGER\\b"_s), u"BIGINT"_s);
    // A column without a type holds whatever is written to it; text keeps it as written.
    statement.replace(QRegularExpression(u"^(\\s+\\w+)(,?)$"_s, QRegularExpression::MultilineOption),
                      u"\\1 TEXT\\2"_s);
    return statement;
}

QString serverIndex(const QString& statement, const QSet<QString>& caseless)
{
    static const QRegularExpression index(u"^CREATE INDEX (\\w+) ON (\\w+)\\s*\\(([^)]*)\\)(.*);$"_s,
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = index.match(statement);
    if (!match.hasMatch())
        return statement;
    const QString table = match.captured(2).toLower();
    QStringList columns;
    bool unique = false;
    for (const QString& part : match.captured(3).split(u',')) {
        const QString column = part.trimmed().toLower();
        if (caseless.contains(table + u'.' + column)) {
            columns << u"lower(%1) text_pattern_ops"_s.arg(column);
            unique = unique || uniqueOnServer(table, column);
        } else {
            columns << column;
        }
    }
    QString condition = match.captured(4);
    condition.replace(QRegularExpression(u"\\bIS NOT\\b"_s), u"IS DISTINCT FROM"_s);
    return u"CREATE %1INDEX %2 ON %3 (%4)%5;"_s.arg(unique ? u"UNIQUE "_s : QString(), match.captured(1),
                                                    table, columns.join(u", "_s), condition);
}

} // namespace

QStringList statements()
{
    QFile file(u":/schema/schema.sql"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList result;
    QString current;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString& line : lines) {
        if (line.trimmed().startsWith(u"--"_s))
            continue;
        current += line + u'\n';
        if (line.trimmed().endsWith(u';')) {
            result << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        result << current.trimmed();
    return result;
}

QStringList serverStatements()
{
    const QStringList source = statements();
    const QSet<QString> caseless = caselessColumns(source);
    QStringList result;
    for (const QString& statement : source) {
        if (statement.startsWith(u"CREATE TABLE"_s, Qt::CaseInsensitive))
            result << serverTable(statement);
        else if (statement.startsWith(u"CREATE INDEX"_s, Qt::CaseInsensitive))
            result << serverIndex(statement, caseless);
        else
            result << statement;
    }
    return result + serverAdditions();
}

QStringList withoutRows(const QStringList& statements)
{
    QStringList result = statements;
    result.removeIf(
        [](const QString& statement) { return statement.startsWith(u"INSERT"_s, Qt::CaseInsensitive); });
    return result;
}

QList<AddedColumn> addedColumns()
{
    return {
        {u"rz"_s, u"A05"_s, u"TEXT"_s},     // the desk that wrote the row
        {u"rz"_s, u"A06"_s, u"TEXT"_s},     // the time of day of the row
        {u"kdd"_s, u"A03"_s, u"INTEGER"_s}, // the template's version
        {u"kdd"_s, u"A04"_s, u"TEXT"_s},    // the desk that made it
        {u"kdd"_s, u"A05"_s, u"TEXT"_s},    // and when
    };
}

QString serverType(const QString& type)
{
    return type == u"INTEGER"_s ? u"BIGINT"_s : type;
}

QStringList serverAdditions()
{
    return {
        // The records each workstation has marked for batch printing: every record up to
        // "upto" counts as marked (a query marks all it finds), except where "kddmark" holds
        // the workstation's own mark for the record.
        u"CREATE TABLE IF NOT EXISTS kddmarkbase (workstation TEXT PRIMARY KEY, upto BIGINT NOT NULL)"_s,
        u"CREATE TABLE IF NOT EXISTS kddmark (workstation TEXT NOT NULL, serial BIGINT NOT NULL, "
        "mark TEXT NOT NULL, PRIMARY KEY (workstation, serial))"_s,
        // The values every desk of the shop shares (the two password hashes), by the key and
        // value names of the settings file.
        u"CREATE TABLE IF NOT EXISTS sharedsettings (key TEXT NOT NULL, name TEXT NOT NULL, value TEXT, "
        "PRIMARY KEY (key, name))"_s,
        // The records without any barcode, which a query gives an empty one: the barcode index
        // is on lower(A19) here, and would not find them.
        u"CREATE INDEX IF NOT EXISTS kddinfo_nobarcode ON kddinfo (A00) WHERE A19 IS NULL"_s,
    };
}

} // namespace Schema
