// How fast a batch prints and how much memory it takes: a scratch data file of N waybill
// records (different names, addresses, postcodes), printed with the delivered template
// "示例快递" into one PDF of N pages by the command line's own code ("kddprint print
// --template 示例快递 --pdf …"), which is the print engine and the log rows a batch of the
// query window goes through as well. Prints the pages per second and the peak resident memory
// of the process; the goals are at least 1,000 pages a second and under 200 MB at 10,000.
//
//   bench_batch                 runs 1,000 and 10,000 records, each in a fresh process
//   bench_batch N [out.pdf]     one run of N records
#include "BenchSupport.h"
#include "CommandLine.h"
#include "Fonts.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString kSurnames = u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗"_s;
const QString kGiven = u"伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰"_s;
const QStringList kPlaces{u"北京市海淀区中关村大街"_s, u"上海市浦东新区世纪大道"_s,
                          u"广州市天河区体育西路"_s,   u"深圳市南山区科技园南路"_s,
                          u"杭州市西湖区文三路"_s,     u"成都市武侯区人民南路"_s};

void fill(int count)
{
    Db::Transaction transaction;
    QSqlQuery insert(Db::connection());
    insert.prepare(u"insert into kddinfo(A01,A02,A03,A04,A05,A06,A07,A08,A09,A11,A12,A13,A14,A15,A16,A17,A18,"
                   "A19,A20) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s);
    for (int n = 0; n < count; ++n) {
        const QString receiver =
            QString(kSurnames.at(n % kSurnames.size())) + kGiven.at(n * 7 % kGiven.size());
        const QDate day = QDate(2026, 1, 1).addDays(n % 365);
        const QVariantList values{
            u"%1%2号"_s.arg(kPlaces.at(n % kPlaces.size())).arg(n % 300 + 1),
            receiver,
            u"010-%1"_s.arg(60000000 + n),
            u"139%1"_s.arg(10000000 + n * 7 % 90000000, 8, 10, QChar(u'0')),
            kPlaces.at((n + 3) % kPlaces.size()),
            QString(kSurnames.at((n + 5) % kSurnames.size())) + kGiven.at(n % kGiven.size()),
            u"021-%1"_s.arg(50000000 + n),
            u"137%1"_s.arg(20000000 + n * 3 % 70000000, 8, 10, QChar(u'0')),
            u"示例商贸有限公司"_s,
            n % 2 ? u"文件"_s : u"服装"_s,
            day.toString(u"yyyy-MM-dd"_s),
            day.toString(u"yyyy"_s),
            day.toString(u"MM"_s),
            day.toString(u"dd"_s),
            u"收件单位%1"_s.arg(n),
            u"%1"_s.arg(100000 + n * 37 % 900000, 6, 10, QChar(u'0')),
            u"%1"_s.arg(518000 + n % 100, 6, 10, QChar(u'0')),
            u"%1"_s.arg(3100000000000LL + n),
            u"√"_s,
        };
        for (const QVariant& value : values)
            insert.addBindValue(value);
        Db::exec(insert);
    }
    transaction.commit();
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

int runOnce(int records, QString output)
{
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(u"data"_s);
    QTemporaryDir dataFolder;
    if (!BenchSupport::openScratchDataFile(dataFolder))
        return 1;
    fill(records);
    Db::close();
    // The scratch data file becomes the program folder's data file.
    QFile::rename(dataFolder.filePath(u"zt.db"_s), folder.filePath(u"data/zt.db"_s));
    if (output.isEmpty())
        output = folder.filePath(u"batch.pdf"_s);
    const double before = peakMegabytes();

    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    QElapsedTimer clock;
    clock.start();
    const int code = CommandLine::run(
        {u"print"_s, u"--template"_s, u"示例快递"_s, u"--pdf"_s, output, u"--program-dir"_s, folder.path()},
        out, err);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (code != 0) {
        err.flush();
        std::fprintf(stderr, "print failed (%d): %s\n", code, qPrintable(errText));
        return 1;
    }
    std::printf("%d pages into one PDF in %.2f s: %.0f pages per second (goal: at least 1,000); "
                "peak memory %.0f MB (%.0f MB before printing; goal under 200 MB at 10,000); %lld bytes\n",
                records, seconds, records / seconds, peakMegabytes(), before, QFileInfo(output).size());
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    Fonts::install();
    if (argc > 1)
        return runOnce(std::max(1, QString::fromLocal8Bit(argv[1]).toInt()),
                       argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    // Each size in a process of its own, so that each peak is its own.
    for (const char* records : {"1000", "10000"}) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(records)});
        if (!run.waitForFinished(-1) || run.exitCode() != 0)
            return 1;
    }
    return 0;
}
