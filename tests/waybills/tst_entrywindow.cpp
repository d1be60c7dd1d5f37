#include "AddressLookup.h"
#include "DataGrid.h"
#include "EntryFixture.h"
#include "GoodsMemory.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Every input column, and the ones Fetch fills (all but the barcode).
const QStringList kInputs{u"A16"_s, u"A01"_s, u"A03"_s, u"A04"_s, u"A02"_s, u"A17"_s,
                          u"A11"_s, u"B1"_s,  u"B2"_s,  u"B3"_s,  u"A09"_s, u"A05"_s,
                          u"A07"_s, u"A08"_s, u"A06"_s, u"A18"_s, u"A10"_s, u"A19"_s};
const QStringList kReceiverCleared{u"A16"_s, u"A01"_s, u"A03"_s, u"A04"_s, u"A02"_s,
                                   u"A17"_s, u"B1"_s,  u"B2"_s,  u"B3"_s};

void press(int key)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
}

QWidget* focused()
{
    return QApplication::focusWidget();
}

int recordCount()
{
    return scalar(u"select count(*) from kddinfo"_s).toInt();
}

// The stored columns of the records, newest first.
QList<QStringList> records(const QStringList& columns)
{
    return rows(u"select "_s + columns.join(u',') + u" from kddinfo order by A00 desc"_s);
}

void seedTwoCustomers()
{
    seedCustomer({u"C01"_s, u"张三"_s, u"ZS"_s, QString(), u"北京市海淀区"_s, u" 010-1 "_s, u"13800000001"_s,
                  u"张先生"_s, u"100080"_s, u"中国"_s, u"北京"_s, u" 账号1 "_s});
    seedCustomer({u"C02"_s, u"李四"_s, u"LS"_s, QString(), u"上海市"_s, u"021-2"_s, u"13800000002"_s,
                  u"李女士"_s, u"200000"_s, u"中国"_s, u"上海"_s, u"账号2"_s});
}

void seedTwoSenderUnits()
{
    // The codes sort the other way round: the default sender is the oldest unit, not the first
    // by code.
    seedSenderUnit({u"B02"_s, u" 老单位 "_s, u"LDW"_s, QString(), u" 老地址 "_s, u"010-9"_s, u"13900000009"_s,
                    u"老王"_s, u"100001"_s, u"王"_s});
    seedSenderUnit({u"A01"_s, u"新单位"_s, u"XDW"_s, QString(), u"新地址"_s, u"020-8"_s, u"13900000008"_s,
                    u"小陈"_s, u"510000"_s, u"陈"_s});
}

// The customer or sender-unit columns a pick copies, by the input they go to.
QMap<QString, QString> pickFills(bool customers)
{
    if (customers) {
        return {{u"A16"_s, u"A02"_s}, {u"A01"_s, u"A05"_s}, {u"A03"_s, u"A06"_s},
                {u"A04"_s, u"A07"_s}, {u"A02"_s, u"A08"_s}, {u"A17"_s, u"A09"_s},
                {u"B1"_s, u"B1"_s},   {u"B2"_s, u"B2"_s},   {u"B3"_s, u"B3"_s}};
    }
    return {{u"A09"_s, u"A02"_s}, {u"A05"_s, u"A05"_s}, {u"A07"_s, u"A06"_s}, {u"A08"_s, u"A07"_s},
            {u"A06"_s, u"A08"_s}, {u"A18"_s, u"A09"_s}, {u"A10"_s, u"A10"_s}};
}

} // namespace

class TestEntryWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opening_data();
    void opening();
    void keyboardRoad();
    void tabOrder();
    void enterMovesOn_data();
    void enterMovesOn();
    void buttonsTakeEnterOnlyWhenFocused();
    void saveWithEveryInputEmpty();
    void awkwardInputIsStoredAsTypedAndFetchedBack_data();
    void awkwardInputIsStoredAsTypedAndFetchedBack();
    void fetchThenSaveMakesADatedCopy();
    void fetchOnAnEmptyListEmptiesTheInputs();
    void pastedLineFillsTheReceiverWhenAgreed_data();
    void pastedLineFillsTheReceiverWhenAgreed();
    void deleteTheCurrentRecord_data();
    void deleteTheCurrentRecord();
    void deleteOnAnEmptyListDoesNothing_data();
    void deleteOnAnEmptyListDoesNothing();
    void lookupPick_data();
    void lookupPick();
    void lookupWithoutEntries_data();
    void lookupWithoutEntries();
    void lookupHiddenByItsEdits_data();
    void lookupHiddenByItsEdits();
    void nameLabelsOpenTheBooks_data();
    void nameLabelsOpenTheBooks();
};

