/*
 * Converts between Windows-1252 bytes and UTF-8, one Unicode character at a time. DecodeUtf8 moves
 * an index through the text and the functions that read UTF-8 loop on it. AnsiToUnicode and
 * UnicodeToAnsi share the kHigh table for 0x80..0x9F. Utf8ToAnsi and Utf8ToAnsiExact differ in how
 * they meet a character they cannot convert: the first puts in a replacement, the second gives up.
 */
#include "base/codepage.h"

#include <cstdint>

namespace {

// 0x80..0x9F; the rest of the bytes equal their Unicode code points.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

// c is taken to be a valid code point; surrogates and values above 0x10FFFF are not checked.
// U+20AC takes three bytes, E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// i must be inside the text on entry. It moves forward at least one byte even on failure, so loops
// that skip bad input come to an end.
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& c) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra;
    char32_t min;
    if (b0 < 0x80) { c = b0; ++i; return true; }
    if ((b0 & 0xE0) == 0xC0) { c = b0 & 0x1F; extra = 1; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { c = b0 & 0x0F; extra = 2; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { c = b0 & 0x07; extra = 3; min = 0x10000; }
    else { ++i; return false; }
    // A sequence cut off by the end of the text takes the remainder with it as one malformed item.
    if (i + extra >= s.size()) { i = s.size(); return false; }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        // The byte that breaks the sequence is not skipped, since it may start the next character.
        if ((b & 0xC0) != 0x80) { i += k; return false; }
        c = (c << 6) | (b & 0x3F);
    }
    i += extra + 1;
    // min refuses overlong forms: C1 81 decodes to 0x41, which is below 0x80.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    return true;
}

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    char32_t c = 0;
    while (i < s.size())
        if (!DecodeUtf8(s, i, c)) return false;
    return true;
}

char32_t AnsiToUnicode(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) return kHigh[b - 0x80];
    return b;
}

int UnicodeToAnsi(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    // Code points 0x80..0x9F are looked up too, and only the five that map to themselves are
    // found: U+0081 gives 0x81, U+0080 gives -1.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c) return 0x80 + i;
    return -1;
}

std::string AnsiToUtf8(std::string_view ansi) {
    std::string out;
    out.reserve(ansi.size() * 2);
    for (char ch : ansi) AppendUtf8(out, AnsiToUnicode(static_cast<unsigned char>(ch)));
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t c;
        if (!DecodeUtf8(utf8, i, c)) { out += replacement; continue; }
        const int a = UnicodeToAnsi(c);
        out += a < 0 ? replacement : static_cast<char>(a);
    }
    return out;
}

bool Utf8ToAnsiExact(std::string_view utf8, std::string& out) {
    out.clear();
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t c;
        if (!DecodeUtf8(utf8, i, c)) return false;
        const int a = UnicodeToAnsi(c);
        if (a < 0) return false;
        out += static_cast<char>(a);
    }
    return true;
}
