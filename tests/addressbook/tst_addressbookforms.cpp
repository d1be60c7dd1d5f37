#include "AddressBookStore.h"
#include "CustomerBookWindow.h"
#include "DataGrid.h"
#include "Db.h"
#include "SenderBookWindow.h"
#include "TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(AddressBookKind)

namespace {

std::unique_ptr<AddressBookWindow> openForm(AddressBookKind kind, LogWriter* log = nullptr)
{
    std::unique_ptr<AddressBookWindow> form;
    if (kind == AddressBookKind::Customers)
        form = std::make_unique<CustomerBookWindow>(nullptr, log);
    else
        form = std::make_unique<SenderBookWindow>(nullptr, log);
    form->show();
    if (!QTest::qWaitForWindowActive(form.get()))
        return nullptr;
    return form;
}

// Stores a row as another program might have left it, blanks included.
void seed(const AddressBook& book, const QString& code, const QString& name, const QString& pinyin = {},
          const QString& wubi = {}, const QString& address = {})
{
    Db::exec(u"insert into "_s + book.table + u"(A01,A02,A03,A04,A05) values(?,?,?,?,?)"_s,
             {code, name, pinyin, wubi, address});
}

QStringList inputTexts(const AddressBookWindow& form)
{
    QStringList texts;
    for (const QString& column : form.book().columns)
        texts << form.edit(column)->text();
    return texts;
}

void fillEveryInput(const AddressBookWindow& form)
{
    for (const QString& column : form.book().columns)
        form.edit(column)->setText(u" v"_s + column + u" "_s);
}

QStringList listedCodes(DataGrid* grid)
{
    QStringList codes;
    for (int row = 0; row < grid->rowCount(); ++row)
        codes << grid->text(row, u"A01"_s);
    return codes;
}

void addKinds()
{
    QTest::addColumn<AddressBookKind>("kind");
    QTest::newRow("khda") << AddressBookKind::Customers;
    QTest::newRow("dwda") << AddressBookKind::SenderUnits;
}

} // namespace

class TestAddressBookForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void enterWalksTheInputsToSave_data();
    void enterWalksTheInputsToSave();
    void listShowsTheBookInCodeOrder_data();
    void listShowsTheBookInCodeOrder();
    void codesFollowOnlyWhatIsTypedIntoTheName();
    void fetchKeepsStoredCodesUntilTheNameIsTypedInto_data();
    void fetchKeepsStoredCodesUntilTheNameIsTypedInto();
    void saveStoresTheInputsAndEmptiesThem_data();
    void saveStoresTheInputsAndEmptiesThem();
    void saveRefuses_data();
    void saveRefuses();
    void deleteMakesTheFirstRowCurrent_data();
    void deleteMakesTheFirstRowCurrent();
    void commandsOnAnEmptyList_data();
    void commandsOnAnEmptyList();
    void clearEmptiesEveryInputWithoutMovingTheFocus();
    void regeneratePinyinReplacesStoredCodesAfterConfirmation_data();
    void regeneratePinyinReplacesStoredCodesAfterConfirmation();
    void databaseErrorKeepsTheInputs();
    void pastedLineFillsTheInputsWhenAgreed_data();
    void pastedLineFillsTheInputsWhenAgreed();
};

void TestAddressBookForms::enterWalksTheInputsToSave_data()
{
    QTest::addColumn<AddressBookKind>("kind");
    QTest::addColumn<QStringList>("walk");
    const QStringList common{u"编码"_s, u"名称"_s, u"拼音码"_s, u"五笔码"_s, u"地址"_s,
                             u"电话"_s, u"手机"_s, u"联系人"_s, u"邮编"_s};
    QTest::newRow("khda") << AddressBookKind::Customers
                          << common + QStringList{u"国家"_s, u"省份"_s, u"倒付帐号"_s, u"保存"_s};
    QTest::newRow("dwda") << AddressBookKind::SenderUnits << common + QStringList{u"签名"_s, u"保存"_s};
}

void TestAddressBookForms::enterWalksTheInputsToSave()
{
    QFETCH(AddressBookKind, kind);
    QFETCH(QStringList, walk);
    TestFolder folder;
    RecordingDialogs dialogs;
    auto form = openForm(kind);
    QVERIFY(form);
    for (const QString& column : form->book().columns)
        QCOMPARE(form->label(column)->buddy(), form->edit(column));

    QStringList walked{QApplication::focusWidget()->accessibleName()};
    for (int step = 1; step < walk.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        walked << QApplication::focusWidget()->accessibleName();
    }
    QCOMPARE(walked, walk);
    // Enter on the focused button presses it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(dialogs.texts(u"message"_s), QStringList{u"请完整输入数据!!"_s});
}

