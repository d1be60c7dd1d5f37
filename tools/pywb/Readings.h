#pragma once

// The reviewed readings zt-pywb adds to those of the word lists: place names the lists lack or
// read otherwise (they take the place of the dictionary's reading of a division's name, also
// in the names built on them: 铅山 in 铅山县), and the surnames read otherwise than their
// characters usually are. Each entry gives the pinyin initials of its characters, upper-case,
// one letter a character.
//
// Where a reading comes from is said beside each entry:
//   XH  Xiandai Hanyu Cidian (现代汉语词典, 7th edition), which lists the place and surname
//       readings of its characters (涡 Guō 涡阳, 单 Shàn 姓, ...);
//   ADR the romanized name under which the administrative divisions of China are registered
//       (民政部 行政区划: Changting Xian 长汀县, Yuxian 蔚县, ...).

#include <string_view>

namespace Readings {

struct Reading {
    std::u16string_view text;
    std::string_view initials;
};

// County, city and district names. 长 reads cháng in every place name but 长子 (Zhǎngzǐ);
// the word list knows 长沙, 长春, 长安, 长治, 长寿, 长乐, 长兴, 长阳, 长宁 and none of the
// others, which would take 长's common reading zhǎng. The official names with their suffix
// are listed too, so that 省长 or 市长 in front of them ("福建省长汀县", "西安市长安区") does
// not take the 长.
inline constexpr Reading kPlaceNames[] = {
    {u"长汀", "CT"},    {u"长汀县", "CTX"}, // ADR Changting Xian, Fujian
    {u"长泰", "CT"},    {u"长泰区", "CTQ"}, // ADR Changtai Qu, Zhangzhou, Fujian
    {u"长乐区", "CLQ"},                     // ADR Changle Qu, Fuzhou, Fujian
    {u"长葛", "CG"},    {u"长葛市", "CGS"}, // ADR Changge Shi, Henan
    {u"长垣", "CY"},    {u"长垣市", "CYS"}, // ADR Changyuan Shi, Henan
    {u"长丰", "CF"},    {u"长丰县", "CFX"}, // ADR Changfeng Xian, Anhui
    {u"长岭", "CL"},    {u"长岭县", "CLX"}, // ADR Changling Xian, Jilin
    {u"长白", "CB"},    {u"长白县", "CBX"}, // ADR Changbai Chaoxianzu Zizhixian, Jilin
    {u"长海", "CH"},    {u"长海县", "CHX"}, // ADR Changhai Xian, Liaoning
    {u"长武", "CW"},    {u"长武县", "CWX"}, // ADR Changwu Xian, Shaanxi
    {u"长安区", "CAQ"},                     // ADR Chang'an Qu, Xi'an and Shijiazhuang
    {u"长清", "CQ"},    {u"长清区", "CQQ"}, // ADR Changqing Qu, Jinan, Shandong
    {u"长岛", "CD"},                        // ADR Changdao, Shandong
    {u"长顺", "CS"},    {u"长顺县", "CSX"}, // ADR Changshun Xian, Guizhou
    {u"长洲", "CZ"},    {u"长洲区", "CZQ"}, // ADR Changzhou Qu, Wuzhou, Guangxi
    {u"长沙县", "CSX"},                     // ADR Changsha Xian, Hunan
    {u"长治市", "CZS"},                     // ADR Changzhi Shi, Shanxi
    {u"长寿区", "CSQ"},                     // ADR Changshou Qu, Chongqing
    {u"长兴县", "CXX"},                     // ADR Changxing Xian, Zhejiang
    {u"长阳县", "CYX"},                     // ADR Changyang Tujiazu Zizhixian, Hubei
    {u"长宁县", "CNX"},                     // ADR Changning Xian, Sichuan
    {u"长子", "ZZ"},    {u"长子县", "ZZX"}, // ADR Zhangzi Xian, Shanxi
    {u"单县", "SX"},                        // ADR Shan Xian, Shandong; XH 单 Shàn 单县
    {u"曾都", "ZD"},    {u"曾都区", "ZDQ"}, // ADR Zengdu Qu, Suizhou, Hubei
    {u"涡阳", "GY"},                        // ADR Guoyang Xian, Anhui
    {u"枞阳", "ZY"},                        // ADR Zongyang Xian, Anhui; XH 枞 Zōng 枞阳
    {u"蔚县", "YX"},                        // ADR Yu Xian, Hebei; XH 蔚 Yù 蔚县
    {u"洪洞", "HT"},                        // ADR Hongtong Xian, Shanxi; XH 洞 tóng 洪洞
    {u"繁峙", "FS"},                        // ADR Fanshi Xian, Shanxi; XH 峙 shì 繁峙
    {u"铅山", "YS"},                        // ADR Yanshan Xian, Jiangxi; XH 铅 yán 铅山
    {u"东阿", "DE"},                        // ADR Dong'e Xian, Shandong; XH 阿 ē 东阿
    {u"浚县", "XX"},                        // ADR Xun Xian, Henan; XH 浚 Xùn 浚县
    {u"泌阳", "BY"},                        // ADR Biyang Xian, Henan; XH 泌 Bì 泌阳
    {u"犍为", "QW"},                        // ADR Qianwei Xian, Sichuan; XH 犍 qián 犍为
    {u"筠连", "JL"},                        // ADR Junlian Xian, Sichuan; XH 筠 jūn 筠连
    {u"荥经", "YJ"},                        // ADR Yingjing Xian, Sichuan; XH 荥 Yíng 荥经
    {u"尉犁", "YL"},                        // ADR Yuli Xian, Xinjiang; XH 尉 yù 尉犁
    {u"黄陂", "HP"},                        // ADR Huangpi Qu, Wuhan; XH 陂 pí 黄陂
    {u"宕昌", "TC"},                        // ADR Tanchang Xian, Gansu
};

// Surnames, read so only where a person's name stands: a compound surname (two characters)
// wherever it begins a name, a single one where no word begins the name. All XH: the
// dictionary's surname reading of the character (单 Shàn, 曾 Zēng, ...) or of the compound.
inline constexpr Reading kSurnames[] = {
    {u"单", "S"},    {u"曾", "Z"},    {u"解", "X"},    {u"区", "O"},    {u"查", "Z"},    {u"仇", "Q"},
    {u"朴", "P"},    {u"覃", "Q"},    {u"乐", "Y"},    {u"折", "S"},    {u"种", "C"},    {u"翟", "Z"},
    {u"召", "S"},    {u"阚", "K"},    {u"长", "C"},    {u"重", "C"},    {u"盖", "G"},    {u"秘", "B"},
    {u"繁", "P"},    {u"句", "G"},    {u"隗", "W"},    {u"祭", "Z"},    {u"炅", "G"},    {u"粘", "N"},
    {u"乜", "N"},    {u"欧阳", "OY"}, {u"司马", "SM"}, {u"诸葛", "ZG"}, {u"上官", "SG"}, {u"东方", "DF"},
    {u"皇甫", "HF"}, {u"尉迟", "YC"}, {u"公孙", "GS"}, {u"慕容", "MR"}, {u"长孙", "ZS"}, {u"宇文", "YW"},
    {u"司徒", "ST"}, {u"夏侯", "XH"}, {u"轩辕", "XY"}, {u"令狐", "LH"}, {u"钟离", "ZL"}, {u"澹台", "TT"},
    {u"万俟", "MQ"}, {u"单于", "CY"}, {u"闻人", "WR"}, {u"呼延", "HY"}, {u"端木", "DM"}, {u"南宫", "NG"},
    {u"独孤", "DG"}, {u"申屠", "ST"}, {u"太史", "TS"}, {u"乐正", "YZ"}, {u"淳于", "CY"}, {u"濮阳", "PY"},
    {u"公冶", "GY"},
};

} // namespace Readings
