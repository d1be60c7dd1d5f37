// How long the query window keeps a clerk waiting over years of records: a data file of
// 1,000,000 waybill records entered over five years up to today (about 550 a day, realistic
// names, addresses and barcodes; the older ones marked by earlier queries, this month's not yet).
// Measured on the real window, through the classes its buttons call:
//   - every "查询" a clerk makes with the default "序号到" (which starts above the highest
//     serial): this month, last month, an old month, five years, a name, a surname, a sender
//     unit, a barcode; from the click to the grid painted with its first screen, each with the
//     plan SQLite runs. The goal is under 50 ms for every one.
//   - "全部选中" and "全部取消" over last month's result (about 16,000 records); the goal is
//     under 100 ms. "当前选中"/"当前取消" on one row.
//   - "全部取消"/"全部选中" over every record, the rows the grid read for it, and the peak memory;
//     beside a plain UPDATE of the same rows in the same run (the goal: at most 1.2 times it),
//     and the "查询" that follows a "全部取消" over every record, which marks only its result.
//   - the batch print of last month's result with every record marked, into one PDF file,
//     the log replaced by nothing.
//   - the batch print of every record: the time from the click to the first page drawn (the
//     goal: under 1 s) and the memory the print takes (the goal: under 100 MB); the job is
//     stopped after its first pages.
//
//   bench_query [records] [repeats]
#include "BenchSupport.h"
#include "DataGrid.h"
#include "Db.h"
#include "Dialogs.h"
#include "OperationLog.h"
#include "PrintOutput.h"
#include "ProgramFolder.h"
#include "QueryStore.h"
#include "WaybillQueryWindow.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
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

// The dialogs of the window, answered without a person: messages are printed, and a progress
// window notes when its steps come and, once stopAfter steps are done, presses 取消.
class BenchDialogs : public Dialogs {
public:
    int stopAfter = -1;
    QElapsedTimer clock;
    double firstStepMs = -1; // when step 1 was reported (the first page of a print drawn)
    int windows = 0;
    int steps = 0;

