#include "AddressLookup.h"
#include "DataGrid.h"
#include "ImportWindow.h"
#include "QueryFixture.h"
#include "RecordPrinting.h"
#include "TableFile.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace {

QWidget* focused()
{
    return QApplication::focusWidget();
}

// The labels of the window with this caption, in the order they stand in the window.
QList<QLabel*> labelsCaptioned(WaybillQueryWindow* form, const QString& caption)
{
    QList<QLabel*> found;
    for (QLabel* label : form->findChildren<QLabel*>()) {
        if (label->text() == caption)
            found << label;
    }
    std::sort(found.begin(), found.end(), [](QLabel* a, QLabel* b) {
        return std::pair(a->mapTo(a->window(), QPoint()).y(), a->mapTo(a->window(), QPoint()).x()) <
               std::pair(b->mapTo(b->window(), QPoint()).y(), b->mapTo(b->window(), QPoint()).x());
    });
    return found;
}

// The texts of one column of the grid as it shows them, top to bottom.
QStringList column(DataGrid* grid, const QString& field)
{
    QStringList texts;
    const int rows = grid->isOpen() ? grid->rowCount() : 0;
    for (int row = 0; row < rows; ++row)
        texts << grid->text(row, field);
    return texts;
}

// Two customers and two sender units; the names carry blanks a pick trims.
void seedBooks()
{
    for (const auto& [table, code, name, pinyin] :
         {std::tuple(u"khda"_s, u"C01"_s, u" 张三 "_s, u"ZS"_s),
          std::tuple(u"khda"_s, u"C02"_s, u"李四"_s, u"LS"_s),
          std::tuple(u"dwda"_s, u"D01"_s, u" 顺达公司 "_s, u"SDGS"_s),
          std::tuple(u"dwda"_s, u"D02"_s, u"远方贸易"_s, u"YFMY"_s)}) {
        Db::exec(
            u"insert into %1(A01,A02,A03,A04,A05,A06,A07,A08,A09) values(?,?,?,'','地址','电话','手机','联系人','100000')"_s
                .arg(table),
            {code, name, pinyin});
    }
}

} // namespace

// The query window: what it shows on opening, the criteria reaching the query, the lookups,
// the keys, the template menu and the address books behind its labels.
class TestQueryWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opening_data();
    void opening();
    void defaultQuery();
    void eachCriterionReachesTheQuery_data();
    void eachCriterionReachesTheQuery();
    void emptiedSerialBox();
    void templateMenu_data();
    void templateMenu();
    void templateMenuBuiltOnce();
    void labelsOpenTheBooks_data();
    void labelsOpenTheBooks();
    void lookupPickTakesOnlyTheName_data();
    void lookupPickTakesOnlyTheName();
    void whatHidesTheLookups();
    void enterKey_data();
    void enterKey();
    void barcodeLocateOverTheResult();
    void exportTheResult_data();
    void exportTheResult();
    void importedOrdersShowMarked();
};

void TestQueryWindow::opening_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("start");
    QTest::newRow("11 December") << QDate(2026, 12, 11) << QDate(2026, 12, 1);
    QTest::newRow("first of the month") << QDate(2027, 1, 1) << QDate(2027, 1, 1);
    QTest::newRow("last of the month") << QDate(2026, 5, 31) << QDate(2026, 5, 1);
    QTest::newRow("leap day") << QDate(2028, 2, 29) << QDate(2028, 2, 1);
}

