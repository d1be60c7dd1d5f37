/*
 * Exercises the template designer as a print engine, through modal print mode and through its
 * design-mode preview and print buttons, and reads each result back out of the PDF it produced.
 * Every test first builds a Printing object. That object creates a fresh folder, saves the test
 * template, points PrintOutput at a temporary PDF and routes each preview into its own numbered
 * PDF. Print-mode tests open the designer modally through runModal, which a five-second watchdog
 * closes if the designer does not close itself. Design-mode tests keep a shown designer from
 * design() and click its buttons. PrintOutput's PDF target and form spooler are set through static
 * calls, so the Printing destructor clears both before the next test.
 */
#include "ElementBox.h"
#include "Fonts.h"
#include "PrintOutput.h"
#include "Spooler.h"
#include "TemplateDesigner.h"
#include "TemplateStore.h"

#include "PdfText.h"
#include "TestSupport.h"

#include <QApplication>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The same name is saved by saveTestTemplate and put in Texts[0] of every request, which is how
// the designer finds the saved template.
const QString kTemplate = u"测试快递"_s;

// A template on paper of 230 x 160 mm with margins 10 mm (top) and 13 mm (left), the receiver name at
// designer (100, 50) and the receiver telephone hidden.
void saveTestTemplate()
{
    // Starts from every built-in element so the saved template is complete, and changes only the
    // two elements the tests look for.
    QList<TemplateElement> elements;
    for (const BuiltInElement& entry : builtInElements()) {
        TemplateElement element = entry.element;
        if (element.name == u"suiMemo2"_s) {
            element.left = 100;
            element.top = 50;
        } else if (element.name == u"suiMemo3"_s) {
            element.shown = false;
        }
        elements << element;
    }
    TemplatePage page;
    page.topMargin = 10;
    page.leftMargin = 13;
    page.paperWidth = 230;
    page.paperHeight = 160;
    // Saving after the test folder exists keeps the template inside that folder; Printing's folder
    // member is constructed before its constructor body calls this.
    TemplateStore::save(kTemplate, elements, page);
}

QStringList record()
{
    // Twenty-two entries, all empty except the ones set below; index 0 carries the template name
    // like the request built in Printing.
    QStringList texts(22);
    texts[0] = kTemplate;
    texts[1] = u"北京市海淀区"_s;
    texts[2] = u"张三"_s;
    texts[3] = u"62345678"_s;
    // Indices 17 and 18 hold the two postcodes that printModeOutputsAndCloses expects to find on
    // the page.
    texts[17] = u"100080"_s;
    texts[18] = u"518000"_s;
    return texts;
}

TemplateDesigner* openDesigner()
{
    // Returns the first designer among the top-level widgets, so a designer that has closed but
    // not yet been deleted would still be found.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* designer = qobject_cast<TemplateDesigner*>(widget))
            return designer;
    }
    return nullptr;
}

// One test's printing world: a fresh program folder with the test template, recorded
// dialogs, the PDF target, and each preview painted into a PDF file of its own.
struct Printing {
    TestFolder folder;
    RecordingDialogs dialogs;
    TableLog log;
    PrintRequest request;
    QTemporaryDir dir;
    // Set once in the constructor and handed to PrintOutput, so a test can check whether printing
    // produced this file.
    QString printed; // where print output goes
    QStringList previews;
    // Filled by the preview hook, one entry per preview, only while a designer is open.
    QList<bool> previewButtonEnabled; // the preview button's state while each preview is up

    Printing()
    {
        saveTestTemplate();
        printed = dir.filePath(u"printed.pdf"_s);
        PrintOutput::setPdfFile(printed);
        request.Texts[0] = kTemplate;
        // Stands in for the preview dialog. It notes whether the designer's preview button is
        // enabled, names a new file preview1.pdf, preview2.pdf and so on from the current count,
        // and paints the page into that PDF.
        dialogs.onPreview = [this](QPrinter& printer, const std::function<void(QPrinter*)>& paint) {
            if (TemplateDesigner* designer = openDesigner())
                previewButtonEnabled << designer->button(u"previewButton"_s)->isEnabled();
            previews << dir.filePath(u"preview%1.pdf"_s.arg(previews.size() + 1));
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(previews.last());
            paint(&printer);
        };
    }
    ~Printing()
    {
        // Clears both static settings so a later test neither writes into this test's deleted
        // temporary folder nor reaches a spooler that belonged to this test.
        PrintOutput::setPdfFile(QString());
        PrintOutput::setFormSpooler(nullptr);
    }

