#pragma once

#include <QDateTime>

// New moons: the moments at which the apparent geocentric longitudes of the Sun and the Moon
// are equal, the first days of the months of the Chinese calendar. The Sun comes from
// SolarPosition.h, the Moon from MoonPosition.h; together they place a new moon to well under
// a minute.
namespace SolarTerms {

// New moons are numbered by lunation as in J. Meeus, "Astronomical Algorithms": lunation 0 is
// the new moon of 6 January 2000, 1 the next one, -1 the one before.

// The lunation whose mean new moon lies nearest the Julian day (either time scale).
int lunationNear(double jd);

// Julian day (TT) of the new moon of a lunation.
double newMoonInstant(int lunation);

// The same instant as a Julian day of Universal Time.
double newMoonInstantUt(int lunation);

// The same instant as a date and time in China Standard Time (UTC+8).
QDateTime newMoonTimeInChina(int lunation);

} // namespace SolarTerms
