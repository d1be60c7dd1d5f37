// The lunar conversion and the lunar date text: the worked examples, the edges of months,
// leap months and years, the whole span day by day, and what happens outside it.
#include "ChineseCalendar.h"

#include "TestSupport.h"

#include <QTimeZone>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace ChineseCalendar;

namespace ChineseCalendar {
// Readable failure messages for QCOMPARE on lunar dates.
char* toString(const LunarDate& date)
{
    // QTest picks up this overload by argument-dependent lookup, so it has to sit in the
    // ChineseCalendar namespace beside LunarDate. QTest::toString returns a heap copy that the
    // test framework frees after printing.
    return QTest::toString(u"%1-%2-%3"_s.arg(date.year).arg(date.month).arg(date.day));
}
} // namespace ChineseCalendar

namespace {

qint64 offsetOf(QDate date)
{
    // Counts days from 1 January 1901 with the QDate overload of DayOffset. For example,
    // 1901-02-19 gives 49 and 1900-12-31 gives -1, which callers then cast to quint32.
    return DayOffset(QDate(1901, 1, 1), date);
}

} // namespace

// Checks the numeric side: leap months, month and year lengths, day offsets, offset-to-lunar
// conversion, and what the functions return for arguments outside 1901 to 2050.
class TestLunarConversion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leapMonths_data();
    void leapMonths();
    void monthLengths_data();
    void monthLengths();
    void yearLengths();
    void dayOffset_data();
    void dayOffset();
    void offsetToLunar_data();
    void offsetToLunar();
    void lunarNewYears_data();
    void lunarNewYears();
    void wholeSpanStepsOneDayAtATime();
    void outsideTheSpan_data();
    void outsideTheSpan();
    void anyArgumentStaysInsideTheTables();
};

// A leap value of 0 means the year has no leap month. Any other value is the ordinary month that
// the leap month follows.
void TestLunarConversion::leapMonths_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("leap");
    // The first table year, and years on either side of the range, check that both halves of a
    // packed entry are read and that years outside 1901 to 2050 report no leap month.
    QTest::newRow("1901 none (high half of the first byte)") << 1901 << 0;
    QTest::newRow("1903 after month 5") << 1903 << 5;
    QTest::newRow("1906 after month 4 (low half)") << 1906 << 4;
    QTest::newRow("1984 after month 10") << 1984 << 10;
    QTest::newRow("2020 after month 4") << 2020 << 4;
    QTest::newRow("2023 after month 2") << 2023 << 2;
    QTest::newRow("2025 after month 6") << 2025 << 6;
    QTest::newRow("2033 after month 11") << 2033 << 11;
    QTest::newRow("2050 after month 3, the last year") << 2050 << 3;
    QTest::newRow("1900 before the table") << 1900 << 0;
    QTest::newRow("1899") << 1899 << 0;
    QTest::newRow("2051 after the table") << 2051 << 0;
}

void TestLunarConversion::leapMonths()
{
    QFETCH(int, year);
    QFETCH(int, leap);
    // The cast to quint16 matches the argument type. The test years all fit without wrapping.
    QCOMPARE(LeapMonthOf(quint16(year)), quint16(leap));
}

