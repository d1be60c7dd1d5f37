// How long it takes to import 100,000 customers from a spreadsheet file into an empty customer
// book (the file read, the codes computed from each name, each row checked against the book
// and stored in one transaction) and to export them again (the book read and the file
// written), through the same functions the import window and the 导出… item use. Both XLSX
// and CSV are measured; the goal is under 5 s for each import and each export.
//
//   bench_exchange [customers]
#include "BenchSupport.h"
#include "BookExchange.h"
#include "TableFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// Customers as a shop keeps them: a person's or a shop's name made unique by a number, a
// mobile number, an address, a postcode with a leading zero now and then.
Table customerFile(int count)
{
    const QString surnames = u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹"_s;
    const QString given = u"伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚桂华玉萍红"_s;
    const QStringList places{u"北京市朝阳区"_s,       u"上海市闵行区"_s,       u"广东省广州市番禺区"_s,
                             u"浙江省杭州市西湖区"_s, u"四川省成都市武侯区"_s, u"湖南省长沙市岳麓区"_s};
    std::mt19937 random(20240611);
    Table table{{u"编码"_s, u"名称"_s, u"地址"_s, u"电话"_s, u"手机"_s, u"联系人"_s, u"邮编"_s, u"省份"_s},
                {}};
    table.rows.reserve(count);
    for (int index = 0; index < count; ++index) {
        const QString person = QString(surnames.at(random() % surnames.size())) +
                               given.at(random() % given.size()) + given.at(random() % given.size());
        const QString& place = places.at(random() % places.size());
        table.rows << QStringList{u"K%1"_s.arg(index + 1, 6, 10, QChar(u'0')),
                                  person + u"商行"_s + QString::number(index + 1),
                                  place + u"人民路%1号"_s.arg(random() % 999 + 1),
                                  u"0571-8%1"_s.arg(random() % 10000000, 7, 10, QChar(u'0')),
                                  u"13%1"_s.arg(random() % 1000000000, 9, 10, QChar(u'0')),
                                  person,
                                  u"0%1"_s.arg(random() % 100000, 5, 10, QChar(u'0')),
                                  place.left(2)};
    }
    return table;
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;

    const Table source = customerFile(count);
    std::printf("%d customers\n", count);
    for (const QString& suffix : {u"xlsx"_s, u"csv"_s}) {
        const QString inFile = folder.filePath(u"in."_s + suffix);
        TableFile::write(inFile, source);
        // A fresh data file for each format, so each import fills an empty book.
        QTemporaryDir dataFolder;
        if (!BenchSupport::openScratchDataFile(dataFolder))
            return 1;

        QElapsedTimer timer;
        timer.start();
        const Table read = TableFile::read(inFile);
        const BookExchange::ImportResult result =
            BookExchange::importTable(ExchangeBook::Customers, read,
                                      BookExchange::defaultMapping(ExchangeBook::Customers, read.header));
        const double importSeconds = seconds(timer);

        timer.restart();
        const Table exported = BookExchange::exportTable(
            ExchangeBook::Customers, BookExchange::wholeBookStatement(ExchangeBook::Customers));
        TableFile::write(folder.filePath(u"out."_s + suffix), exported);
        const double exportSeconds = seconds(timer);

        std::printf("%-4s import %.2f s (%s), export %.2f s (%lld rows)\n", qPrintable(suffix), importSeconds,
                    qPrintable(result.summary()), exportSeconds,
                    static_cast<long long>(exported.rows.size()));
        Db::close();
    }
    return 0;
}
