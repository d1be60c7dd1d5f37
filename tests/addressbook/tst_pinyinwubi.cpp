#include "PinyinWubi.h"

#include "TestSupport.h"

#include <QStringDecoder>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestPinyinWubi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pinyin_data();
    void pinyin();
    void wubi_data();
    void wubi();
    void everyGb2312CharacterHasBothCodes();
    void gbkHead_data();
    void gbkHead();
    void codesComeFromTheFirst255Bytes();
};

void TestPinyinWubi::pinyin_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("张三丰") << u"张三丰"_s << u"ZSF"_s;
    QTest::newRow("北京") << u"北京"_s << u"BJ"_s;
    QTest::newRow("中华人民共和国") << u"中华人民共和国"_s << u"ZHRMGHG"_s;
    QTest::newRow("欧阳修, compound surname") << u"欧阳修"_s << u"OYX"_s;
    QTest::newRow("爱, reading starts with a toned vowel") << u"爱心"_s << u"AX"_s;
    QTest::newRow("沈, first of several readings") << u"沈从文"_s << u"SCW"_s;
    QTest::newRow("曾 as surname is Zeng, not ceng") << u"曾国藩"_s << u"ZGF"_s;
    QTest::newRow("单 as surname is Shan, not dan") << u"单田芳"_s << u"STF"_s;
    QTest::newRow("surname after leading blanks") << u"  曾小贤"_s << u"ZXX"_s;
    QTest::newRow("曾 inside a name keeps ceng") << u"何曾"_s << u"HC"_s;
    QTest::newRow("尉迟, two-character surname") << u"尉迟恭"_s << u"YCG"_s;
    QTest::newRow("重庆 at the start") << u"重庆火锅"_s << u"CQHG"_s;
    QTest::newRow("letters and digits kept upper-case") << u"3m中国a座101室"_s << u"3MZGAZ101S"_s;
    QTest::newRow("full-width letters and digits") << u"ＡＢ张１"_s << u"ABZ1"_s;
    QTest::newRow("blanks and punctuation left out") << u"张 三（丰）-,."_s << u"ZSF"_s;
    QTest::newRow("compatibility ideograph reads as its unified one") << u"\uF92C"_s << u"L"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blanks only") << u"   "_s << QString();
}

void TestPinyinWubi::pinyin()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(GetBM(name, CodeMode::Pinyin), code);
}

void TestPinyinWubi::wubi_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("one character: full code 王") << u"王"_s << u"gggg"_s;
    QTest::newRow("one character: full code 工") << u"工"_s << u"aaaa"_s;
    QTest::newRow("one character: three-key full code 明") << u"明"_s << u"jeg"_s;
    QTest::newRow("two characters 北京") << u"北京"_s << u"uxyi"_s;
    QTest::newRow("two characters 中国") << u"中国"_s << u"khlg"_s;
    QTest::newRow("three characters 张三丰") << u"张三丰"_s << u"xddh"_s;
    QTest::newRow("four or more 中华人民共和国") << u"中华人民共和国"_s << u"kwwl"_s;
    QTest::newRow("blanks inside do not split the word") << u"张 三 丰"_s << u"xddh"_s;
    QTest::newRow("letters and digits kept lower-case, splitting the word")
        << u"3M中国2号"_s << u"3mkhlg2kgnb"_s;
    QTest::newRow("full-width letters") << u"ＡＢ"_s << u"ab"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("punctuation only") << u"（）-"_s << QString();
}

void TestPinyinWubi::wubi()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(GetBM(name, CodeMode::Wubi), code);
}

void TestPinyinWubi::everyGb2312CharacterHasBothCodes()
{
    const QRegularExpression pinyin(u"^[A-Z]$"_s);
    const QRegularExpression wubi(u"^[a-y]{1,4}$"_s);
    QStringList missing;
    int characters = 0;
    for (int high = 0xB0; high <= 0xF7; ++high) {
        for (int low = 0xA1; low <= 0xFE; ++low) {
            QStringDecoder gb2312("GB2312", QStringDecoder::Flag::Stateless);
            const char bytes[] = {char(high), char(low)};
            const QString character = gb2312.decode(QByteArrayView(bytes, 2));
            // Code points GB2312 leaves unassigned decode to nothing or to the private use area.
            if (gb2312.hasError() || character.size() != 1 || character == u"\uFFFD"_s ||
                character.at(0).category() == QChar::Other_PrivateUse)
                continue;
            ++characters;
            if (!pinyin.match(GetBM(character, CodeMode::Pinyin)).hasMatch() ||
                !wubi.match(GetBM(character, CodeMode::Wubi)).hasMatch())
                missing << character;
        }
    }
    QCOMPARE(characters, 6763); // the Chinese characters of GB2312
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QString())));
}

void TestPinyinWubi::gbkHead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("head");
    const QString zhang130 = u"张"_s.repeated(130);
    QTest::newRow("short text whole") << u"张三 ab"_s << u"张三 ab"_s;
    QTest::newRow("255 ASCII bytes whole") << u"a"_s.repeated(255) << u"a"_s.repeated(255);
    QTest::newRow("256th byte cut") << u"a"_s.repeated(256) << u"a"_s.repeated(255);
    QTest::newRow("odd byte left over: 127 characters, 254 bytes") << zhang130 << u"张"_s.repeated(127);
    QTest::newRow("1 + 127 characters fill 255 bytes") << u"a"_s + zhang130 << u"a"_s + u"张"_s.repeated(127);
    QTest::newRow("character outside GBK counts one byte, surrogates kept together")
        << u"x"_s.repeated(253) + u"𠮷张"_s << u"x"_s.repeated(253) + u"𠮷"_s;
}

void TestPinyinWubi::gbkHead()
{
    QFETCH(QString, text);
    QFETCH(QString, head);
    QCOMPARE(::gbkHead(text, kNameCapacity), head);
}

void TestPinyinWubi::codesComeFromTheFirst255Bytes()
{
    const QString name = u"张三"_s.repeated(100) + u"a"_s;
    QCOMPARE(GetBM(name, CodeMode::Pinyin), u"ZS"_s.repeated(63) + u"Z"_s);
    // 127 characters: first letters of the first three and of the last, 张.
    QCOMPARE(GetBM(name, CodeMode::Wubi), u"xdxx"_s);
}

ZT_TEST(TestPinyinWubi)
#include "tst_pinyinwubi.moc"
