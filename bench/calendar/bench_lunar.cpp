// bench_lunar: the clock's lunar date text for every day from 1901-01-01 to 2050-12-31,
// several rounds, and the bare conversion of the same days; prints the time per day.
//
//   bench_lunar [ROUNDS]   (default 20)
#include "ChineseCalendar.h"

#include <QDate>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char* argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    std::vector<QDate> days;
    for (QDate day(1901, 1, 1); day <= QDate(2050, 12, 31); day = day.addDays(1))
        days.push_back(day);
    const double calls = double(days.size()) * rounds;

    // The checksums keep the compiler from dropping the work.
    qint64 textChecksum = 0;
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < rounds; ++round) {
        for (const QDate& day : days) {
            const QString text = ChineseCalendar::LunarDateText(day);
            textChecksum += text.size() + text.at(text.size() - 1).unicode();
        }
    }
    const double textNs = double(timer.nsecsElapsed()) / calls;

    qint64 dateChecksum = 0;
    timer.restart();
    for (int round = 0; round < rounds; ++round) {
        for (quint32 offset = 0; offset < days.size(); ++offset) {
            const ChineseCalendar::LunarDate date = ChineseCalendar::OffsetToLunar(offset);
            dateChecksum += date.year + date.month + date.day;
        }
    }
    const double conversionNs = double(timer.nsecsElapsed()) / calls;

    std::printf("%zu days x %d rounds\n", days.size(), rounds);
    std::printf("LunarDateText: %.1f ns per day (goal: under 1000 ns)\n", textNs);
    std::printf("OffsetToLunar: %.1f ns per day\n", conversionNs);
    std::printf("checksums %lld %lld\n", static_cast<long long>(textChecksum),
                static_cast<long long>(dateChecksum));
    return textNs < 1000.0 ? 0 : 1;
}
