/*
 * Tests GetBM, which turns a name into a search code: CodeMode::Pinyin gives the upper-case first
 * letter of each character's reading, and CodeMode::Wubi gives lower-case Wubi keys. Data-driven
 * rows fix how context picks among a character's readings: a surname at the start of a person's
 * name, words, shop names ending in 行, place names and given names. They also fix how letters,
 * digits, blanks and punctuation pass through. Wider checks walk all of GB2312, as decoded by
 * gb2312Characters, to require both codes for each character and context-free reading where
 * isPolyphonic is false. gbkHead and kNameCapacity are tested as the cut of a text to its first
 * 255 GBK bytes, which is all that GetBM reads.
 */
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
    void shopHangReadsHang_data();
    void shopHangReadsHang();
    void placeNamesReadAsRegistered_data();
    void placeNamesReadAsRegistered();
    void surnameReadingOnlyWherePersonsNameStands_data();
    void surnameReadingOnlyWherePersonsNameStands();
    void givenNamesTakeNameReadings_data();
    void givenNamesTakeNameReadings();
    void wordsTheWordListLacksReadAsTheDictionary_data();
    void wordsTheWordListLacksReadAsTheDictionary();
    void characterAloneTakesItsCommonReading_data();
    void characterAloneTakesItsCommonReading();
    void polyphonicCharacters_data();
    void polyphonicCharacters();
    void textsWithoutPolyphonicCharactersReadCharacterByCharacter();
    void namesOfTheListReadAsClerksType_data();
    void namesOfTheListReadAsClerksType();
    void wubi_data();
    void wubi();
    void everyGb2312CharacterHasBothCodes();
    void gb2312CharacterReadsAloneAsBetweenLetters();
    void gbkHead_data();
    void gbkHead();
    void codesComeFromTheFirst255Bytes();
};

// Basic rows: each Chinese character gives the first letter of its reading, and compound surnames
// give a letter for each of their characters.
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
    // 曾 and 单 take their surname readings only as the first character; the 何曾 row shows that 曾
    // later in a name keeps C.
    QTest::newRow("曾 as surname is Zeng, not ceng") << u"曾国藩"_s << u"ZGF"_s;
    QTest::newRow("单 as surname is Shan, not dan") << u"单田芳"_s << u"STF"_s;
    // Leading blanks are skipped before the surname is looked for.
    QTest::newRow("surname after leading blanks") << u"  曾小贤"_s << u"ZXX"_s;
    QTest::newRow("曾 inside a name keeps ceng") << u"何曾"_s << u"HC"_s;
    QTest::newRow("尉迟, two-character surname") << u"尉迟恭"_s << u"YCG"_s;
    QTest::newRow("重庆 at the start") << u"重庆火锅"_s << u"CQHG"_s;
    // ASCII letters are upper-cased and digits kept, each in place among the first letters, e.g.
    // 3m中国a座 gives 3M, Z, G, A, Z.
    QTest::newRow("letters and digits kept upper-case") << u"3m中国a座101室"_s << u"3MZGAZ101S"_s;
    // Full-width letters and digits come out as their ASCII forms.
    QTest::newRow("full-width letters and digits") << u"ＡＢ张１"_s << u"ABZ1"_s;
    QTest::newRow("blanks and punctuation left out") << u"张 三（丰）-,."_s << u"ZSF"_s;
    QTest::newRow("compatibility ideograph reads as its unified one") << u"\uF92C"_s << u"L"_s;
    // Empty and blank-only input both give an empty code.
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
            // A new stateless decoder for each pair makes hasError report this pair only, with no
            // half-read byte carried into the next one.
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

// What a clerk types for people, companies and addresses, grouped by the rule each row tests.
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
    // 长沙 in the middle of the text reads C, and 分行 reads háng; both give the letter H or C as in
    // the row.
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
    // In the county 长子 the character 长 reads zhǎng and gives Z, unlike 长沙 and 长汀.
    QTest::newRow("address 长子 reads zhang") << u"山西省长子县"_s << u"SXSZZX"_s;
    QTest::newRow("address 长汀 after 福建省") << u"福建省长汀县"_s << u"FJSCTX"_s;
    QTest::newRow("address 蔚县") << u"河北省蔚县"_s << u"HBSYX"_s;
    QTest::newRow("address 西藏") << u"西藏自治区拉萨市"_s << u"XZZZQLSS"_s;
    QTest::newRow("address 解放路 and a number") << u"解放路100号"_s << u"JFL100H"_s;
    QTest::newRow("address 长江路 and a number") << u"长江路18号"_s << u"CJL18H"_s;
    // 单元 between digits reads dān; the digits stay where they stand.
    QTest::newRow("address 单元 between numbers") << u"3号楼2单元501室"_s << u"3HL2DY501S"_s;
    QTest::newRow("address 重庆 with letters") << u"重庆路A座12层"_s << u"CQLAZ12C"_s;
}

