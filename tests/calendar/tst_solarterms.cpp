// The solar term table: the rows published for China, the computation that wrote the
// committed table, the moments it finds against published equinoxes and solstices, and the
// lookup of a term by date.
#include "ChineseCalendar.h"
#include "SolarTermCalc.h"

#include "TestSupport.h"

#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace ChineseCalendar;

namespace {

using Row = std::array<quint8, 12>;

Row committedRow(int year)
{
    Row row{};
    for (int month = 0; month < 12; ++month)
        row[std::size_t(month)] = SolarTermTable[std::size_t((year - 1901) * 12 + month)];
    return row;
}

QString hex(const Row& row)
{
    QStringList bytes;
    for (quint8 byte : row)
        bytes << u"%1"_s.arg(uint(byte), 2, 16, QLatin1Char('0')).toUpper();
    return bytes.join(u' ');
}

} // namespace

class TestSolarTerms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void publishedRows_data();
    void publishedRows();
    void computationWroteTheTable_data();
    void computationWroteTheTable();
    void everyMonthHasTwoTerms();
    void seasonsAgreeWithPublishedTimes_data();
    void seasonsAgreeWithPublishedTimes();
    void termIndex_data();
    void termIndex();
};

void TestSolarTerms::publishedRows_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("bytes");
    QTest::newRow("1901") << 1901 << u"96 B4 96 A6 97 97 78 79 79 69 78 77"_s;
    QTest::newRow("1902") << 1902 << u"96 A4 96 96 97 87 79 79 79 69 78 78"_s;
    QTest::newRow("2000") << 2000 << u"96 B4 A5 B5 A6 A6 87 88 88 78 87 86"_s;
    QTest::newRow("2024") << 2024 << u"95 B4 A5 B4 A5 A6 97 87 87 78 87 96"_s;
    QTest::newRow("2026") << 2026 << u"A5 B3 A5 A5 A6 A6 88 88 88 78 87 87"_s;
    // The row as usually printed has 78 for September, putting 白露 on the 8th; the Sun
    // reaches 165 degrees on 7 September 2050 at about 18:00 China time, hence 88.
    QTest::newRow("2050") << 2050 << u"A5 C3 A5 B5 A6 A6 87 88 88 78 87 87"_s;
}

void TestSolarTerms::publishedRows()
{
    QFETCH(int, year);
    QFETCH(QString, bytes);
    QCOMPARE(hex(committedRow(year)), bytes);
}

void TestSolarTerms::computationWroteTheTable_data()
{
    QTest::addColumn<int>("year");
    // Spread over the span, with the years whose terms come closest to midnight: 1923 (雨水
    // 14 s before), 1951 (冬至 5 s after), 1979 (大寒 3 s before) and 2021 (冬至 46 s before).
    for (int year : {1901, 1902, 1923, 1951, 1979, 2000, 2008, 2021, 2024, 2026, 2037, 2050})
        QTest::addRow("%d", year) << year;
}

void TestSolarTerms::computationWroteTheTable()
{
    QFETCH(int, year);
    const std::array<std::uint8_t, 12> computed = SolarTerms::yearBytes(year);
    QCOMPARE(hex(committedRow(year)), hex(Row(computed)));
}

void TestSolarTerms::everyMonthHasTwoTerms()
{
    // In every month of the table the first term falls on the 3rd to the 9th and the second on
    // the 18th to the 24th, and the lookup finds exactly those two days with the month's
    // numbers.
    for (int year = 1901; year <= 2050; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const QByteArray where = QByteArray::number(year) + '-' + QByteArray::number(month);
            const quint8 byte = SolarTermTable[std::size_t((year - 1901) * 12 + month - 1)];
            const int first = 15 - (byte >> 4);
            const int second = 15 + (byte & 0x0F);
            QVERIFY2(first >= 3 && first <= 9, where);
            QVERIFY2(second >= 18 && second <= 24, where);
            const int days = QDate(year, month, 1).daysInMonth();
            for (int day = 1; day <= days; ++day) {
                const quint16 term = SolarTermIndex(quint16(year), quint16(month), quint16(day));
                const int expected = day == first ? 2 * month - 1 : day == second ? 2 * month : 0;
                QVERIFY2(term == expected, where + '-' + QByteArray::number(day));
            }
        }
    }
}

