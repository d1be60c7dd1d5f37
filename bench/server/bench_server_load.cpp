// Several workstations on one server at once: a database seeded with 100,000 customers and some
// waybill records, then four workstations (this program started again as a worker, each in a
// program folder of its own whose settings file points at the server) each saving 500 waybill
// records and 100 customers, with a customer lookup (a keystroke in the name edit) between
// saves; some customers of every worker have the code or the name (in another letter case) of
// the other workers' customers. Meanwhile a fifth workstation marks through the query window's
// store and batch-prints the marked records with the real "kddprint print --marked --pdf".
// Every step goes through the classes the windows and the command line call.
//
// Checks afterwards: every record saved is stored once, none more; no code and no name twice
// in the book (whatever the case); of each colliding customer exactly one is stored and every
// other worker was told DuplicateCode or DuplicateName; the batch printed as many pages as
// records were marked. Prints the throughput and the lookup times (goal: p95 under 20 ms).
// Exits non-zero when a check fails.
//
// With --latency instead: how long a clerk's 保存 waits while another workstation imports
// 20,000 waybill records (the real "kddprint import --book waybills") and a third runs "查询"
// over and over (its store and the grid's first page, as the window does): a database of
// 100,000 records, one desk saving a record every 50 ms from before the import starts until
// after it ends. Prints p50, p95 and the longest save (goal: p95 under 200 ms, the longest
// under 1 s) and the queries' times; exits non-zero when the goal is missed.
//
//   bench_server_load --kddprint PATH [--host DIR --user NAME] [customers] [records]
//   bench_server_load --latency --kddprint PATH [--host DIR --user NAME]
//   (the server from ZT_TEST_PGHOST/ZT_TEST_PGUSER when not given; see bench/server-load.sh)
#include "AddressBookStore.h"
#include "BenchSupport.h"
#include "DataGrid.h"
#include "DatabaseSettings.h"
#include "Db.h"
#include "ProgramFolder.h"
#include "QueryStore.h"
#include "ServerBench.h"
#include "SettingsStore.h"
#include "WaybillStore.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <limits>
#include <random>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int kWorkers = 4;
constexpr int kWaybillsPerWorker = 500;
constexpr int kCustomersPerWorker = 100;
// Waybill records saved between two customers.
constexpr int kWaybillsPerCustomer = kWaybillsPerWorker / kCustomersPerWorker;
const QString kTemplate = u"示例快递"_s;

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Opens the database the program folder's settings choose, as the program does at start.
void openAsProgram()
{
    DatabaseSettings::open(SettingsStore(), ProgramFolder::file(u"data/zt.db"_s));
}

void waitForGo()
{
    say(u"ready"_s);
    std::string line;
    std::getline(std::cin, line);
}

// The customer a worker saves as its number-th. Every tenth has the code of a customer every
// worker saves (the letter case differing between workers), every tenth from the fifth on the
// name of one; the others are its own.
struct WorkerCustomer {
    QString code;
    QString name;
    QString collision; // "code:KEY", "name:KEY" or empty
};

WorkerCustomer workerCustomer(int worker, int number)
{
    const bool upper = worker % 2 == 0;
    const auto cased = [upper](const QString& text) { return upper ? text.toUpper() : text.toLower(); };
    WorkerCustomer c{u"W%1-%2"_s.arg(worker).arg(number, 3, 10, QLatin1Char('0')),
                     u"%1号店第%2家"_s.arg(worker).arg(number), QString()};
    if (number % 10 == 0) {
        c.code = cased(u"Shared%1"_s.arg(number, 3, 10, QLatin1Char('0')));
        c.collision = u"code:"_s + c.code.toLower();
    } else if (number % 10 == 5) {
        c.name = u"共同客户"_s + cased(u"Ab%1"_s.arg(number));
        c.collision = u"name:"_s + c.name.toLower();
    }
    return c;
}

