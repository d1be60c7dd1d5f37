#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <array>

// The Chinese calendar of the main window's clock: a Gregorian date to its lunar date (lunar
// year, month, day), the 24 solar terms, and the Chinese names of lunar years, months and days.
// Everything is a pure function over three constant tables that cover 1901 to 2050.
//
// The tables end with lunar year 2050, so the conversion covers 1 January 1901 (day offset 0)
// to 10 February 2051 (offset 54827) and the solar terms cover 1 January 1901 to 31 December
// 2050. Outside those spans nothing reads past a table: the conversion gives the empty date
// {0, 0, 0}, the term lookup 0, and LunarDateText an empty text.
namespace ChineseCalendar {

// A date of the Chinese lunisolar calendar. year is the Gregorian year in which the lunar year
// begins; a day of a leap month carries the number of the month the leap month follows (there
// is no leap flag). All three are 0 for a day outside the convertible span.
struct LunarDate {
    quint16 year = 0;
    quint16 month = 0;
    quint16 day = 0;

    friend bool operator==(const LunarDate&, const LunarDate&) = default;
};

inline constexpr quint16 FirstTableYear = 1901;
inline constexpr quint16 LastTableYear = 2050;
// The day offset of 10 February 2051, the last day of lunar year 2050.
inline constexpr quint32 LastConvertibleOffset = 54827;

// One word per lunar year 1901 to 2050, the months from bit 15 down in calendar order, the
// leap month right after the month it follows: 1 a month of 30 days, 0 one of 29.
extern const std::array<quint16, 150> MonthSizeTable;
// Two years a byte, 1901 in the high four bits of the first: the month the year's leap month
// follows, 0 for none.
extern const std::array<quint8, 75> LeapMonthTable;
// One byte per Gregorian month, January 1901 first: the month's first solar term falls on day
// 15 - (byte >> 4), its second on day 15 + (byte & 0x0F).
extern const std::array<quint8, 1800> SolarTermTable;

// The month (1 to 12) that the year's leap month follows, 0 when it has none (and for every
// year outside 1901 to 2050).
quint16 LeapMonthOf(quint16 year);

// The lengths of a month of a lunar year packed into one value: the low 16 bits the ordinary
// month, the high 16 bits the leap month that follows it (0 when none follows). Before 1901
// every month has 30 days and none is followed by a leap month; the same holds after 2050,
// where the tables end. A month number outside 1 to 12 has no days.
quint32 MonthLengths(quint16 year, quint16 month);

// The number of days of a lunar year: the sum of both halves of MonthLengths over months 1 to
// 12 (360 for a year outside the tables).
quint16 YearLength(quint16 year);

// Whole days from a to b, truncated toward zero; a time of day in b is dropped when a is at
// midnight. The times of day are read as shown (wall-clock), so a change of daylight saving
// time does not shift the count. An invalid argument gives 0.
qint64 DayOffset(const QDateTime& a, const QDateTime& b);
// The same for two dates (both at midnight).
qint64 DayOffset(QDate a, QDate b);

// The lunar date of the day that lies offset days after 1 January 1901. Defined for offsets 0
// to LastConvertibleOffset; a larger offset (a later date, or a date before 1901 whose negative
// offset was taken as unsigned) gives the empty date {0, 0, 0}.
LunarDate OffsetToLunar(quint32 offset);

// The number 1 to 24 of the solar term that falls on the Gregorian date (1 and 2 in January,
// 23 and 24 in December), 0 when none does or the date is outside 1901 to 2050.
quint16 SolarTermIndex(quint16 year, quint16 month, quint16 day);

// The name of solar term 1 to 24 with one space between its two characters ("小 寒"); an empty
// text for any other number.
QString SolarTermName(quint16 term);

// The sexagenary name and animal of a lunar year, e.g. "丙午 马年" for 2026.
QString CyclicYearName(quint16 year);

// The name of lunar month 1 to 12, padded on the left to the same width: "  正月" ... "  十月",
// "十一月", "十二月". An empty text for any other number.
QString LunarMonthName(quint16 month);

// The name of lunar day 1 to 30: "初一" ... "初十", "十一" ... "十九", "二十", "廿一" ... "廿九",
// "三十". An empty text for any other number.
QString LunarDayName(quint16 day);

// The text the main window's clock shows for a date: the solar term's name on the day of a
// term, else the lunar date as year name, month name and day name without their padding
// ("丙午 马年十一月初三"). An empty text for an invalid date or one outside 1901 to 2050.
QString LunarDateText(QDate date);

} // namespace ChineseCalendar
