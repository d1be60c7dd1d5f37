#include "PinyinWubi.h"

#include "PinyinWubiTables.h"

#include <QList>
#include <QStringEncoder>

#include <algorithm>
#include <string_view>

namespace {

// Surnames whose reading differs from the customary reading of their characters. Only the
// start of a name is read as a surname; 长 and 重 also give the right letter for the place
// names that many unit names begin with (长沙, 长春, 重庆).
struct Surname {
    std::u16string_view text;
    std::string_view initials;
};
constexpr Surname kSurnames[] = {
    {u"尉迟", "YC"}, {u"万俟", "MQ"}, {u"单", "S"}, {u"曾", "Z"}, {u"解", "X"},
    {u"仇", "Q"},    {u"区", "O"},    {u"查", "Z"}, {u"覃", "Q"}, {u"翟", "Z"},
    {u"召", "S"},    {u"长", "C"},    {u"重", "C"}, {u"阚", "K"}, {u"莘", "X"},
};

std::uint32_t codesOf(char32_t codePoint)
{
    const char32_t* begin = PinyinWubiTables::kCodePoints;
    const char32_t* end = begin + PinyinWubiTables::kCount;
    const char32_t* found = std::lower_bound(begin, end, codePoint);
    return found != end && *found == codePoint ? PinyinWubiTables::kCodes[found - begin] : 0;
}

char pinyinInitial(std::uint32_t codes)
{
    const std::uint32_t letter = codes & 31;
    return letter ? char('A' + letter - 1) : 0;
}

QString fullWubi(std::uint32_t codes)
{
    QString code;
    for (int shift = 5; shift < 25; shift += 5) {
        const std::uint32_t letter = (codes >> shift) & 31;
        if (!letter)
            break;
        code += QLatin1Char(char('a' + letter - 1));
    }
    return code;
}

// An ASCII letter or digit, a full-width one folded to ASCII; 0 for anything else.
char latinOf(char32_t c)
{
    if ((c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'))
        return char(c);
    if ((c >= U'０' && c <= U'９') || (c >= U'Ａ' && c <= U'Ｚ') || (c >= U'ａ' && c <= U'ｚ'))
        return char(c - 0xFEE0);
    return 0;
}

// How a wubi typist types a word from the full codes of its characters.
QString wordCode(const QStringList& full)
{
    switch (full.size()) {
    case 0:
        return {};
    case 1:
        return full[0];
    case 2:
        return full[0].left(2) + full[1].left(2);
    case 3:
        return full[0].left(1) + full[1].left(1) + full[2].left(2);
    default:
        return full[0].left(1) + full[1].left(1) + full[2].left(1) + full.last().left(1);
    }
}

QString pinyinCode(const QString& name)
{
    QString code;
    QStringView rest(name);
    while (!rest.isEmpty() && rest.front().isSpace())
        rest = rest.mid(1);
    for (const Surname& surname : kSurnames) {
        const QStringView text(surname.text.data(), qsizetype(surname.text.size()));
        if (rest.startsWith(text)) {
            code += QLatin1StringView(surname.initials.data(), qsizetype(surname.initials.size()));
            rest = rest.mid(text.size());
            break;
        }
    }
    for (const uint point : rest.toUcs4()) {
        if (const char latin = latinOf(point))
            code += QLatin1Char(char(QChar::toUpper(char32_t(latin))));
        else if (const char initial = pinyinInitial(codesOf(point)))
            code += QLatin1Char(initial);
    }
    return code;
}

QString wubiCode(const QString& name)
{
    QString code;
    QStringList run;
    for (const uint point : name.toUcs4()) {
        if (const char latin = latinOf(point)) {
            code += wordCode(run);
            run.clear();
            code += QLatin1Char(char(QChar::toLower(latin)));
        } else if (const QString full = fullWubi(codesOf(point)); !full.isEmpty()) {
            run << full;
        }
    }
    return code + wordCode(run);
}

} // namespace

QString GetBM(const QString& name, CodeMode mode)
{
    const QString head = gbkHead(name, kNameCapacity);
    return mode == CodeMode::Pinyin ? pinyinCode(head) : wubiCode(head);
}

QString gbkHead(const QString& text, int maxBytes)
{
    QStringEncoder gbk("GBK");
    int bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const qsizetype length = text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        int size = text.at(end).unicode() < 0x80 ? 1 : 2;
        if (gbk.isValid()) {
            const QByteArray encoded = gbk.encode(QStringView(text).mid(end, length));
            size = std::max(1, int(encoded.size()));
        }
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        end += length;
    }
    return text.left(end);
}