void TestQueryWindow::opening()
{
    QFETCH(QDate, today);
    QFETCH(QDate, start);
    QueryFixture f;
    setToday(today);
    seedRecord({{u"A00"_s, 1}, {u"A12"_s, today.toString(Qt::ISODate)}});
    QVERIFY(f.open());

    QCOMPARE(f.form->windowTitle(), u"快递单信息查询"_s);
    QCOMPARE(f.form->size(), QSize(766, 514));
    QCOMPARE(f.form->startDateEdit()->date(), start);
    QCOMPARE(f.form->endDateEdit()->date(), today);
    // The long date format: year, month and day in Chinese.
    QVERIFY2(
        f.form->startDateEdit()->text().startsWith(u"%1年%2月1日"_s.arg(start.year()).arg(start.month())),
        qPrintable(f.form->startDateEdit()->text()));
    QCOMPARE(f.form->serialFromBox()->value(), 0);
    QCOMPARE(f.form->serialToBox()->value(), 10000);
    QVERIFY(f.form->receiverNameEdit()->text().isEmpty());
    QVERIFY(!f.form->previewBox()->isChecked());
    QVERIFY(!f.form->customerLookup()->panel()->isVisible());
    QVERIFY(!f.form->senderUnitLookup()->panel()->isVisible());
    QCOMPARE(f.form->customerLookup()->panel()->pos(), QPoint(64, 107));
    QCOMPARE(f.form->senderUnitLookup()->panel()->pos(), QPoint(402, 107));
    // Nothing is queried, and so nothing marked, until "查询" is pressed.
    QVERIFY(!f.form->grid()->isOpen());
    QCOMPARE(f.form->grid()->gridModel()->rowCount(), 0);
    // The empty grid shows its titles.
    const QHeaderView* header = f.form->grid()->horizontalHeader();
    QCOMPARE(header->count(), 13);
    QCOMPARE(header->model()->headerData(header->logicalIndex(0), Qt::Horizontal).toString(), u"选中"_s);
    QCOMPARE(header->model()->headerData(header->logicalIndex(12), Qt::Horizontal).toString(), u"倒付帐号"_s);
    QCOMPARE(rows(u"select count(*) from kddinfo where A20 is null and A19 is null"_s),
             (QList<QStringList>{{u"1"_s}}));
    QCOMPARE(f.dialogs.calls.size(), 0);
}

void TestQueryWindow::defaultQuery()
{
    QueryFixture f;
    seedDated(1, u"一"_s, QDate(2026, 12, 1));
    seedDated(2, u"二"_s, QDate(2026, 11, 30));
    seedDated(3, u"三"_s, QDate(2026, 12, 11));
    seedDated(4, u"四"_s, QDate(2026, 12, 12));
    seedDated(5, u"五"_s, QDate(2026, 12, 5));
    seedDated(10000, u"万"_s, QDate(2026, 12, 5));
    QVERIFY(f.open());

    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    DataGrid* grid = f.form->grid();
    // "序号到" starts above the highest serial, so serial 10000 is found.
    QCOMPARE(f.form->serialToBox()->value(), 10001);
    QCOMPARE(column(grid, u"A16"_s), (QStringList{u"万"_s, u"五"_s, u"三"_s, u"一"_s}));
    QCOMPARE(column(grid, u"A20"_s), (QStringList{u"√"_s, u"√"_s, u"√"_s, u"√"_s}));
    QCOMPARE(grid->currentRow(), 0);
    // The mark is the first column shown, then the serial.
    const QHeaderView* header = grid->horizontalHeader();
    QCOMPARE(grid->gridModel()->headerData(header->logicalIndex(0), Qt::Horizontal).toString(), u"选中"_s);
    QCOMPARE(grid->gridModel()->headerData(header->logicalIndex(1), Qt::Horizontal).toString(), u"序号"_s);
    // The records found are marked; on the data file the others keep their marks, on the
    // server every record up to the newest counts as marked for this workstation.
    const QString m = u"√"_s;
    QCOMPARE(storedMarks(), Db::onServer() ? QStringList(6, m) : (QStringList{m, m, u""_s, m, u""_s, m}));
    QCOMPARE(f.dialogs.calls.size(), 0);
}

void TestQueryWindow::eachCriterionReachesTheQuery_data()
{
    QTest::addColumn<QString>("criterion");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("found");
    // The records: 一 (serial 1, 12-01, sender 顺达, barcode 701), 二 (2, 12-05, 远方, 802),
    // 三 (3, 12-09, 顺达, 703).
    QTest::newRow("receiver name") << u"receiver"_s << u"二"_s << QStringList{u"二"_s};
    QTest::newRow("sender name") << u"sender"_s << u"顺达"_s << QStringList{u"三"_s, u"一"_s};
    QTest::newRow("barcode") << u"barcode"_s << u"70"_s << QStringList{u"三"_s, u"一"_s};
    QTest::newRow("start date") << u"start"_s << u"2026-12-05"_s << QStringList{u"三"_s, u"二"_s};
    QTest::newRow("end date") << u"end"_s << u"2026-12-05"_s << QStringList{u"二"_s, u"一"_s};
    QTest::newRow("serial from") << u"from"_s << u"2"_s << QStringList{u"三"_s};
    QTest::newRow("serial to") << u"to"_s << u"2"_s << QStringList{u"一"_s};
}

