#include "NewMoon.h"

#include "DeltaT.h"
#include "MoonPosition.h"
#include "SolarPosition.h"

#include <QTimeZone>

#include <cmath>

namespace SolarTerms {

namespace {

constexpr double SynodicMonth = 29.530588861;        // days, mean
constexpr double MeanSolarMotion = 360.0 / 365.2422; // degrees of longitude per day
constexpr double SecondsPerDay = 86400.0;
constexpr qint64 MillisecondsPerDay = 86400000;
constexpr int ChinaOffsetSeconds = 8 * 3600;

// Julian day (TT) of the mean new moon of a lunation (Meeus, eq. 49.1); the true new moon is
// within about 14 hours of it.
double meanNewMoon(int lunation)
{
    const double k = lunation;
    const double t = k / 1236.85; // Julian centuries from 2000
    return 2451550.09766 + SynodicMonth * k + (0.00015437 + (-0.000000150 + 0.00000000073 * t) * t) * t * t;
}

// The Moon's longitude minus the Sun's, reduced to -180 < d <= 180 degrees.
double elongation(double jde)
{
    double d = std::fmod(apparentLunarLongitude(jde) - apparentSolarLongitude(jde), 360.0);
    if (d > 180.0)
        d -= 360.0;
    else if (d <= -180.0)
        d += 360.0;
    return d;
}

} // namespace

int lunationNear(double jd)
{
    return int(std::lround((jd - meanNewMoon(0)) / SynodicMonth));
}

double newMoonInstant(int lunation)
{
    // Newton's method on the elongation. The Moon's speed (10 to 15 degrees a day) is taken
    // from its series; the Sun's varies by only 3 per cent around its mean, so the mean rate
    // serves. Each step gains two orders of magnitude or more.
    double jde = meanNewMoon(lunation);
    for (int i = 0; i < 20; ++i) {
        const double halfStep = 0.01; // days
        double moonMotion = lunarLongitude(jde + halfStep) - lunarLongitude(jde - halfStep);
        if (moonMotion < 0.0)
            moonMotion += 360.0; // across 0 degrees
        const double rate = moonMotion / (2.0 * halfStep) - MeanSolarMotion;
        const double step = elongation(jde) / rate;
        jde -= step;
        if (std::abs(step) < 1e-9)
            break;
    }
    return jde;
}

double newMoonInstantUt(int lunation)
{
    const double jde = newMoonInstant(lunation);
    const double decimalYear = 2000.0 + (jde - J2000) / 365.25;
    return jde - deltaT(decimalYear) / SecondsPerDay;
}

QDateTime newMoonTimeInChina(int lunation)
{
    // Julian days begin at noon: shift by half a day so that whole days begin at midnight.
    const double local = newMoonInstantUt(lunation) + 0.5 + ChinaOffsetSeconds / SecondsPerDay;
    const auto milliseconds = qint64(std::llround(local * double(MillisecondsPerDay)));
    const qint64 day = milliseconds / MillisecondsPerDay;
    const int timeOfDay = int(milliseconds % MillisecondsPerDay);
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(timeOfDay),
                     QTimeZone(ChinaOffsetSeconds));
}

} // namespace SolarTerms
