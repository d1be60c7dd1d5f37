/*
 * Tests the import, export and PDF print commands end to end. Each test sets up a TestFolder,
 * seeds rows with insertRow or writes an input file, and runs the command through runCommand with
 * --program-dir pointing at that folder. It then checks the Outcome's exit code and its out or err
 * text, the tables through rows and scalar, and the operation log through logTexts. The failure
 * cases pin down that a refused or broken run leaves the tables, the log, the earlier output file
 * and the folder (no stray *.part file) as they were.
 */
#include "CommandLine.h"
#include "CommandOutcome.h"
#include "Db.h"
#include "TableFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestExchangeCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importReportsAndLogs();
    void orderExportAsAShopGetsIt();
    void exportWritesTheBookAndLogs();
    void badArguments_data();
    void badArguments();
    void failedImportChangesNothing_data();
    void failedImportChangesNothing();
    void importWithARefusedLogRowStoresNothing();
    void outputsOfTheProgramsOwnFilesRefused_data();
    void outputsOfTheProgramsOwnFilesRefused();
    void fullDiskKeepsTheEarlierExport();
    void failedPdfJobLeavesTheEarlierFile();
};

void TestExchangeCommands::importReportsAndLogs()
{
    TestFolder folder;
    insertRow(u"dwda"_s, {{u"A01"_s, u"D1"_s}, {u"A02"_s, u"本店"_s}});
    const QString file = folder.file(u"units.csv"_s);
    TableFile::write(file, Table{{u"编码"_s, u"名称"_s, u"签名"_s},
                                 {{u"D1"_s, u"重复编码"_s, u""_s}, {u"D2"_s, u"分店"_s, u"王"_s}}});
    const Outcome outcome =
        runCommand({u"import"_s, u"--book"_s, u"units"_s, file, u"--program-dir"_s, folder.path()});
    QCOMPARE(outcome.code, 0);
    QCOMPARE(outcome.out,
             u"导入 1 条，跳过 1 条（重复 1）\nImported 1, skipped 1\n第 2 行: 编码 D1 已存在\n"_s);
    // The existing D1 keeps 本店 and an empty A10: the duplicate's 重复编码 is not written over it. The
    // 签名 column lands in A10, as D2's 王 shows.
    QCOMPARE(rows(u"select A01, A02, A10 from dwda order by A01"_s),
             (QList<QStringList>{{u"D1"_s, u"本店"_s, u""_s}, {u"D2"_s, u"分店"_s, u"王"_s}}));
    QCOMPARE(logTexts(), QStringList{u"导入单位档案"_s});
}

// An order export as the big marketplaces write it: a title row and a blank row above the
// header, 联系电话 (landline, mostly empty) beside
// 联系手机, numbers protected as ="…", and a totals row at the end.
void TestExchangeCommands::orderExportAsAShopGetsIt()
{
    TestFolder folder;
    const QString file = folder.file(u"orders.csv"_s);
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write(
        u"订单导出 2026-12-01,,,,,,\r\n"
        ",,,,,,\r\n"
        "订单编号,收货人姓名,收货地址 ,联系电话 ,联系手机,宝贝标题 ,买家留言\r\n"
        "=\"3012345678901234\",张三,广东省深圳市南山区科技园路1号,,'13800138000,毛巾,\r\n"
        "=\"3012345678901235\",李四,浙江省杭州市西湖区文三路90号,0571-88886666,=\"13900139000\",茶叶,尽快\r\n"
        ",,,,,,\r\n"
        "合计,,,,,共 2 件,\r\n"_s.toUtf8());
    csv.close();
    const Outcome outcome =
        runCommand({u"import"_s, u"--book"_s, u"waybills"_s, file, u"--program-dir"_s, folder.path()});
    QCOMPARE(outcome.code, 0);
    QCOMPARE(
        outcome.out,
        u"导入 2 条，跳过 2 条（空行 1，合计行 1）\nImported 2, skipped 2\n"
        "标题行是第 3 行，上面的行未导入。\nThe header is line 3; the lines above it were not imported.\n"
        "未导入的列: 订单编号, 买家留言\nColumns not imported: 订单编号, 买家留言\n"
        "第 6 行: 空行（只有分隔符）\n第 7 行: 合计行\n"_s);
    // Ordered by the mobile column, so 138… (张三) comes before 139…. The '… and ="…" protections
    // come out as plain digits, and the empty landline stays an empty A03.
    QCOMPARE(rows(u"select A16, A03, A04, A11 from kddinfo order by A04"_s),
             (QList<QStringList>{{u"张三"_s, u""_s, u"13800138000"_s, u"毛巾"_s},
                                 {u"李四"_s, u"0571-88886666"_s, u"13900139000"_s, u"茶叶"_s}}));
}

