#include "DatabaseSettings.h"
#include "DatabaseSettingsWindow.h"
#include "Db.h"
#include "Desk.h"
#include "Maintenance.h"
#include "Passwords.h"
#include "ServerMigration.h"
#include "SettingsStore.h"
#include "SystemInfo.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlRecord>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Texts that break naive SQL or a narrow column: quotes, the pattern characters, a backslash,
// a 4,000-character text and Chinese.
const QStringList& awkwardTexts()
{
    static const QStringList texts{u"O'Brien \"引号\" ''"_s, u"100% 满_意 \\ %_"_s, QString(4000, u'长'),
                                   u"北京市朝阳区建国路88号 张三"_s, u"  前后空格  "_s};
    return texts;
}

// Every row of a statement as texts, a null marked apart from an empty text.
QList<QStringList> rowsOf(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    QList<QStringList> result;
    if (!query.exec(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        return result;
    }
    while (query.next()) {
        QStringList row;
        for (int column = 0; column < query.record().count(); ++column)
            row << (query.isNull(column) ? u"<null>"_s : query.value(column).toString());
        result << row;
    }
    return result;
}

// The whole of one table in a fixed order, every column the program keeps.
QString tableSelect(const QString& table)
{
    const QStringList columns = Db::tableColumns(table);
    return u"select %1 from %2 order by %3"_s.arg(columns.join(u','), table,
                                                  columns.contains(u"A00"_s) ? u"A00"_s : u"A01, A02"_s);
}

bool run(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(db);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    return !query.lastError().isValid();
}

// A connection of its own to an SQLite file (the data file as the source of a migration, or a
// backup), removed when it goes.
class FileConnection {
public:
    explicit FileConnection(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name());
        db.setDatabaseName(path);
        db.open();
    }
    ~FileConnection() { QSqlDatabase::removeDatabase(name()); }
    QSqlDatabase db() const { return QSqlDatabase::database(name()); }

private:
    static QString name() { return u"test-file"_s; }
};

// A fresh server database of its own for one test, dropped when it goes.
class ServerDatabase {
public:
    ServerDatabase() : m_name(TestServer::createDatabase()) {}
    ~ServerDatabase()
    {
        QSqlDatabase::removeDatabase(u"test-target"_s);
        if (!m_name.isEmpty())
            TestServer::dropDatabase(m_name);
    }
    Db::ServerAddress address() const { return TestServer::address(m_name); }
    QSqlDatabase open() const
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, u"test-target"_s);
        const Db::ServerAddress where = address();
        db.setHostName(where.host);
        db.setUserName(where.user);
        db.setDatabaseName(where.name);
        db.open();
        return db;
    }
    bool isValid() const { return !m_name.isEmpty(); }

private:
    QString m_name;
};

// Fills a data file with a template of its own with elements, customers, sender units,
// records and log rows, every one holding the awkward texts somewhere.
void fillDataFile(const QSqlDatabase& db)
{
    const QStringList& texts = awkwardTexts();
    run(db, u"insert into kdd (A01, A02) values (?, ?)"_s, {u"顺丰'模板"_s, texts[0]});
    for (int element = 0; element < 3; ++element)
        run(db, u"insert into setup (A01, A02, A03, A08, A16, A23) values (?, ?, ?, ?, ?, ?)"_s,
            {u"顺丰'模板"_s, u"suiMemo%1"_s.arg(element + 1), 40 * element, u"宋体"_s, 2.5, texts[1]});
    for (int entry = 0; entry < texts.size(); ++entry) {
        run(db, u"insert into khda (A01, A02, A03, A06, B1) values (?, ?, ?, ?, ?)"_s,
            {u"K%1"_s.arg(entry), u"客户%1"_s.arg(entry), texts[entry], texts[entry], QVariant()});
        run(db, u"insert into dwda (A01, A02, A04, A10) values (?, ?, ?, ?)"_s,
            {u"D%1"_s.arg(entry), texts[entry], u"单位"_s, texts[(entry + 1) % texts.size()]});
        run(db, u"insert into kddinfo (A01, A09, A12, A16, A19, A20, B3) values (?, ?, ?, ?, ?, ?, ?)"_s,
            {texts[entry], u"SF%1"_s.arg(entry), u"2026-03-0%1"_s.arg(entry + 1), u"收件人%1"_s.arg(entry),
             texts[(entry + 2) % texts.size()], entry % 2 ? u"√"_s : QString(), QVariant()});
        run(db, u"insert into rz (A01, A02, A03, A04, A05) values (?, ?, ?, ?, ?)"_s,
            {u"2026-03-01"_s, QString(), u"【1】管理员"_s, texts[entry], u"前台"_s});
    }
}

} // namespace

