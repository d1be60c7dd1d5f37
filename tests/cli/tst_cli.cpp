/*
 * Tests the "print" command line against a data folder: most tests make a TestFolder, seed kddinfo
 * with seven records, then call CommandLine::run in this process through runCommand, or start the
 * built executable with QProcess. Each checks the exit code, what standard output and standard
 * error say, the pages read back from the PDF with PdfText, and the rows of the rz log and of
 * kddinfo. The criteria test compares CommandLine::serials with the serials a WaybillQueryWindow
 * shows for the same inputs. The executable is run with every display variable removed, and once
 * under a ulimit on address space, so that it has to work with neither.
 */
#include "CommandLine.h"
#include "CommandOutcome.h"
#include "DataGrid.h"
#include "Db.h"
#include "Fonts.h"
#include "PdfText.h"
#include "TestSupport.h"
#include "WaybillQueryWindow.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTextStream>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Seven records over two months: receivers, senders and barcodes to tell them apart, one
// without a barcode at all (as an import may leave it).
void seedRecords()
{
    // A00 is the serial the tests name records by, A16 the receiver, A09 the sender, A19 the
    // barcode and A12 the day. Serial 4 has no A19, so a barcode criterion never finds it, and
    // serial 1 is the only record of November.
    const QList<QVariantMap> records{
        {{u"A00"_s, 1},
         {u"A16"_s, u"张三"_s},
         {u"A09"_s, u"顺达"_s},
         {u"A19"_s, u"701"_s},
         {u"A12"_s, u"2026-11-20"_s}},
        {{u"A00"_s, 2},
         {u"A16"_s, u"李四"_s},
         {u"A09"_s, u"顺达"_s},
         {u"A19"_s, u"702"_s},
         {u"A12"_s, u"2026-12-01"_s}},
        {{u"A00"_s, 3},
         {u"A16"_s, u"张伟"_s},
         {u"A09"_s, u"远方"_s},
         {u"A19"_s, u"803"_s},
         {u"A12"_s, u"2026-12-03"_s}},
        {{u"A00"_s, 4}, {u"A16"_s, u"王五"_s}, {u"A09"_s, u"顺丰"_s}, {u"A12"_s, u"2026-12-05"_s}},
        {{u"A00"_s, 5},
         {u"A16"_s, u"赵六"_s},
         {u"A09"_s, u"远方"_s},
         {u"A19"_s, u"705"_s},
         {u"A12"_s, u"2026-12-08"_s}},
        {{u"A00"_s, 6},
         {u"A16"_s, u"张敏"_s},
         {u"A09"_s, u"顺达"_s},
         {u"A19"_s, u"706"_s},
         {u"A12"_s, u"2026-12-11"_s}},
        {{u"A00"_s, 7},
         {u"A16"_s, u"孙七"_s},
         {u"A09"_s, u"顺达"_s},
         {u"A19"_s, u"707"_s},
         {u"A12"_s, u"2026-12-12"_s}},
    };
    for (const QVariantMap& record : records)
        insertRow(u"kddinfo"_s, record);
}

// Snapshots the whole of kddinfo, one '|'-joined string per row, ordered by A00 so that two
// snapshots compare equal whatever the storage order; tests take one before printing and one after
// to show that printing leaves the records as they were.
QStringList kddinfoRows()
{
    QStringList rowsText;
    for (const QStringList& row : rows(u"select * from kddinfo order by A00"_s))
        rowsText << row.join(u'|');
    return rowsText;
}

} // namespace

