#include "PinyinWubi.h"

#include "PinyinWubiTables.h"

#include <QList>
#include <QStringEncoder>
#include <QVarLengthArray>

#include <algorithm>

namespace {

using PinyinWubiTables::Phrase;

constexpr std::uint32_t kPolyphonic = 1u << 25;

// A Chinese character with its packed codes (PinyinWubiTables::kCodes) and its cost alone.
struct Han {
    std::uint32_t codes = 0;
    int cost = 0;
    char16_t unit = 0; // the character as one UTF-16 unit; 0 outside the BMP, which no phrase holds
};

Han hanOf(char32_t codePoint)
{
    const char32_t* begin = PinyinWubiTables::kCodePoints;
    const char32_t* end = begin + PinyinWubiTables::kCount;
    const char32_t* found = std::lower_bound(begin, end, codePoint);
    if (found == end || *found != codePoint)
        return {};
    const std::ptrdiff_t index = found - begin;
    return {PinyinWubiTables::kCodes[index], PinyinWubiTables::kCosts[index],
            codePoint <= 0xFFFF ? char16_t(codePoint) : char16_t(0)};
}

std::uint32_t codesOf(char32_t codePoint)
{
    return hanOf(codePoint).codes;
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

int phraseLength(const Phrase& phrase)
{
    int length = 0;
    while (length < 4 && phrase.text[length])
        ++length;
    return length;
}

int phraseCost(const Phrase& phrase)
{
    return int((phrase.code >> 20) & 0xFF);
}

char phraseInitial(const Phrase& phrase, int index)
{
    return char('A' + ((phrase.code >> (5 * index)) & 31) - 1);
}

// The phrase of the sorted list [begin, end) spelt as the length characters at hans, if any.
const Phrase* findPhrase(const Phrase* begin, const Phrase* end, const Han* hans, int length)
{
    char16_t key[4] = {};
    for (int index = 0; index < length; ++index) {
        if (!hans[index].unit)
            return nullptr;
        key[index] = hans[index].unit;
    }
    const Phrase* found = std::lower_bound(begin, end, key, [](const Phrase& phrase, const char16_t* text) {
        return std::lexicographical_compare(phrase.text, phrase.text + 4, text, text + 4);
    });
    return found != end && std::equal(key, key + 4, found->text) ? found : nullptr;
}

const Phrase* findWord(const Han* hans, int length)
{
    return findPhrase(PinyinWubiTables::kPhrases, PinyinWubiTables::kPhrases + PinyinWubiTables::kPhraseCount,
                      hans, length);
}

const Phrase* findSurname(const Han* hans, int length)
{
    return findPhrase(PinyinWubiTables::kSurnames,
                      PinyinWubiTables::kSurnames + PinyinWubiTables::kSurnameCount, hans, length);
}

// Appends the initials of a run of Chinese characters, split into its most probable words:
// the split whose words and lone characters have the least total cost (-ln of their
// likelihood), found by dynamic programming over the ends of the words. Only a run with a
// polyphonic character can hold a phrase; any other reads character by character.
void appendRun(QString& code, const Han* run, qsizetype length)
{
    if (std::none_of(run, run + length, [](const Han& han) { return han.codes & kPolyphonic; })) {
        for (qsizetype index = 0; index < length; ++index)
            code += QLatin1Char(pinyinInitial(run[index].codes));
        return;
    }
    // best[end]: the least cost of the first end characters; last[end]: the phrase that ends
    // that best split (nullptr: a character alone).
    QVarLengthArray<int, 32> best(length + 1);
    QVarLengthArray<const Phrase*, 32> last(length + 1);
    QVarLengthArray<bool, 32> polyphonic(length);
    for (qsizetype index = 0; index < length; ++index)
        polyphonic[index] = run[index].codes & kPolyphonic;
    best[0] = 0;
    for (qsizetype end = 1; end <= length; ++end) {
        best[end] = best[end - 1] + run[end - 1].cost;
        last[end] = nullptr;
        bool holdsPolyphonic = polyphonic[end - 1];
        for (int size = 2; size <= 4 && size <= end; ++size) {
            holdsPolyphonic = holdsPolyphonic || polyphonic[end - size];
            if (!holdsPolyphonic)
                continue;
            if (const Phrase* phrase = findWord(run + end - size, size)) {
                const int cost = best[end - size] + phraseCost(*phrase);
                if (cost < best[end]) {
                    best[end] = cost;
                    last[end] = phrase;
                }
            }
        }
    }
    QVarLengthArray<char, 32> letters(length);
    for (qsizetype end = length; end > 0;) {
        if (const Phrase* phrase = last[end]) {
            const int size = phraseLength(*phrase);
            for (int index = 0; index < size; ++index)
                letters[end - size + index] = phraseInitial(*phrase, index);
            end -= size;
        } else {
            --end;
            letters[end] = pinyinInitial(run[end].codes);
        }
    }
    for (const char letter : letters)
        code += QLatin1Char(letter);
}

// A person's name of two to four characters: a compound surname at its start reads as one,
// and a single surname does where no word begins the name (单田芳, but not 单位食堂).
QString personName(const Han* hans, int length)
{
    const Phrase* surname = findSurname(hans, 2);
    if (!surname) {
        surname = findSurname(hans, 1);
        for (int size = 2; surname && size <= length; ++size)
            surname = findWord(hans, size) ? nullptr : surname;
    }
    QString code;
    const int surnameLength = surname ? phraseLength(*surname) : 0;
    for (int index = 0; index < surnameLength; ++index)
        code += QLatin1Char(phraseInitial(*surname, index));
    appendRun(code, hans + surnameLength, length - surnameLength);
    return code;
}

QString pinyinCode(const QString& name)
{
    // Each character looked up once: a Chinese one with its codes, a Latin letter or digit, a
    // blank or another character.
    struct Item {
        Han han;
        char latin = 0;
        bool blank = false;
    };
    QVarLengthArray<Item, 64> items;
    int chinese = 0;
    bool person = true; // two to four Chinese characters and blanks: a person's name
    for (qsizetype index = 0; index < name.size(); ++index) {
        char32_t point = name.at(index).unicode();
        if (QChar::isHighSurrogate(point) && index + 1 < name.size() && name.at(index + 1).isLowSurrogate()) {
            point = QChar::surrogateToUcs4(name.at(index), name.at(index + 1));
            ++index;
        }
        Item item;
        item.latin = latinOf(point);
        item.blank = !item.latin && QChar::isSpace(point);
        if (!item.latin && !item.blank)
            item.han = hanOf(point);
        const bool isChinese = pinyinInitial(item.han.codes);
        chinese += isChinese;
        person = person && (isChinese || item.blank);
        items.append(item);
    }

    QString code;
    code.reserve(items.size());
    QVarLengthArray<Han, 32> run;
    for (const Item& item : items) {
        if (pinyinInitial(item.han.codes)) {
            run.append(item.han);
            continue;
        }
        if (person && chinese >= 2 && chinese <= 4)
            continue; // a blank inside a name
        appendRun(code, run.data(), run.size());
        run.clear();
        if (item.latin)
            code += QLatin1Char(char(QChar::toUpper(char32_t(item.latin))));
    }
    if (person && chinese >= 2 && chinese <= 4)
        return personName(run.data(), int(run.size()));
    appendRun(code, run.data(), run.size());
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

bool isPolyphonic(char32_t character)
{
    return hanOf(character).codes & kPolyphonic;
}

QString gbkHead(const QString& text, int maxBytes)
{
    // GBK takes at most two bytes for each UTF-16 unit (a surrogate pair becomes one '?').
    if (text.size() <= maxBytes / 2)
        return text;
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
