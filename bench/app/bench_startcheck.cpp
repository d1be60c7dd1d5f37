// How long the start's check of the data file takes: opening it the way the program does at
// start (write-ahead-log mode, SQLite's quick check of every page, the tables and their
// columns), on the delivered file and on a file of 1,000,000 waybill records with a full
// address book and log. The whole start-up is measured by startup.sh, on the delivered file
// or on the large file this benchmark keeps when given a place for it.
//
//   bench_startcheck [records] [repeats] [where to keep the large data file]
#include "BenchSupport.h"
#include "DataFile.h"
#include "Db.h"
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The start's own path: OpenDataFile on the program folder's data file.
QList<double> timeOpens(int repeats)
{
    QList<double> times;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        Db::close();
        QElapsedTimer clock;
        clock.start();
        OpenDataFile();
        times << double(clock.nsecsElapsed()) / 1e6;
    }
    return times;
}

void fill(int records)
{
    Db::Transaction transaction;
    QSqlQuery insert(Db::connection());
    insert.prepare(
        u"insert into kddinfo(A01,A02,A03,A04,A09,A11,A12,A16,A19,A20) values(?,?,?,?,?,?,?,?,?,?)"_s);
    for (int index = 0; index < records; ++index) {
        const QString day = QDate(2021, 1, 1).addDays(index / 550).toString(u"yyyy-MM-dd"_s);
        for (const QVariant& value :
             QVariantList{u"浙江省杭州市西湖区文三路%1号"_s.arg(index % 999), u"收件人%1"_s.arg(index % 5000),
                          u"0571-%1"_s.arg(80000000 + index), u"139%1"_s.arg(index, 8, 10, QLatin1Char('0')),
                          u"顺达贸易有限公司"_s, u"服装"_s, day, u"收件人%1"_s.arg(index % 5000),
                          u"%1"_s.arg(3100000000000LL + index * 7LL), u"√"_s})
            insert.addBindValue(value);
        Db::exec(insert);
    }
    for (int index = 0; index < 20000; ++index)
        Db::exec(u"insert into khda(A01,A02,A06) values(?,?,?)"_s,
                 {u"K%1"_s.arg(index), u"客户%1"_s.arg(index), u"北京市海淀区中关村大街%1号"_s.arg(index)});
    for (int index = 0; index < 50000; ++index)
        Db::exec(u"insert into rz(A01,A02,A03,A04) values('管理员','2026-01-01','08:00:00','快递单打印')"_s);
    transaction.commit();
}

void report(const char* title, const QList<double>& times)
{
    std::printf("%s: median %.1f ms, slowest %.1f ms over %lld opens\n", title,
                BenchSupport::percentile(times, 0.5), BenchSupport::percentile(times, 1.0),
                qlonglong(times.size()));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int records = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int repeats = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    const QString keepAs = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    QTemporaryDir folder;
    if (!folder.isValid() || !QDir(folder.path()).mkpath(u"data"_s))
        return 1;
    qputenv(ProgramFolder::kOverrideVariable, QDir(folder.path()).absolutePath().toUtf8());
    QString error;
    if (!DeliveredFiles::createDataFile(dataFilePath(), &error)) {
        std::fprintf(stderr, "cannot create the data file: %s\n", qPrintable(error));
        return 1;
    }
    report("start check, delivered data file", timeOpens(repeats));

    QElapsedTimer clock;
    clock.start();
    fill(records);
    Db::exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    std::printf("%d records written in %.1f s, data file %.1f MB\n", records, double(clock.elapsed()) / 1000,
                double(QFileInfo(dataFilePath()).size()) / 1e6);
    const QByteArray title = "start check, " + QByteArray::number(records) + "-record data file";
    report(title.constData(), timeOpens(repeats));
    Db::close();
    if (!keepAs.isEmpty()) {
        QFile::remove(keepAs);
        if (!QFile::copy(dataFilePath(), keepAs)) {
            std::fprintf(stderr, "cannot keep the data file as %s\n", qPrintable(keepAs));
            return 1;
        }
        std::printf("data file kept as %s\n", qPrintable(keepAs));
    }
    return 0;
}
