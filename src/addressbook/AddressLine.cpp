#include "AddressLine.h"

#include "DivisionTable.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>

#include <QStringList>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using DivisionTable::kEntries;
using DivisionTable::kEntryCount;

// The divisions as the parser looks them up: per entry its names, its province, and the
// entries below each one.
struct Divisions {
    QList<QString> names;
    QList<QString> stems;
    QList<int> provinceOf;
    QHash<int, QList<int>> children; // -1: the provinces
    QHash<QString, QList<int>> countiesByName;
    QSet<QString> allNames; // registered names and short forms, to tell a person's name from a place
    QHash<char16_t, QList<int>> byFirst; // the entries whose name or short form starts so

    Divisions()
    {
        for (int index = 0; index < kEntryCount; ++index) {
            const DivisionTable::Entry& entry = kEntries[index];
            names << QString::fromUtf16(entry.name);
            stems << QString::fromUtf16(entry.stem);
            provinceOf << (entry.parent < 0 ? index : provinceOf.at(entry.parent));
            children[entry.parent] << index;
            if (entry.level == 3)
                countiesByName[names.last()] << index;
            allNames << names.last() << stems.last();
            byFirst[names.last().front().unicode()] << index;
            if (stems.last().size() >= 2 && stems.last().front() != names.last().front())
                byFirst[stems.last().front().unicode()] << index;
        }
    }

    int level(int index) const { return kEntries[index].level; }
    int parent(int index) const { return kEntries[index].parent; }
    // A municipality (北京, 上海, 天津, 重庆) has its districts right below it, no cities.
    bool isMunicipality(int province) const
    {
        for (const int child : children.value(province)) {
            if (level(child) == 2)
                return false;
        }
        return true;
    }
};

const Divisions& divisions()
{
    static const Divisions table;
    return table;
}

// A division's name found in the text: the entry, how many characters, whether the short form.
struct Match {
    int entry = -1;
    qsizetype length = 0;
    bool stem = false;
};

bool isSpace(QChar c)
{
    return c == u' ';
}

// Which entries a search takes.
using Filter = std::function<bool(int entry)>;

// The longest name of the entries the filter takes that the text starts with at the position.
// A short form shorter than two characters never counts.
Match longest(const QString& text, qsizetype at, const Filter& accepts)
{
    const Divisions& table = divisions();
    Match best;
    if (at >= text.size())
        return best;
    const auto found = table.byFirst.constFind(text.at(at).unicode());
    if (found == table.byFirst.cend())
        return best;
    const QStringView rest = QStringView(text).mid(at);
    for (const int entry : *found) {
        if (!accepts(entry))
            continue;
        const QString& name = table.names.at(entry);
        if (name.size() > best.length && rest.startsWith(name))
            best = {entry, name.size(), false};
        const QString& stem = table.stems.at(entry);
        if (stem.size() >= 2 && stem.size() > best.length && rest.startsWith(stem))
            best = {entry, stem.size(), true};
    }
    return best;
}

qsizetype skipSpaces(const QString& text, qsizetype at)
{
    while (at < text.size() && isSpace(text.at(at)))
        ++at;
    return at;
}

bool endsPart(const QString& text, qsizetype at)
{
    return at >= text.size() || isSpace(text.at(at));
}

// The position after the entry written again (full or short) and any blanks: "广东省广东省".
qsizetype skipRepeats(const QString& text, qsizetype at, int entry)
{
    const Divisions& table = divisions();
    for (;;) {
        at = skipSpaces(text, at);
        const QStringView rest = QStringView(text).mid(at);
        if (rest.startsWith(table.names.at(entry)))
            at += table.names.at(entry).size();
        else if (table.stems.at(entry).size() >= 2 && rest.startsWith(table.stems.at(entry)) &&
                 endsPart(text, at + table.stems.at(entry).size()))
            at += table.stems.at(entry).size();
        else
            return at;
    }
}

Filter provinces()
{
    return [](int entry) { return divisions().level(entry) == 1; };
}

// The counties of a province, its own and those of its cities.
Filter countiesOf(int province)
{
    return [province](int entry) {
        return divisions().level(entry) == 3 && divisions().provinceOf.at(entry) == province;
    };
}

// The divisions right below one: a province's cities and the counties it governs directly
// (仙桃市, a municipality's districts), a city's counties.
Filter childrenOf(int division)
{
    return [division](int entry) { return divisions().parent(entry) == division; };
}

// Every province's cities and the counties it governs directly.
Filter allCitiesAndDirectCounties()
{
    return [](int entry) {
        const int above = divisions().parent(entry);
        return above >= 0 && divisions().level(above) == 1;
    };
}

