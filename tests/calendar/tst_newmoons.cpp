// The lunar month table against the sky: the Moon's position and the new moons found from it
// against published values, and every month of the table beginning on the day of a new moon
// in China.
#include "ChineseCalendar.h"
#include "MoonPosition.h"
#include "NewMoon.h"

#include "TestSupport.h"

#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace ChineseCalendar;

class TestNewMoons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void moonPositionWorkedExample();
    void newMoonsAgreeWithPublishedTimes_data();
    void newMoonsAgreeWithPublishedTimes();
    void everyMonthBeginsOnTheDayOfANewMoon();
};

void TestNewMoons::moonPositionWorkedExample()
{
    // Meeus, "Astronomical Algorithms", example 47.a: 1992 April 12 at 0h TT, geometric
    // longitude 133.162655 degrees, apparent (nutation +0.004610) 133.167265.
    const double jde = 2448724.5;
    QVERIFY2(std::abs(SolarTerms::lunarLongitude(jde) - 133.162655) < 2e-6,
             qPrintable(QString::number(SolarTerms::lunarLongitude(jde), 'f', 7)));
    QVERIFY2(std::abs(SolarTerms::apparentLunarLongitude(jde) - 133.167265) < 1e-5,
             qPrintable(QString::number(SolarTerms::apparentLunarLongitude(jde), 'f', 7)));
}

void TestNewMoons::newMoonsAgreeWithPublishedTimes_data()
{
    // New moons as published (Universal Time, to the minute) with their lunation numbers.
    QTest::addColumn<int>("lunation");
    QTest::addColumn<QDateTime>("published");
    auto ut = [](int y, int m, int d, int h, int min) {
        return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
    };
    QTest::newRow("2006-08-23") << 82 << ut(2006, 8, 23, 19, 10);
    QTest::newRow("2008-07-03") << 105 << ut(2008, 7, 3, 2, 19);
    QTest::newRow("2017-04-26") << 214 << ut(2017, 4, 26, 12, 16);
    QTest::newRow("2018-06-13") << 228 << ut(2018, 6, 13, 19, 43);
    QTest::newRow("2018-08-11") << 230 << ut(2018, 8, 11, 9, 58);
    QTest::newRow("2024-04-08, the total solar eclipse") << 300 << ut(2024, 4, 8, 18, 21);
}

void TestNewMoons::newMoonsAgreeWithPublishedTimes()
{
    QFETCH(int, lunation);
    QFETCH(QDateTime, published);
    // Julian day of the published minute; 2440587.5 is 1970-01-01 00:00 UT.
    const double publishedJd = 2440587.5 + published.toSecsSinceEpoch() / 86400.0;
    QCOMPARE(SolarTerms::lunationNear(publishedJd), lunation);
    const QDateTime china = SolarTerms::newMoonTimeInChina(lunation);
    QCOMPARE(china.offsetFromUtc(), 8 * 3600);
    const double seconds = published.msecsTo(china) / 1000.0;
    // Half a minute of rounding, some 20 s of the lunar series, a few seconds of Delta T.
    QVERIFY2(std::abs(seconds) < 60.0, qPrintable(u"%1 s off"_s.arg(seconds)));
}

void TestNewMoons::everyMonthBeginsOnTheDayOfANewMoon()
{
    // The first days of the months the conversion gives: the month in progress on 1 January
    // 1901 (month 11 of lunar year 1900), every month of the span, and the day after the span
    // (the first of lunar year 2051).
    struct MonthStart {
        QDate date;
        QString name;
    };
    const QDate origin(1901, 1, 1);
    QList<MonthStart> starts;
    starts.append({origin.addDays(1 - OffsetToLunar(0).day), u"1900-11"_s});
    for (quint32 offset = 1; offset <= LastConvertibleOffset; ++offset) {
        const LunarDate lunar = OffsetToLunar(offset);
        if (lunar.day != 1)
            continue;
        const bool leap = starts.last().name == u"%1-%2"_s.arg(lunar.year).arg(lunar.month);
        starts.append({origin.addDays(offset),
                       u"%1-%2%3"_s.arg(lunar.year).arg(lunar.month).arg(leap ? u"+"_s : QString())});
    }
    starts.append({origin.addDays(LastConvertibleOffset + 1), u"2051-1"_s});

    // Each month must begin on the day, in China Standard Time, of the new moon nearest to it,
    // and consecutive months on consecutive new moons. The new moons closest to midnight are
    // those of 1914-11-18 at 00:01:50, 2018-11-08 at 00:02:05 and 1924-03-05 at 23:57:30;
    // the computation is good to some 20 s, so their days are certain and the check stays
    // strict for them too.
    QStringList mismatches;
    int previousLunation = 0;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const MonthStart& start = starts[i];
        const int lunation = SolarTerms::lunationNear(double(start.date.toJulianDay()));
        if (i > 0 && lunation != previousLunation + 1)
            mismatches << u"%1 begins %2, not one lunation after the month before"_s.arg(
                start.name, start.date.toString(Qt::ISODate));
        previousLunation = lunation;
        const QDateTime newMoon = SolarTerms::newMoonTimeInChina(lunation);
        if (newMoon.date() != start.date)
            mismatches << u"%1 begins %2, new moon %3"_s.arg(start.name, start.date.toString(Qt::ISODate),
                                                             newMoon.toString(u"yyyy-MM-dd hh:mm:ss"_s));
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(u"\n"_s + mismatches.join(u'\n')));
}

ZT_TEST(TestNewMoons)
#include "tst_newmoons.moc"
