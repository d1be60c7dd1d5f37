#include "PaperForm.h"
#include "Spooler.h"

#include "TestSupport.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
void addForms(InMemorySpooler& spooler, int count, int oldFormAt = -1)
{
    for (int index = 0; index < count; ++index) {
        const QString name = index == oldFormAt ? PaperFormSetup::formName() : u"Form %1"_s.arg(index);
        spooler.forms.append({name, QSize(210000, 297000), QRect(0, 0, 210000, 297000), 0});
    }
}
} // namespace

// The named paper form of a waybill page, against a spooler held in memory.
class TestPaperForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registersTheFormAsDefaultPaper_data();
    void registersTheFormAsDefaultPaper();
    void secondPrintReplacesTheForm();
    void silentStops_data();
    void silentStops();
    void laterStepsReportAndGoOn_data();
    void laterStepsReportAndGoOn();
};

void TestPaperForm::registersTheFormAsDefaultPaper_data()
{
    QTest::addColumn<int>("forms");
    QTest::addColumn<int>("oldFormAt");
    QTest::addColumn<int>("paperNumber");
    QTest::newRow("40 forms") << 40 << -1 << 41;
    QTest::newRow("an old form among 40") << 40 << 12 << 40;
    QTest::newRow("no forms") << 0 << -1 << 1;
}

void TestPaperForm::registersTheFormAsDefaultPaper()
{
    QFETCH(int, forms);
    QFETCH(int, oldFormAt);
    QFETCH(int, paperNumber);
    RecordingDialogs dialogs;
    InMemorySpooler spooler;
    addForms(spooler, forms, oldFormAt);

    PaperFormSetup setup(spooler);
    QVERIFY(setup.run(148, 210));
    QCOMPARE(spooler.forms.size(), paperNumber);
    const Spooler::Form& added = spooler.forms.last();
    QCOMPARE(added.name, u"Quorvel快递打印"_s);
    QCOMPARE(added.size, QSize(148000, 210000));
    QCOMPARE(added.imageable, QRect(0, 0, 148000, 210000));
    QCOMPARE(added.flags, 0);
    QCOMPARE(spooler.defaults->paperSize, paperNumber);
    QVERIFY(spooler.defaults->fields & Spooler::DeviceSettings::kPaperSize);
    QCOMPARE(setup.paperNumber(), paperNumber);
    // The application's printer selects the form by number and by its GBK name.
    QCOMPARE(spooler.resets.size(), 1);
    QCOMPARE(spooler.resets.first().paperSize, paperNumber);
    QCOMPARE(spooler.resets.first().formName.size(), 32);
    QCOMPARE(QStringDecoder("GBK").decode(spooler.resets.first().formName.left(15)), u"Quorvel快递打印"_s);
    QCOMPARE(spooler.resets.first().formName.mid(15), QByteArray(17, '\0'));
    QVERIFY(dialogs.calls.isEmpty());
}

void TestPaperForm::secondPrintReplacesTheForm()
{
    RecordingDialogs dialogs;
    InMemorySpooler spooler;
    addForms(spooler, 5);
    QVERIFY(PaperFormSetup(spooler).run(148, 210));
    QVERIFY(PaperFormSetup(spooler).run(230.5, 127.25));
    int named = 0;
    for (const Spooler::Form& form : spooler.forms) {
        if (form.name == PaperFormSetup::formName()) {
            ++named;
            QCOMPARE(form.size, QSize(230500, 127250));
        }
    }
    QCOMPARE(named, 1);
    QCOMPARE(spooler.forms.size(), 6);
}

void TestPaperForm::silentStops_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("may not administer the printer") << u"rights"_s;
    QTest::newRow("form refused") << u"add"_s;
    QTest::newRow("no default settings") << u"defaults"_s;
    QTest::newRow("settings not written") << u"set"_s;
}

void TestPaperForm::silentStops()
{
    QFETCH(QString, failure);
    RecordingDialogs dialogs;
    InMemorySpooler spooler;
    addForms(spooler, 3);
    spooler.mayAdminister = failure != u"rights"_s;
    spooler.refuseAdd = failure == u"add"_s;
    if (failure == u"defaults"_s)
        spooler.defaults.reset();
    spooler.refuseSetDefaults = failure == u"set"_s;

    QVERIFY(!PaperFormSetup(spooler).run(148, 210));
    QVERIFY(dialogs.calls.isEmpty());
    QVERIFY(spooler.resets.isEmpty());
    // What was done before the failure stays done: an added form stays registered.
    QCOMPARE(spooler.forms.size(), failure == u"set"_s || failure == u"defaults"_s ? 4 : 3);
}

void TestPaperForm::laterStepsReportAndGoOn_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("selectedPaper");
    QTest::newRow("printer not opened by name")
        << u"open"_s
        << QStringList{u"无法打开打印机设置纸张,测试打印机！"_s,
                       u"请在发票打印机的打印首选项里将纸张类型设置为'Quorvel快递打印'"_s,
                       u"打印机设置失败\r无法打开打印机 测试打印机"_s}
        << 4;
    QTest::newRow("driver fails") << u"driver"_s << QStringList{u"打印机设置失败\r驱动程序出错"_s} << 4;
    QTest::newRow("form list too long for its buffer")
        << u"long"_s << QStringList{u"请在发票打印机的打印首选项里将纸张类型设置为'Quorvel快递打印'"_s}
        << 1000;
}

void TestPaperForm::laterStepsReportAndGoOn()
{
    QFETCH(QString, failure);
    QFETCH(QStringList, messages);
    QFETCH(int, selectedPaper);
    RecordingDialogs dialogs;
    InMemorySpooler spooler;
    addForms(spooler, failure == u"long"_s ? 999 : 3);

    PaperFormSetup setup(spooler);
    QVERIFY(setup.OpenPrinterFullAccess());
    QVERIFY(setup.AddPaperForm(PaperFormSetup::formSize(148, 210)));
    QVERIFY(setup.SetDefaultPaper());
    spooler.mayOpen = failure != u"open"_s;
    if (failure == u"driver"_s)
        spooler.documentPropertiesError = u"驱动程序出错"_s;
    setup.CheckFormAndReadPaperNumber();
    setup.SelectFormOnApplicationPrinter();
    QCOMPARE(dialogs.texts(u"message"_s), messages);
    // Printing still goes ahead on the form just added.
    QCOMPARE(spooler.resets.size(), 1);
    QCOMPARE(spooler.resets.first().paperSize, selectedPaper);
}

ZT_TEST(TestPaperForm)
#include "tst_paperform.moc"