// 系统管理 → 迁移到服务器: the data file's rows come across exactly, once.
class TestServerMigration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void everyRowComesAcrossExactly();
    void noServerSetSaysSo();
    void declinedOrCancelledLeavesTheServerAlone_data();
    void declinedOrCancelledLeavesTheServerAlone();
    void addingReportsDuplicatesAndDoesNotDoubleThem();
    void identicalRecordsAreNeverMerged();
    void otherDesksSaveAndStartWhileMigrating();
    void passwordHashesGoToAServerWithoutAny();

private:
    std::optional<TestFolder> m_folder;
    std::optional<RecordingDialogs> m_dialogs;
    std::optional<TableLog> m_log;
};

void TestServerMigration::initTestCase()
{
    // The data file is the source and the server the target: only the server run has both.
    if (!TestServer::chosen())
        QSKIP("needs the server as the target");
}

void TestServerMigration::init()
{
    m_folder.emplace();
    QVERIFY(m_folder->isValid());
    m_dialogs.emplace();
    m_log.emplace();
    FileConnection source(m_folder->dataFile());
    fillDataFile(source.db());
}

void TestServerMigration::cleanup()
{
    m_log.reset();
    m_dialogs.reset();
    m_folder.reset();
}

void TestServerMigration::everyRowComesAcrossExactly()
{
    ServerDatabase target;
    QVERIFY(target.isValid());
    int lastProgress = 0;
    {
        ServerMigration migration(m_folder->dataFile(), target.address());
        QVERIFY(!migration.targetHoldsRecords());
        QVERIFY(migration.run([&](int done, const QString&) {
            lastProgress = done;
            return true;
        }));
        QCOMPARE(lastProgress, migration.rowCount());
        QCOMPARE(migration.count(u"kddinfo"_s).copied, awkwardTexts().size());
        QCOMPARE(migration.count(u"kddinfo"_s).skipped + migration.count(u"khda"_s).skipped, 0);
    }
    FileConnection source(m_folder->dataFile());
    QSqlDatabase server = target.open();
    for (const QString& table : Db::requiredTables()) {
        const QList<QStringList> expected = rowsOf(source.db(), tableSelect(table));
        QVERIFY2(!expected.isEmpty(), qPrintable(table));
        QCOMPARE(rowsOf(server, tableSelect(table)), expected);
    }
    // The server numbers new rows after the copied serials.
    QVERIFY(run(server, u"insert into kddinfo (A01) values ('新')"_s));
    QCOMPARE(rowsOf(server, u"select max(A00) from kddinfo"_s).value(0).value(0).toInt(),
             awkwardTexts().size() + 1);
}

void TestServerMigration::noServerSetSaysSo()
{
    SettingsStore settings;
    QVERIFY(DatabaseSettings::write(settings, DatabaseSettings::Choice()));
    migrateToServer(nullptr, settings, *m_log);
    QCOMPARE(m_dialogs->count(u"question"_s), 0);
    QVERIFY(m_dialogs->texts(u"message"_s).value(0).contains(u"数据库设置"_s));
    QVERIFY(m_log->written.isEmpty());
}

void TestServerMigration::declinedOrCancelledLeavesTheServerAlone_data()
{
    QTest::addColumn<bool>("addToRecords"); // the answer to "add to the records there?"
    QTest::addColumn<int>("cancelAfter");
    QTest::addColumn<QString>("note");
    QTest::newRow("declined") << false << -1 << u"没有迁移"_s;
    QTest::newRow("cancelled part way") << true << 8 << u"迁移已取消"_s;
}

void TestServerMigration::declinedOrCancelledLeavesTheServerAlone()
{
    QFETCH(bool, addToRecords);
    QFETCH(int, cancelAfter);
    QFETCH(QString, note);
    // The target is the server database the test runs on, with a record of its own.
    insertRow(u"kddinfo"_s, {{u"A01"_s, u"服务器上的记录"_s}});
    SettingsStore settings;
    DatabaseSettings::Choice choice;
    choice.address = Db::serverAddress();
    QVERIFY(DatabaseSettings::write(settings, choice));
    const QList<QStringList> before = rows(tableSelect(u"kddinfo"_s)) + rows(tableSelect(u"kdd"_s));

    m_dialogs->answers.enqueue(true);
    m_dialogs->answers.enqueue(addToRecords);
    m_dialogs->cancelAfter = cancelAfter;
    migrateToServer(nullptr, settings, *m_log);

    QCOMPARE(m_dialogs->count(u"question"_s), 2);
    QVERIFY(m_dialogs->texts(u"question"_s).value(1).contains(u"已有"_s));
    QCOMPARE(m_dialogs->count(u"error"_s), 0);
    QVERIFY2(m_dialogs->texts(u"message"_s).value(0).contains(note),
             qPrintable(m_dialogs->texts(u"message"_s).join(u'|')));
    QCOMPARE(rows(tableSelect(u"kddinfo"_s)) + rows(tableSelect(u"kdd"_s)), before);
    QVERIFY(!DatabaseSettings::read(settings).server);
    QVERIFY(m_log->written.isEmpty());
}

