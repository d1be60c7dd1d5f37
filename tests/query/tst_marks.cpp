/*
 * Drives the query window through QueryFixture to check the row marks. Each test seeds dated
 * records, opens the window and presses the query button. It then marks or unmarks rows with the
 * four mark buttons or a double click. It compares the A20 text the grid shows with the marks
 * stored in the table, and checks that the current row and the scroll position stay put. Marks are
 * listed newest first, so grid row 0 holds the highest serial.
 */
#include "DataGrid.h"
#include "QueryFixture.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlError>

using namespace Qt::StringLiterals;

namespace {

// The marks the grid shows, top to bottom.
QStringList shownMarks(DataGrid* grid)
{
    QStringList marks;
    // Reads the A20 text of every row the grid currently reports, so the list has rowCount entries
    // in display order.
    for (int row = 0; row < grid->rowCount(); ++row)
        marks << grid->text(row, u"A20"_s);
    return marks;
}

QPushButton* markButton(WaybillQueryWindow* form, const QString& caption)
{
    // Only the four mark buttons are searched; the first whose caption equals the text is
    // returned, and nullptr comes back when none matches.
    for (QPushButton* button : {form->markCurrentButton(), form->unmarkCurrentButton(), form->markAllButton(),
                                form->unmarkAllButton()}) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

void doubleClickRow(DataGrid* grid, int row)
{
    // The logical column shown at visual position 0, so the click lands in the leftmost column
    // whatever order the header shows the columns in.
    const int shown = grid->horizontalHeader()->logicalIndex(0);
    const QRect cell = grid->visualRect(grid->gridModel()->index(row, shown));
    // visualRect is in viewport coordinates, which is what the click is sent to, so the centre of
    // the cell is hit.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Three records of this month (serials 1 to 3) and the window showing them after "查询";
// nullptr when the window did not open.
DataGrid* queryThreeRecords(QueryFixture& f)
{
    seedDated(1, u"一"_s, QDate(2026, 12, 1));
    seedDated(2, u"二"_s, QDate(2026, 12, 2));
    seedDated(3, u"三"_s, QDate(2026, 12, 3));
    if (!f.open())
        return nullptr;
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    return f.form->grid();
}

} // namespace

// The selection marks: the four mark buttons and the double click, written to the table and
// shown by the grid at once.
class TestMarks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void markOperations_data();
    void markOperations();
    void doubleClickTwiceRestoresTheMark();
    void nothingToMarkWithoutResult_data();
    void nothingToMarkWithoutResult();
    void markingKeepsTheRowsOnScreen();
    void recordStoredMeanwhileMovesNothing_data();
    void recordStoredMeanwhileMovesNothing();
};

void TestMarks::markOperations_data()
{
    QTest::addColumn<QStringList>("before"); // the three rows' marks, newest first
    QTest::addColumn<QString>("operation");  // a button's caption, or "双击" for a double click
    QTest::addColumn<int>("row");            // the current row
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("currentAfter");

    // The mark every marked row is expected to end with; blanks-only text counts as unmarked, and
    // any other text, such as x, counts as marked.
    const QString m = u"√"_s;
    QTest::newRow("unmark current") << QStringList{m, m, m} << u"当前取消"_s << 1 << QStringList{m, u""_s, m}
                                    << 1;
    QTest::newRow("mark current") << QStringList{u""_s, u""_s, u""_s} << u"当前选中"_s << 2
                                  << QStringList{u""_s, u""_s, m} << 2;
    QTest::newRow("mark current over other text")
        << QStringList{u"x"_s, u""_s, u""_s} << u"当前选中"_s << 0 << QStringList{m, u""_s, u""_s} << 0;
    QTest::newRow("unmark all") << QStringList{m, u""_s, u"x"_s} << u"全部取消"_s << 0
                                << QStringList{u""_s, u""_s, u""_s} << 0;
    // Mark all rewrites every row, including one that already holds the mark and one that holds
    // only blanks.
    QTest::newRow("mark all") << QStringList{u""_s, u"  "_s, m} << u"全部选中"_s << 1 << QStringList{m, m, m}
                              << 1;
    // A double click toggles: a row counted as marked is cleared to empty text, and any other row
    // gets the mark, as the rows below show for blanks and for other text.
    QTest::newRow("double click clears a mark")
        << QStringList{m, m, m} << u"双击"_s << 1 << QStringList{m, u""_s, m} << 1;
    QTest::newRow("double click marks an empty one")
        << QStringList{u""_s, u""_s, u""_s} << u"双击"_s << 2 << QStringList{u""_s, u""_s, m} << 2;
    QTest::newRow("double click: blanks only count as unmarked")
        << QStringList{u"  "_s, u""_s, u""_s} << u"双击"_s << 0 << QStringList{m, u""_s, u""_s} << 0;
    QTest::newRow("double click: other text counts as marked")
        << QStringList{u"x"_s, m, m} << u"双击"_s << 0 << QStringList{u""_s, m, m} << 0;
}

void TestMarks::markOperations()
{
    QFETCH(QStringList, before);
    QFETCH(QString, operation);
    QFETCH(int, row);
    QFETCH(QStringList, after);
    QFETCH(int, currentAfter);
    QueryFixture f;
    // Three records of this month and one of last month, outside the result.
    seedDated(4, u"上月"_s, QDate(2026, 11, 3));
    DataGrid* grid = queryThreeRecords(f);
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 3);
    for (int index = 0; index < 3; ++index)
        storeMark(before[index], 3 - index);
    // Serial 4 lies outside the result; its mark must come through untouched, which the
    // storedMarks comparison checks.
    storeMark(u"old"_s, 4);
    // The marks were stored after the query, so the grid rereads them before the operation acts on
    // what it shows.
    grid->refresh();
    grid->setCurrentRow(row);