// "kddprint print": which records it prints (the query window's), what it prints and logs,
// and its exit codes and messages.
class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls initTestCase once, before the first test function, so the fonts are installed
    // for every printing test that follows.
    void initTestCase() { Fonts::install(); }
    void criteriaFindWhatTheWindowFinds_data();
    void criteriaFindWhatTheWindowFinds();
    void printsMarkedRecordsIntoOnePdf();
    void printsRecordsOfAFileWithoutStoringThem();
    void fieldsOffThePaperAreWarnedAbout_data();
    void fieldsOffThePaperAreWarnedAbout();
    void unencodableBarcodeIsWarnedAbout();
    void exitCodes_data();
    void exitCodes();
    void executablePrintsWithoutDisplay_data();
    void executablePrintsWithoutDisplay();
    void versionIsTheProjects();
    void unknownWordsGiveTheUsage_data();
    void unknownWordsGiveTheUsage();
    void hostileFilesUnderAMemoryLimit_data();
    void hostileFilesUnderAMemoryLimit();
};

void TestCommandLine::criteriaFindWhatTheWindowFinds_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The window's inputs: receiver, sender, barcode, first day, last day, serial from, to.
    QTest::addColumn<QStringList>("window");
    QTest::addColumn<QList<qint64>>("serials");
    // Window inputs that exclude nothing: empty texts, days from 2000 to 2099 around all the
    // seeded days of 2026, and serial bounds 0 and 10000 around 1 to 7. The expected lists run
    // from the highest serial down, the order both sides return.
    const QStringList wide{u""_s, u""_s, u""_s, u"2000-01-01"_s, u"2099-12-31"_s, u"0"_s, u"10000"_s};
    QTest::newRow("no criteria, every record") << QStringList{} << wide << QList<qint64>{7, 6, 5, 4, 3, 2, 1};
    // Records 2 to 6 fall between 2026-12-01 and 2026-12-11 inclusive; record 1 (11-20) and record
    // 7 (12-12) fall outside.
    QTest::newRow("days") << QStringList{u"--from"_s, u"2026-12-01"_s, u"--to"_s, u"2026-12-11"_s}
                          << QStringList{u""_s,           u""_s,  u""_s,     u"2026-12-01"_s,
                                         u"2026-12-11"_s, u"0"_s, u"10000"_s}
                          << QList<qint64>{6, 5, 4, 3, 2};
    QStringList receiver = wide;
    receiver[0] = u"张"_s;
    // "张" matches the receivers 张三, 张伟 and 张敏, which are serials 1, 3 and 6.
    QTest::newRow("receiver") << QStringList{u"--receiver"_s, u"张"_s} << receiver << QList<qint64>{6, 3, 1};
    QStringList serials = wide;
    serials[5] = u"2"_s;
    serials[6] = u"6"_s;
    // Bounds 2 and 6 leave only 3, 4 and 5, so both ends are exclusive; "--serial-to=6" also
    // covers the option=value form.
    QTest::newRow("serials, both bounds excluded")
        << QStringList{u"--serial-from"_s, u"2"_s, u"--serial-to=6"_s} << serials << QList<qint64>{5, 4, 3};
    QStringList senderBarcode = wide;
    senderBarcode[1] = u"顺"_s;
    senderBarcode[2] = u"70"_s;
    // Sender "顺" matches 顺达 (1, 2, 6, 7) and 顺丰 (4); barcode "70" matches 701, 702, 706 and 707,
    // but not record 4, which has none, so the two criteria together leave 7, 6, 2, 1.
    QTest::newRow("sender and barcode") << QStringList{u"--sender"_s, u"顺"_s, u"--barcode"_s, u"70"_s}
                                        << senderBarcode << QList<qint64>{7, 6, 2, 1};
}

