// zt-solarterms: writes the solar term table of the calendar, or lists the computed moments
// of the terms for review.
//
//   zt-solarterms FILE          write the table source for 1901 to 2050 to FILE
//   zt-solarterms --times YEAR  print the moment of each term of YEAR in China Standard Time
//   zt-solarterms --close MIN   list the terms of 1901 to 2050 within MIN minutes of midnight
#include "SolarTermCalc.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTextStream>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int FirstYear = 1901;
constexpr int LastYear = 2050;

int printTimes(int year)
{
    QTextStream out(stdout);
    for (int term = 1; term <= 24; ++term)
        out << term << '\t' << SolarTerms::termTimeInChina(year, term).toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s)
            << '\n';
    return 0;
}

int printCloseToMidnight(double minutes)
{
    QTextStream out(stdout);
    for (int year = FirstYear; year <= LastYear; ++year) {
        for (int term = 1; term <= 24; ++term) {
            const QDateTime time = SolarTerms::termTimeInChina(year, term);
            const double seconds = time.time().msecsSinceStartOfDay() / 1000.0;
            const double fromMidnight = std::min(seconds, 86400.0 - seconds);
            if (fromMidnight <= minutes * 60.0)
                out << time.toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s) << "\tterm " << term << '\t'
                    << QString::number(fromMidnight, 'f', 1) << " s from midnight\n";
        }
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 3 && arguments[1] == u"--times")
        return printTimes(arguments[2].toInt());
    if (arguments.size() == 3 && arguments[1] == u"--close")
        return printCloseToMidnight(arguments[2].toDouble());
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: zt-solarterms FILE | --times YEAR | --close MINUTES\n";
        return 2;
    }
    QFile file(arguments[1]);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream(stderr) << "cannot write " << arguments[1] << ": " << file.errorString() << '\n';
        return 1;
    }
    file.write(SolarTerms::tableSource(FirstYear, LastYear).toUtf8());
    return 0;
}
