#include "DataGrid.h"
#include "Db.h"
#include "OperationLog.h"
#include "TestSupport.h"

#include <QSet>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

// A long list is read as the view reaches its rows, on either engine: the first screen comes
// without reading the rest, and reading on gives every row once, in the select's order.
class TestGridPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void longListReadAsReached();
    void listsReadOnWhileAnotherDeskWrites_data();
    void listsReadOnWhileAnotherDeskWrites();
};

void TestGridPages::longListReadAsReached()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    constexpr int kRows = 2500;
    {
        Db::Transaction transaction;
        for (int row = 1; row <= kRows; ++row)
            insertRow(u"rz"_s, {{u"A04"_s, u"第%1行"_s.arg(row)}});
        transaction.commit();
    }
    DataGrid grid;
    grid.setColumns({{u"A04"_s, u"操作内容"_s}});
    grid.resize(400, 300);
    grid.open(OperationLog::listStatement());
    QVERIFY(grid.gridModel()->rowCount() < kRows);
    QVERIFY(grid.gridModel()->canFetchMore());
    QCOMPARE(grid.currentText(u"A04"_s), u"第2500行"_s);

    QCOMPARE(grid.rowCount(), kRows);
    QStringList expected;
    QStringList shown;
    for (int row = 0; row < kRows; ++row) {
        expected << u"第%1行"_s.arg(kRows - row);
        shown << grid.text(row, u"A04"_s);
    }
    QCOMPARE(shown, expected);
    QVERIFY(!grid.gridModel()->canFetchMore());
    // The titles hold whichever way the rows are read.
    QCOMPARE(
        grid.gridModel()->headerData(grid.gridModel()->fields().indexOf(u"A04"_s), Qt::Horizontal).toString(),
        u"操作内容"_s);
}

void TestGridPages::listsReadOnWhileAnotherDeskWrites_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("select");
    QTest::newRow("the log, newest first") << u"rz"_s << OperationLog::listStatement();
    QTest::newRow("an address book, by code") << u"khda"_s << u"Select * from khda order by A01"_s;
    QTest::newRow("a lookup, without an order") << u"khda"_s << u"Select * from khda where A02 like '%'"_s;
}

// Rows another workstation stores or deletes between two pages never make a row show twice
// or one that is still there go missing.
void TestGridPages::listsReadOnWhileAnotherDeskWrites()
{
    QFETCH(QString, table);
    QFETCH(QString, select);
    TestFolder folder;
    QVERIFY(folder.isValid());
    constexpr int kRows = 1500;
    // The codes sort as the rows are stored, but for a few without a code, which the server
    // lists after the others and the data file before them.
    const auto code = [](int row) {
        return row % 500 == 7 ? QVariant() : QVariant(u"k%1"_s.arg(row, 5, 10, QChar(u'0')));
    };
    {
        Db::Transaction transaction;
        for (int row = 1; row <= kRows; ++row) {
            insertRow(table, table == u"rz"_s
                                 ? QVariantMap{{u"A04"_s, u"第%1行"_s.arg(row)}}
                                 : QVariantMap{{u"A01"_s, code(row)}, {u"A02"_s, u"名%1"_s.arg(row)}});
        }
        transaction.commit();
    }
    QSet<int> stored;
    for (const QStringList& row : rows(u"select A00 from %1"_s.arg(table)))
        stored.insert(row.value(0).toInt());
    QCOMPARE(stored.size(), kRows);
    DataGrid grid;
    grid.resize(400, 300);
    grid.open(select);
    const int firstPage = grid.gridModel()->rowCount();
    QVERIFY(firstPage < kRows);
    // Of the rows read: the first two; of those not read yet: two more.
    QSet<int> read;
    for (int row = 0; row < firstPage; ++row)
        read.insert(grid.text(row, u"A00"_s).toInt());
    const QList<int> readRows{grid.text(0, u"A00"_s).toInt(), grid.text(1, u"A00"_s).toInt()};
    QList<int> unreadRows = QList<int>(stored.cbegin(), stored.cend());
    unreadRows.removeIf([&read](int serial) { return read.contains(serial); });
    std::sort(unreadRows.begin(), unreadRows.end());
    unreadRows = unreadRows.mid(unreadRows.size() / 2, 2);
    {
        QSqlDatabase other = openOtherConnection(u"other desk"_s);
        QVERIFY(other.isOpen());
        QSqlQuery statement(other);
        for (int row : readRows + unreadRows)
            QVERIFY(statement.exec(u"delete from %1 where A00 = %2"_s.arg(table).arg(row)));
        const QString columns = table == u"rz"_s ? u"A04"_s : u"A02"_s;
        for (int row = kRows + 1; row <= kRows + 3; ++row)
            QVERIFY(statement.exec(u"insert into %1(%2) values('new%3')"_s.arg(table, columns).arg(row)));
    }
    QSqlDatabase::removeDatabase(u"other desk"_s);

    QList<int> listed;
    for (int row = 0; row < grid.rowCount(); ++row)
        listed << grid.text(row, u"A00"_s).toInt();
    const QSet<int> once(listed.cbegin(), listed.cend());
    QCOMPARE(once.size(), listed.size());
    for (int serial : std::as_const(stored)) {
        if (!unreadRows.contains(serial) && !readRows.contains(serial))
            QVERIFY2(once.contains(serial), qPrintable(QString::number(serial)));
    }
    // Rows deleted before they were reached are not shown on the server; the data file shows
    // the list as it stood when opened.
    for (int serial : std::as_const(unreadRows))
        QCOMPARE(once.contains(serial), !Db::onServer());
}

ZT_TEST(TestGridPages)
#include "tst_gridpages.moc"