void TestEntryWindow::opening_data()
{
    QTest::addColumn<bool>("units");
    QTest::newRow("oldest sender unit prefilled") << true;
    QTest::newRow("empty sender book") << false;
}

void TestEntryWindow::opening()
{
    QFETCH(bool, units);
    EntryFixture f;
    if (units)
        seedTwoSenderUnits();
    seedRecord({{u"A16"_s, u"第一"_s}});
    seedRecord({{u"A16"_s, u"第二"_s}});
    QVERIFY(f.open());

    QCOMPARE(f.form->windowTitle(), u"快递单信息"_s);
    QCOMPARE(f.form->size(), QSize(766, 504));
    QCOMPARE(focused(), f.form->edit(u"A16"_s));
    const QMap<QString, QString> sender{{u"A09"_s, u"老单位"_s}, {u"A05"_s, u"老地址"_s},
                                        {u"A07"_s, u"010-9"_s},  {u"A08"_s, u"13900000009"_s},
                                        {u"A06"_s, u"老王"_s},   {u"A18"_s, u"100001"_s},
                                        {u"A10"_s, u"王"_s}};
    for (auto it = sender.cbegin(); it != sender.cend(); ++it)
        QCOMPARE(f.form->edit(it.key())->text(), units ? it.value() : QString());

    DataGrid* grid = f.form->grid();
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->currentText(u"A16"_s), u"第二"_s);
    QCOMPARE(grid->text(1, u"A16"_s), u"第一"_s);
    QCOMPARE(f.form->customerLookup()->panel()->geometry(), QRect(64, 107, 321, 140));
    QCOMPARE(f.form->senderUnitLookup()->panel()->geometry(), QRect(402, 107, 321, 140));
    QVERIFY(!f.form->customerLookup()->panel()->isVisible());
    QVERIFY(!f.form->previewBox()->isChecked());
}

void TestEntryWindow::keyboardRoad()
{
    EntryFixture f;
    setToday(QDate(2024, 3, 5));
    seedTwoCustomers();
    seedTwoSenderUnits();
    GoodsMemory::remember(u"文件"_s);
    QVERIFY(f.open());
    f.form->edit(u"A19"_s)->setText(u"SF1001"_s);
    QCOMPARE(f.form->edit(u"A11"_s)->text(), u"文件"_s);

    press(Qt::Key_Space);
    DataGrid* list = f.form->customerLookup()->grid();
    QVERIFY(f.form->customerLookup()->panel()->isVisible());
    QCOMPARE(list->rowCount(), 2);
    press(Qt::Key_Down);
    QCOMPARE(list->currentRow(), 1);
    const QString name = list->currentText(u"A02"_s);
    const QString mobile = list->currentText(u"A07"_s);

    press(Qt::Key_Return);
    QCOMPARE(f.form->edit(u"A16"_s)->text(), name);
    QCOMPARE(f.form->edit(u"A04"_s)->text(), mobile);
    QCOMPARE(focused(), f.form->edit(u"A11"_s));
    press(Qt::Key_Return);
    QCOMPARE(focused(), f.form->saveButton());
    press(Qt::Key_Return);

    QCOMPARE(records({u"A16"_s, u"A04"_s, u"A11"_s, u"A09"_s, u"A19"_s, u"A12"_s}),
             (QList<QStringList>{{name, mobile, u"文件"_s, u"老单位"_s, u"SF1001"_s, u"2024-03-05"_s}}));
    for (const QString& column : kReceiverCleared)
        QVERIFY2(f.form->edit(column)->text().isEmpty(), qPrintable(column));
    QCOMPARE(f.form->edit(u"A11"_s)->text(), u"文件"_s);
    QCOMPARE(f.form->edit(u"A09"_s)->text(), u"老单位"_s);
    QCOMPARE(f.form->edit(u"A19"_s)->text(), u"SF1001"_s);
    QCOMPARE(f.form->grid()->currentText(u"A16"_s), name);
    QCOMPARE(f.dialogs.calls.size(), 0);
}

