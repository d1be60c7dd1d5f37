#include "DataGrid.h"
#include "Db.h"
#include "OperationLog.h"
#include "TestSupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// A long list is read as the view reaches its rows, on either engine: the first screen comes
// without reading the rest, and reading on gives every row once, in the select's order.
class TestGridPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void longListReadAsReached();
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

ZT_TEST(TestGridPages)
#include "tst_gridpages.moc"
