/*
 * Checks the club's rules on classes, fees, badges, member categories and dates, mostly by tables
 * of inputs with the expected result, many of them one step either side of a limit. Texts are
 * written as UTF-8 and passed through Ansi before they reach the rules or are compared with their
 * results. The fee fixtures clear their records before each test and fill in just the fields the
 * rule needs. Category tests run several calls on the same record, so there the order of the calls
 * matters.
 */
#include "club/rules.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/codepage.h"

namespace {
// These texts are compared whole with what CheckClassAge returns, so their spelling and the
// leading blank of the last one are part of the expected result.
const std::string kWrongAge = Ansi("Fel ålder i klassbeteckningen");
const std::string kNoGroup = Ansi("Fel klassbetecking! Ingen åldersgrupp angiven");
const std::string kUnderSix = Ansi(" åldern mindre än sex år");

struct AgeCase {
    const char* klass;  // UTF-8
    int age;
    std::string expected;  // empty = fits
};

TEST(CheckClassAge, ClassesAgainstAges) {
    // The rows sit on the edges of each range: H21 takes 21 to 34, H25 takes 25 to 34, H45 takes
    // 45 to 49 and D16 just 15 and 16. A class starting with N has an upper limit (17 for N12),
    // while one ending in N has a lower one (16 for H17N).
    const std::vector<AgeCase> cases = {
        {"H21", 21, ""}, {"H21", 34, ""}, {"H21", 35, kWrongAge}, {"H21", 20, kWrongAge},
        {"D16", 15, ""}, {"D16", 16, ""}, {"D16", 14, kWrongAge}, {"D16", 17, kWrongAge},
        {"H45", 45, ""}, {"H45", 49, ""}, {"H45", 44, kWrongAge}, {"H45", 50, kWrongAge},
        {"H90", 94, ""}, {"H95", 99, ""}, {"H95", 100, kWrongAge},
        {"H25", 25, ""}, {"H25", 34, ""}, {"H25", 24, kWrongAge}, {"H25", 35, kWrongAge},
        {"U3", 40, ""}, {"U3", 6, ""},
        {"21", 25, ""},                           // no letter to drop
        {"H12AL", 12, ""}, {"D10", 9, ""}, {"D10", 8, kWrongAge},
        {"H", 30, kNoGroup}, {"", 30, kNoGroup}, {"H0", 30, kNoGroup}, {"HD10", 10, kNoGroup},
        {"H10", 5, kUnderSix}, {"H", 5, kNoGroup},  // the group is checked before the age
        {"N12", 17, ""}, {"N12", 6, ""}, {"N12", 18, kWrongAge},
        {"H17N", 17, ""}, {"H17N", 60, ""}, {"H17N", 16, ""}, {"H17N", 15, kWrongAge},
        {"**", 40, "Default klass angiven"},
    };
    for (const auto& c : cases) {
        // A new message for each row: CheckClassAge writes nothing when the class fits, so a text
        // left from the row before would look like an error.
        std::string msg;
        CheckClassAge(2025, 2025 - c.age, Ansi(c.klass), msg);
        EXPECT_EQ(msg, c.expected) << c.klass << " at " << c.age;
    }
}

// A caller that reuses a message must clear it first, since a fitting class does not. The runner
// is 25, which lies inside both H25 and H21.
TEST(CheckClassAge, LeavesTheMessageAloneWhenTheClassFits) {
    std::string msg = "earlier";
    CheckClassAge(2025, 2000, "H25", msg);
    EXPECT_EQ(msg, "earlier");
    CheckClassAge(2025, 2000, "H21", msg);
    EXPECT_EQ(msg, "earlier");
}

// Letters are skipped and the digits joined into one number, so D12B3 gives 123, not 12. A class
// without digits gives 0.
TEST(ClassNumber, DigitsFromTheFirstDigitOn) {
    const std::vector<std::pair<const char*, int>> cases = {
        {"D12B3", 123}, {"HD", 0}, {"H21", 21}, {"", 0}, {"5", 5}, {"H", 0},
        {"HD10", 10}, {"U3", 3}, {"H21E", 21}, {"1A2B3C4D", 1234}, {"ABCDEFG9", 9},
    };
    for (const auto& [k, n] : cases) EXPECT_EQ(ClassNumber(k), n) << k;
}

class ClassFeeTest : public ::testing::Test {
protected:
    // The three fees differ, so the amount returned tells which one was picked: avge for elite,
    // avgu for youth, avgo for other classes. The late rule multiplies by 1.5.
    void SetUp() override {
        std::memset(static_cast<void*>(&anm), 0, sizeof anm);
        anm.avge = 120;
        anm.avgu = 35;
        anm.avgo = 80;
        anm.efaktor = "*1.5";
    }
    AnmRec anm;
};

struct FeeCase {
    const char* klass;  // UTF-8
    const char* alt;
    double normal;
    double late;
    int group;
};

TEST_F(ClassFeeTest, FeesAndGroupsOfClasses) {
    // Late fees are the normal ones times 1.5: 120 gives 180, 35 gives 52.5 and 80 gives 120.
    // Youth ends at 16, so H16 pays 35 and D17 pays 80.
    const std::vector<FeeCase> cases = {
        {"H21E", "", 120, 180, fgElite},
        {"D12", "", 35, 52.5, fgYouth},
        {"H35", "", 80, 120, fgOther},
        {"H21", "", 80, 120, fgOther},     // no E: the number decides
        {"H16", "", 35, 52.5, fgYouth},
        {"D17", "", 80, 120, fgOther},
        {"HD10", "", 35, 52.5, fgYouth},
        {"H", "", 80, 120, fgOther},
        {"U3", "", 35, 35, fgYouth},       // beginner classes never pay more when late
        {"INSKOL", "", 35, 35, fgYouth},
        {"HU", "", 35, 35, fgYouth},
        {"DU12", "", 35, 35, fgYouth},
        {"ÖPPEN", "H21E", 120, 180, fgElite},  // an open class costs its alternative
        {"ÖM", "D12", 35, 52.5, fgYouth},
        {"ÖM", "ÖK", 80, 120, fgOther},        // an open alternative counts as none
        {"OL5", "U1", 35, 35, fgYouth},
        {"ÖM", "", 80, 120, fgOther},
    };
    for (const auto& c : cases) {
        // 99 is no group, so a call that failed to set the group would show.
        std::uint8_t g = 99;
        EXPECT_DOUBLE_EQ(ClassFee(anm, ' ', Ansi(c.klass), Ansi(c.alt), g), c.normal) << c.klass;
        EXPECT_EQ(g, c.group) << c.klass;
        g = 99;
        EXPECT_DOUBLE_EQ(ClassFee(anm, 'E', Ansi(c.klass), Ansi(c.alt), g), c.late) << c.klass;
        EXPECT_EQ(g, c.group) << c.klass;
        // The late mark counts in either letter case.
        EXPECT_DOUBLE_EQ(ClassFee(anm, 'e', Ansi(c.klass), Ansi(c.alt), g), c.late) << c.klass;
    }
}

TEST_F(ClassFeeTest, LateEntryRuleForms) {
    // With a star, the number after it is a factor on the base fee of 80, even in "2*3", which
    // gives 240. A factor of 0, one of 10 or more, or one that can't be read becomes 2, hence 160.
    // Without a star the number is an amount to add: 50 gives 130. An amount of 0, below 0 or from
    // 1000 up, or an unreadable text, adds nothing.
    const std::vector<std::pair<const char*, double>> cases = {
        {"*1.5", 120}, {"*2", 160}, {"*9.9", 792}, {"*12", 160}, {"*10", 160}, {"*0", 160},
        {"*", 160}, {"*abc", 160}, {"2*3", 240},
        {"50", 130}, {" 50", 130}, {"999", 1079}, {"1000", 80}, {"0", 80}, {"-5", 80},
        {"", 80}, {"abc", 80},
        // A decimal comma reads as the point.
        {"*1,5", 120}, {"*,25", 20}, {"1,5", 81.5}, {"1,5,", 80},
    };
    for (const auto& [ef, fee] : cases) {
        anm.efaktor = ef;
        std::uint8_t g = 0;
        EXPECT_DOUBLE_EQ(ClassFee(anm, 'E', "H35", "", g), fee) << '"' << ef << '"';
        // An entry not marked late pays the base fee whatever the rule says.
        EXPECT_DOUBLE_EQ(ClassFee(anm, 'N', "H35", "", g), 80) << '"' << ef << '"';
    }
}

// own is the runner's time in seconds, and badge is the two-character text expected back.
struct BadgeCase {
    int table;
    const char* klass;  // UTF-8
    std::int32_t own;
    const char* badge;
};

// Winner 3601 s rounds up to 3660 s; every threshold rounds up to a minute.
TEST(DecideBadge, ThresholdsOfTheTables) {
    // The youth limits follow from 3660 s in the same way: 120 % is 4392, so 4440; 130 % is 4758,
    // so 4800; 175 % is 6405, so 6420; 200 % is exactly 7320. A row with own time 1 shows the best
    // badge that table and class can give, such as silver for H21B in table 12. A row with 99999
    // shows a class that earns its badge however slow the runner is.
    const std::vector<BadgeCase> cases = {
        // table 12, adult: gold 110 % (4026 -> 4080), silver 140 % (5124 -> 5160), bronze 150 % (5490 -> 5520)
        {12, "H21", 1, " G"}, {12, "H21", 4080, " G"}, {12, "H21", 4081, " S"}, {12, "H21", 5160, " S"},
        {12, "H21", 5161, " B"}, {12, "H21", 5200, " B"}, {12, "H21", 5520, " B"}, {12, "H21", 5521, "  "},
        {21, "H21", 4080, " G"},
        {12, "H21C", 1, " B"}, {12, "H21C", 4800, " B"}, {12, "H21C", 4801, "  "},  // 130 % 4758 -> 4800
        {12, "H21B", 1, " S"}, {12, "H21B", 4440, " S"}, {12, "H21B", 4441, " B"},  // 120 % 4392 -> 4440
        {12, "H21M", 4441, " B"}, {12, "H21BC", 1, " B"},
        {13, "H21", 1, " S"}, {13, "H21", 5160, " S"}, {13, "H21", 5520, " B"}, {22, "H21", 5521, "  "},
        {13, "H21C", 1, " B"}, {13, "H21B", 1, " S"},
        {14, "H21", 1, " B"}, {23, "H21", 4800, " B"}, {14, "H21", 4801, "  "},
        {11, "H21", 4440, " G"}, {11, "H21", 5160, " S"}, {11, "H21", 5520, " B"}, {11, "H21", 5521, "  "},
        {11, "H21A", 1, "  "}, {11, "HLÄTT", 1, "  "}, {11, "H21INS", 1, "  "}, {11, "H21C", 1, "  "},
        {12, "HLÄTT", 1, " G"},              // only table 11 knows the easy classes
        {99, "H21", 1, "  "}, {-1, "H21", 1, "  "},
        // no badge at all
        {12, "H21P", 1, "  "}, {12, "D08", 1, "  "}, {12, "N1", 1, "  "}, {12, "HN9", 1, "  "},
        {12, "HD10", 1, "  "},
        // youth, tables other than 11
        {12, "H16", 4080, "uM"}, {12, "H16", 4081, "uE"}, {12, "H16", 4440, "uE"}, {12, "H16", 4800, "uG"},
        {12, "H16", 5520, "uS"}, {12, "H16", 6420, "uB"}, {12, "H16", 7320, "uJ"}, {12, "H16", 7321, "  "},
        {13, "D14", 1, "uE"}, {13, "D14", 4441, "uS"}, {13, "D14", 7320, "uJ"},
        {14, "D12", 1, "uG"}, {14, "D12", 4081, "uS"}, {14, "D12", 4801, "uB"},
        {12, "H10", 1, "uB"}, {12, "H10", 5521, "uJ"}, {12, "H10", 7321, "  "},
        {12, "H1012", 1, "uB"},                             // 10 is tried before 12
        {12, "H12B", 99999, "uJ"}, {12, "D14L", 99999, "uJ"}, {12, "INSKOL", 99999, "uJ"},
        {12, "HU", 99999, "uJ"}, {12, "U2", 99999, "uJ"},
        {12, "H16B", 99999, "uB"}, {12, "D16L", 99999, "uB"},
        {99, "H16", 1, "uM"},
        // youth, table 11: 130 % 4800, 150 % 5520, 175 % 6420, 200 % 7320
        {11, "H16", 4800, "uM"}, {11, "H14", 5000, "uE"}, {11, "H12", 6420, "uG"}, {11, "H10", 7320, "uS"},
        {11, "H10", 7321, "  "}, {11, "H16A", 1, "  "}, {11, "H14B", 1, "  "}, {11, "U1", 1, "  "},
    };
    for (const auto& c : cases) {
        // The current badge passed in is two blanks, so a blank result means that no badge was won
        // or kept.
        EXPECT_EQ(DecideBadge(c.table, "  ", c.own, 3601, Ansi(c.klass)), c.badge)
            << "table " << c.table << ' ' << c.klass << ' ' << c.own;
    }
}

TEST(DecideBadge, AWinnerTimeOnAMinuteStaysAsItIs) {
    // 3600 s: gold 110 % = 3960 s exactly.
    EXPECT_EQ(DecideBadge(12, "  ", 3960, 3600, "H21"), " G");
    // 3960 s is 66 whole minutes and must not be rounded further. A limit computed even slightly
    // above it would go up to 4020 and make 3961 gold too.
    EXPECT_EQ(DecideBadge(12, "  ", 3961, 3600, "H21"), " S");
    // 61 s rounds to 120 s; 110 % = 132 s rounds up to 180 s.
    EXPECT_EQ(DecideBadge(12, "  ", 180, 61, "H21"), " G");
}

// Nothing is decided for table 0, an own time of 0 or less, a winner time of 0 or an open class;
// the current badge then comes back. It is returned as if a blank were added and the text cut to
// two characters: "G" becomes "G ", an empty text one blank, and " Gxx" becomes " G".
TEST(DecideBadge, KeepsTheCurrentBadgeWhenNoneIsDecided) {
    EXPECT_EQ(DecideBadge(0, "uG", 100, 3601, "H16"), "uG");
    EXPECT_EQ(DecideBadge(12, " S", 0, 3601, "H21"), " S");
    EXPECT_EQ(DecideBadge(12, " S", -5, 3601, "H21"), " S");
    EXPECT_EQ(DecideBadge(12, " S", 100, 0, "H21"), " S");
    EXPECT_EQ(DecideBadge(12, " B", 100, 3601, Ansi("ÖM")), " B");
    EXPECT_EQ(DecideBadge(12, "G", 100, 3601, Ansi("ÖM")), "G ");
    EXPECT_EQ(DecideBadge(12, "", 100, 3601, Ansi("ÖM")), " ");
    EXPECT_EQ(DecideBadge(12, " Gxx", 0, 3601, "H21"), " G");
}

TEST(DecideBadge, LongTimesDoNotOverflow) {
    // 110 % of 2000000000 is 2200000000, more than a signed 32-bit number holds. Wrapped to a
    // negative limit, it would cost the runner the gold.
    EXPECT_EQ(DecideBadge(12, "  ", 2000000000, 2000000000, "H21"), " G");
    // Here 110 % is about 2090000000, below the own time, and 140 % is about 2660000000, above it,
    // so silver is right.
    EXPECT_EQ(DecideBadge(12, "  ", 2147483647, 1900000000, "H21"), " S");
}

class FeeCategoryTest : public ::testing::Test {
protected:
    // Category 0 holds the totals and 1 to 5 the categories themselves. 3 and 4 are left unnamed
    // and so count as free, and 3 already has a fee of 30 that a new code will take over.
    void SetUp() override {
        std::memset(static_cast<void*>(&info), 0, sizeof info);
        std::memset(static_cast<void*>(&medl), 0, sizeof medl);
        info.Category[1].Name = "A";
        info.Category[1].medlavg = 100;
        info.Category[2].Name = "B";
        info.Category[2].medlavg = 50;
        info.Category[3].medlavg = 30;
        info.Category[5].Name = "ZZ";
        info.Category[5].medlavg = 10;
    }
    // Looks at one category and at the totals in row 0, since both must change with each member
    // added or removed.
    void Check(int c, int count, double sum, int total, double totalSum) {
        EXPECT_EQ(info.Category[c].Count, count) << "category " << c;
        EXPECT_DOUBLE_EQ(info.Category[c].sumavg, sum) << "category " << c;
        EXPECT_EQ(info.Category[0].Count, total);
        EXPECT_DOUBLE_EQ(info.Category[0].sumavg, totalSum);
    }
    InfoRec info;
    MedlRec medl;
};

// Codes are compared exactly: no blanks are trimmed and case matters, so neither "A " nor "a"
// finds A. An empty code equals an empty name and therefore finds the first unnamed category.
TEST_F(FeeCategoryTest, FindsAndFreesByExactName) {
    medl.avgkod = "B";
    EXPECT_EQ(FindFeeCategory(info, medl), 2);
    medl.avgkod = "ZZ";
    EXPECT_EQ(FindFeeCategory(info, medl), 5);
    medl.avgkod = "Z";
    EXPECT_EQ(FindFeeCategory(info, medl), 0);
    medl.avgkod = "A ";
    EXPECT_EQ(FindFeeCategory(info, medl), 0);
    medl.avgkod = "a";
    EXPECT_EQ(FindFeeCategory(info, medl), 0);
    medl.avgkod = "";
    EXPECT_EQ(FindFeeCategory(info, medl), 3);  // the first unnamed category
    EXPECT_EQ(FreeFeeCategory(info), 3);
    info.Category[3].Name = "C";
    info.Category[4].Name = "D";
    // The two searches report failure differently: -1 for no free category, 0 for a code not
    // found. As 0 is also the row of the totals, a caller must test for it before using the result
    // as a category.
    EXPECT_EQ(FreeFeeCategory(info), -1);
    EXPECT_EQ(FindFeeCategory(info, medl), 0);
}

TEST_F(FeeCategoryTest, CountsMembersInAndOut) {
    medl.avgkod = "A";
    AddToFeeCategory(info, medl);
    AddToFeeCategory(info, medl);
    Check(1, 2, 200, 2, 200);
    medl.avgkod = "B";
    AddToFeeCategory(info, medl);
    // One member at 50 joins the two at 100, so the totals become 3 members and 250. Removing
    // takes the same fee off again.
    Check(2, 1, 50, 3, 250);
    RemoveFromFeeCategory(info, medl);
    Check(2, 0, 0, 2, 200);
    medl.avgkod = "A";
    RemoveFromFeeCategory(info, medl);
    Check(1, 1, 100, 1, 100);
}

TEST_F(FeeCategoryTest, AnUnknownCodeOpensTheFirstFreeCategoryUnderItsCode) {
    medl.avgkod = "XY";
    AddToFeeCategory(info, medl);
    // No category is called XY, so the first free one takes that name and the member keeps the
    // code. The next call finds it by name, which is why category 4 stays free.
    EXPECT_EQ(info.Category[3].Name.view(), "XY");
    EXPECT_EQ(medl.avgkod.view(), "XY");
    Check(3, 1, 30, 1, 30);
    EXPECT_EQ(FindFeeCategory(info, medl), 3);
    AddToFeeCategory(info, medl);
    Check(3, 2, 60, 2, 60);
    EXPECT_TRUE(info.Category[4].Name.empty());
}

// The fifth keeps its own name and fee here: the member with code QQ is counted at 10 under ZZ.
TEST_F(FeeCategoryTest, WithAllNamedAnUnknownCodeCountsInTheFifth) {
    info.Category[3].Name = "C";
    info.Category[4].Name = "D";
    medl.avgkod = "QQ";
    AddToFeeCategory(info, medl);
    Check(5, 1, 10, 1, 10);
    EXPECT_EQ(info.Category[5].Name.view(), "ZZ");
    EXPECT_EQ(medl.avgkod.view(), "QQ");
    RemoveFromFeeCategory(info, medl);
    Check(5, 0, 0, 0, 0);
    RemoveFromFeeCategory(info, medl);  // removing an unknown code also falls on the fifth
    // Counts have no floor at 0, so one removal too many leaves -1 and -10 in both rows.
    Check(5, -1, -10, -1, -10);
}

// When a count is held at its limit, the sum must stand still too, or it would no longer equal
// count times fee. The first call reaches 32767 and 3276700; the second changes neither.
TEST_F(FeeCategoryTest, CountsHoldAtTheLimitsOfTheirType) {
    info.Category[1].Count = 32766;
    info.Category[1].sumavg = 32766 * 100.0;
    info.Category[0].Count = 32766;
    info.Category[0].sumavg = 32766 * 100.0;
    medl.avgkod = "A";
    AddToFeeCategory(info, medl);
    Check(1, 32767, 3276700, 32767, 3276700);
    AddToFeeCategory(info, medl);
    Check(1, 32767, 3276700, 32767, 3276700);

    info.Category[2].Count = -32768;
    info.Category[2].sumavg = -32768 * 50.0;
    medl.avgkod = "B";
    RemoveFromFeeCategory(info, medl);
    EXPECT_EQ(info.Category[2].Count, -32768);
    // Each row is held on its own: category 2 can go no lower, yet the total still drops from
    // 32767 to 32766.
    EXPECT_EQ(info.Category[0].Count, 32766);
}

struct SplitCase {
    const char* text;  // UTF-8
    bool shortDate;
    const char* day;
    const char* date;
};

TEST(SplitDayDate, WeekdayAndDate) {
    // The weekday ends at the first blank and keeps at most 7 characters; the date keeps at most
    // 10. A text without a blank is taken as a date, even "Lördag". The short form drops the first
    // two characters of the date, so 2025-04-07 becomes 25-04-07.
    const std::vector<SplitCase> cases = {
        {"Måndag  2025-04-07", false, "Måndag", "2025-04-07"},
        {"Måndag  2025-04-07", true, "Måndag", "25-04-07"},
        {"Torsdag 2025-04-10", false, "Torsdag", "2025-04-10"},
        {"Torsdag 2025-04-10", true, "Torsdag", "25-04-10"},
        {"2025-04-07", false, "", "2025-04-07"},
        {"2025-04-07", true, "", "25-04-07"},
        {"", false, "", ""},
        {"", true, "", ""},
        {"Lördag", false, "", "Lördag"},
        {"Fre 2025-04-11xyz", false, "Fre", "2025-04-11"},
        {"Söndag    ", false, "Söndag", " "},
        {"Långlångdag 25-01-01", false, "Långlån", "25-01-"},  // the text holds 18 characters
        {" 2025-01-01", false, "", "2025-01-01"},
    };
    for (const auto& c : cases) {
        // Both start with other text, so a result that should be empty must really have been
        // written.
        std::string day = "x", date = "y";
        SplitDayDate(c.shortDate, Ansi(c.text), day, date);
        EXPECT_EQ(day, Ansi(c.day)) << c.text;
        EXPECT_EQ(date, Ansi(c.date)) << c.text;
    }
}
} // namespace