void TestAddressBookForms::listShowsTheBookInCodeOrder_data()
{
    QTest::addColumn<AddressBookKind>("kind");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("khda") << AddressBookKind::Customers
                          << QStringList{u"编号"_s,   u"名称"_s, u"地址"_s, u"电话"_s, u"手机"_s,
                                         u"联系人"_s, u"邮编"_s, u"国家"_s, u"省份"_s, u"倒付帐号"_s};
    QTest::newRow("dwda") << AddressBookKind::SenderUnits
                          << QStringList{u"编号"_s, u"名称"_s,   u"地址"_s, u"电话"_s,
                                         u"手机"_s, u"联系人"_s, u"邮编"_s, u"签名"_s};
}

void TestAddressBookForms::listShowsTheBookInCodeOrder()
{
    QFETCH(AddressBookKind, kind);
    QFETCH(QStringList, titles);
    TestFolder folder;
    RecordingDialogs dialogs;
    const AddressBook& book = addressBook(kind);
    seed(book, u"K2"_s, u"乙"_s);
    seed(book, u"K10"_s, u"丙"_s);
    seed(book, u"A1"_s, u"甲"_s);
    auto form = openForm(kind);
    QVERIFY(form);
    QCOMPARE(form->focusWidget(), form->edit(u"A01"_s));
    QCOMPARE(listedCodes(form->grid()), (QStringList{u"A1"_s, u"K10"_s, u"K2"_s}));

    QHeaderView* header = form->grid()->horizontalHeader();
    QStringList shown;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int section = header->logicalIndex(visual);
        if (!header->isSectionHidden(section))
            shown << form->grid()->model()->headerData(section, Qt::Horizontal).toString();
    }
    QCOMPARE(shown, titles);

    QStringList menu;
    for (QAction* action : form->grid()->contextMenu()->actions())
        menu << (action->isSeparator() ? u"-"_s : action->text());
    QCOMPARE(menu,
             (QStringList{u"获取当前记录"_s, u"获取记录并删除"_s, u"-"_s, u"删除当前记录"_s, u"-"_s,
                          u"清空输入记录"_s, u"-"_s, u"重新生成拼音码"_s, u"-"_s, u"导入…"_s, u"导出…"_s}));
}

void TestAddressBookForms::codesFollowOnlyWhatIsTypedIntoTheName()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    auto form = openForm(AddressBookKind::Customers);
    QVERIFY(form);
    QLineEdit* name = form->edit(u"A02"_s);
    QLineEdit* pinyin = form->edit(u"A03"_s);
    QLineEdit* wubi = form->edit(u"A04"_s);

    QTest::mouseClick(name, Qt::LeftButton);
    commitText(name, u"张三丰"_s);
    QCOMPARE(pinyin->text(), u"ZSF"_s);
    QCOMPARE(wubi->text(), u"xddh"_s);
    QTest::keyClick(name, Qt::Key_Backspace);
    QCOMPARE(pinyin->text(), u"ZS"_s);
    QCOMPARE(wubi->text(), u"xtdg"_s);
    QTest::keyClicks(name, u"a1"_s);
    QCOMPARE(pinyin->text(), u"ZSA1"_s);
    QCOMPARE(wubi->text(), u"xtdga1"_s);

    // A code corrected by hand stays while the name is left alone, also when the program
    // changes the name.
    QTest::mouseClick(pinyin, Qt::LeftButton);
    pinyin->selectAll();
    QTest::keyClicks(pinyin, u"MINE"_s);
    name->setText(u"李四"_s);
    QCOMPARE(pinyin->text(), u"MINE"_s);
    QCOMPARE(wubi->text(), u"xtdga1"_s);

    // The next change typed into the name replaces both.
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClick(name, Qt::Key_Backspace);
    QCOMPARE(pinyin->text(), u"L"_s);
    QCOMPARE(wubi->text(), u"sbf"_s);
}

void TestAddressBookForms::fetchKeepsStoredCodesUntilTheNameIsTypedInto_data()
{
    addKinds();
}