void TestServerMigration::addingReportsDuplicatesAndDoesNotDoubleThem()
{
    const QStringList& texts = awkwardTexts();
    // On the server already: a customer with the first one's code in other letters, a sender
    // unit with the second one's name, the first record as it is, and a different record under
    // the second record's serial.
    insertRow(u"khda"_s, {{u"A01"_s, u"k0"_s}, {u"A02"_s, u"另一个客户"_s}});
    insertRow(u"dwda"_s, {{u"A01"_s, u"X9"_s}, {u"A02"_s, texts[1]}});
    FileConnection source(m_folder->dataFile());
    const QStringList columns = Db::tableColumns(u"kddinfo"_s);
    const QStringList first = rowsOf(source.db(), tableSelect(u"kddinfo"_s)).value(0);
    QVariantMap record;
    for (int index = 0; index < columns.size(); ++index) {
        if (first[index] != u"<null>"_s)
            record.insert(columns[index], first[index]);
    }
    insertRow(u"kddinfo"_s, record);
    insertRow(u"kddinfo"_s, {{u"A00"_s, 2}, {u"A01"_s, u"服务器上的另一条记录"_s}});
    SettingsStore settings;
    DatabaseSettings::Choice choice;
    choice.address = Db::serverAddress();
    QVERIFY(DatabaseSettings::write(settings, choice));

    m_dialogs->answers.enqueue(true);
    m_dialogs->answers.enqueue(true);
    migrateToServer(nullptr, settings, *m_log);
    QCOMPARE(m_dialogs->count(u"error"_s), 0);
    QCOMPARE(m_dialogs->count(u"progress"_s), 1);
    const QString summary = m_dialogs->texts(u"message"_s).value(0);
    // The delivered templates are on both sides: neither they nor their elements come again.
    QVERIFY2(summary.contains(u"快递单模板：复制 1 条，跳过 2 条"_s), qPrintable(summary));
    QVERIFY2(summary.contains(u"客户档案：复制 4 条，跳过 1 条"_s), qPrintable(summary));
    // The first sender unit's serial is taken by the server's own one: it gets a new serial.
    QVERIFY2(summary.contains(u"单位信息：复制 4 条(其中 1 条"_s), qPrintable(summary));
    QVERIFY2(summary.contains(u"跳过 1 条(编码或名称在服务器上已有)"_s), qPrintable(summary));
    QVERIFY2(summary.contains(u"快递单信息：复制 4 条(其中 1 条"_s), qPrintable(summary));
    QVERIFY2(summary.contains(u"跳过 1 条(服务器上已有这条记录：序号和内容都相同)"_s), qPrintable(summary));
    QCOMPARE(scalar(u"select count(*) from kdd where lower(A01) = 'zt'"_s).toInt(), 1);
    QCOMPARE(scalar(u"select count(*) from setup"_s).toInt(),
             rowsOf(source.db(), u"select count(*) from setup"_s).value(0).value(0).toInt());
    QCOMPARE(scalar(u"select count(*) from kddinfo where A01 = ?"_s, {texts[0]}).toInt(), 1);
    // The second record moved to a new serial; the server's own kept its place.
    QCOMPARE(scalar(u"select A01 from kddinfo where A00 = 2"_s).toString(), u"服务器上的另一条记录"_s);
    QCOMPARE(scalar(u"select count(*) from kddinfo where A01 = ?"_s, {texts[1]}).toInt(), 1);
    QVERIFY(DatabaseSettings::read(settings).server);
    QCOMPARE(m_log->written, QStringList{u"迁移到服务器"_s});

    // A second run finds the templates, the address books and the records at their own
    // serials there already; the record that had to move is, at its serial, a different one
    // and comes once more (only the very same record is ever left out).
    QList<int> counts;
    for (const QString& table : {u"kdd"_s, u"setup"_s, u"khda"_s, u"dwda"_s, u"kddinfo"_s})
        counts << scalar(u"select count(*) from "_s + table).toInt();
    m_dialogs->answers.enqueue(true);
    m_dialogs->answers.enqueue(true);
    migrateToServer(nullptr, settings, *m_log);
    QCOMPARE(m_dialogs->count(u"error"_s), 0);
    QList<int> again;
    for (const QString& table : {u"kdd"_s, u"setup"_s, u"khda"_s, u"dwda"_s, u"kddinfo"_s})
        again << scalar(u"select count(*) from "_s + table).toInt();
    counts.last() += 1;
    QCOMPARE(again, counts);
    const QString second = m_dialogs->texts(u"message"_s).value(1);
    QVERIFY2(second.contains(u"快递单信息：复制 1 条(其中 1 条"_s), qPrintable(second));
    QVERIFY2(second.contains(u"跳过 %1 条"_s.arg(texts.size() - 1)), qPrintable(second));
}

