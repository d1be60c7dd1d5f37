/*
 * Checks QueryStore directly against records seeded into a test folder. It covers how the search
 * criteria match, how serial bounds are validated, how preparing a query marks its result and
 * fills absent barcodes, and how marks are read and written. found() runs the same sequence as the
 * window: prepareForQuery for a bound, then select with that bound. Its serials therefore come
 * highest first. The marking tests compare serialsMarked lists with exactly the records expected,
 * so both missed and extra writes fail.
 */
#include "QueryFixture.h"
#include "QueryStore.h"

using namespace Qt::StringLiterals;

namespace {

// Serial, receiver, sender, barcode, day of entry; a null text is stored as absent.
struct Seed {
    qint64 serial;
    QString receiver;
    QString sender;
    QString barcode;
    QString day;
};

const QList<Seed>& records()
{
    // Chosen around the defaults. 4 and 5 fall just outside the December 1 to 11 days, 6 lacks a
    // receiver and 9999 a sender, 10000 sits on the upper serial bound, 3 has no barcode and 7 an
    // empty one.
    static const QList<Seed> seeds{
        {1, u"张三"_s, u"顺达公司"_s, u"701"_s, u"2026-12-01"_s},
        {2, u"小张"_s, u"顺达公司"_s, u"702"_s, u"2026-12-11"_s},
        {3, u"张三丰"_s, u"远方贸易"_s, QString(), u"2026-12-05"_s},
        {4, u"李四"_s, u"ab商行"_s, u"788"_s, u"2026-11-30"_s},
        {5, u"王五"_s, u"AB商行"_s, u"555"_s, u"2026-12-12"_s},
        {6, QString(), u"顺达公司"_s, u"7%1"_s, u"2026-12-03"_s},
        {7, u"O'Brien"_s, u"顺达公司"_s, u""_s, u"2026-12-02"_s},
        {9999, u"钱七"_s, QString(), u"901"_s, u"2026-12-10"_s},
        {10000, u"赵六"_s, u"远方贸易"_s, u"900"_s, u"2026-12-06"_s},
    };
    return seeds;
}

void seedRecords()
{
    for (const Seed& seed : records()) {
        seedRecord({{u"A00"_s, seed.serial},
                    {u"A16"_s, seed.receiver.isNull() ? QVariant() : QVariant(seed.receiver)},
                    {u"A09"_s, seed.sender.isNull() ? QVariant() : QVariant(seed.sender)},
                    {u"A19"_s, seed.barcode.isNull() ? QVariant() : QVariant(seed.barcode)},
                    {u"A12"_s, seed.day}});
    }
}

QueryCriteria defaults()
{
    // Three empty texts, the days December 1 to 11 and serials 0 to 10000; both serial bounds are
    // exclusive, as the matching rows show.
    return {QString(), QString(), QString(), QDate(2026, 12, 1), QDate(2026, 12, 11), u"0"_s, u"10000"_s};
}

// Runs the query as the window does and gives the serials found, in result order.
QList<qint64> found(const QueryCriteria& criteria)
{
    // The bound from prepareForQuery is what select limits the result to; its value is taken
    // directly here.
    const qint64 bound = QueryStore::prepareForQuery(criteria).value();
    const BoundStatement select = QueryStore::select(criteria, bound);
    QSqlQuery query = Db::exec(select.sql, select.values);
    QList<qint64> serials;
    while (query.next())
        serials << query.value(u"A00"_s).toLongLong();
    return serials;
}

} // namespace

// The search of the query window over stored records, and the marks it works with.
class TestQueryStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void matching_data();
    void matching();
    void serialBoundsMustBeWholeNumbers_data();
    void serialBoundsMustBeWholeNumbers();
    void queryMarksItsResult();
    void longResultMarkedStepByStep_data();
    void longResultMarkedStepByStep();
    void isMarked_data();
    void isMarked();
    void setMarksWritesExactlyTheRecordsGiven_data();
    void setMarksWritesExactlyTheRecordsGiven();
    void markingTheResultWritesExactlyItsRecords_data();
    void markingTheResultWritesExactlyItsRecords();
    void highestSerial();
};

