#pragma once

// The Sun's apparent geocentric ecliptic longitude, the quantity whose multiples of 15 degrees
// mark the 24 solar terms. Times are Julian days of dynamical time (TT), noon epoch.
namespace SolarTerms {

inline constexpr double J2000 = 2451545.0; // 2000 January 1, 12h TT

// The Earth's heliocentric longitude (radians, not reduced) and distance from the Sun (AU),
// mean ecliptic and equinox of date.
double earthLongitude(double jde);
double earthRadius(double jde);

// Nutation in longitude, IAU 1980 theory, in radians.
double nutationInLongitude(double jde);

// Apparent geocentric longitude of the Sun in degrees, 0 <= result < 360: the geometric
// longitude in the FK5 system, plus nutation, minus the aberration of light.
double apparentSolarLongitude(double jde);

} // namespace SolarTerms