void TestLunarConversion::monthLengths_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("ordinary");
    QTest::addColumn<int>("leap");
    // 1901 is 4AE0: months of 29, 30, 29, 29, 30, 29, 30, 29, 30, 30, 30, 29 days.
    QTest::newRow("1901-1 short") << 1901 << 1 << 29 << 0;
    QTest::newRow("1901-2 long") << 1901 << 2 << 30 << 0;
    QTest::newRow("1901-11 long") << 1901 << 11 << 30 << 0;
    QTest::newRow("1901-12 short") << 1901 << 12 << 29 << 0;
    // 2023 is 4DA8 with a leap month after month 2; later months move down one bit.
    QTest::newRow("2023-1") << 2023 << 1 << 29 << 0;
    // Only a year's leap month has a non-zero second length. Here the leap month after month 2 of
    // 2023 runs 29 days, one fewer than month 2 itself.
    QTest::newRow("2023-2 and its leap month") << 2023 << 2 << 30 << 29;
    QTest::newRow("2023-3 after the leap month") << 2023 << 3 << 29 << 0;
    QTest::newRow("2023-12 on bit 3") << 2023 << 12 << 30 << 0;
    QTest::newRow("2033-11 and its leap month") << 2033 << 11 << 30 << 29;
    // Outside the tables every month counts as 30 days with no leap month, which is why YearLength
    // gives 360 for such years.
    QTest::newRow("1900 before the table") << 1900 << 5 << 30 << 0;
    QTest::newRow("1900-12") << 1900 << 12 << 30 << 0;
    QTest::newRow("2051 after the table") << 2051 << 1 << 30 << 0;
    // Month numbers outside 1 to 12 yield 0 in both halves rather than reading past a table.
    QTest::newRow("month 0 does not exist") << 2023 << 0 << 0 << 0;
    QTest::newRow("month 13 does not exist") << 2023 << 13 << 0 << 0;
}

void TestLunarConversion::monthLengths()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, ordinary);
    QFETCH(int, leap);
    // The ordinary month's length is packed into the low 16 bits and the leap month's length into
    // the high 16. For 2023 month 2 that is 30 + (29 << 16).
    const quint32 lengths = MonthLengths(quint16(year), quint16(month));
    QCOMPARE(int(lengths & 0xFFFF), ordinary);
    QCOMPARE(int(lengths >> 16), leap);
}

void TestLunarConversion::yearLengths()
{
    // 354 is the sum of the twelve lengths listed for 1901: 29+30+29+29+30+29+30+29+30+30+30+29.
    QCOMPARE(YearLength(1901), quint16(354));
    QCOMPARE(YearLength(2023), quint16(384));
    // 360 is the neutral answer for years outside the tables, twelve months of 30 days.
    QCOMPARE(YearLength(1900), quint16(360));
    QCOMPARE(YearLength(2051), quint16(360));

    // Every year of the tables is 353 to 355 days long, or 383 to 385 with a leap month, and
    // the years 1901 to 2050 end on 10 February 2051.
    quint32 total = 0;
    for (quint16 year = 1901; year <= 2050; ++year) {
        const quint16 length = YearLength(year);
        quint32 sum = 0;
        // Adding both halves for each month counts the leap month exactly once, under the month it
        // follows.
        for (quint16 month = 1; month <= 12; ++month)
            sum += (MonthLengths(year, month) & 0xFFFF) + (MonthLengths(year, month) >> 16);
        // YearLength must agree with the month-by-month sum, so the two functions can't drift
        // apart.
        QCOMPARE(length, quint16(sum));
        if (LeapMonthOf(year) == 0)
            QVERIFY2(length >= 353 && length <= 355, qPrintable(QString::number(year)));
        else
            QVERIFY2(length >= 383 && length <= 385, qPrintable(QString::number(year)));
        total += length;
    }
    // Offset 49 is lunar 1901-01-01. The 150 table years then cover total days, so the last
    // convertible offset is 49 + total − 1, which is 54827 by the data further down.
    QCOMPARE(49 + total - 1, LastConvertibleOffset);
    // That last offset is pinned to a Gregorian date to tie the constant to the calendar.
    QCOMPARE(offsetOf(QDate(2051, 2, 10)), qint64(LastConvertibleOffset));
}

