#include "Divisions.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace Divisions {

namespace {

// Entries that name no place of their own: the grouping of a municipality's districts and
// counties, and of the county-level cities a province governs directly.
bool isPlaceholder(const QString& name)
{
    return name == u"市辖区"_s || name == u"县"_s || name.endsWith(u"直辖县级行政区划"_s);
}

bool readLevel(const QString& folder, const QString& file, Level level, const QString& parentKey,
               QList<Division>& divisions, QString* error)
{
    QFile input(folder + u'/' + file);
    if (!input.open(QIODevice::ReadOnly)) {
        *error = u"cannot read "_s + input.fileName();
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(input.readAll(), &parseError);
    if (!document.isArray()) {
        *error = input.fileName() + u": "_s + parseError.errorString();
        return false;
    }
    for (const QJsonValue& value : document.array()) {
        const QJsonObject object = value.toObject();
        Division division{object.value("code"_L1).toString(), object.value("name"_L1).toString(), level,
                          parentKey.isEmpty() ? QString() : object.value(parentKey).toString()};
        if (division.code.isEmpty() || division.name.isEmpty()) {
            *error = input.fileName() + u": an entry without code or name"_s;
            return false;
        }
        if (!isPlaceholder(division.name))
            divisions << division;
    }
    return true;
}

// The peoples after whom autonomous divisions are named (长阳土家族自治县, 木垒哈萨克自治县),
// each also without its 族.
constexpr std::array kPeoples = {u"蒙古",   u"回",     u"藏",   u"维吾尔", u"苗",     u"彝",   u"壮",
                                 u"布依",   u"朝鲜",   u"满",   u"侗",     u"瑶",     u"白",   u"土家",
                                 u"哈尼",   u"哈萨克", u"傣",   u"黎",     u"傈僳",   u"佤",   u"畲",
                                 u"高山",   u"拉祜",   u"水",   u"东乡",   u"纳西",   u"景颇", u"柯尔克孜",
                                 u"土",     u"达斡尔", u"仫佬", u"羌",     u"布朗",   u"撒拉", u"毛南",
                                 u"仡佬",   u"锡伯",   u"阿昌", u"普米",   u"塔吉克", u"怒",   u"乌孜别克",
                                 u"俄罗斯", u"鄂温克", u"德昂", u"保安",   u"裕固",   u"京",   u"塔塔尔",
                                 u"独龙",   u"鄂伦春", u"赫哲", u"门巴",   u"珞巴",   u"基诺", u"各"};

// The words for a kind of division, the longer before the shorter they end with.
constexpr std::array kKinds = {u"特别行政区", u"街道办事处", u"自治区", u"自治州", u"自治县", u"自治旗",
                               u"民族乡",     u"民族镇",     u"苏木",   u"街道",   u"地区",   u"林区",
                               u"新区",       u"矿区",       u"省",     u"市",     u"县",     u"区",
                               u"旗",         u"盟",         u"镇",     u"乡"};

} // namespace

QList<Division> read(const QString& folder, QString* error)
{
    QList<Division> divisions;
    if (!readLevel(folder, u"provinces.json"_s, Level::Province, {}, divisions, error) ||
        !readLevel(folder, u"cities.json"_s, Level::City, u"provinceCode"_s, divisions, error) ||
        !readLevel(folder, u"areas.json"_s, Level::County, u"cityCode"_s, divisions, error) ||
        !readLevel(folder, u"streets.json"_s, Level::Town, u"areaCode"_s, divisions, error))
        return {};
    return divisions;
}

QString stem(const QString& name)
{
    QString rest = name;
    bool autonomous = false;
    for (const char16_t* kind : kKinds) {
        const QString word = QString::fromUtf16(kind);
        if (rest.size() > word.size() && rest.endsWith(word)) {
            rest.chop(word.size());
            autonomous = word.startsWith(u"自治"_s) || word.startsWith(u"民族"_s);
            break;
        }
    }
    // 长阳土家族 -> 长阳: the peoples an autonomous division is named after follow its name.
    for (bool stripped = autonomous; stripped;) {
        stripped = false;
        for (const char16_t* people : kPeoples) {
            const QString bare = QString::fromUtf16(people);
            for (const QString& word : {bare + u"族"_s, bare}) {
                if (rest.size() >= word.size() + 2 && rest.endsWith(word)) {
                    rest.chop(word.size());
                    stripped = true;
                    break;
                }
            }
            if (stripped)
                break;
        }
    }
    return rest;
}

} // namespace Divisions
