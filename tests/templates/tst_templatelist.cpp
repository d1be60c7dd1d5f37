#include "DataGrid.h"
#include "Db.h"
#include "ElementBox.h"
#include "Fonts.h"
#include "TemplateDesigner.h"
#include "TemplateListWindow.h"

#include "TestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The template list as the main menu opens it.
struct List {
    TableLog log;
    PrintRequest request;
    std::unique_ptr<TemplateListWindow> form;

    List()
    {
        form = std::make_unique<TemplateListWindow>(log, request);
        form->show();
        QCoreApplication::processEvents();
    }
    TemplateListWindow* operator->() const { return form.get(); }

    void create(const QString& name, const QString& remark = {}) const
    {
        form->nameEdit()->setText(name);
        form->remarkEdit()->setText(remark);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    }
    QStringList names() const
    {
        QStringList result;
        for (int row = 0; row < form->grid()->rowCount(); ++row)
            result << form->grid()->text(row, u"A01"_s);
        return result;
    }
    int rowOf(const QString& name) const { return int(names().indexOf(name)); }
};

} // namespace

// The template list window: creating, deleting and opening templates for design.
class TestTemplateList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Fonts::install(); }
    void listsTemplatesInOrder();
    void refusesIncompleteOrTakenNames_data();
    void refusesIncompleteOrTakenNames();
    void createsFromTheDefault();
    void emptyListIgnoresCommands();
    void deletesTheCurrentTemplate();
    void designOpensTheDesigner_data();
    void designOpensTheDesigner();
};

void TestTemplateList::listsTemplatesInOrder()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    List list;
    QCOMPARE(list->windowTitle(), u"快递单名称"_s);
    QCOMPARE(list.names(), (QStringList{u"ZT"_s, u"示例快递"_s}));
    list.create(u"圆通"_s, u"  每天下午取件 "_s);
    QCOMPARE(list.names(), (QStringList{u"ZT"_s, u"示例快递"_s, u"圆通"_s}));
    QCOMPARE(list->grid()->text(2, u"A02"_s), u"每天下午取件"_s);
}

void TestTemplateList::refusesIncompleteOrTakenNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("selected");
    QTest::newRow("empty") << QString() << u"请完整输入数据!!"_s << false;
    QTest::newRow("blanks only") << u"   "_s << u"请完整输入数据!!"_s << false;
    QTest::newRow("taken") << u"申通"_s << u"已经有相同的名称,请重新输入!!"_s << true;
    QTest::newRow("taken, with blanks around") << u"  申通 "_s << u"已经有相同的名称,请重新输入!!"_s << true;
    QTest::newRow("the default's name") << u"ZT"_s << u"已经有相同的名称,请重新输入!!"_s << true;
}

void TestTemplateList::refusesIncompleteOrTakenNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(bool, selected);
    TestFolder folder;
    QVERIFY(folder.isValid());
    List list;
    list.create(u" 申通  "_s);
    QCOMPARE(list.rowOf(u"申通"_s), 2);
    const int templates = scalar(u"select count(*) from kdd"_s).toInt();
    const int elementRows = scalar(u"select count(*) from setup"_s).toInt();

    RecordingDialogs dialogs;
    list.create(typed, u"备注"_s);
    QCOMPARE(dialogs.texts(u"message"_s), QStringList{message});
    QCOMPARE(dialogs.calls.value(0).caption, u"提示"_s);
    QCOMPARE(scalar(u"select count(*) from kdd"_s).toInt(), templates);
    QCOMPARE(scalar(u"select count(*) from setup"_s).toInt(), elementRows);
    QCOMPARE(list->nameEdit()->selectedText(), selected ? typed : QString());
    QCOMPARE(list->focusWidget(), list->nameEdit());
    QCOMPARE(list->remarkEdit()->text(), u"备注"_s);
}

void TestTemplateList::createsFromTheDefault()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    Db::exec(u"update setup set A23='/pics/zt.jpg' where A01='ZT'"_s);
    List list;
    RecordingDialogs dialogs;
    list.create(u"  韵达  "_s, u"  总部 "_s);
    QVERIFY(dialogs.calls.isEmpty());
    QCOMPARE(list->nameEdit()->text(), QString());
    QCOMPARE(list->remarkEdit()->text(), QString());
    QCOMPARE(rows(u"select A01, A02 from kdd where A01 like '%韵达%'"_s),
             (QList<QStringList>{{u"韵达"_s, u"总部"_s}}));
    QCOMPARE(scalar(u"select count(*) from setup where A01='韵达'"_s).toInt(), 25);
    QCOMPARE(scalar(u"select count(*) from setup where A01='韵达' and A23 is not null"_s).toInt(), 0);
    QVERIFY(list.rowOf(u"韵达"_s) >= 0);
    QVERIFY(logTexts().isEmpty());
}