void TestExchangeCommands::exportWritesTheBookAndLogs()
{
    TestFolder folder;
    insertRow(u"khda"_s, {{u"A01"_s, u"K2"_s}, {u"A02"_s, u"乙"_s}, {u"A09"_s, u"010100"_s}});
    // K2 is inserted first, yet the exported rows put K1 first. A09's 010100 must keep its leading
    // zero in the workbook.
    insertRow(u"khda"_s, {{u"A01"_s, u"K1"_s}, {u"A02"_s, u"甲"_s}, {u"A09"_s, u"200000"_s}});
    const QString file = folder.file(u"customers.xlsx"_s);
    const Outcome outcome =
        runCommand({u"export"_s, u"--book=customers"_s, file, u"--program-dir"_s, folder.path()});
    QCOMPARE(outcome.code, 0);
    const Table table = TableFile::read(file);
    QCOMPARE(table.header.mid(0, 3), (QStringList{u"编号"_s, u"名称"_s, u"地址"_s}));
    QCOMPARE(table.rows.size(), 2);
    QCOMPARE(table.rows.at(0).mid(0, 2), (QStringList{u"K1"_s, u"甲"_s}));
    // The 邮编 column is found by its header text, so this check does not depend on where that
    // column sits.
    QCOMPARE(table.rows.at(1).at(table.header.indexOf(u"邮编"_s)), u"010100"_s);
    QCOMPARE(logTexts(), QStringList{u"导出客户档案"_s});
}

// Each row pairs the arguments with the opening of the expected err text. The "unknown option" row
// shows that --pdf is refused for import.
void TestExchangeCommands::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no book") << QStringList{u"import"_s, u"a.csv"_s} << u"--book 必须是"_s;
    QTest::newRow("unknown book") << QStringList{u"export"_s, u"--book"_s, u"orders"_s, u"a.csv"_s}
                                  << u"--book 必须是"_s;
    QTest::newRow("no file") << QStringList{u"import"_s, u"--book"_s, u"customers"_s} << u"缺少文件名"_s;
    QTest::newRow("two files") << QStringList{u"import"_s, u"--book"_s, u"customers"_s, u"a.csv"_s,
                                              u"b.csv"_s}
                               << u"只能给一个文件"_s;
    QTest::newRow("unknown option") << QStringList{u"import"_s, u"--pdf"_s, u"x"_s} << u"未知选项 --pdf"_s;
}

void TestExchangeCommands::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Outcome outcome = runCommand(arguments);
    QCOMPARE(outcome.code, int(CommandLine::BadArguments));
    // Only the start of err is pinned, so the text after the message may change freely.
    QVERIFY2(outcome.err.startsWith(message), qPrintable(outcome.err));
}

// Each row gives a file name, whose extension picks the format, the raw bytes to write, and part
// of the expected refusal. The first row's bytes start like a zip archive but are cut short.
void TestExchangeCommands::failedImportChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("damaged workbook")
        << u"orders.xlsx"_s << QByteArray("PK\x03\x04 cut off here") << u"已损坏"_s;
    // The command line has no drop-downs to choose a column with: it says which header to use.
    QTest::newRow("no receiver column")
        << u"orders.csv"_s << QByteArray("单号,手机\r\nT1,13800138000\r\n")
        << u"文件的标题行（第 1 行）中没有能导入为“收货方名称”的列。请把这一列的标题改为能识别的标题，例如“"_s;
}

void TestExchangeCommands::failedImportChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    TestFolder folder;
    const QString file = folder.file(name);
    QFile written(file);
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.write(bytes);
    written.close();
    const Outcome outcome =
        runCommand({u"import"_s, u"--book"_s, u"waybills"_s, file, u"--program-dir"_s, folder.path()});
    QCOMPARE(outcome.code, int(CommandLine::DataProblem));
    // The refusal must name its cause and say the waybills are unchanged. It must never mention a
    // drop-down, since the command line has none to offer.
    QVERIFY2(outcome.err.contains(message) && outcome.err.contains(u"快递单信息没有改变"_s) &&
                 !outcome.err.contains(u"下拉"_s),
             qPrintable(outcome.err));
    // A failed import leaves kddinfo empty and writes no log row.
    QCOMPARE(scalar(u"select count(*) from kddinfo"_s).toInt(), 0);
    QVERIFY(logTexts().isEmpty());
}