void TestLunarConversion::dayOffset_data()
{
    const QDateTime start(QDate(1901, 1, 1), QTime(0, 0));
    QTest::addColumn<QDateTime>("a");
    QTest::addColumn<QDateTime>("b");
    QTest::addColumn<qint64>("days");
    // The rows expect whole days of wall-clock time between a and b, truncated toward zero. b's
    // date counts fully only once its time of day has reached a's.
    QTest::newRow("same day") << start << start << qint64(0);
    QTest::newRow("2026-12-11") << start << QDateTime(QDate(2026, 12, 11), QTime(0, 0)) << qint64(46000);
    QTest::newRow("time of day in b is dropped")
        << start << QDateTime(QDate(2026, 12, 11), QTime(23, 59, 59)) << qint64(46000);
    // Noon on 1 May to 11:00 on 2 May is one date apart, but a's time of day hasn't been reached
    // yet, so the answer is 0.
    QTest::newRow("23 hours are no day") << QDateTime(QDate(2024, 5, 1), QTime(12, 0))
                                         << QDateTime(QDate(2024, 5, 2), QTime(11, 0)) << qint64(0);
    QTest::newRow("a day before") << start << QDateTime(QDate(1900, 12, 31), QTime(0, 0)) << qint64(-1);
    // Midnight on 1 January back to noon on 31 December is half a day, which truncates to 0. A day
    // and a half back gives -1, not -2.
    QTest::newRow("half a day before truncates toward zero")
        << start << QDateTime(QDate(1900, 12, 31), QTime(12, 0)) << qint64(0);
    QTest::newRow("a day and a half before")
        << start << QDateTime(QDate(1900, 12, 30), QTime(12, 0)) << qint64(-1);
    // The spring-forward night is 23 hours long, but it is still one calendar day.
    const QTimeZone berlin("Europe/Berlin");
    // Both ends are midnight in the same zone, so the count is 1 even though only 23 hours pass.
    QTest::newRow("over a daylight saving change")
        << QDateTime(QDate(2024, 3, 31), QTime(0, 0), berlin)
        << QDateTime(QDate(2024, 4, 1), QTime(0, 0), berlin) << qint64(1);
    // An invalid date-time at either end gives 0 instead of a huge or undefined count.
    QTest::newRow("invalid b") << start << QDateTime() << qint64(0);
    QTest::newRow("invalid a") << QDateTime() << start << qint64(0);
}

void TestLunarConversion::dayOffset()
{
    QFETCH(QDateTime, a);
    QFETCH(QDateTime, b);
    QFETCH(qint64, days);
    QCOMPARE(DayOffset(a, b), days);
    // The QDate overload must equal QDate::daysTo for valid dates. Invalid QDateTimes give invalid
    // dates, for which 0 is expected.
    QCOMPARE(DayOffset(a.date(), b.date()), a.isValid() && b.isValid() ? a.date().daysTo(b.date()) : 0);
}

void TestLunarConversion::offsetToLunar_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    // Offset 0 falls on day 11 of month 11 of lunar 1900, so the span starts part-way through a
    // lunar year.
    QTest::newRow("first day") << QDate(1901, 1, 1) << qint64(0) << 1900 << 11 << 11;
    QTest::newRow("last day of month 11 of 1900") << QDate(1901, 1, 19) << qint64(18) << 1900 << 11 << 29;
    QTest::newRow("month 12 of 1900 begins") << QDate(1901, 1, 20) << qint64(19) << 1900 << 12 << 1;
    QTest::newRow("day 30 of month 12 of 1900") << QDate(1901, 2, 18) << qint64(48) << 1900 << 12 << 30;
    // From the rows above, month 11 of 1900 has 29 days (offsets 0 to 18 cover days 11 to 29) and
    // month 12 has 30 (offsets 19 to 48), so lunar 1901 starts at 49.
    QTest::newRow("lunar year 1901 begins") << QDate(1901, 2, 19) << qint64(49) << 1901 << 1 << 1;
    // Months whose first days follow their new moons, two of them minutes from midnight: 00:05
    // on 1989-08-02, 23:56 on 2013-06-08 and 03:31 on 2025-04-28, China time.
    QTest::newRow("1989 month 7, new moon just after midnight")
        << QDate(1989, 8, 2) << qint64(32355) << 1989 << 7 << 1;
    QTest::newRow("2000 new year") << QDate(2000, 2, 5) << qint64(36194) << 2000 << 1 << 1;
    QTest::newRow("2013 month 5, new moon just before midnight")
        << QDate(2013, 6, 8) << qint64(41066) << 2013 << 5 << 1;
    QTest::newRow("2023 month 2") << QDate(2023, 2, 20) << qint64(44610) << 2023 << 2 << 1;
    QTest::newRow("2023 month 2, day 30") << QDate(2023, 3, 21) << qint64(44639) << 2023 << 2 << 30;
    // LunarDate carries no leap flag. The leap month comes back under its ordinary number, 2, and
    // restarts at day 1 the day after day 30 of month 2.
    QTest::newRow("2023 leap month after 2 begins") << QDate(2023, 3, 22) << qint64(44640) << 2023 << 2 << 1;
    QTest::newRow("2023 last day of the leap month")
        << QDate(2023, 4, 19) << qint64(44668) << 2023 << 2 << 29;
    QTest::newRow("2023 month 3 after the leap month")
        << QDate(2023, 4, 20) << qint64(44669) << 2023 << 3 << 1;
    QTest::newRow("2024 new year's eve, day 30") << QDate(2024, 2, 9) << qint64(44964) << 2023 << 12 << 30;
    QTest::newRow("2025 month 4") << QDate(2025, 4, 28) << qint64(45408) << 2025 << 4 << 1;
    QTest::newRow("2026 new year") << QDate(2026, 2, 17) << qint64(45703) << 2026 << 1 << 1;
    QTest::newRow("2026-12-11") << QDate(2026, 12, 11) << qint64(46000) << 2026 << 11 << 3;
    QTest::newRow("2033 leap month after 11") << QDate(2033, 12, 22) << qint64(48568) << 2033 << 11 << 1;
    // 54827 matches LastConvertibleOffset as checked in yearLengths. Day 29 is the last day of
    // month 12 of 2050.
    QTest::newRow("last convertible day") << QDate(2051, 2, 10) << qint64(54827) << 2050 << 12 << 29;
}

