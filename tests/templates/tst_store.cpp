/*
 * Tests TemplateStore against the kdd and setup tables. kdd has one row per template, holding its
 * name and remark; setup holds one row per stored element, keyed by template name in A01 and
 * element name in A02. Tests create templates and save element lists from distinctElements, whose
 * values differ per element, then compare what load returns with what plain SQL reads back. They
 * cover round trips of every column, replacement on a second save, rollback when an insert fails,
 * names used as values, copying from the default template, removal, pictures and the precision a
 * page opens with.
 */
#include "Db.h"
#include "TemplateStore.h"

#include "TestSupport.h"

#include <QImageReader>
#include <QtTest>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Every stored element with values that differ from element to element and from the
// built-in layout, so a column mixed up with another shows.
QList<TemplateElement> distinctElements()
{
    QList<TemplateElement> list;
    // index counts only stored elements, so each one gets its own offset whatever built-ins are
    // skipped.
    int index = 0;
    for (const BuiltInElement& entry : builtInElements()) {
        if (!entry.element.isStored())
            continue;
        TemplateElement element = entry.element;
        element.left = 10 + index;
        element.top = 200 + index;
        element.width = 50 + index;
        element.height = 6 + index;
        // Every third element is hidden, starting with the first.
        element.shown = index % 3 != 0;
        // Odd elements use a face name containing a quote, a percent sign, an underscore and a
        // backslash, which must be stored exactly as written.
        element.fontFace = index % 2 ? u"楷体_GB2312"_s : u"Font 'quoted' 100%_\\"_s;
        element.fontSize = 8 + index;
        // Even elements keep the default window text colour; odd ones get a distinct value.
        element.colour = index % 2 ? 0x00102030 + index : kWindowTextColour;
        // Style codes cycle through 0 to 15.
        element.style = *styleFromCode(index % 16);
        // Only postcode elements carry spacing; the rest keep 0.
        element.charSpacing = element.kind == ElementKind::Postcode ? 3 + index : 0;
        // Fit cycles only on text and check-mark elements, so other kinds keep their built-in fit.
        if (element.kind == ElementKind::Text || element.kind == ElementKind::CheckMark)
            element.fit = std::array{TextFit::RunOn, TextFit::Shrink, TextFit::Clip}[index % 3];
        // Only the barcode has its number hidden.
        element.numberShown = element.kind != ElementKind::Barcode;
        element.text = u"never stored"_s;
        list << element;
        ++index;
    }
    return list;
}

QList<QStringList> templateRows(const QString& name)
{
    // Ordered by element name, so two reads of the same rows compare equal.
    return rows(u"select * from setup where A01=? order by A02"_s, {name});
}

} // namespace

// The statements on the template tables, against a fresh data file each time.
Q_DECLARE_METATYPE(TemplatePage)

class TestTemplateStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveAndLoadEveryColumn_data();
    void saveAndLoadEveryColumn();
    void saveTwiceLeavesOneSet();
    void pageOpensToATenth_data();
    void pageOpensToATenth();
    void failedSaveLeavesTemplateAsItWas();
    void orientation_data();
    void orientation();
    void namesAreValuesNotPatterns_data();
    void namesAreValuesNotPatterns();
    void createCopiesDefaultWithoutPicture();
    void createWithoutDefaultRows();
    void removeTakesOnlyThatTemplate();
    void clearPictureOnlyThatTemplate();
    void defaultTemplateIsBuiltInLayout();
    void sampleTemplateMatchesItsPicture();
};

void TestTemplateStore::saveAndLoadEveryColumn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("picture");
    QTest::newRow("plain") << u"顺丰"_s << u"/forms/sf.jpg"_s;
    QTest::newRow("quotes, percent, underscore, backslash")
        << u"O'Brien's 100%_快递\\"_s << u"C:\\扫描件\\it's 50%_off.jpg"_s;
    QTest::newRow("no picture") << u"EMS"_s << QString();
}

