#include "storage/keyorder.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "base/codepage.h"

namespace {

// Every Windows-1252 character is one UTF-16 code unit; the table is the
// text layer's own Windows-1252 table, the five undefined bytes included.
std::array<std::uint16_t, 256> BuildUnits() {
    std::array<std::uint16_t, 256> t{};
    for (std::size_t b = 0; b < t.size(); ++b)
        t[b] = static_cast<std::uint16_t>(AnsiToUnicode(static_cast<unsigned char>(b)));
    return t;
}

const std::array<std::uint16_t, 256> Units = BuildUnits();

}  // namespace

const std::uint16_t* const KeyOrderUnit = Units.data();

int CompareKeyText(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ua = Units[static_cast<unsigned char>(a[i])];
        const int ub = Units[static_cast<unsigned char>(b[i])];
        if (ua != ub) return ua < ub ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}