void TestCommandLine::criteriaFindWhatTheWindowFinds()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, window);
    QFETCH(QList<qint64>, serials);
    TestFolder folder;
    RecordingDialogs dialogs;
    seedRecords();

    CommandLine::PrintOptions options;
    QString error;
    QVERIFY2(
        CommandLine::parse(QStringList{u"print"_s, u"--template"_s, u"ZT"_s} + arguments, options, error),
        qPrintable(error));
    // The command line reads first: the window's query marks every record it prepares.
    const QList<qint64> printed = CommandLine::serials(options);

    TableLog log;
    WaybillQueryWindow form(log);
    // The window column is read by position, in the order the column's comment gives; a wrong
    // index would set the wrong input and make the two sides disagree.
    form.receiverNameEdit()->setText(window[0]);
    form.senderNameEdit()->setText(window[1]);
    form.barcodeEdit()->setText(window[2]);
    form.startDateEdit()->setDate(QDate::fromString(window[3], Qt::ISODate));
    form.endDateEdit()->setDate(QDate::fromString(window[4], Qt::ISODate));
    form.serialFromBox()->setValue(window[5].toInt());
    form.serialToBox()->setValue(window[6].toInt());
    form.runQuery();
    QList<qint64> found;
    // The grid's A00 column gives the serial of each row; the list keeps grid order, so the
    // comparison below checks order as well as membership.
    for (int row = 0; row < form.grid()->rowCount(); ++row)
        found << form.grid()->text(row, u"A00"_s).toLongLong();

    // The first comparison ties the command line to the window; the second pins both to the
    // expected list, so a fault the two sides share still fails.
    QCOMPARE(printed, found);
    QCOMPARE(printed, serials);
}

void TestCommandLine::printsMarkedRecordsIntoOnePdf()
{
    // The operator column names the system user; some machines (a CI runner, su) set no USER.
    const QByteArray savedUser = qgetenv("USER");
    qputenv("USER", "clerk");
    // The guard runs at scope exit, even when a failed QCOMPARE returns early; a null saved value
    // means USER was not set at all, so it is removed rather than left as an empty value.
    const auto restoreUser = qScopeGuard([&savedUser] {
        if (savedUser.isNull())
            qunsetenv("USER");
        else
            qputenv("USER", savedUser);
    });
    TestFolder folder;
    seedRecords();
    storeMark(u"√"_s);
    // With --from 2026-12-01 records 2 to 7 are in range; given a blank mark, 4 and 6 drop out of
    // --marked, leaving 2, 3, 5 and 7, which print from the highest serial down as 孙七, 赵六, 张伟, 李四.
    storeMark(u" "_s, 4);
    storeMark(u" "_s, 6);
    const QStringList before = kddinfoRows();
    const QString pdf = folder.file(u"out.pdf"_s);

    const Outcome outcome =
        runCommand({u"print"_s, u"--template"_s, u"示例快递"_s, u"--pdf"_s, pdf, u"--from"_s, u"2026-12-01"_s,
                    u"--marked"_s, u"--program-dir"_s, folder.path()});

    QCOMPARE(outcome.code, 0);
    QCOMPARE(outcome.err, QString());
    QVERIFY2(outcome.out.contains(u"已打印 4 张"_s) && outcome.out.contains(u"Printed 4 pages"_s),
             qPrintable(outcome.out));
    QStringList receivers;
    for (const PdfText::Page& page : PdfText::read(pdf)) {
        QString name;
        // 张三 is not a candidate because record 1 is out of range. A page with none of the names
        // adds an empty string, so a missing or stray page shows in the comparison below.
        for (const QString& candidate : {u"李四"_s, u"张伟"_s, u"王五"_s, u"赵六"_s, u"张敏"_s, u"孙七"_s}) {
            if (page.find(candidate))
                name = candidate;
        }
        receivers << name;
    }
    QCOMPARE(receivers, (QStringList{u"孙七"_s, u"赵六"_s, u"张伟"_s, u"李四"_s}));
    // One log row per page, naming the command line; nothing else in the data file changed.
    const QString operatorColumn = u"【命令行】clerk"_s;
    // rz has one row per printed page: A03 is the operator as set above and A04 the action, so
    // four identical rows are expected.
    QCOMPARE(rows(u"select A03, A04 from rz order by A00"_s),
             QList<QStringList>(4, QStringList{operatorColumn, u"快递单连续打印"_s}));
    QCOMPARE(kddinfoRows(), before);
}