void TestEntryWindow::tabOrder()
{
    EntryFixture f;
    QVERIFY(f.open());
    QList<QWidget*> expected;
    for (const QString& column : kInputs.mid(1))
        expected << f.form->edit(column);
    expected << f.form->saveButton() << f.form->exitButton() << f.form->grid() << f.form->previewBox()
             << f.form->printButton() << f.form->edit(u"A16"_s);
    for (QWidget* next : std::as_const(expected)) {
        press(Qt::Key_Tab);
        QCOMPARE(focused(), next);
    }
}

void TestEntryWindow::enterMovesOn_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("senderName");
    QTest::addColumn<QString>("to"); // an input column, or "save"

    QTest::newRow("receiver address") << u"A01"_s << u"单位"_s << u"A03"_s;
    QTest::newRow("reverse-charge account to the sender") << u"B3"_s << u"单位"_s << u"A09"_s;
    QTest::newRow("signature") << u"A10"_s << u"单位"_s << u"A19"_s;
    QTest::newRow("barcode to save") << u"A19"_s << u"单位"_s << u"save"_s;
    QTest::newRow("goods with a sender") << u"A11"_s << u"单位"_s << u"save"_s;
    QTest::newRow("goods with blanks for a sender") << u"A11"_s << u"   "_s << u"A09"_s;
}

void TestEntryWindow::enterMovesOn()
{
    QFETCH(QString, from);
    QFETCH(QString, senderName);
    QFETCH(QString, to);
    EntryFixture f;
    QVERIFY(f.open());
    f.form->edit(u"A09"_s)->setText(senderName);
    QTest::mouseClick(f.form->edit(from), Qt::LeftButton);
    QCOMPARE(focused(), f.form->edit(from));

    press(Qt::Key_Return);
    QCOMPARE(focused(), to == u"save"_s ? static_cast<QWidget*>(f.form->saveButton()) : f.form->edit(to));
    QCOMPARE(recordCount(), 0);
}

void TestEntryWindow::buttonsTakeEnterOnlyWhenFocused()
{
    EntryFixture f;
    QVERIFY(f.open());
    // Enter on the list or the check box presses no button.
    for (QWidget* widget : std::initializer_list<QWidget*>{f.form->grid(), f.form->previewBox()}) {
        widget->setFocus();
        press(Qt::Key_Return);
        QCOMPARE(recordCount(), 0);
        QVERIFY(f.form->isVisible());
    }
    QVERIFY(!f.form->previewBox()->isChecked());

    f.form->saveButton()->setFocus();
    press(Qt::Key_Space);
    QCOMPARE(recordCount(), 1);
    press(Qt::Key_Return);
    QCOMPARE(recordCount(), 2);
    f.form->exitButton()->setFocus();
    press(Qt::Key_Return);
    QVERIFY(!f.form->isVisible());
}

void TestEntryWindow::saveWithEveryInputEmpty()
{
    EntryFixture f;
    setToday(QDate(2024, 3, 5));
    QVERIFY(f.open());
    QTest::mouseClick(f.form->saveButton(), Qt::LeftButton);

    QStringList columns;
    for (int column = 1; column <= 19; ++column)
        columns << u"A%1"_s.arg(column, 2, 10, QChar(u'0'));
    columns << u"B1"_s << u"B2"_s << u"B3"_s;
    QStringList expected(columns.size(), QString());
    expected[11] = u"2024-03-05"_s;
    expected[12] = u"2024"_s;
    expected[13] = u"03"_s;
    expected[14] = u"05"_s;
    QCOMPARE(records(columns), QList<QStringList>{expected});
    // Empty inputs are empty texts, and the query window's mark starts without a value.
    QCOMPARE(scalar(u"select count(*) from kddinfo where A01 is null or A19 is null or B3 is null"_s).toInt(),
             0);
    QVERIFY(scalar(u"select A20 from kddinfo"_s).isNull());
}

void TestEntryWindow::awkwardInputIsStoredAsTypedAndFetchedBack_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("single quotes") << u"O'Brien's"_s << u"O'Brien's"_s;
    QTest::newRow("a statement in a value")
        << u"x'); delete from kddinfo; --"_s << u"x'); delete from kddinfo; --"_s;
    QTest::newRow("like wildcards") << u"50%_off"_s << u"50%_off"_s;
    QTest::newRow("double quotes and backslash") << u"\"a\\b\""_s << u"\"a\\b\""_s;
    QTest::newRow("blanks around, kept inside") << u"  中 文  "_s << u"中 文"_s;
    QTest::newRow("very long") << QString(4000, u'长') << QString(4000, u'长');
    QTest::newRow("blanks only") << u"   "_s << QString();
}