// A short form counts where a blank or the end follows it, or a division below it.
bool stemStands(const QString& text, const Match& match, qsizetype at, const Filter& below)
{
    if (!match.stem)
        return true;
    const qsizetype after = at + match.length;
    if (endsPart(text, after))
        return true;
    return below && longest(text, after, below).entry >= 0;
}

// Blanks between two Chinese characters go; others become one blank.
QString tidied(const QString& text)
{
    static const QRegularExpression blanks(u"\\s+"_s);
    QString spaced = text.trimmed();
    spaced.replace(blanks, u" "_s);
    QString out;
    for (qsizetype at = 0; at < spaced.size(); ++at) {
        const QChar c = spaced.at(at);
        if (c == u' ' && at > 0 && at + 1 < spaced.size() && spaced.at(at - 1).unicode() >= 0x2E80 &&
            spaced.at(at + 1).unicode() >= 0x2E80)
            continue;
        out += c;
    }
    return out;
}

// Fills the divisions and the rest of the address from the text (parts separated by blanks).
void readDivisions(const QString& text, ParsedAddress& parsed)
{
    const Divisions& table = divisions();
    int province = -1;
    int city = -1;
    int county = -1;
    qsizetype at = skipSpaces(text, 0);

    const Match provinceMatch = longest(text, at, provinces());
    if (provinceMatch.entry >= 0) {
        const int found = provinceMatch.entry;
        const Filter below = [found](int entry) {
            return divisions().level(entry) > 1 && divisions().provinceOf.at(entry) == found;
        };
        if (stemStands(text, provinceMatch, at, below)) {
            province = provinceMatch.entry;
            at = skipRepeats(text, at + provinceMatch.length, province);
        }
    }

    if (province >= 0 && table.isMunicipality(province)) {
        city = province;
    } else {
        const Filter candidates = province >= 0 ? childrenOf(province) : allCitiesAndDirectCounties();
        const Match cityMatch = longest(text, at, candidates);
        if (cityMatch.entry >= 0 && stemStands(text, cityMatch, at, childrenOf(cityMatch.entry))) {
            city = cityMatch.entry;
            if (province < 0)
                province = table.provinceOf.at(city);
            if (table.level(city) == 3 && table.isMunicipality(province)) {
                // A municipality's district named without its municipality.
                county = city;
                city = province;
            }
            at = skipRepeats(text, at + cityMatch.length, city);
            // "深圳市 广东省" does not occur, but "广东 深圳 广东省深圳市" from a form does.
            at = skipRepeats(text, at, province);
            at = skipRepeats(text, at, city);
        }
    }

    if (county < 0 && (city < 0 || table.level(city) == 2 || city == province)) {
        Filter candidates;
        if (city >= 0 && city != province)
            candidates = childrenOf(city);
        else if (province >= 0)
            candidates = countiesOf(province);
        if (candidates) {
            const Match countyMatch = longest(text, at, candidates);
            if (countyMatch.entry >= 0 && (!countyMatch.stem || endsPart(text, at + countyMatch.length))) {
                county = countyMatch.entry;
                at = skipRepeats(text, at + countyMatch.length, county);
            }
        } else {
            // Neither province nor city: a county's registered name found once in the country.
            for (qsizetype length = 2; length <= 16 && at + length <= text.size(); ++length) {
                const auto found = table.countiesByName.constFind(text.mid(at, length));
                if (found != table.countiesByName.cend() && found->size() == 1)
                    county = found->first();
            }
            if (county >= 0) {
                at = skipRepeats(text, at + table.names.at(county).size(), county);
                const int above = table.parent(county);
                city = table.level(above) == 2 ? above : table.provinceOf.at(county);
                province = table.provinceOf.at(county);
            }
        }
        if (county >= 0 && city < 0) {
            const int above = table.parent(county);
            city = table.level(above) == 2 ? above : table.provinceOf.at(county);
        }
    }

    if (province >= 0)
        parsed.province = table.names.at(province);
    if (city >= 0)
        parsed.city = table.names.at(city);
    if (county >= 0)
        parsed.district = table.names.at(county);
    parsed.rest = tidied(text.mid(at));
}

// Labels people write before the parts: "收货人:", "手机号码：", "详细地址:".
const QRegularExpression& labels()
{
    static const QRegularExpression pattern(
        u"(收货人姓名|收件人姓名|收货人|收件人|联系人|姓名|名字|手机号码|手机号|手机|联系电话|电话号码|"
        "联系方式|电话|固话|座机|所在地区|所在地|收货地址|收件地址|详细地址|地址|地区)\\s*[:：]"_s);
    return pattern;
}

// Characters an address part ends with, never a name.
bool looksLikeAddress(const QString& token)
{
    static const QString endings = u"路街道号巷弄村镇乡区县市省楼栋室层座园厦场城苑院组"_s;
    return endings.contains(token.back());
}

