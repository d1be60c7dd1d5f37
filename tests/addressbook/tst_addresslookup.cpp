#include "AddressLookup.h"

#include "DataGrid.h"
#include "Db.h"
#include "TestSupport.h"

#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Counts the arrow keys that reach the name edit after the lookup has seen them.
class ArrowCounter : public QObject {
public:
    int arrows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            arrows += key == Qt::Key_Up || key == Qt::Key_Down;
        }
        return false;
    }
};

// A window like the waybill entry window around one lookup: the name edit between another
// input and the party's inputs, a goods edit and a save button.
class Host : public QWidget {
public:
    enum class Pick { Entry, Query };

    Host(AddressBookKind kind, Pick pick)
    {
        auto* layout = new QVBoxLayout(this);
        auto add = [&](const QString& column, const QString& spoken) {
            auto* edit = new QLineEdit(this);
            edit->setAccessibleName(spoken);
            layout->addWidget(edit);
            inputs.insert(column, edit);
            return edit;
        };
        before = add(u"before"_s, u"前一项"_s);
        name = add(u"A02"_s, u"名称"_s);
        name->installEventFilter(&counter); // before the lookup's own filter, so it runs after it
        add(u"A05"_s, u"地址"_s);
        add(u"A06"_s, u"电话"_s);
        add(u"A07"_s, u"手机"_s);
        add(u"A08"_s, u"联系人"_s);
        add(u"A09"_s, u"邮编"_s);
        const bool customers = kind == AddressBookKind::Customers;
        for (const QString& column :
             customers ? QStringList{u"B1"_s, u"B2"_s, u"B3"_s} : QStringList{u"A10"_s})
            add(column, column);
        goods = add(u"goods"_s, u"物品"_s);
        save = new QPushButton(u"保存(&O)"_s, this);
        layout->addWidget(save);
        resize(766, 504);

        lookup = std::make_unique<AddressLookup>(
            kind, name, this, customers ? AddressLookup::kCustomerPlace : AddressLookup::kSenderUnitPlace);
        if (pick == Pick::Entry) {
            QList<AddressLookup::Fill> fills;
            for (auto it = inputs.cbegin(); it != inputs.cend(); ++it) {
                if (it.key().startsWith(u'A') || it.key().startsWith(u'B'))
                    fills << AddressLookup::Fill{it.key(), it.value()};
            }
            lookup->setFills(fills);
            lookup->setPickFocus(customers ? static_cast<QWidget*>(goods) : save, inputs[u"A05"_s]);
            lookup->hideWhenFocused(inputs[u"A05"_s]);
            lookup->hideWhenFocused(inputs[u"A07"_s]);
        }
    }

    QString text(const QString& column) const { return inputs.value(column)->text(); }

    ArrowCounter counter;
    QMap<QString, QLineEdit*> inputs;
    QLineEdit* before = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* goods = nullptr;
    QPushButton* save = nullptr;
    std::unique_ptr<AddressLookup> lookup;
};

std::unique_ptr<Host> openHost(AddressBookKind kind, Host::Pick pick = Host::Pick::Entry)
{
    auto host = std::make_unique<Host>(kind, pick);
    host->show();
    if (!QTest::qWaitForWindowActive(host.get()))
        return nullptr;
    // The clerk arrives in the name edit from the input before it.
    host->before->setFocus();
    QTest::keyClick(host->before, Qt::Key_Tab);
    return host;
}

void seedCustomer(const QString& code, const QString& name, const QString& pinyin, const QString& address,
                  const QString& mobile)
{
    Db::exec(u"insert into khda(A01,A02,A03,A04,A05,A06,A07,A08,A09,B1,B2,B3) "
             "values(?,?,?,'',?,' 010-1 ',?,'联系人','100000','中国','省',' 账号 ')"_s,
             {code, name, pinyin, address, mobile});
}

void seedCustomers()
{
    seedCustomer(u"C01"_s, u"张三"_s, u"ZS"_s, u"北京市海淀区"_s, u"13800000001"_s);
    seedCustomer(u"C02"_s, u"李四"_s, u"LS"_s, u"上海市"_s, u"13800000002"_s);
    // A clerk who uses names as codes: searching for 张三 lists this one first.
    seedCustomer(u"张三丰"_s, u"张三丰"_s, u"ZSF"_s, u"武当山"_s, u"13800000003"_s);
}

} // namespace

class TestAddressLookup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void spaceListsTheWholeBookAndEnterTakesTheHighlightedEntry();
    void arrowsMoveTheHighlightAndReachTheEdit();
    void pickCopiesTheChosenEntryThoughTheNameSearchesAgain();
    void enterWithoutEntriesCopiesNothing_data();
    void enterWithoutEntriesCopiesNothing();
    void onlyTypingSearches();
    void doubleClickPicks();
    void otherInputsHideThePanel();
    void queryWindowPickCopiesOnlyTheName();
    void senderUnitLookup();
};

