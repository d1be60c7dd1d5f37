#include "DataGrid.h"
#include "EntryFixture.h"
#include "RecordPrinting.h"

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

void replaceTemplates(const QStringList& namesOldestFirst)
{
    Db::exec(u"delete from kdd"_s);
    for (const QString& name : namesOldestFirst)
        Db::exec(u"insert into kdd(A01, A02) values(?, '')"_s, {name});
}

// Right-clicks a row of the list; the record menu that opens is handed to action.
void rightClickRow(DataGrid* grid, int row, std::function<void(QMenu*)> action)
{
    whenPopup(std::move(action));
    const QPoint point =
        grid->visualRect(grid->gridModel()->index(row, grid->currentIndex().column())).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, grid->viewport()->mapToGlobal(point));
    QApplication::sendEvent(grid->viewport(), &event);
}

QAction* templateItem(QMenu* menu, const QString& name)
{
    for (QAction* item : menu->actions()) {
        if (!item->isSeparator() && RecordPrinting::templateName(item) == name)
            return item;
    }
    return nullptr;
}

} // namespace

class TestRecordPrinting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void templateItems_data();
    void templateItems();
    void printHandsTheRecordToTheDesigner_data();
    void printHandsTheRecordToTheDesigner();
    void rightClickPrintsTheRowClicked();
    void nothingToPrintOnAnEmptyList();
    void printButtonOpensTheMenuMidScreen_data();
    void printButtonOpensTheMenuMidScreen();
    void menuPoint_data();
    void menuPoint();
};

void TestRecordPrinting::templateItems_data()
{
    QTest::addColumn<QStringList>("stored"); // oldest first
    QTest::addColumn<QStringList>("names");  // as the menu gives them back, from the top
    QTest::newRow("oldest first") << QStringList{u"顺丰"_s, u"EMS"_s, u"圆通"_s}
                                  << QStringList{u"顺丰"_s, u"EMS"_s, u"圆通"_s};
    QTest::newRow("blanks around a name trimmed")
        << QStringList{u"  申通 "_s, u"中通"_s} << QStringList{u"申通"_s, u"中通"_s};
    QTest::newRow("ampersands read back as typed")
        << QStringList{u"A&B"_s, u"&&C"_s} << QStringList{u"A&B"_s, u"&&C"_s};
    QTest::newRow("no templates") << QStringList{} << QStringList{};
}

void TestRecordPrinting::templateItems()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, names);
    EntryFixture f;
    replaceTemplates(stored);
    QVERIFY(f.open());

    const QList<QAction*> actions = f.form->recordMenu()->actions();
    QStringList read;
    for (const QAction* item : actions.mid(0, names.size())) {
        QVERIFY(!item->isSeparator());
        QVERIFY(item->text().startsWith(u"    "_s));
        read << RecordPrinting::templateName(item);
    }
    QCOMPARE(read, names);
    QVERIFY(actions.value(names.size())->isSeparator());
    QCOMPARE(actions.value(names.size() + 1), f.form->fetchAction());
    QCOMPARE(actions.last(), f.form->locateAction());
    // What the menu shows is the name as typed: no character became an accelerator mark.
    for (qsizetype index = 0; index < names.size(); ++index) {
        QString shown = actions[index]->text();
        QCOMPARE(shown.replace(u"&&"_s, u"&"_s), u"    "_s + names[index]);
    }
}

void TestRecordPrinting::printHandsTheRecordToTheDesigner_data()
{
    QTest::addColumn<bool>("preview");
    QTest::newRow("print") << false;
    QTest::newRow("preview") << true;
}

