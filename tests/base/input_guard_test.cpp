/*
 * Checks the screening of typed text, which has to fit Windows-1252. CheckInput returns either the
 * text to use, with quotes possibly replaced, or a refusal that names the character. Record fields
 * are stricter than other text, since certain bytes there can be taken for DOS letters.
 */
#include "base/input_guard.h"

#include <gtest/gtest.h>

namespace {

TEST(InputGuard, TypographicQuotesBecomePlainInRecordFields) {
    const InputCheck c = CheckInput(U"\u201AA\u201E \u2018B\u2019 \u201CC\u201D", InputKind::RecordField);
    EXPECT_TRUE(c.ok());
    EXPECT_EQ(c.text, U"'A\" 'B' \"C\"");
}

TEST(InputGuard, DosLetterCodesAreRefusedInRecordFields) {
    // Their Windows-1252 bytes double as DOS letters: Ž is 0x8E, which is Ä in code page 850.
    for (char32_t ch : {U'\u0161', U'\u2020', U'\u017D', U'\u2122', U'\u0081', U'\u008F', U'\u0090'}) {
        const std::u32string text = std::u32string(U"ab") + ch + U"c";
        const InputCheck c = CheckInput(text, InputKind::RecordField);
        EXPECT_EQ(c.refusal, InputRefusal::DosLetterCode) << static_cast<unsigned>(ch);
        EXPECT_EQ(c.refused, ch);
        // Elsewhere they are ordinary Windows-1252 characters.
        EXPECT_TRUE(CheckInput(text, InputKind::AnsiText).ok()) << static_cast<unsigned>(ch);
    }
}

TEST(InputGuard, OtherWindows1252TextPassesUnchanged) {
    const std::u32string text = U"Åsa Öberg-Ländé €5 – x\u0153";
    for (InputKind k : {InputKind::RecordField, InputKind::AnsiText}) {
        const InputCheck c = CheckInput(text, k);
        EXPECT_TRUE(c.ok());
        EXPECT_EQ(c.text, text);
    }
    // Outside record fields the quotes stay as typed.
    EXPECT_EQ(CheckInput(U"\u2019", InputKind::AnsiText).text, U"\u2019");
}

TEST(InputGuard, CharactersWithoutWindows1252FormAreRefused) {
    for (InputKind k : {InputKind::RecordField, InputKind::AnsiText}) {
        // In a record field š would be refused for another reason, so this also shows that the
        // first bad character decides.
        const InputCheck c = CheckInput(U"\u0142\u0161 \U0001F600", k);
        EXPECT_EQ(c.refusal, InputRefusal::NoAnsiForm);
        EXPECT_EQ(c.refused, U'\u0142') << "the first refused character is named";
    }
}

TEST(InputGuard, DosLetterBytesAreTheTwelve) {
    int n = 0;
    for (int b = 0; b < 256; ++b) n += IsDosLetterByte(static_cast<unsigned char>(b));
    EXPECT_EQ(n, 12);
    EXPECT_TRUE(IsDosLetterByte(0x94));
    // 0x93 is ô in code page 850, not one of the twelve.
    EXPECT_FALSE(IsDosLetterByte(0x93));
}

} // namespace
