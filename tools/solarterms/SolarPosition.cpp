#include "SolarPosition.h"

#include "Vsop87Earth.h"

#include <cmath>
#include <iterator>
#include <numbers>

namespace SolarTerms {

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double ArcsecondsToRadians = Pi / (180.0 * 3600.0);
constexpr double DaysPerMillennium = 365250.0;
constexpr double DaysPerCentury = 36525.0;
// Light takes this many days to travel one astronomical unit.
constexpr double LightTimePerAu = 0.0057755183;

// Sum of a VSOP87 variable: sum over k of tau^k times the k-th series, highest power first.
double evaluate(const Vsop87Earth::Series (&series)[6], double tau)
{
    double value = 0.0;
    for (int power = 5; power >= 0; --power) {
        double sum = 0.0;
        const Vsop87Earth::Series& s = series[power];
        // Smallest terms first, so that they are not lost against the large ones.
        for (std::size_t i = s.count; i-- > 0;) {
            const Vsop87Earth::Term& term = s.terms[i];
            sum += term.amplitude * std::cos(term.phase + term.frequency * tau);
        }
        value = value * tau + sum;
    }
    return value;
}

// One term of the IAU 1980 nutation series in longitude: multiples of the fundamental
// arguments l, l', F, D and Omega, and the sine coefficient in units of 0.0001" (constant and
// per Julian century).
struct NutationTerm {
    int l, lPrime, f, d, omega;
    double sine, sinePerCentury;
};

constexpr NutationTerm NutationSeries[] = {
    {0, 0, 0, 0, 1, -171996.0, -174.2}, {0, 0, 0, 0, 2, 2062.0, 0.2},  {-2, 0, 2, 0, 1, 46.0, 0.0},
    {2, 0, -2, 0, 0, 11.0, 0.0},        {-2, 0, 2, 0, 2, -3.0, 0.0},   {1, -1, 0, -1, 0, -3.0, 0.0},
    {0, -2, 2, -2, 1, -2.0, 0.0},       {2, 0, -2, 0, 1, 1.0, 0.0},    {0, 0, 2, -2, 2, -13187.0, -1.6},
    {0, 1, 0, 0, 0, 1426.0, -3.4},      {0, 1, 2, -2, 2, -517.0, 1.2}, {0, -1, 2, -2, 2, 217.0, -0.5},
    {0, 0, 2, -2, 1, 129.0, 0.1},       {2, 0, 0, -2, 0, 48.0, 0.0},   {0, 0, 2, -2, 0, -22.0, 0.0},
    {0, 2, 0, 0, 0, 17.0, -0.1},        {0, 1, 0, 0, 1, -15.0, 0.0},   {0, 2, 2, -2, 2, -16.0, 0.1},
    {0, -1, 0, 0, 1, -12.0, 0.0},       {-2, 0, 0, 2, 1, -6.0, 0.0},   {0, -1, 2, -2, 1, -5.0, 0.0},
    {2, 0, 0, -2, 1, 4.0, 0.0},         {0, 1, 2, -2, 1, 4.0, 0.0},    {1, 0, 0, -1, 0, -4.0, 0.0},
    {2, 1, 0, -2, 0, 1.0, 0.0},         {0, 0, -2, 2, 1, 1.0, 0.0},    {0, 1, -2, 2, 0, -1.0, 0.0},
    {0, 1, 0, 0, 2, 1.0, 0.0},          {-1, 0, 0, 1, 1, 1.0, 0.0},    {0, 1, 2, -2, 0, -1.0, 0.0},
    {0, 0, 2, 0, 2, -2274.0, -0.2},     {1, 0, 0, 0, 0, 712.0, 0.1},   {0, 0, 2, 0, 1, -386.0, -0.4},
    {1, 0, 2, 0, 2, -301.0, 0.0},       {1, 0, 0, -2, 0, -158.0, 0.0}, {-1, 0, 2, 0, 2, 123.0, 0.0},
    {0, 0, 0, 2, 0, 63.0, 0.0},         {1, 0, 0, 0, 1, 63.0, 0.1},    {-1, 0, 0, 0, 1, -58.0, -0.1},
    {-1, 0, 2, 2, 2, -59.0, 0.0},       {1, 0, 2, 0, 1, -51.0, 0.0},   {0, 0, 2, 2, 2, -38.0, 0.0},
    {2, 0, 0, 0, 0, 29.0, 0.0},         {1, 0, 2, -2, 2, 29.0, 0.0},   {2, 0, 2, 0, 2, -31.0, 0.0},
    {0, 0, 2, 0, 0, 26.0, 0.0},         {-1, 0, 2, 0, 1, 21.0, 0.0},   {-1, 0, 0, 2, 1, 16.0, 0.0},
    {1, 0, 0, -2, 1, -13.0, 0.0},       {-1, 0, 2, 2, 1, -10.0, 0.0},  {1, 1, 0, -2, 0, -7.0, 0.0},
    {0, 1, 2, 0, 2, 7.0, 0.0},          {0, -1, 2, 0, 2, -7.0, 0.0},   {1, 0, 2, 2, 2, -8.0, 0.0},
    {1, 0, 0, 2, 0, 6.0, 0.0},          {2, 0, 2, -2, 2, 6.0, 0.0},    {0, 0, 0, 2, 1, -6.0, 0.0},
    {0, 0, 2, 2, 1, -7.0, 0.0},         {1, 0, 2, -2, 1, 6.0, 0.0},    {0, 0, 0, -2, 1, -5.0, 0.0},
    {1, -1, 0, 0, 0, 5.0, 0.0},         {2, 0, 2, 0, 1, -5.0, 0.0},    {0, 1, 0, -2, 0, -4.0, 0.0},
    {1, 0, -2, 0, 0, 4.0, 0.0},         {0, 0, 0, 1, 0, -4.0, 0.0},    {1, 1, 0, 0, 0, -3.0, 0.0},
    {1, 0, 2, 0, 0, 3.0, 0.0},          {1, -1, 2, 0, 2, -3.0, 0.0},   {-1, -1, 2, 2, 2, -3.0, 0.0},
    {-2, 0, 0, 0, 1, -2.0, 0.0},        {3, 0, 2, 0, 2, -3.0, 0.0},    {0, -1, 2, 2, 2, -3.0, 0.0},
    {1, 1, 2, 0, 2, 2.0, 0.0},          {-1, 0, 2, -2, 1, -2.0, 0.0},  {2, 0, 0, 0, 1, 2.0, 0.0},
    {1, 0, 0, 0, 2, -2.0, 0.0},         {3, 0, 0, 0, 0, 2.0, 0.0},     {0, 0, 2, 1, 2, 2.0, 0.0},
    {-1, 0, 0, 0, 2, 1.0, 0.0},         {1, 0, 0, -4, 0, -1.0, 0.0},   {-2, 0, 2, 2, 2, 1.0, 0.0},
    {-1, 0, 2, 4, 2, -2.0, 0.0},        {2, 0, 0, -4, 0, -1.0, 0.0},   {1, 1, 2, -2, 2, 1.0, 0.0},
    {1, 0, 2, 2, 1, -1.0, 0.0},         {-2, 0, 2, 4, 2, -1.0, 0.0},   {-1, 0, 4, 0, 2, 1.0, 0.0},
    {1, -1, 0, -2, 0, 1.0, 0.0},        {2, 0, 2, -2, 1, 1.0, 0.0},    {2, 0, 2, 2, 2, -1.0, 0.0},
    {1, 0, 0, 2, 1, -1.0, 0.0},         {0, 0, 4, -2, 2, 1.0, 0.0},    {3, 0, 2, -2, 2, 1.0, 0.0},
    {1, 0, 2, -2, 0, -1.0, 0.0},        {0, 1, 2, 0, 1, 1.0, 0.0},     {-1, -1, 0, 2, 1, 1.0, 0.0},
    {0, 0, -2, 0, 1, -1.0, 0.0},        {0, 0, 2, -1, 2, -1.0, 0.0},   {0, 1, 0, 2, 0, -1.0, 0.0},
    {1, 0, -2, -2, 0, -1.0, 0.0},       {0, -1, 2, 0, 1, -1.0, 0.0},   {1, 1, 0, -2, 1, -1.0, 0.0},
    {1, 0, -2, 2, 0, -1.0, 0.0},        {2, 0, 0, 2, 0, 1.0, 0.0},     {0, 0, 2, 4, 2, -1.0, 0.0},
    {0, 1, 0, 1, 0, 1.0, 0.0},
};

// A fundamental argument of the nutation theory: a polynomial in arcseconds plus whole
// revolutions per century, reduced to radians.
double argument(double t, double c0, int revolutions, double c1, double c2, double c3)
{
    const double arcseconds = c0 + (c1 + (c2 + c3 * t) * t) * t;
    return arcseconds * ArcsecondsToRadians + std::fmod(revolutions * t, 1.0) * 2.0 * Pi;
}

double reduceDegrees(double degrees)
{
    const double reduced = std::fmod(degrees, 360.0);
    return reduced < 0.0 ? reduced + 360.0 : reduced;
}

} // namespace

