#pragma once

#include <QString>

// The two codes an address book keeps beside each name so that a clerk finds the entry by
// typing a few letters: the pinyin code (first letter of each character's reading, as in
// 张三丰 -> ZSF) and the wubi 86 code (as a wubi typist types the word, 张三丰 -> xddh).
enum class CodeMode {
    Wubi = 1,
    Pinyin = 3,
};

// The names are handed over as GBK text of at most this many bytes.
inline constexpr int kNameCapacity = 255;

// The code of name in the given mode, computed from the head of name that fits in
// kNameCapacity bytes of GBK.
//
// Pinyin: the upper-case first letters of the readings of the Chinese characters. A run of
// Chinese characters is split into its most probable words (by the weights of the word list),
// and each word reads as the word list, the dictionary or the place names read it (银行 YH,
// 阿胶 EJ, 长沙 CS, 厦门 XM); a place name wins over the words that overlap it (宜昌市长阳
// YCSCY). A character outside every word takes its most customary reading, but a 行 that ends a
// shop's name reads háng (五金行 WJH) and a 弄 after a number or a street lòng (275弄 275L).
// The Chinese characters a text starts with, up to a number, a bracket or a punctuation mark,
// are taken for a person's name when they end with a title (先生, 女士, 小姐, 老板, 经理,
// 老师, 师傅, 总), or are two or three characters (four with a compound surname) that are no
// place and do not end as a shop or a department does. In a name, a compound surname reads as
// a surname (长孙 ZS, 澹台 TT), and so does a single surname read otherwise (单 Shan, 曾 Zeng,
// 解 Xie, ...) where no word begins the name (单田芳 STF, 曾老板 ZLB, but 单位 DW); in the
// given name 长 and 重 read cháng and chóng (张长林 ZCL).
// Wubi: each run of Chinese characters gives its wubi 86 word code in lower case (one
// character: its full code; two: first two letters of each; three: first letter of the first
// two and first two of the third; four or more: first letter of the first three and of the
// last). In both modes Latin letters and digits (full-width ones too) are kept in place,
// upper-case for pinyin and lower-case for wubi, and split the Chinese runs; every other
// character (blanks, punctuation, a character without a code) is left out, and splits the runs
// for pinyin only (a word never reads across a blank or a comma).
QString GetBM(const QString& name, CodeMode mode);

// Whether the pinyin initial of a character depends on where it stands: some word, place name
// or surname reads it with another initial than its most customary reading. A text without
// such a character has the pinyin code of its characters taken one by one.
bool isPolyphonic(char32_t character);

// The longest head of text whose GBK form fits in maxBytes, never cutting a character in two.
// A character GBK cannot hold counts as the one byte of the '?' it would become.
QString gbkHead(const QString& text, int maxBytes);
