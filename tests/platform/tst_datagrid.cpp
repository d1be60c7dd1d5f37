#include "DataGrid.h"
#include "Db.h"

#include "TestSupport.h"

#include <QFile>
#include <QHeaderView>
#include <QSqlError>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// A list whose later rows cannot be read says so; it never passes for a shorter list.
class TestDataGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void unreadableRowsAreReported();

private:
    QTemporaryDir m_dir;
};

void TestDataGrid::init()
{
    // 3,000 rows of about 300 bytes fill a few hundred leaf pages in serial order.
    const QString path = m_dir.filePath(u"list.db"_s);
    QFile::remove(path);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"fill"_s);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery fill(db);
        QVERIFY(fill.exec(u"create table t (a integer primary key, b text)"_s));
        QVERIFY(db.transaction());
        QVERIFY(fill.prepare(u"insert into t (b) values (?)"_s));
        for (int row = 0; row < 3000; ++row) {
            fill.addBindValue(QString(300, QChar(u'a' + row % 26)));
            QVERIFY(fill.exec());
        }
        QVERIFY(db.commit());
        fill = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"fill"_s);

    // Garbage over one leaf page well past the rows a list fetches first.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek((file.size() / 4096) * 4096 * 3 / 4));
    file.write(QByteArray(4096, '\x5a'));
    file.close();

    QSqlDatabase db = Db::connection();
    db.setDatabaseName(path);
    QVERIFY(db.open());
}

void TestDataGrid::cleanup()
{
    Db::close();
}

void TestDataGrid::unreadableRowsAreReported()
{
    RecordingDialogs dialogs;
    DataGrid grid;
    grid.open(u"select * from t order by a"_s);
    QVERIFY(!grid.isEmpty());

    // Counting the rows for a command raises the error to the command's error box.
    QVERIFY(!guarded(nullptr, [&] { grid.rowCount(); }));
    QCOMPARE(dialogs.count(u"error"_s), 1);
    QVERIFY2(dialogs.texts(u"error"_s).first().startsWith(u"列表没有读完"_s),
             qPrintable(dialogs.texts(u"error"_s).first()));
    QVERIFY(dialogs.texts(u"error"_s).first().contains(u"数据文件已损坏"_s));

    // The view fetching rows as it scrolls shows the error once, however often it asks.
    grid.open(u"select * from t order by a"_s);
    dialogs.calls.clear();
    for (int ask = 0; ask < 30; ++ask)
        grid.gridModel()->fetchMore();
    QCOMPARE(dialogs.count(u"error"_s), 1);
    QVERIFY(dialogs.texts(u"error"_s).first().startsWith(u"列表没有读完"_s));
}

ZT_TEST(TestDataGrid)

// The row numbers down the left edge of a list show whole, however many rows it holds.
class TestGridRowNumbers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowNumbersShowWhole_data();
    void rowNumbersShowWhole();
};

void TestGridRowNumbers::rowNumbersShowWhole_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("9 rows") << 9;
    QTest::newRow("12 rows") << 12;
    QTest::newRow("150 rows") << 150;
}

void TestGridRowNumbers::rowNumbersShowWhole()
{
    QFETCH(int, rows);
    TestFolder folder;
    QVERIFY(folder.isValid());
    for (int row = 0; row < rows; ++row)
        insertRow(u"khda"_s, {{u"A01"_s, u"K%1"_s.arg(row)}, {u"A02"_s, u"客户%1"_s.arg(row)}});
    DataGrid grid;
    grid.resize(400, 300);
    grid.open(u"select * from khda order by A00"_s);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    QHeaderView* numbers = grid.verticalHeader();
    const QString last = QString::number(rows);
    QTRY_VERIFY2(numbers->width() >= numbers->fontMetrics().horizontalAdvance(last) + 4,
                 qPrintable(u"%1 px for %2"_s.arg(numbers->width()).arg(last)));
    QVERIFY(numbers->width() >= 12);
}

ZT_TEST(TestGridRowNumbers)
#include "tst_datagrid.moc"