void TestQueryWindow::eachCriterionReachesTheQuery()
{
    QFETCH(QString, criterion);
    QFETCH(QString, value);
    QFETCH(QStringList, found);
    QueryFixture f;
    const QList<std::tuple<int, QString, QString, QString, QString>> records{
        {1, u"一"_s, u"顺达公司"_s, u"701"_s, u"2026-12-01"_s},
        {2, u"二"_s, u"远方贸易"_s, u"802"_s, u"2026-12-05"_s},
        {3, u"三"_s, u"顺达公司"_s, u"703"_s, u"2026-12-09"_s},
    };
    for (const auto& [serial, receiver, sender, barcode, day] : records) {
        seedRecord({{u"A00"_s, serial},
                    {u"A16"_s, receiver},
                    {u"A09"_s, sender},
                    {u"A19"_s, barcode},
                    {u"A12"_s, day}});
    }
    QVERIFY(f.open());
    if (criterion == u"receiver"_s)
        f.form->receiverNameEdit()->setText(value);
    else if (criterion == u"sender"_s)
        f.form->senderNameEdit()->setText(value);
    else if (criterion == u"barcode"_s)
        f.form->barcodeEdit()->setText(value);
    else if (criterion == u"start"_s)
        f.form->startDateEdit()->setDate(QDate::fromString(value, Qt::ISODate));
    else if (criterion == u"end"_s)
        f.form->endDateEdit()->setDate(QDate::fromString(value, Qt::ISODate));
    else if (criterion == u"from"_s)
        f.form->serialFromBox()->setValue(value.toInt());
    else
        f.form->serialToBox()->setValue(value.toInt());

    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    QCOMPARE(column(f.form->grid(), u"A16"_s), found);
}

void TestQueryWindow::emptiedSerialBox()
{
    QueryFixture f;
    seedDated(1, u"一"_s, QDate(2026, 12, 1));
    QVERIFY(f.open());
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    QCOMPARE(f.form->grid()->rowCount(), 1);
    f.form->unmarkCurrentButton()->click();
    QCOMPARE(storedMarks(), QStringList{u""_s});

    // The user empties the box and presses "查询" without leaving it (by a shortcut of the
    // window system, say); the button itself is not given the focus.
    QSpinBox* box = f.form->serialToBox();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->cleanText(), QString());
    f.form->queryButton()->click();

    QCOMPARE(f.dialogs.texts(u"error"_s), QStringList{u"序号必须是整数!"_s});
    QVERIFY(!f.form->grid()->isOpen());
    QCOMPARE(f.form->grid()->gridModel()->rowCount(), 0);
    QVERIFY(f.form->isVisible());
    // Criteria that cannot be read stop the query before it marks anything.
    QCOMPARE(storedMarks(), QStringList{u""_s});
}

void TestQueryWindow::templateMenu_data()
{
    QTest::addColumn<QStringList>("stored"); // oldest first
    QTest::addColumn<QStringList>("names");  // as the menu gives them back, from the top
    QTest::newRow("oldest first, names trimmed")
        << QStringList{u"顺丰"_s, u" EMS "_s, u"A&B"_s} << QStringList{u"顺丰"_s, u"EMS"_s, u"A&B"_s};
    QTest::newRow("no templates") << QStringList{} << QStringList{};
}

void TestQueryWindow::templateMenu()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, names);
    QueryFixture f;
    replaceTemplates(stored);
    QVERIFY(f.open());

    QMenu* menu = f.form->templateMenu();
    QCOMPARE(f.form->grid()->contextMenu(), menu);
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions.size(), names.size() + 7);
    QStringList read;
    for (const QAction* item : actions.mid(0, names.size())) {
        QVERIFY(item->text().startsWith(u"    "_s));
        read << RecordPrinting::templateName(item);
    }
    QCOMPARE(read, names);
    // The PDF choice sits right below the templates.
    QCOMPARE(actions.value(names.size()), f.form->pdfItem());
    QCOMPARE(f.form->pdfItem()->text(), u"打印到 PDF 文件"_s);
    QVERIFY(actions.value(names.size() + 1)->isSeparator());
    QCOMPARE(actions.value(names.size() + 2), f.form->locateAction());
    QCOMPARE(actions.value(names.size() + 2)->text(), u"条型码定位查询"_s);
    // The import of orders and the export of the result come last, after a separator.
    QVERIFY(actions.value(names.size() + 3)->isSeparator());
    QCOMPARE(actions.mid(names.size() + 4),
             (QList<QAction*>{f.form->importAction(), f.form->exportResultAction(),
                              f.form->exportMarkedAction()}));
}