void TestPinyinWubi::pinyinAsClerksType()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(GetBM(name, CodeMode::Pinyin), code);
}

// Each shop row ends its trade with 行 and must give H; the rows after the second comment must give
// X.
void TestPinyinWubi::shopHangReadsHang_data()
{
    // A 行 that ends a shop's name after its trade reads háng, also where the trade is a word
    // of its own that ends in the characters of another (摩托车 + 行, not 摩托 + 车行).
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("computers") << u"华强电脑行"_s << u"HQDNH"_s;
    QTest::newRow("tea") << u"老周茶叶行"_s << u"LZCYH"_s;
    QTest::newRow("jewellery") << u"金福珠宝行"_s << u"JFZBH"_s;
    QTest::newRow("motorbikes, 车行 inside 摩托车") << u"顺发摩托车行"_s << u"SFMTCH"_s;
    QTest::newRow("cloth, one character of trade") << u"大华布行"_s << u"DHBH"_s;
    QTest::newRow("before 有限公司") << u"红星渔具行有限公司"_s << u"HXYJHYXGS"_s;
    QTest::newRow("before a bracket, after 乐器") << u"天天乐器行(二店)"_s << u"TTYQHED"_s;
    // Digits of the telephone number are kept, while the blank and the hyphen are dropped.
    QTest::newRow("before a telephone number") << u"利民粮油行 0731-5566778"_s << u"LMLYH07315566778"_s;
    // 行 xíng in words and in a person's given name.
    QTest::newRow("word 步行街") << u"步行街"_s << u"BXJ"_s;
    QTest::newRow("word 旅行社") << u"青年旅行社"_s << u"QNLXS"_s;
    QTest::newRow("word 自行车 without 行 after it") << u"凤凰自行车"_s << u"FHZXC"_s;
    // 行 as a given name after a surname gives X, unlike the shop rows.
    QTest::newRow("given name after a common surname") << u"刘行"_s << u"LX"_s;
    QTest::newRow("given name of two") << u"周行远"_s << u"ZXY"_s;
}

void TestPinyinWubi::shopHangReadsHang()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(GetBM(name, CodeMode::Pinyin), code);
}

// Each row is a whole address, so the place rule is checked after province and city names that
// could form other words with it.
void TestPinyinWubi::placeNamesReadAsRegistered_data()
{
    // Counties, districts and towns whose characters read otherwise in the place's name, from
    // the divisions data and the dictionary's readings, and a longer place name that wins over
    // a word overlapping it (省长, 市长).
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("莘县 Shen") << u"山东省聊城市莘县"_s << u"SDSLCSSX"_s;
    QTest::newRow("大埔 Dabu") << u"广东省梅州市大埔县"_s << u"GDSMZSDBX"_s;
    QTest::newRow("荥阳 Xingyang") << u"河南省郑州市荥阳市"_s << u"HNSZZSXYS"_s;
    QTest::newRow("牟平 Muping") << u"山东省烟台市牟平区"_s << u"SDSYTSMPQ"_s;
    QTest::newRow("尉氏 Weishi") << u"河南省开封市尉氏县"_s << u"HNSKFSWSX"_s;
    QTest::newRow("乐亭 Laoting") << u"河北省唐山市乐亭县"_s << u"HBSTSSLTX"_s;
    QTest::newRow("莒县 and a town") << u"山东省日照市莒县城阳街道"_s << u"SDSRZSJXCYJD"_s;
    // 上海市长宁区 must give C for 长 from 长宁 and not Z from 市长.
    QTest::newRow("长宁 after 上海市, not 市长") << u"上海市长宁区"_s << u"SHSCNQ"_s;
    QTest::newRow("长沙县 after 湖南省, not 省长") << u"湖南省长沙县"_s << u"HNSCSX"_s;
    QTest::newRow("长乐 after 福州市") << u"福州市长乐区"_s << u"FZSCLQ"_s;
    QTest::newRow("长阳 after 宜昌市, the autonomous county")
        << u"湖北省宜昌市长阳土家族自治县"_s << u"HBSYCSCYTJZZZX"_s;
    QTest::newRow("a street named after 长阳") << u"宜昌市长阳路88号"_s << u"YCSCYL88H"_s;
    QTest::newRow("reviewed 铅山 also with its kind") << u"江西省上饶市铅山县"_s << u"JXSSRSYSX"_s;
    // 弄 lòng: the alley of a Shanghai address, after its number or its street.
    QTest::newRow("弄 after a number") << u"上海市静安区胶州路275弄3号"_s << u"SHSJAQJZL275L3H"_s;
    QTest::newRow("弄 after a Chinese number") << u"愚园路八弄"_s << u"YYLBL"_s;
    QTest::newRow("弄 in a word keeps nong") << u"弄潮儿"_s << u"NCE"_s;
}

