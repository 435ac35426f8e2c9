#pragma once
// The order of index keys: Windows-1252 bytes taken as the UTF-16 code units
// Windows maps them to, compared unit by unit, so that index files written on
// Windows stay in order. No locale is involved.
#include <cstdint>
#include <string_view>

// The UTF-16 code unit of each byte (every Windows-1252 character is one unit).
extern const std::uint16_t* const KeyOrderUnit;

// < 0, 0 or > 0; a key that is the beginning of a longer one is the smaller.
int CompareKeyText(std::string_view a, std::string_view b);