void TestQueryWindow::templateMenuBuiltOnce()
{
    QueryFixture f;
    replaceTemplates({u"顺丰"_s});
    QVERIFY(f.open());
    Db::exec(u"insert into kdd(A01, A02) values('圆通', '')"_s);
    f.form->show();
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    QCOMPARE(f.form->templateItems().size(), 1);
    QCOMPARE(f.form->templateMenu()->actions().size(), 8);
}

void TestQueryWindow::labelsOpenTheBooks_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("which"); // of the labels with that caption, in reading order
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("logged");
    QTest::newRow("收货方名称") << u"收货方名称"_s << 0 << u"CustomerBookWindow"_s << u"客户档案"_s;
    QTest::newRow("first 开始日期") << u"开始日期"_s << 0 << u"CustomerBookWindow"_s << u"客户档案"_s;
    QTest::newRow("second 开始日期") << u"开始日期"_s << 1 << u"CustomerBookWindow"_s << u"客户档案"_s;
    QTest::newRow("序号从") << u"序号从"_s << 0 << u"CustomerBookWindow"_s << u"客户档案"_s;
    QTest::newRow("到") << u"到"_s << 0 << u"CustomerBookWindow"_s << u"客户档案"_s;
    QTest::newRow("发货方名称") << u"发货方名称"_s << 0 << u"SenderBookWindow"_s << u"单位档案"_s;
    QTest::newRow("条型码") << u"条型码"_s << 0 << u"SenderBookWindow"_s << u"单位档案"_s;
}

void TestQueryWindow::labelsOpenTheBooks()
{
    QFETCH(QString, caption);
    QFETCH(int, which);
    QFETCH(QString, window);
    QFETCH(QString, logged);
    QueryFixture f;
    QVERIFY(f.open());
    const QList<QLabel*> labels = labelsCaptioned(f.form.get(), caption);
    QCOMPARE(labels.size(), caption == u"开始日期"_s ? 2 : 1);
    QString opened;
    QStringList logBefore;
    whenModal([&](QWidget* modal) {
        opened = modal->objectName();
        logBefore = logTexts();
        modal->close();
    });
    QTest::mouseDClick(labels[which], Qt::LeftButton);
    QCOMPARE(opened, window);
    QCOMPARE(logBefore, QStringList());
    QCOMPARE(logTexts(), QStringList{logged});
}

void TestQueryWindow::lookupPickTakesOnlyTheName_data()
{
    QTest::addColumn<bool>("customers");
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("customer, Enter") << true << false;
    QTest::newRow("customer, double click") << true << true;
    QTest::newRow("sender unit, Enter") << false << false;
    QTest::newRow("sender unit, double click") << false << true;
}

void TestQueryWindow::lookupPickTakesOnlyTheName()
{
    QFETCH(bool, customers);
    QFETCH(bool, doubleClick);
    QueryFixture f;
    seedBooks();
    QVERIFY(f.open());
    AddressLookup* lookup = customers ? f.form->customerLookup() : f.form->senderUnitLookup();
    QLineEdit* name = lookup->nameEdit();
    f.form->barcodeEdit()->setText(u"701"_s);
    QLineEdit* other = customers ? f.form->senderNameEdit() : f.form->receiverNameEdit();
    other->setText(u"别的"_s);

    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_Space);
    QVERIFY(lookup->panel()->isVisible());
    QCOMPARE(lookup->grid()->rowCount(), 2);
    QTest::keyClick(name, Qt::Key_Down);
    QTest::keyClick(name, Qt::Key_Up);
    const QString expected = lookup->grid()->currentText(u"A02"_s).trimmed();
    QCOMPARE(expected, customers ? u"张三"_s : u"顺达公司"_s);
    if (doubleClick) {
        DataGrid* list = lookup->grid();
        const QRect cell = list->visualRect(list->gridModel()->index(0, list->currentIndex().column()));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    } else {
        QTest::keyClick(name, Qt::Key_Return);
    }

    QVERIFY(!lookup->panel()->isVisible());
    QCOMPARE(name->text(), expected);
    QCOMPARE(focused(), name);
    QCOMPARE(f.form->barcodeEdit()->text(), u"701"_s);
    QCOMPARE(other->text(), u"别的"_s);
}

