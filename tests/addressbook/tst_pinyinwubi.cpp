#include "PinyinWubi.h"

#include "TestSupport.h"

#include <QFile>
#include <QStringDecoder>
#include <QtTest>

#include <random>

using namespace Qt::StringLiterals;

class TestPinyinWubi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pinyin_data();
    void pinyin();
    void pinyinAsClerksType_data();
    void pinyinAsClerksType();
    void wordsTheWordListLacksReadAsTheDictionary_data();
    void wordsTheWordListLacksReadAsTheDictionary();
    void characterAloneTakesItsCommonReading_data();
    void characterAloneTakesItsCommonReading();
    void polyphonicCharacters_data();
    void polyphonicCharacters();
    void textsWithoutPolyphonicCharactersReadCharacterByCharacter();
    void namesOfTheListReadAsClerksType();
    void wubi_data();
    void wubi();
    void everyGb2312CharacterHasBothCodes();
    void gb2312CharacterReadsAloneAsBetweenLetters();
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

namespace {

// The Chinese characters of GB2312, in code order.
QStringList gb2312Characters()
{
    QStringList characters;
    for (int high = 0xB0; high <= 0xF7; ++high) {
        for (int low = 0xA1; low <= 0xFE; ++low) {
            QStringDecoder gb2312("GB2312", QStringDecoder::Flag::Stateless);
            const char bytes[] = {char(high), char(low)};
            const QString character = gb2312.decode(QByteArrayView(bytes, 2));
            // Code points GB2312 leaves unassigned decode to nothing or to the private use area.
            if (gb2312.hasError() || character.size() != 1 || character == u"\uFFFD"_s ||
                character.at(0).category() == QChar::Other_PrivateUse)
                continue;
            characters << character;
        }
    }
    return characters;
}

} // namespace