    // Opens the designer modally as a record window does; true when the window closed by
    // itself (a watchdog closes it otherwise).
    bool runModal()
    {
        bool forced = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // Only the timeout sets forced, so a false return means the watchdog, not the designer,
        // closed the window.
        QObject::connect(&watchdog, &QTimer::timeout, [&forced] {
            forced = true;
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        watchdog.start(5000);
        showModal<TemplateDesigner>(log, request);
        // Runs pending deferred deletions so a designer released with deleteLater is gone before
        // callers check openDesigner().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !forced;
    }

    // A designer opened for design, as the template list opens it.
    std::unique_ptr<TemplateDesigner> design()
    {
        request.PrintMode = false;
        auto designer = std::make_unique<TemplateDesigner>(log, request);
        designer->show();
        // Lets the shown window finish its pending events before the test starts clicking its
        // buttons.
        QCoreApplication::processEvents();
        return designer;
    }
};

PdfText::Page onlyPage(const QString& file)
{
    const QList<PdfText::Page> pages = PdfText::read(file);
    // Any page count other than one yields an empty page, so finds and text checks on it fail.
    return pages.size() == 1 ? pages.first() : PdfText::Page{};
}

} // namespace

// The designer as the print engine: print mode opened by a record window, and the preview and
// print buttons of design mode, checked on the pages they produce.
class TestPrintMode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Fonts::install(); }
    void printModeOutputsAndCloses_data();
    void printModeOutputsAndCloses();
    void previewButtonPreviewsInDesignMode();
    void printButtonPrintsInDesignMode();
    void recomposesFromTheElementsEachTime();
    void refusedPaperFormStopsSilently_data();
    void refusedPaperFormStopsSilently();
    void paperFormRegisteredBeforeOutput();
    void failedPrintKeepsTheWindowOpen();
    void fieldsOffThePaperAskFirst();
};

void TestPrintMode::printModeOutputsAndCloses_data()
{
    QTest::addColumn<bool>("previewWanted");
    QTest::newRow("print") << false;
    QTest::newRow("preview") << true;
}

// Covers both rows: printing must write the PDF target and open no preview, previewing must open
// exactly one preview and write no PDF, and in both cases the designer must close itself.
void TestPrintMode::printModeOutputsAndCloses()
{
    QFETCH(bool, previewWanted);
    Printing printing;
    QVERIFY(printing.folder.isValid());
    printing.request.Texts = record();
    printing.request.PrintMode = true;
    printing.request.PreviewWanted = previewWanted;

    QVERIFY2(printing.runModal(), "the designer did not close by itself");
    QCOMPARE(openDesigner(), nullptr);
    QCOMPARE(printing.dialogs.count(u"preview"_s), previewWanted ? 1 : 0);
    QCOMPARE(printing.dialogs.count(u"error"_s), 0);
    QCOMPARE(QFileInfo::exists(printing.printed), !previewWanted);
    // The designer itself must leave the table log untouched in print mode.
    QVERIFY(printing.log.written.isEmpty()); // the record window writes the log line
    if (previewWanted)
        QCOMPARE(printing.previewButtonEnabled, QList<bool>{false});

    const QString file = previewWanted ? printing.previews.value(0) : printing.printed;
    const PdfText::Page page = onlyPage(file);
    const PdfText::Word* name = page.find(u"张三"_s);
    QVERIFY2(name, qPrintable(page.texts().join(u'|')));
    // Report pixel (149, 88): 13 mm is 49 pixels (49.14), 10 mm is 38 (37.8).
    QVERIFY(qAbs(name->box.left() / PdfText::kPointsPerMillimetre - 39.42) <= 0.3);
    QVERIFY(qAbs(name->box.top() / PdfText::kPointsPerMillimetre - 23.28) <= 0.3);
    const QStringList texts = page.texts();
    QVERIFY(texts.contains(u"北京市海淀区"_s));
    QVERIFY(texts.contains(u"100080"_s));
    QVERIFY(texts.contains(u"518000"_s));
    QCOMPARE(texts.count(u"X"_s), 3);
    QVERIFY(texts.contains(u"√"_s));
    // suiMemo3 was saved hidden, so the telephone from record() must not be printed.
    QVERIFY(!texts.contains(u"62345678"_s)); // the hidden telephone
    QVERIFY(!texts.contains(u"这里可移动邮编"_s));
    const PdfText::Info info = PdfText::info(file);
    // The 230 x 160 mm paper in points: 230 x 72 / 25.4 = 651.97 and 160 x 72 / 25.4 = 453.54,
    // allowed one point either way.
    QVERIFY(qAbs(info.size.width() - 652.0) <= 1 && qAbs(info.size.height() - 453.5) <= 1);
}