    if (operation == u"双击"_s)
        doubleClickRow(grid, row);
    else
        QTest::mouseClick(markButton(f.form.get(), operation), Qt::LeftButton);

    QCOMPARE(shownMarks(grid), after);
    // storedMarks lists serial 4 first, newest first, followed by the three rows in grid order.
    QCOMPARE(storedMarks(), QStringList{u"old"_s} + after);
    QCOMPARE(grid->currentRow(), currentAfter);
    // Marking neither raises a dialog nor writes to the log.
    QCOMPARE(f.dialogs.calls.size(), 0);
    QVERIFY(f.log.written.isEmpty());
}

void TestMarks::doubleClickTwiceRestoresTheMark()
{
    QueryFixture f;
    seedDated(1, u"一"_s, QDate(2026, 12, 1));
    seedDated(2, u"二"_s, QDate(2026, 12, 2));
    QVERIFY(f.open());
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    DataGrid* grid = f.form->grid();
    // The query marks every record it finds, so both rows start with the mark; row 1 is serial 1,
    // the older one.
    doubleClickRow(grid, 1);
    QCOMPARE(storedMarks(), (QStringList{u"√"_s, u""_s}));
    doubleClickRow(grid, 1);
    QCOMPARE(storedMarks(), (QStringList{u"√"_s, u"√"_s}));
    QCOMPARE(shownMarks(grid), (QStringList{u"√"_s, u"√"_s}));
}

void TestMarks::nothingToMarkWithoutResult_data()
{
    QTest::addColumn<bool>("queried"); // a query finding nothing, or none at all
    QTest::newRow("before any query") << false;
    QTest::newRow("empty result") << true;
}

void TestMarks::nothingToMarkWithoutResult()
{
    QFETCH(bool, queried);
    QueryFixture f;
    // Dated in another year, so a query with the default days of this month finds nothing.
    seedDated(1, u"去年"_s, QDate(2025, 12, 1));
    storeMark(u"x"_s);
    QVERIFY(f.open());
    if (queried) {
        QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
        // Stored again after the query, so the comparison below measures only what the buttons and
        // the double click write, whatever the query did to the mark.
        storeMark(u"x"_s);
    }
    for (QPushButton* button : {f.form->markCurrentButton(), f.form->unmarkCurrentButton(),
                                f.form->markAllButton(), f.form->unmarkAllButton()})
        QTest::mouseClick(button, Qt::LeftButton);
    // Double-clicks a point in the empty viewport, where no row is shown.
    QTest::mouseDClick(f.form->grid()->viewport(), Qt::LeftButton, {}, QPoint(30, 30));

    QCOMPARE(storedMarks(), QStringList{u"x"_s});
    QCOMPARE(f.dialogs.calls.size(), 0);
}

