#pragma once
// The small types shared by the storage engine, the registers and the records.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/counted.h"

// A key text of at most 30 characters.
using IsamKeyStr = CountedStr<30>;
static_assert(sizeof(IsamKeyStr) == 31);

constexpr int MaxKeyPaths = 100;
constexpr int MaxKeyLen = 30;

#pragma pack(push, 1)
struct KeyPathSpec {
    std::uint8_t keyLength;
    std::uint8_t allowDuplicates;  // any non-zero value means true
};
struct KeyPathSpecs {
    // Key paths are numbered 1 to 100: key path i is entry i - 1, so that
    // all 100 fit the 200 bytes.
    KeyPathSpec path[MaxKeyPaths];
    KeyPathSpec& forPath(int i) { return path[i - 1]; }
    const KeyPathSpec& forPath(int i) const { return path[i - 1]; }
};
#pragma pack(pop)
static_assert(sizeof(KeyPathSpecs) == 200);

// Record-navigation verbs of every register and pick list (ordinals 0 to 6).
enum FixtRtnTypes : std::uint8_t {
    FindRtn = 0,
    FindRcRtn = 1,
    NextRtn = 2,
    SearchRtn = 3,
    ClearRtn = 4,
    RcRtn = 5,
    PrevRtn = 6,
};

// The kind of a giro payment form (ordinals 0 to 4).
enum Tgirotyp : std::uint8_t {
    plusgiro = 0,
    postgiro = 1,
    postgiro1 = 2,
    bankgiro = 3,
    bankgiro1 = 4,
};
static_assert(sizeof(Tgirotyp) == 1);

// A program slot in the shared configuration file (0 to 30).
using AppSlot = std::uint8_t;
constexpr AppSlot OwnAppSlot = 7;

// A path of at most 1024 bytes, zero-terminated.
constexpr std::size_t LongPathMax = 1024;
struct TLongPathName {
    char bytes[LongPathMax + 1];

    // The text up to the first zero, never past the array.
    std::string_view view() const { return std::string_view(bytes, strnlen(bytes, LongPathMax + 1)); }
    // Refuses (returns false, changes nothing) a path longer than 1024 bytes.
    bool assign(std::string_view p) {
        if (p.size() > LongPathMax) return false;
        std::memset(bytes, 0, sizeof bytes);
        std::memcpy(bytes, p.data(), p.size());
        return true;
    }
};
static_assert(sizeof(TLongPathName) == 1025);

// The build description appended to the main window's caption (at most 48 characters).
std::string BuildDescription();