void TestPrintMode::previewButtonPreviewsInDesignMode()
{
    Printing printing;
    QVERIFY(printing.folder.isValid());
    auto designer = printing.design();
    QPushButton* preview = designer->button(u"previewButton"_s);

    QTest::mouseClick(preview, Qt::LeftButton);
    QTest::mouseClick(preview, Qt::LeftButton);
    QCOMPARE(printing.dialogs.count(u"preview"_s), 2);
    // Two clicks give two previews, and the button was disabled during each; afterwards it is
    // enabled again and no close timer runs.
    QCOMPARE(printing.previewButtonEnabled, (QList<bool>{false, false}));
    QVERIFY(preview->isEnabled());
    QVERIFY(!QFileInfo::exists(printing.printed));
    QVERIFY(designer->isVisible());
    QVERIFY(!designer->closeTimer()->isActive());
    // Design mode prints what the elements show: their default texts.
    QVERIFY(onlyPage(printing.previews.value(0)).texts().contains(u"收件人姓名"_s));
}

void TestPrintMode::printButtonPrintsInDesignMode()
{
    Printing printing;
    QVERIFY(printing.folder.isValid());
    auto designer = printing.design();
    designer->box(u"suiMemo2"_s)->setPlainText(u"手写姓名"_s);

    QTest::mouseClick(designer->button(u"printButton"_s), Qt::LeftButton);
    QCOMPARE(printing.dialogs.count(u"preview"_s), 0);
    // After a design-mode print the print-now flag is clear and the window stays open without a
    // running close timer.
    QVERIFY(!designer->PrintNow);
    QVERIFY(designer->button(u"previewButton"_s)->isEnabled());
    QVERIFY(!designer->closeTimer()->isActive());
    // Text typed into an element box is printed, not the element's saved default.
    QVERIFY(onlyPage(printing.printed).texts().contains(u"手写姓名"_s));
}

void TestPrintMode::recomposesFromTheElementsEachTime()
{
    Printing printing;
    QVERIFY(printing.folder.isValid());
    auto designer = printing.design();
    QPushButton* preview = designer->button(u"previewButton"_s);

    QTest::mouseClick(preview, Qt::LeftButton);
    QTest::mouseClick(preview, Qt::LeftButton);
    designer->setElementShown(u"suiMemo2"_s, false);
    designer->setElementShown(u"SqhLabel1"_s, false);
    QTest::mouseClick(preview, Qt::LeftButton);

    const PdfText::Page first = onlyPage(printing.previews.value(0));
    const PdfText::Page second = onlyPage(printing.previews.value(1));
    QVERIFY(first.texts().contains(u"收件人姓名"_s));
    // Equal texts also guarantee equal word counts, so the box comparison below stays within both
    // lists.
    QCOMPARE(second.texts(), first.texts());
    // Word by word, the second preview has the same boxes as the first, so repeating a preview
    // does not move anything.
    for (qsizetype index = 0; index < first.words.size(); ++index)
        QCOMPARE(second.words.at(index).box, first.words.at(index).box);
    const QStringList third = onlyPage(printing.previews.value(2)).texts();
    QVERIFY(!third.contains(u"收件人姓名"_s));
    QVERIFY(!third.contains(u"000000"_s));
    // Hiding suiMemo2 and SqhLabel1 leaves two words fewer than the first preview.
    QCOMPARE(third.size(), first.words.size() - 2);
}

void TestPrintMode::refusedPaperFormStopsSilently_data()
{
    QTest::addColumn<bool>("printMode");
    QTest::addColumn<bool>("mayAdminister");
    QTest::addColumn<bool>("refuseAdd");
    QTest::newRow("design, no right to administer") << false << false << false;
    QTest::newRow("design, form refused") << false << true << true;
    QTest::newRow("print mode, no right to administer") << true << false << false;
}

// In each row the paper form cannot be set up: either the spooler denies administration or it
// refuses the form. Printing must then stop without any dialog or output and leave the window open
// with its preview button enabled.
void TestPrintMode::refusedPaperFormStopsSilently()
{
    QFETCH(bool, printMode);
    QFETCH(bool, mayAdminister);
    QFETCH(bool, refuseAdd);
    Printing printing;
    QVERIFY(printing.folder.isValid());
    InMemorySpooler spooler;
    spooler.mayAdminister = mayAdminister;
    spooler.refuseAdd = refuseAdd;
    PrintOutput::setFormSpooler(&spooler);

    bool stayedOpen = false;
    bool buttonEnabled = false;
    if (printMode) {
        printing.request.Texts = record();
        printing.request.PrintMode = true;
        whenModal([&](QWidget* window) {
            auto* designer = qobject_cast<TemplateDesigner*>(window);
            // Gives the print attempt time to run before checking that the window is still shown
            // and no close timer is pending; the close afterwards lets runModal return true.
            QTest::qWait(50);
            stayedOpen = designer && designer->isVisible() && !designer->closeTimer()->isActive();
            buttonEnabled = designer && designer->button(u"previewButton"_s)->isEnabled();
            window->close();
        });
        QVERIFY(printing.runModal());
    } else {
        auto designer = printing.design();
        QTest::mouseClick(designer->button(u"previewButton"_s), Qt::LeftButton);
        QTest::mouseClick(designer->button(u"printButton"_s), Qt::LeftButton);
        stayedOpen = designer->isVisible();
        buttonEnabled = designer->button(u"previewButton"_s)->isEnabled();
    }
    QVERIFY(stayedOpen);
    QVERIFY(buttonEnabled);
    QCOMPARE(printing.dialogs.calls.size(), 0); // nothing previewed, nothing said
    QVERIFY(!QFileInfo::exists(printing.printed));
}

