#pragma once

namespace SolarTerms {

// Delta T = TT - UT in seconds for a decimal year (2000.5 is the middle of 2000), from the
// polynomial fits of F. Espenak and J. Meeus (Five Millennium Canon of Solar Eclipses) for
// 1860 to 2150. Beyond the years that have been observed the fits are a prediction.
double deltaT(double year);

} // namespace SolarTerms