QString outcomeName(AddressBookStore::SaveOutcome outcome)
{
    switch (outcome) {
    case AddressBookStore::SaveOutcome::Saved:
        return u"Saved"_s;
    case AddressBookStore::SaveOutcome::Incomplete:
        return u"Incomplete"_s;
    case AddressBookStore::SaveOutcome::DuplicateCode:
        return u"DuplicateCode"_s;
    case AddressBookStore::SaveOutcome::DuplicateName:
        return u"DuplicateName"_s;
    }
    return {};
}

// What clerks type, keystroke by keystroke: beginnings of pinyin and wubi codes, of names
// (one character at a time through the input method), of codes and of addresses; each
// keystroke runs the lookup with what the edit holds then.
QStringList lookupTexts(int seed, int customers, int count)
{
    std::mt19937 random{unsigned(seed)};
    QStringList texts;
    while (texts.size() < count) {
        const ServerBench::Customer c = ServerBench::seededCustomer(int(random() % unsigned(customers)));
        QString typed;
        switch (texts.size() % 5) {
        case 0:
            typed = c.pinyin.toLower();
            break;
        case 1:
            typed = c.wubi;
            break;
        case 2:
            typed = c.name;
            break;
        case 3:
            typed = c.code.left(5);
            break;
        default:
            typed = c.address.left(3);
            break;
        }
        for (qsizetype length = 1; length <= typed.size(); ++length)
            texts << typed.left(length);
    }
    return texts.mid(0, count);
}

int runWorker(int worker, int customers)
{
    openAsProgram();
    const AddressBook& book = addressBook(AddressBookKind::Customers);
    AddressBookStore::Saver saver(book);
    // The lookup list of the entry window: the grid AddressLookup opens on every keystroke.
    DataGrid grid;
    grid.setColumns({{u"A01"_s, u"编号"_s, 58}, {u"A02"_s, u"客户名称"_s, 195}});
    const QStringList texts = lookupTexts(worker, customers, kWaybillsPerWorker + kCustomersPerWorker);
    qsizetype nextText = 0;
    const auto lookup = [&] {
        const QString& typed = texts.at(nextText++ % texts.size());
        QElapsedTimer clock;
        clock.start();
        grid.open(AddressBookStore::lookupStatement(book), AddressBookStore::lookupValues(typed));
        // The first screen of the list: what the panel paints.
        for (int row = 0; row < 20; ++row)
            grid.text(row, u"A02"_s);
        say(u"lookup %1 %2 %3"_s.arg(ServerBench::ms(clock), 0, 'f', 3)
                .arg(grid.gridModel()->rowCount())
                .arg(typed.size()));
    };

    waitForGo();
    QElapsedTimer clock;
    clock.start();
    int saved = 0;
    for (int number = 0; number < kCustomersPerWorker; ++number) {
        for (int step = 0; step < kWaybillsPerCustomer; ++step) {
            const ServerBench::Customer receiver =
                ServerBench::seededCustomer((worker * 7919 + saved) % customers);
            const QString barcode = u"LW%1%2"_s.arg(worker).arg(saved, 5, 10, QLatin1Char('0'));
            WaybillStore::insert({{u"A01"_s, receiver.address},
                                  {u"A02"_s, receiver.name},
                                  {u"A04"_s, receiver.mobile},
                                  {u"A05"_s, u"杭州市西湖区文三路90号"_s},
                                  {u"A06"_s, u"陈经理"_s},
                                  {u"A09"_s, u"工作站%1"_s.arg(worker)},
                                  {u"A11"_s, u"文件"_s},
                                  {u"A16"_s, receiver.name},
                                  {u"A19"_s, barcode}});
            ++saved;
            say(u"waybill "_s + barcode);
            lookup();
        }
        const WorkerCustomer c = workerCustomer(worker, number);
        const AddressBookStore::SaveOutcome outcome =
            saver.save({{u"A01"_s, c.code}, {u"A02"_s, c.name}, {u"A05"_s, u"工作站%1的客户"_s.arg(worker)}});
        say(u"customer %1 %2 %3 %4"_s.arg(outcomeName(outcome), c.code, c.name,
                                          c.collision.isEmpty() ? u"-"_s : c.collision));
        lookup();
    }
    say(u"elapsed %1"_s.arg(ServerBench::ms(clock), 0, 'f', 1));
    return 0;
}