void TestEntryWindow::awkwardInputIsStoredAsTypedAndFetchedBack()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    EntryFixture f;
    seedRecord({{u"A16"_s, u"旧记录"_s}});
    QVERIFY(f.open());
    for (const QString& column : kInputs)
        f.form->edit(column)->setText(typed);
    QTest::mouseClick(f.form->saveButton(), Qt::LeftButton);

    QCOMPARE(recordCount(), 2);
    const QStringList saved = records(kInputs).value(0);
    QCOMPARE(saved, QStringList(kInputs.size(), stored));

    for (const QString& column : kInputs)
        f.form->edit(column)->setText(u"别的"_s);
    f.form->grid()->setFocus();
    f.form->fetchAction()->trigger();
    for (const QString& column : kInputs) {
        const QString expected = column == u"A19"_s ? u"别的"_s : stored;
        QVERIFY2(f.form->edit(column)->text() == expected, qPrintable(column));
    }
    QCOMPARE(f.dialogs.calls.size(), 0);
}

void TestEntryWindow::fetchThenSaveMakesADatedCopy()
{
    EntryFixture f;
    QMap<QString, QString> old;
    for (const QString& column : kInputs)
        old.insert(column, column + u" 值"_s);
    old.insert(u"A12"_s, u"2024-03-04"_s);
    old.insert(u"A13"_s, u"2024"_s);
    old.insert(u"A14"_s, u"03"_s);
    old.insert(u"A15"_s, u"04"_s);
    old.insert(u"A19"_s, u"OLD1"_s);
    seedRecord(old);
    setToday(QDate(2024, 3, 5));
    QVERIFY(f.open());
    f.form->edit(u"A19"_s)->setText(u"NEW2"_s);

    f.form->grid()->setFocus();
    f.form->fetchAction()->trigger();
    QCOMPARE(f.form->edit(u"A19"_s)->text(), u"NEW2"_s);
    QCOMPARE(f.form->edit(u"A16"_s)->text(), u"A16 值"_s);
    // Filling the names outside the edits opens no lookup.
    QVERIFY(!f.form->customerLookup()->panel()->isVisible());
    QVERIFY(!f.form->senderUnitLookup()->panel()->isVisible());
    QTest::mouseClick(f.form->saveButton(), Qt::LeftButton);

    QStringList columns = kInputs;
    columns << u"A12"_s << u"A13"_s << u"A14"_s << u"A15"_s;
    const QList<QStringList> stored = records(columns);
    QCOMPARE(stored.size(), 2);
    QStringList copy = stored[1];
    copy[kInputs.indexOf(u"A19"_s)] = u"NEW2"_s;
    copy[18] = u"2024-03-05"_s;
    copy[21] = u"05"_s;
    QCOMPARE(stored[0], copy);
    QCOMPARE(stored[1].value(18), u"2024-03-04"_s);
}

void TestEntryWindow::fetchOnAnEmptyListEmptiesTheInputs()
{
    EntryFixture f;
    QVERIFY(f.open());
    for (const QString& column : kInputs)
        f.form->edit(column)->setText(u"x"_s);
    f.form->fetchAction()->trigger();
    for (const QString& column : kInputs)
        QCOMPARE(f.form->edit(column)->text(), column == u"A19"_s ? u"x"_s : QString());
}

void TestEntryWindow::deleteTheCurrentRecord_data()
{
    QTest::addColumn<bool>("fetch");
    QTest::newRow("delete") << false;
    QTest::newRow("fetch and delete") << true;
}

void TestEntryWindow::deleteTheCurrentRecord()
{
    QFETCH(bool, fetch);
    EntryFixture f;
    for (const QString& name : {u"一"_s, u"二"_s, u"三"_s})
        seedRecord({{u"A16"_s, name}});
    QVERIFY(f.open());
    f.form->grid()->setCurrentRow(1);
    (fetch ? f.form->fetchAndDeleteAction() : f.form->deleteAction())->trigger();

    QCOMPARE(records({u"A16"_s}), (QList<QStringList>{{u"三"_s}, {u"一"_s}}));
    QCOMPARE(f.form->grid()->currentRow(), 0);
    QCOMPARE(f.form->edit(u"A16"_s)->text(), fetch ? u"二"_s : QString());
    QCOMPARE(f.dialogs.calls.size(), 0);
}

