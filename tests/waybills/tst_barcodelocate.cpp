#include "BarcodeLocate.h"
#include "DataGrid.h"
#include "EntryFixture.h"

#include <QAction>

using namespace Qt::StringLiterals;

class TestBarcodeLocate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void locate_data();
    void locate();
    void emptyListAsksNothing();
};

void TestBarcodeLocate::locate_data()
{
    QTest::addColumn<QString>("answer"); // a null text answers Cancel
    QTest::addColumn<QString>("found");  // the barcode of the record made current
    // The list, newest first: 701, 788, 555, (empty), AB9, 7%1 and the current record is 555.
    QTest::newRow("7 finds the first of two") << u"7"_s << u"701"_s;
    QTest::newRow("78") << u"78"_s << u"788"_s;
    QTest::newRow("5") << u"5"_s << u"555"_s;
    QTest::newRow("9 finds nothing, current stays") << u"9"_s << u"555"_s;
    QTest::newRow("answer trimmed") << u"  78 "_s << u"788"_s;
    QTest::newRow("a whole barcode") << u"701"_s << u"701"_s;
    QTest::newRow("longer than any barcode") << u"7011"_s << u"555"_s;
    QTest::newRow("letters without regard to case") << u"ab"_s << u"AB9"_s;
    QTest::newRow("percent is no pattern") << u"7%"_s << u"7%1"_s;
    QTest::newRow("underscore is no pattern") << u"7_"_s << u"555"_s;
    QTest::newRow("empty answer finds the empty barcode") << u""_s << u""_s;
    QTest::newRow("cancel finds the empty barcode") << QString() << u""_s;
}

void TestBarcodeLocate::locate()
{
    QFETCH(QString, answer);
    QFETCH(QString, found);
    EntryFixture f;
    for (const QString& barcode : {u"7%1"_s, u"AB9"_s, u""_s, u"555"_s, u"788"_s, u"701"_s})
        seedRecord({{u"A19"_s, barcode}});
    QVERIFY(f.open());
    DataGrid* grid = f.form->grid();
    grid->setCurrentRow(2);
    f.dialogs.inputs.enqueue(answer);

    f.form->locateAction()->trigger();
    QCOMPARE(f.dialogs.calls.size(), 1);
    QCOMPARE(f.dialogs.calls[0].kind, u"input"_s);
    QCOMPARE(f.dialogs.calls[0].caption, u"定位查询"_s);
    QCOMPARE(f.dialogs.calls[0].text, u"请输入要查询的条型码:       "_s);
    QCOMPARE(grid->currentText(u"A19"_s), found);
}

void TestBarcodeLocate::emptyListAsksNothing()
{
    EntryFixture f;
    QVERIFY(f.open());
    f.form->locateAction()->trigger();
    QCOMPARE(f.dialogs.calls.size(), 0);
    // A list that was never opened is no different.
    DataGrid closed;
    BarcodeLocate::locate(nullptr, closed);
    QCOMPARE(f.dialogs.calls.size(), 0);
}

ZT_TEST(TestBarcodeLocate)
#include "tst_barcodelocate.moc"