void TestServerMigration::identicalRecordsAreNeverMerged()
{
    // Three parcels alike in every column but the serial (same receiver, goods and day, no
    // barcode), and a fourth that is the very record the server holds at serial 1. The server's
    // serials 2 to 4 hold other records.
    const QVariantList parcel{u"张三"_s, u"北京"_s, u"书"_s, u"2026-03-01"_s};
    const QString insertParcel = u"insert into kddinfo (A00, A16, A17, A05, A12) values (?, ?, ?, ?, ?)"_s;
    {
        FileConnection source(m_folder->dataFile());
        QVERIFY(run(source.db(), u"delete from kddinfo"_s));
        for (int serial = 1; serial <= 4; ++serial)
            QVERIFY(run(source.db(), insertParcel, QVariantList{serial} + parcel));
    }
    Db::exec(insertParcel, QVariantList{1} + parcel);
    for (int serial = 2; serial <= 4; ++serial)
        insertRow(u"kddinfo"_s, {{u"A00"_s, serial}, {u"A16"_s, u"李四%1"_s.arg(serial)}});
    Db::execStatement(u"select setval(pg_get_serial_sequence('kddinfo', 'a00'), 4)"_s);

    ServerMigration migration(m_folder->dataFile(), Db::serverAddress());
    QVERIFY(migration.run([](int, const QString&) { return true; }));
    const ServerMigration::Count count = migration.count(u"kddinfo"_s);
    QCOMPARE(count.copied, 3);
    QCOMPARE(count.renumbered, 3);
    QCOMPARE(count.skipped, 1);
    QVERIFY2(migration.summary().contains(u"快递单信息：复制 3 条(其中 3 条"_s),
             qPrintable(migration.summary()));
    QCOMPARE(
        scalar(u"select count(*) from kddinfo where A16 = ? and A17 = ? and A05 = ? and A12 = ?"_s, parcel)
            .toInt(),
        4);
    QCOMPARE(scalar(u"select count(*) from kddinfo"_s).toInt(), 7);
    // The server's own records kept their serials; the new ones come after them.
    QCOMPARE(scalar(u"select A16 from kddinfo where A00 = 3"_s).toString(), u"李四3"_s);
    QVERIFY(scalar(u"select min(A00) from kddinfo where A16 = ? and A00 > 1"_s, {parcel[0]}).toInt() > 4);
}

void TestServerMigration::otherDesksSaveAndStartWhileMigrating()
{
    // Another desk on the server the migration copies into saves a record, and a third starts,
    // while the migration's transaction is open; neither may wait for it. A wait shows as the
    // statement timeout of their connections (a wait would otherwise never end: the migration
    // runs in this thread).
    const Db::ServerAddress server = Db::serverAddress();
    qint64 saveMilliseconds = -1;
    qint64 startMilliseconds = -1;
    QString failure;
    ServerMigration migration(m_folder->dataFile(), server);
    QVERIFY(migration.run([&](int, const QString& table) {
        if (table != u"快递单信息"_s || saveMilliseconds >= 0)
            return true;
        try {
            Db::OwnConnection desk(u"other-desk"_s, server);
            desk.execStatement(u"SET statement_timeout = 3000"_s);
            QElapsedTimer clock;
            clock.start();
            desk.exec(u"insert into kddinfo (A16) values (?)"_s, {u"另一台电脑"_s});
            saveMilliseconds = clock.elapsed();

            Db::OwnConnection starting(u"starting-desk"_s, server);
            starting.execStatement(u"SET statement_timeout = 3000"_s);
            clock.start();
            starting.begin();
            QSqlDatabase db = starting.database();
            Db::makeServerTables(db, Db::FirstRows::Written);
            starting.commit();
            startMilliseconds = clock.elapsed();
        } catch (const ZtError& error) {
            failure = error.message();
        }
        return true;
    }));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QVERIFY2(saveMilliseconds >= 0 && saveMilliseconds < 500, qPrintable(QString::number(saveMilliseconds)));
    QVERIFY2(startMilliseconds >= 0 && startMilliseconds < 500,
             qPrintable(QString::number(startMilliseconds)));
    // The other desk's record and every migrated one are there, each under a serial of its own.
    QCOMPARE(scalar(u"select count(*) from kddinfo where A16 = ?"_s, {u"另一台电脑"_s}).toInt(), 1);
    QCOMPARE(migration.count(u"kddinfo"_s).copied, awkwardTexts().size());
}

