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
// Pinyin: each Chinese character gives the upper-case first letter of its most customary
// reading; a name that begins with a surname read otherwise (单 Shan, 曾 Zeng, ...) takes
// the surname's letter. Wubi: each run of Chinese characters gives its wubi 86 word code in
// lower case (one character: its full code; two: first two letters of each; three: first
// letter of the first two and first two of the third; four or more: first letter of the first
// three and of the last). In both modes Latin letters and digits (full-width ones too) are
// kept in place, upper-case for pinyin and lower-case for wubi, and split the Chinese runs;
// every other character (blanks, punctuation, a character without a code) is left out.
QString GetBM(const QString& name, CodeMode mode);

// The longest head of text whose GBK form fits in maxBytes, never cutting a character in two.
// A character GBK cannot hold counts as the one byte of the '?' it would become.
QString gbkHead(const QString& text, int maxBytes);