// Two digits up to those of the current year belong to its century, higher ones to the century
// before. In 2025, 25 gives 2025 and 26 gives 1926.
TEST(BirthYearWindow, TwoDigitsUpToTheCurrentYearAreThisCentury) {
    struct Case {
        int yy, current, year;
    } const cases[] = {
        {0, 2025, 2000},  // 00 is a year, not "none"
        {25, 2025, 2025}, {26, 2025, 1926}, {99, 2025, 1999}, {81, 2031, 1981}, {0, 2000, 2000}, {1, 2000, 1901},
    };
    for (const Case& c : cases) EXPECT_EQ(BirthYearInWindow(c.yy, c.current), c.year) << c.yy << " in " << c.current;
    EXPECT_EQ(PersnrBirthYear("050612-1234", 2025), 2005);
    EXPECT_EQ(PersnrBirthYear("810203-1234", 2025), 1981);
    // The number must begin with two digits; a blank, letter or sign in either place gives -1,
    // which can't be mistaken for a year.
    for (const char* bad : {"", "8", "x10203", " 81020", "-1"}) EXPECT_EQ(PersnrBirthYear(bad, 2025), -1) << bad;
    // Born in 2000 a runner is 25, not 125; born this year, 0.
    std::string msg;
    CheckClassAge(2025, PersnrBirthYear("000101-0000", 2025), "H21", msg);
    EXPECT_EQ(msg, "");
    // Born in 2025 the runner is 0 years old. H10 does name an age group, so the check gets as far
    // as the limit of six years.
    CheckClassAge(2025, PersnrBirthYear("250101-0000", 2025), "H10", msg);
    EXPECT_EQ(msg, kUnderSix);
}

