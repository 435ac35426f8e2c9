/*
 * Checks that reading a stored record turns DOS letters into Windows letters in its text fields
 * and leaves the other bytes alone, and that writing changes nothing. The expected fields are
 * listed by byte offset, separately from the structs, so a field that is moved or left out of the
 * conversion shows up as a mismatch at a known offset. Two template helpers take the club, member,
 * competition and team records through both directions, first filled with a DOS letter, then with
 * random bytes free of such codes. The last tests go through named fields and single pieces of a
 * record.
 */
#include "club/convert.h"

#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace {
// One length-prefixed text: `at` is the offset of its length byte, so the text covers capacity + 1
// bytes.
struct Span {
    std::size_t at;
    std::size_t capacity;
};

// Adds texts lying back to back. The length byte makes the stride capacity + 1: 22-character lines
// from 2447 start at 2447, 2470, 2493, 2516 and 2539.
void Lines(std::vector<Span>& v, std::size_t at, int count, std::size_t capacity) {
    for (int i = 0; i < count; ++i) v.push_back({at + i * (capacity + 1), capacity});
}

// The converted fields by their stored offsets.
std::vector<Span> InfoFields() {
    std::vector<Span> v = {{7, 30}, {1064, 14}, {1079, 14}, {2431, 3}, {2435, 3}};
    // The names open rows of 22 bytes, at 1094 up to 1204. The 22 must be unsigned, as a signed
    // value in the braces would be a narrowing conversion to size_t.
    for (int c = 0; c <= 5; ++c) v.push_back({1094 + c * 22u, 2});
    // Five lines of 23 bytes take 115, so the blocks at 2447, 2562 and 2677 end at 2792, where the
    // nine longer lines begin.
    for (std::size_t a : {2447u, 2562u, 2677u, 3082u}) Lines(v, a, 5, 22);
    Lines(v, 2792, 9, 30);
    return v;
}
std::vector<Span> MedlFields() {
    return {{13, 30}, {44, 30}, {75, 14}, {90, 22}, {113, 7}, {121, 12},
            {134, 14}, {149, 11}, {161, 2}, {164, 2}, {167, 8}, {176, 8}};
}
std::vector<Span> AnmFields() {
    std::vector<Span> v = {{6, 7}, {14, 10}, {25, 18}, {44, 18}, {63, 18},
                           {82, 30}, {113, 30}, {144, 14}, {159, 14}, {343, 4}};
    // Row 0 is converted too, which makes 201 rows: 348 + 201 * 228 = 46176, where the five lines
    // after the table start.
    for (std::size_t r = 0; r <= 200; ++r) {
        const std::size_t row = 348 + r * 228;
        v.push_back({row, 30});
        v.push_back({row + 31, 14});
        v.push_back({row + 53, 8});
    }
    Lines(v, 46176, 5, 22);
    return v;
}
std::vector<Span> LagFields() {
    std::vector<Span> v;
    // After 4 leading bytes come 21 rows of 69 bytes with the text 2 bytes in: offset 6 for row 0,
    // 1386 for row 20.
    for (std::size_t r = 0; r <= 20; ++r) v.push_back({4 + r * 69 + 2, 30});
    return v;
}

// Every byte of the record is the DOS code of ö (0x94), length bytes
// included. Reading must turn exactly the listed fields into Windows ö (0xF6),
// cut to their capacity, and leave every other byte alone.
template <typename R>
void ExpectConvertedFields(void (*toOem)(R&), void (*fromOem)(R&), const std::vector<Span>& fields) {
    auto rec = std::make_unique<R>();
    unsigned char* b = RecordBytes(*rec);
    std::memset(b, 0x94, sizeof(R));

    // Writing is tried first, while the buffer still holds DOS codes everywhere; after the reading
    // the listed fields would have none left to test it with.
    toOem(*rec);
    for (std::size_t i = 0; i < sizeof(R); ++i) ASSERT_EQ(b[i], 0x94) << "written text changed at " << i;

    std::vector<unsigned char> expected(sizeof(R), 0x94);
    for (const auto& f : fields) {
        // As a length 0x94 is 148, above the largest listed capacity of 30, so reading must also
        // store the reduced length.
        expected[f.at] = static_cast<unsigned char>(f.capacity);
        std::memset(expected.data() + f.at + 1, 0xF6, f.capacity);
    }
    fromOem(*rec);
    for (std::size_t i = 0; i < sizeof(R); ++i) ASSERT_EQ(b[i], expected[i]) << "offset " << i;
}