void TestRecordPrinting::printHandsTheRecordToTheDesigner()
{
    QFETCH(bool, preview);
    EntryFixture f;
    replaceTemplates({u"ZT"_s, u" 顺丰 "_s});
    const QDate today(2024, 3, 5);
    setToday(today.addDays(-1));
    QVERIFY(f.open());
    // Saved yesterday, every input holding its column's name between blanks.
    for (const QString& column :
         {u"A01"_s, u"A02"_s, u"A03"_s, u"A04"_s, u"A05"_s, u"A06"_s, u"A07"_s, u"A08"_s, u"A09"_s, u"A10"_s,
          u"A11"_s, u"A17"_s, u"A18"_s, u"B1"_s, u"B2"_s, u"B3"_s, u"A19"_s})
        f.form->edit(column)->setText(u" "_s + column + u" "_s);
    f.form->edit(u"A16"_s)->setText(u"收货单位"_s);
    QTest::mouseClick(f.form->saveButton(), Qt::LeftButton);
    setToday(today);
    if (preview)
        QTest::mouseClick(f.form->previewBox(), Qt::LeftButton);

    f.form->grid()->setFocus();
    f.form->templateItems().value(1)->trigger();

    QCOMPARE(f.designed.size(), 1);
    const PrintRequest& sent = f.designed.first();
    QStringList expected{u"顺丰"_s};
    for (const QString& column : {u"A01"_s, u"A02"_s, u"A03"_s, u"A04"_s, u"A05"_s, u"A06"_s, u"A07"_s,
                                  u"A08"_s, u"A09"_s, u"A10"_s, u"A11"_s})
        expected << column;
    expected << u"2024-03-04"_s << u"2024"_s << u"03"_s << u"04"_s << u"收货单位"_s << u"A17"_s << u"A18"_s
             << u"B1"_s << u"B2"_s << u"B3"_s << u"A19"_s;
    QCOMPARE(sent.Texts, expected);
    QVERIFY(sent.PrintMode);
    QCOMPARE(sent.PreviewWanted, preview);
    QCOMPARE(logTexts(), QStringList{u"快递单打印"_s});
    // The request keeps what it was given after the designer has closed.
    QCOMPARE(f.request.Texts, expected);
}

void TestRecordPrinting::rightClickPrintsTheRowClicked()
{
    EntryFixture f;
    replaceTemplates({u"ZT"_s});
    for (const QString& name : {u"一"_s, u"二"_s, u"三"_s, u"四"_s})
        seedRecord({{u"A16"_s, name}});
    QVERIFY(f.open());
    QCOMPARE(f.form->grid()->currentRow(), 0);

    rightClickRow(f.form->grid(), 2, [](QMenu* menu) { choose(menu, templateItem(menu, u"ZT"_s)); });
    QCOMPARE(f.designed.size(), 1);
    QCOMPARE(f.designed.first().Texts.value(16), u"二"_s);
    QCOMPARE(f.form->grid()->currentRow(), 2);
    QCOMPARE(logTexts(), QStringList{u"快递单打印"_s});
}

void TestRecordPrinting::nothingToPrintOnAnEmptyList()
{
    EntryFixture f;
    replaceTemplates({u"ZT"_s});
    QVERIFY(f.open());
    f.form->templateItems().value(0)->trigger();
    QVERIFY(f.designed.isEmpty());
    QVERIFY(!f.request.PrintMode);
    QCOMPARE(logTexts(), QStringList());
}

void TestRecordPrinting::printButtonOpensTheMenuMidScreen_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left button") << Qt::LeftButton;
    QTest::newRow("right button") << Qt::RightButton;
    QTest::newRow("middle button") << Qt::MiddleButton;
}

void TestRecordPrinting::printButtonOpensTheMenuMidScreen()
{
    QFETCH(Qt::MouseButton, button);
    EntryFixture f;
    for (const QString& name : {u"一"_s, u"二"_s, u"三"_s})
        seedRecord({{u"A16"_s, name}});
    QVERIFY(f.open());
    f.form->grid()->setCurrentRow(1);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QPoint shownAt;
    QMenu* shown = nullptr;
    whenPopup([&](QMenu* menu) {
        shown = menu;
        shownAt = menu->pos();
        choose(menu, f.form->deleteAction());
    });
    QTest::mousePress(f.form->printButton(), button);
    QTest::mouseRelease(f.form->printButton(), button);

    QCOMPARE(shown, f.form->recordMenu());
    QCOMPARE(shownAt, QPoint(screen.width() / 2 - 50, screen.height() / 2 - 30));
    QCOMPARE(rows(u"select A16 from kddinfo order by A00 desc"_s),
             (QList<QStringList>{{u"三"_s}, {u"一"_s}}));
}

void TestRecordPrinting::menuPoint_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("point");
    QTest::newRow("1024x768") << QSize(1024, 768) << QPoint(462, 354);
    QTest::newRow("odd sizes divide down") << QSize(1366, 767) << QPoint(633, 353);
    QTest::newRow("800x600") << QSize(800, 600) << QPoint(350, 270);
}

void TestRecordPrinting::menuPoint()
{
    QFETCH(QSize, screen);
    QFETCH(QPoint, point);
    QCOMPARE(RecordPrinting::menuPoint(screen), point);
}

ZT_TEST(TestRecordPrinting)
#include "tst_recordprinting.moc"
