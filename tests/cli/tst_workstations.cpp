#include "AddressBookStore.h"
#include "Db.h"
#include "Desk.h"
#include "OperationLog.h"
#include "ProgramFolder.h"
#include "QueryStore.h"
#include "SettingsStore.h"
#include "TemplateStore.h"
#include "TestSupport.h"
#include "WaybillStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QSqlError>
#include <QTemporaryDir>
#include <QtTest>

#include <future>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Runs statements as a second workstation on a connection of its own in another thread, in one
// transaction that stays open for holdMs after the statements ran (as a save that takes a
// moment). ready is set once the statements ran, before the commit.
std::thread otherWorkstation(const QStringList& statements, int holdMs, std::promise<QString>& ready)
{
    const QSqlDatabase shared = Db::connection();
    const QString driver = shared.driverName();
    const QString host = shared.hostName();
    const QString database = shared.databaseName();
    const QString user = shared.userName();
    return std::thread([=, &ready] {
        const QString name = u"other workstation"_s;
        QString error;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
            db.setHostName(host);
            db.setDatabaseName(database);
            db.setUserName(user);
            if (!db.open() || !db.transaction()) {
                ready.set_value(db.lastError().text());
                return;
            }
            QSqlQuery query(db);
            for (const QString& statement : statements) {
                if (!query.exec(statement)) {
                    error = query.lastError().text();
                    break;
                }
            }
            ready.set_value(error);
            QThread::msleep(holdMs);
            if (error.isEmpty())
                db.commit();
            else
                db.rollback();
            query = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    });
}

// Runs one statement as a third workstation on a connection of its own in another thread,
// after waiting delayMs: took is set to the milliseconds the statement and its commit took, or
// to -1 when it failed.
std::thread timedWorkstation(const QString& statement, int delayMs, std::promise<qint64>& took)
{
    const QSqlDatabase shared = Db::connection();
    const QString driver = shared.driverName();
    const QString host = shared.hostName();
    const QString database = shared.databaseName();
    const QString user = shared.userName();
    return std::thread([=, &took] {
        const QString name = u"timed workstation"_s;
        qint64 result = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
            db.setHostName(host);
            db.setDatabaseName(database);
            db.setUserName(user);
            if (db.open()) {
                QThread::msleep(delayMs);
                QElapsedTimer clock;
                clock.start();
                QSqlQuery query(db);
                if (db.transaction() && query.exec(statement) && db.commit())
                    result = clock.elapsed();
                query = QSqlQuery();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
        took.set_value(result);
    });
}

// Makes the process another workstation: the workstation name follows the program folder.
class OtherProgramFolder {
public:
    OtherProgramFolder() : m_previous(qgetenv(ProgramFolder::kOverrideVariable))
    {
        qputenv(ProgramFolder::kOverrideVariable, QDir(m_dir.path()).absolutePath().toUtf8());
    }
    ~OtherProgramFolder() { qputenv(ProgramFolder::kOverrideVariable, m_previous); }
    OtherProgramFolder(const OtherProgramFolder&) = delete;
    OtherProgramFolder& operator=(const OtherProgramFolder&) = delete;

private:
    QByteArray m_previous;
    QTemporaryDir m_dir;
};

QStringList markedSerials()
{
    QueryCriteria all;
    all.startDate = QDate(2000, 1, 1);
    all.endDate = QDate(2099, 12, 31);
    all.serialFrom = u"0"_s;
    all.serialTo = u"100000"_s;
    const BoundStatement select = QueryStore::storedSelect(all, true);
    QStringList serials;
    for (const QStringList& row : rows(u"select A00 from ("_s + select.sql + u") marked"_s, select.values))
        serials << row.value(0);
    return serials;
}

} // namespace

// What several workstations sharing one server database must not do to each other: take each
// other's marks, store a code twice, mix two saves of one template, lose a command to a
// dropped connection. The log tells which computer wrote each row, on both engines.
class TestWorkstations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void logRowsNameTheComputer();
    void deskIdIsMadeOnceAndKept();
    void deskWithUnwritableSettingsKeepsOneId();
    void marksAreEachWorkstationsOwn();
    void queryAndSavesDoNotWaitForEachOther();
    void sameCodeOrNameAtOnceStoresOne_data();
    void sameCodeOrNameAtOnceStoresOne();
    void templateSaveOverAnotherDesksChange_data();
    void templateSaveOverAnotherDesksChange();
    void droppedConnectionComesBackForTheNextCommand();
};