void TestTemplateStore::saveAndLoadEveryColumn()
{
    QFETCH(QString, name);
    QFETCH(QString, picture);
    TestFolder folder;
    QVERIFY(folder.isValid());
    TemplateStore::create(name, u"备注 'x'"_s);
    const QList<TemplateElement> elements = distinctElements();
    // 210.006 mm is saved to two decimals and reads back as 210.01.
    const TemplatePage page{12.5, 7.25, 148.5, 210.006, true, picture};
    TemplateStore::save(name, elements, page);

    const StoredTemplate stored = TemplateStore::load(name);
    QCOMPARE(stored.rows.size(), 26); // 25 fields and the barcode
    for (const TemplateElement& element : elements) {
        QVERIFY2(stored.rows.contains(element.name), qPrintable(element.name));
        const SetupRow row = stored.rows.value(element.name);
        QCOMPARE(row.top, element.top);
        QCOMPARE(row.left, element.left);
        QCOMPARE(row.width, element.width);
        QCOMPARE(row.height, element.height);
        QCOMPARE(row.shown, element.shown);
        QCOMPARE(row.fontFace, element.fontFace);
        QCOMPARE(row.fontSize, element.fontSize);
        QCOMPARE(row.colour, element.colour);
        QCOMPARE(row.styleCode, styleCode(element.style));
        QCOMPARE(row.charSpacing, element.charSpacing);
        QCOMPARE(row.fit, element.fit);
        QCOMPARE(row.numberShown, element.numberShown);
    }
    // Lengths kept with two decimals.
    QCOMPARE(stored.page, (TemplatePage{12.5, 7.25, 148.5, 210.01, true, picture}));

    // Shown is written as 1 or 0; spacing only on the postcode rows, the number switch only on
    // the barcode's; a text that runs on has no fit, as rows saved before the choice; the
    // carried columns are empty after a save, but for A22, which marks lengths kept to a tenth.
    QCOMPARE(scalar(u"select count(*) from setup where A01=? and A07 not in (0, 1)"_s, {name}).toInt(), 0);
    QCOMPARE(scalar(u"select count(*) from setup where A01=? and A21 is not null"_s, {name}).toInt(), 2);
    QCOMPARE(rows(u"select A02, A14 from setup where A01=? and A14 is not null"_s, {name}),
             (QList<QStringList>{{u"Barcode1"_s, u"0"_s}}));
    // Counts the elements that do not run on; only their rows have A13 set.
    const auto fitted = std::count_if(elements.begin(), elements.end(), [](const TemplateElement& element) {
        return element.fit != TextFit::RunOn;
    });
    QCOMPARE(scalar(u"select count(*) from setup where A01=? and A13 is not null"_s, {name}).toInt(),
             int(fitted));
    QCOMPARE(
        scalar(u"select count(*) from setup where A01=? and coalesce(A11,A15) is not null"_s, {name}).toInt(),
        0);
    // The remark is stored in kdd's A02 with its quote intact.
    QCOMPARE(scalar(u"select A02 from kdd where A01=?"_s, {name}).toString(), u"备注 'x'"_s);
}

void TestTemplateStore::saveTwiceLeavesOneSet()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    TemplateStore::create(u"T"_s, QString());
    const QList<TemplateElement> elements = distinctElements();
    // Saved with a default page; the second save must replace all 26 rows, not add to them.
    TemplateStore::save(u"T"_s, elements, {});
    const QList<QStringList> first = templateRows(u"T"_s);
    TemplateStore::save(u"T"_s, elements, {});
    QCOMPARE(first.size(), 26);
    QCOMPARE(templateRows(u"T"_s), first);
}