void TestAddressBookForms::fetchKeepsStoredCodesUntilTheNameIsTypedInto()
{
    QFETCH(AddressBookKind, kind);
    TestFolder folder;
    RecordingDialogs dialogs;
    const AddressBook& book = addressBook(kind);
    seed(book, u" K1 "_s, u" 张三丰 "_s, u"OWN"_s, u"own"_s, u" 武当山 "_s);
    auto form = openForm(kind);
    QVERIFY(form);

    form->fetchAction()->trigger();
    QStringList expected(book.columns.size(), QString());
    expected[0] = u"K1"_s;
    expected[1] = u"张三丰"_s;
    expected[2] = u"OWN"_s;
    expected[3] = u"own"_s;
    expected[4] = u"武当山"_s;
    QCOMPARE(inputTexts(*form), expected);

    QLineEdit* name = form->edit(u"A02"_s);
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClick(name, Qt::Key_A);
    QCOMPARE(form->edit(u"A03"_s)->text(), u"ZSFA"_s);
    QCOMPARE(form->edit(u"A04"_s)->text(), u"xddha"_s);
}

void TestAddressBookForms::saveStoresTheInputsAndEmptiesThem_data()
{
    addKinds();
}

void TestAddressBookForms::saveStoresTheInputsAndEmptiesThem()
{
    QFETCH(AddressBookKind, kind);
    TestFolder folder;
    RecordingDialogs dialogs;
    const AddressBook& book = addressBook(kind);
    auto form = openForm(kind);
    QVERIFY(form);

    // Typed as a clerk types: the code, Enter, the name through the input method, then Enter
    // through the codes and every other input, and Enter on "保存".
    QTest::keyClicks(QApplication::focusWidget(), u" K7 "_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    commitText(QApplication::focusWidget(), u"北京 "_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QStringList expected{u"K7"_s, u"北京"_s, u"BJ"_s, u"uxyi"_s};
    for (qsizetype index = expected.size(); index < book.columns.size(); ++index) {
        const QString text = u"x%1"_s.arg(index);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        expected << text;
    }
    QCOMPARE(QApplication::focusWidget(), form->saveButton());
    QTest::keyClick(form->saveButton(), Qt::Key_Return);

    QCOMPARE(dialogs.calls.size(), 0);
    QCOMPARE(rows(u"select "_s + book.columns.join(u',') + u" from "_s + book.table),
             QList<QStringList>{expected});
    QCOMPARE(inputTexts(*form), QStringList(book.columns.size(), QString()));
    QCOMPARE(QApplication::focusWidget(), form->saveButton());
    QCOMPARE(listedCodes(form->grid()), QStringList{u"K7"_s});
}

void TestAddressBookForms::saveRefuses_data()
{
    QTest::addColumn<AddressBookKind>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focusColumn"); // empty: the focus stays on "保存"
    const QString incomplete = u"请完整输入数据!!"_s;
    const QString duplicate = u"已经有相同的编号,请重新输入!!"_s;
    for (const AddressBookKind kind : {AddressBookKind::Customers, AddressBookKind::SenderUnits}) {
        const char* table = kind == AddressBookKind::Customers ? "khda" : "dwda";
        QTest::addRow("%s code empty", table) << kind << u"  "_s << u"王五"_s << incomplete << QString();
        QTest::addRow("%s name empty", table) << kind << u"K9"_s << QString() << incomplete << QString();
        QTest::addRow("%s same code", table) << kind << u" K1 "_s << u"王五"_s << duplicate << u"A01"_s;
        QTest::addRow("%s same name", table) << kind << u"K9"_s << u"张三 "_s << duplicate << u"A04"_s;
    }
}

void TestAddressBookForms::saveRefuses()
{
    QFETCH(AddressBookKind, kind);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QString, focusColumn);
    TestFolder folder;
    RecordingDialogs dialogs;
    const AddressBook& book = addressBook(kind);
    seed(book, u"K1"_s, u"张三"_s);
    auto form = openForm(kind);
    QVERIFY(form);
    form->edit(u"A01"_s)->setText(code);
    form->edit(u"A02"_s)->setText(name);
    form->edit(u"A04"_s)->setText(u"wubi"_s);
    const QStringList typed = inputTexts(*form);

    QTest::mouseClick(form->saveButton(), Qt::LeftButton);

    QCOMPARE(dialogs.calls.size(), 1);
    QCOMPARE(dialogs.calls[0].caption, u"提示"_s);
    QCOMPARE(dialogs.calls[0].text, message);
    QCOMPARE(scalar(u"select count(*) from "_s + book.table).toInt(), 1);
    QCOMPARE(inputTexts(*form), typed);
    if (focusColumn.isEmpty()) {
        QCOMPARE(QApplication::focusWidget(), form->saveButton());
    } else {
        QLineEdit* correct = form->edit(focusColumn);
        QCOMPARE(QApplication::focusWidget(), correct);
        QCOMPARE(correct->selectedText(), correct->text());
    }
}

void TestAddressBookForms::deleteMakesTheFirstRowCurrent_data()
{
    addKinds();
}

void TestAddressBookForms::deleteMakesTheFirstRowCurrent()
{
    QFETCH(AddressBookKind, kind);
    TestFolder folder;
    RecordingDialogs dialogs;
    const AddressBook& book = addressBook(kind);
    for (const QString& code : {u"K1"_s, u"K2"_s, u"K3"_s, u"K4"_s})
        seed(book, code, u"名"_s + code, u"M"_s, u"q"_s, u"地址"_s + code);
    auto form = openForm(kind);
    QVERIFY(form);
    DataGrid* grid = form->grid();

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(2, 1)).center());
    QCOMPARE(grid->currentText(u"A01"_s), u"K3"_s);
    form->deleteAction()->trigger();
    QCOMPARE(rows(u"select A01 from "_s + book.table + u" order by A01"_s),
             (QList<QStringList>{{u"K1"_s}, {u"K2"_s}, {u"K4"_s}}));
    QCOMPARE(listedCodes(grid), (QStringList{u"K1"_s, u"K2"_s, u"K4"_s}));
    QCOMPARE(grid->currentRow(), 0);
    QVERIFY(inputTexts(*form).join(QString()).isEmpty());

    // Fetch and delete: the entry goes back into the inputs to be corrected and saved anew.
    grid->setCurrentRow(1);
    form->fetchAndDeleteAction()->trigger();
    QCOMPARE(form->edit(u"A01"_s)->text(), u"K2"_s);
    QCOMPARE(form->edit(u"A05"_s)->text(), u"地址K2"_s);
    QCOMPARE(listedCodes(grid), (QStringList{u"K1"_s, u"K4"_s}));
    QCOMPARE(grid->currentRow(), 0);
    QCOMPARE(dialogs.calls.size(), 0);
}

