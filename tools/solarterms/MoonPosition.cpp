#include "MoonPosition.h"

#include "SolarPosition.h"

#include <cmath>
#include <iterator>
#include <numbers>

namespace SolarTerms {

namespace {

constexpr double DegreesToRadians = std::numbers::pi / 180.0;
constexpr double DaysPerCentury = 36525.0;

// One periodic term of the longitude: multiples of the mean elongation D, the Sun's mean
// anomaly M, the Moon's mean anomaly M' and its argument of latitude F, and the sine
// coefficient in millionths of a degree (Meeus, table 47.A).
struct LongitudeTerm {
    int d, m, mPrime, f;
    double sine;
};

constexpr LongitudeTerm LongitudeSeries[] = {
    {0, 0, 1, 0, 6288774}, {2, 0, -1, 0, 1274027}, {2, 0, 0, 0, 658314},  {0, 0, 2, 0, 213618},
    {0, 1, 0, 0, -185116}, {0, 0, 0, 2, -114332},  {2, 0, -2, 0, 58793},  {2, -1, -1, 0, 57066},
    {2, 0, 1, 0, 53322},   {2, -1, 0, 0, 45758},   {0, 1, -1, 0, -40923}, {1, 0, 0, 0, -34720},
    {0, 1, 1, 0, -30383},  {2, 0, 0, -2, 15327},   {0, 0, 1, 2, -12528},  {0, 0, 1, -2, 10980},
    {4, 0, -1, 0, 10675},  {0, 0, 3, 0, 10034},    {4, 0, -2, 0, 8548},   {2, 1, -1, 0, -7888},
    {2, 1, 0, 0, -6766},   {1, 0, -1, 0, -5163},   {1, 1, 0, 0, 4987},    {2, -1, 1, 0, 4036},
    {2, 0, 2, 0, 3994},    {4, 0, 0, 0, 3861},     {2, 0, -3, 0, 3665},   {0, 1, -2, 0, -2689},
    {2, 0, -1, 2, -2602},  {2, -1, -2, 0, 2390},   {1, 0, 1, 0, -2348},   {2, -2, 0, 0, 2236},
    {0, 1, 2, 0, -2120},   {0, 2, 0, 0, -2069},    {2, -2, -1, 0, 2048},  {2, 0, 1, -2, -1773},
    {2, 0, 0, 2, -1595},   {4, -1, -1, 0, 1215},   {0, 0, 2, 2, -1110},   {3, 0, -1, 0, -892},
    {2, 1, 1, 0, -810},    {4, -1, -2, 0, 759},    {0, 2, -1, 0, -713},   {2, 2, -1, 0, -700},
    {2, 1, -2, 0, 691},    {2, -1, 0, -2, 596},    {4, 0, 1, 0, 549},     {0, 0, 4, 0, 537},
    {4, -1, 0, 0, 520},    {1, 0, -2, 0, -487},    {2, 1, 0, -2, -399},   {0, 0, 2, -2, -381},
    {1, 1, 1, 0, 351},     {3, 0, -2, 0, -340},    {4, 0, -3, 0, 330},    {2, -1, 2, 0, 327},
    {0, 2, 1, 0, -323},    {1, 1, -1, 0, 299},     {2, 0, 3, 0, 294},
};

// A polynomial in Julian centuries, in degrees, reduced to radians.
double polynomial(double t, double c0, double c1, double c2, double c3, double c4)
{
    const double degrees = c0 + (c1 + (c2 + (c3 + c4 * t) * t) * t) * t;
    return std::fmod(degrees, 360.0) * DegreesToRadians;
}

double reduceDegrees(double degrees)
{
    const double reduced = std::fmod(degrees, 360.0);
    return reduced < 0.0 ? reduced + 360.0 : reduced;
}

} // namespace

double lunarLongitude(double jde)
{
    const double t = (jde - J2000) / DaysPerCentury;
    // Mean elements of the Moon's orbit and of the Sun's, mean equinox of date.
    const double meanLongitude =
        polynomial(t, 218.3164477, 481267.88123421, -0.0015786, 1.0 / 538841.0, -1.0 / 65194000.0);
    const double d =
        polynomial(t, 297.8501921, 445267.1114034, -0.0018819, 1.0 / 545868.0, -1.0 / 113065000.0);
    const double m = polynomial(t, 357.5291092, 35999.0502909, -0.0001536, 1.0 / 24490000.0, 0.0);
    const double mPrime =
        polynomial(t, 134.9633964, 477198.8675055, 0.0087414, 1.0 / 69699.0, -1.0 / 14712000.0);
    const double f =
        polynomial(t, 93.2720950, 483202.0175233, -0.0036539, -1.0 / 3526000.0, 1.0 / 863310000.0);
    // Venus (A1) and Jupiter (A2) perturb the Moon; the flattening of the Earth adds L' - F.
    const double a1 = polynomial(t, 119.75, 131.849, 0.0, 0.0, 0.0);
    const double a2 = polynomial(t, 53.09, 479264.290, 0.0, 0.0, 0.0);
    // The terms with the Sun's mean anomaly shrink with the decreasing eccentricity of the
    // Earth's orbit, once for each multiple of M.
    const double eccentricity = 1.0 - (0.002516 + 0.0000074 * t) * t;

    double sum = 0.0; // millionths of a degree
    // Smallest terms first, so that they are not lost against the large ones.
    for (std::size_t i = std::size(LongitudeSeries); i-- > 0;) {
        const LongitudeTerm& term = LongitudeSeries[i];
        const double angle = term.d * d + term.m * m + term.mPrime * mPrime + term.f * f;
        double amplitude = term.sine;
        for (int power = std::abs(term.m); power > 0; --power)
            amplitude *= eccentricity;
        sum += amplitude * std::sin(angle);
    }
    sum += 3958.0 * std::sin(a1) + 1962.0 * std::sin(meanLongitude - f) + 318.0 * std::sin(a2);

    return reduceDegrees(meanLongitude / DegreesToRadians + sum * 1e-6);
}

double apparentLunarLongitude(double jde)
{
    return reduceDegrees(lunarLongitude(jde) + nutationInLongitude(jde) / DegreesToRadians);
}

} // namespace SolarTerms