void TestTemplateStore::failedSaveLeavesTemplateAsItWas()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    TemplateStore::create(u"Broken"_s, QString());
    const QList<QStringList> before = templateRows(u"Broken"_s);
    // A new template has 25 rows, the default set without the barcode.
    QCOMPARE(before.size(), 25);
    // The disk "fills up" half-way through the inserts.
    refuseInserts(u"setup"_s, u"new.A02='C2Memo'"_s, u"disk full"_s);
    try {
        TemplateStore::save(u"Broken"_s, distinctElements(), {1, 2, 3, 4, true, u"p.jpg"_s});
        QFAIL("the save should have failed");
    } catch (const ZtError& error) {
        QVERIFY2(error.message().contains(u"disk full"_s), qPrintable(error.message()));
    }
    // Identical rows show that the save's delete and its earlier inserts were undone together.
    QCOMPARE(templateRows(u"Broken"_s), before);
    // The connection is usable afterwards: a save that can succeed does.
    allowInserts(u"setup"_s);
    TemplateStore::save(u"Broken"_s, distinctElements(), {});
    QCOMPARE(templateRows(u"Broken"_s).size(), 26);
}

void TestTemplateStore::orientation_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("landscape");
    // Only a stored 1 means landscape; 0, 2, 7 and null all open as portrait.
    QTest::newRow("1 landscape") << QVariant(1) << true;
    QTest::newRow("2 portrait") << QVariant(2) << false;
    QTest::newRow("0 portrait") << QVariant(0) << false;
    QTest::newRow("7 portrait") << QVariant(7) << false;
    QTest::newRow("empty portrait") << QVariant() << false;
}

void TestTemplateStore::orientation()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, landscape);
    TestFolder folder;
    QVERIFY(folder.isValid());
    // A20 is set on every ZT row before loading.
    Db::exec(u"update setup set A20=? where A01='ZT'"_s, {stored});
    QCOMPARE(TemplateStore::load(u"ZT"_s).page.landscape, landscape);
}

void TestTemplateStore::namesAreValuesNotPatterns_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("lookalike");
    // Each lookalike would match if the name were pasted into SQL or a LIKE pattern: a doubled
    // quote, % matching any text, _ matching any one character, a backslash read as an escape; the
    // last name closes its quote and adds a delete from kdd.
    QTest::newRow("single quote") << u"申通'快递"_s << u"申通''快递"_s;
    QTest::newRow("percent") << u"100%"_s << u"1000"_s;
    QTest::newRow("underscore") << u"a_b"_s << u"axb"_s;
    QTest::newRow("backslash") << u"a\\b"_s << u"a\\\\b"_s;
    QTest::newRow("statement breaking out of quotes") << u"x'); delete from kdd; --"_s << u"x"_s;
}

void TestTemplateStore::namesAreValuesNotPatterns()
{
    QFETCH(QString, name);
    QFETCH(QString, lookalike);
    TestFolder folder;
    QVERIFY(folder.isValid());
    // The kdd count must rise by exactly one, so no name ran a statement of its own.
    const int templatesBefore = scalar(u"select count(*) from kdd"_s).toInt();
    QVERIFY(!TemplateStore::nameInUse(name));
    TemplateStore::create(name, name);
    QVERIFY(TemplateStore::nameInUse(name));
    QVERIFY(!TemplateStore::nameInUse(lookalike));
    QCOMPARE(scalar(u"select count(*) from kdd"_s).toInt(), templatesBefore + 1);
    // create(name, name) stores the name as the remark too, so the row is found by A02 and returns
    // the name from A01.
    QCOMPARE(scalar(u"select A01 from kdd where A02=?"_s, {name}).toString(), name);
    QCOMPARE(TemplateStore::load(name).rows.size(), 25);
    QVERIFY(TemplateStore::load(lookalike).isEmpty());
}