void TestAddressBookForms::commandsOnAnEmptyList_data()
{
    addKinds();
}

void TestAddressBookForms::commandsOnAnEmptyList()
{
    QFETCH(AddressBookKind, kind);
    TestFolder folder;
    RecordingDialogs dialogs;
    auto form = openForm(kind);
    QVERIFY(form);
    const QStringList empty(form->book().columns.size(), QString());

    fillEveryInput(*form);
    form->deleteAction()->trigger();
    QCOMPARE(inputTexts(*form).size(), empty.size());
    QVERIFY(inputTexts(*form) != empty);
    form->fetchAction()->trigger();
    QCOMPARE(inputTexts(*form), empty);
    fillEveryInput(*form);
    form->fetchAndDeleteAction()->trigger();
    QCOMPARE(inputTexts(*form), empty);
    QCOMPARE(dialogs.calls.size(), 0);
}

void TestAddressBookForms::clearEmptiesEveryInputWithoutMovingTheFocus()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    auto form = openForm(AddressBookKind::Customers);
    QVERIFY(form);
    fillEveryInput(*form);
    QTest::mouseClick(form->edit(u"A05"_s), Qt::LeftButton);
    form->clearAction()->trigger();
    QCOMPARE(inputTexts(*form), QStringList(form->book().columns.size(), QString()));
    QCOMPARE(QApplication::focusWidget(), form->edit(u"A05"_s));
}

void TestAddressBookForms::databaseErrorKeepsTheInputs()
{
    TestFolder folder;
    RecordingDialogs dialogs;
    seed(addressBook(AddressBookKind::Customers), u"K1"_s, u"甲"_s);
    auto form = openForm(AddressBookKind::Customers);
    QVERIFY(form);
    Db::execStatement(u"alter table khda rename to khda_elsewhere"_s);
    form->edit(u"A01"_s)->setText(u"K2"_s);
    form->edit(u"A02"_s)->setText(u"乙"_s);

    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(dialogs.count(u"error"_s), 1);
    QCOMPARE(form->edit(u"A01"_s)->text(), u"K2"_s);
    QCOMPARE(form->edit(u"A02"_s)->text(), u"乙"_s);
    QCOMPARE(listedCodes(form->grid()), QStringList{u"K1"_s});

    form->deleteAction()->trigger();
    QCOMPARE(dialogs.count(u"error"_s), 2);
    QCOMPARE(listedCodes(form->grid()), QStringList{u"K1"_s});
}