void TestEntryWindow::deleteOnAnEmptyListDoesNothing_data()
{
    QTest::addColumn<bool>("fetch");
    QTest::newRow("delete") << false;
    QTest::newRow("fetch and delete") << true;
}

void TestEntryWindow::deleteOnAnEmptyListDoesNothing()
{
    QFETCH(bool, fetch);
    EntryFixture f;
    QVERIFY(f.open());
    f.form->edit(u"A19"_s)->setText(u"条码"_s);
    (fetch ? f.form->fetchAndDeleteAction() : f.form->deleteAction())->trigger();
    QCOMPARE(f.dialogs.calls.size(), 0);
    QCOMPARE(f.form->edit(u"A19"_s)->text(), u"条码"_s);
    QVERIFY(f.form->grid()->isOpen());
}

void TestEntryWindow::lookupPick_data()
{
    QTest::addColumn<bool>("customers");
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("customer, Enter") << true << false;
    QTest::newRow("customer, double click") << true << true;
    QTest::newRow("sender unit, Enter") << false << false;
    QTest::newRow("sender unit, double click") << false << true;
}

void TestEntryWindow::lookupPick()
{
    QFETCH(bool, customers);
    QFETCH(bool, doubleClick);
    EntryFixture f;
    seedTwoCustomers();
    seedTwoSenderUnits();
    QVERIFY(f.open());
    AddressLookup* lookup = customers ? f.form->customerLookup() : f.form->senderUnitLookup();
    QLineEdit* name = lookup->nameEdit();
    QCOMPARE(name, f.form->edit(customers ? u"A16"_s : u"A09"_s));

    // Entering the edit empties it (the default sender's name too); the other inputs stay.
    QTest::mouseClick(name, Qt::LeftButton);
    QCOMPARE(name->text(), QString());
    QCOMPARE(f.form->edit(u"A05"_s)->text(), u"老地址"_s);

    press(Qt::Key_Space);
    QVERIFY(lookup->panel()->isVisible());
    QCOMPARE(lookup->grid()->rowCount(), 2);
    press(Qt::Key_Down);
    QCOMPARE(lookup->grid()->currentRow(), 1);
    const QMap<QString, QString> fills = pickFills(customers);
    QMap<QString, QString> expected;
    for (auto it = fills.cbegin(); it != fills.cend(); ++it)
        expected.insert(it.key(), lookup->grid()->currentText(it.value()).trimmed());

    if (doubleClick) {
        DataGrid* list = lookup->grid();
        const QRect cell = list->visualRect(list->gridModel()->index(1, list->currentIndex().column()));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        press(Qt::Key_Return);
    }

    QVERIFY(!lookup->panel()->isVisible());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(f.form->edit(it.key())->text(), it.value());
    QCOMPARE(focused(), customers ? static_cast<QWidget*>(f.form->edit(u"A11"_s)) : f.form->saveButton());
    // A customer's codes are never copied, and the other side is left alone.
    QCOMPARE(f.form->edit(customers ? u"A09"_s : u"A16"_s)->text(), customers ? u"老单位"_s : QString());
}

void TestEntryWindow::lookupWithoutEntries_data()
{
    QTest::addColumn<bool>("customers");
    QTest::addColumn<QString>("typed");
    QTest::newRow("customer lookup never opened") << true << QString();
    QTest::newRow("customer lookup found nothing") << true << u"qqq"_s;
    QTest::newRow("sender lookup never opened") << false << QString();
    QTest::newRow("sender lookup found nothing") << false << u"qqq"_s;
}

void TestEntryWindow::lookupWithoutEntries()
{
    QFETCH(bool, customers);
    QFETCH(QString, typed);
    EntryFixture f;
    seedTwoCustomers();
    seedTwoSenderUnits();
    QVERIFY(f.open());
    AddressLookup* lookup = customers ? f.form->customerLookup() : f.form->senderUnitLookup();
    QLineEdit* address = f.form->edit(customers ? u"A01"_s : u"A05"_s);
    address->setText(u"原地址"_s);

    QTest::mouseClick(lookup->nameEdit(), Qt::LeftButton);
    QTest::keyClicks(lookup->nameEdit(), typed);
    QCOMPARE(lookup->panel()->isVisible(), !typed.isEmpty());
    press(Qt::Key_Return);

    QVERIFY(!lookup->panel()->isVisible());
    QCOMPARE(focused(), address);
    QCOMPARE(address->text(), u"原地址"_s);
    QCOMPARE(lookup->nameEdit()->text(), typed);
}