void TestCommandLine::fieldsOffThePaperAreWarnedAbout_data()
{
    QTest::addColumn<QStringList>("moved"); // elements moved past the paper's right edge
    QTest::addColumn<QStringList>("named"); // what the warning calls them
    QTest::newRow("one field") << QStringList{u"suiMemo2"_s} << QStringList{u"收件人姓名"_s};
    QTest::newRow("a field and a postcode")
        << QStringList{u"suiMemo11"_s, u"SqhLabel2"_s} << QStringList{u"物品类型"_s, u"发件人邮编"_s};
}

void TestCommandLine::fieldsOffThePaperAreWarnedAbout()
{
    QFETCH(QStringList, moved);
    QFETCH(QStringList, named);
    TestFolder folder;
    seedRecords();
    for (const QString& element : moved)
        Db::exec(u"update setup set A04 = ? where A01 = ? and A02 = ?"_s, {900, u"示例快递"_s, element});
    const QString pdf = folder.file(u"out.pdf"_s);

    const Outcome outcome = runCommand(
        {u"print"_s, u"--template"_s, u"示例快递"_s, u"--pdf"_s, pdf, u"--program-dir"_s, folder.path()});

    // The job still prints; standard error names every field that prints cut.
    QCOMPARE(outcome.code, 0);
    // No criteria were given, so all seven seeded records print.
    QCOMPARE(PdfText::read(pdf).size(), 7);
    QVERIFY2(outcome.err.contains(u"以下字段超出纸张范围"_s), qPrintable(outcome.err));
    for (const QString& name : named)
        QVERIFY2(outcome.err.contains(name), qPrintable(outcome.err));
    // However many fields are off the paper, they are all named in a single warning rather than
    // one warning each.
    QCOMPARE(outcome.err.count(u"以下字段超出纸张范围"_s), 1);
}

void TestCommandLine::unencodableBarcodeIsWarnedAbout()
{
    TestFolder folder;
    seedRecords();
    // The sample form with its barcode shown; one record's number has Chinese characters.
    Db::exec(u"insert into setup(A01,A02,A03,A04,A05,A06,A07,A08,A09,A10,A12,A14,A16,A17,A18,A19,A20) "
             "values('示例快递','Barcode1',380,500,260,60,1,'宋体',9,0,0,1,0,0,230,127,2)"_s);
    Db::exec(u"update kddinfo set A19 = ? where A00 = 3"_s, {u"顺丰803"_s});
    const QString pdf = folder.file(u"out.pdf"_s);
    // Qt Test fails the test if this warning is never emitted, so the call also checks that the
    // unencodable number is logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Code 128.*顺丰803"_s)); // the log line

    const Outcome outcome = runCommand(
        {u"print"_s, u"--template"_s, u"示例快递"_s, u"--pdf"_s, pdf, u"--program-dir"_s, folder.path()});

    // Every page prints, the number without bars among them; standard error names it alone.
    QCOMPARE(outcome.code, 0);
    const QList<PdfText::Page> pages = PdfText::read(pdf);
    QCOMPARE(pages.size(), 7);
    QVERIFY(std::any_of(pages.cbegin(), pages.cend(),
                        [](const PdfText::Page& page) { return page.find(u"顺丰803"_s) != nullptr; }));
    QVERIFY2(outcome.err.contains(u"顺丰803"_s) && outcome.err.contains(u"Code 128"_s),
             qPrintable(outcome.err));
    // 701 encodes, so the warning names only the number that failed and not the records around it.
    QVERIFY2(!outcome.err.contains(u"701"_s), qPrintable(outcome.err));
}