void TestAddressLookup::spaceListsTheWholeBookAndEnterTakesTheHighlightedEntry()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    seedCustomers();
    auto host = openHost(AddressBookKind::Customers);
    QVERIFY(host);
    QFrame* panel = host->lookup->panel();
    DataGrid* grid = host->lookup->grid();
    QVERIFY(!panel->isVisible());

    QTest::keyClick(host->name, Qt::Key_Space);
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->geometry(), QRect(64, 107, 321, 140));
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->currentRow(), 0);
    const QString first = grid->currentText(u"A02"_s);

    QTest::keyClick(host->name, Qt::Key_Return);
    QVERIFY(!panel->isVisible());
    QCOMPARE(host->name->text(), first);
    QCOMPARE(QApplication::focusWidget(), host->goods);
    QCOMPARE(host->text(u"A06"_s), u"010-1"_s);
    QCOMPARE(host->text(u"B3"_s), u"账号"_s);
    QCOMPARE(dialogs.calls.size(), 0);
}

void TestAddressLookup::arrowsMoveTheHighlightAndReachTheEdit()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    seedCustomers();
    auto host = openHost(AddressBookKind::Customers);
    QVERIFY(host);
    DataGrid* grid = host->lookup->grid();

    commitText(host->name, u"张"_s);
    QCOMPARE(grid->rowCount(), 2);
    const int keysBefore = host->counter.arrows;
    QTest::keyClick(host->name, Qt::Key_Up);
    QCOMPARE(grid->currentRow(), 0);
    QTest::keyClick(host->name, Qt::Key_Down);
    QCOMPARE(grid->currentRow(), 1);
    QTest::keyClick(host->name, Qt::Key_Down);
    QCOMPARE(grid->currentRow(), 1);
    QCOMPARE(grid->selectionModel()->selectedRows().value(0).row(), 1);
    QCOMPARE(host->counter.arrows - keysBefore, 3);
    const QString second = grid->currentText(u"A05"_s);

    QTest::keyClick(host->name, Qt::Key_Return);
    QCOMPARE(host->text(u"A05"_s), second);

    // With the panel hidden the arrows leave the list alone.
    QTest::mouseClick(host->name, Qt::LeftButton);
    QTest::keyClick(host->name, Qt::Key_Space);
    QCOMPARE(grid->rowCount(), 3);
    QTest::mouseClick(host->inputs[u"A05"_s], Qt::LeftButton);
    QTest::mouseClick(host->name, Qt::LeftButton);
    QVERIFY(!host->lookup->panel()->isVisible());
    QTest::keyClick(host->name, Qt::Key_Down);
    QCOMPARE(grid->currentRow(), 0);
}

void TestAddressLookup::pickCopiesTheChosenEntryThoughTheNameSearchesAgain()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    seedCustomers();
    auto host = openHost(AddressBookKind::Customers);
    QVERIFY(host);
    DataGrid* grid = host->lookup->grid();

    QTest::keyClicks(host->name, u"zs"_s);
    QCOMPARE(grid->rowCount(), 2);
    while (grid->currentText(u"A02"_s) != u"张三"_s && grid->currentRow() < 1)
        QTest::keyClick(host->name, Qt::Key_Down);
    QCOMPARE(grid->currentText(u"A02"_s), u"张三"_s);

    QTest::keyClick(host->name, Qt::Key_Return);
    QCOMPARE(host->text(u"A02"_s), u"张三"_s);
    QCOMPARE(host->text(u"A05"_s), u"北京市海淀区"_s);
    QCOMPARE(host->text(u"A07"_s), u"13800000001"_s);
    // The name searched once more; the panel stays hidden all the same.
    QVERIFY(!host->lookup->panel()->isVisible());
    QCOMPARE(grid->rowCount(), 2);
}

void TestAddressLookup::enterWithoutEntriesCopiesNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("lookup never opened") << QString();
    QTest::newRow("nothing found") << u"qqq"_s;
}

void TestAddressLookup::enterWithoutEntriesCopiesNothing()
{
    QFETCH(QString, typed);
    TestFolder folder;
    RecordingDialogs dialogs;
    seedCustomers();
    auto host = openHost(AddressBookKind::Customers);
    QVERIFY(host);
    host->inputs[u"A05"_s]->setText(u"旧地址"_s);

    QTest::keyClicks(host->name, typed);
    QCOMPARE(host->lookup->panel()->isVisible(), !typed.isEmpty());
    QTest::keyClick(host->name, Qt::Key_Return);
    QVERIFY(!host->lookup->panel()->isVisible());
    QCOMPARE(QApplication::focusWidget(), host->inputs[u"A05"_s]);
    QCOMPARE(host->text(u"A05"_s), u"旧地址"_s);
    QCOMPARE(host->text(u"A02"_s), typed);
}