void TestQueryWindow::whatHidesTheLookups()
{
    QueryFixture f;
    seedBooks();
    QVERIFY(f.open());
    AddressLookup* senders = f.form->senderUnitLookup();
    AddressLookup* customers = f.form->customerLookup();

    // Entering the barcode edit hides the sender-unit list; the sender criterion stays.
    QTest::mouseClick(senders->nameEdit(), Qt::LeftButton);
    QTest::keyClicks(senders->nameEdit(), u"SD"_s);
    QVERIFY(senders->panel()->isVisible());
    f.form->barcodeEdit()->setFocus(Qt::TabFocusReason);
    QVERIFY(!senders->panel()->isVisible());
    QCOMPARE(senders->nameEdit()->text(), u"SD"_s);
    // Typing and Enter in the barcode edit touch neither the list nor the focus.
    QTest::keyClicks(f.form->barcodeEdit(), u"7"_s);
    QTest::keyClick(f.form->barcodeEdit(), Qt::Key_Return);
    QVERIFY(!senders->panel()->isVisible());
    QCOMPARE(focused(), f.form->barcodeEdit());

    // No other criterion hides a list on entry.
    QTest::mouseClick(customers->nameEdit(), Qt::LeftButton);
    QTest::keyClick(customers->nameEdit(), Qt::Key_Space);
    QVERIFY(customers->panel()->isVisible());
    for (QWidget* other : std::initializer_list<QWidget*>{f.form->startDateEdit(), f.form->endDateEdit(),
                                                          f.form->serialFromBox(), f.form->serialToBox(),
                                                          f.form->barcodeEdit()}) {
        other->setFocus(Qt::TabFocusReason);
        QVERIFY2(customers->panel()->isVisible(), qPrintable(other->accessibleName()));
    }
}

void TestQueryWindow::enterKey_data()
{
    QTest::addColumn<QString>("from"); // accessible names
    QTest::addColumn<QString>("to");
    QTest::newRow("start date moves on") << u"开始日期"_s << u"结束日期"_s;
    QTest::newRow("end date moves on") << u"结束日期"_s << u"条型码"_s;
    QTest::newRow("serial from moves on") << u"序号从"_s << u"序号到"_s;
    QTest::newRow("serial to moves on") << u"序号到"_s << u"收货方名称"_s;
    QTest::newRow("check box moves on") << u"打印时是否预览"_s << u"开始日期"_s;
    QTest::newRow("grid moves on") << u"快递单信息明细"_s << u"打印时是否预览"_s;
    QTest::newRow("barcode keeps it") << u"条型码"_s << u"条型码"_s;
    QTest::newRow("receiver name keeps it") << u"收货方名称"_s << u"收货方名称"_s;
    QTest::newRow("sender name keeps it") << u"发货方名称"_s << u"发货方名称"_s;
}

void TestQueryWindow::enterKey()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QueryFixture f;
    QVERIFY(f.open());
    auto named = [&](const QString& spoken) -> QWidget* {
        for (QWidget* widget : f.form->findChildren<QWidget*>()) {
            if (widget->accessibleName() == spoken && widget->focusPolicy() != Qt::NoFocus)
                return widget;
        }
        return nullptr;
    };
    QWidget* start = named(from);
    QVERIFY(start);
    start->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focused(), Qt::Key_Return);
    QCOMPARE(focused()->accessibleName(), to);
    QCOMPARE(f.dialogs.calls.size(), 0);
}

void TestQueryWindow::barcodeLocateOverTheResult()
{
    QueryFixture f;
    for (const auto& [serial, barcode] :
         {std::pair(1, u"555"_s), std::pair(2, u"788"_s), std::pair(3, u"701"_s)})
        seedRecord({{u"A00"_s, serial},
                    {u"A16"_s, u"收货"_s},
                    {u"A09"_s, u""_s},
                    {u"A19"_s, barcode},
                    {u"A12"_s, u"2026-12-02"_s}});
    QVERIFY(f.open());
    // Before a query there is nothing to search and nothing is asked.
    f.form->locateAction()->trigger();
    QCOMPARE(f.dialogs.calls.size(), 0);

    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    f.dialogs.inputs.enqueue(u"78"_s);
    f.form->locateAction()->trigger();
    QCOMPARE(f.dialogs.calls.size(), 1);
    QCOMPARE(f.dialogs.calls[0].caption, u"定位查询"_s);
    QCOMPARE(f.form->grid()->currentText(u"A19"_s), u"788"_s);
}