void TestCommandLine::printsRecordsOfAFileWithoutStoringThem()
{
    TestFolder folder;
    seedRecords();
    const QStringList before = kddinfoRows();
    // An online store's order export: its own headers, the address in parts, one bad date.
    const QString orders = folder.file(u"orders.csv"_s);
    QFile file(orders);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(u"收件人,手机,省,市,详细地址,商品名称,日期\n"
               "周一,13800138001,广东省,深圳市,科技园南路88号,蓝牙耳机,2026-12-01\n"
               "吴二,13900139002,浙江省,杭州市,文三路100号,保温杯,2026-13-45\n"
               "郑三,13700137003,江苏省,南京市,中山路1号,茶叶,\n"_s.toUtf8());
    file.close();
    const QString pdf = folder.file(u"out.pdf"_s);

    const Outcome outcome = runCommand({u"print"_s, u"--template"_s, u"示例快递"_s, u"--pdf"_s, pdf,
                                        u"--records"_s, orders, u"--program-dir"_s, folder.path()});

    QCOMPARE(outcome.code, 0);
    QVERIFY2(outcome.err.contains(u"第 3 行未打印"_s), qPrintable(outcome.err));
    const QList<PdfText::Page> pages = PdfText::read(pdf);
    QCOMPARE(pages.size(), 2);
    // In the order of the file, with the address joined as an import joins it.
    QVERIFY(pages.at(0).find(u"周一"_s));
    QVERIFY(pages.at(0).find(u"广东省深圳市科技园南路88号"_s));
    QVERIFY(pages.at(0).find(u"2026-12-01"_s));
    QVERIFY(pages.at(1).find(u"郑三"_s));
    // The file's records are printed but never stored: kddinfo is unchanged, although rz gets one
    // log row for each of the two pages.
    QCOMPARE(kddinfoRows(), before);
    QCOMPARE(scalar(u"select count(*) from rz"_s).toInt(), 2);

    // The file's records take no criteria.
    const Outcome mixed =
        runCommand({u"print"_s, u"--template"_s, u"示例快递"_s, u"--pdf"_s, pdf, u"--records"_s, orders,
                    u"--marked"_s, u"--program-dir"_s, folder.path()});
    // Combining --records with a criterion is a bad-arguments error (code 1), and the message
    // names --records.
    QCOMPARE(mixed.code, 1);
    QVERIFY2(mixed.err.contains(u"--records"_s), qPrintable(mixed.err));
}

void TestCommandLine::exitCodes_data()
{
    // Codes as the rows give them: 1 for arguments that do not parse, 2 for a missing template or
    // data file, 3 for a PDF that cannot be written.
    QTest::addColumn<QStringList>("arguments"); // after "print --pdf <folder>/out.pdf"
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing template")
        << QStringList{u"--template"_s, u"无此模板"_s} << 2 << u"没有名为 无此模板 的模板"_s;
    QTest::newRow("unknown option") << QStringList{u"--template"_s, u"ZT"_s, u"--colour"_s, u"red"_s} << 1
                                    << u"未知选项 --colour"_s;
    QTest::newRow("no template given") << QStringList{u"--marked"_s} << 1 << u"缺少 --template"_s;
    QTest::newRow("a day that is none") << QStringList{u"--template"_s, u"ZT"_s, u"--from"_s, u"2026-02-30"_s}
                                        << 1 << u"日期 2026-02-30 无效"_s;
    QTest::newRow("missing data file")
        << QStringList{u"--template"_s, u"ZT"_s, u"--program-dir"_s, u"empty"_s} << 2 << u"找不到数据文件"_s;
    QTest::newRow("unwritable output")
        << QStringList{u"--template"_s, u"ZT"_s, u"--pdf"_s, u"blocker/out.pdf"_s} << 3
        << u"不是文件夹, 无法写入PDF文件"_s;
    QTest::newRow("output folder missing")
        << QStringList{u"--template"_s, u"ZT"_s, u"--pdf"_s, u"empty/no-such-folder/out.pdf"_s} << 3
        << u"不存在, 无法写入PDF文件。\nThe folder "_s;
}