void TestLunarConversion::offsetToLunar()
{
    QFETCH(QDate, date);
    QFETCH(qint64, offset);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QCOMPARE(offsetOf(date), offset);
    // The expected offset is passed as quint32 because OffsetToLunar takes an unsigned offset.
    QCOMPARE(OffsetToLunar(quint32(offset)), (LunarDate{quint16(year), quint16(month), quint16(day)}));
}

void TestLunarConversion::lunarNewYears_data()
{
    // Chinese new year's days as published: the first day of month 1 of each lunar year.
    QTest::addColumn<QDate>("newYear");
    QTest::newRow("1912") << QDate(1912, 2, 18);
    QTest::newRow("1949") << QDate(1949, 1, 29);
    QTest::newRow("1950") << QDate(1950, 2, 17);
    QTest::newRow("1976") << QDate(1976, 1, 31);
    QTest::newRow("1984") << QDate(1984, 2, 2);
    QTest::newRow("2008") << QDate(2008, 2, 7);
    QTest::newRow("2020") << QDate(2020, 1, 25);
    QTest::newRow("2024") << QDate(2024, 2, 10);
    QTest::newRow("2025") << QDate(2025, 1, 29);
    QTest::newRow("2033") << QDate(2033, 1, 31);
    QTest::newRow("2050") << QDate(2050, 1, 23);
}

void TestLunarConversion::lunarNewYears()
{
    QFETCH(QDate, newYear);
    // New year's day falls in January or February, so the lunar year number equals the Gregorian
    // year of that day.
    const quint16 year = quint16(newYear.year());
    QCOMPARE(OffsetToLunar(quint32(offsetOf(newYear))), (LunarDate{year, 1, 1}));
    // The eve must be in month 12 of the previous lunar year. Its day is left unchecked because
    // month 12 may have 29 or 30 days.
    const LunarDate eve = OffsetToLunar(quint32(offsetOf(newYear.addDays(-1))));
    QCOMPARE(eve.year, quint16(year - 1));
    QCOMPARE(eve.month, quint16(12));
}

