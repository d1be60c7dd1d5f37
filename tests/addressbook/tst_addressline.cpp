#include "AddressLine.h"

#include "TestSupport.h"

#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestAddressLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linesOfTheListParse();
    void addressHoldsEachPartOnce_data();
    void addressHoldsEachPartOnce();
    void postcodeOnlyWhereTheLineSaysSo_data();
    void postcodeOnlyWhereTheLineSaysSo();
};

namespace {

QString fieldsOf(const ParsedAddress& parsed)
{
    return QStringList{parsed.name, parsed.mobile,   parsed.landline, parsed.province,
                       parsed.city, parsed.district, parsed.rest}
        .join(u'|');
}

} // namespace

void TestAddressLine::linesOfTheListParse()
{
    const QString path = QFINDTESTDATA("address_lines.txt");
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(path));
    int lines = 0;
    QStringList misses;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 8);
        ++lines;
        const QString text = fields.takeFirst().replace(u"\\t"_s, u"\t"_s);
        const QString found = fieldsOf(AddressLine::parse(text));
        if (found != fields.join(u'|'))
            misses << u"%1\n    got      %2\n    expected %3"_s.arg(text, found, fields.join(u'|'));
    }
    QVERIFY2(lines >= 300, qPrintable(QString::number(lines)));
    const double share = double(lines - misses.size()) / lines;
    qInfo("%d of %d lines parsed with every field right (%.1f %%)", int(lines - misses.size()), lines,
          share * 100);
    for (const QString& miss : std::as_const(misses))
        qInfo("  %s", qPrintable(miss));
    QVERIFY2(share >= 0.98, qPrintable(QString::number(share)));
}

void TestAddressLine::addressHoldsEachPartOnce_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("address");
    QTest::newRow("municipality twice")
        << u"王五 13800138000 北京市北京市朝阳区建国路1号"_s << u"北京市朝阳区建国路1号"_s;
    QTest::newRow("municipality short and full")
        << u"上海 上海市 浦东新区 世纪大道100号 赵六 13900139000"_s << u"上海市浦东新区世纪大道100号"_s;
    QTest::newRow("province twice") << u"广东省广东省深圳市南山区科技园路1号 张三 13800138000"_s
                                    << u"广东省深圳市南山区科技园路1号"_s;
    QTest::newRow("province left out") << u"深圳市南山区科技园路1号"_s << u"广东省深圳市南山区科技园路1号"_s;
    QTest::newRow("short forms") << u"浙江 杭州 西湖区 文三路90号"_s << u"浙江省杭州市西湖区文三路90号"_s;
    QTest::newRow("nothing known kept as written") << u"某某大厦 3楼"_s << u"某某大厦 3楼"_s;
}

void TestAddressLine::addressHoldsEachPartOnce()
{
    QFETCH(QString, line);
    QFETCH(QString, address);
    QCOMPARE(AddressLine::parse(line).address(), address);
}

void TestAddressLine::postcodeOnlyWhereTheLineSaysSo_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QString>("landline");
    QTest::newRow("labelled") << u"张三 0755-26881234 深圳市南山区科技园路1号 邮编：518057"_s << u"518057"_s
                              << u"0755-26881234"_s;
    // Six digits in the street are a house number, never guessed to be a postcode.
    QTest::newRow("six digits in the street")
        << u"张三 深圳市南山区科技园路518057号 (010)88886666转123"_s << QString() << u"010-88886666-123"_s;
}

void TestAddressLine::postcodeOnlyWhereTheLineSaysSo()
{
    QFETCH(QString, line);
    QFETCH(QString, postcode);
    QFETCH(QString, landline);
    const ParsedAddress parsed = AddressLine::parse(line);
    QCOMPARE(parsed.postcode, postcode);
    QCOMPARE(parsed.landline, landline);
    QCOMPARE(parsed.name, u"张三"_s);
}

ZT_TEST(TestAddressLine)
#include "tst_addressline.moc"