void TestCommandLine::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    TestFolder folder;
    seedRecords();
    QDir(folder.path()).mkdir(u"empty"_s);
    QFile blocker(folder.file(u"blocker"_s)); // a file where the output's folder should be
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder's path is known only once TestFolder exists, so "empty" and paths under
    // "blocker/" or "empty/" are made absolute here rather than in the data function.
    for (QString& argument : arguments) {
        if (argument == u"empty"_s || argument.startsWith(u"blocker/"_s) || argument.startsWith(u"empty/"_s))
            argument = folder.file(argument);
    }
    const QString pdf = folder.file(u"out.pdf"_s);

    const Outcome outcome = runCommand(QStringList{u"print"_s, u"--pdf"_s, pdf} + arguments);

    QCOMPARE(outcome.code, code);
    QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
    // A failed run writes no PDF and no log row, whatever stage it fails at.
    QVERIFY(!QFileInfo::exists(pdf));
    QCOMPARE(scalar(u"select count(*) from rz"_s).toInt(), 0);
}

void TestCommandLine::executablePrintsWithoutDisplay_data()
{
    QTest::addColumn<QString>("display"); // DISPLAY; empty: none set
    QTest::newRow("no display") << QString();
    // Nothing listens there: an X connection to it fails.
    QTest::newRow("a display that does not answer") << u":93"_s;
}

void TestCommandLine::executablePrintsWithoutDisplay()
{
    QFETCH(QString, display);
    TestFolder folder;
    seedRecords();
    // DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are all removed so that nothing inherited from
    // the test's own environment decides how the executable starts.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    if (!display.isEmpty())
        environment.insert(u"DISPLAY"_s, display);
    QProcess program;
    program.setProcessEnvironment(environment);

    // --help must succeed and print the usage to standard output before any printing is tried.
    program.start(QStringLiteral(KDDPRINT_EXECUTABLE), {u"--help"_s});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 0);
    const QString help = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY(help.contains(u"用法 Usage"_s));
    QVERIFY(help.contains(u"--serial-from"_s));

    const QString pdf = folder.file(u"all.pdf"_s);
    program.start(QStringLiteral(KDDPRINT_EXECUTABLE), {u"print"_s, u"--template"_s, u"示例快递"_s,
                                                        u"--pdf"_s, pdf, u"--program-dir"_s, folder.path()});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(PdfText::read(pdf).size(), 7);
    // The executable worked on the folder given by --program-dir, so its seven log rows are read
    // from the same data file the test seeded.
    QCOMPARE(scalar(u"select count(*) from rz"_s).toInt(), 7);
}

void TestCommandLine::versionIsTheProjects()
{
    const QString expected = u"kddprint "_s + QStringLiteral(ZT_PROJECT_VERSION);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KDDPRINT_EXECUTABLE), {u"--version"_s});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 0);
    // Standard output must be exactly "kddprint <version>" followed by one newline, with nothing
    // else.
    QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()), expected + u"\n"_s);

    // The manual page's header names the same version.
    QFile manual(QStringLiteral(ZT_MANUAL_PAGE));
    QVERIFY2(manual.open(QIODevice::ReadOnly), qPrintable(manual.fileName()));
    // The first line of the manual page is its .TH header, which must carry the same string in
    // double quotes.
    const QString header = QString::fromUtf8(manual.readLine());
    QVERIFY2(header.startsWith(u".TH KDDPRINT 1 "_s) && header.contains(u"\"%1\""_s.arg(expected)),
             qPrintable(header));
}

namespace {

// The environment of a run without any display.
QProcessEnvironment withoutDisplay()
{
    // The same three variables executablePrintsWithoutDisplay removes, shared by the tests that
    // follow.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    return environment;
}

} // namespace

void TestCommandLine::unknownWordsGiveTheUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("mistyped command")
        << QStringList{u"prnt"_s, u"--template"_s, u"ZT"_s} << u"未知命令 prnt"_s;
    QTest::newRow("unknown option first") << QStringList{u"--verbose"_s} << u"未知选项 --verbose"_s;
    QTest::newRow("unknown short option") << QStringList{u"-x"_s} << u"未知选项 -x"_s;
}