void TestTemplateStore::createCopiesDefaultWithoutPicture()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    // Fills carried columns and a picture in A23 on the default rows; the copy must keep A11 and
    // A22 but not the picture.
    Db::exec(u"update setup set A11='eleven', A22='twenty-two', A23='/pics/zt.jpg' where A01='ZT'"_s);
    // One field of the default template has its own fit: the copy keeps it.
    Db::exec(u"update setup set A13=2 where A01='ZT' and A02='suiMemo5'"_s);
    TemplateStore::create(u"New"_s, u"r"_s);
    const QString columns =
        u"A02,A03,A04,A05,A06,A07,A08,A09,A10,A11,A12,A14,A15,A16,A17,A18,A19,A20,A21,A22"_s;
    // A13 (fit) and A23 (picture) are left out of the list, because the copy changes fit and drops
    // the picture.
    QCOMPARE(rows(u"select %1 from setup where A01='New' order by A02"_s.arg(columns)),
             rows(u"select %1 from setup where A01='ZT' order by A02"_s.arg(columns)));
    QCOMPARE(scalar(u"select count(*) from setup where A01='New' and A23 is not null"_s).toInt(), 0);

    // The texts of a new template shrink to fit; the default template's stay as they were.
    const StoredTemplate created = TemplateStore::load(u"New"_s);
    const StoredTemplate original = TemplateStore::load(u"ZT"_s);
    for (const SetupRow& row : created.rows) {
        const bool ownFit = row.element == u"suiMemo5"_s;
        // suiMemo5's stored 2 opens as Clip in both templates; every other field shrinks in the
        // copy and runs on in ZT.
        QCOMPARE(row.fit, ownFit ? TextFit::Clip : TextFit::Shrink);
        QCOMPARE(original.rows.value(row.element).fit, ownFit ? TextFit::Clip : TextFit::RunOn);
    }
}

void TestTemplateStore::createWithoutDefaultRows()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    // With no default rows to copy, create still registers the name, but the template has no rows
    // and opens with an empty page.
    Db::exec(u"delete from setup"_s);
    TemplateStore::create(u"Bare"_s, QString());
    QVERIFY(TemplateStore::nameInUse(u"Bare"_s));
    const StoredTemplate stored = TemplateStore::load(u"Bare"_s);
    QVERIFY(stored.isEmpty());
    QCOMPARE(stored.page, TemplatePage());
}

void TestTemplateStore::removeTakesOnlyThatTemplate()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    TemplateStore::create(u"Keep"_s, QString());
    TemplateStore::create(u"Drop"_s, QString());
    // remove takes kdd's serial A00 as well as the name.
    const qint64 serial = scalar(u"select A00 from kdd where A01='Drop'"_s).toLongLong();
    TemplateStore::remove(serial, u"Drop"_s);
    QVERIFY(!TemplateStore::nameInUse(u"Drop"_s));
    QVERIFY(TemplateStore::load(u"Drop"_s).isEmpty());
    QCOMPARE(TemplateStore::load(u"Keep"_s).rows.size(), 25);
    QVERIFY(TemplateStore::nameInUse(u"Keep"_s));
}

void TestTemplateStore::clearPictureOnlyThatTemplate()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    TemplateStore::create(u"A"_s, QString());
    TemplateStore::create(u"B"_s, QString());
    const QList<TemplateElement> elements = distinctElements();
    TemplateStore::save(u"A"_s, elements, {0, 0, 100, 100, false, u"/a.jpg"_s});
    TemplateStore::save(u"B"_s, elements, {0, 0, 100, 100, false, u"/b.jpg"_s});
    TemplateStore::clearPicture(u"A"_s);
    // Only A's 26 rows get an empty A23; B keeps its picture.
    QCOMPARE(scalar(u"select count(*) from setup where A01='A' and A23=''"_s).toInt(), 26);
    QCOMPARE(TemplateStore::load(u"B"_s).page.picturePath, u"/b.jpg"_s);
}

