#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

// The program's one source of "today" and "now". Windows read the date through here so
// that tests can fix it and check date-dependent behaviour on known days.
namespace Clock {

QDateTime now();
QDate today();

// Tests replace the clock; an empty function restores the system clock.
void setSource(std::function<QDateTime()> source);

} // namespace Clock
