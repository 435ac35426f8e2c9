/*
 * Pins the byte layout of the club records and the results of their small helpers. Records start
 * zeroed, fields are set through their typed members, and the raw bytes are then read at fixed
 * offsets, so a moved or resized field fails here even where reading it back through the same
 * member would still work. The later tests cover the texts of result and badge codes and the
 * 16-bit counter arithmetic. The tests share no state.
 */
#include "club/records.h"

#include <cstring>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "base/codepage.h"

namespace {
// Clearing the whole object by memset covers padding too, so a byte that no test has set reads as
// 0.
template <typename R>
std::unique_ptr<R> Zeroed() {
    auto r = std::make_unique<R>();
    std::memset(static_cast<void*>(r.get()), 0, sizeof(R));
    return r;
}

// Reads n bytes, lowest first: 34 12 gives 0x1234. At most 8 bytes fit the result.
std::uint64_t Le(const unsigned char* p, int n) {
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

TEST(Records, ArraysTakeTheirOwnIndexAndRefuseOthers) {
    auto info = Zeroed<InfoRec>();
    info->SortOrdn[1] = 7;
    info->SortOrdn[10] = -2;  // second key, descending
    const unsigned char* b = RecordBytes(*info);
    // One signed byte per key, counted from 1: key i sits at 3070 + i, and -2 is stored as 0xFE.
    EXPECT_EQ(b[3071], 7);
    EXPECT_EQ(b[3080], 0xFE);
    EXPECT_THROW(info->SortOrdn[0] = 1, std::out_of_range);
    EXPECT_THROW(info->SortOrdn[11] = 1, std::out_of_range);
    info->anmFormData1[0] = 5;
    info->anmFormData1[30] = 6;
    EXPECT_EQ(b[8846], 5);
    EXPECT_EQ(b[8876], 6);
    EXPECT_THROW(info->anmFormData2[11], std::out_of_range);
    EXPECT_THROW(info->xfilter[0], std::out_of_range);
    EXPECT_THROW(info->CategoryAnm[0][0], std::out_of_range);
    EXPECT_THROW(info->CategoryAnm[1][6], std::out_of_range);

    // Season-major: (s, c) at ((s - 1) * 6 + c) * 20.
    info->CategoryAnm[3][2].EanmCount = 0x1234;
    // Season 3, category 2 is row 14, 280 bytes into the table; the count lies 2 bytes into the
    // row.
    EXPECT_EQ(Le(b + 1226 + ((3 - 1) * 6 + 2) * 20 + 2, 2), 0x1234u);
    info->CategoryAnm[10][5].sumEanmavg = 1.0;
    EXPECT_EQ(Le(b + 1226 + (9 * 6 + 5) * 20 + 12, 8), 0x3FF0000000000000u);
    info->Category[5].Name = "ZZ";
    // A name is stored as a length byte followed by its characters.
    EXPECT_EQ(b[1094 + 5 * 22], 2);
    EXPECT_EQ(b[1094 + 5 * 22 + 1], 'Z');

    auto anm = Zeroed<AnmRec>();
    anm->logi[1] = 1.0;
    anm->logi[3] = -2.0;
    anm->logi[3] += 0.5;
    EXPECT_DOUBLE_EQ(anm->logi[3], -1.5);
    const unsigned char* a = RecordBytes(*anm);
    EXPECT_EQ(Le(a + 183, 8), 0x3FF0000000000000u);
    EXPECT_EQ(Le(a + 199, 8), 0xBFF8000000000000u);
    EXPECT_THROW(anm->logi[0], std::out_of_range);
    anm->persAnm[200].kmtid = 0xA1B2C3D4u;
    EXPECT_EQ(Le(a + 348 + 200 * 228 + 103, 4), 0xA1B2C3D4u);
    anm->persAnm[0].prec = -1;  // row 0 exists in the layout, though unused
    EXPECT_EQ(Le(a + 348 + 46, 2), 0xFFFFu);
    EXPECT_THROW(anm->persAnm[201], std::out_of_range);
    anm->persAnm[1].logi[3] = true;
    EXPECT_EQ(a[348 + 228 + 52], 1);

    auto lag = Zeroed<LagRec>();
    lag->L[20].ltid = -2;
    // Rows are 69 bytes and start with row 0 at 4, so L[20] begins at 1384 and its ltid at 1433.
    EXPECT_EQ(Le(RecordBytes(*lag) + 4 + 20 * 69 + 49, 4), 0xFFFFFFFEu);
    EXPECT_THROW(lag->L[21], std::out_of_range);
    EXPECT_THROW(lag->L[-1], std::out_of_range);
}

TEST(Records, SumAmountsAndCountsRunInDifferentGroupOrders) {
    SumRec s;
    std::memset(&s, 0, sizeof s);
    s.u = 3.0;   // youth amount is the third
    s.nu = 7;    // youth count is the second
    s.no = 9;
    const auto* b = reinterpret_cast<const unsigned char*>(&s);
    // Amounts take 8 bytes each, so the third starts at 16. Counts take 2 bytes each from 72 on,
    // so the second is at 74.
    EXPECT_EQ(Le(b + 16, 8), 0x4008000000000000u);
    EXPECT_EQ(Le(b + 74, 2), 7u);
    EXPECT_EQ(Le(b + 76, 2), 9u);
    s.nee++;
    s.nee += 2;
    --s.nu;
    s.all = 1.5;
    s.all += s.u;
    EXPECT_EQ(s.nee, 3);
    EXPECT_EQ(s.nu, 6);
    EXPECT_DOUBLE_EQ(s.all, 4.5);
    EXPECT_EQ(Le(b + 78, 2), 3u);
}

TEST(Records, AnyNonZeroBooleanByteReadsTrue) {
    auto medl = Zeroed<AnmRec>();
    unsigned char* b = RecordBytes(*medl);
    // Set through the raw bytes, because assigning to the member stores just 0 or 1.
    b[46295] = 2;
    EXPECT_TRUE(medl->vakthund);
    b[46295] = 0xFF;
    EXPECT_TRUE(medl->vakthund);
    medl->vakthund = false;
    EXPECT_EQ(b[46295], 0);
    medl->vakthund = true;
    EXPECT_EQ(b[46295], 1);
}

TEST(Records, ResultTexts) {
    EXPECT_EQ(ResultGridText(0), "0");
    EXPECT_EQ(ResultGridText(12), "12");
    EXPECT_EQ(ResultGridText(-1), "felst");
    EXPECT_EQ(ResultGridText(-2), Ansi("utgåt"));
    EXPECT_EQ(ResultGridText(-8), Ansi("instäl"));
    EXPECT_EQ(ResultGridText(-11), "fullf");
    // Codes below -11 have no word and show as the number itself.
    EXPECT_EQ(ResultGridText(-12), "-12");

    EXPECT_EQ(ResultReportWord(0), "resultat saknas ");
    EXPECT_EQ(ResultReportWord(-1), Ansi("felstämplat "));
    EXPECT_EQ(ResultReportWord(-5), Ansi("godkänd "));
    EXPECT_EQ(ResultReportWord(-10), Ansi("ej fullföljt "));
    EXPECT_EQ(ResultReportWord(3), "");
    EXPECT_EQ(ResultReportWord(-12), "");

    EXPECT_EQ(ResultWord(-5), Ansi("godkänd"));
    EXPECT_EQ(ResultWord(-11), Ansi("fullföljt"));
    // With the flag set, -5 and -11 trade their words.
    EXPECT_EQ(ResultWord(-5, true), Ansi("fullföljt"));
    EXPECT_EQ(ResultWord(-11, true), Ansi("godkänd"));
    EXPECT_EQ(ResultWord(-6, true), "diskvalif");
}

TEST(Records, BadgeTexts) {
    const char* expected[10] = {"  ", " B", " S", " G", "uJ", "uB", "uS", "uG", "uE", "uM"};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(BadgeCodeText(i), expected[i]);
        EXPECT_EQ(BadgeCodeOfText(expected[i]), i);
    }
    EXPECT_EQ(BadgeCodeText(10), "  ");
    EXPECT_EQ(BadgeCodeText(255), "  ");
    // The leading blank is part of the text, so a bare letter is no badge.
    EXPECT_EQ(BadgeCodeOfText("G"), -1);
    EXPECT_EQ(BadgeReportWord(3), "Guld");
    EXPECT_EQ(BadgeReportWord(4), Ansi("ungdomens Järn"));
    EXPECT_EQ(BadgeReportWord(9), Ansi("ungdomens Mästarmärke"));
    EXPECT_EQ(BadgeReportWord(0), "");
}

TEST(Records, CountersSaturate) {
    // A sum past the 16-bit range stays at the limit instead of wrapping to the other sign.
    EXPECT_EQ(AddSaturated(32766, 1), 32767);
    EXPECT_EQ(AddSaturated(32767, 1), 32767);
    EXPECT_EQ(AddSaturated(-32768, -1), -32768);
    EXPECT_EQ(AddSaturated(32767, -1), 32766);
    EXPECT_EQ(AddSaturated(5, -7), -2);
}
} // namespace