// 数据备份 on the server: a data file holding the server's rows.
class TestServerBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void backupHoldsTheServersRows_data();
    void backupHoldsTheServersRows();
    void fullDiskLeavesNothingBehind();
};

void TestServerBackup::initTestCase()
{
    if (!TestServer::chosen())
        QSKIP("a backup of the server");
}

void TestServerBackup::backupHoldsTheServersRows_data()
{
    QTest::addColumn<bool>("clearing"); // 清空数据 backs up before it empties the elements
    QTest::newRow("数据备份") << false;
    QTest::newRow("清空数据") << true;
}

void TestServerBackup::backupHoldsTheServersRows()
{
    QFETCH(bool, clearing);
    TestFolder folder;
    QVERIFY(folder.isValid());
    RecordingDialogs dialogs;
    TableLog log;
    for (const QString& text : awkwardTexts()) {
        insertRow(u"kddinfo"_s, {{u"A01"_s, text}, {u"A16"_s, u"李四"_s}});
        insertRow(u"khda"_s, {{u"A01"_s, text.left(30)}, {u"A02"_s, text}});
    }
    Db::exec(u"delete from kddinfo where A00 = 2"_s); // serials with a gap keep their values
    QMap<QString, QList<QStringList>> expected;
    for (const QString& table : Db::requiredTables())
        expected[table] = rowsOf(Db::connection(), tableSelect(table));

    if (clearing) {
        dialogs.answers.enqueue(true);
        Maintenance::clearData(nullptr, log);
        QCOMPARE(scalar(u"select count(*) from setup"_s).toInt(), 0);
    } else {
        dialogs.fileNames.enqueue(folder.file(u"备份.db"_s));
        Maintenance::backupData(nullptr, log);
    }
    QCOMPARE(dialogs.count(u"error"_s), 0);
    const QStringList files =
        QDir(folder.path()).entryList({u"????????????.db*"_s, u"备份.db*"_s}, QDir::Files);
    QCOMPARE(files, QStringList{clearing ? files.value(0) : u"备份.db"_s});
    QVERIFY(files[0].endsWith(u".db"_s));

    Db::openFile(folder.file(files[0]));
    for (const QString& table : Db::requiredTables())
        QCOMPARE(rowsOf(Db::connection(), tableSelect(table)), expected[table]);
}