    void message(QWidget*, const QString& caption, const QString& text, Icon) override
    {
        std::printf("      (%s: %s)\n", qPrintable(caption), qPrintable(text));
    }
    bool messageWithAction(QWidget*, const QString& caption, const QString& text, Icon,
                           const QString&) override
    {
        std::printf("      (%s: %s)\n", qPrintable(caption), qPrintable(text));
        return false;
    }
    void error(QWidget*, const QString& text) override
    {
        std::printf("      (error: %s)\n", qPrintable(text));
    }
    bool question(QWidget*, const QString&, const QString&) override { return true; }
    SaveChoice askToSave(QWidget*, const QString&, const QString&) override { return SaveChoice::Discard; }
    int choose(QWidget*, const QString&, const QString&, const QStringList& buttons) override
    {
        return int(buttons.size()) - 1;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString folderName(QWidget*, const QString&, const QString&) override { return {}; }
    bool chooseFont(QWidget*, QFont&, QColor&) override { return false; }
    bool inputText(QWidget*, const QString&, const QString&, QString&) override { return false; }
    void preview(QWidget*, QPrinter&, const std::function<void(QPrinter*)>&) override {}

    class Steps : public Progress {
    public:
        explicit Steps(BenchDialogs& owner) : m_owner(owner) {}
        bool advance(int done, const QString&) override
        {
            ++m_owner.steps;
            if (done == 1 && m_owner.firstStepMs < 0)
                m_owner.firstStepMs = double(m_owner.clock.nsecsElapsed()) / 1e6;
            return m_owner.stopAfter < 0 || done < m_owner.stopAfter;
        }

    private:
        BenchDialogs& m_owner;
    };
    std::unique_ptr<Progress> progress(QWidget*, const QString&, int) override
    {
        ++windows;
        return std::make_unique<Steps>(*this);
    }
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

void printPlan(const BoundStatement& statement)
{
    QSqlQuery plan = Db::exec(u"EXPLAIN QUERY PLAN "_s + statement.sql, statement.values);
    while (plan.next())
        std::printf("      plan: %s\n", qPrintable(plan.value(u"detail"_s).toString()));
}

double median(QList<double> values)
{
    return values.isEmpty() ? 0 : BenchSupport::percentile(values, 0.5);
}

double ms(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// Presses a button of the window and waits for it to be painted; returns the milliseconds.
double press(WaybillQueryWindow& form, QPushButton* button)
{
    QElapsedTimer clock;
    clock.start();
    button->click();
    form.repaint();
    return ms(clock);
}

// Starts the peak memory of the process afresh from what it holds now.
void resetPeak()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The memory the process holds now, in megabytes.
double residentMegabytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// The peak memory of the process so far, in megabytes.
double peakMegabytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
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
    NoLog log;
    BenchDialogs answers;
    setDialogs(&answers);
    // The batch prints into one scratch PDF file, overwritten by each repeat.
    PrintOutput::setPdfFile(folder.filePath(u"batch.pdf"_s));
    WaybillQueryWindow form(log);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    DataGrid* grid = form.grid();
    std::printf("\"序号到\" starts at %d\n", form.serialToBox()->value());

    const qint64 newRecords = [] {
        QSqlQuery count = Db::exec(u"select count(*) from kddinfo where A20 is not '√'"_s);
        return count.next() ? count.value(0).toLongLong() : 0;
    }();
    const double firstQuery = press(form, form.queryButton());
    std::printf("\"查询\", default criteria, first after the fill (marks %lld records): %.1f ms\n",
                newRecords, firstQuery);

    // Every search a clerk makes, from the click to the grid painted with its first screen.
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate lastMonth = today.addMonths(-1);
    const QDate lastMonthStart(lastMonth.year(), lastMonth.month(), 1);
    const QDate lastMonthEnd(lastMonth.year(), lastMonth.month(), lastMonth.daysInMonth());
    const QDate fiveYearsAgo = today.addYears(-5);
    const QDate oldMonth(today.year() - 4, today.month(), 1);
    const int defaultSerialTo = form.serialToBox()->value();
    struct Search {
        QString title;
        QDate start;
        QDate end;
        QString receiver;
        QString sender;
        QString barcode;
    };
    const QList<Search> searches{
        {u"default criteria (this month)"_s, monthStart, today, {}, {}, {}},
        {u"last month"_s, lastMonthStart, lastMonthEnd, {}, {}, {}},
        {u"a month four years ago"_s, oldMonth, oldMonth.addMonths(1).addDays(-1), {}, {}, {}},
        {u"five years, every record"_s, fiveYearsAgo, today, {}, {}, {}},
        {u"five years, a receiver's name"_s, fiveYearsAgo, today, u"王伟"_s, {}, {}},
        {u"five years, a receiver's surname"_s, fiveYearsAgo, today, u"王"_s, {}, {}},
        {u"this month, a receiver's name"_s, monthStart, today, u"王伟"_s, {}, {}},
        {u"an old month, a sender unit"_s, oldMonth, oldMonth.addMonths(1).addDays(-1), {}, u"顺达"_s, {}},
        {u"five years, a whole barcode"_s, fiveYearsAgo, today, {}, {}, u"3100003500000"_s},
    };
    double slowest = 0;
    for (const Search& search : searches) {
        form.serialToBox()->setValue(defaultSerialTo);
        form.startDateEdit()->setDate(search.start);
        form.endDateEdit()->setDate(search.end);
        form.receiverNameEdit()->setText(search.receiver);
        form.senderNameEdit()->setText(search.sender);
        form.barcodeEdit()->setText(search.barcode);
        QList<double> times;
        for (int repeat = 0; repeat < repeats; ++repeat)
            times << press(form, form.queryButton());
        const double worst = *std::max_element(times.cbegin(), times.cend());
        slowest = std::max(slowest, worst);
        std::printf("\"查询\", %s: median %.1f ms, slowest %.1f ms, first row serial %s\n",
                    qPrintable(search.title), median(times), worst, qPrintable(grid->text(0, u"A00"_s)));
        printPlan(QueryStore::select(form.criteria()));
    }
    std::printf("slowest \"查询\" of all: %.1f ms (goal: under 50 ms)\n", slowest);

    // The marks over last month's result, about 16,000 records.
    form.receiverNameEdit()->clear();
    form.senderNameEdit()->clear();
    form.barcodeEdit()->clear();
    form.startDateEdit()->setDate(lastMonthStart);
    form.endDateEdit()->setDate(lastMonthEnd);
    press(form, form.queryButton());
    const qint64 monthRows = [&] {
        QSqlQuery count =
            Db::exec(u"select count(*) from kddinfo where A12 between ? and ?"_s,
                     {lastMonthStart.toString(u"yyyy-MM-dd"_s), lastMonthEnd.toString(u"yyyy-MM-dd"_s)});
        return count.next() ? count.value(0).toLongLong() : 0;
    }();
    std::printf("plan of \"全部取消\":\n");
    printPlan(QueryStore::markResultStatement(form.criteria(), QueryStore::highestSerial(), false));
    grid->setCurrentRow(100);
    QList<double> unmarkAll;
    QList<double> markAll;
    QList<double> toggle;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        unmarkAll << press(form, form.unmarkAllButton());
        markAll << press(form, form.markAllButton());
        toggle << press(form, form.unmarkCurrentButton());
        toggle << press(form, form.markCurrentButton());
    }
    std::printf("\"全部取消\" over %lld records: median %.1f ms, slowest %.1f ms (goal: under 100 ms)\n",
                monthRows, median(unmarkAll), *std::max_element(unmarkAll.cbegin(), unmarkAll.cend()));
    std::printf("\"全部选中\" over %lld records: median %.1f ms, slowest %.1f ms (goal: under 100 ms)\n",
                monthRows, median(markAll), *std::max_element(markAll.cbegin(), markAll.cend()));
    std::printf("\"当前取消\"/\"当前选中\": median %.1f ms; current row still %d\n", median(toggle),
                grid->currentRow());

    // The marks over every record, a step at a time with progress, and the grid reads no more
    // rows for it; beside a plain UPDATE of the same rows in one statement.
    form.startDateEdit()->setDate(fiveYearsAgo);
    form.endDateEdit()->setDate(today);
    press(form, form.queryButton());
    const int rowsRead = grid->gridModel()->rowCount();
    const QVariantList everyDay{fiveYearsAgo.toString(u"yyyy-MM-dd"_s), today.toString(u"yyyy-MM-dd"_s)};
    const auto plainUpdate = [&](const QString& mark) {
        QElapsedTimer clock;
        clock.start();
        Db::Transaction transaction;
        Db::exec(u"Update kddinfo set A20=? where A12 between ? and ?"_s, QVariantList{mark} + everyDay);
        transaction.commit();
        return ms(clock);
    };
    const double plainUnmark = plainUpdate(u""_s);
    const double plainMark = plainUpdate(u"√"_s);
    answers.steps = 0;
    answers.windows = 0;
    const double unmarkEvery = press(form, form.unmarkAllButton());
    const int unmarkSteps = answers.steps;
    const double markEvery = press(form, form.markAllButton());
    std::printf("\"全部取消\" / \"全部选中\" over all %d records: %.0f ms / %.0f ms (%d progress windows, %d "
                "steps reported); a plain UPDATE of the same rows: %.0f ms / %.0f ms; ratio %.2f / %.2f "
                "(goal: at most 1.2); rows read by the grid: %d before, %d after\n",
                recordCount, unmarkEvery, markEvery, answers.windows, unmarkSteps, plainUnmark, plainMark,
                unmarkEvery / plainUnmark, markEvery / plainMark, rowsRead, grid->gridModel()->rowCount());
    std::printf("peak memory of the process: %.0f MB\n", peakMegabytes());

    // "查询" after "全部取消" over every record: it marks only the records it finds.
    press(form, form.unmarkAllButton());
    form.startDateEdit()->setDate(lastMonthStart);
    form.endDateEdit()->setDate(lastMonthEnd);
    const double queryAfterUnmark = press(form, form.queryButton());
    std::printf("\"查询\" of last month after \"全部取消\" over every record: %.0f ms (marks %lld records)\n",
                queryAfterUnmark, monthRows);
    form.startDateEdit()->setDate(fiveYearsAgo);
    form.endDateEdit()->setDate(today);
    answers.steps = 0;
    const double queryEvery = press(form, form.queryButton());
    std::printf("\"查询\" of five years then (marks the other %lld records, %d steps reported): %.0f ms\n",
                qint64(recordCount) - monthRows, answers.steps, queryEvery);

    // The batch print of last month's result with every record marked, into one PDF.
    form.startDateEdit()->setDate(lastMonthStart);
    form.endDateEdit()->setDate(lastMonthEnd);
    press(form, form.queryButton());
    QElapsedTimer walkClock;
    walkClock.start();
    form.templateItems().value(0)->trigger();
    const double walk = ms(walkClock);
    std::printf("batch print of %lld marked records into one PDF (no log rows): %.1f ms, %.1f µs a record\n",
                monthRows, walk, walk * 1000 / double(std::max<qint64>(monthRows, 1)));

    // The batch print of every record, stopped after its first pages: how soon the first page
    // is drawn and how much memory the print takes.
    form.startDateEdit()->setDate(fiveYearsAgo);
    form.endDateEdit()->setDate(today);
    press(form, form.queryButton());
    const double before = residentMegabytes();
    resetPeak();
    answers.stopAfter = 5;
    answers.firstStepMs = -1;
    answers.clock.start();
    form.templateItems().value(0)->trigger();
    const double stopped = double(answers.clock.nsecsElapsed()) / 1e6;
    answers.stopAfter = -1;
    std::printf("batch print of all %d records: first page drawn after %.0f ms (goal: under 1 s), stopped "
                "after 5 pages at %.0f ms; memory %.0f MB before, peak %.0f MB during (goal: the print "
                "under 100 MB); rows read by the grid: %d\n",
                recordCount, answers.firstStepMs, stopped, before, peakMegabytes(),
                grid->gridModel()->rowCount());
    setDialogs(nullptr);
    return 0;
}