qint64 count(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query = Db::exec(sql, values);
    return query.next() ? query.value(0).toLongLong() : -1;
}

// The records "kddprint print --marked" prints for this workstation: every marked one.
qint64 markedRecords()
{
    QueryCriteria all;
    all.startDate = QDate(1, 1, 1);
    all.endDate = QDate(9999, 12, 31);
    all.serialFrom = QString::number(std::numeric_limits<qint64>::min());
    all.serialTo = QString::number(std::numeric_limits<qint64>::max());
    const BoundStatement select = QueryStore::storedSelect(all, true);
    return count(u"select count(*) from ("_s + select.sql + u") marked"_s, select.values);
}

int runPrinter(const QString& kddprint, const QString& pdf, int delayMs)
{
    openAsProgram();
    waitForGo();
    // The workers are well under way when the clerk queries and prints.
    QThread::msleep(unsigned(delayMs));
    // "查询" with the window's default criteria: marks every record there is.
    const QDate today = QDate::currentDate();
    QueryCriteria criteria;
    criteria.startDate = QDate(today.year(), today.month(), 1);
    criteria.endDate = today;
    criteria.serialFrom = u"0"_s;
    criteria.serialTo = QString::number(std::max<qint64>(QueryStore::highestSerial() + 1, 10000));
    DataGrid grid;
    const qint64 bound = QueryStore::prepareForQuery(criteria).value();
    const BoundStatement select = QueryStore::select(criteria, bound);
    grid.open(select.sql, select.values);
    say(u"shown %1"_s.arg(grid.rowCount()));
    say(u"marked %1"_s.arg(markedRecords()));

    QProcess print;
    print.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    print.start(kddprint, {u"print"_s, u"--template"_s, kTemplate, u"--marked"_s, u"--pdf"_s, pdf,
                           u"--program-dir"_s, ProgramFolder::path()});
    if (!print.waitForFinished(600000)) {
        say(u"print-failed did not finish"_s);
        return 1;
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const QString output = QString::fromUtf8(print.readAll());
    const QRegularExpressionMatch printed = QRegularExpression(u"Printed (\\d+) pages"_s).match(output);
    if (print.exitCode() != 0 || !printed.hasMatch()) {
        say(u"print-failed "_s + output.simplified());
        return 1;
    }
    // The pages in the file itself, counted apart from what the command says.
    QFile file(pdf);
    file.open(QIODevice::ReadOnly);
    const qsizetype pagesInFile =
        QString::fromLatin1(file.readAll()).count(QRegularExpression(u"/Type\\s*/Page[^s]"_s));
    say(u"pages %1 %2 %3"_s.arg(printed.captured(1)).arg(pagesInFile).arg(seconds, 0, 'f', 2));
    say(u"marked-after %1"_s.arg(markedRecords()));
    return 0;
}

struct Started {
    QProcess* process;
    QString name;
    QString output;
};

bool waitForLine(Started& started, const QString& line)
{
    QElapsedTimer clock;
    clock.start();
    while (!started.output.contains(line + u'\n')) {
        if (clock.elapsed() > 60000 || started.process->state() == QProcess::NotRunning)
            return false;
        started.process->waitForReadyRead(200);
        started.output += QString::fromUtf8(started.process->readAllStandardOutput());
    }
    return true;
}

int runLoad(QStringList arguments)
{
    Db::ServerAddress server = ServerBench::serverFromArguments(arguments, u"zt_bench_load"_s);
    QString kddprint;
    const qsizetype at = arguments.indexOf(u"--kddprint"_s);
    if (at >= 0 && at + 1 < arguments.size()) {
        kddprint = arguments.at(at + 1);
        arguments.remove(at, 2);
    }
    if (kddprint.isEmpty() || server.host.isEmpty()) {
        std::fprintf(stderr, "usage: bench_server_load --kddprint PATH [--host DIR --user NAME] [customers] "
                             "[records]\n");
        return 2;
    }
    const int customers = arguments.size() > 1 ? arguments.at(1).toInt() : 100000;
    const int records = arguments.size() > 2 ? arguments.at(2).toInt() : 2000;

    QTemporaryDir root;
    qputenv(ProgramFolder::kOverrideVariable, root.filePath(u"seed"_s).toUtf8());
    if (!ServerBench::createDatabase(server))
        return 1;
    QElapsedTimer clock;
    clock.start();
    Db::openServer(server);
    ServerBench::fillCustomers(customers);
    const QDate today = QDate::currentDate();
    Db::execStatement(ServerBench::recordsStatement(true, records, today.addYears(-3), today));
    Db::execStatement(u"ANALYZE"_s);
    say(u"seeded %1 customers and %2 waybill records in %3 s"_s.arg(customers).arg(records).arg(
        double(clock.elapsed()) / 1000, 0, 'f', 1));
    const qint64 recordsBefore = count(u"select count(*) from kddinfo"_s);
    const qint64 customersBefore = count(u"select count(*) from khda"_s);

    // Five workstations, each its own program folder and process.
    QList<Started> started;
    const QString pdf = root.filePath(u"batch.pdf"_s);
    for (int index = 0; index <= kWorkers; ++index) {
        const bool printer = index == kWorkers;
        const QString folder = root.filePath(printer ? u"printer"_s : u"worker%1"_s.arg(index));
        if (!ServerBench::makeProgramFolder(folder, server)) {
            std::fprintf(stderr, "cannot write the settings of %s\n", qPrintable(folder));
            return 1;
        }
        auto* process = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ProgramFolder::kOverrideVariable), folder);
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QStringList workerArguments =
            printer ? QStringList{u"printer"_s, kddprint, pdf, u"1500"_s}
                    : QStringList{u"worker"_s, QString::number(index), QString::number(customers)};
        process->start(QCoreApplication::applicationFilePath(), workerArguments);
        started.append({process, printer ? u"printer"_s : u"worker %1"_s.arg(index), QString()});
    }
    for (Started& s : started) {
        if (!waitForLine(s, u"ready"_s)) {
            std::fprintf(stderr, "%s did not start\n", qPrintable(s.name));
            return 1;
        }
    }
    for (Started& s : started)
        s.process->write("go\n");
    // Every pipe is read while the others run, so that no worker waits on a full one.
    for (bool running = true; running;) {
        running = false;
        for (Started& s : started) {
            if (s.process->state() != QProcess::NotRunning) {
                running = true;
                s.process->waitForReadyRead(20);
            }
            s.output += QString::fromUtf8(s.process->readAllStandardOutput());
        }
    }
    double workersSeconds = 0;
    // What the workers say they did.
    QSet<QString> savedBarcodes;
    int savedTwice = 0;
    QList<double> lookups;
    QList<double> lookupsLonger; // two characters typed or more
    qint64 lookupRows = 0;
    int customersSaved = 0;
    int customerSaves = 0;
    QHash<QString, QStringList> collisions;      // key -> outcome of each worker
    QHash<QString, QString> collisionWinner;     // key -> code and name of the one saved
    QList<std::pair<QString, QString>> ownSaved; // code, name
    QString printerReport;
    bool ok = true;
    const auto check = [&ok](bool passed, const QString& text) {
        say((passed ? u"  ok    "_s : u"  FAIL  "_s) + text);
        ok = ok && passed;
    };
    for (const Started& s : std::as_const(started)) {
        if (s.process->exitCode() != 0)
            check(false, u"%1 exited with %2"_s.arg(s.name).arg(s.process->exitCode()));
        for (const QString& line : s.output.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(u' ');
            const QString& what = parts.at(0);
            if (what == u"waybill"_s) {
                savedTwice += savedBarcodes.contains(parts.value(1)) ? 1 : 0;
                savedBarcodes.insert(parts.value(1));
            } else if (what == u"elapsed"_s) {
                workersSeconds = std::max(workersSeconds, parts.value(1).toDouble() / 1000);
            } else if (what == u"lookup"_s) {
                lookups << parts.value(1).toDouble();
                if (parts.value(3).toInt() >= 2)
                    lookupsLonger << parts.value(1).toDouble();
                lookupRows += parts.value(2).toLongLong();
            } else if (what == u"customer"_s) {
                ++customerSaves;
                const QString& outcome = parts.value(1);
                const QString& key = parts.value(4);
                if (outcome == u"Saved"_s)
                    ++customersSaved;
                if (key == u"-"_s) {
                    if (outcome == u"Saved"_s)
                        ownSaved.append({parts.value(2), parts.value(3)});
                    else
                        check(false, u"own customer %1 not saved: %2"_s.arg(parts.value(2), outcome));
                } else {
                    collisions[key] << outcome;
                    if (outcome == u"Saved"_s)
                        collisionWinner.insert(key, parts.value(2) + u' ' + parts.value(3));
                }
            } else if (s.name == u"printer"_s && what != u"ready"_s) {
                printerReport += line + u'\n';
            }
        }
    }

    say(u"\nfour workers at once, %1 s:"_s.arg(workersSeconds, 0, 'f', 2));
    say(u"  waybill records saved: %1, %2 records/s"_s.arg(savedBarcodes.size())
            .arg(double(savedBarcodes.size()) / workersSeconds, 0, 'f', 1));
    say(u"  customers saved: %1 of %2 tried, %3 customers/s tried"_s.arg(customersSaved)
            .arg(customerSaves)
            .arg(double(customerSaves) / workersSeconds, 0, 'f', 1));
    say(u"  lookups: %1 at %2 customers, %3 rows read on average; p50 %4 ms, p95 %5 ms, max %6 ms "
        "(goal: p95 under 20 ms)"_s.arg(lookups.size())
            .arg(customersBefore)
            .arg(double(lookupRows) / double(std::max<qsizetype>(lookups.size(), 1)), 0, 'f', 0)
            .arg(BenchSupport::percentile(lookups, 0.5), 0, 'f', 2)
            .arg(BenchSupport::percentile(lookups, 0.95), 0, 'f', 2)
            .arg(BenchSupport::percentile(lookups, 1.0), 0, 'f', 2));
    say(u"  lookups of two characters typed or more: p50 %1 ms, p95 %2 ms"_s
            .arg(BenchSupport::percentile(lookupsLonger, 0.5), 0, 'f', 2)
            .arg(BenchSupport::percentile(lookupsLonger, 0.95), 0, 'f', 2));
    say(u"batch printer:\n"_s + printerReport.trimmed());

    say(u"checks:"_s);
    // Records: the stored ones are exactly those saved, each once.
    const qint64 recordsAfter = count(u"select count(*) from kddinfo"_s);
    check(savedTwice == 0, u"no worker saved a barcode twice"_s);
    check(savedBarcodes.size() == kWorkers * kWaybillsPerWorker,
          u"workers saved %1 records (%2 expected)"_s.arg(savedBarcodes.size())
              .arg(kWorkers * kWaybillsPerWorker));
    check(recordsAfter == recordsBefore + savedBarcodes.size(),
          u"records stored: %1 = %2 before + %3 saved"_s.arg(recordsAfter)
              .arg(recordsBefore)
              .arg(savedBarcodes.size()));
    QSet<QString> storedBarcodes;
    {
        QSqlQuery stored = Db::exec(u"select A19 from kddinfo where A19 like 'LW%'"_s);
        while (stored.next())
            storedBarcodes.insert(stored.value(0).toString());
    }
    check(storedBarcodes == savedBarcodes,
          u"the stored workers' records are the saved ones (%1 stored, %2 saved)"_s.arg(storedBarcodes.size())
              .arg(savedBarcodes.size()));
    check(count(u"select count(*) from (select A19 from kddinfo group by A19 having count(*) > 1) twice"_s) ==
              0,
          u"no record stored twice"_s);
    // The book: no code or name twice, whatever the case.
    check(
        count(u"select count(*) from (select lower(A01) from khda group by 1 having count(*) > 1) twice"_s) ==
            0,
        u"no customer code twice in khda (case-insensitive)"_s);
    check(
        count(u"select count(*) from (select lower(A02) from khda group by 1 having count(*) > 1) twice"_s) ==
            0,
        u"no customer name twice in khda (case-insensitive)"_s);
    const qint64 customersAfter = count(u"select count(*) from khda"_s);
    check(customersAfter == customersBefore + customersSaved,
          u"customers stored: %1 = %2 before + %3 saved"_s.arg(customersAfter)
              .arg(customersBefore)
              .arg(customersSaved));
    int ownFound = 0;
    for (const auto& [code, name] : std::as_const(ownSaved))
        ownFound +=
            count(u"select count(*) from khda where A01 = ? and A02 = ?"_s, {code, name}) == 1 ? 1 : 0;
    check(ownFound == ownSaved.size(),
          u"%1 of %2 own customers stored as saved"_s.arg(ownFound).arg(ownSaved.size()));
    int collisionsRight = 0;
    for (auto it = collisions.cbegin(); it != collisions.cend(); ++it) {
        const bool byCode = it.key().startsWith(u"code:"_s);
        const QString expected = byCode ? u"DuplicateCode"_s : u"DuplicateName"_s;
        const qsizetype savedOnes = it.value().count(u"Saved"_s);
        const qsizetype refused = it.value().count(expected);
        const QString column = byCode ? u"A01"_s : u"A02"_s;
        const QStringList winner = collisionWinner.value(it.key()).split(u' ');
        const qint64 stored =
            count(u"select count(*) from khda where lower(%1) = ?"_s.arg(column), {it.key().mid(5)});
        const qint64 winnerStored = count(u"select count(*) from khda where A01 = ? and A02 = ?"_s,
                                          {winner.value(0), winner.value(1)});
        const bool right = it.value().size() == kWorkers && savedOnes == 1 && refused == kWorkers - 1 &&
                           stored == 1 && winnerStored == 1;
        if (!right)
            check(false,
                  u"collision %1: outcomes %2, %3 stored"_s.arg(it.key(), it.value().join(u',')).arg(stored));
        collisionsRight += right ? 1 : 0;
    }
    check(
        collisionsRight == collisions.size() && collisions.size() == 2 * kCustomersPerWorker / 10,
        u"%1 of %2 colliding customers: exactly one stored, every other worker told DuplicateCode/DuplicateName"_s
            .arg(collisionsRight)
            .arg(collisions.size()));
    // The batch: a page for every marked record.
    const auto reported = [&printerReport](const QString& name) {
        const QRegularExpressionMatch match =
            QRegularExpression(u"^"_s + name + u" (\\d+)"_s, QRegularExpression::MultilineOption)
                .match(printerReport);
        return match.hasMatch() ? match.captured(1).toLongLong() : -1;
    };
    const QStringList pages =
        QRegularExpression(u"^pages (\\d+) (\\d+)"_s, QRegularExpression::MultilineOption)
            .match(printerReport)
            .capturedTexts();
    const qint64 marked = reported(u"marked"_s);
    check(pages.size() == 3 && marked > 0 && pages.at(1).toLongLong() == marked &&
              pages.at(2).toLongLong() == marked,
          u"batch printed %1 pages (%2 in the PDF) = %3 marked records (%4 marked after printing)"_s
              .arg(pages.value(1), pages.value(2))
              .arg(marked)
              .arg(reported(u"marked-after"_s)));
    say(ok ? u"all checks passed"_s : u"SOME CHECKS FAILED"_s);
    for (Started& s : started)
        delete s.process;
    Db::close();
    return ok ? 0 : 1;
}