void TestServerBackup::fullDiskLeavesNothingBehind()
{
    // The backup goes onto a small memory disk of its own, which it cannot fill.
    QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());
    if (QProcess::execute(u"mount"_s,
                          {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=256k"_s, u"tmpfs"_s, mountPoint.path()}) != 0)
        QSKIP("no small disk can be mounted here");
    const auto unmount = qScopeGuard([&] {
        SystemInfo::setFreeSpaceSource({});
        QProcess::execute(u"umount"_s, {mountPoint.path()});
    });
    TestFolder folder;
    QVERIFY(folder.isValid());
    RecordingDialogs dialogs;
    TableLog log;
    {
        Db::Transaction transaction;
        for (int row = 0; row < 600; ++row)
            insertRow(u"kddinfo"_s, {{u"A01"_s, QString(300, QChar(u'址'))}});
        transaction.commit();
    }
    // The drive has room when the backup starts and fills up while it is written.
    SystemInfo::setFreeSpaceSource(
        [asked = 0](const QString&) mutable { return ++asked == 1 ? qint64(1) << 40 : 0; });
    dialogs.fileNames.enqueue(mountPoint.filePath(u"备份.db"_s));
    Maintenance::backupData(nullptr, log);

    const QStringList errors = dialogs.texts(u"error"_s);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(u"磁盘已满"_s), qPrintable(errors.first()));
    QVERIFY2(errors.first().contains(u"database or disk is full"_s), qPrintable(errors.first()));
    // Neither the snapshot nor the journal SQLite kept beside it stays behind.
    QCOMPARE(QDir(mountPoint.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// The shop's passwords as a settings store holds them: value name to stored form.
QHash<QString, QString> passwordValues(const SettingsStore& settings)
{
    QHash<QString, QString> values;
    for (const QString& name : settings.names(Passwords::key()))
        values.insert(name, settings.read(Passwords::key(), name));
    return values;
}

QHash<QString, QString> serverPasswordValues(const QSqlDatabase& server)
{
    QHash<QString, QString> values;
    QSqlQuery query(server);
    query.prepare(u"select name, value from sharedsettings where key = ?"_s);
    query.addBindValue(Passwords::key());
    query.exec();
    while (query.next())
        values.insert(query.value(0).toString(), query.value(1).toString());
    return values;
}

// The desk's password hashes come along into a server that has none; a server that has its
// own keeps them when a second desk migrates into it.
void TestServerMigration::passwordHashesGoToAServerWithoutAny()
{
    ServerDatabase target;
    QVERIFY(target.isValid());
    SettingsStore settings;
    DatabaseSettings::Choice choice;
    choice.address = target.address();
    QVERIFY(DatabaseSettings::write(settings, choice));
    QString stored;
    QVERIFY(Passwords::write(settings, Passwords::Admin, u"1234"_s, &stored));
    QVERIFY(Passwords::write(settings, Passwords::Operator, u"5678"_s, &stored));
    const QHash<QString, QString> firstDesk = passwordValues(settings);
    QVERIFY(firstDesk.contains(Passwords::valueName(Passwords::Admin)));
    QVERIFY(firstDesk.contains(Passwords::valueName(Passwords::Operator)));

    m_dialogs->answers.enqueue(true);
    migrateToServer(nullptr, settings, *m_log);
    QCOMPARE(m_dialogs->count(u"error"_s), 0);
    QVERIFY2(m_dialogs->texts(u"message"_s).value(0).contains(u"密码：已复制到服务器"_s),
             qPrintable(m_dialogs->texts(u"message"_s).join(u'|')));
    QCOMPARE(serverPasswordValues(target.open()), firstDesk);

    // A second desk with a password of its own migrates into the same database.
    QVERIFY(Passwords::write(settings, Passwords::Admin, u"4321"_s, &stored));
    QVERIFY(passwordValues(settings) != firstDesk);
    m_dialogs->answers.enqueue(true);
    m_dialogs->answers.enqueue(true); // add to the records there
    migrateToServer(nullptr, settings, *m_log);
    QCOMPARE(m_dialogs->count(u"error"_s), 0);
    QVERIFY2(m_dialogs->texts(u"message"_s).value(1).contains(u"沿用服务器上的密码"_s),
             qPrintable(m_dialogs->texts(u"message"_s).join(u'|')));
    QCOMPARE(serverPasswordValues(target.open()), firstDesk);
}

// 系统管理 → 数据库设置.
class TestDatabaseSettingsWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void everyInputHasItsLabelAndName();
    void testConnectionTellsTheOutcome_data();
    void testConnectionTellsTheOutcome();
    void saveWritesTheDatabaseGroup_data();
    void saveWritesTheDatabaseGroup();
    void testConnectionChecksWhatTheProgramNeeds_data();
    void testConnectionChecksWhatTheProgramNeeds();
    void deskNameHoldsAtOnce_data();
    void deskNameHoldsAtOnce();

private:
    std::optional<TestFolder> m_folder;
    std::optional<RecordingDialogs> m_dialogs;
    std::optional<TableLog> m_log;
    std::optional<SettingsStore> m_settings;
};

void TestDatabaseSettingsWindow::init()
{
    m_folder.emplace();
    QVERIFY(m_folder->isValid());
    m_dialogs.emplace();
    m_log.emplace();
    m_settings.emplace();
}

void TestDatabaseSettingsWindow::cleanup()
{
    m_settings.reset();
    m_log.reset();
    m_dialogs.reset();
    m_folder.reset();
    // The next folder's desk is named as its own settings say.
    Desk::forget();
}

void TestDatabaseSettingsWindow::everyInputHasItsLabelAndName()
{
    DatabaseSettingsWindow window(*m_settings, *m_log);
    QList<QWidget*> inputs{window.hostEdit(), window.portBox(), window.nameEdit(), window.userEdit(),
                           window.deskNameEdit()};
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->buddy())
            inputs.removeOne(label->buddy());
    }
    QVERIFY(inputs.isEmpty());
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractButton*>(control) ||
            qobject_cast<QSpinBox*>(control))
            QVERIFY2(!control->accessibleName().isEmpty() ||
                         control->objectName() == u"qt_spinbox_lineedit"_s,
                     qPrintable(control->objectName()));
    }
}

void TestDatabaseSettingsWindow::testConnectionTellsTheOutcome_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("said");
    QTest::newRow("right address") << u"postgres"_s << u"连接成功"_s;
    // The server's own words name the database it does not have.
    QTest::newRow("wrong database") << u"zt_no_such_database"_s << u"\"zt_no_such_database\""_s;
}