void TestQueryStore::matching_data()
{
    QTest::addColumn<QueryCriteria>("criteria");
    QTest::addColumn<QList<qint64>>("serials");

    // The records of this month with serials 1 to 9999 and both names present; the one without
    // a barcode is found by the empty barcode criterion.
    QTest::newRow("defaults") << defaults() << QList<qint64>{7, 3, 2, 1};

    QueryCriteria c = defaults();
    c.receiverName = u"张"_s;
    // 小张 is left out because 张 must start the name.
    QTest::newRow("receiver is a prefix, not a substring") << c << QList<qint64>{3, 1};
    c.receiverName = u" 张三丰 "_s;
    QTest::newRow("receiver trimmed, whole name") << c << QList<qint64>{3};
    c.receiverName = u"_张"_s;
    // The criterion acts as a pattern where _ matches one character, so _张 finds 小张 and nothing
    // else.
    QTest::newRow("underscore stands for one character") << c << QList<qint64>{2};
    c.receiverName = u"O'Brien"_s;
    QTest::newRow("a single quote is plain text") << c << QList<qint64>{7};

    c = defaults();
    c.startDate = QDate(2026, 11, 1);
    c.endDate = QDate(2026, 12, 31);
    c.senderName = u"ab"_s;
    // Records 4 and 5 differ only in the letter case of ab; the widened days let both in.
    QTest::newRow("sender prefix, letter case ignored") << c << QList<qint64>{5, 4};
    c.senderName = u"商行"_s;
    QTest::newRow("sender is a prefix, not a substring") << c << QList<qint64>{};

    c = defaults();
    c.barcode = u"70"_s;
    QTest::newRow("barcode prefix") << c << QList<qint64>{2, 1};
    c.barcode = u"7%1"_s;
    // 7%1 matches 701. Record 6, whose barcode is literally 7%1, is out anyway for lacking a
    // receiver.
    QTest::newRow("percent stands for any run of characters") << c << QList<qint64>{1};
    c.barcode = u""_s;
    c.receiverName = u"张三丰"_s;
    // Record 3's barcode is NULL, yet the empty criterion finds it.
    QTest::newRow("absent barcode found by the empty criterion") << c << QList<qint64>{3};

    c = defaults();
    c.startDate = c.endDate = QDate(2026, 12, 5);
    QTest::newRow("one day: start and end included") << c << QList<qint64>{3};
    c.startDate = QDate(2026, 11, 30);
    c.endDate = QDate(2026, 12, 1);
    QTest::newRow("first and last day included") << c << QList<qint64>{4, 1};
    c.startDate = QDate(2026, 12, 11);
    c.endDate = QDate(2026, 12, 1);
    QTest::newRow("end before start") << c << QList<qint64>{};

    c = defaults();
    c.serialFrom = u"5"_s;
    c.serialTo = u"6"_s;
    QTest::newRow("both serial bounds excluded") << c << QList<qint64>{};
    c.serialFrom = u"1"_s;
    c.serialTo = u"7"_s;
    // 1 to 7 exclusive leaves 2 to 6. 4 and 5 fall outside the days and 6 lacks a receiver, so 3
    // and 2 remain.
    QTest::newRow("serials between the bounds") << c << QList<qint64>{3, 2};
    c.serialFrom = u" 0 "_s;
    c.serialTo = u"10001"_s;
    // Blanks around 0 are accepted, and 10000 appears once it is below the upper bound.
    QTest::newRow("serial 10000 once the bound is raised") << c << QList<qint64>{10000, 7, 3, 2, 1};
    c.serialTo = u"-1"_s;
    QTest::newRow("negative bound") << c << QList<qint64>{};
}

void TestQueryStore::matching()
{
    QFETCH(QueryCriteria, criteria);
    QFETCH(QList<qint64>, serials);
    TestFolder folder;
    QVERIFY(folder.isValid());
    seedRecords();
    QCOMPARE(found(criteria), serials);
    // A wide serial range lets the days of entry lead the search instead of the serials: the
    // records found must not change.
    if (criteria.serialFrom.trimmed() == u"0"_s) {
        criteria.serialFrom = u"-100000000"_s;
        QCOMPARE(found(criteria), serials);
    }
}

void TestQueryStore::serialBoundsMustBeWholeNumbers_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("from emptied") << u""_s << u"10000"_s;
    QTest::newRow("to emptied") << u"0"_s << u"  "_s;
    QTest::newRow("letters") << u"abc"_s << u"10000"_s;
    QTest::newRow("a fraction") << u"0"_s << u"1.5"_s;
    // Text that would alter a statement if pasted into it must be refused like any other
    // non-integer.
    QTest::newRow("an expression") << u"0"_s << u"1) or (1=1"_s;
}

void TestQueryStore::serialBoundsMustBeWholeNumbers()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QueryCriteria criteria = defaults();
    criteria.serialFrom = from;
    criteria.serialTo = to;
    try {
        QueryStore::select(criteria);
        QFAIL("no error");
    } catch (const ZtError& error) {
        QCOMPARE(error.message(), u"序号必须是整数!"_s);
    }
}