void TestLunarConversion::wholeSpanStepsOneDayAtATime()
{
    // From one day to the next the lunar day goes up by one, or a month of 29 or 30 days ends
    // and the next month (or the leap month, under the same number) begins; the year changes
    // only after month 12. Each year has 12 months, or 13 with its leap month.
    LunarDate previous = OffsetToLunar(0);
    // Counts the months begun in the current lunar year, including the one that is running. The
    // span opens in month 11 of 1900, so that partial year's count is never checked.
    int monthsThisYear = 1;
    for (quint32 offset = 1; offset <= LastConvertibleOffset; ++offset) {
        const LunarDate date = OffsetToLunar(offset);
        const QByteArray where = QByteArray::number(offset);
        // A step within a month keeps year and month and never goes past day 30.
        if (date.day == previous.day + 1) {
            QCOMPARE(date.year, previous.year);
            QCOMPARE(date.month, previous.month);
            QVERIFY2(date.day <= 30, where);
            previous = date;
            continue;
        }
        // Otherwise a new month has begun, so the day resets to 1 and the previous month ended on
        // 29 or 30.
        QCOMPARE(date.day, quint16(1));
        QVERIFY2(previous.day == 29 || previous.day == 30, where);
        // The same month number with day 1 can only be the leap month, which LeapMonthOf must name
        // for that year.
        if (date.month == previous.month) {
            QVERIFY2(LeapMonthOf(date.year) == date.month, where);
            ++monthsThisYear;
        } else if (date.month == previous.month + 1) {
            QCOMPARE(date.year, previous.year);
            ++monthsThisYear;
        } else {
            QCOMPARE(previous.month, quint16(12));
            QCOMPARE(date.month, quint16(1));
            QCOMPARE(date.year, quint16(previous.year + 1));
            if (previous.year > 1900)
                QVERIFY2(monthsThisYear == (LeapMonthOf(previous.year) ? 13 : 12), where);
            // The new year's count starts at 1, for month 1, which has just begun.
            monthsThisYear = 1;
        }
        previous = date;
    }
    // The loop ends on the last convertible day, day 29 of month 12 of 2050.
    QCOMPARE(previous, (LunarDate{2050, 12, 29}));
    // 2050 has a leap month after month 3, so its 13 months have all been counted by the end.
    QCOMPARE(monthsThisYear, 13);
}

void TestLunarConversion::outsideTheSpan_data()
{
    QTest::addColumn<quint32>("offset");
    QTest::newRow("the day after 10 February 2051") << quint32(54828);
    QTest::newRow("31 December 2051") << quint32(offsetOf(QDate(2051, 12, 31)));
    // Offset -1 wraps to 0xFFFFFFFF when cast, so this row and the largest-value row test the same
    // unsigned offset.
    QTest::newRow("31 December 1900, offset -1 as unsigned") << quint32(offsetOf(QDate(1900, 12, 31)));
    QTest::newRow("1 January 1800") << quint32(offsetOf(QDate(1800, 1, 1)));
    QTest::newRow("largest") << quint32(0xFFFFFFFF);
}

void TestLunarConversion::outsideTheSpan()
{
    QFETCH(quint32, offset);
    // Every offset past LastConvertibleOffset, including wrapped negative ones, must give the
    // default-constructed LunarDate.
    QCOMPARE(OffsetToLunar(offset), LunarDate{});
}

