#include "Clock.h"
#include "Db.h"
#include "Desk.h"
#include "LogWindow.h"
#include "Maintenance.h"
#include "OperationLog.h"
#include "PrintEngine.h"
#include "PrintOutput.h"
#include "TemplateStore.h"

#include "TestSupport.h"

#include <QFileInfo>
#include <QPushButton>
#include <QUrl>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Another desk connected to the same database, named as the program names its connections.
class OtherDesk {
public:
    explicit OtherDesk(const QString& name)
        : m_connection(u"desk "_s + name), m_db(openOtherConnection(m_connection))
    {
        if (Db::onServer()) {
            QSqlQuery named(m_db);
            named.prepare(u"select set_config('application_name', ?, false)"_s);
            named.addBindValue(QString::fromLatin1(QUrl::toPercentEncoding(name)));
            named.exec();
        }
    }
    ~OtherDesk()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
    OtherDesk(const OtherDesk&) = delete;
    OtherDesk& operator=(const OtherDesk&) = delete;

private:
    QString m_connection;
    QSqlDatabase m_db;
};

int count(const QString& table)
{
    return scalar(u"select count(*) from "_s + table).toInt();
}

} // namespace

// Several desks on one server: what one desk clears is every desk's, so the desks connected
// now are named first; a desk whose template was taken away meanwhile says so rather than
// printing blank pages.
class TestDesksOnOneServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { PrintOutput::setPdfFile({}); }
    void clearingNamesTheOtherDesks_data();
    void clearingNamesTheOtherDesks();
    void clearingDataCountsTheTemplatesChanged();
    void vanishedTemplateIsNotPrinted_data();
    void vanishedTemplateIsNotPrinted();
    void olderDatabaseGetsTheNewColumns();
};

void TestDesksOnOneServer::clearingNamesTheOtherDesks_data()
{
    QTest::addColumn<bool>("clearLog"); // else 清空数据
    QTest::addColumn<bool>("answer");
    QTest::newRow("clear data, declined") << false << false;
    QTest::newRow("clear data, confirmed") << false << true;
    QTest::newRow("clear log, declined") << true << false;
    QTest::newRow("clear log, confirmed") << true << true;
}

void TestDesksOnOneServer::clearingNamesTheOtherDesks()
{
    QFETCH(bool, clearLog);
    QFETCH(bool, answer);
    TestFolder folder;
    QVERIFY(folder.isValid());
    RecordingDialogs dialogs;
    TableLog log;
    log.writeLog(u"第一"_s);
    const int setupRows = count(u"setup"_s);
    QVERIFY(setupRows > 0);
    // Before the others connect: a desk alone is asked as it always was (the log not at all).
    QCOMPARE(Db::otherDesks(), QStringList());

    OtherDesk first(u"前台二"_s);
    OtherDesk second(u"packing-1"_s);
    const QStringList others = Db::otherDesks();
    dialogs.answers.enqueue(answer);
    int rowsLeft = 0;
    if (clearLog) {
        LogWindow window;
        window.clearAction()->trigger();
        rowsLeft = count(u"rz"_s);
    } else {
        Maintenance::clearData(nullptr, log);
        rowsLeft = count(u"setup"_s);
    }

    const QStringList asked = dialogs.texts(u"question"_s);
    if (!Db::onServer()) {
        // The data file has no other desks to name: the questions are the old ones.
        QCOMPARE(others, QStringList());
        QCOMPARE(asked, clearLog ? QStringList() : QStringList{u"确实清除所有数据吗？"_s});
        return;
    }
    QCOMPARE(others, (QStringList{u"packing-1"_s, u"前台二"_s}));
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().contains(u"前台二"_s) && asked.first().contains(u"packing-1"_s),
             qPrintable(asked.first()));
    if (clearLog)
        QCOMPARE(rowsLeft, answer ? 0 : 1);
    else
        QCOMPARE(rowsLeft, answer ? 0 : setupRows);
}

