#pragma once
// Counted single-byte strings of a fixed capacity: one length byte followed by
// N bytes, exactly as the record files hold them. The bytes are Windows-1252.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

template <std::size_t N>
struct CountedStr {
    static_assert(N >= 1 && N <= 255, "a counted string holds 1 to 255 characters");
    static constexpr std::size_t capacity = N;

    std::uint8_t len;
    char data[N];

    CountedStr() = default;
    CountedStr(std::string_view s) { assign(s); }  // NOLINT: implicit on purpose
    CountedStr(const char* s) { assign(std::string_view(s)); }  // NOLINT

    // Cuts at the capacity.
    void assign(std::string_view s) {
        const std::size_t n = std::min(s.size(), N);
        len = static_cast<std::uint8_t>(n);
        if (n) std::memcpy(data, s.data(), n);
    }
    CountedStr& operator=(std::string_view s) { assign(s); return *this; }
    CountedStr& operator=(const char* s) { assign(std::string_view(s)); return *this; }

    // The length byte as stored may be damaged: never read past the capacity.
    std::size_t size() const { return std::min<std::size_t>(len, N); }
    bool empty() const { return size() == 0; }
    std::string_view view() const { return std::string_view(data, size()); }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }  // NOLINT

    // 1-based character access, as the stored texts are indexed.
    char at1(std::size_t i) const { return (i >= 1 && i <= size()) ? data[i - 1] : '\0'; }

    void clear() { len = 0; }

    friend bool operator==(const CountedStr& a, const CountedStr& b) { return a.view() == b.view(); }
    friend bool operator==(const CountedStr& a, std::string_view b) { return a.view() == b; }
};

using Strng_2 = CountedStr<2>;
using Strng_3 = CountedStr<3>;
using Strng4 = CountedStr<4>;
using Strng7 = CountedStr<7>;
using Strng8 = CountedStr<8>;
using Strng10 = CountedStr<10>;
using Strng11 = CountedStr<11>;
using Strng12 = CountedStr<12>;
using Strng14 = CountedStr<14>;
using Strng18 = CountedStr<18>;
using Strng22 = CountedStr<22>;
using Strng30 = CountedStr<30>;
using Strng40 = CountedStr<40>;
using Strng120 = CountedStr<120>;
using MyMsgStrng = CountedStr<160>;
using allStrng = CountedStr<255>;

static_assert(sizeof(Strng_2) == 3);
static_assert(sizeof(Strng30) == 31);
static_assert(sizeof(MyMsgStrng) == 161);
static_assert(sizeof(allStrng) == 256);