void TestLunarConversion::anyArgumentStaysInsideTheTables()
{
    // Every table read is bounded whatever the argument; under AddressSanitizer this sweep
    // proves it. Outside the tables the answers are the documented neutral ones.
    for (int year = 0; year <= 0xFFFF; ++year) {
        // The loop covers all 65536 quint16 values. Only 1901 to 2050 are table years.
        const auto y = quint16(year);
        const bool inTables = year >= 1901 && year <= 2050;
        const quint16 leap = LeapMonthOf(y);
        QVERIFY(leap <= 12);
        if (!inTables) {
            QCOMPARE(leap, quint16(0));
            QCOMPARE(YearLength(y), quint16(360));
        }
        // Months 0 and 13 to 16 probe the range checks on either side of 1 to 12.
        for (int month = 0; month <= 16; ++month) {
            const quint32 lengths = MonthLengths(y, quint16(month));
            if (month < 1 || month > 12)
                QCOMPARE(lengths, quint32(0));
            else if (!inTables)
                QCOMPARE(lengths, quint32(30));
            if (!inTables || month < 1 || month > 12) {
                // The day values include 0 and 0xFFFF. For years outside the tables and months
                // outside 1 to 12, no solar term may be reported on any of them.
                for (quint16 day : {0, 6, 21, 0xFFFF})
                    QCOMPARE(SolarTermIndex(y, quint16(month), day), quint16(0));
            }
        }
        // Every number gets a name of its fixed width or, outside its range, none.
        QCOMPARE(CyclicYearName(y).size(), 5);
        // Month names 1 to 10 are two characters after two leading spaces, so four in all. Months
        // 11 and 12 have three characters and no padding.
        QCOMPARE(LunarMonthName(y).size(), year >= 1 && year <= 12 ? 4 - (year > 10 ? 1 : 0) : 0);
        // Day names are always two characters, from 初一 to 三十.
        QCOMPARE(LunarDayName(y).size(), year >= 1 && year <= 30 ? 2 : 0);
        // A term name is its two characters separated by a space, so three in all.
        QCOMPARE(SolarTermName(y).size(), year >= 1 && year <= 24 ? 3 : 0);
    }
    // Steps of 9973 sample offsets from LastConvertibleOffset + 1 up to 0xFFFFFFFF. The counter is
    // quint64 so the loop can reach the top value without wrapping.
    for (quint64 offset = LastConvertibleOffset + 1; offset <= 0xFFFFFFFF; offset += 9973)
        QCOMPARE(OffsetToLunar(quint32(offset)), LunarDate{});
}

ZT_TEST(TestLunarConversion)

class TestLunarText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void yearNames_data();
    void yearNames();
    void monthNames();
    void dayNames_data();
    void dayNames();
    void termNames();
    void dateText_data();
    void dateText();
    void everyDayHasAText();
};

void TestLunarText::yearNames_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("name");
    // Year names repeat every 60 years. 1984 and year 4 share the name that starts a cycle, 1984 −
    // 4 being 33 × 60.
    QTest::newRow("1900") << 1900 << u"庚子 鼠年"_s;
    QTest::newRow("1901") << 1901 << u"辛丑 牛年"_s;
    QTest::newRow("1984 starts a cycle") << 1984 << u"甲子 鼠年"_s;
    QTest::newRow("2000") << 2000 << u"庚辰 龙年"_s;
    QTest::newRow("2023") << 2023 << u"癸卯 兔年"_s;
    QTest::newRow("2024") << 2024 << u"甲辰 龙年"_s;
    QTest::newRow("2026") << 2026 << u"丙午 马年"_s;
    QTest::newRow("2050") << 2050 << u"庚午 马年"_s;
    // Years 0 to 3 lie before the first cycle start, so the names have to wrap backward correctly
    // rather than fail.
    QTest::newRow("year 4 starts a cycle") << 4 << u"甲子 鼠年"_s;
    QTest::newRow("year 3, before it") << 3 << u"癸亥 猪年"_s;
    QTest::newRow("year 0") << 0 << u"庚申 猴年"_s;
    // 65535 is 65531 years after year 4, so it lands 11 names into a cycle, the same name as year
    // 3, which sits 59 names in.
    QTest::newRow("year 65535") << 65535 << u"乙亥 猪年"_s;
}

void TestLunarText::yearNames()
{
    QFETCH(int, year);
    QFETCH(QString, name);
    QCOMPARE(CyclicYearName(quint16(year)), name);
}

void TestLunarText::monthNames()
{
    // The names are padded to a common display width: two spaces stand in for the missing wide
    // character of the two-character names.
    const QStringList names = {u"  正月"_s, u"  二月"_s, u"  三月"_s, u"  四月"_s, u"  五月"_s, u"  六月"_s,
                               u"  七月"_s, u"  八月"_s, u"  九月"_s, u"  十月"_s, u"十一月"_s, u"十二月"_s};
    for (quint16 month = 1; month <= 12; ++month)
        QCOMPARE(LunarMonthName(month), names[month - 1]);
    // Month numbers outside 1 to 12 give an empty, null QString.
    QCOMPARE(LunarMonthName(0), QString());
    QCOMPARE(LunarMonthName(13), QString());
    QCOMPARE(LunarMonthName(0xFFFF), QString());
}