TEST(Convert, ExactlyTheListedFieldsOfTheClubRecord) {
    ExpectConvertedFields<InfoRec>(InfoRecToOem, InfoRecFromOem, InfoFields());
}
TEST(Convert, ExactlyTheListedFieldsOfTheMemberRecord) {
    ExpectConvertedFields<MedlRec>(MedlRecToOem, MedlRecFromOem, MedlFields());
}
TEST(Convert, ExactlyTheListedFieldsOfTheCompetitionRecord) {
    ExpectConvertedFields<AnmRec>(AnmRecToOem, AnmRecFromOem, AnmFields());
}
TEST(Convert, ExactlyTheListedFieldsOfTheTeamRecord) {
    ExpectConvertedFields<LagRec>(LagRecToOem, LagRecFromOem, LagFields());
}

// Random bytes without any DOS letter code: both directions change nothing,
// damaged length bytes and the bytes after each text included.
template <typename R>
void ExpectUnchanged(void (*toOem)(R&), void (*fromOem)(R&)) {
    static const std::set<int> dosCodes = {0x8F, 0x8E, 0x99, 0x86, 0x84, 0x94,
                                           0x90, 0x82, 0x9A, 0x81, 0x92, 0x91};
    std::mt19937 gen(1234);
    auto rec = std::make_unique<R>();
    unsigned char* b = RecordBytes(*rec);
    for (std::size_t i = 0; i < sizeof(R); ++i) {
        int v;
        // Length bytes are drawn here as well and may exceed their capacity. Unlike in
        // ExpectConvertedFields they must survive, since no letter needs converting.
        do v = static_cast<int>(gen() & 0xFF);
        while (dosCodes.count(v));
        b[i] = static_cast<unsigned char>(v);
    }
    const std::vector<unsigned char> before(b, b + sizeof(R));
    fromOem(*rec);
    toOem(*rec);
    EXPECT_EQ(std::memcmp(b, before.data(), sizeof(R)), 0);
}

TEST(Convert, TextsWithoutDosCodesPassUnchanged) {
    ExpectUnchanged<InfoRec>(InfoRecToOem, InfoRecFromOem);
    ExpectUnchanged<MedlRec>(MedlRecToOem, MedlRecFromOem);
    ExpectUnchanged<AnmRec>(AnmRecToOem, AnmRecFromOem);
    ExpectUnchanged<LagRec>(LagRecToOem, LagRecFromOem);
}

TEST(Convert, ADosNameReadsWithWindowsLettersAndKeepsTheRestOfItsField) {
    auto medl = std::make_unique<MedlRec>();
    std::memset(static_cast<void*>(medl.get()), 0, sizeof(MedlRec));
    medl->lastname = "Str\x94m";
    medl->lastname.data[10] = 'x';  // after the text: carried as it was
    medl->emailadr = "\x94";        // never converted
    // A DOS letter code too, but Lnr is expected back as it was.
    medl->Lnr = "\x86";
    MedlRecFromOem(*medl);
    EXPECT_EQ(medl->lastname.view(), "Str\xF6m");
    EXPECT_EQ(medl->lastname.data[10], 'x');
    EXPECT_EQ(medl->emailadr.view(), "\x94");
    EXPECT_EQ(medl->Lnr.view(), "\x86");
    MedlRecToOem(*medl);  // stored in Windows letters
    EXPECT_EQ(medl->lastname.view(), "Str\xF6m");
}

TEST(Convert, PiecesConvertLineByLine) {
    TAdress a;
    std::memset(&a, 0, sizeof a);
    a[1] = "G\x94teborg";
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape.
    a[5] = "\x8F" "by";
    AdressFromOem(a);
    EXPECT_EQ(a[1].view(), "G\xF6teborg");
    EXPECT_EQ(a[5].view(), "\xC5" "by");

    TGiroText g;
    std::memset(&g, 0, sizeof g);
    g[9] = "Tack f\x94r";
    GiroTextFromOem(g);
    EXPECT_EQ(g[9].view(), "Tack f\xF6r");

    // Both ends of the array are filled, so a loop that misses row 0 or row 5 fails.
    CategoryArr c;
    std::memset(&c, 0, sizeof c);
    c[0].Name = "\x84";
    c[5].Name = "\x99";
    CategoryNamesFromOem(c);
    EXPECT_EQ(c[0].Name.view(), "\xE4");
    EXPECT_EQ(c[5].Name.view(), "\xD6");
}
} // namespace