// Until the file stop exists: a desk saving a record every 50 ms, saying how long each took.
int runSaver(const QString& stop)
{
    openAsProgram();
    waitForGo();
    for (int number = 0; !QFile::exists(stop); ++number) {
        QElapsedTimer clock;
        clock.start();
        WaybillStore::insert({{u"A02"_s, u"保存%1"_s.arg(number)},
                              {u"A09"_s, u"保存台"_s},
                              {u"A16"_s, u"保存%1"_s.arg(number)},
                              {u"A19"_s, u"SV%1"_s.arg(number, 6, 10, QLatin1Char('0'))}});
        say(u"save %1"_s.arg(ServerBench::ms(clock), 0, 'f', 3));
        QThread::msleep(50);
    }
    return 0;
}

// Until the file stop exists: a desk pressing "查询" with the window's default criteria (this
// month's records), its marks and the first page of its list, over and over.
int runQuerier(const QString& stop)
{
    openAsProgram();
    waitForGo();
    const QDate today = QDate::currentDate();
    QueryCriteria criteria;
    criteria.startDate = QDate(today.year(), today.month(), 1);
    criteria.endDate = today;
    criteria.serialFrom = u"0"_s;
    DataGrid grid;
    while (!QFile::exists(stop)) {
        QElapsedTimer clock;
        clock.start();
        criteria.serialTo = QString::number(std::max<qint64>(QueryStore::highestSerial() + 1, 10000));
        const qint64 bound = QueryStore::prepareForQuery(criteria).value();
        const BoundStatement select = QueryStore::select(criteria, bound);
        grid.open(select.sql, select.values);
        say(u"query %1 %2"_s.arg(ServerBench::ms(clock), 0, 'f', 3).arg(grid.gridModel()->rowCount()));
        QThread::msleep(100);
    }
    return 0;
}

