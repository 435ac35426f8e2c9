/*
 * Checks the conversions between Windows-1252 bytes, Unicode and UTF-8 in both directions, with
 * the bytes that Windows leaves undefined and with input that has no single-byte form or is
 * malformed. The last test covers the capacity limit of a counted string. The tests share no
 * state, and each compares results with literal bytes.
 */
#include "base/codepage.h"
#include "base/counted.h"

#include <gtest/gtest.h>

TEST(Codepage, AllBytesRoundTripThroughUnicode) {
    for (int b = 0; b < 256; ++b) {
        const char32_t u = AnsiToUnicode(static_cast<unsigned char>(b));
        EXPECT_EQ(UnicodeToAnsi(u), b) << "byte " << b;
        // Built with a count of one, so byte 0 also gives a string of one character and takes part
        // in the round trip.
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(one)), one) << "byte " << b;
    }
}

TEST(Codepage, UndefinedBytesMapAsWindowsDoes) {
    EXPECT_EQ(AnsiToUnicode(0x81), U'\u0081');
    EXPECT_EQ(AnsiToUnicode(0x8D), U'\u008D');
    EXPECT_EQ(AnsiToUnicode(0x8F), U'\u008F');
    EXPECT_EQ(AnsiToUnicode(0x90), U'\u0090');
    EXPECT_EQ(AnsiToUnicode(0x9D), U'\u009D');
    EXPECT_EQ(AnsiToUnicode(0x80), U'\u20AC');
    EXPECT_EQ(AnsiToUnicode(0x99), U'\u2122');
}

TEST(Codepage, SwedishLiteralBecomesSingleBytes) {
    EXPECT_EQ(Ansi("Okänd"), std::string("Ok\xE4nd"));
    EXPECT_EQ(Ansi("ÅÄÖåäö"), std::string("\xC5\xC4\xD6\xE5\xE4\xF6"));
}

TEST(Codepage, NoFormAndMalformedInputBecomeReplacement) {
    // The literal is split before b because b is a hex digit and would be read as part of the \x83
    // escape.
    EXPECT_EQ(Utf8ToAnsi("a\xE2\x98\x83" "b"), "a?b");      // a snowman has no form
    EXPECT_EQ(Utf8ToAnsi("a\xC3"), "a?");                   // cut sequence
    EXPECT_EQ(Utf8ToAnsi("\xC0\xAF"), "?");                 // overlong
    std::string out;
    // The exact conversion reports a character without a form by returning false, where Utf8ToAnsi
    // puts a question mark.
    EXPECT_FALSE(Utf8ToAnsiExact("\xE2\x98\x83", out));
    EXPECT_TRUE(Utf8ToAnsiExact("\xE2\x80\x99", out));     // right single quote
    EXPECT_EQ(out, "\x92");
}

TEST(Codepage, ValidUtf8) {
    const struct { const char* text; bool valid; } cases[] = {
        {"", true},
        {"/hem/S\xC3\xA4kerhet", true},
        {"\xE2\x9C\x93 \xF0\x9F\x98\x80", true},
        {"C:\\S\xE4kerhet", false},       // Windows-1252 ä
        {"x\xC3", false},                  // cut off at the end
        {"\xC0\xAF", false},               // overlong
        {"\xED\xA0\x80", false},           // a surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

TEST(CountedStr, AssignCutsAtCapacityAndDamagedLengthIsClamped) {
    Strng4 s("abcdef");
    EXPECT_EQ(s.view(), "abcd");
    s.len = 200;  // a damaged length byte
    // The stored length 200 exceeds the capacity of 4, so size() must answer 4 or a reader would
    // run past the characters.
    EXPECT_EQ(s.size(), 4u);
    Strng4 z{};
    EXPECT_TRUE(z.empty());
}