void TestAddressLookup::onlyTypingSearches()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    seedCustomers();
    auto host = openHost(AddressBookKind::Customers);
    QVERIFY(host);
    QFrame* panel = host->lookup->panel();
    DataGrid* grid = host->lookup->grid();

    // A name put in by the program while the edit has no focus searches nothing.
    host->goods->setFocus();
    host->name->setText(u"张"_s);
    QVERIFY(!panel->isVisible());
    QVERIFY(!grid->isOpen());

    // Entering the edit empties it, a prefilled name included.
    QTest::mouseClick(host->name, Qt::LeftButton);
    QCOMPARE(host->name->text(), QString());

    QTest::keyClicks(host->name, u"zs"_s);
    QCOMPARE(grid->rowCount(), 2);
    QTest::keyClick(host->name, Qt::Key_Backspace);
    const int forZ = grid->rowCount();
    QCOMPARE(forZ, 2);
    // Deleting the whole text leaves the panel and its list as they were.
    QTest::keyClick(host->name, Qt::Key_Backspace);
    QVERIFY(panel->isVisible());
    QCOMPARE(grid->rowCount(), forZ);

    // Coming back to the window after a message box is no entering of the edit.
    QTest::keyClicks(host->name, u"l"_s);
    QFocusEvent reactivated(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(host->name, &reactivated);
    QCOMPARE(host->name->text(), u"l"_s);
    QVERIFY(panel->isVisible());
}

void TestAddressLookup::doubleClickPicks()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    seedCustomers();
    auto host = openHost(AddressBookKind::Customers);
    QVERIFY(host);
    DataGrid* grid = host->lookup->grid();

    commitText(host->name, u"李"_s);
    QCOMPARE(grid->rowCount(), 1);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                       grid->visualRect(grid->model()->index(0, 1)).center());
    QCOMPARE(host->text(u"A02"_s), u"李四"_s);
    QCOMPARE(host->text(u"A05"_s), u"上海市"_s);
    QVERIFY(!host->lookup->panel()->isVisible());
    QCOMPARE(QApplication::focusWidget(), host->goods);
}

void TestAddressLookup::otherInputsHideThePanel()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    seedCustomers();
    auto host = openHost(AddressBookKind::Customers);
    QVERIFY(host);
    for (const QString& column : {u"A05"_s, u"A07"_s}) {
        QTest::mouseClick(host->name, Qt::LeftButton);
        QTest::keyClick(host->name, Qt::Key_Space);
        QVERIFY(host->lookup->panel()->isVisible());
        QTest::mouseClick(host->inputs[column], Qt::LeftButton);
        QVERIFY2(!host->lookup->panel()->isVisible(), qPrintable(column));
    }
}

void TestAddressLookup::queryWindowPickCopiesOnlyTheName()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    seedCustomers();
    auto host = openHost(AddressBookKind::Customers, Host::Pick::Query);
    QVERIFY(host);
    QTest::keyClicks(host->name, u"l"_s);
    QTest::keyClick(host->name, Qt::Key_Return);
    QCOMPARE(host->text(u"A02"_s), u"李四"_s);
    QCOMPARE(host->text(u"A05"_s), QString());
    QCOMPARE(QApplication::focusWidget(), host->name);
    QVERIFY(!host->lookup->panel()->isVisible());
}

void TestAddressLookup::senderUnitLookup()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    Db::exec(u"insert into dwda(A01,A02,A03,A04,A05,A10) values('D1','本公司','BGS','sw','杭州',' 王 ')"_s);
    auto host = openHost(AddressBookKind::SenderUnits);
    QVERIFY(host);
    DataGrid* grid = host->lookup->grid();

    QTest::keyClicks(host->name, u"SW"_s);
    QCOMPARE(host->lookup->panel()->geometry(), QRect(402, 107, 321, 140));
    QCOMPARE(host->lookup->panel()->accessibleName(), u"单位档案"_s);
    QCOMPARE(grid->model()->headerData(grid->horizontalHeader()->logicalIndex(1), Qt::Horizontal).toString(),
             u"单位名称"_s);
    QCOMPARE(grid->rowCount(), 1);
    QTest::keyClick(host->name, Qt::Key_Return);
    QCOMPARE(host->text(u"A02"_s), u"本公司"_s);
    QCOMPARE(host->text(u"A10"_s), u"王"_s);
    QCOMPARE(QApplication::focusWidget(), host->save);
}

ZT_TEST(TestAddressLookup)
#include "tst_addresslookup.moc"