void TestLunarText::dayNames_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("name");
    // Days 1 to 10 take 初, 11 to 19 take 十, 21 to 29 take 廿. Days 20 and 30 have their own forms.
    QTest::newRow("1") << 1 << u"初一"_s;
    QTest::newRow("9") << 9 << u"初九"_s;
    QTest::newRow("10") << 10 << u"初十"_s;
    QTest::newRow("11") << 11 << u"十一"_s;
    QTest::newRow("19") << 19 << u"十九"_s;
    QTest::newRow("20") << 20 << u"二十"_s;
    QTest::newRow("21") << 21 << u"廿一"_s;
    QTest::newRow("29") << 29 << u"廿九"_s;
    QTest::newRow("30") << 30 << u"三十"_s;
    QTest::newRow("0 has no name") << 0 << QString();
    QTest::newRow("31 has no name") << 31 << QString();
    QTest::newRow("65535 has no name") << 65535 << QString();
}

void TestLunarText::dayNames()
{
    QFETCH(int, day);
    QFETCH(QString, name);
    QCOMPARE(LunarDayName(quint16(day)), name);
}

void TestLunarText::termNames()
{
    const QString all =
        u"小寒大寒立春雨水惊蛰春分清明谷雨立夏小满芒种夏至小暑大暑立秋处暑白露秋分寒露霜降立冬小雪大雪冬至"_s;
    for (quint16 term = 1; term <= 24; ++term) {
        // The string holds the 24 names back to back, two characters each. Term n is characters
        // 2n−2 and 2n−1 of it, joined by a space.
        const QString expected = all.mid((term - 1) * 2, 1) + u' ' + all.mid((term - 1) * 2 + 1, 1);
        QCOMPARE(SolarTermName(term), expected);
    }
    QCOMPARE(SolarTermName(0), QString());
    QCOMPARE(SolarTermName(25), QString());
}

