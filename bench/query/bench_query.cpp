// How long the query window keeps a clerk waiting over years of records: a data file of
// 1,000,000 waybill records entered over five years up to today (about 550 a day, realistic
// names, addresses and barcodes; the older ones marked by earlier queries, this month's not yet).
// Measured on the real window:
//   - "查询" with the default criteria, from the click to the grid painted (the two table-wide
//     updates, the select and the first screen); the goal is under 200 ms. The first query after
//     the fill also marks this month's new records and is shown apart from the repeats.
//   - "查询" for this month and for last month with the serial bound raised, as a shop with
//     more than 9,999 records must search;
//   - other searches with the bound raised: an old month, five years, a name, a barcode;
//   - "全部选中" and "全部取消" over last month's result, and the query right after "全部取消";
//   - the batch print of last month's result with every record marked, into one PDF file,
//     the log replaced by nothing.
// Prints the query plans of the three statements as well.
//
//   bench_query [records] [repeats]
#include "BenchSupport.h"
#include "DataGrid.h"
#include "Db.h"
#include "OperationLog.h"
#include "PrintOutput.h"
#include "ProgramFolder.h"
#include "QueryStore.h"
#include "WaybillQueryWindow.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace Qt::StringLiterals;

namespace {

const QString kSurnames =
    u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程"
    "苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾"_s;
const QString kGiven =
    u"伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚桂华玉萍红娥玲芬燕彬鹏辉斌宇浩凯健俊帆"
    "帅旭宁龙林欣然佳怡子轩梓涵一诺雨桐思远晨阳博文嘉雅家豪振国建志海春梅庆晓东丹立新金凤"_s;
const QStringList kPlaces{u"北京市海淀区"_s, u"上海市浦东新区"_s, u"广州市天河区"_s, u"深圳市南山区"_s,
                          u"杭州市西湖区"_s, u"南京市鼓楼区"_s,   u"成都市武侯区"_s, u"武汉市洪山区"_s,
                          u"西安市雁塔区"_s, u"重庆市渝中区"_s,   u"长沙市岳麓区"_s, u"郑州市金水区"_s,
                          u"沈阳市和平区"_s, u"济南市历下区"_s,   u"青岛市市南区"_s, u"厦门市思明区"_s};
const QString kStreets = u"人民解放建设中山新华和平文化胜利光明幸福长江黄河朝阳东风"_s;
const QStringList kGoods{u"服装"_s, u"文件"_s, u"样品"_s, u"配件"_s, u"茶叶"_s, u"书籍"_s, u"电子产品"_s};
const QStringList kUnits{u"顺达贸易有限公司"_s, u"远方电子商行"_s, u"华丰服饰"_s,   u"新星文具店"_s,
                         u"金桥茶庄"_s,         u"宏图书社"_s,     u"万家配件部"_s, u"东方样品室"_s};

class NoLog : public LogWriter {
public:
    int rows = 0;
    void writeLog(const QString&) override { ++rows; }
};

// Writes the records, oldest first, entered over the last five years up to today. Records of
// earlier months carry the mark of earlier queries; a few of the oldest have no barcode.
void fill(int count)
{
    std::mt19937 random(20261211);
    auto pick = [&](qsizetype size) { return qsizetype(random() % unsigned(size)); };
    const QDate last = QDate::currentDate();
    const QDate first = last.addYears(-5);
    const qint64 days = first.daysTo(last) + 1;
    const QDate monthStart(last.year(), last.month(), 1);

    Db::Transaction transaction;
    QSqlQuery insert(Db::connection());
    insert.prepare(u"insert into kddinfo(A01,A02,A03,A04,A05,A06,A07,A08,A09,A10,A11,A12,A13,A14,A15,A16,A17,"
                   "A18,A19,A20,B1,B2,B3) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s);
    for (int index = 0; index < count; ++index) {
        const QDate day = first.addDays(qint64(index) * days / count);
        QString name = kSurnames.at(pick(kSurnames.size()));
        for (int given = 1 + int(pick(2)); given > 0; --given)
            name += kGiven.at(pick(kGiven.size()));
        const int street = int(pick(kStreets.size() / 2)) * 2;
        const QString address =
            kPlaces.at(pick(kPlaces.size())) + kStreets.mid(street, 2) + u"路%1号"_s.arg(1 + pick(999));
        const QString& unit = kUnits.at(pick(kUnits.size()));
        const QVariant barcode =
            index < count / 100 ? QVariant() : QVariant(u"%1"_s.arg(3100000000000LL + index * 7LL + pick(7)));
        const QVariant mark = day < monthStart ? QVariant(u"√"_s) : QVariant();
        const QVariantList values{
            address,
            name,
            u"0%1-%2"_s.arg(10 + pick(890)).arg(60000000 + pick(30000000)),
            u"13%1"_s.arg(pick(1000000000), 9, 10, QLatin1Char('0')),
            u"杭州市西湖区文三路90号"_s,
            u"陈经理"_s,
            u"0571-88886666"_s,
            u"13900000000"_s,
            unit,
            u"陈"_s,
            kGoods.at(pick(kGoods.size())),
            day.toString(u"yyyy-MM-dd"_s),
            day.toString(u"yyyy"_s),
            day.toString(u"MM"_s),
            day.toString(u"dd"_s),
            name,
            u"%1"_s.arg(100000 + pick(800000)),
            u"310000"_s,
            barcode,
            mark,
            u"中国"_s,
            QString(),
            QString(),
        };
        for (const QVariant& value : values)
            insert.addBindValue(value);
        Db::exec(insert);
    }
    transaction.commit();
}

void printPlan(const QString& title, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery plan = Db::exec(u"EXPLAIN QUERY PLAN "_s + sql, values);
    std::printf("plan of %s:\n", qPrintable(title));
    while (plan.next())
        std::printf("  %s\n", qPrintable(plan.value(u"detail"_s).toString()));
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

double ms(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// Presses "查询" and waits for the grid to be painted; returns the milliseconds.
double query(WaybillQueryWindow& form)
{
    QElapsedTimer clock;
    clock.start();
    form.queryButton()->click();
    form.repaint();
    return ms(clock);
}

double press(WaybillQueryWindow& form, QPushButton* button)
{
    QElapsedTimer clock;
    clock.start();
    button->click();
    form.repaint();
    return ms(clock);
}

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int recordCount = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int repeats = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 20;

    QTemporaryDir folder;
    qputenv(ProgramFolder::kOverrideVariable, folder.path().toUtf8());
    if (!BenchSupport::openScratchDataFile(folder))
        return 1;
    QElapsedTimer clock;
    clock.start();
    fill(recordCount);
    std::printf("%d records written in %.1f s\n", recordCount, double(clock.elapsed()) / 1000);

    const QDate today = QDate::currentDate();
    const QueryCriteria defaults{{},    {},     {},        QDate(today.year(), today.month(), 1),
                                 today, u"0"_s, u"10000"_s};
    printPlan(u"the barcode update"_s, u"Update kddinfo set A19='' where A19 is null"_s);
    printPlan(u"the mark update"_s, u"Update kddinfo set A20='√' where A20 is not '√'"_s);
    printPlan(u"the select, default criteria"_s, QueryStore::selectStatement(),
              QueryStore::selectValues(defaults));
    QueryCriteria raised = defaults;
    raised.serialTo = u"2000000000"_s;
    printPlan(u"the select, serial bound raised"_s, QueryStore::selectStatement(),
              QueryStore::selectValues(raised));
    QueryCriteria named = raised;
    named.receiverName = u"王"_s;
    printPlan(u"the select, a receiver's first character"_s, QueryStore::selectStatement(),
              QueryStore::selectValues(named));

    NoLog log;
    // The batch prints into one scratch PDF file, overwritten by each repeat.
    PrintOutput::setPdfFile(folder.filePath(u"batch.pdf"_s));
    WaybillQueryWindow form(log);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    DataGrid* grid = form.grid();

    const qint64 newRecords = [] {
        QSqlQuery count = Db::exec(u"select count(*) from kddinfo where A20 is not '√'"_s);
        return count.next() ? count.value(0).toLongLong() : 0;
    }();
    const double firstQuery = query(form);
    std::printf("\"查询\", default criteria, first after the fill (marks %lld records): %.1f ms, %d rows\n",
                newRecords, firstQuery, grid->gridModel()->rowCount());
    QList<double> times;
    for (int repeat = 0; repeat < repeats; ++repeat)
        times << query(form);
    std::printf(
        "\"查询\", default criteria: median %.1f ms, slowest %.1f ms over %d presses (goal: under 200 ms)\n",
        median(times), *std::max_element(times.cbegin(), times.cend()), repeats);

    form.serialToBox()->setValue(2000000000);
    times.clear();
    for (int repeat = 0; repeat < repeats; ++repeat)
        times << query(form);
    std::printf("\"查询\", this month, serial bound raised: median %.1f ms, %d rows\n", median(times),
                grid->rowCount());

    const QDate lastMonth = today.addMonths(-1);
    form.startDateEdit()->setDate(QDate(lastMonth.year(), lastMonth.month(), 1));
    form.endDateEdit()->setDate(QDate(lastMonth.year(), lastMonth.month(), lastMonth.daysInMonth()));
    times.clear();
    for (int repeat = 0; repeat < repeats; ++repeat)
        times << query(form);
    const int monthRows = grid->rowCount();
    std::printf("\"查询\", last month, serial bound raised: median %.1f ms, %d rows\n", median(times),
                monthRows);

    // Other searches a clerk makes with the bound raised, first screen only.
    const QDate fiveYearsAgo = today.addYears(-5);
    const QDate oldMonth(today.year() - 4, today.month(), 1);
    const QList<std::tuple<QString, QDate, QDate, QString, QString>> searches{
        {u"a month four years ago"_s, oldMonth, oldMonth.addMonths(1).addDays(-1), QString(), QString()},
        {u"five years, every record"_s, fiveYearsAgo, today, QString(), QString()},
        {u"five years, a receiver's name"_s, fiveYearsAgo, today, u"王伟"_s, QString()},
        {u"this month, a receiver's name"_s, QDate(today.year(), today.month(), 1), today, u"王伟"_s,
         QString()},
        {u"five years, a whole barcode"_s, fiveYearsAgo, today, QString(), u"3100003500000"_s},
    };
    for (const auto& [title, start, end, receiver, barcode] : searches) {
        form.startDateEdit()->setDate(start);
        form.endDateEdit()->setDate(end);
        form.receiverNameEdit()->setText(receiver);
        form.barcodeEdit()->setText(barcode);
        times.clear();
        for (int repeat = 0; repeat < 5; ++repeat)
            times << query(form);
        std::printf("\"查询\", %s, serial bound raised: median %.1f ms, first screen\n", qPrintable(title),
                    median(times));
    }
    form.receiverNameEdit()->clear();
    form.barcodeEdit()->clear();
    form.startDateEdit()->setDate(QDate(lastMonth.year(), lastMonth.month(), 1));
    form.endDateEdit()->setDate(QDate(lastMonth.year(), lastMonth.month(), lastMonth.daysInMonth()));
    query(form);

    QList<double> unmarkAll;
    QList<double> markAll;
    QList<double> requery;
    QList<double> walk;
    for (int repeat = 0; repeat < 5; ++repeat) {
        unmarkAll << press(form, form.unmarkAllButton());
        requery << query(form); // marks the month again
        markAll << press(form, form.markAllButton());
        QElapsedTimer walkClock;
        walkClock.start();
        form.templateItems().value(0)->trigger();
        walk << ms(walkClock);
    }
    std::printf("\"全部取消\" over %d rows: median %.1f ms\n", monthRows, median(unmarkAll));
    std::printf("\"查询\" right after \"全部取消\" (marks %d records again): median %.1f ms\n", monthRows,
                median(requery));
    std::printf("\"全部选中\" over %d rows: median %.1f ms\n", monthRows, median(markAll));
    std::printf(
        "batch print of %d marked rows into one PDF (no log rows): median %.1f ms, %.1f µs a record\n",
        monthRows, median(walk), median(walk) * 1000 / std::max(monthRows, 1));

    // One log row per printed record is written by the main window's writer; its cost per row.
    QElapsedTimer logClock;
    logClock.start();
    for (int row = 0; row < 200; ++row)
        OperationLog::write(u"快递单连续打印"_s);
    std::printf("a log row of the batch: %.2f ms each\n", ms(logClock) / 200);
    return 0;
}