void TestExchangeCommands::importWithARefusedLogRowStoresNothing()
{
    TestFolder folder;
    const QString file = folder.file(u"orders.csv"_s);
    // The empty braces are the rows, filled by the loop with 300 receivers sharing one mobile
    // number.
    Table orders{{u"收件人"_s, u"手机"_s}, {}};
    for (int number = 0; number < 300; ++number)
        orders.rows << QStringList{u"收件人%1"_s.arg(number), u"13800138000"_s};
    TableFile::write(file, orders);
    // refuseLogRows returns the text its refusal carries, which err must then contain.
    const QString refusal = refuseLogRows();

    const QStringList arguments{u"import"_s, u"--book"_s,        u"waybills"_s,
                                file,        u"--program-dir"_s, folder.path()};
    const Outcome outcome = runCommand(arguments);

    // The log row is part of the import: refused, it takes the rows with it, as the message says.
    QCOMPARE(outcome.code, int(CommandLine::DataProblem));
    QVERIFY2(outcome.err.contains(refusal) && outcome.err.contains(u"快递单信息没有改变"_s),
             qPrintable(outcome.err));
    QCOMPARE(scalar(u"select count(*) from kddinfo"_s).toInt(), 0);

    // With log rows allowed again, the same arguments store all 300 rows and write exactly one log
    // row.
    allowLogRows();
    QCOMPARE(runCommand(arguments).code, 0);
    QCOMPARE(scalar(u"select count(*) from kddinfo"_s).toInt(), 300);
    QCOMPARE(logTexts(), QStringList{u"导入快递单信息"_s});
}

void TestExchangeCommands::outputsOfTheProgramsOwnFilesRefused_data()
{
    // The command before the target, the target (relative to the program folder, or absolute),
    // and what the refusal says.
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    // Several targets spell a data file indirectly (./, ../, //), so the refusal has to recognise
    // the file itself and not just match the spelling given.
    const QStringList exportUnits{u"export"_s, u"--book"_s, u"units"_s};
    const QStringList printPdf{u"print"_s, u"--template"_s, u"示例快递"_s, u"--pdf"_s};
    QTest::newRow("export onto the data file") << exportUnits << u"data/./zt.db"_s << u"本程序的数据文件"_s;
    QTest::newRow("export onto the write-ahead log")
        << exportUnits << u"data/../data/zt.db-wal"_s << u"数据文件的日志文件"_s;
    QTest::newRow("export onto the settings file")
        << exportUnits << u"Quorvel.ini"_s << u"本程序的设置文件"_s;
    QTest::newRow("export onto a device") << exportUnits << u"/dev/null"_s << u"不是普通文件"_s;
    QTest::newRow("PDF onto the data file") << printPdf << u"data//zt.db"_s << u"本程序的数据文件"_s;
    QTest::newRow("PDF onto a backup") << printPdf << u"261213101010.db"_s << u"数据库文件"_s;
}

void TestExchangeCommands::outputsOfTheProgramsOwnFilesRefused()
{
    QFETCH(QStringList, command);
    QFETCH(QString, target);
    QFETCH(QString, message);
    TestFolder folder;
    insertRow(u"dwda"_s, {{u"A01"_s, u"D1"_s}, {u"A02"_s, u"本店"_s}});
    insertRow(u"kddinfo"_s, {{u"A16"_s, u"张三"_s}, {u"A09"_s, u"本店"_s}, {u"A12"_s, u"2026-12-01"_s}});
    // A copy of the data file under a backup-style name, which the "PDF onto a backup" row
    // targets.
    const QString backup = folder.file(u"261213101010.db"_s);
    QVERIFY(QFile::copy(folder.dataFile(), backup));
    // Relative targets are joined to the folder's path by plain concatenation; absolute ones such
    // as /dev/null are used as given.
    if (!target.startsWith(u'/'))
        target = folder.path() + target;
    // Taken before the run so the check below can tell that the target neither appeared nor
    // vanished as a regular file.
    const QFileInfo before(target);
    const qint64 dataSize = QFileInfo(folder.dataFile()).size();
    const qint64 backupSize = QFileInfo(backup).size();

    const Outcome outcome = runCommand(command + QStringList{target, u"--program-dir"_s, folder.path()});

    QCOMPARE(outcome.code, int(CommandLine::OutputProblem));
    QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
    // The data file, the backup and dwda's one row are all unchanged. No log row and no *.part
    // file, hidden ones included, is left behind.
    QCOMPARE(QFileInfo(folder.dataFile()).size(), dataSize);
    QCOMPARE(QFileInfo(target).isFile(), before.isFile());
    QCOMPARE(rows(u"select A01, A02 from dwda"_s), (QList<QStringList>{{u"D1"_s, u"本店"_s}}));
    QCOMPARE(QFileInfo(backup).size(), backupSize);
    QVERIFY(logTexts().isEmpty());
    QCOMPARE(QDir(folder.path()).entryList({u"*.part"_s}, QDir::Files | QDir::Hidden), QStringList());
}

