#include "registers/list_order.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// What one byte contributes: up to two primary weights (0: none) and the
// accent weight of each.
struct Weight {
    std::uint8_t primary[2] = {0, 0};
    std::uint8_t accent = 0;
};

enum Accent : std::uint8_t { Plain, Acute, Grave, Circumflex, Tilde, Diaeresis, Cedilla, Caron, Variant, Superscript };

// Weight bytes start at 2: 1 separates the levels of a key and sorts below
// every weight, so that a line that is the start of a longer one comes first.
constexpr std::uint8_t FirstSymbol = 2;
constexpr std::uint8_t FirstDigit = 0x60;
constexpr std::uint8_t FirstLetter = 0x70;  // a..z, then å, ä, ö
constexpr std::uint8_t LetterAring = FirstLetter + 26;
constexpr std::uint8_t LetterAuml = FirstLetter + 27;
constexpr std::uint8_t LetterOuml = FirstLetter + 28;

constexpr std::uint8_t L(char c) { return static_cast<std::uint8_t>(FirstLetter + (c - 'a')); }

struct Letter {
    unsigned char upper, lower;
    std::uint8_t p1, p2;
    Accent accent;
};

// The letters of the upper half, by their upper- and lower-case bytes.
constexpr Letter UpperHalfLetters[] = {
    {0x8A, 0x9A, L('s'), 0, Caron},      {0x8C, 0x9C, L('o'), L('e'), Variant},
    {0x8E, 0x9E, L('z'), 0, Caron},      {0x9F, 0xFF, L('y'), 0, Diaeresis},
    {0xC0, 0xE0, L('a'), 0, Grave},      {0xC1, 0xE1, L('a'), 0, Acute},
    {0xC2, 0xE2, L('a'), 0, Circumflex}, {0xC3, 0xE3, L('a'), 0, Tilde},
    {0xC4, 0xE4, LetterAuml, 0, Plain},  {0xC5, 0xE5, LetterAring, 0, Plain},
    {0xC6, 0xE6, LetterAuml, 0, Variant}, {0xC7, 0xE7, L('c'), 0, Cedilla},
    {0xC8, 0xE8, L('e'), 0, Grave},      {0xC9, 0xE9, L('e'), 0, Acute},
    {0xCA, 0xEA, L('e'), 0, Circumflex}, {0xCB, 0xEB, L('e'), 0, Diaeresis},
    {0xCC, 0xEC, L('i'), 0, Grave},      {0xCD, 0xED, L('i'), 0, Acute},
    {0xCE, 0xEE, L('i'), 0, Circumflex}, {0xCF, 0xEF, L('i'), 0, Diaeresis},
    {0xD0, 0xF0, L('d'), 0, Variant},    {0xD1, 0xF1, L('n'), 0, Tilde},
    {0xD2, 0xF2, L('o'), 0, Grave},      {0xD3, 0xF3, L('o'), 0, Acute},
    {0xD4, 0xF4, L('o'), 0, Circumflex}, {0xD5, 0xF5, L('o'), 0, Tilde},
    {0xD6, 0xF6, LetterOuml, 0, Plain},  {0xD8, 0xF8, LetterOuml, 0, Variant},
    {0xD9, 0xF9, L('u'), 0, Grave},      {0xDA, 0xFA, L('u'), 0, Acute},
    {0xDB, 0xFB, L('u'), 0, Circumflex}, {0xDC, 0xFC, L('y'), 0, Diaeresis},
    {0xDD, 0xFD, L('y'), 0, Acute},      {0xDE, 0xFE, L('t'), L('h'), Variant},
};

using Table = std::array<Weight, 256>;

Table MakeTable() {
    Table t{};
    auto set = [&](unsigned b, std::uint8_t p1, std::uint8_t p2, Accent a) {
        t[b].primary[0] = p1;
        t[b].primary[1] = p2;
        t[b].accent = a;
    };
    for (char c = 'a'; c <= 'z'; ++c) {
        set(static_cast<unsigned char>(c), L(c), 0, Plain);
        set(static_cast<unsigned char>(c - 'a' + 'A'), L(c), 0, Plain);
    }
    for (int d = 0; d <= 9; ++d) set('0' + d, static_cast<std::uint8_t>(FirstDigit + d), 0, Plain);
    set(0xB9, FirstDigit + 1, 0, Superscript);
    set(0xB2, FirstDigit + 2, 0, Superscript);
    set(0xB3, FirstDigit + 3, 0, Superscript);
    set(0xAA, L('a'), 0, Superscript);
    set(0xBA, L('o'), 0, Superscript);
    set(0x83, L('f'), 0, Variant);
    for (const Letter& l : UpperHalfLetters) {
        set(l.upper, l.p1, l.p2, l.accent);
        set(l.lower, l.p1, l.p2, l.accent);
    }
    set(0xDF, L('s'), L('s'), Variant);  // ß has no upper case of its own

    // Symbols, the blank (and the no-break space) first, the others by their bytes.
    std::uint8_t next = FirstSymbol;
    set(0x20, next, 0, Plain);
    set(0xA0, next, 0, Variant);
    ++next;
    auto ignorable = [](unsigned b) {
        return b < 0x20 || b == 0x7F || b == '-' || b == '\'' || b == 0xAD || b == 0x81 || b == 0x8D ||
               b == 0x8F || b == 0x90 || b == 0x9D;
    };
    for (unsigned b = 0x21; b <= 0xFF; ++b) {
        if (t[b].primary[0] != 0 || b == 0xA0 || ignorable(b)) continue;
        set(b, next++, 0, Plain);
    }
    return t;
}

const Table& Weights() {
    static const Table table = MakeTable();
    return table;
}

} // namespace

std::string ListSortKey(std::string_view line) {
    // The register fills its list with one key per line: one allocation each.
    const Table& w = Weights();
    char primary[2 * 256], accents[2 * 256];
    std::size_t n = 0;
    for (char c : line.substr(0, std::min<std::size_t>(line.size(), 256))) {
        const Weight& x = w[static_cast<unsigned char>(c)];
        for (std::uint8_t p : x.primary) {
            if (p == 0) continue;
            primary[n] = static_cast<char>(p);
            accents[n++] = static_cast<char>(x.accent + 2);
        }
    }
    std::string key;
    key.reserve(2 * n + line.size() + 2);
    key.append(primary, n);
    key += '\x01';
    key.append(accents, n);
    key += '\x01';
    key += line;
    return key;
}

int CompareListLines(std::string_view a, std::string_view b) {
    const int c = ListSortKey(a).compare(ListSortKey(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
