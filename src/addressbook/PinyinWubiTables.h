#pragma once

#include <cstdint>

// The code tables the build generates (zt-pywb) from the installed Unihan readings and wubi 86
// dictionary: every known Chinese character in ascending code point order, with its pinyin
// initial and its full wubi code packed into one number.
namespace PinyinWubiTables {

extern const int kCount;
extern const char32_t kCodePoints[];
// Bits 0-4: pinyin initial (1 = A ... 26 = Z, 0 = none); bits 5-24: up to four wubi letters of
// five bits each, first letter lowest (1 = a, 0 = no more letters).
extern const std::uint32_t kCodes[];

} // namespace PinyinWubiTables
