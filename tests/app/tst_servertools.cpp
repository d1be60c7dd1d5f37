#include "DatabaseSettings.h"
#include "DatabaseSettingsWindow.h"
#include "Db.h"
#include "Maintenance.h"
#include "ServerMigration.h"
#include "SettingsStore.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlRecord>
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
    QVERIFY2(summary.contains(u"跳过 1 条(服务器上已有相同的记录)"_s), qPrintable(summary));
    QCOMPARE(scalar(u"select count(*) from kdd where lower(A01) = 'zt'"_s).toInt(), 1);
    QCOMPARE(scalar(u"select count(*) from setup"_s).toInt(),
             rowsOf(source.db(), u"select count(*) from setup"_s).value(0).value(0).toInt());
    QCOMPARE(scalar(u"select count(*) from kddinfo where A01 = ?"_s, {texts[0]}).toInt(), 1);
    // The second record moved to a new serial; the server's own kept its place.
    QCOMPARE(scalar(u"select A01 from kddinfo where A00 = 2"_s).toString(), u"服务器上的另一条记录"_s);
    QCOMPARE(scalar(u"select count(*) from kddinfo where A01 = ?"_s, {texts[1]}).toInt(), 1);
    QVERIFY(DatabaseSettings::read(settings).server);
    QCOMPARE(m_log->written, QStringList{u"迁移到服务器"_s});

    // A second run finds everything there already.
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
    QCOMPARE(again, counts);
}

// 数据备份 on the server: a data file holding the server's rows.
class TestServerBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void backupHoldsTheServersRows_data();
    void backupHoldsTheServersRows();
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
}

void TestDatabaseSettingsWindow::everyInputHasItsLabelAndName()
{
    DatabaseSettingsWindow window(*m_settings, *m_log);
    QList<QWidget*> inputs{window.hostEdit(), window.portBox(), window.nameEdit(), window.userEdit()};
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

ZT_TEST(TestServerMigration)
ZT_TEST(TestServerBackup)
ZT_TEST(TestDatabaseSettingsWindow)
#include "tst_servertools.moc"