// Whether a part is a person's name: two to four Chinese characters (a name with "·" longer),
// no digit, no division's name and nothing an address ends with.
bool isName(const QString& token)
{
    if (token.size() < 2 || token.size() > 12)
        return false;
    bool dotted = false;
    for (const QChar c : token) {
        if (c == u'·' || c == u'•')
            dotted = true;
        else if (c.unicode() < 0x4E00 || c.unicode() > 0x9FFF)
            return false;
    }
    if (!dotted && token.size() > 4)
        return false;
    if (looksLikeAddress(token))
        return false;
    return !divisions().allNames.contains(token);
}

// The first part of the text when it is a name glued to a division ("张三广东省…").
qsizetype gluedName(const QString& token)
{
    for (qsizetype length = 2; length <= 4 && length + 2 <= token.size(); ++length) {
        if (!isName(token.left(length)))
            continue;
        const Match match = longest(token, length, provinces());
        if (match.entry >= 0 && !match.stem)
            return length;
        const Match city = longest(token, length, allCitiesAndDirectCounties());
        if (city.entry >= 0 && !city.stem)
            return length;
    }
    return 0;
}

} // namespace

QString ParsedAddress::address() const
{
    QString text = province;
    if (city != province)
        text += city;
    if (district != city)
        text += district;
    const bool spaced = !text.isEmpty() && !rest.isEmpty() && rest.front().unicode() < 0x2E80;
    return text + (spaced ? u" "_s : QString()) + rest;
}

bool ParsedAddress::isEmpty() const
{
    return name.isEmpty() && mobile.isEmpty() && landline.isEmpty() && address().isEmpty();
}

namespace AddressLine {

ParsedAddress parse(const QString& line)
{
    ParsedAddress parsed;
    // Full-width letters, digits and signs as their plain forms; the ideographic blank as one.
    QString text;
    text.reserve(line.size());
    for (const QChar c : line) {
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            text += QChar(char16_t(c.unicode() - 0xFEE0));
        else if (c.unicode() == 0x3000 || c == u'\t' || c == u'\r' || c == u'\n')
            text += u' ';
        else
            text += c;
    }

    static const QRegularExpression postcode(u"(?:邮编|邮政编码)\\s*:?\\s*(\\d{6})(?!\\d)"_s);
    if (const QRegularExpressionMatch match = postcode.match(text); match.hasMatch()) {
        parsed.postcode = match.captured(1);
        text.replace(match.capturedStart(), match.capturedLength(), u" "_s);
    }
    text.replace(labels(), u" "_s);

    static const QRegularExpression mobile(
        u"(?<!\\d)(?:\\+?86[\\s-]?)?(1[3-9]\\d(?:[\\s-]?\\d){8})(?!\\d)"_s);
    if (const QRegularExpressionMatch match = mobile.match(text); match.hasMatch()) {
        parsed.mobile = match.captured(1);
        parsed.mobile.remove(QRegularExpression(u"[\\s-]"_s));
        text.replace(match.capturedStart(), match.capturedLength(), u" "_s);
    }
    static const QRegularExpression landline(
        u"(?<!\\d)\\(?(0\\d{2,3})\\)?[\\s-]?(\\d{7,8})(?:(?:-|转)(\\d{1,5}))?(?!\\d)"_s);
    if (const QRegularExpressionMatch match = landline.match(text); match.hasMatch()) {
        parsed.landline = match.captured(1) + u'-' + match.captured(2);
        if (!match.captured(3).isEmpty())
            parsed.landline += u'-' + match.captured(3);
        text.replace(match.capturedStart(), match.capturedLength(), u" "_s);
    }

    static const QRegularExpression separators(u"[,;，；、|]+"_s);
    text.replace(separators, u" "_s);
    QStringList tokens = text.split(u' ', Qt::SkipEmptyParts);

    if (!tokens.isEmpty() && isName(tokens.first())) {
        parsed.name = tokens.takeFirst();
    } else if (!tokens.isEmpty() && isName(tokens.last())) {
        parsed.name = tokens.takeLast();
    } else if (!tokens.isEmpty()) {
        if (const qsizetype length = gluedName(tokens.first()); length > 0) {
            parsed.name = tokens.first().left(length);
            tokens.first().remove(0, length);
        }
    }
    readDivisions(tokens.join(u' '), parsed);
    return parsed;
}

ParsedAddress parseAddress(const QString& address)
{
    ParsedAddress parsed;
    QString text = address;
    static const QRegularExpression separators(u"[,;，；、|\\s\u3000]+"_s);
    text.replace(separators, u" "_s);
    readDivisions(text, parsed);
    return parsed;
}

} // namespace AddressLine