void TestLunarText::dateText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    // A date reads as the cyclic year name of the lunar year, then the month name without padding,
    // then the day name. The first day still belongs to lunar 1900.
    QTest::newRow("1901-01-01 first day") << QDate(1901, 1, 1) << u"庚子 鼠年十一月十一"_s;
    QTest::newRow("1901-02-18 day 30 of month 12") << QDate(1901, 2, 18) << u"庚子 鼠年十二月三十"_s;
    // On a solar-term day the term name replaces the date, even on lunar new year's day.
    QTest::newRow("1901-02-19 term on the lunar new year") << QDate(1901, 2, 19) << u"雨 水"_s;
    QTest::newRow("1901-02-20 the day after the term") << QDate(1901, 2, 20) << u"辛丑 牛年正月初二"_s;
    QTest::newRow("2000-01-06 term") << QDate(2000, 1, 6) << u"小 寒"_s;
    QTest::newRow("2000-02-05 new year, month 1") << QDate(2000, 2, 5) << u"庚辰 龙年正月初一"_s;
    QTest::newRow("2021-12-21 term a minute before midnight") << QDate(2021, 12, 21) << u"冬 至"_s;
    QTest::newRow("2021-12-22 the day after") << QDate(2021, 12, 22) << u"辛丑 牛年十一月十九"_s;
    QTest::newRow("2023-02-20 month 2") << QDate(2023, 2, 20) << u"癸卯 兔年二月初一"_s;
    // The leap month reads the same as the month it follows, so its days repeat the texts of month
    // 2.
    QTest::newRow("2023-03-22 leap month named like month 2") << QDate(2023, 3, 22) << u"癸卯 兔年二月初一"_s;
    QTest::newRow("2023-04-19 last day of the leap month") << QDate(2023, 4, 19) << u"癸卯 兔年二月廿九"_s;
    QTest::newRow("2023-04-20 term on the first of month 3") << QDate(2023, 4, 20) << u"谷 雨"_s;
    QTest::newRow("2024-02-04 term") << QDate(2024, 2, 4) << u"立 春"_s;
    QTest::newRow("2024-02-05 the day after the term") << QDate(2024, 2, 5) << u"癸卯 兔年十二月廿六"_s;
    QTest::newRow("2024-02-09 still the old year") << QDate(2024, 2, 9) << u"癸卯 兔年十二月三十"_s;
    QTest::newRow("2024-02-10 year name changes") << QDate(2024, 2, 10) << u"甲辰 龙年正月初一"_s;
    // LunarMonthName pads month 10 with two spaces, but the composed text drops that padding.
    QTest::newRow("2026-11-10 month 10 without padding") << QDate(2026, 11, 10) << u"丙午 马年十月初二"_s;
    QTest::newRow("2026-12-11 month 11") << QDate(2026, 12, 11) << u"丙午 马年十一月初三"_s;
    QTest::newRow("2026-12-18 day 10") << QDate(2026, 12, 18) << u"丙午 马年十一月初十"_s;
    QTest::newRow("2026-12-19 day 11") << QDate(2026, 12, 19) << u"丙午 马年十一月十一"_s;
    QTest::newRow("2026-12-22 term") << QDate(2026, 12, 22) << u"冬 至"_s;
    QTest::newRow("2026-12-28 day 20") << QDate(2026, 12, 28) << u"丙午 马年十一月二十"_s;
    QTest::newRow("2026-12-29 day 21") << QDate(2026, 12, 29) << u"丙午 马年十一月廿一"_s;
    QTest::newRow("2033-12-22 leap month after 11") << QDate(2033, 12, 22) << u"癸丑 牛年十一月初一"_s;
    QTest::newRow("2050-09-07 白露 by the Sun") << QDate(2050, 9, 7) << u"白 露"_s;
    QTest::newRow("2050-09-08 the day after") << QDate(2050, 9, 8) << u"庚午 马年七月廿三"_s;
    QTest::newRow("2050-12-31 last day") << QDate(2050, 12, 31) << u"庚午 马年十一月十八"_s;
    // Dates before 1901-01-01, and invalid dates, give an empty string.
    QTest::newRow("1900-12-31 before the span") << QDate(1900, 12, 31) << QString();
    QTest::newRow("1800-06-01 long before") << QDate(1800, 6, 1) << QString();
    // Term names end with 2050, so the text stops at 2051-01-01 even though conversion reaches
    // 2051-02-10.
    QTest::newRow("2051-01-01 after the term table") << QDate(2051, 1, 1) << QString();
    QTest::newRow("2051-02-11 after the conversion") << QDate(2051, 2, 11) << QString();
    QTest::newRow("invalid date") << QDate() << QString();
}

void TestLunarText::dateText()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(LunarDateText(date), text);
}

void TestLunarText::everyDayHasAText()
{
    // Every day of the span shows a term name or a lunar date in the composed form; the text
    // never carries the month names' padding. The years around the span show nothing.
    const QRegularExpression lunarForm(
        u"^[甲乙丙丁戊己庚辛壬癸][子丑寅卯辰巳午未申酉戌亥] [鼠牛虎兔龙蛇马羊猴鸡狗猪]年"
        u"(正|二|三|四|五|六|七|八|九|十|十一|十二)月(初.|十.|二十|廿.|三十)$"_s);
    // A term text is exactly two characters around one space. Every other text in the span must
    // match lunarForm.
    const QRegularExpression termForm(u"^. .$"_s);
    int terms = 0;
    // The walk starts and ends two years outside 1901 to 2050 to check that the text stays empty
    // on both sides.
    for (QDate date(1899, 1, 1); date <= QDate(2052, 12, 31); date = date.addDays(1)) {
        const QString text = LunarDateText(date);
        // Each failure message carries the ISO date and the text produced for it.
        const QByteArray where = date.toString(Qt::ISODate).toUtf8() + ' ' + text.toUtf8();
        if (date.year() < 1901 || date.year() > 2050)
            QVERIFY2(text.isEmpty(), where);
        else if (termForm.match(text).hasMatch())
            ++terms;
        else
            QVERIFY2(lunarForm.match(text).hasMatch(), where);
    }
    // 150 years of 24 terms each means every term has to fall on exactly one day of its year.
    QCOMPARE(terms, 150 * 24);
}

ZT_TEST(TestLunarText)
#include "tst_lunar.moc"