void TestTemplateList::emptyListIgnoresCommands()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    Db::exec(u"delete from kdd"_s);
    List list;
    QCOMPARE(list->grid()->rowCount(), 0);
    const int elementRows = scalar(u"select count(*) from setup"_s).toInt();
    // Closes any window the commands might open; it stops with this test.
    bool opened = false;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, &watch, [&opened] {
        if (QWidget* window = QApplication::activeModalWidget()) {
            opened = true;
            window->close();
        }
    });
    watch.start();
    QTest::mouseDClick(list->grid()->viewport(), Qt::LeftButton);
    list->designAction()->trigger();
    list->deleteAction()->trigger();
    QTest::qWait(30);
    QVERIFY(!opened);
    QVERIFY(list.log.written.isEmpty());
    QCOMPARE(scalar(u"select count(*) from setup"_s).toInt(), elementRows);
}

void TestTemplateList::deletesTheCurrentTemplate()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    List list;
    RecordingDialogs dialogs;
    list.create(u"A"_s);
    list.create(u"B"_s);
    list->grid()->setCurrentRow(list.rowOf(u"A"_s));
    // The question's default, 取消, keeps the template.
    list->deleteAction()->trigger();
    QCOMPARE(dialogs.texts(u"question"_s), QStringList{u"确定删除模板 A 吗？"_s});
    QCOMPARE(list.names(), (QStringList{u"ZT"_s, u"示例快递"_s, u"A"_s, u"B"_s}));
    dialogs.answers.enqueue(true);
    list->deleteAction()->trigger();
    QCOMPARE(dialogs.count(u"question"_s), 2);
    QCOMPARE(list.names(), (QStringList{u"ZT"_s, u"示例快递"_s, u"B"_s}));
    QCOMPARE(scalar(u"select count(*) from setup where A01='A'"_s).toInt(), 0);
    QCOMPARE(scalar(u"select count(*) from setup where A01='B'"_s).toInt(), 25);
    QVERIFY(list.log.written.isEmpty());
}

void TestTemplateList::designOpensTheDesigner_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("double click") << false;
    QTest::newRow("pop-up menu") << true;
}

void TestTemplateList::designOpensTheDesigner()
{
    QFETCH(bool, byMenu);
    TestFolder folder;
    QVERIFY(folder.isValid());
    List list;
    RecordingDialogs dialogs;
    list.request.PrintMode = true;
    list->grid()->setCurrentRow(list.rowOf(u"示例快递"_s));
    QString opened;
    QSize picture;
    whenModal([&](QWidget* window) {
        auto* designer = qobject_cast<TemplateDesigner*>(window);
        QVERIFY(designer);
        opened = designer->templateName();
        picture = designer->picturePanel()->size();
        QVERIFY(list.log.written.isEmpty());
        // Saving works while the list below still has the templates open.
        designer->box(u"suiMemo2"_s)->move(11, 22);
        designer->button(u"saveButton"_s)->click();
        window->close();
    });
    if (byMenu)
        list->designAction()->trigger();
    else
        QTest::mouseDClick(list->grid()->viewport(), Qt::LeftButton, {}, QPoint(20, 30));
    QCOMPARE(opened, u"示例快递"_s);
    QCOMPARE(picture, QSize(869, 480));
    QCOMPARE(list.request.PrintMode, false);
    QCOMPARE(list.request.Texts.value(0), u"示例快递"_s);
    QVERIFY(dialogs.calls.isEmpty());
    QCOMPARE(rows(u"select A03, A04 from setup where A01='示例快递' and A02='suiMemo2'"_s),
             (QList<QStringList>{{u"22"_s, u"11"_s}}));
    QCOMPARE(list.log.written, QStringList{u"快递单设计"_s});
    QCOMPARE(logTexts(), QStringList{u"快递单设计"_s});
}

ZT_TEST(TestTemplateList)
#include "tst_templatelist.moc"
