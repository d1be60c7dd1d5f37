#pragma once

// The Moon's apparent geocentric ecliptic longitude, from the truncated ELP-2000/82 lunar
// theory of J. Meeus, "Astronomical Algorithms" (2nd ed., chapter 47): the mean elements and
// the sixty largest periodic terms, good to about 10 arcseconds. Times are Julian days of
// dynamical time (TT), like SolarPosition.h.
namespace SolarTerms {

// Geometric longitude of the Moon in degrees, mean ecliptic and equinox of date, 0 <= result
// < 360.
double lunarLongitude(double jde);

// Apparent longitude in degrees, 0 <= result < 360: the geometric longitude plus the nutation
// in longitude. (The light time of a little over a second moves the Moon by less than an
// arcsecond and is left out, as Meeus does.)
double apparentLunarLongitude(double jde);

} // namespace SolarTerms