void TestEntryWindow::lookupHiddenByItsEdits_data()
{
    QTest::addColumn<bool>("customers");
    QTest::addColumn<QString>("hiding");
    QTest::newRow("receiver address") << true << u"A01"_s;
    QTest::newRow("receiver mobile") << true << u"A04"_s;
    QTest::newRow("sender address") << false << u"A05"_s;
    QTest::newRow("sender mobile") << false << u"A08"_s;
}

void TestEntryWindow::lookupHiddenByItsEdits()
{
    QFETCH(bool, customers);
    QFETCH(QString, hiding);
    EntryFixture f;
    seedTwoCustomers();
    seedTwoSenderUnits();
    QVERIFY(f.open());
    AddressLookup* lookup = customers ? f.form->customerLookup() : f.form->senderUnitLookup();
    QTest::mouseClick(lookup->nameEdit(), Qt::LeftButton);
    press(Qt::Key_Space);
    QVERIFY(lookup->panel()->isVisible());
    // The panel covers the inputs below the name; the keyboard still reaches them.
    f.form->edit(hiding)->setFocus(Qt::TabFocusReason);
    QVERIFY(!lookup->panel()->isVisible());
}

void TestEntryWindow::nameLabelsOpenTheBooks_data()
{
    QTest::addColumn<bool>("customers");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("logged");
    QTest::newRow("receiver name label") << true << u"CustomerBookWindow"_s << u"客户档案"_s;
    QTest::newRow("sender name label") << false << u"SenderBookWindow"_s << u"单位档案"_s;
}

void TestEntryWindow::nameLabelsOpenTheBooks()
{
    QFETCH(bool, customers);
    QFETCH(QString, window);
    QFETCH(QString, logged);
    EntryFixture f;
    QVERIFY(f.open());
    QString opened;
    QStringList logBefore;
    whenModal([&](QWidget* modal) {
        opened = modal->objectName();
        logBefore = logTexts();
        modal->close();
    });
    QTest::mouseDClick(customers ? f.form->receiverNameLabel() : f.form->senderNameLabel(), Qt::LeftButton);
    QCOMPARE(opened, window);
    QCOMPARE(logBefore, QStringList());
    QCOMPARE(logTexts(), QStringList{logged});
}

void TestEntryWindow::pastedLineFillsTheReceiverWhenAgreed_data()
{
    QTest::addColumn<bool>("agreed");
    QTest::newRow("agreed") << true;
    QTest::newRow("declined") << false;
}

void TestEntryWindow::pastedLineFillsTheReceiverWhenAgreed()
{
    QFETCH(bool, agreed);
    EntryFixture f;
    QVERIFY(f.open());
    f.form->edit(u"A03"_s)->setText(u"0571-1234567"_s);
    QGuiApplication::clipboard()->setText(
        u"收货人：张三，手机：138-0013-8000，广东 深圳 南山区 科技园路1号"_s);
    f.dialogs.answers.enqueue(agreed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    // What was understood is shown before anything changes (the shortcut presses the button as
    // a click shown on screen, a moment later).
    QTRY_COMPARE(f.dialogs.texts(u"question"_s).size(), 1);
    QVERIFY2(f.dialogs.texts(u"question"_s).first().contains(u"姓名：张三\n手机：13800138000"_s),
             qPrintable(f.dialogs.texts(u"question"_s).first()));
    const QStringList columns{u"A16"_s, u"A04"_s, u"A01"_s, u"B2"_s, u"A03"_s};
    const QStringList filled{u"张三"_s, u"13800138000"_s, u"广东省深圳市南山区科技园路1号"_s, u"广东省"_s,
                             u"0571-1234567"_s};
    for (qsizetype index = 0; index < columns.size(); ++index)
        QCOMPARE(f.form->edit(columns.at(index))->text(),
                 agreed || index == columns.size() - 1 ? filled.at(index) : QString());
}

ZT_TEST(TestEntryWindow)
#include "tst_entrywindow.moc"
