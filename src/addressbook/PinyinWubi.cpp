#include "PinyinWubi.h"

#include "PinyinWubiTables.h"

#include <QList>
#include <QStringEncoder>
#include <QVarLengthArray>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace {

using PinyinWubiTables::Phrase;

constexpr std::uint32_t kPolyphonic = 1u << 25;
constexpr std::uint32_t kPlacePhrase = 1u << 28;

// The most common surnames, read as their characters usually are. With the surnames read
// otherwise (PinyinWubiTables::kSurnames) they tell a person's name from a shop of two
// characters (张行, but 琴行) and mark the given name that follows.
constexpr std::u16string_view kCommonSurnames =
    u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程"
    u"苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付傅方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾"
    u"毛郝龚邵万钱严覃武戴莫孔向汤常温康施文牛樊葛邢安齐易乔伍庞颜倪庄聂章鲁岳翟殷詹申欧耿关"
    u"兰焦俞左柳甘祝包宁尚符舒阮柯纪梅童凌毕单季裴霍涂成苗谷盛曲翁冉骆蓝路游辛靳管柴蒙鲍华喻"
    u"祁蒲房滕屈饶解牟艾尤阳时穆农司卓古吉缪简车项连芦麦褚娄窦戚岑景党宫费卜冷晏席卫米柏宗瞿"
    u"桂全佟应臧闵苟邬边卞姬师和仇栾隋商刁沙荣巫寇桑郎甄丛仲虞敖巩明佘池查麻苑迟邝";

// The words after a name that say it is a person's (曾老板, 解老师, 单师傅, 朴经理, 曾总).
constexpr std::u16string_view kTitles[] = {u"先生", u"女士", u"小姐", u"老板",
                                           u"经理", u"老师", u"师傅", u"总"};

// Last characters that make a short text a shop, a department or an office rather than a
// person (单证部, 查验科, 五金行).
constexpr std::u16string_view kUnitEnds = u"部科室处组办厂店社所局队站馆行";

// Characters that read otherwise in a given name than alone: 长 cháng (not zhǎng) and 重
// chóng (not zhòng), as in 张长林 and 李重阳.
constexpr std::pair<char16_t, char> kGivenNameReadings[] = {{u'长', 'C'}, {u'重', 'C'}};

// The words a shop's name ends with after its 行 (琴行有限公司, 车行门市).
constexpr std::u16string_view kShopTails[] = {u"有限", u"公司", u"分店", u"总店", u"门市", u"批发"};

// 行 háng, 弄 lòng: the characters the rules below read otherwise.
constexpr char16_t kHang = u'行';
constexpr char16_t kLong = u'弄';
// What an alley (弄) follows in an address: a number, or the street it leaves.
constexpr std::u16string_view kAlleyBefore = u"一二三四五六七八九十百零〇路街巷里村";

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

// Where a run of Chinese characters stands: in running text (a shop, an address), right after
// a number (the 弄 of "100弄"), or as the given name of a person.
enum class RunKind { Text, AfterNumber, GivenName };

bool isShopTail(const Han* hans, qsizetype length)
{
    return std::any_of(std::begin(kShopTails), std::end(kShopTails), [&](std::u16string_view tail) {
        if (qsizetype(tail.size()) > length)
            return false;
        for (qsizetype index = 0; index < qsizetype(tail.size()); ++index) {
            if (hans[index].unit != tail[size_t(index)])
                return false;
        }
        return true;
    });
}

// Appends the initials of a run of Chinese characters, split into its most probable words:
// the split whose words and lone characters have the least total cost (-ln of their
// likelihood), found by dynamic programming over the ends of the words. Only a run with a
// polyphonic character can hold a phrase; any other reads character by character.
//
// Characters outside every word take their most customary reading, but for a few rules:
// a 行 after other characters that ends a shop's name reads háng (五金行, 自行车行, 琴行有限公司);
// a 弄 after a number or a street reads lòng (100弄, 长乐路弄堂); in a given name, 长 and 重
// take their name readings.
void appendRun(QString& code, const Han* run, qsizetype length, RunKind kind = RunKind::Text)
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
            continue;
        }
        --end;
        const char16_t unit = run[end].unit;
        letters[end] = pinyinInitial(run[end].codes);
        if (kind == RunKind::GivenName)
            continue;
        if (unit == kHang && end > 0 && (end + 1 == length || isShopTail(run + end + 1, length - end - 1))) {
            letters[end] = 'H';
        } else if (unit == kLong &&
                   ((end == 0 && kind == RunKind::AfterNumber) ||
                    (end > 0 && kAlleyBefore.find(run[end - 1].unit) != std::u16string_view::npos))) {
            letters[end] = 'L';
        }
    }
    // In a given name the name readings hold inside words too (李长远, 张重光).
    for (qsizetype index = 0; kind == RunKind::GivenName && index < length; ++index) {
        for (const auto& [character, initial] : kGivenNameReadings) {
            if (run[index].unit == character)
                letters[index] = initial;
        }
    }
    for (const char letter : letters)
        code += QLatin1Char(letter);
}

bool isCommonSurname(const Han& han)
{
    static const std::u16string sorted = [] {
        std::u16string characters(kCommonSurnames);
        std::sort(characters.begin(), characters.end());
        return characters;
    }();
    return han.unit && std::binary_search(sorted.cbegin(), sorted.cend(), han.unit);
}