void TestCommandLine::unknownWordsGiveTheUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // Without a display the window program could not even start: the command line answers.
    QProcess program;
    program.setProcessEnvironment(withoutDisplay());
    program.start(QStringLiteral(KDDPRINT_EXECUTABLE), arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // Each unknown word, command or option, ends with CommandLine::BadArguments and a normal exit,
    // not a crash from the missing display.
    QCOMPARE(program.exitCode(), int(CommandLine::BadArguments));
    const QString error = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(error.contains(message), qPrintable(error));
    // The usage must follow the message; if the message were missing, indexOf would give -1, but
    // the check above has already failed by then.
    QVERIFY2(error.indexOf(u"用法 Usage"_s) > error.indexOf(message), qPrintable(error));
}

void TestCommandLine::hostileFilesUnderAMemoryLimit_data()
{
    // The file (a generator's kind, or a device), and the command before it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("message");
    const QStringList importCustomers{u"import"_s, u"--book"_s, u"customers"_s};
    const QStringList printRecords{u"print"_s, u"--template"_s, u"示例快递"_s,
                                   u"--pdf"_s, u"out.pdf"_s,    u"--records"_s};
    QTest::newRow("import of a device that never ends") << u"device"_s << importCustomers << u"最大 100 MB"_s;
    QTest::newRow("import of shared texts unpacking to 1 GB")
        << u"zipbomb"_s << importCustomers << u"解压后超过 200 MB"_s;
    QTest::newRow("import of 20,000 rows in the last column")
        << u"farcolumn"_s << importCustomers << u"表格太大"_s;
    QTest::newRow("print of shared texts unpacking to 1 GB")
        << u"zipbomb"_s << printRecords << u"解压后超过 200 MB"_s;
    QTest::newRow("print of 20,000 rows in the last column")
        << u"farcolumn"_s << printRecords << u"表格太大"_s;
}

void TestCommandLine::hostileFilesUnderAMemoryLimit()
{
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer reserves terabytes of address space for its shadow memory, so a program
    // built with it cannot start under the 1 GB limit this test sets.
    QSKIP("not under AddressSanitizer: it cannot run under an address-space limit");
#endif
    QFETCH(QString, kind);
    QFETCH(QStringList, command);
    QFETCH(QString, message);
    TestFolder folder;
    // /dev/zero stands in for a device that never ends: reads from it keep returning bytes, so
    // only a size limit stops the import.
    QString file = u"/dev/zero"_s;
    if (kind != u"device"_s) {
        file = folder.file(kind + u".xlsx"_s);
        QVERIFY(makeSampleFile(kind, file));
    }
    for (QString& argument : command) {
        if (argument == u"out.pdf"_s)
            argument = folder.file(argument);
    }

    // The whole program under an address-space limit of 1 GB, as a small office computer has.
    QProcess program;
    program.setProcessEnvironment(withoutDisplay());
    // Under bash -c, the word after the script becomes $0, so "$@" is the executable, the command,
    // the file and --program-dir; ulimit -v counts KiB, so 1000000 is about 1 GB, and exec makes
    // the exit code the program's own.
    program.start(u"bash"_s, QStringList{u"-c"_s, u"ulimit -v 1000000 && exec \"$@\""_s, u"bash"_s,
                                         QStringLiteral(KDDPRINT_EXECUTABLE)} +
                                 command + QStringList{file, u"--program-dir"_s, folder.path()});
    QVERIFY(program.waitForFinished(120000));

    const QString error = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // Each hostile file ends as CommandLine::DataProblem with its own message, leaving no customer
    // in khda and no PDF behind.
    QCOMPARE(program.exitCode(), int(CommandLine::DataProblem));
    QVERIFY2(error.contains(message), qPrintable(error));
    QCOMPARE(scalar(u"select count(*) from khda"_s).toInt(), 0);
    QVERIFY(!QFileInfo::exists(folder.file(u"out.pdf"_s)));
}

ZT_TEST(TestCommandLine)
#include "tst_cli.moc"