void TestPinyinWubi::pinyinAsClerksType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");

    // A surname read otherwise at the start of a person's name.
    QTest::newRow("surname 单 Shan") << u"单雄信"_s << u"SXX"_s;
    QTest::newRow("surname 单 Shan, given name of two") << u"单立新"_s << u"SLX"_s;
    QTest::newRow("surname 曾 Zeng") << u"曾志伟"_s << u"ZZW"_s;
    QTest::newRow("surname 曾 Zeng, name of two") << u"曾黎"_s << u"ZL"_s;
    QTest::newRow("surname 曾 Zeng, blank after it") << u"曾 小敏"_s << u"ZXM"_s;
    QTest::newRow("surname 解 Xie") << u"解缙"_s << u"XJ"_s;
    QTest::newRow("surname 解 Xie, 晓东") << u"解晓东"_s << u"XXD"_s;
    QTest::newRow("surname 区 Ou") << u"区志强"_s << u"OZQ"_s;
    QTest::newRow("surname 区 Ou, 丽萍") << u"区丽萍"_s << u"OLP"_s;
    QTest::newRow("surname 查 Zha") << u"查良镛"_s << u"ZLY"_s;
    QTest::newRow("surname 查 Zha, 海生") << u"查海生"_s << u"ZHS"_s;
    QTest::newRow("surname 仇 Qiu") << u"仇英"_s << u"QY"_s;
    QTest::newRow("surname 仇 Qiu, 建军") << u"仇建军"_s << u"QJJ"_s;
    QTest::newRow("surname 朴 Piao") << u"朴树"_s << u"PS"_s;
    QTest::newRow("surname 覃 Qin") << u"覃海洋"_s << u"QHY"_s;
    QTest::newRow("surname 乐 Yue") << u"乐嘉"_s << u"YJ"_s;
    QTest::newRow("surname 折 She") << u"折兰英"_s << u"SLY"_s;
    QTest::newRow("surname 种 Chong") << u"种师道"_s << u"CSD"_s;
    QTest::newRow("surname 翟 Zhai") << u"翟志刚"_s << u"ZZG"_s;
    QTest::newRow("surname 召 Shao") << u"召建国"_s << u"SJG"_s;

    // Compound surnames.
    QTest::newRow("compound 长孙") << u"长孙无忌"_s << u"ZSWJ"_s;
    QTest::newRow("compound 长孙, 皇后") << u"长孙皇后"_s << u"ZSHH"_s;
    QTest::newRow("compound 澹台") << u"澹台明月"_s << u"TTMY"_s;
    QTest::newRow("compound 万俟") << u"万俟英"_s << u"MQY"_s;
    QTest::newRow("compound 欧阳, four characters") << u"欧阳娜娜"_s << u"OYNN"_s;
    QTest::newRow("compound 司马") << u"司马光"_s << u"SMG"_s;
    QTest::newRow("compound 诸葛") << u"诸葛亮"_s << u"ZGL"_s;
    QTest::newRow("compound 上官") << u"上官婉儿"_s << u"SGWE"_s;

    // The same characters inside a person's given name.
    QTest::newRow("given name 重阳") << u"李重阳"_s << u"LCY"_s;
    QTest::newRow("given name 重阳 after a surname of its own") << u"王重阳"_s << u"WCY"_s;
    QTest::newRow("given name 长江") << u"潘长江"_s << u"PCJ"_s;
    QTest::newRow("given name 长生") << u"赵长生"_s << u"ZCS"_s;
    QTest::newRow("given name 行 alone") << u"张行"_s << u"ZX"_s;
    QTest::newRow("given name 乐乐") << u"陈乐乐"_s << u"CLL"_s;

    // Surname characters that begin a word: no surname there.
    QTest::newRow("word 单位") << u"单位食堂"_s << u"DWST"_s;
    QTest::newRow("word 单身") << u"单身公寓"_s << u"DSGY"_s;
    QTest::newRow("word 解放") << u"解放路小学"_s << u"JFLXX"_s;
    QTest::newRow("word 解决") << u"解决方案"_s << u"JJFA"_s;
    QTest::newRow("word 区政府") << u"区政府"_s << u"QZF"_s;
    QTest::newRow("word 区 of a district") << u"区人民医院"_s << u"QRMYY"_s;
    QTest::newRow("word 查询") << u"查询中心"_s << u"CXZX"_s;
    QTest::newRow("word 重型") << u"重型机械厂"_s << u"ZXJXC"_s;
    QTest::newRow("word 乐山") << u"乐山大佛"_s << u"LSDF"_s;
    QTest::newRow("word 折扣") << u"折扣店"_s << u"ZKD"_s;
    QTest::newRow("word 种子") << u"种子公司"_s << u"ZZGS"_s;
    QTest::newRow("word 曾经, two characters") << u"曾经"_s << u"CJ"_s;

    // Words read otherwise than their characters one by one.
    QTest::newRow("word 音乐") << u"音乐"_s << u"YY"_s;
    QTest::newRow("word 会计") << u"会计"_s << u"KJ"_s;
    QTest::newRow("word 番禺") << u"番禺"_s << u"PY"_s;
    QTest::newRow("word 西藏") << u"西藏"_s << u"XZ"_s;

    // Companies and units.
    QTest::newRow("company 建设银行") << u"中国建设银行"_s << u"ZGJSYH"_s;
    QTest::newRow("company 招商银行") << u"招商银行"_s << u"ZSYH"_s;
    QTest::newRow("company 厦门") << u"厦门鹭江贸易有限公司"_s << u"XMLJMYYXGS"_s;
    QTest::newRow("company 分行 in 长沙") << u"建设银行长沙分行"_s << u"JSYHCSFH"_s;
    QTest::newRow("company 会计师") << u"华夏会计师事务所"_s << u"HXKJSSWS"_s;
    QTest::newRow("company 音乐培训") << u"音乐培训"_s << u"YYPX"_s;
    QTest::newRow("company 长城") << u"长城汽车"_s << u"CCQC"_s;
    QTest::newRow("company 重庆") << u"重庆啤酒"_s << u"CQPJ"_s;
    QTest::newRow("company 车行") << u"宏达车行"_s << u"HDCH"_s;
    QTest::newRow("company 大厦") << u"国贸大厦"_s << u"GMDS"_s;
    QTest::newRow("company 俱乐部") << u"长安俱乐部"_s << u"CAJLB"_s;
    QTest::newRow("company 重型汽车") << u"中国重型汽车集团"_s << u"ZGZXQCJT"_s;
    QTest::newRow("company 行政") << u"行政服务中心"_s << u"XZFWZX"_s;
    QTest::newRow("company 厦门大学") << u"厦门大学"_s << u"XMDX"_s;
    QTest::newRow("company 快乐") << u"快乐家政服务"_s << u"KLJZFW"_s;
    QTest::newRow("company 会展") << u"会展中心"_s << u"HZZX"_s;

    // Addresses.
    QTest::newRow("address 长沙 after 湖南省") << u"湖南省长沙市岳麓区"_s << u"HNSCSSYLQ"_s;
    QTest::newRow("address 长春") << u"吉林省长春市朝阳区"_s << u"JLSCCSCYQ"_s;
    QTest::newRow("address 长安 after 西安市") << u"陕西省西安市长安区"_s << u"SXSXASCAQ"_s;
    QTest::newRow("address 重庆, 解放碑") << u"重庆市渝中区解放碑"_s << u"CQSYZQJFB"_s;
    QTest::newRow("address 厦门") << u"福建省厦门市思明区"_s << u"FJSXMSSMQ"_s;
    QTest::newRow("address 番禺") << u"广州市番禺区"_s << u"GZSPYQ"_s;
    QTest::newRow("address 乐清") << u"浙江省乐清市柳市镇"_s << u"ZJSYQSLSZ"_s;
    QTest::newRow("address 涡阳") << u"安徽省涡阳县"_s << u"AHSGYX"_s;
    QTest::newRow("address 单县") << u"山东省菏泽市单县"_s << u"SDSHZSSX"_s;
    QTest::newRow("address 歙县") << u"安徽省歙县"_s << u"AHSSX"_s;
    QTest::newRow("address 六安") << u"安徽省六安市"_s << u"AHSLAS"_s;
    QTest::newRow("address 蚌埠") << u"安徽省蚌埠市"_s << u"AHSBBS"_s;
    QTest::newRow("address 亳州") << u"安徽省亳州市"_s << u"AHSBZS"_s;
    QTest::newRow("address 闵行") << u"上海市闵行区"_s << u"SHSMHQ"_s;
    QTest::newRow("address 长子 reads zhang") << u"山西省长子县"_s << u"SXSZZX"_s;
    QTest::newRow("address 长汀 after 福建省") << u"福建省长汀县"_s << u"FJSCTX"_s;
    QTest::newRow("address 蔚县") << u"河北省蔚县"_s << u"HBSYX"_s;
    QTest::newRow("address 西藏") << u"西藏自治区拉萨市"_s << u"XZZZQLSS"_s;
    QTest::newRow("address 解放路 and a number") << u"解放路100号"_s << u"JFL100H"_s;
    QTest::newRow("address 长江路 and a number") << u"长江路18号"_s << u"CJL18H"_s;
    QTest::newRow("address 单元 between numbers") << u"3号楼2单元501室"_s << u"3HL2DY501S"_s;
    QTest::newRow("address 重庆 with letters") << u"重庆路A座12层"_s << u"CQLAZ12C"_s;
}