void TestPinyinWubi::placeNamesReadAsRegistered()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(GetBM(name, CodeMode::Pinyin), code);
}

// Each row decides the surname reading by what follows the name.
void TestPinyinWubi::surnameReadingOnlyWherePersonsNameStands_data()
{
    // The surname reading holds for the first character of a person's name: before a title,
    // before a number or a bracket, or alone; not for a county or a department.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("title 先生") << u"单先生"_s << u"SXS"_s;
    QTest::newRow("title 女士 after a given name") << u"曾美玲女士"_s << u"ZMLNS"_s;
    QTest::newRow("title 老板") << u"区老板"_s << u"OLB"_s;
    QTest::newRow("title 经理") << u"仇经理"_s << u"QJL"_s;
    QTest::newRow("title 老师") << u"覃老师"_s << u"QLS"_s;
    QTest::newRow("title 师傅 and a bracket") << u"解师傅（空调维修）"_s << u"XSFKTWX"_s;
    QTest::newRow("title 总") << u"查总"_s << u"ZZ"_s;
    // A title after a compound surname keeps the surname's readings, 上官 giving SG.
    QTest::newRow("title 小姐 after a compound surname") << u"上官小姐"_s << u"SGXJ"_s;
    QTest::newRow("name and a mobile number") << u"翟建华 13912345678"_s << u"ZJH13912345678"_s;
    QTest::newRow("name and a bracket") << u"朴成浩(收)"_s << u"PCHS"_s;
    // The county 乐亭 standing alone gives L, the place's reading, and not the surname's Y.
    QTest::newRow("county 单县 alone") << u"单县"_s << u"SX"_s;
    QTest::newRow("county 乐亭 alone") << u"乐亭"_s << u"LT"_s;
    // A department name that starts with a surname character reads as the word, 查验 giving C.
    QTest::newRow("department 查验科") << u"查验科"_s << u"CYK"_s;
    QTest::newRow("department 单证部") << u"单证部"_s << u"DZB"_s;
    QTest::newRow("four characters that are no name") << u"乐高积木"_s << u"LGJM"_s;
    QTest::newRow("word at the start before a number") << u"单位宿舍3栋"_s << u"DWSS3D"_s;
}

void TestPinyinWubi::surnameReadingOnlyWherePersonsNameStands()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(GetBM(name, CodeMode::Pinyin), code);
}

// Each row sets a given name against the reading a word would give it.
void TestPinyinWubi::givenNamesTakeNameReadings_data()
{
    // 长 cháng and 重 chóng in a given name, also where a word would read them otherwise.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("长 first of two") << u"刘长顺"_s << u"LCS"_s;
    QTest::newRow("长 last of two") << u"孙永长"_s << u"SYC"_s;
    QTest::newRow("长 given name of one") << u"谢长"_s << u"XC"_s;
    QTest::newRow("重 first of two") << u"周重光"_s << u"ZCG"_s;
    // 重要 would give Z as a word; in the given name 重 reads chóng and gives C.
    QTest::newRow("重 over the word 重要") << u"高重要"_s << u"GCY"_s;
    QTest::newRow("after a surname read otherwise") << u"单长海"_s << u"SCH"_s;
    QTest::newRow("after a compound surname") << u"欧阳长青"_s << u"OYCQ"_s;
    QTest::newRow("with a title") << u"杨长林经理"_s << u"YCLJL"_s;
    // Not in a given name: 长 and 重 read as words and alone read them.
    QTest::newRow("word 长大 outside a name") << u"长大成人"_s << u"ZDCR"_s;
    QTest::newRow("word 重量 outside a name") << u"重量单位"_s << u"ZLDW"_s;
}