void TestMarks::markingKeepsTheRowsOnScreen()
{
    QueryFixture f;
    {
        Db::Transaction transaction;
        // Day 1 plus serial mod 10 spreads the 300 records over December 1 to 10, and one
        // transaction keeps the seeding to a single commit.
        for (int serial = 1; serial <= 300; ++serial)
            seedDated(serial, u"收货%1"_s.arg(serial), QDate(2026, 12, 1 + serial % 10));
        transaction.commit();
    }
    QVERIFY(f.open());
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    DataGrid* grid = f.form->grid();
    // Going to row 280 first and then back to 150 leaves the view scrolled; the check below makes
    // sure it is, so the scroll comparisons mean something.
    grid->setCurrentRow(280);
    grid->setCurrentRow(150);
    const int scrolled = grid->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);

    QTest::mouseClick(f.form->unmarkCurrentButton(), Qt::LeftButton);
    QCOMPARE(grid->currentRow(), 150);
    QCOMPARE(grid->currentText(u"A20"_s), QString());
    QCOMPARE(grid->verticalScrollBar()->value(), scrolled);

    // Rows not read from the result yet show the new mark when they come.
    QTest::mouseClick(f.form->markAllButton(), Qt::LeftButton);
    QCOMPARE(grid->currentRow(), 150);
    QCOMPARE(grid->verticalScrollBar()->value(), scrolled);
    // 300 entries: rows not yet read when mark all was clicked must show the mark too.
    QCOMPARE(shownMarks(grid), QStringList(300, u"√"_s));
    QCOMPARE(storedMarks(), QStringList(300, u"√"_s));
}

void TestMarks::recordStoredMeanwhileMovesNothing_data()
{
    QTest::addColumn<QString>("operation"); // a button's caption, or "双击" for a double click
    QTest::addColumn<QStringList>("after"); // the marks of the three rows shown, newest first
    const QString m = u"√"_s;
    QTest::newRow("double click") << u"双击"_s << QStringList{m, u""_s, m};
    QTest::newRow("unmark current") << u"当前取消"_s << QStringList{m, u""_s, m};
    QTest::newRow("unmark all") << u"全部取消"_s << QStringList{u""_s, u""_s, u""_s};
}

void TestMarks::recordStoredMeanwhileMovesNothing()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, after);
    QueryFixture f;
    DataGrid* grid = queryThreeRecords(f);
    QVERIFY(grid);
    grid->setCurrentRow(1);
    // Row 1 is serial 2, because the rows run from serial 3 down to 1.
    QCOMPARE(grid->currentText(u"A00"_s), u"2"_s);

    // Another program stores a record the same criteria find, newer than every row shown.
    {
        // A separate connection acts as the other program. The scope ends the query and the
        // database handle before removeDatabase drops the connection.
        QSqlDatabase other = openOtherConnection(u"other program"_s);
        QVERIFY(other.isOpen());
        QSqlQuery insert(other);
        QVERIFY(
            insert.prepare(u"insert into kddinfo(A00, A16, A09, A19, A12) values(4, '四', '发货单位', '4', "
                           "'2026-12-04')"_s));
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }
    QSqlDatabase::removeDatabase(u"other program"_s);

    if (operation == u"双击"_s)
        doubleClickRow(grid, 1);
    else
        QTest::mouseClick(markButton(f.form.get(), operation), Qt::LeftButton);

    // The current row still holds serial 2, so the grid has not taken in serial 4 or shifted its
    // rows.
    QCOMPARE(grid->currentRow(), 1);
    QCOMPARE(grid->currentText(u"A00"_s), u"2"_s);
    QCOMPARE(shownMarks(grid), after);
    // The new record keeps its absent mark; the ones shown hold what the grid shows.
    QCOMPARE(storedMarks(), QStringList{QString()} + after);
    // The NULL check runs only on the data file, not on the server.
    if (!Db::onServer())
        QCOMPARE(scalar(u"select A20 is null from kddinfo where A00=4"_s).toInt(), 1);
    QCOMPARE(f.dialogs.calls.size(), 0);
}

ZT_TEST(TestMarks)
#include "tst_marks.moc"
