#pragma once

// The provinces, cities and counties of China, made at build time from the divisions data:
// provinces first, then cities, then counties, each after the entry it belongs to.
namespace DivisionTable {

struct Entry {
    const char16_t* name; // as registered: 广东省, 深圳市, 南山区
    const char16_t* stem; // as people say it: 广东, 深圳, 南山 (the name when it has none)
    int level;            // 1 province, 2 city, 3 county
    int parent;           // the index of the entry it belongs to; -1 for a province
};

extern const Entry kEntries[];
extern const int kEntryCount;

} // namespace DivisionTable