void TestQueryStore::queryMarksItsResult()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    // Marks as any earlier run may have left them, on records of other years too.
    const QStringList marks{QString(), u""_s, u"  "_s, u"x"_s, u"√"_s};
    for (qsizetype index = 0; index < marks.size(); ++index) {
        // Serials 1 to 5 get January 1 of 2010 to 2014, and all but serial 1 get a barcode from B1
        // to B4.
        seedRecord({{u"A00"_s, index + 1},
                    {u"A16"_s, u"收货方"_s},
                    {u"A09"_s, u"发货方"_s},
                    {u"A12"_s, u"20%1-01-01"_s.arg(10 + index)},
                    {u"A19"_s, index == 0 ? QVariant() : QVariant(u"B%1"_s.arg(index))}});
        // Serial 1 keeps an absent mark.
        if (!marks[index].isNull())
            storeMark(marks[index], index + 1);
    }
    QueryCriteria criteria = defaults();
    criteria.startDate = QDate(2012, 1, 1);
    criteria.endDate = QDate(2014, 1, 1);
    // The days 2012-01-01 to 2014-01-01 find serials 3, 4 and 5, both ends included, and the bound
    // returned is 5.
    QCOMPARE(QueryStore::prepareForQuery(criteria).value_or(-1), qint64(5));
    // The data file marks the records found and leaves the others; on the server every record
    // up to the bound counts as marked for this workstation.
    QCOMPARE(marksNewestFirst(),
             Db::onServer() ? QStringList(5, u"√"_s) : (QStringList{u"√"_s, u"√"_s, u"√"_s, u""_s, u""_s}));
    if (!Db::onServer())
        QCOMPARE(scalar(u"select count(*) from kddinfo where A20 is null"_s).toInt(), 1);
    // No barcode is NULL afterwards: serial 1's, though outside the days, now reads as empty text.
    QCOMPARE(
        rows(u"select A19, case when A19 is null then 1 else 0 end from kddinfo order by A00"_s),
        (QList<QStringList>{
            {u""_s, u"0"_s}, {u"B1"_s, u"0"_s}, {u"B2"_s, u"0"_s}, {u"B3"_s, u"0"_s}, {u"B4"_s, u"0"_s}}));
}

void TestQueryStore::longResultMarkedStepByStep_data()
{
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("stopAt"); // the step whose report answers 取消; -1: none
    QTest::newRow("unmark") << false << -1;
    QTest::newRow("mark") << true << -1;
    QTest::newRow("unmark, stopped at the second step") << false << 2;
    QTest::newRow("mark, stopped at the last report") << true << 5;
}

void TestQueryStore::longResultMarkedStepByStep()
{
    QFETCH(bool, marked);
    QFETCH(int, stopAt);
    TestFolder folder;
    QVERIFY(folder.isValid());
    // Serials far apart, so that the result spans several steps of serials: records of the
    // month, one of another month, one of another sender.
    const QList<qint64> serials{10, 25000, 50000, 75000, 100000};
    {
        Db::Transaction transaction;
        for (qint64 serial : serials) {
            // 50000 has another sender and 75000 another month, so only 10 and 25000 match; 100000
            // lies above the bound.
            seedRecord({{u"A00"_s, serial},
                        {u"A16"_s, u"张三"_s},
                        {u"A09"_s, serial == 50000 ? u"远方贸易"_s : u"顺达公司"_s},
                        {u"A19"_s, u"7%1"_s.arg(serial)},
                        {u"A12"_s, serial == 75000 ? u"2026-11-30"_s : u"2026-12-02"_s}});
        }
        transaction.commit();
    }
    // When marking, the starting x already counts as marked, yet the expected outcome rewrites it
    // to the mark.
    const QString before = marked ? u"x"_s : u"√"_s;
    const QString after = marked ? u"√"_s : u""_s;
    storeMark(before);
    QueryCriteria criteria = defaults();
    criteria.senderName = u"顺达"_s;
    criteria.serialTo = u"1000000"_s;
    // Only those up to the bound: 100000 is stored "after the query".
    const qint64 bound = 99999;

    QList<int> reports;
    const bool done = QueryStore::setMarksOfResult(criteria, bound, marked, [&](int step, int total) {
        reports << step;
        // Returning false cancels the run. That happens at the stop step, or whenever total is not
        // 5, so a wrong total also makes a full run fail.
        return step != stopAt && total == 5;
    });

    QCOMPARE(done, stopAt < 0);
    // A finished run reports steps 0 through 5, while a cancelled run reports up to its stop step.
    QCOMPARE(reports.first(), 0);
    QCOMPARE(reports.last(), stopAt < 0 ? 5 : stopAt);
    const QStringList changed = serialsMarked(after);
    // A cancel writes nothing, even at the last report; a finished run changes exactly 25000 and
    // 10.
    QCOMPARE(changed, done ? (QStringList{u"25000"_s, u"10"_s}) : QStringList());
    // When finished, 50000, 75000 and 100000 keep the old mark; when cancelled, all 5 do.
    QCOMPARE(serialsMarked(before).size(), done ? 3 : 5);
}