// Records run from 1 to Size. Raise tells whether the record lies inside that range, not whether
// the badge rose: bronze after silver returns true and leaves silver in place.
TEST(BestBadgeTable, KeepsTheHighestCodeAndRefusesRecordsOutsideIt) {
    BestBadgeTable best;
    best.Clear();
    EXPECT_TRUE(best.Raise(1, bcSilver));
    EXPECT_TRUE(best.Raise(1, bcBronze));
    EXPECT_EQ(best.Best(1), bcSilver);
    EXPECT_TRUE(best.Raise(BestBadgeTable::Size, bcYouthMaster));
    EXPECT_EQ(best.Best(BestBadgeTable::Size), bcYouthMaster);
    for (const std::int32_t rec : {0, -1, BestBadgeTable::Size + 1, 32767}) {
        EXPECT_FALSE(best.Raise(rec, bcGold)) << rec;
        // Best gives 0 outside the range, the same as for a record without a badge, so only Raise
        // tells the two apart.
        EXPECT_EQ(best.Best(rec), 0) << rec;
    }
    // A damaged code hides no badge that was won.
    EXPECT_TRUE(best.Raise(7, bcGold));
    // 200 is greater than the code for gold, so a plain comparison would let it win. The call
    // still returns true, because the record itself is in range.
    EXPECT_TRUE(best.Raise(7, 200));
    EXPECT_EQ(best.Best(7), bcGold);
    best.Clear();
    EXPECT_EQ(best.Best(1), 0);
}