ZT_TEST(TestQueryWindow)
void TestQueryWindow::exportTheResult_data()
{
    QTest::addColumn<bool>("markedOnly");
    QTest::addColumn<QStringList>("receivers");
    QTest::newRow("all of the result") << false << QStringList{u"五"_s, u"三"_s, u"一"_s};
    QTest::newRow("the marked ones") << true << QStringList{u"五"_s, u"一"_s};
}

void TestQueryWindow::exportTheResult()
{
    QFETCH(bool, markedOnly);
    QFETCH(QStringList, receivers);
    QueryFixture f;
    seedDated(1, u"一"_s, QDate(2026, 12, 1));
    seedDated(2, u"二"_s, QDate(2026, 11, 30)); // outside the result
    seedDated(3, u"三"_s, QDate(2026, 12, 11));
    seedDated(5, u"五"_s, QDate(2026, 12, 5));
    QVERIFY(f.open());
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    QueryStore::setMarks({3}, false);

    const QString path = f.folder.file(u"result.xlsx"_s);
    f.dialogs.fileNames.enqueue(path);
    (markedOnly ? f.form->exportMarkedAction() : f.form->exportResultAction())->trigger();
    const Table table = TableFile::read(path);
    QCOMPARE(table.header.mid(0, 4), (QStringList{u"序号"_s, u"条型码"_s, u"日期"_s, u"收货方名称"_s}));
    QStringList exported;
    for (const QStringList& row : table.rows)
        exported << row.at(3);
    QCOMPARE(exported, receivers);
    QCOMPARE(f.log.written, QStringList{u"导出快递单信息"_s});
}

// An order export imported from the window's menu: stored dated today, and the query runs
// again so that the new records show marked, ready for the batch.
void TestQueryWindow::importedOrdersShowMarked()
{
    QueryFixture f;
    // Stored with a serial from the table's own numbering, as the imported records will be.
    seedRecord({{u"A16"_s, u"老客户"_s}, {u"A09"_s, u""_s}, {u"A19"_s, u""_s}, {u"A12"_s, u"2026-12-01"_s}});
    QVERIFY(f.open());
    QTest::mouseClick(f.form->queryButton(), Qt::LeftButton);
    QCOMPARE(f.form->grid()->rowCount(), 1);

    const QString path = f.folder.file(u"orders.csv"_s);
    TableFile::write(
        path, Table{{u"订单编号"_s, u"收货人姓名"_s, u"联系电话"_s, u"联系手机"_s, u"收货地址"_s},
                    {{u"T1"_s, u"张三"_s, u""_s, u"13800138000"_s, u"杭州市文三路1号"_s},
                     {u"T2"_s, u"李四"_s, u"0571-88886666"_s, u"13900139000"_s, u"杭州市文三路2号"_s}}});
    f.dialogs.fileNames.enqueue(path);
    bool sawWindow = false;
    whenModal([&](QWidget* modal) {
        auto* window = qobject_cast<ImportWindow*>(modal);
        QVERIFY(window);
        sawWindow = true;
        window->importButton()->click();
    });
    f.form->importAction()->trigger();
    QVERIFY(sawWindow);
    QCOMPARE(f.dialogs.texts(u"error"_s), QStringList{});
    QCOMPARE(f.dialogs.texts(u"message"_s).size(), 1);
    QCOMPARE(rows(u"select A16, A03, A04, A12 from kddinfo where A16 <> '老客户' order by A00"_s),
             (QList<QStringList>{{u"张三"_s, u""_s, u"13800138000"_s, u"2026-12-11"_s},
                                 {u"李四"_s, u"0571-88886666"_s, u"13900139000"_s, u"2026-12-11"_s}}));
    QCOMPARE(f.form->grid()->rowCount(), 3);
    QCOMPARE(storedMarks(), (QStringList{u"√"_s, u"√"_s, u"√"_s}));
    QVERIFY(f.log.written.contains(u"导入快递单信息"_s));
}

#include "tst_querywindow.moc"