void TestQueryStore::isMarked_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("marked");
    QTest::newRow("the mark") << u"√"_s << true;
    QTest::newRow("empty") << u""_s << false;
    QTest::newRow("absent") << QString() << false;
    QTest::newRow("blanks only") << u"   "_s << false;
    QTest::newRow("other text counts as marked") << u"x"_s << true;
    QTest::newRow("mark with blanks") << u" √ "_s << true;
}

void TestQueryStore::isMarked()
{
    QFETCH(QString, stored);
    QFETCH(bool, marked);
    // Null, empty or blanks-only text is unmarked; any other text, trimmed or not, is marked.
    QCOMPARE(QueryStore::isMarked(stored), marked);
}

void TestQueryStore::setMarksWritesExactlyTheRecordsGiven_data()
{
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("count");
    QTest::newRow("unmark a few") << false << 3;
    // More serials than one statement takes.
    QTest::newRow("unmark 1,201") << false << 1201;
    QTest::newRow("mark 1,201") << true << 1201;
}

void TestQueryStore::setMarksWritesExactlyTheRecordsGiven()
{
    QFETCH(bool, marked);
    QFETCH(int, count);
    TestFolder folder;
    QVERIFY(folder.isValid());
    const QString before = marked ? u""_s : u"√"_s;
    const QString after = marked ? u"√"_s : u""_s;
    {
        Db::Transaction transaction;
        // For count 3, records 1 to 5 all start with before, serials 2 to 4 are written, and 5 and
        // 1 must keep before.
        for (int serial = 1; serial <= count + 2; ++serial)
            seedRecord({{u"A00"_s, serial}});
        storeMark(before);
        transaction.commit();
    }
    // Every serial but the first and the last.
    QList<qint64> serials;
    for (int serial = 2; serial <= count + 1; ++serial)
        serials << serial;
    QueryStore::setMarks(serials, marked);

    QCOMPARE(serialsMarked(after).size(), count);
    // serialsMarked lists the highest serial first.
    QCOMPARE(serialsMarked(before), (QStringList{QString::number(count + 2), u"1"_s}));
}

void TestQueryStore::markingTheResultWritesExactlyItsRecords_data()
{
    QTest::addColumn<QueryCriteria>("criteria");
    QTest::addColumn<bool>("marked");

    QueryCriteria c = defaults();
    // The row names say which criterion leads the search; each row must still write exactly the
    // records found.
    QTest::newRow("unmark, serials lead") << c << false;
    QTest::newRow("mark, serials lead") << c << true;
    c.serialFrom = u"-100000000"_s;
    QTest::newRow("unmark, days lead") << c << false;
    c = defaults();
    c.receiverName = u"张"_s;
    QTest::newRow("unmark, receiver leads") << c << false;
    c = defaults();
    c.barcode = u"70"_s;
    QTest::newRow("mark, barcode leads") << c << true;
}

void TestQueryStore::markingTheResultWritesExactlyItsRecords()
{
    QFETCH(QueryCriteria, criteria);
    QFETCH(bool, marked);
    TestFolder folder;
    QVERIFY(folder.isValid());
    seedRecords();
    // The result runs from the highest serial down, so result.first() is the highest serial found.
    const QList<qint64> result = found(criteria);
    QVERIFY(!result.isEmpty());
    const QString before = marked ? u"x"_s : u"√"_s;
    const QString after = marked ? u"√"_s : u""_s;
    // Stored by another program after the query, and found by the same criteria: not shown, so
    // not marked.
    seedRecord({{u"A00"_s, 8},
                {u"A16"_s, u"张八"_s},
                {u"A09"_s, u"顺达公司"_s},
                {u"A19"_s, u"708"_s},
                {u"A12"_s, u"2026-12-04"_s}});
    storeMark(before);

    // Using that as the bound leaves out serial 8, which matches the criteria but is higher than
    // every serial found.
    QVERIFY(QueryStore::setMarksOfResult(criteria, result.first(), marked));

    const QStringList changed = serialsMarked(after);
    QStringList expected;
    for (qint64 serial : result)
        expected << QString::number(serial);
    QCOMPARE(changed, expected);
}

void TestQueryStore::highestSerial()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    // An empty table gives 0.
    QCOMPARE(QueryStore::highestSerial(), 0);
    seedRecords();
    // 10000 is the largest serial in records().
    QCOMPARE(QueryStore::highestSerial(), 10000);
}

ZT_TEST(TestQueryStore)
#include "tst_querystore.moc"