void TestWorkstations::logRowsNameTheComputer()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    // The host name until the desk is given a name of its own in its settings.
    OperationLog::write(u"数据备份"_s, u"管理员"_s, u"张"_s);
    QVERIFY(SettingsStore().write(Desk::settingsKey(), Desk::nameValueName(), u"  前台二号 "_s));
    Desk::forget();
    OperationLog::write(u"关于"_s, u"操作员"_s, u"前台二号"_s);
    QCOMPARE(rows(u"select A04, A05, A03 from rz order by A00"_s),
             (QList<QStringList>{{u"数据备份"_s, Db::hostName(), u"【管理员】张"_s},
                                 {u"关于"_s, u"前台二号"_s, u"【操作员】前台二号"_s}}));
    QVERIFY(!Db::hostName().isEmpty());
}

void TestWorkstations::deskIdIsMadeOnceAndKept()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    const QString first = Db::workstation();
    QVERIFY(first.size() >= 32);
    QCOMPARE(SettingsStore().read(Desk::settingsKey(), Desk::idValueName()), first);
    // The next start reads it back: the desk keeps its marks.
    Desk::forget();
    QCOMPARE(Db::workstation(), first);

    // A clone of this computer made from a disk image taken before the program first ran there:
    // same host name, same folder, same user, the same settings but for the id. Another desk.
    {
        QSettings image(SettingsStore().fileName(), QSettings::IniFormat);
        image.remove(u"Software/Quorvel/Desk/DeskId"_s);
    }
    Desk::forget();
    const QString clone = Db::workstation();
    QVERIFY(clone != first);
    Desk::forget();
    QCOMPARE(Db::workstation(), clone);
}

void TestWorkstations::deskWithUnwritableSettingsKeepsOneId()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    Desk::forget();
    // A folder in the settings file's place: nothing can be kept, the id is still steady.
    if (makeSettingsUnwritable().isEmpty())
        QSKIP("the settings file cannot be made unwritable here");
    const QString id = Db::workstation();
    QVERIFY(!id.isEmpty());
    Desk::forget();
    QCOMPARE(Db::workstation(), id);
    QCOMPARE(Desk::name(), Db::hostName());
}

void TestWorkstations::marksAreEachWorkstationsOwn()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    if (!Db::onServer())
        QSKIP("the data file serves one workstation; its marks are column A20");
    // Records as the entry window stores them: empty texts, not absent ones.
    const auto seed = [](int serial) {
        insertRow(u"kddinfo"_s, {{u"A00"_s, serial},
                                 {u"A12"_s, u"2026-12-0%1"_s.arg(serial)},
                                 {u"A09"_s, u""_s},
                                 {u"A16"_s, u""_s},
                                 {u"A19"_s, u""_s}});
    };
    for (int serial = 1; serial <= 3; ++serial)
        seed(serial);
    QueryCriteria all;
    all.startDate = QDate(2026, 12, 1);
    all.endDate = QDate(2026, 12, 31);
    all.serialFrom = u"0"_s;
    all.serialTo = u"100"_s;
    const QString first = Db::workstation();
    QVERIFY(QueryStore::prepareForQuery(all));
    QueryStore::setMarks({2}, false);
    QString second;
    {
        OtherProgramFolder other;
        second = Db::workstation();
        // The second desk queries after the first unmarked: its query marks all for itself only.
        QVERIFY(QueryStore::prepareForQuery(all));
        QueryStore::setMarks({3}, false);
        QCOMPARE(markedSerials(), (QStringList{u"2"_s, u"1"_s}));
    }
    QVERIFY(first != second);
    QCOMPARE(markedSerials(), (QStringList{u"3"_s, u"1"_s}));
    // A record stored since this desk's query is not marked for it.
    seed(4);
    QCOMPARE(markedSerials(), (QStringList{u"3"_s, u"1"_s}));
}