void TestPinyinWubi::givenNamesTakeNameReadings()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(GetBM(name, CodeMode::Pinyin), code);
}

// The characters of these words read otherwise when alone.
void TestPinyinWubi::wordsTheWordListLacksReadAsTheDictionary_data()
{
    // Words the word list lacks, whose characters read otherwise alone: the dictionary's
    // reading of the word.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    // 阿 in 阿胶 reads ē and gives E; the 阿姨 row keeps A.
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

// Each row holds one character, or one character with blanks around it, and the code that must
// come out.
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
    // Blanks around the character are dropped, and 曾 alone still gives C and not the surname's Z.
    QTest::newRow("blanks around") << u" 曾 "_s << u"C"_s;
}

void TestPinyinWubi::characterAloneTakesItsCommonReading()
{
    QFETCH(QString, character);
    QFETCH(QString, code);
    QCOMPARE(GetBM(character, CodeMode::Pinyin), code);
}

// The false row holds characters whose readings all share one initial, so isPolyphonic is expected
// true only where readings differ in their first letter.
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
    // The failure message names the character that failed.
    for (const QChar character : std::as_const(characters))
        QVERIFY2(isPolyphonic(character.unicode()) == polyphonic, qPrintable(QString(character)));
}

// For characters that isPolyphonic calls plain, context must not change the reading, so any random
// text made of them must read as each character's code alone, one after another.
void TestPinyinWubi::textsWithoutPolyphonicCharactersReadCharacterByCharacter()
{
    QStringList plain;
    for (const QString& character : gb2312Characters()) {
        if (!isPolyphonic(character.at(0).unicode()))
            plain << character;
    }
    // The rule holds for nearly all of GB2312, not for a few characters only.
    QVERIFY2(plain.size() > 6000, qPrintable(QString::number(plain.size())));

    // Fillers: ASCII letters and digits must come out upper-cased; the blank, full-width comma,
    // middle dot and full-width brackets must be dropped.
    const QString others = u"aZ09 ，·（）"_s;
    // The fixed seed draws the same 20000 texts on every run, so a failure can be run again.
    std::mt19937 random(6763);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        QString expected;
        // Each text has 1 to 12 items; random() % 5 is nonzero in about four draws of five, and
        // each of those picks a plain character.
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

void TestPinyinWubi::namesOfTheListReadAsClerksType_data()
{
    // Persons, companies and addresses, each with the code a clerk types: the list the
    // converter was made with, and one written afterwards that it was not tuned on.
    QTest::addColumn<QString>("list");
    QTest::addColumn<double>("least");
    QTest::newRow("the project's list") << u"pinyin_codes.txt"_s << 0.98;
    QTest::newRow("a list written after the rules") << u"pinyin_codes_fresh.txt"_s << 0.97;
}

void TestPinyinWubi::namesOfTheListReadAsClerksType()
{
    QFETCH(QString, list);
    QFETCH(double, least);
    // QFINDTESTDATA looks for the file beside the test's sources and build.
    const QString path = QFINDTESTDATA(list);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(path));
    int names = 0;
    QStringList misses;
    // Blank lines and lines whose very first character is '#' are skipped; every other line must
    // be exactly name, tab, code.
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
    // At least 300 names are required, which also keeps the division below from dividing by zero.
    QVERIFY2(names >= 300, qPrintable(QString::number(names)));
    const double share = double(names - misses.size()) / names;
    // Every miss is logged even when the share passes, so the misread names stay visible.
    qInfo("%d of %d names read as clerks type them (%.1f %%)", int(names - misses.size()), names,
          share * 100);
    for (const QString& miss : std::as_const(misses))
        qInfo("  %s", qPrintable(miss));
    QVERIFY2(share >= least, qPrintable(misses.join(u", "_s)));
}