void TestDatabaseSettingsWindow::testConnectionTellsTheOutcome()
{
    QFETCH(QString, database);
    QFETCH(QString, said);
    if (!TestServer::available())
        QSKIP("no server was started");
    DatabaseSettingsWindow window(*m_settings, *m_log);
    const Db::ServerAddress server = TestServer::address(database);
    window.serverChoice()->setChecked(true);
    window.hostEdit()->setText(server.host);
    window.portBox()->setValue(0);
    window.nameEdit()->setText(server.name);
    window.userEdit()->setText(server.user);
    window.testButton()->click();
    const QStringList messages = m_dialogs->texts(u"message"_s);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(said), qPrintable(messages[0]));
    QVERIFY(m_log->written.isEmpty());
}

void TestDatabaseSettingsWindow::saveWritesTheDatabaseGroup_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("engine");
    QTest::newRow("server") << true << u"postgresql"_s;
    QTest::newRow("data file") << false << u"sqlite"_s;
}

void TestDatabaseSettingsWindow::saveWritesTheDatabaseGroup()
{
    QFETCH(bool, server);
    QFETCH(QString, engine);
    DatabaseSettingsWindow window(*m_settings, *m_log);
    window.show();
    (server ? window.serverChoice() : window.fileChoice())->setChecked(true);
    QCOMPARE(window.hostEdit()->isEnabled(), server);
    window.hostEdit()->setText(u"/var/run/postgresql"_s);
    window.portBox()->setValue(5433);
    window.nameEdit()->setText(u"快递"_s);
    window.userEdit()->setText(u"clerk"_s);
    window.saveButton()->click();

    QCOMPARE(m_dialogs->texts(u"message"_s), QStringList{u"设置已保存，下次启动程序时生效。"_s});
    QCOMPARE(m_log->written, QStringList{u"数据库设置"_s});
    QVERIFY(!window.isVisible());
    QSettings ini(m_settings->fileName(), QSettings::IniFormat);
    ini.beginGroup(u"Database"_s);
    QStringList keys = ini.childKeys();
    keys.sort();
    QCOMPARE(keys, (QStringList{u"Engine"_s, u"Host"_s, u"Name"_s, u"Port"_s, u"User"_s}));
    QCOMPARE(ini.value(u"Engine"_s).toString(), engine);
    QCOMPARE(ini.value(u"Host"_s).toString(), u"/var/run/postgresql"_s);
    QCOMPARE(ini.value(u"Port"_s).toString(), u"5433"_s);
    QCOMPARE(ini.value(u"Name"_s).toString(), u"快递"_s);
    QCOMPARE(ini.value(u"User"_s).toString(), u"clerk"_s);
}

void TestDatabaseSettingsWindow::deskNameHoldsAtOnce_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name"); // the desk's name afterwards
    QTest::newRow("a name") << u" 前台二 "_s << u"前台二"_s;
    QTest::newRow("empty: the host name") << QString() << QSysInfo::machineHostName();
}

// 本机名称 is kept in the desk's own settings and holds from the save on: the desk's name (which
// the log's 计算机名 reads) and, on the server, the name other desks see of this connection.
void TestDatabaseSettingsWindow::deskNameHoldsAtOnce()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QVERIFY(m_settings->write(Desk::settingsKey(), Desk::nameValueName(), u"旧名称"_s));
    Desk::forget();
    {
        DatabaseSettingsWindow window(*m_settings, *m_log);
        QCOMPARE(window.deskNameEdit()->text(), u"旧名称"_s);
        window.show();
        window.fileChoice()->setChecked(true);
        window.deskNameEdit()->setText(typed);
        window.saveButton()->click();
        QCOMPARE(m_dialogs->texts(u"message"_s), QStringList{u"设置已保存，下次启动程序时生效。"_s});
    }
    QCOMPARE(m_settings->read(Desk::settingsKey(), Desk::nameValueName()), typed.trimmed());
    QCOMPARE(DatabaseSettingsWindow(*m_settings, *m_log).deskNameEdit()->text(), typed.trimmed());
    QCOMPARE(Desk::name(), name);
    if (TestServer::chosen()) {
        QSqlQuery own =
            Db::exec(u"select application_name from pg_stat_activity where pid = pg_backend_pid()"_s);
        QVERIFY(own.next());
        QCOMPARE(QUrl::fromPercentEncoding(own.value(0).toString().toLatin1()), name);
    }
}