void TestPinyinWubi::pinyinAsClerksType()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(GetBM(name, CodeMode::Pinyin), code);
}

void TestPinyinWubi::wordsTheWordListLacksReadAsTheDictionary_data()
{
    // Words the word list lacks, whose characters read otherwise alone: the dictionary's
    // reading of the word.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("阿胶 e") << u"山东阿胶专卖"_s << u"SDEJZM"_s;
    QTest::newRow("果脯 fu") << u"北京果脯"_s << u"BJGF"_s;
    QTest::newRow("word of the list first") << u"阿姨家政"_s << u"AYJZ"_s;
}

void TestPinyinWubi::wordsTheWordListLacksReadAsTheDictionary()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(GetBM(name, CodeMode::Pinyin), code);
}

void TestPinyinWubi::characterAloneTakesItsCommonReading_data()
{
    // Alone, a character reads as its most customary reading (Unihan kMandarin), whatever it
    // reads as in words or as a surname.
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("code");
    QTest::newRow("长 zhǎng") << u"长"_s << u"Z"_s;
    QTest::newRow("行 xíng") << u"行"_s << u"X"_s;
    QTest::newRow("重 zhòng") << u"重"_s << u"Z"_s;
    QTest::newRow("单 dān") << u"单"_s << u"D"_s;
    QTest::newRow("曾 céng") << u"曾"_s << u"C"_s;
    QTest::newRow("解 jiě") << u"解"_s << u"J"_s;
    QTest::newRow("区 qū") << u"区"_s << u"Q"_s;
    QTest::newRow("查 chá") << u"查"_s << u"C"_s;
    QTest::newRow("乐 lè") << u"乐"_s << u"L"_s;
    QTest::newRow("会 huì") << u"会"_s << u"H"_s;
    QTest::newRow("厦 shà") << u"厦"_s << u"S"_s;
    QTest::newRow("藏 cáng") << u"藏"_s << u"C"_s;
    QTest::newRow("仇 chóu") << u"仇"_s << u"C"_s;
    QTest::newRow("折 zhé") << u"折"_s << u"Z"_s;
    QTest::newRow("种 zhǒng") << u"种"_s << u"Z"_s;
    QTest::newRow("番 fān") << u"番"_s << u"F"_s;
    QTest::newRow("blanks around") << u" 曾 "_s << u"C"_s;
}

