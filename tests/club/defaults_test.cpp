/*
 * Compares newly initialised records byte for byte with images built by hand from offsets and
 * values. An image starts as zeros and gets the few defaults that are not zero, so a stray byte
 * counts as much as a wrong default. The record under test is first filled with junk, which
 * exposes bytes the initialisation skips. Competition records also depend on a club record, which
 * supplies fees and settings, and on a year that is either passed in or taken from the clock.
 */
#include "club/defaults.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/clock.h"

namespace {
using Bytes = std::vector<unsigned char>;

// Stores the low n bytes of v, lowest first, whatever the host's byte order: 899 is 0x0383 and
// becomes 0x83, 0x03.
void PutLe(Bytes& b, std::size_t at, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
// Writes the length byte and the characters only; the rest of the field keeps the image's zeros,
// so a new record must have zeros there too.
void PutText(Bytes& b, std::size_t at, const std::string& s) {
    b[at] = static_cast<unsigned char>(s.size());
    std::memcpy(b.data() + at + 1, s.data(), s.size());
}

// IEEE bit patterns, written out so that a fault in the record layout cannot hide.
constexpr std::uint64_t k120 = 0x405E000000000000, k35 = 0x4041800000000000, k80 = 0x4054000000000000;
// For 10, the exponent 0x402 less 1023 is 3 and the fraction is 0.25, giving 8 * 1.25.
constexpr std::uint64_t k10 = 0x4024000000000000, k20 = 0x4034000000000000;

template <typename R>
void ExpectBytes(const R& rec, const Bytes& expected) {
    // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test
    // still runs its remaining checks.
    ASSERT_EQ(expected.size(), sizeof(R));
    const unsigned char* b = RecordBytes(rec);
    for (std::size_t i = 0; i < sizeof(R); ++i)
        ASSERT_EQ(int(b[i]), int(expected[i])) << "first difference at offset " << i;
}

// Starts from bytes that a new record must overwrite.
template <typename R>
std::unique_ptr<R> Dirty() {
    // make_unique value-initialises the record, and zeros from that could hide a field the
    // initialisation forgets; hence the fill that follows.
    auto r = std::make_unique<R>();
    std::memset(static_cast<void*>(r.get()), 0xA5, sizeof(R));
    return r;
}

TEST(NewRecords, ClubRecord) {
    auto info = Dirty<InfoRec>();
    NewInfoRec(*info);

    Bytes e(InfoRecLen, 0);
    PutLe(e, 8888, 899, 2);
    PutText(e, 1094 + 5 * 22, "ZZ");
    PutLe(e, 3199, k120, 8);
    PutLe(e, 3207, k35, 8);
    PutLe(e, 3215, k80, 8);
    PutLe(e, 8830, k10, 8);
    PutLe(e, 8838, k20, 8);
    // This table counts from 1, while the two further down hold their own index from 0. Those lie
    // back to back: 31 bytes from 8846, then 11 from 8877, ending just before the 899 at 8888.
    for (int k = 1; k <= 10; ++k) e[3071 + k - 1] = static_cast<unsigned char>(k);
    PutLe(e, 3197, 1, 2);
    for (int i = 0; i <= 30; ++i) e[8846 + i] = static_cast<unsigned char>(i);
    for (int i = 0; i <= 10; ++i) e[8877 + i] = static_cast<unsigned char>(i);
    ExpectBytes(*info, e);

    // Reads defaults back through the members, which ties the names to the offsets used above.
    EXPECT_EQ(info->datafileversion, RecordDataVersion);
    for (int c = 1; c <= 4; ++c) EXPECT_TRUE(info->Category[c].Name.empty());
    EXPECT_EQ(info->Category[5].Name.view(), "ZZ");
    EXPECT_EQ(info->anmval, 1);
    EXPECT_EQ(info->postgiromode, plusgiro);
}

TEST(NewRecords, MemberRecord) {
    auto medl = Dirty<MedlRec>();
    NewMedlRec(*medl);
    Bytes e(MedlRecLen, 0);
    PutText(e, 4, "9999");
    // The same code as the name of category 5 in a new club record, so a new member belongs to
    // that category.
    PutText(e, 164, "ZZ");
    ExpectBytes(*medl, e);
}

TEST(NewRecords, TeamRecordIsAllZero) {
    auto lag = Dirty<LagRec>();
    NewLagRec(*lag);
    ExpectBytes(*lag, Bytes(LagRecLen, 0));
}

TEST(NewRecords, CompetitionRecordTakesTheClubsDefaults) {
    auto info = std::make_unique<InfoRec>();
    NewInfoRec(*info);
    // Values unlike those NewInfoRec sets, such as 120 for avge, so that fixed defaults cannot
    // pass for copied ones.
    info->avge = 150;
    info->avgu = 40;
    info->avgo = 90;
    info->licens = true;
    info->slistavg = 12.5;
    info->rlistavg = 25;
    info->mtabell = 12;

    auto anm = Dirty<AnmRec>();
    NewAnmRec(*anm, *info, 2025);

    Bytes e(AnmRecLen, 0);
    PutText(e, 6, "S\xF6ndag ");                   // Söndag, its eighth character (a blank) cut off
    // Only the year is filled in, here by its last two digits; month and day stay 00.
    PutText(e, 14, "25-00-00");
    PutText(e, 25, "M\xE5ndag  2025-00-00");      // weekday padded to 8, then the date
    PutText(e, 44, "Onsdag  2025-00-00");
    PutText(e, 63, "Fredag  2025-00-00");
    PutText(e, 343, "*1.5");
    PutLe(e, 175, 0x4029000000000000, 8);          // 12.5
    PutLe(e, 207, 0x4062C00000000000, 8);          // 150
    PutLe(e, 215, 0x4044000000000000, 8);          // 40
    PutLe(e, 223, 0x4056800000000000, 8);          // 90
    e[46296] = 1;
    PutLe(e, 46297, 12, 2);
    PutLe(e, 46303, 0x4039000000000000, 8);        // 25
    ExpectBytes(*anm, e);
    // Eight characters of padded weekday and ten of date fill the 18 exactly, while Dag has room
    // for seven.
    EXPECT_EQ(anm->aDatum.size(), 18u);
    EXPECT_EQ(anm->Dag.size(), 7u);
}

TEST(NewRecords, CompetitionYearComesFromTheClock) {
    // Only the year of this reading may show in the record; the dates below still have 00 for
    // month and day.
    SetClock([] { return ClockReading{2031, 4, 2, 19, 20, 5, 0, 3}; });
    auto info = std::make_unique<InfoRec>();
    NewInfoRec(*info);
    auto anm = Dirty<AnmRec>();
    NewAnmRec(*anm, *info);
    // Removes the fixed clock before the checks, so that later tests do not run in 2031.
    SetClock({});
    EXPECT_EQ(anm->tDatum.view(), "31-00-00");
    EXPECT_EQ(anm->iDatum.view(), "Fredag  2031-00-00");
    EXPECT_DOUBLE_EQ(anm->avge, 120.0);
    EXPECT_DOUBLE_EQ(anm->startlista, 10.0);
    EXPECT_FALSE(anm->licens);
}
} // namespace