void TestDatabaseSettingsWindow::testConnectionChecksWhatTheProgramNeeds_data()
{
    QTest::addColumn<QString>("user"); // the rights of the user tested
    QTest::addColumn<bool>("emptyDatabase");
    QTest::addColumn<QString>("said");
    QTest::newRow("reads only") << u"reader"_s << false << u"不能添加、修改、删除"_s;
    QTest::newRow("reads and writes, owns nothing") << u"writer"_s << false << u"连接成功"_s;
    QTest::newRow("may not make the tables") << u"writer"_s << true << u"没有本程序需要的权限"_s;
    QTest::newRow("database of another program") << u"owner"_s << true << u"orders"_s;
}

void TestDatabaseSettingsWindow::testConnectionChecksWhatTheProgramNeeds()
{
    QFETCH(QString, user);
    QFETCH(bool, emptyDatabase);
    QFETCH(QString, said);
    if (!TestServer::chosen())
        QSKIP("needs the tables on the server");
    const Db::ServerAddress server = Db::serverAddress();
    const QString role = u"zt_%1_%2"_s.arg(user).arg(QCoreApplication::applicationPid());
    if (user != u"owner"_s) {
        Db::execStatement(u"DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1') THEN "
                          "CREATE ROLE %1 LOGIN; END IF; END $$"_s.arg(role));
        Db::execStatement(
            user == u"reader"_s
                ? u"GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1"_s.arg(role)
                : u"GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1"_s.arg(role));
        Db::execStatement(u"GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO %1"_s.arg(role));
    }
    Db::ServerAddress tested = server;
    if (user != u"owner"_s)
        tested.user = role;
    const QString empty = emptyDatabase ? TestServer::createDatabase() : QString();
    if (emptyDatabase) {
        QVERIFY(!empty.isEmpty());
        tested.name = empty;
        if (user == u"owner"_s) {
            QSqlDatabase other = QSqlDatabase::addDatabase(u"QPSQL"_s, u"other-program"_s);
            other.setHostName(server.host);
            other.setUserName(server.user);
            other.setDatabaseName(empty);
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec(u"create table orders (id int)"_s));
            other.close();
        }
        QSqlDatabase::removeDatabase(u"other-program"_s);
    }

    {
        DatabaseSettingsWindow window(*m_settings, *m_log);
        window.serverChoice()->setChecked(true);
        window.hostEdit()->setText(tested.host);
        window.nameEdit()->setText(tested.name);
        window.userEdit()->setText(tested.user);
        window.testButton()->click();
    }
    const QString message = m_dialogs->texts(u"message"_s).value(0);
    QVERIFY2(message.contains(said), qPrintable(message));
    QCOMPARE(message.startsWith(u"连接成功"_s), user == u"writer"_s ? !emptyDatabase : user == u"owner"_s);
    if (user == u"writer"_s && !emptyDatabase) {
        // The user who owns none of the tables runs the program: it starts, and saves a record.
        DatabaseSettings::Choice choice;
        choice.server = true;
        choice.address = tested;
        QVERIFY(DatabaseSettings::write(*m_settings, choice));
        Db::close();
        QString failure;
        try {
            DatabaseSettings::open(*m_settings, m_folder->dataFile());
            insertRow(u"kddinfo"_s, {{u"A16"_s, u"张三"_s}});
            storeMark(u"√"_s);
        } catch (const ZtError& error) {
            failure = error.message();
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(scalar(u"select current_user"_s).toString(), role);
        QCOMPARE(scalar(u"select count(*) from kddinfo where A16 = '张三'"_s).toInt(), 1);
        Db::openServer(server);
    }
    if (emptyDatabase) {
        QSqlDatabase check = QSqlDatabase::addDatabase(u"QPSQL"_s, u"table-check"_s);
        check.setHostName(server.host);
        check.setUserName(server.user);
        check.setDatabaseName(empty);
        QVERIFY(check.open());
        QSqlQuery tables(check);
        QVERIFY(tables.exec(u"select count(*) from pg_tables where schemaname = 'public'"_s) &&
                tables.next());
        // 测试连接 changes nothing: what it made to try is gone again.
        QCOMPARE(tables.value(0).toInt(), user == u"owner"_s ? 1 : 0);
        check.close();
        QSqlDatabase::removeDatabase(u"table-check"_s);
        TestServer::dropDatabase(empty);
    }
    if (user != u"owner"_s) {
        Db::execStatement(u"DROP OWNED BY %1"_s.arg(role));
        QCOMPARE(TestServer::runOnServer(u"DROP ROLE IF EXISTS %1"_s.arg(role)), QString());
    }
}

ZT_TEST(TestServerMigration)
ZT_TEST(TestServerBackup)
ZT_TEST(TestDatabaseSettingsWindow)
#include "tst_servertools.moc"