// The length of the title a name of hans ends with (曾老板: 2), 0 where there is none.
int titleLength(const Han* hans, int length)
{
    for (const std::u16string_view title : kTitles) {
        const int size = int(title.size());
        if (size >= length)
            continue;
        bool matches = true;
        for (int index = 0; index < size; ++index)
            matches = matches && hans[length - size + index].unit == title[size_t(index)];
        if (matches)
            return size;
    }
    return 0;
}

// The length of the surname a person's name of hans (without title) starts with: a compound
// surname (欧阳, 长孙), a surname read otherwise (单 Shàn, 曾 Zēng) where no word begins the
// name (单田芳, but 单位), or a common one; 0 where the name starts with none. surname is
// set to the entry of a surname read otherwise.
int surnameLength(const Han* hans, int length, const Phrase** surname)
{
    *surname = length >= 2 ? findSurname(hans, 2) : nullptr;
    if (*surname)
        return 2;
    *surname = findSurname(hans, 1);
    for (int size = 2; *surname && size <= length; ++size)
        *surname = findWord(hans, size) ? nullptr : *surname;
    if (*surname)
        return 1;
    if (!isCommonSurname(hans[0]))
        return 0;
    for (int size = 2; size <= length; ++size) {
        if (findWord(hans, size))
            return 0;
    }
    return 1;
}

// Whether the Chinese characters a text starts with are a person's name: a surname and a
// given name of one or two characters, before a title (曾老板, 欧阳先生) or alone. Without a
// title the name is no place (单县, 乐亭) and does not end as a shop or a department does
// (单证部, 五金行): a surname followed by 行 (张行) is a name, another character followed by it
// (琴行) a shop. titleSize is set to the length of the title.
bool isPersonName(const Han* hans, int length, int* titleSize)
{
    *titleSize = titleLength(hans, length);
    const int nameLength = length - *titleSize;
    const int longest = findSurname(hans, 2) ? 4 : 3;
    if (*titleSize)
        return nameLength <= longest && (hans[length - 1].unit != u'总' || nameLength <= 2);
    if (length < 2 || length > longest)
        return false;
    for (int size = length; size >= 2; --size) {
        if (const Phrase* word = findWord(hans, size); word && (word->code & kPlacePhrase))
            return false;
    }
    const char16_t last = hans[length - 1].unit;
    if (last && kUnitEnds.find(last) != std::u16string_view::npos) {
        const Phrase* surname = nullptr;
        return last == kHang && length == 2 && surnameLength(hans, length, &surname) == 1;
    }
    return true;
}

// A person's name: its surname read as a surname, its given name with the name readings, and
// its title as words read.
QString personName(const Han* hans, int length, int titleSize)
{
    const int nameLength = length - titleSize;
    const Phrase* surname = nullptr;
    const int surnameSize = surnameLength(hans, nameLength, &surname);
    QString code;
    for (int index = 0; index < surnameSize; ++index)
        code += QLatin1Char(surname ? phraseInitial(*surname, index) : pinyinInitial(hans[index].codes));
    appendRun(code, hans + surnameSize, nameLength - surnameSize,
              surnameSize ? RunKind::GivenName : RunKind::Text);
    appendRun(code, hans + nameLength, titleSize);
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
        items.append(item);
    }

    // A text that starts with a person's name (after blanks or punctuation at most): the
    // Chinese characters and blanks up to the first other character, a number or a bracket
    // ("单师傅(修车)", "曾老板13800138000").
    QString code;
    code.reserve(items.size());
    QVarLengthArray<Han, 32> run;
    qsizetype next = 0;
    while (next < items.size() && !items[next].latin && !pinyinInitial(items[next].han.codes))
        ++next;
    for (qsizetype index = next; index < items.size(); ++index) {
        if (pinyinInitial(items[index].han.codes))
            run.append(items[index].han);
        else if (!items[index].blank)
            break;
    }
    // A name without a polyphonic character reads as its characters do wherever it stands.
    const bool mayReadOtherwise =
        std::any_of(run.cbegin(), run.cend(), [](const Han& han) { return han.codes & kPolyphonic; });
    if (int titleSize = 0; mayReadOtherwise && isPersonName(run.data(), int(run.size()), &titleSize)) {
        code = personName(run.data(), int(run.size()), titleSize);
        for (qsizetype counted = 0; counted < run.size(); ++next)
            counted += pinyinInitial(items[next].han.codes) ? 1 : 0;
    } else {
        next = 0;
    }
    run.clear();

    // The rest: runs of Chinese characters split by every other character.
    bool afterNumber = false;
    for (qsizetype index = next; index < items.size(); ++index) {
        const Item& item = items[index];
        if (pinyinInitial(item.han.codes)) {
            run.append(item.han);
            continue;
        }
        appendRun(code, run.data(), run.size(), afterNumber ? RunKind::AfterNumber : RunKind::Text);
        run.clear();
        afterNumber = item.latin >= '0' && item.latin <= '9';
        if (item.latin)
            code += QLatin1Char(char(QChar::toUpper(char32_t(item.latin))));
    }
    appendRun(code, run.data(), run.size(), afterNumber ? RunKind::AfterNumber : RunKind::Text);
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