// Wubi rows: one character gives its full code; two give the first two keys of each, as 北京 gives
// ux + yi; three give the first key of the first two and the first two keys of the last; four or
// more follow the rule stated in the last test.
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
    // Blanks inside a run of characters do not split it into words, so 张 三 丰 codes like 张三丰.
    QTest::newRow("blanks inside do not split the word") << u"张 三 丰"_s << u"xddh"_s;
    // Letters and digits are lower-cased and end a word: 3m, then 中国 as one word, then 2, then 号
    // alone with its full code.
    QTest::newRow("letters and digits kept lower-case, splitting the word")
        << u"3M中国2号"_s << u"3mkhlg2kgnb"_s;
    QTest::newRow("full-width letters") << u"ＡＢ"_s << u"ab"_s;
    QTest::newRow("empty") << QString() << QString();
    // Text with nothing but punctuation gives an empty code.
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
    // One character's Pinyin must be one upper-case letter, and its Wubi code one to four keys
    // from a to y, with z left out.
    const QRegularExpression pinyin(u"^[A-Z]$"_s);
    const QRegularExpression wubi(u"^[a-y]{1,4}$"_s);
    const QStringList characters = gb2312Characters();
    QStringList missing;
    for (const QString& character : characters) {
        if (!pinyin.match(GetBM(character, CodeMode::Pinyin)).hasMatch() ||
            !wubi.match(GetBM(character, CodeMode::Wubi)).hasMatch())
            missing << character;
    }
    // The count is checked after the loop, so a failure of either check still shows which
    // characters lack a code.
    QCOMPARE(characters.size(), 6763); // the Chinese characters of GB2312
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QString())));
}

void TestPinyinWubi::gb2312CharacterReadsAloneAsBetweenLetters()
{
    // A character alone and a character that is a run of its own inside a longer text read alike.
    QStringList differing;
    for (const QString& character : gb2312Characters()) {
        const QString alone = GetBM(character, CodeMode::Pinyin);
        // Two contexts: ASCII neighbours on both sides, and full-width brackets before 路, a
        // character that could take part in a word or place rule.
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
    // 130 × 张 take 260 GBK bytes, two per character.
    const QString zhang130 = u"张"_s.repeated(130);
    QTest::newRow("short text whole") << u"张三 ab"_s << u"张三 ab"_s;
    QTest::newRow("255 ASCII bytes whole") << u"a"_s.repeated(255) << u"a"_s.repeated(255);
    QTest::newRow("256th byte cut") << u"a"_s.repeated(256) << u"a"_s.repeated(255);
    // 127 characters take 254 bytes; a 128th would need 256, so one byte is left unused rather
    // than splitting a character.
    QTest::newRow("odd byte left over: 127 characters, 254 bytes") << zhang130 << u"张"_s.repeated(127);
    QTest::newRow("1 + 127 characters fill 255 bytes") << u"a"_s + zhang130 << u"a"_s + u"张"_s.repeated(127);
    // 253 bytes + 1 for 𠮷, which lies outside GBK, make 254, and 张 would bring 256; both UTF-16
    // halves of 𠮷 are kept.
    QTest::newRow("character outside GBK counts one byte, surrogates kept together")
        << u"x"_s.repeated(253) + u"𠮷张"_s << u"x"_s.repeated(253) + u"𠮷"_s;
}

void TestPinyinWubi::gbkHead()
{
    QFETCH(QString, text);
    QFETCH(QString, head);
    // The :: prefix reaches the gbkHead function and not this test slot of the same name.
    QCOMPARE(::gbkHead(text, kNameCapacity), head);
}

void TestPinyinWubi::codesComeFromTheFirst255Bytes()
{
    // 200 characters take 400 GBK bytes, so the trailing a lies beyond the cut and must not appear
    // in either code.
    const QString name = u"张三"_s.repeated(100) + u"a"_s;
    // 127 characters fit in 255 bytes: 63 pairs of 张三 and one more 张.
    QCOMPARE(GetBM(name, CodeMode::Pinyin), u"ZS"_s.repeated(63) + u"Z"_s);
    // 127 characters: first letters of the first three and of the last, 张.
    QCOMPARE(GetBM(name, CodeMode::Wubi), u"xdxx"_s);
}

ZT_TEST(TestPinyinWubi)
#include "tst_pinyinwubi.moc"
