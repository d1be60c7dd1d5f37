#include "ChineseCalendar.h"

#include <algorithm>
#include <bit>

using namespace Qt::StringLiterals;

namespace ChineseCalendar {

// Every month begins on the day, in China Standard Time, of a new moon (the moment the Sun and
// the Moon have the same apparent longitude); the calendar tests check each month start against
// new moons computed from the Sun's and the Moon's positions.
// clang-format off
constexpr std::array<quint16, 150> MonthSizeTable = {
    0x4AE0, 0xA570, 0x5268, 0xD260, 0xD950, 0x6AA8, 0x56A0, 0x9AD0, 0x4AE8, 0x4AE0, // 1901
    0xA4D8, 0xA4D0, 0xD250, 0xD548, 0xB550, 0x56A0, 0x96D0, 0x95B0, 0x49B8, 0x49B0, // 1911
    0xA4B0, 0xB258, 0x6A50, 0x6D40, 0xADA8, 0x2B60, 0x9570, 0x4978, 0x4970, 0x64B0, // 1921
    0xD4A0, 0xEA50, 0x6D48, 0x5AD0, 0x2B60, 0x9370, 0x92E0, 0xC968, 0xC950, 0xD4A0, // 1931
    0xDA50, 0xB550, 0x56A0, 0xAAD8, 0x25D0, 0x92D0, 0xC958, 0xA950, 0xB4A8, 0x6CA0, // 1941
    0xB550, 0x55A8, 0x4DA0, 0xA5B0, 0x52B8, 0x52B0, 0xA950, 0xE950, 0x6AA0, 0xAD50, // 1951
    0xAB50, 0x4B60, 0xA570, 0xA570, 0x5260, 0xE930, 0xD950, 0x5AA8, 0x56A0, 0x96D0, // 1961
    0x4AE8, 0x4AD0, 0xA4D0, 0xD268, 0xD250, 0xD528, 0xB540, 0xB6A0, 0x96D0, 0x95B0, // 1971
    0x49B0, 0xA4B8, 0xA4B0, 0xB258, 0x6A50, 0x6D40, 0xADA0, 0xAB60, 0x9570, 0x4978, // 1981
    0x4970, 0x64B0, 0x6A50, 0xEA50, 0x6B28, 0x5AC0, 0xAB60, 0x9368, 0x92E0, 0xC960, // 1991
    0xD4A8, 0xD4A0, 0xDA50, 0x5AA8, 0x56A0, 0xAAD8, 0x25D0, 0x92D0, 0xC958, 0xA950, // 2001
    0xB4A0, 0xB550, 0xAD50, 0x55A8, 0x4BA0, 0xA5B0, 0x52B8, 0x52B0, 0xA930, 0x74A8, // 2011
    0x6AA0, 0xAD50, 0x4DA8, 0x4B60, 0xA570, 0xA4E0, 0xD260, 0xE930, 0xD530, 0x5AA0, // 2021
    0x6B50, 0x96D0, 0x4AE8, 0x4AD0, 0xA4D0, 0xD258, 0xD250, 0xD520, 0xDAA0, 0xB5A0, // 2031
    0x56D0, 0x4AD8, 0x49B0, 0xA4B8, 0xA4B0, 0xAA50, 0xB528, 0x6D20, 0xADA0, 0x55B0, // 2041
};

constexpr std::array<quint8, 75> LeapMonthTable = {
    0x00, 0x50, 0x04, 0x00, 0x20, // 1901
    0x60, 0x05, 0x00, 0x20, 0x70, // 1911
    0x05, 0x00, 0x40, 0x02, 0x06, // 1921
    0x00, 0x50, 0x03, 0x07, 0x00, // 1931
    0x60, 0x04, 0x00, 0x20, 0x70, // 1941
    0x05, 0x00, 0x30, 0x80, 0x06, // 1951
    0x00, 0x40, 0x03, 0x07, 0x00, // 1961
    0x50, 0x04, 0x08, 0x00, 0x60, // 1971
    0x04, 0x0A, 0x00, 0x60, 0x05, // 1981
    0x00, 0x30, 0x80, 0x05, 0x00, // 1991
    0x40, 0x02, 0x07, 0x00, 0x50, // 2001
    0x04, 0x09, 0x00, 0x60, 0x04, // 2011
    0x00, 0x20, 0x60, 0x05, 0x00, // 2021
    0x30, 0xB0, 0x06, 0x00, 0x50, // 2031
    0x02, 0x07, 0x00, 0x50, 0x03, // 2041
};
// clang-format on

namespace {

// 1 January 1901 is day 11 of month 11 of lunar year 1900; month 11 has 29 days and month 12
// has 30, so lunar year 1901 begins 49 days later, on 19 February 1901.
constexpr quint32 DaysBeforeLunar1901 = 49;
constexpr quint32 DaysLeftInMonth11 = 19; // offsets 0 to 18 are days 11 to 29 of month 11

constexpr bool inTables(quint16 year)
{
    return year >= FirstTableYear && year <= LastTableYear;
}

// The leap month of the year with the given index (year - 1901) in the tables.
constexpr quint16 leapMonthAt(std::size_t index)
{
    const quint8 byte = LeapMonthTable[index / 2];
    return index % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

// Twelve or thirteen months of 29 days, plus one day for each long month: the bits that
// MonthLengths reads for months 1 to 12 and the leap month.
constexpr quint16 yearLengthAt(std::size_t index)
{
    const quint16 word = MonthSizeTable[index];
    if (leapMonthAt(index) == 0)
        return quint16(12 * 29 + std::popcount(quint16(word & 0xFFF0)));
    return quint16(13 * 29 + std::popcount(quint16(word & 0xFFF8)));
}

// The day, counted from the start of lunar year 1901, on which each lunar year 1901 to 2051
// begins; worked out by the compiler from the two tables, so that a conversion finds its year
// without adding up the years before it.
constexpr std::array<quint32, 151> YearStarts = [] {
    std::array<quint32, 151> starts{};
    for (std::size_t index = 0; index < 150; ++index)
        starts[index + 1] = starts[index] + yearLengthAt(index);
    return starts;
}();
static_assert(YearStarts[150] + DaysBeforeLunar1901 - 1 == LastConvertibleOffset,
              "lunar year 2050 ends on 10 February 2051");

const char16_t SolarTermNames[24][4] = {
    u"小 寒", u"大 寒", u"立 春", u"雨 水", u"惊 蛰", u"春 分", u"清 明", u"谷 雨",
    u"立 夏", u"小 满", u"芒 种", u"夏 至", u"小 暑", u"大 暑", u"立 秋", u"处 暑",
    u"白 露", u"秋 分", u"寒 露", u"霜 降", u"立 冬", u"小 雪", u"大 雪", u"冬 至",
};
constexpr char16_t Stems[] = u"甲乙丙丁戊己庚辛壬癸";
constexpr char16_t Branches[] = u"子丑寅卯辰巳午未申酉戌亥";
constexpr char16_t Animals[] = u"鼠牛虎兔龙蛇马羊猴鸡狗猪";
constexpr char16_t MonthNumerals[] = u"正二三四五六七八九十";
constexpr char16_t DayTens[] = u"初十廿三";
constexpr char16_t DayUnits[] = u"一二三四五六七八九十";

} // namespace

quint16 LeapMonthOf(quint16 year)
{
    if (!inTables(year))
        return 0;
    return leapMonthAt(std::size_t(year - FirstTableYear));
}

quint32 MonthLengths(quint16 year, quint16 month)
{
    if (month < 1 || month > 12)
        return 0;
    if (!inTables(year))
        return 30;
    const quint16 leap = LeapMonthOf(year);
    int bit = 16 - month;
    if (leap != 0 && month > leap)
        --bit;
    const quint16 word = MonthSizeTable[std::size_t(year - FirstTableYear)];
    const quint32 ordinary = (word >> bit) & 1 ? 30 : 29;
    quint32 leapLength = 0;
    if (month == leap)
        leapLength = (word >> (bit - 1)) & 1 ? 30 : 29;
    return ordinary | (leapLength << 16);
}

quint16 YearLength(quint16 year)
{
    if (!inTables(year))
        return 360;
    return yearLengthAt(std::size_t(year - FirstTableYear));
}

qint64 DayOffset(const QDateTime& a, const QDateTime& b)
{
    if (!a.isValid() || !b.isValid())
        return 0;
    const qint64 days = b.date().toJulianDay() - a.date().toJulianDay();
    const qint64 time = b.time().msecsSinceStartOfDay() - a.time().msecsSinceStartOfDay();
    // The times of day differ by less than a day: they move the count by one only when they
    // point the other way than the dates.
    if (days > 0 && time < 0)
        return days - 1;
    if (days < 0 && time > 0)
        return days + 1;
    return days;
}

qint64 DayOffset(QDate a, QDate b)
{
    if (!a.isValid() || !b.isValid())
        return 0;
    return b.toJulianDay() - a.toJulianDay();
}

LunarDate OffsetToLunar(quint32 offset)
{
    if (offset > LastConvertibleOffset)
        return {};
    if (offset < DaysBeforeLunar1901) {
        if (offset < DaysLeftInMonth11)
            return {1900, 11, quint16(offset + 11)};
        return {1900, 12, quint16(offset - DaysLeftInMonth11 + 1)};
    }

    // Whole years: the last year that begins on or before the day. The offset is in the span,
    // so this is one of the years 1901 to 2050.
    quint32 n = offset - DaysBeforeLunar1901;
    const auto next = std::upper_bound(YearStarts.begin(), YearStarts.end() - 1, n);
    const auto index = std::size_t(next - YearStarts.begin() - 1);
    n -= YearStarts[index];
    const auto year = quint16(FirstTableYear + index);

    // Whole months, the leap month after the month it follows.
    const quint16 leap = leapMonthAt(index);
    quint16 month = 1;
    while (month < 12) {
        const quint32 lengths = MonthLengths(year, month);
        const quint32 ordinary = lengths & 0xFFFF;
        if (n < ordinary)
            break;
        n -= ordinary;
        if (month == leap) {
            const quint32 leapLength = lengths >> 16;
            if (n < leapLength)
                break; // a day of the leap month, named like the month it follows
            n -= leapLength;
        }
        ++month;
    }
    return {year, month, quint16(n + 1)};
}

quint16 SolarTermIndex(quint16 year, quint16 month, quint16 day)
{
    if (!inTables(year) || month < 1 || month > 12)
        return 0;
    const quint8 byte = SolarTermTable[std::size_t((year - FirstTableYear) * 12 + (month - 1))];
    if (day < 15)
        return day == 15 - (byte >> 4) ? quint16(2 * month - 1) : 0;
    return day == 15 + (byte & 0x0F) ? quint16(2 * month) : 0;
}

QString SolarTermName(quint16 term)
{
    if (term < 1 || term > 24)
        return {};
    return QString::fromUtf16(SolarTermNames[term - 1], 3);
}

QString CyclicYearName(quint16 year)
{
    // Year 4 was the first of a sixty-year cycle (甲子); count from there, keeping the
    // remainders non-negative for the years before it.
    const int fromCycleStart = int(year) - 4;
    const int stem = (fromCycleStart % 10 + 10) % 10;
    const int branch = (fromCycleStart % 12 + 12) % 12;
    const QChar text[] = {QChar(Stems[stem]), QChar(Branches[branch]), QChar(u' '), QChar(Animals[branch]),
                          QChar(u'年')};
    return QString(text, std::size(text));
}

QString LunarMonthName(quint16 month)
{
    if (month < 1 || month > 12)
        return {};
    if (month == 11)
        return u"十一月"_s;
    if (month == 12)
        return u"十二月"_s;
    const QChar text[] = {QChar(u' '), QChar(u' '), QChar(MonthNumerals[month - 1]), QChar(u'月')};
    return QString(text, std::size(text));
}

QString LunarDayName(quint16 day)
{
    if (day < 1 || day > 30)
        return {};
    if (day == 20)
        return u"二十"_s;
    if (day == 30)
        return u"三十"_s;
    const QChar text[] = {QChar(DayTens[(day - 1) / 10]), QChar(DayUnits[(day - 1) % 10])};
    return QString(text, std::size(text));
}

QString LunarDateText(QDate date)
{
    if (!date.isValid() || date.year() < FirstTableYear || date.year() > LastTableYear)
        return {};
    const quint16 term = SolarTermIndex(quint16(date.year()), quint16(date.month()), quint16(date.day()));
    if (term != 0)
        return SolarTermName(term);
    // In the span the offset is 0 to 54786, so its low 32 bits are the offset itself.
    const LunarDate lunar = OffsetToLunar(quint32(DayOffset(QDate(1901, 1, 1), date)));
    return CyclicYearName(lunar.year).trimmed() + LunarMonthName(lunar.month).trimmed() +
           LunarDayName(lunar.day).trimmed();
}

} // namespace ChineseCalendar