void TestExchangeCommands::fullDiskKeepsTheEarlierExport()
{
    TestFolder folder;
    {
        // All 3000 inserts go into one transaction, committed before the export runs.
        Db::Transaction transaction;
        for (int number = 0; number < 3000; ++number)
            insertRow(u"khda"_s, {{u"A01"_s, u"K%1"_s.arg(number)},
                                  {u"A02"_s, u"客户%1"_s.arg(number)},
                                  {u"A05"_s, u"广东省深圳市南山区科技园路%1号"_s.arg(number)}});
        transaction.commit();
    }
    const QString file = folder.file(u"c.csv"_s);
    // The earlier export that a failed export must leave byte for byte.
    const QByteArray earlier("编号,名称\r\nK1,甲\r\n");
    {
        QFile written(file);
        QVERIFY(written.open(QIODevice::WriteOnly) && written.write(earlier) == earlier.size());
    }

    Outcome outcome;
    {
        // The 64 KiB limit is scoped to this block, so only the export runs under it; 3000 rows
        // with addresses go past it. isSet is verified so the test cannot pass without the limit
        // in force.
        FileSizeLimit limit(64 * 1024);
        QVERIFY(limit.isSet());
        outcome =
            runCommand({u"export"_s, u"--book"_s, u"customers"_s, file, u"--program-dir"_s, folder.path()});
    }

    QCOMPARE(outcome.code, int(CommandLine::OutputProblem));
    // err must say the disk is full and name the file with native separators, and out must not
    // claim the export succeeded.
    QVERIFY2(outcome.err.contains(u"磁盘已满"_s) && outcome.err.contains(QDir::toNativeSeparators(file)),
             qPrintable(outcome.err));
    QVERIFY2(!outcome.out.contains(u"已导出"_s), qPrintable(outcome.out));
    QFile kept(file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), earlier);
    // No *.part file may be left over from the interrupted write.
    QCOMPARE(QDir(folder.path()).entryList({u"*.part"_s}, QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(logTexts().isEmpty());
}

void TestExchangeCommands::failedPdfJobLeavesTheEarlierFile()
{
    TestFolder folder;
    for (int number = 0; number < 30; ++number)
        insertRow(
            u"kddinfo"_s,
            {{u"A16"_s, u"收件人%1"_s.arg(number)}, {u"A09"_s, u"本店"_s}, {u"A12"_s, u"2026-12-01"_s}});
    const QString pdf = folder.file(u"out.pdf"_s);
    const QStringList arguments{u"print"_s, u"--template"_s,    u"示例快递"_s, u"--pdf"_s,
                                pdf,        u"--program-dir"_s, folder.path()};
    // A first, successful print makes the complete PDF that the failed run must leave alone.
    QCOMPARE(runCommand(arguments).code, 0);
    QFile complete(pdf);
    QVERIFY(complete.open(QIODevice::ReadOnly));
    const QByteArray earlier = complete.readAll();
    // Closed here so the file can be reopened and read afresh after the failed run.
    complete.close();
    const QString refusal = refuseLogRows();

    // The job stops at its first log row: no page of it stands in for the complete file.
    const Outcome outcome = runCommand(arguments);

    // A refused log row makes the print job an output problem, with the refusal's text in err.
    QCOMPARE(outcome.code, int(CommandLine::OutputProblem));
    QVERIFY2(outcome.err.contains(refusal), qPrintable(outcome.err));
    QVERIFY(complete.open(QIODevice::ReadOnly));
    QCOMPARE(complete.readAll(), earlier);
    // The earlier PDF is unchanged and no partial *.part file remains.
    QCOMPARE(QDir(folder.path()).entryList({u"*.part"_s}, QDir::Files | QDir::Hidden), QStringList());
}

ZT_TEST(TestExchangeCommands)
#include "tst_exchangecommands.moc"
