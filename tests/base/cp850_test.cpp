// The code page 850 table against glibc's iconv, an independent reference.
#include <iconv.h>

#include <cerrno>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/text.h"

namespace {

// One byte through iconv; false when the target has no form for it.
bool IconvOne(const char* to, unsigned char b, std::string& out) {
    // A fresh descriptor for each byte carries no conversion state over from the previous one.
    iconv_t cd = iconv_open(to, "CP850");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv has no CP850 to " << to;
        return false;
    }
    char in[1] = {static_cast<char>(b)};
    // Room for the widest result asked for here, the four bytes of one UTF-32LE character.
    char buf[8];
    char* inp = in;
    char* outp = buf;
    size_t inLeft = 1, outLeft = sizeof buf;
    const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    // Closed before the result is looked at, so that the failing return below does not leak the
    // descriptor.
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return false;
    // iconv moves outp past what it wrote, which makes the difference the length.
    out.assign(buf, static_cast<size_t>(outp - buf));
    return true;
}

}  // namespace

TEST(Cp850, HighBytesMatchIconvAndThe31WithoutFormBecomeQuestionMarks) {
    const std::set<int> noForm = {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB9, 0xBA, 0xBB, 0xBC, 0xBF, 0xC0,
                                  0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD,
                                  0xCE, 0xD5, 0xD9, 0xDA, 0xDB, 0xDC, 0xDF, 0xF2, 0xFE};
    ASSERT_EQ(noForm.size(), 31u);
    int withForm = 0;
    for (int b = 0x80; b <= 0xFF; ++b) {
        std::string ref;
        const bool has = IconvOne("CP1252", static_cast<unsigned char>(b), ref);
        // The set and iconv must agree both ways: a byte missing from noForm fails here just as
        // one too many does.
        EXPECT_EQ(has, noForm.count(b) == 0) << std::hex << "byte 0x" << b;
        if (has) {
            ++withForm;
            ASSERT_EQ(ref.size(), 1u);
            EXPECT_EQ(Cp850ToAnsiByte(static_cast<unsigned char>(b)), static_cast<unsigned char>(ref[0]))
                << std::hex << "byte 0x" << b;
        } else {
            EXPECT_EQ(Cp850ToAnsiByte(static_cast<unsigned char>(b)), '?') << std::hex << "byte 0x" << b;
        }
    }
    // 128 high bytes less the 31 without a form.
    EXPECT_EQ(withForm, 97);
}

TEST(Cp850, EveryByteMatchesIconvAsUnicode) {
    for (int b = 0; b <= 0xFF; ++b) {
        std::string ref;
        ASSERT_TRUE(IconvOne("UTF-32LE", static_cast<unsigned char>(b), ref)) << b;
        ASSERT_EQ(ref.size(), 4u);
        // The least significant byte comes first. Each char goes through unsigned char so that a
        // byte such as 0xE9 does not sign-extend, and the top one is widened to char32_t because a
        // shift by 24 could reach the sign bit of int.
        const char32_t u = static_cast<unsigned char>(ref[0]) | static_cast<unsigned char>(ref[1]) << 8 |
                           static_cast<unsigned char>(ref[2]) << 16 |
                           static_cast<char32_t>(static_cast<unsigned char>(ref[3])) << 24;
        EXPECT_EQ(Cp850ToUnicode(static_cast<unsigned char>(b)), u) << std::hex << "byte 0x" << b;
    }
}

TEST(Cp850, AsciiHalfIsUnchanged) {
    for (int b = 0; b < 0x80; ++b) EXPECT_EQ(Cp850ToAnsiByte(static_cast<unsigned char>(b)), b);
}