double earthLongitude(double jde)
{
    return evaluate(Vsop87Earth::longitude, (jde - J2000) / DaysPerMillennium);
}

double earthRadius(double jde)
{
    return evaluate(Vsop87Earth::radius, (jde - J2000) / DaysPerMillennium);
}

double nutationInLongitude(double jde)
{
    const double t = (jde - J2000) / DaysPerCentury;
    const double l = argument(t, 485866.733, 1325, 715922.633, 31.310, 0.064);
    const double lPrime = argument(t, 1287099.804, 99, 1292581.224, -0.577, -0.012);
    const double f = argument(t, 335778.877, 1342, 295263.137, -13.257, 0.011);
    const double d = argument(t, 1072261.307, 1236, 1105601.328, -6.891, 0.019);
    const double omega = argument(t, 450160.280, -5, -482890.539, 7.455, 0.008);

    double sum = 0.0; // units of 0.0001"
    for (std::size_t i = std::size(NutationSeries); i-- > 0;) {
        const NutationTerm& term = NutationSeries[i];
        const double angle = term.l * l + term.lPrime * lPrime + term.f * f + term.d * d + term.omega * omega;
        sum += (term.sine + term.sinePerCentury * t) * std::sin(angle);
    }
    return sum * 1e-4 * ArcsecondsToRadians;
}

double apparentSolarLongitude(double jde)
{
    // Geocentric: the Sun is seen from the Earth in the opposite direction.
    const double geometric = earthLongitude(jde) + Pi;
    // From the dynamical equinox of VSOP87 to the FK5 system.
    const double fk5 = geometric - 0.09033 * ArcsecondsToRadians;

    // Aberration: the Sun is seen where it was one light time ago relative to the moving
    // Earth, i.e. shifted back by the Earth's angular motion during that time.
    const double step = 0.01; // days
    const double dailyMotion = (earthLongitude(jde + step) - earthLongitude(jde - step)) / (2.0 * step);
    const double aberration = -dailyMotion * LightTimePerAu * earthRadius(jde);

    const double apparent = fk5 + nutationInLongitude(jde) + aberration;
    return reduceDegrees(apparent * 180.0 / Pi);
}

} // namespace SolarTerms
