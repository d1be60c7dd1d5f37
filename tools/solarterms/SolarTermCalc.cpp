#include "SolarTermCalc.h"

#include "DeltaT.h"
#include "SolarPosition.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

using namespace Qt::StringLiterals;

namespace SolarTerms {

namespace {

constexpr double MeanDailyMotion = 360.0 / 365.2422; // degrees of longitude per day
constexpr double SecondsPerDay = 86400.0;
constexpr qint64 MillisecondsPerDay = 86400000;
constexpr int ChinaOffsetSeconds = 8 * 3600;

// Difference of two longitudes in degrees, reduced to -180 < d <= 180.
double angleDifference(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0)
        d -= 360.0;
    else if (d <= -180.0)
        d += 360.0;
    return d;
}

} // namespace

double instantOfLongitude(double degrees, double guessJde)
{
    // The Sun's longitude grows by 0.95 to 1.02 degrees a day, so each step divides the error
    // by about thirty; a few steps reach the millisecond.
    double jde = guessJde;
    for (int i = 0; i < 30; ++i) {
        const double step = angleDifference(apparentSolarLongitude(jde), degrees) / MeanDailyMotion;
        jde -= step;
        if (std::abs(step) < 1e-9)
            break;
    }
    return jde;
}

double termInstantUt(int year, int term)
{
    const int month = (term + 1) / 2;
    const int guessDay = term % 2 == 1 ? 6 : 21;
    const double guess = double(QDate(year, month, guessDay).toJulianDay());
    const double longitude = std::fmod(285.0 + 15.0 * (term - 1), 360.0);
    const double jde = instantOfLongitude(longitude, guess);
    const double decimalYear = 2000.0 + (jde - J2000) / 365.25;
    return jde - deltaT(decimalYear) / SecondsPerDay;
}

QDateTime termTimeInChina(int year, int term)
{
    // Julian days begin at noon: shift by half a day so that whole days begin at midnight.
    const double local = termInstantUt(year, term) + 0.5 + ChinaOffsetSeconds / SecondsPerDay;
    const auto milliseconds = qint64(std::llround(local * double(MillisecondsPerDay)));
    const qint64 day = milliseconds / MillisecondsPerDay;
    const int timeOfDay = int(milliseconds % MillisecondsPerDay);
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(timeOfDay),
                     QTimeZone(ChinaOffsetSeconds));
}

std::uint8_t monthByte(int year, int month)
{
    const QDate first = termTimeInChina(year, 2 * month - 1).date();
    const QDate second = termTimeInChina(year, 2 * month).date();
    // Every first term falls between the 3rd and the 9th and every second term between the
    // 18th and the 24th; anything else means the computation went wrong.
    if (first.year() != year || first.month() != month || second.month() != month || first.day() >= 15 ||
        second.day() <= 15)
        qFatal("Solar terms of %d-%02d fall outside their halves of the month", year, month);
    return std::uint8_t(((15 - first.day()) << 4) | (second.day() - 15));
}

std::array<std::uint8_t, 12> yearBytes(int year)
{
    std::array<std::uint8_t, 12> bytes{};
    for (int month = 1; month <= 12; ++month)
        bytes[std::size_t(month - 1)] = monthByte(year, month);
    return bytes;
}

QString tableSource(int firstYear, int lastYear)
{
    QString text;
    text += u"// The days of the 24 solar terms in China, one byte per Gregorian month from January %1\n"
            u"// to December %2: the first term of a month falls on day 15 - (byte >> 4), the second on\n"
            u"// day 15 + (byte & 0x0F).\n"
            u"//\n"
            u"// Written by the zt-solarterms tool (build target solarterm-table), which computes the\n"
            u"// moment the Sun's apparent longitude reaches each multiple of 15 degrees (VSOP87D in the\n"
            u"// FK5 system, IAU 1980 nutation, aberration, Espenak-Meeus Delta T) and takes its day in\n"
            u"// China Standard Time. Do not edit by hand.\n"
            u"#include \"ChineseCalendar.h\"\n"
            u"\n"
            u"namespace ChineseCalendar {\n"
            u"\n"
            u"// clang-format off\n"
            u"const std::array<quint8, %3> SolarTermTable = {\n"_s.arg(firstYear)
                .arg(lastYear)
                .arg((lastYear - firstYear + 1) * 12);
    for (int year = firstYear; year <= lastYear; ++year) {
        text += u"   "_s;
        for (std::uint8_t byte : yearBytes(year))
            text += u" 0x"_s + u"%1,"_s.arg(uint(byte), 2, 16, QLatin1Char('0')).toUpper();
        text += u" // %1\n"_s.arg(year);
    }
    text += u"};\n"
            u"// clang-format on\n"
            u"\n"
            u"} // namespace ChineseCalendar\n"_s;
    return text;
}

} // namespace SolarTerms