void TestWorkstations::queryAndSavesDoNotWaitForEachOther()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    if (!Db::onServer())
        QSKIP("the data file has one writer at a time");
    insertRow(u"kddinfo"_s, {{u"A00"_s, 3},
                             {u"A12"_s, u"2026-12-03"_s},
                             {u"A09"_s, u""_s},
                             {u"A16"_s, u""_s},
                             {u"A19"_s, u""_s}});
    // One desk is importing: record 2 (its serial drawn before record 3's) stays uncommitted
    // for a second and a half.
    std::promise<QString> importing;
    std::thread import = otherWorkstation({u"insert into kddinfo (A00, A12, A09, A16, A19) "
                                           "values (2, '2026-12-02', '', '', '')"_s},
                                          1500, importing);
    const QString importError = importing.get_future().get();
    // A third desk saves a record a moment after this one starts its query.
    std::promise<qint64> saving;
    std::thread save = timedWorkstation(u"insert into kddinfo (A00, A12, A09, A16, A19) "
                                        "values (5, '2026-12-05', '', '', '')"_s,
                                        20, saving);
    QStringList shown;
    qint64 queryMs = 0;
    try {
        QElapsedTimer clock;
        clock.start();
        QueryCriteria all;
        all.startDate = QDate(2026, 12, 1);
        all.endDate = QDate(2026, 12, 31);
        all.serialFrom = u"0"_s;
        all.serialTo = u"100"_s;
        const qint64 bound = QueryStore::prepareForQuery(all).value();
        const BoundStatement select = QueryStore::select(all, bound);
        for (const QStringList& row :
             rows(u"select A00, A20 from ("_s + select.sql + u") shown"_s, select.values))
            shown << row.join(u' ');
        queryMs = clock.elapsed();
    } catch (...) {
        save.join();
        import.join();
        throw;
    }
    const qint64 saveMs = saving.get_future().get();
    save.join();
    import.join();
    QVERIFY2(importError.isEmpty(), qPrintable(importError));
    QVERIFY(saveMs >= 0);
    QVERIFY2(saveMs < 500, qPrintable(u"the save waited %1 ms"_s.arg(saveMs)));
    // The query waited for nobody: the import's record was not there yet when it ran.
    QVERIFY2(queryMs < 500, qPrintable(u"the query took %1 ms"_s.arg(queryMs)));
    QVERIFY(shown.startsWith(u"3 √"_s) || shown.value(1) == u"3 √"_s);
    QVERIFY(!shown.contains(u"2 √"_s));
}

void TestWorkstations::sameCodeOrNameAtOnceStoresOne_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<AddressBookStore::SaveOutcome>("outcome");
    QTest::newRow("same code") << u"k1"_s << u"乙"_s << AddressBookStore::SaveOutcome::DuplicateCode;
    QTest::newRow("same name") << u"K2"_s << u"甲"_s << AddressBookStore::SaveOutcome::DuplicateName;
}

void TestWorkstations::sameCodeOrNameAtOnceStoresOne()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(AddressBookStore::SaveOutcome, outcome);
    TestFolder folder;
    QVERIFY(folder.isValid());
    if (!Db::onServer())
        QSKIP("the data file has one writer at a time and keeps its check before the insert");
    // The other desk has inserted K1 甲 and not committed yet: this desk's check cannot see it,
    // its insert waits for the other's commit and is then refused.
    std::promise<QString> ready;
    std::thread other = otherWorkstation({u"insert into khda (A01, A02) values ('K1', '甲')"_s}, 300, ready);
    const QString error = ready.get_future().get();
    AddressBookStore::SaveOutcome saved = AddressBookStore::SaveOutcome::Saved;
    try {
        saved = AddressBookStore::save(addressBook(AddressBookKind::Customers),
                                       {{u"A01"_s, code}, {u"A02"_s, name}});
    } catch (...) {
        other.join();
        throw;
    }
    other.join();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(saved, outcome);
    QCOMPARE(rows(u"select A01, A02 from khda"_s), (QList<QStringList>{{u"K1"_s, u"甲"_s}}));
}

void TestWorkstations::templateSaveOverAnotherDesksChange_data()
{
    QTest::addColumn<bool>("checked"); // saved with the version it opened, as the designer saves
    QTest::newRow("the designer's save is refused") << true;
    QTest::newRow("an overwrite wins whole") << false;
}

