// The query window's "查询" with its default criteria (this month up to today, 序号 0 up to the
// default, no texts) over 1,000,000 waybill records entered over three years, on the server and
// on the data file, through the real window; then the same steps one by one, to see where the
// time goes: prepareForQuery, building the select (which counts to choose its index), running
// it (on the server the driver reads the whole result into memory here), and the grid's first
// screen. On the server, the server's own execution time (EXPLAIN ANALYZE) tells the transfer
// apart. The goal is under 200 ms.
//
// Then the plans, on both engines over the same data and 100,000 customers: the customer
// lookup, the query window's select (default criteria, a receiver's name, a barcode). On the
// server each statement is prepared with $n parameters and run as EXPLAIN (ANALYZE, BUFFERS)
// EXECUTE with test values, on the program's own connection (a custom plan for the values, as
// the program gets); on the data file EXPLAIN QUERY PLAN. Exits non-zero when a plan reads a
// table without an index.
//
//   bench_server_query [--host DIR --user NAME] [records] [customers] [repeats]
//   (the server from ZT_TEST_PGHOST/ZT_TEST_PGUSER when not given; see bench/server-load.sh)
#include "AddressBookStore.h"
#include "BarcodeLocate.h"
#include "BenchSupport.h"
#include "DataGrid.h"
#include "Db.h"
#include "OperationLog.h"
#include "ProgramFolder.h"
#include "QueryStore.h"
#include "ServerBench.h"
#include "WaybillQueryWindow.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

class NoLog : public LogWriter {
public:
    void writeLog(const QString&) override {}
};

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

double median(const QList<double>& values)
{
    return values.isEmpty() ? 0 : BenchSupport::percentile(values, 0.5);
}

// The statement with its ? marks numbered $1, $2 … for PREPARE (no mark stands in a literal of
// the program's statements, but quoted text is skipped all the same).
QString numbered(const QString& sql)
{
    QString result;
    bool quoted = false;
    int number = 0;
    for (const QChar character : sql) {
        if (character == u'\'')
            quoted = !quoted;
        if (character == u'?' && !quoted)
            result += u'$' + QString::number(++number);
        else
            result += character;
    }
    return result;
}

// A test value as an SQL literal.
QString literal(const QVariant& value)
{
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return value.toString();
    return u'\'' + value.toString().replace(u'\'', u"''"_s) + u'\'';
}

// The rows of a statement run as it is on the program's connection.
QStringList rowsOf(const QString& sql)
{
    QSqlQuery query(Db::connection());
    if (!query.exec(sql))
        throw ZtError(query.lastError().text() + u"\n"_s + sql);
    QStringList rows;
    while (query.next())
        rows << query.value(0).toString();
    return rows;
}

// The server's plan of the statement run with its values, and its execution time in ms.
QStringList serverPlan(const BoundStatement& statement, double* executionMs = nullptr)
{
    Db::execStatement(u"PREPARE bench_plan AS "_s + numbered(statement.sql));
    QStringList values;
    for (const QVariant& value : statement.values)
        values << literal(value);
    const QStringList plan = rowsOf(u"EXPLAIN (ANALYZE, BUFFERS) EXECUTE bench_plan"_s +
                                    (values.isEmpty() ? QString() : u"(%1)"_s.arg(values.join(u", "_s))));
    Db::execStatement(u"DEALLOCATE bench_plan"_s);
    if (executionMs) {
        for (const QString& line : plan) {
            if (line.startsWith(u"Execution Time:"_s))
                *executionMs = line.section(u' ', 2, 2).toDouble();
        }
    }
    return plan;
}

QStringList filePlan(const BoundStatement& statement)
{
    QSqlQuery plan = Db::exec(u"EXPLAIN QUERY PLAN "_s + statement.sql, statement.values);
    QStringList lines;
    while (plan.next())
        lines << plan.value(u"detail"_s).toString();
    return lines;
}