void TestSolarTerms::seasonsAgreeWithPublishedTimes_data()
{
    // Equinoxes and solstices as published (Universal Time, to the minute).
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("term");
    QTest::addColumn<QDateTime>("published");
    auto ut = [](int y, int m, int d, int h, int min) {
        return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
    };
    QTest::newRow("2021 December solstice") << 2021 << 24 << ut(2021, 12, 21, 15, 59);
    QTest::newRow("2023 March equinox") << 2023 << 6 << ut(2023, 3, 20, 21, 24);
    QTest::newRow("2023 June solstice") << 2023 << 12 << ut(2023, 6, 21, 14, 58);
    QTest::newRow("2023 September equinox") << 2023 << 18 << ut(2023, 9, 23, 6, 50);
    QTest::newRow("2023 December solstice") << 2023 << 24 << ut(2023, 12, 22, 3, 27);
    QTest::newRow("2024 March equinox") << 2024 << 6 << ut(2024, 3, 20, 3, 6);
    QTest::newRow("2024 June solstice") << 2024 << 12 << ut(2024, 6, 20, 20, 51);
    QTest::newRow("2024 September equinox") << 2024 << 18 << ut(2024, 9, 22, 12, 44);
    QTest::newRow("2024 December solstice") << 2024 << 24 << ut(2024, 12, 21, 9, 21);
}

void TestSolarTerms::seasonsAgreeWithPublishedTimes()
{
    QFETCH(int, year);
    QFETCH(int, term);
    QFETCH(QDateTime, published);
    // Julian day of the published minute; 2440587.5 is 1970-01-01 00:00 UT.
    const double publishedJd = 2440587.5 + published.toSecsSinceEpoch() / 86400.0;
    const double seconds = (SolarTerms::termInstantUt(year, term) - publishedJd) * 86400.0;
    // Half a minute of rounding plus a few seconds of the predicted Delta T.
    QVERIFY2(std::abs(seconds) < 40.0, qPrintable(u"%1 s off"_s.arg(seconds)));
    // The day in China follows from the same instant, eight hours ahead.
    QCOMPARE(SolarTerms::termTimeInChina(year, term).date(), published.addSecs(8 * 3600).date());
}

void TestSolarTerms::termIndex_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("term");
    QTest::newRow("1901-01-06 小寒") << 1901 << 1 << 6 << 1;
    QTest::newRow("1901-01-21 大寒") << 1901 << 1 << 21 << 2;
    QTest::newRow("1901-01-07 no term") << 1901 << 1 << 7 << 0;
    QTest::newRow("2026-02-04 立春") << 2026 << 2 << 4 << 3;
    QTest::newRow("2026-02-18 雨水") << 2026 << 2 << 18 << 4;
    QTest::newRow("2026-02-15 no term on the 15th") << 2026 << 2 << 15 << 0;
    QTest::newRow("2026-12-22 冬至") << 2026 << 12 << 22 << 24;
    QTest::newRow("2050-09-07 白露") << 2050 << 9 << 7 << 17;
    QTest::newRow("2050-09-08 no term") << 2050 << 9 << 8 << 0;
    QTest::newRow("2050-12-22 last term of the table") << 2050 << 12 << 22 << 24;
    QTest::newRow("day 0") << 2026 << 2 << 0 << 0;
    QTest::newRow("1900-01-06 before the table") << 1900 << 1 << 6 << 0;
    QTest::newRow("2051-01-05 after the table") << 2051 << 1 << 5 << 0;
    QTest::newRow("month 0") << 2026 << 0 << 6 << 0;
    QTest::newRow("month 13") << 2026 << 13 << 6 << 0;
}

void TestSolarTerms::termIndex()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, term);
    QCOMPARE(SolarTermIndex(quint16(year), quint16(month), quint16(day)), quint16(term));
}

ZT_TEST(TestSolarTerms)
#include "tst_solarterms.moc"