void TestTemplateStore::defaultTemplateIsBuiltInLayout()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    const StoredTemplate stored = TemplateStore::load(QString::fromUtf16(TemplateStore::kDefaultTemplate));
    QCOMPARE(stored.rows.size(), 25); // every field but the barcode, which it leaves hidden
    for (const BuiltInElement& entry : builtInElements()) {
        const TemplateElement& builtIn = entry.element;
        // The barcode is skipped because the default template has no row for it.
        if (!builtIn.isStored() || builtIn.kind == ElementKind::Barcode)
            continue;
        QVERIFY2(stored.rows.contains(builtIn.name), qPrintable(builtIn.name));
        TemplateElement opened = builtIn;
        // Clearing the style first makes it come only from the stored row, which must give back
        // the built-in style.
        opened.style = {};
        applyRow(opened, stored.rows.value(builtIn.name));
        QCOMPARE(opened.geometry(), builtIn.geometry());
        QCOMPARE(opened.shown, true);
        QCOMPARE(opened.fontFace, u"宋体"_s);
        QCOMPARE(opened.fontSize, 9);
        QCOMPARE(opened.colour, kWindowTextColour);
        QCOMPARE(opened.style, builtIn.style);
        QCOMPARE(opened.charSpacing, 0);
        // Saved before texts had a fit: they run on below their boxes as they always did.
        QCOMPARE(opened.fit, TextFit::RunOn);
    }
    QVERIFY(stored.page.picturePath.isEmpty());
}

void TestTemplateStore::sampleTemplateMatchesItsPicture()
{
    TestFolder folder;
    QVERIFY(folder.isValid());
    const QString name = u"示例快递"_s;
    QVERIFY(TemplateStore::nameInUse(name));
    const StoredTemplate stored = TemplateStore::load(name);
    QCOMPARE(stored.rows.size(), 25); // no barcode row
    QCOMPARE(stored.page.picturePath, u"jpg/示例快递单.jpg"_s);
    const QSize picture = QImageReader(resolvedPicturePath(stored.page.picturePath)).size();
    QVERIFY(picture.isValid());
    // The page is the picture at 96 pixels per inch, to the millimetre.
    QCOMPARE(qRound(picture.width() * 25.4 / 96), qRound(stored.page.paperWidth));
    QCOMPARE(qRound(picture.height() * 25.4 / 96), qRound(stored.page.paperHeight));
    // Each element's box, in picture pixels, must lie inside the picture.
    for (const SetupRow& row : stored.rows) {
        QVERIFY2(QRect(0, 0, picture.width(), picture.height())
                     .contains(QRect(row.left, row.top, row.width, row.height)),
                 qPrintable(row.element));
    }
}

void TestTemplateStore::pageOpensToATenth_data()
{
    QTest::addColumn<bool>("savedBefore");
    QTest::addColumn<TemplatePage>("opened");
    // Kept to a tenth: 7.3 stays 7.3, and the stored 210.06 opens as 210.1.
    QTest::newRow("saved now: tenths kept") << false << TemplatePage{12.5, 7.3, 148.5, 210.1, false, {}};
    // Rows without the mark (the delivered templates, saves of earlier versions) open with
    // whole millimetres, halves to even, exactly as they always printed.
    QTest::newRow("saved before: whole millimetres") << true << TemplatePage{12, 7, 148, 210, false, {}};
}

void TestTemplateStore::pageOpensToATenth()
{
    QFETCH(bool, savedBefore);
    QFETCH(TemplatePage, opened);
    TestFolder folder;
    QVERIFY(folder.isValid());
    TemplateStore::save(u"ZT"_s, distinctElements(), TemplatePage{12.5, 7.3, 148.5, 210.06, false, {}});
    // A save marks every row with A22 = 1, the tenths mark.
    QCOMPARE(scalar(u"select count(*) from setup where A01='ZT' and cast(A22 as integer)=1"_s).toInt(), 26);
    if (savedBefore)
        Db::exec(u"update setup set A22=NULL where A01=?"_s, {u"ZT"_s});
    const StoredTemplate stored = TemplateStore::load(u"ZT"_s);
    QCOMPARE(stored.tenthsKept, !savedBefore);
    QCOMPARE(stored.openedPage(), opened);
}

ZT_TEST(TestTemplateStore)
#include "tst_store.moc"