void TestWorkstations::templateSaveOverAnotherDesksChange()
{
    QFETCH(bool, checked);
    TestFolder folder;
    QVERIFY(folder.isValid());
    TemplateStore::create(u"T"_s, QString());
    const StoredTemplate before = TemplateStore::load(u"T"_s);
    QVERIFY(before.version.listed);
    QList<TemplateElement> elements;
    for (const BuiltInElement& entry : builtInElements()) {
        if (entry.element.isStored())
            elements << entry.element;
    }
    for (TemplateElement& element : elements)
        element.left += 40;
    const std::optional<TemplateVersion> opened =
        checked ? std::optional<TemplateVersion>(before.version) : std::nullopt;

    // The data file has one writer at a time: the other desk's save is over before this one.
    // On the server it is half-way (its two rows written, not committed) when this one starts.
    const QStringList otherSave{
        u"update kdd set A03=coalesce(A03,0)+1, A04='前台二', A05='2026-12-13 10:00:00' where A01='T'"_s,
        u"delete from setup where A01 = 'T'"_s,
        u"insert into setup (A01, A02, A04) values ('T', 'suiMemo1', 1)"_s,
        u"insert into setup (A01, A02, A04) values ('T', 'other', 1)"_s};
    TemplateStore::SaveResult result;
    if (Db::onServer()) {
        std::promise<QString> ready;
        std::thread other = otherWorkstation(
            QStringList{u"select pg_advisory_xact_lock(hashtext(lower('T')))"_s} + otherSave, 300, ready);
        const QString error = ready.get_future().get();
        try {
            result = TemplateStore::save(u"T"_s, elements, before.openedPage(), opened);
        } catch (...) {
            other.join();
            throw;
        }
        other.join();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    } else {
        for (const QString& statement : otherSave)
            Db::execStatement(statement);
        result = TemplateStore::save(u"T"_s, elements, before.openedPage(), opened);
    }

    QCOMPARE(result.saved, !checked);
    // One save whole, never rows of both.
    const int rowsOfT = scalar(u"select count(*) from setup where A01 = 'T'"_s).toInt();
    const int othersRows = scalar(u"select count(*) from setup where A01 = 'T' and A02 = 'other'"_s).toInt();
    if (checked) {
        QCOMPARE(rowsOfT, 2);
        QCOMPARE(othersRows, 1);
        // The refusal names the desk that saved and when, for the designer's question.
        QCOMPARE(result.current.desk, u"前台二"_s);
        QCOMPARE(result.current.time, u"2026-12-13 10:00:00"_s);
        QCOMPARE(result.current.number, before.version.number + 1);
    } else {
        QCOMPARE(rowsOfT, int(elements.size()));
        QCOMPARE(othersRows, 0);
        const StoredTemplate after = TemplateStore::load(u"T"_s);
        QCOMPARE(after.rows.value(u"suiMemo1"_s).left, before.rows.value(u"suiMemo1"_s).left + 40);
        QCOMPARE(after.version.number, before.version.number + 2);
        QCOMPARE(after.version.desk, Desk::name());
    }
}

void TestWorkstations::droppedConnectionComesBackForTheNextCommand()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    if (!Db::onServer())
        QSKIP("the data file is reopened after a failure; see the data file tests");
    RecordingDialogs dialogs;
    // The server ends this connection, as a restart of the server does.
    const QString backend = scalar(u"select pg_backend_pid()"_s).toString();
    {
        QSqlDatabase other = openOtherConnection(u"administrator"_s);
        QSqlQuery end(other);
        QVERIFY(end.exec(u"select pg_terminate_backend(%1)"_s.arg(backend.toInt())));
        end = QSqlQuery();
        other.close();
    }
    QSqlDatabase::removeDatabase(u"administrator"_s);

    const bool ran = guarded(nullptr, [] {
        WaybillStore::insert({{u"A16"_s, u"王五"_s}}, QDate(2026, 12, 13));
    });
    QVERIFY(ran);
    QCOMPARE(dialogs.calls.size(), 0);
    QCOMPARE(rows(u"select A16, A12 from kddinfo"_s), (QList<QStringList>{{u"王五"_s, u"2026-12-13"_s}}));
    QVERIFY(scalar(u"select pg_backend_pid()"_s).toString() != backend);
}

ZT_TEST(TestWorkstations)
#include "tst_workstations.moc"
