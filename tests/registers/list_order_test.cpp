// The order of the register lists: Swedish, case-insensitive, bytes last.
#include "registers/list_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/codepage.h"

namespace {

struct Pair {
    const char* before;  // UTF-8
    const char* after;
};

TEST(ListOrder, PairsInSwedishOrder) {
    const Pair pairs[] = {
        {"Zetterlund", "Åberg"},          // å ä ö after z
        {"Åberg", "Ängström"},
        {"Ängström", "Öberg"},
        {"Ärlig", "Ærø"},                  // æ with ä, ø with ö: the letters decide first
        {"Lindqvist", "Lövgren"},          // ö is not o
        {"Andersson", "Andrée"},           // é with e
        {"Andre", "André"},                // accents only where the letters agree
        {"André", "Andrea"},
        {"Mylen", "Müllin"},               // ü with y, after u
        {"Mus", "Müller"},
        {"anna", "Anna-Lena"},             // a line that starts a longer one first
        {"Ek..................", "Ekberg.............."},  // full stops before letters
        {"Ek", "Ek-Berg"},
        {"Svensson-Berg", "Svenssonberg"}, // the hyphen counts only in the bytes
        {"Svensson-Berg", "Svenssonbergh"},
        {"Anna", "anna"},                  // equal but for case: the bytes decide
        {"H21", "Hagg"},                   // digits before letters
        {"H 21", "H21"},                   // the blank before digits
        {"Strasse", "Straße"},             // ß as ss
        {"Strassd", "Straße"},
    };
    for (const Pair& p : pairs) {
        const std::string a = Ansi(p.before), b = Ansi(p.after);
        EXPECT_LT(CompareListLines(a, b), 0) << p.before << " < " << p.after;
        EXPECT_GT(CompareListLines(b, a), 0) << p.after << " > " << p.before;
        EXPECT_EQ(ListSortKey(a) < ListSortKey(b), true) << p.before;
    }
    EXPECT_EQ(CompareListLines(Ansi("Åsa"), Ansi("Åsa")), 0);
}

TEST(ListOrder, CaseDoesNotSplitALetter) {
    // A byte order would put every upper-case name before every lower-case one.
    std::vector<std::string> lines = {Ansi("öberg"), "Bergman", "andersson", Ansi("Åkesson"), "Carlsson", "berg"};
    std::sort(lines.begin(), lines.end(),
              [](const std::string& a, const std::string& b) { return CompareListLines(a, b) < 0; });
    const std::vector<std::string> want = {"andersson", "berg", "Bergman", "Carlsson", Ansi("Åkesson"), Ansi("öberg")};
    EXPECT_EQ(lines, want);
}

} // namespace