void TestAddressBookForms::regeneratePinyinReplacesStoredCodesAfterConfirmation_data()
{
    addKinds();
}

void TestAddressBookForms::regeneratePinyinReplacesStoredCodesAfterConfirmation()
{
    QFETCH(AddressBookKind, kind);
    TestFolder folder;
    RecordingDialogs dialogs;
    TableLog log;
    const AddressBook& book = addressBook(kind);
    // Codes as an older converter stored them, or as a user corrected them by hand.
    seed(book, u"K1"_s, u"厦门鹭江贸易"_s, u"SMLJMY"_s);
    seed(book, u"K2"_s, u"李重阳"_s, u"LZY"_s);
    seed(book, u"K3"_s, u"张三"_s, u"ZS"_s);
    auto form = openForm(kind, &log);
    QVERIFY(form);
    const QString codes = u"select A01,A03 from "_s + book.table + u" order by A01"_s;
    const QList<QStringList> before{{u"K1"_s, u"SMLJMY"_s}, {u"K2"_s, u"LZY"_s}, {u"K3"_s, u"ZS"_s}};

    // Refused: nothing changes and nothing is logged.
    dialogs.answers.enqueue(false);
    form->regeneratePinyinAllAction()->trigger();
    QCOMPARE(rows(codes), before);
    QVERIFY(log.written.isEmpty());

    // The current entry only.
    dialogs.answers.enqueue(true);
    form->grid()->setCurrentRow(0);
    form->regeneratePinyinCurrentAction()->trigger();
    QCOMPARE(rows(codes),
             (QList<QStringList>{{u"K1"_s, u"XMLJMY"_s}, {u"K2"_s, u"LZY"_s}, {u"K3"_s, u"ZS"_s}}));
    QCOMPARE(form->grid()->text(0, u"A01"_s), u"K1"_s);

    // Every entry: the list shows the new codes.
    dialogs.answers.enqueue(true);
    form->regeneratePinyinAllAction()->trigger();
    QCOMPARE(rows(codes),
             (QList<QStringList>{{u"K1"_s, u"XMLJMY"_s}, {u"K2"_s, u"LCY"_s}, {u"K3"_s, u"ZS"_s}}));
    QCOMPARE(log.written, (QStringList{u"重新生成拼音码"_s, u"重新生成拼音码"_s}));
    QCOMPARE(dialogs.texts(u"message"_s).last(), u"已重新生成拼音码，1条记录有改动。"_s);
}

void TestAddressBookForms::pastedLineFillsTheInputsWhenAgreed_data()
{
    addKinds();
}

void TestAddressBookForms::pastedLineFillsTheInputsWhenAgreed()
{
    QFETCH(AddressBookKind, kind);
    TestFolder folder;
    RecordingDialogs dialogs;
    auto form = openForm(kind);
    QVERIFY(form);
    QGuiApplication::clipboard()->setText(u"上海 上海市 浦东新区 世纪大道100号 赵六 13900139000"_s);
    // Declined, nothing changes; agreed, the inputs hold what was shown.
    dialogs.answers.enqueue(false);
    form->pasteButton()->click();
    QCOMPARE(inputTexts(*form), QStringList(form->book().columns.size()));
    dialogs.answers.enqueue(true);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    // The shortcut presses the button as a click shown on screen, a moment later.
    QTRY_COMPARE(dialogs.count(u"question"_s), 2);
    QCOMPARE(form->edit(u"A02"_s)->text(), u"赵六"_s);
    QCOMPARE(form->edit(u"A07"_s)->text(), u"13900139000"_s);
    QCOMPARE(form->edit(u"A05"_s)->text(), u"上海市浦东新区世纪大道100号"_s);
    // The codes follow the name as when it is typed.
    QCOMPARE(form->edit(u"A03"_s)->text(), u"ZL"_s);
    if (kind == AddressBookKind::Customers)
        QCOMPARE(form->edit(u"B2"_s)->text(), u"上海市"_s);
}

ZT_TEST(TestAddressBookForms)
#include "tst_addressbookforms.moc"