void TestPrintMode::paperFormRegisteredBeforeOutput()
{
    Printing printing;
    QVERIFY(printing.folder.isValid());
    InMemorySpooler spooler;
    PrintOutput::setFormSpooler(&spooler);
    printing.request.Texts = record();
    printing.request.PrintMode = true;
    printing.request.PreviewWanted = true;

    QVERIFY(printing.runModal());
    QCOMPARE(printing.dialogs.count(u"preview"_s), 1);
    QCOMPARE(spooler.forms.size(), 1);
    QCOMPARE(spooler.forms.first().name, u"Quorvel快递打印"_s);
    // The 230 x 160 mm paper given in thousandths of a millimetre.
    QCOMPARE(spooler.forms.first().size, QSize(230000, 160000));
}

void TestPrintMode::failedPrintKeepsTheWindowOpen()
{
    Printing printing;
    QVERIFY(printing.folder.isValid());
    // A plain file where the output folder should be: the job cannot start.
    QFile blocker(printing.dir.filePath(u"blocker"_s));
    // Creating the file named blocker means blocker/printed.pdf cannot be opened for writing.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    PrintOutput::setPdfFile(printing.dir.filePath(u"blocker/printed.pdf"_s));
    printing.request.Texts = record();
    printing.request.PrintMode = true;

    bool stayedOpen = false;
    whenModal([&](QWidget* window) {
        auto* designer = qobject_cast<TemplateDesigner*>(window);
        QTest::qWait(50);
        stayedOpen = designer && designer->isVisible() && !designer->closeTimer()->isActive();
        window->close();
    });
    // Painting onto the unwritable target makes QPainter warn, and QTest requires that warning to
    // be declared here.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QVERIFY(printing.runModal());
    QVERIFY(stayedOpen);
    // The failure shows exactly one error dialog, whose text names the PDF that could not be
    // written.
    QCOMPARE(printing.dialogs.count(u"error"_s), 1);
    QVERIFY(printing.dialogs.texts(u"error"_s).value(0).contains(u"无法写入PDF文件"_s));
}

void TestPrintMode::fieldsOffThePaperAskFirst()
{
    Printing printing;
    QVERIFY(printing.folder.isValid());
    auto designer = printing.design();
    // The test template is 230 x 160 mm; turned it is 160 mm (605 pixels) wide, and with the
    // 13 mm margin (49 pixels) the fields reaching past x = 556 are off the paper (省份 ends
    // at 544 and stays on).
    designer->page().landscape = true;
    QTest::mouseClick(designer->button(u"printButton"_s), Qt::LeftButton);
    const QString question =
        u"以下字段超出纸张范围,打印不全:物品类型、日期、日期-年、日期-月、日期-日、"
        "收件人单位名称、倒付帐号、选择标记1、选择标记2、选择标记3、选择标记4、收件人邮编、"
        "发件人邮编。\n是否继续打印?"_s;
    QCOMPARE(printing.dialogs.texts(u"question"_s), QStringList{question});
    QVERIFY(!QFileInfo::exists(printing.printed)); // 取消, the default, prints nothing

    // This answer makes the second question accept, so this print goes ahead.
    printing.dialogs.answers.enqueue(true);
    QTest::mouseClick(designer->button(u"printButton"_s), Qt::LeftButton);
    QCOMPARE(printing.dialogs.count(u"question"_s), 2);
    QVERIFY(onlyPage(printing.printed).texts().contains(u"收件人姓名"_s));
    // The preview shows the page without asking.
    QTest::mouseClick(designer->button(u"previewButton"_s), Qt::LeftButton);
    // The preview adds no third question.
    QCOMPARE(printing.dialogs.count(u"question"_s), 2);
    QCOMPARE(printing.dialogs.count(u"preview"_s), 1);
}

ZT_TEST(TestPrintMode)

#include "tst_printmode.moc"
