#pragma once

#include <cstddef>

// The Earth's heliocentric longitude and radius vector from the VSOP87D planetary theory.
namespace SolarTerms::Vsop87Earth {

// One periodic term: amplitude A, phase B and frequency C of A cos(B + C tau).
struct Term {
    double amplitude;
    double phase;
    double frequency;
};

// The terms multiplied by tau^k, for k = 0, 1, 2, ...
struct Series {
    const Term* terms;
    std::size_t count;
};

extern const Series longitude[6]; // radians
extern const Series radius[6];    // astronomical units

} // namespace SolarTerms::Vsop87Earth