void TestPinyinWubi::characterAloneTakesItsCommonReading()
{
    QFETCH(QString, character);
    QFETCH(QString, code);
    QCOMPARE(GetBM(character, CodeMode::Pinyin), code);
}

void TestPinyinWubi::polyphonicCharacters_data()
{
    QTest::addColumn<QString>("characters");
    QTest::addColumn<bool>("polyphonic");
    QTest::newRow("read otherwise in words") << u"长行重厦乐会藏番调"_s << true;
    QTest::newRow("read otherwise as surnames") << u"单曾解区查仇覃折种翟召"_s << true;
    QTest::newRow("read otherwise in place names only") << u"涡蔚浚泌犍筠枞"_s << true;
    QTest::newRow("one initial in every reading") << u"张王李北京三丰国人民和"_s << false;
}

void TestPinyinWubi::polyphonicCharacters()
{
    QFETCH(QString, characters);
    QFETCH(bool, polyphonic);
    for (const QChar character : std::as_const(characters))
        QVERIFY2(isPolyphonic(character.unicode()) == polyphonic, qPrintable(QString(character)));
}

void TestPinyinWubi::textsWithoutPolyphonicCharactersReadCharacterByCharacter()
{
    QStringList plain;
    for (const QString& character : gb2312Characters()) {
        if (!isPolyphonic(character.at(0).unicode()))
            plain << character;
    }
    // The rule holds for nearly all of GB2312, not for a few characters only.
    QVERIFY2(plain.size() > 6000, qPrintable(QString::number(plain.size())));

    const QString others = u"aZ09 ，·（）"_s;
    std::mt19937 random(6763);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        QString expected;
        for (int length = 1 + int(random() % 12); length > 0; --length) {
            if (random() % 5) {
                const QString& character = plain.at(qsizetype(random() % unsigned(plain.size())));
                text += character;
                expected += GetBM(character, CodeMode::Pinyin);
            } else {
                const QChar other = others.at(qsizetype(random() % unsigned(others.size())));
                text += other;
                if (other.isLetterOrNumber())
                    expected += other.toUpper();
            }
        }
        QCOMPARE(GetBM(text, CodeMode::Pinyin), expected);
    }
}

void TestPinyinWubi::namesOfTheListReadAsClerksType()
{
    // pinyin_codes.txt: persons, companies and addresses, each with the code a clerk types.
    const QString path = QFINDTESTDATA("pinyin_codes.txt");
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(path));
    int names = 0;
    QStringList misses;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 2);
        ++names;
        const QString code = GetBM(fields[0], CodeMode::Pinyin);
        if (code != fields[1])
            misses << u"%1 %2 (not %3)"_s.arg(fields[0], code, fields[1]);
    }
    QVERIFY2(names >= 300, qPrintable(QString::number(names)));
    const double share = double(names - misses.size()) / names;
    qInfo("%d of %d names read as clerks type them (%.1f %%)", int(names - misses.size()), names,
          share * 100);
    for (const QString& miss : std::as_const(misses))
        qInfo("  %s", qPrintable(miss));
    QVERIFY2(share >= 0.97, qPrintable(misses.join(u", "_s)));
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
    const QStringList characters = gb2312Characters();
    QStringList missing;
    for (const QString& character : characters) {
        if (!pinyin.match(GetBM(character, CodeMode::Pinyin)).hasMatch() ||
            !wubi.match(GetBM(character, CodeMode::Wubi)).hasMatch())
            missing << character;
    }
    QCOMPARE(characters.size(), 6763); // the Chinese characters of GB2312
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QString())));
}

void TestPinyinWubi::gb2312CharacterReadsAloneAsBetweenLetters()
{
    // A character alone and a character that is a run of its own inside a longer text read alike.
    QStringList differing;
    for (const QString& character : gb2312Characters()) {
        const QString alone = GetBM(character, CodeMode::Pinyin);
        if (GetBM(u"a"_s + character + u"1"_s, CodeMode::Pinyin) != u"A"_s + alone + u"1"_s ||
            GetBM(u"（"_s + character + u"）路"_s, CodeMode::Pinyin) !=
                alone + GetBM(u"路"_s, CodeMode::Pinyin))
            differing << character;
    }
    QVERIFY2(differing.isEmpty(), qPrintable(differing.join(QString())));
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
