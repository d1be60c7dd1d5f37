#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <cstdint>

// The days of the 24 solar terms, computed from the Sun's apparent longitude: term 1 (小寒)
// is the moment the longitude reaches 285 degrees, each following term 15 degrees further, so
// that terms 2M - 1 and 2M fall in Gregorian month M. The day is the calendar day in China
// Standard Time (UTC+8).
namespace SolarTerms {

// Julian day (TT) at which the apparent longitude of the Sun reaches the given number of
// degrees, searched from a guess within a few days of it.
double instantOfLongitude(double degrees, double guessJde);

// The instant of term 1 to 24 of a Gregorian year, as a Julian day of Universal Time.
double termInstantUt(int year, int term);

// The same instant as a date and time in China Standard Time.
QDateTime termTimeInChina(int year, int term);

// The table byte of a Gregorian month: the first term of the month falls on day 15 - h (h the
// high four bits), the second on day 15 + l (l the low four bits).
std::uint8_t monthByte(int year, int month);
std::array<std::uint8_t, 12> yearBytes(int year);

// The C++ source of the table for the years first to last, one row of twelve bytes a year.
QString tableSource(int firstYear, int lastYear);

} // namespace SolarTerms
