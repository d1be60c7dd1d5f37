#pragma once

#include <cstdint>

// The code tables the build generates (zt-pywb) from the installed Unihan readings, wubi 86
// dictionary, pinyin word lists and divisions data, and from the place names and surnames of
// tools/pywb/Readings.h.
namespace PinyinWubiTables {

// Every known Chinese character in ascending code point order, with its codes packed into one
// number and how unlikely it is alone in running text.
extern const int kCount;
extern const char32_t kCodePoints[];
// Bits 0-4: pinyin initial of the most customary reading (1 = A ... 26 = Z, 0 = none); bits
// 5-24: up to four wubi letters of five bits each, first letter lowest (1 = a, 0 = no more
// letters); bit 25: set when the character is read with another initial in some word, place
// name or surname.
extern const std::uint32_t kCodes[];
// -ln of the character's share of the word list's weight, in tenths of a nat.
extern const std::uint8_t kCosts[];

// A word of two to four characters, or a surname of one or two.
struct Phrase {
    char16_t text[4]; // its characters, the unused places 0
    // Bits 0-19: the pinyin initials, five bits each (1 = A), first lowest; bits 20-27: -ln of
    // the word's share of the word list's weight, in tenths of a nat (0 for surnames and place
    // names); bit 28: a place name.
    std::uint32_t code;
};

// The words that hold a character of bit 25, sorted by text (as the zero-padded arrays
// compare): the word list's words of two to four characters, the dictionary's words the word
// list lacks and the place names.
extern const int kPhraseCount;
extern const Phrase kPhrases[];

// The surnames read otherwise than their characters usually are, and the compound surnames,
// sorted by text.
extern const int kSurnameCount;
extern const Phrase kSurnames[];

} // namespace PinyinWubiTables
