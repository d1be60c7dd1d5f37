/*
 * Checks the divisions reader against the real data folder the build points to. Divisions::stem
 * must strip each kind of division from a name down to the place's own name. Divisions::read must
 * return every level with unique codes and parents that fit them. A folder that is not there must
 * give an empty list and an error that names provinces.json.
 */
#include "Divisions.h"

#include "TestSupport.h"

#include <QHash>
#include <QtTest>

using namespace Qt::StringLiterals;

// The reader of the divisions data the build makes its place tables from.
class TestDivisions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stem_data();
    void stem();
    void readsEveryLevelWithItsParent();
    void missingFolderSaysWhy();
};

// Each row pairs a full division name with the stem expected once its kind is removed; a kind can
// include the peoples named before 自治, so 宁夏回族自治区 loses 回族自治区 and 双江… loses four peoples and 自治县
// at once.
void TestDivisions::stem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stem");
    QTest::newRow("province") << u"江苏省"_s << u"江苏"_s;
    QTest::newRow("autonomous region") << u"内蒙古自治区"_s << u"内蒙古"_s;
    QTest::newRow("autonomous region named after a people") << u"宁夏回族自治区"_s << u"宁夏"_s;
    QTest::newRow("county-level city") << u"邳州市"_s << u"邳州"_s;
    QTest::newRow("county of one character") << u"莒县"_s << u"莒"_s;
    QTest::newRow("autonomous county of one people") << u"长阳土家族自治县"_s << u"长阳"_s;
    QTest::newRow("autonomous county of several peoples") << u"双江拉祜族佤族布朗族傣族自治县"_s << u"双江"_s;
    QTest::newRow("people without 族") << u"木垒哈萨克自治县"_s << u"木垒"_s;
    QTest::newRow("autonomous prefecture") << u"大理白族自治州"_s << u"大理"_s;
    QTest::newRow("street") << u"长安街道"_s << u"长安"_s;
    QTest::newRow("town") << u"龙舟坪镇"_s << u"龙舟坪"_s;
    // Only 旗 goes here; 联合 stays in the stem.
    QTest::newRow("banner") << u"达尔罕茂明安联合旗"_s << u"达尔罕茂明安联合"_s;
    QTest::newRow("special administrative region") << u"香港特别行政区"_s << u"香港"_s;
    QTest::newRow("a people's name in a plain county stays") << u"白水县"_s << u"白水"_s;
    // A name that is nothing but a kind comes back whole rather than as an empty stem.
    QTest::newRow("nothing but the kind") << u"市"_s << u"市"_s;
}

void TestDivisions::stem()
{
    QFETCH(QString, name);
    QFETCH(QString, stem);
    QCOMPARE(Divisions::stem(name), stem);
}

void TestDivisions::readsEveryLevelWithItsParent()
{
    QString error;
    // On failure read gives an empty list, and the error text it fills in becomes the failure
    // message.
    const QList<Divisions::Division> divisions =
        Divisions::read(QStringLiteral(ZT_CHINA_DIVISIONS_DIR), &error);
    QVERIFY2(!divisions.isEmpty(), qPrintable(error));

    // The pointers point into divisions, which stays unchanged for the rest of the test, so they
    // remain valid; a code read twice fails at once and names the code.
    QHash<QString, const Divisions::Division*> byCode;
    QHash<Divisions::Level, int> counts;
    for (const Divisions::Division& division : divisions) {
        QVERIFY2(!byCode.contains(division.code), qPrintable(division.code));
        byCode.insert(division.code, &division);
        ++counts[division.level];
    }
    // Every division but a province belongs to one of a higher level that is read too, or to
    // a province where the data groups it under a placeholder left out (北京市's 市辖区).
    for (const Divisions::Division& division : divisions) {
        QCOMPARE(division.parentCode.isEmpty(), division.level == Divisions::Level::Province);
        if (division.parentCode.isEmpty())
            continue;
        // A child's code begins with its parent's code.
        QVERIFY2(division.code.startsWith(division.parentCode), qPrintable(division.name));
        const Divisions::Division* parent = byCode.value(division.parentCode);
        // A parent's level must have a lower enum value than its child's; a parent code that was
        // not read must still share its first two characters with the code of a division that was
        // read.
        if (parent)
            QVERIFY2(int(parent->level) < int(division.level), qPrintable(division.name));
        else
            QVERIFY2(byCode.contains(division.code.left(2)), qPrintable(division.name));
    }
    QCOMPARE(counts.value(Divisions::Level::Province), 31); // the mainland's provinces
    // Lower bounds here, unlike the exact province count above.
    QVERIFY(counts.value(Divisions::Level::City) > 300);
    QVERIFY(counts.value(Divisions::Level::County) > 2800);
    QVERIFY(counts.value(Divisions::Level::Town) > 38000);

    // A county-level city under its prefecture, and a town under its county.
    auto named = [&](const QString& name, Divisions::Level level) -> const Divisions::Division* {
        for (const Divisions::Division& division : divisions) {
            if (division.name == name && division.level == level)
                return &division;
        }
        return nullptr;
    };
    // 邳州市 ends in 市 but must be read at county level, with 徐州市 as its parent.
    const Divisions::Division* pizhou = named(u"邳州市"_s, Divisions::Level::County);
    QVERIFY(pizhou);
    QCOMPARE(byCode.value(pizhou->parentCode)->name, u"徐州市"_s);
    const Divisions::Division* changyang = named(u"长阳土家族自治县"_s, Divisions::Level::County);
    QVERIFY(changyang);
    QCOMPARE(byCode.value(changyang->parentCode)->name, u"宜昌市"_s);
    // The placeholder itself must not be read as a city.
    QVERIFY(!named(u"市辖区"_s, Divisions::Level::City));
}

void TestDivisions::missingFolderSaysWhy()
{
    QString error;
    QVERIFY(Divisions::read(u"no-such-divisions-folder"_s, &error).isEmpty());
    QVERIFY2(error.contains(u"provinces.json"_s), qPrintable(error));
}

ZT_TEST(TestDivisions)
#include "tst_divisions.moc"