QList<double> timesOf(const QString& output, const QString& word)
{
    QList<double> times;
    for (const QString& line : output.split(u'\n')) {
        if (line.startsWith(word + u' '))
            times << line.section(u' ', 1, 1).toDouble();
    }
    return times;
}

int runLatency(QStringList arguments)
{
    arguments.removeAll(u"--latency"_s);
    Db::ServerAddress server = ServerBench::serverFromArguments(arguments, u"zt_bench_latency"_s);
    QString kddprint;
    const qsizetype at = arguments.indexOf(u"--kddprint"_s);
    if (at >= 0 && at + 1 < arguments.size())
        kddprint = arguments.at(at + 1);
    if (kddprint.isEmpty() || server.host.isEmpty()) {
        std::fprintf(stderr, "usage: bench_server_load --latency --kddprint PATH [--host DIR --user NAME]\n");
        return 2;
    }
    constexpr int kImported = 20000;
    constexpr int kRecords = 100000;
    QTemporaryDir root;
    qputenv(ProgramFolder::kOverrideVariable, root.filePath(u"seed"_s).toUtf8());
    if (!ServerBench::createDatabase(server))
        return 1;
    const QString saver = root.filePath(u"saver"_s);
    const QString querier = root.filePath(u"querier"_s);
    const QString importer = root.filePath(u"importer"_s);
    for (const QString& folder : {saver, querier, importer}) {
        if (!ServerBench::makeProgramFolder(folder, server)) {
            std::fprintf(stderr, "cannot write the settings of %s\n", qPrintable(folder));
            return 1;
        }
    }
    // The file to import: 20,000 records as the program exports them.
    const QDate today = QDate::currentDate();
    Db::openServer(server);
    Db::execStatement(ServerBench::recordsStatement(true, kImported, today.addMonths(-2), today));
    Db::close();
    const QString file = root.filePath(u"import.csv"_s);
    QProcess exporting;
    exporting.setProcessChannelMode(QProcess::ForwardedChannels);
    exporting.start(kddprint, {u"export"_s, u"--book"_s, u"waybills"_s, file, u"--program-dir"_s, importer});
    if (!exporting.waitForFinished(600000) || exporting.exitCode() != 0) {
        std::fprintf(stderr, "the export for the import failed\n");
        return 1;
    }
    Db::openServer(server);
    Db::execStatement(ServerBench::recordsStatement(true, kRecords - kImported, today.addYears(-3), today));
    Db::execStatement(u"ANALYZE"_s);
    Db::close();

    const QString stop = root.filePath(u"stop"_s);
    QList<Started> started;
    for (const auto& [role, folder] : {std::pair{u"saver"_s, saver}, std::pair{u"querier"_s, querier}}) {
        auto* process = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ProgramFolder::kOverrideVariable), folder);
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(), {role, stop});
        started.append({process, role, QString()});
    }
    for (Started& s : started) {
        if (!waitForLine(s, u"ready"_s)) {
            std::fprintf(stderr, "%s did not start\n", qPrintable(s.name));
            return 1;
        }
    }
    for (Started& s : started)
        s.process->write("go\n");
    const auto readOn = [&started](int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        do {
            for (Started& s : started) {
                s.process->waitForReadyRead(10);
                s.output += QString::fromUtf8(s.process->readAllStandardOutput());
            }
        } while (clock.elapsed() < milliseconds);
    };
    readOn(1000);
    QProcess import;
    import.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer importClock;
    importClock.start();
    import.start(kddprint, {u"import"_s, u"--book"_s, u"waybills"_s, file, u"--program-dir"_s, importer});
    while (import.state() != QProcess::NotRunning) {
        readOn(50);
        import.waitForFinished(10);
    }
    const double importSeconds = double(importClock.elapsed()) / 1000;
    const QString importOutput = QString::fromUtf8(import.readAll()).simplified();
    readOn(1000);
    QFile(stop).open(QIODevice::WriteOnly);
    for (Started& s : started) {
        s.process->waitForFinished(60000);
        s.output += QString::fromUtf8(s.process->readAllStandardOutput());
        delete s.process;
    }
    const QList<double> saves = timesOf(started.at(0).output, u"save"_s);
    const QList<double> queries = timesOf(started.at(1).output, u"query"_s);
    if (import.exitCode() != 0 || saves.isEmpty() || queries.isEmpty()) {
        say(u"latency run failed: import %1 (%2), %3 saves, %4 queries"_s.arg(import.exitCode())
                .arg(importOutput)
                .arg(saves.size())
                .arg(queries.size()));
        return 1;
    }
    const double p50 = BenchSupport::percentile(saves, 0.5);
    const double p95 = BenchSupport::percentile(saves, 0.95);
    const double longest = *std::max_element(saves.cbegin(), saves.cend());
    say(u"import of %1 records by another desk: %2 s (%3)"_s.arg(kImported)
            .arg(importSeconds, 0, 'f', 1)
            .arg(importOutput.left(60)));
    say(u"a third desk's \"查询\" meanwhile: %1 times, median %2 ms, longest %3 ms"_s.arg(queries.size())
            .arg(BenchSupport::percentile(queries, 0.5), 0, 'f', 1)
            .arg(*std::max_element(queries.cbegin(), queries.cend()), 0, 'f', 1));
    say(u"a desk's 保存 meanwhile: %1 saves, p50 %2 ms, p95 %3 ms, longest %4 ms (goal: p95 under 200 ms, "
        "the longest under 1 s)"_s.arg(saves.size())
            .arg(p50, 0, 'f', 1)
            .arg(p95, 0, 'f', 1)
            .arg(longest, 0, 'f', 1));
    return p95 < 200 && longest < 1000 ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    try {
        if (arguments.value(1) == u"worker"_s)
            return runWorker(arguments.value(2).toInt(), arguments.value(3).toInt());
        if (arguments.value(1) == u"printer"_s)
            return runPrinter(arguments.value(2), arguments.value(3), arguments.value(4).toInt());
        if (arguments.value(1) == u"saver"_s)
            return runSaver(arguments.value(2));
        if (arguments.value(1) == u"querier"_s)
            return runQuerier(arguments.value(2));
        if (arguments.contains(u"--latency"_s))
            return runLatency(arguments);
        return runLoad(arguments);
    } catch (const ZtError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
}