// Prints the plan; false when a big table is read without an index.
bool showPlan(const QString& title, const BoundStatement& statement)
{
    const QStringList plan = Db::onServer() ? serverPlan(statement) : filePlan(statement);
    say(u"  plan of %1:"_s.arg(title));
    for (const QString& line : plan)
        say(u"    "_s + line);
    static const QRegularExpression fullScan(
        u"Seq Scan on (kddinfo|khda)|^SCAN (kddinfo|khda)( |$)(?!.*USING)"_s);
    static const QRegularExpression index(u"Index|USING (INTEGER PRIMARY KEY|INDEX|COVERING INDEX)"_s);
    bool scans = false;
    bool indexed = false;
    for (const QString& line : plan) {
        scans = scans || fullScan.match(line.trimmed()).hasMatch();
        indexed = indexed || index.match(line).hasMatch();
    }
    const bool ok = indexed && !scans;
    say(ok ? u"    -> served by an index"_s : u"    -> FAIL: a table is read without an index"_s);
    return ok;
}

double press(WaybillQueryWindow& form)
{
    QElapsedTimer clock;
    clock.start();
    form.queryButton()->click();
    form.repaint();
    return ServerBench::ms(clock);
}

bool runEngine(bool server, Db::ServerAddress address, int records, int customers, int repeats)
{
    QTemporaryDir folder;
    qputenv(ProgramFolder::kOverrideVariable, folder.path().toUtf8());
    const QString engine = server ? u"server (PostgreSQL)"_s : u"data file (SQLite)"_s;
    if (server) {
        if (!ServerBench::createDatabase(address))
            return false;
        Db::openServer(address);
    } else if (!BenchSupport::openScratchDataFile(folder)) {
        return false;
    }
    const QDate today = QDate::currentDate();
    const QDate monthStart(today.year(), today.month(), 1);
    QElapsedTimer clock;
    clock.start();
    ServerBench::fillCustomers(customers);
    Db::execStatement(
        ServerBench::recordsStatement(server, records, today.addYears(-3).addDays(1), today, monthStart));
    if (server)
        Db::execStatement(u"ANALYZE"_s); // what autovacuum does soon after a load like this
    say(u"\n== %1: %2 records over three years and %3 customers written in %4 s"_s.arg(engine)
            .arg(records)
            .arg(customers)
            .arg(double(clock.elapsed()) / 1000, 0, 'f', 1));

    // The window's default "查询", as the clerk clicks it.
    NoLog log;
    WaybillQueryWindow form(log);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return false;
    const QueryCriteria criteria = form.criteria();
    const double first = press(form);
    QList<double> clicks;
    for (int repeat = 0; repeat < repeats; ++repeat)
        clicks << press(form);
    DataGrid* grid = form.grid();
    const int shownRows = grid->gridModel()->rowCount();
    say(u"\"查询\" with the default criteria (%1 .. %2, 序号 0 .. %3): first %4 ms, then median %5 ms, "
        "slowest %6 ms (goal: under 200 ms); rows in the grid at first: %7"_s
            .arg(criteria.startDate.toString(Qt::ISODate), criteria.endDate.toString(Qt::ISODate),
                 criteria.serialTo)
            .arg(first, 0, 'f', 1)
            .arg(median(clicks), 0, 'f', 1)
            .arg(*std::max_element(clicks.cbegin(), clicks.cend()), 0, 'f', 1)
            .arg(shownRows));

    // The same steps one by one, as runQuery and DataGrid::open take them.
    QList<double> prepareTimes, selectTimes, execTimes, screenTimes, serverTimes;
    qint64 resultRows = 0;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        clock.restart();
        const qint64 bound = QueryStore::prepareForQuery(criteria).value();
        prepareTimes << ServerBench::ms(clock);
        clock.restart();
        const BoundStatement select = QueryStore::select(criteria, bound);
        selectTimes << ServerBench::ms(clock);
        clock.restart();
        QSqlQuery query(Db::connection());
        query.prepare(select.sql);
        for (const QVariant& value : select.values)
            query.addBindValue(value);
        Db::exec(query);
        execTimes << ServerBench::ms(clock);
        resultRows = query.size();
        clock.restart();
        GridModel model;
        model.setQuery(std::move(query));
        for (int row = 0; row < 30; ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                model.data(model.index(row, column));
        screenTimes << ServerBench::ms(clock);
        if (server) {
            double executionMs = 0;
            serverPlan(select, &executionMs);
            serverTimes << executionMs;
        }
    }
    say(u"  step by step (medians): prepareForQuery %1 ms, select built (its counts) %2 ms, "
        "prepare+bind+exec %3 ms, model and first screen %4 ms"_s.arg(median(prepareTimes), 0, 'f', 1)
            .arg(median(selectTimes), 0, 'f', 1)
            .arg(median(execTimes), 0, 'f', 1)
            .arg(median(screenTimes), 0, 'f', 1));
    if (server)
        say(u"  of the exec: the server's own execution %1 ms (EXPLAIN ANALYZE), so transfer and reading "
            "%2 rows into the driver about %3 ms"_s.arg(median(serverTimes), 0, 'f', 1)
                .arg(resultRows)
                .arg(median(execTimes) - median(serverTimes), 0, 'f', 1));
    else
        say(u"  of the exec: SQLite steps to the first row only; the grid reads the rest as it scrolls"_s);

    // "条型码定位" on the result: no statement, a walk through the grid's rows (all read first).
    const int rows = grid->rowCount();
    const QString lastBarcode = grid->text(rows - 1, u"A19"_s);
    clock.restart();
    const int found = BarcodeLocate::findRow(*grid, lastBarcode);
    say(u"  barcode locate (the oldest of the %1 rows, read by the grid first): %2 ms, row %3"_s.arg(rows)
            .arg(ServerBench::ms(clock), 0, 'f', 1)
            .arg(found));

    // The plans.
    bool ok = true;
    const AddressBook& book = addressBook(AddressBookKind::Customers);
    ok = showPlan(u"the customer lookup, \"zs\" typed"_s,
                  {AddressBookStore::lookupStatement(book), AddressBookStore::lookupValues(u"zs"_s)}) &&
         ok;
    ok = showPlan(u"the query, default criteria"_s, QueryStore::select(criteria)) && ok;
    QueryCriteria receiver = criteria;
    receiver.receiverName = u"王伟"_s;
    ok = showPlan(u"the query, default criteria and receiver \"王伟\""_s, QueryStore::select(receiver)) && ok;
    QueryCriteria barcode = criteria;
    barcode.startDate = today.addYears(-3);
    barcode.barcode = u"3100000500000"_s;
    ok = showPlan(u"the query, three years and barcode 3100000500000"_s, QueryStore::select(barcode)) && ok;
    // What every "查询" runs first (prepareForQuery): records without a barcode get empty text.
    ok = showPlan(u"prepareForQuery's barcode update"_s,
                  {u"Update kddinfo set A19='' where A19 is null"_s, {}}) &&
         ok;
    say(u"  barcode locate runs no statement: BarcodeLocate::findRow walks the rows the grid holds"_s);
    grid->close();
    form.close();
    Db::close();
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList arguments = application.arguments();
    const Db::ServerAddress server = ServerBench::serverFromArguments(arguments, u"zt_bench_query"_s);
    const int records = arguments.size() > 1 ? arguments.at(1).toInt() : 1000000;
    const int customers = arguments.size() > 2 ? arguments.at(2).toInt() : 100000;
    const int repeats = arguments.size() > 3 ? arguments.at(3).toInt() : 10;
    if (server.host.isEmpty()) {
        std::fprintf(stderr, "no server: give --host and --user or run bench/server-load.sh\n");
        return 2;
    }
    bool ok = true;
    try {
        ok = runEngine(true, server, records, customers, repeats) && ok;
        ok = runEngine(false, server, records, customers, repeats) && ok;
    } catch (const ZtError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    say(ok ? u"\nevery plan uses an index"_s : u"\nSOME PLANS READ A TABLE WITHOUT AN INDEX"_s);
    return ok ? 0 : 1;
}