void TestDesksOnOneServer::clearingDataCountsTheTemplatesChanged()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    RecordingDialogs dialogs;
    TableLog log;
    const TemplateVersion opened = TemplateStore::version(u"ZT"_s);
    QVERIFY(opened.listed);
    dialogs.answers.enqueue(true);
    Maintenance::clearData(nullptr, log);
    QCOMPARE(count(u"setup"_s), 0);
    // A designer that opened ZT before cannot write it back unasked: the clearing desk is named.
    const TemplateVersion now = TemplateStore::version(u"ZT"_s);
    QVERIFY(!now.sameAs(opened));
    QCOMPARE(now.desk, Desk::name());
    const TemplateStore::SaveResult saved = TemplateStore::save(u"ZT"_s, {}, TemplatePage{}, opened);
    QVERIFY(!saved.saved);
    QCOMPARE(count(u"setup"_s), 0);
}

void TestDesksOnOneServer::vanishedTemplateIsNotPrinted_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("deleted by another desk") << u"delete"_s;
    QTest::newRow("cleared by 清空数据") << u"clear"_s;
}

void TestDesksOnOneServer::vanishedTemplateIsNotPrinted()
{
    QFETCH(QString, how);
    TestFolder folder;
    QVERIFY(folder.isValid());
    RecordingDialogs dialogs;
    const QString pdf = folder.file(u"out.pdf"_s);
    PrintOutput::setPdfFile(pdf);
    // The desk's template menu was built while the template was there; then it goes.
    const QString name = u"示例快递"_s;
    if (how == u"delete"_s)
        Db::exec(u"delete from setup where A01 = ?"_s, {name});
    else
        Db::exec(u"delete from setup"_s);

    const PrintEngine engine(name);
    QStringList texts(22);
    texts[0] = name;
    texts[2] = u"张三"_s;
    const PrintRecords records{1, [&](int) { return texts; }};
    int pagesLogged = 0;
    QString message;
    try {
        engine.printForUser(nullptr, records, false, [&](int) { ++pagesLogged; });
    } catch (const ZtError& error) {
        message = error.message();
    }
    QVERIFY2(message.contains(name) && message.contains(u"已被删除或清空"_s), qPrintable(message));
    QVERIFY(!QFileInfo::exists(pdf));
    QCOMPARE(pagesLogged, 0);
}

void TestDesksOnOneServer::olderDatabaseGetsTheNewColumns()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    Clock::setSource([] { return QDateTime(QDate(2026, 12, 13), QTime(9, 30, 5)); });
    // A database made before the templates had versions and the log its time of day.
    Db::exec(u"insert into rz (A01, A02, A03, A04, A05) values ('2026-12-01', '', '【】', '关于', 'pc')"_s);
    for (const QString& column : {u"A03"_s, u"A04"_s, u"A05"_s})
        Db::execStatement(u"ALTER TABLE kdd DROP COLUMN %1"_s.arg(column));
    Db::execStatement(u"ALTER TABLE rz DROP COLUMN A06"_s);
    const int templates = count(u"kdd"_s);
    if (Db::onServer())
        Db::openServer(Db::serverAddress());
    else
        Db::openFile(folder.dataFile());

    // Every row kept; the new columns empty on the old rows, filled by the new writers.
    QCOMPARE(count(u"kdd"_s), templates);
    QCOMPARE(rows(u"select A04, A06 from rz"_s), (QList<QStringList>{{u"关于"_s, QString()}}));
    const TemplateVersion opened = TemplateStore::version(u"ZT"_s);
    QVERIFY(opened.listed);
    QCOMPARE(opened.number, qint64(0));
    const StoredTemplate zt = TemplateStore::load(u"ZT"_s);
    QList<TemplateElement> elements;
    for (const BuiltInElement& entry : builtInElements()) {
        TemplateElement element = entry.element;
        if (element.isStored() && zt.rows.contains(element.name))
            applyRow(element, zt.rows.value(element.name));
        elements << element;
    }
    QVERIFY(TemplateStore::save(u"ZT"_s, elements, zt.openedPage(), opened).saved);
    QCOMPARE(rows(u"select A03, A05 from kdd where A01 = 'ZT'"_s),
             (QList<QStringList>{{u"1"_s, u"2026-12-13 09:30:05"_s}}));
    OperationLog::write(u"日志查询"_s);
    QCOMPARE(scalar(u"select A06 from rz where A04 = '日志查询'"_s).toString(), u"09:30:05"_s);
    Clock::setSource({});
}

ZT_TEST(TestDesksOnOneServer)
#include "tst_desks.moc"
