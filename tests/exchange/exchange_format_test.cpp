// The exchange lines on their own: fitting texts to a format without
// quoting, the number forms and the giro tokens.
#include "exchange/exchange_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "base/codepage.h"
#include "base/ixport.h"
#include "club/defaults.h"

namespace {

TEST(ExchangeFormat, TextsAreFittedToAFormatWithoutQuoting) {
    struct Case {
        const char* in;
        bool url;
        const char* out;
        bool changed;
    };
    const Case cases[] = {
        {"Storgatan 1", false, "Storgatan 1", false},
        {"Box 12, Skogsv\xe4gen", false, "Box 12  Skogsv\xe4gen", true},
        {",,", false, "  ", true},
        {"rad\r\nny", false, "rad  ny", true},   // a line end would split the record
        {"slut\x1a", false, "slut ", true},      // Ctrl-Z ends the reading of a file
        {"\xff\xe5\xe4\xf6", false, "\xff\xe5\xe4\xf6", false},
        {"https://x.se/a?id=5,6", true, "https://x.se/a?id=5%2C6", true},
        {"https://x.se/a b", true, "https://x.se/a b", false},
    };
    for (const Case& c : cases) {
        bool changed = !c.changed;
        const std::string got = c.url ? FitExchangeUrl(c.in, changed) : FitExchangeText(c.in, changed);
        EXPECT_EQ(got, c.out) << c.in;
        EXPECT_EQ(changed, c.changed) << c.in;
    }
}

TEST(ExchangeFormat, ALineThatWouldReadAsATagOrACommentGetsALeadingBlank) {
    struct Case {
        const char* first;
        const char* second;
        bool trailing;
        const char* line;
        int changed;
    };
    const Case cases[] = {
        {"*** OBS", "x", false, " *** OBS,x", 1},
        {"*Inst, \xe4llt", "x", false, " *Inst  \xe4llt,x", 1},  // one field, counted once
        {";slut", "", true, " ;slut,,", 1},
        {"", "*b", false, ",*b", 0},                           // a later field cannot start a line
        {"a*", "b,c", true, "a*,b c,", 1},
    };
    for (const Case& c : cases) {
        int changed = 0;
        ExchangeLineBuilder b(changed);
        b.Text(c.first).Text(c.second);
        EXPECT_EQ(b.Line(c.trailing), c.line) << c.first;
        EXPECT_EQ(changed, c.changed) << c.first;
    }
    // What the channel's reader gives back of such a line: the blank stays,
    // the rest of the field is intact.
    EXPECT_EQ(GetIxportField(" *** OBS,x", ',', 1), " *** OBS");
}

TEST(ExchangeFormat, NumbersUseAPointAndNoPadding) {
    EXPECT_EQ(ExchangeAmount(120.0), "120.00");
    EXPECT_EQ(ExchangeAmount(-5.5), "-5.50");
    EXPECT_EQ(ExchangeAmount(0.0), "0.00");
    EXPECT_EQ(ExchangeAmount(-0.001), "0.00");
    EXPECT_EQ(ExchangeAmount(0.125), "0.12");  // ties to the even neighbour
    EXPECT_EQ(ExchangeInt(-12), "-12");
    EXPECT_EQ(ExchangeInt(0), "0");
    struct Case { std::int32_t hundredths; const char* text; };
    for (const Case c : {Case{12345, "123.45"}, Case{5, "0.05"}, Case{-550, "-5.50"}, Case{-5, "-0.05"},
                         Case{INT32_MAX, "21474836.47"}, Case{INT32_MIN, "-21474836.48"}})
        EXPECT_EQ(ExchangeHundredths(c.hundredths), c.text) << c.hundredths;
}

TEST(ExchangeFormat, GiroModeTokens) {
    const char* const tokens[] = {"PL", "PN", "PG", "BN", "BG", "PL"};
    for (int mode = 0; mode <= 5; ++mode) EXPECT_EQ(GiroModeToken(mode), tokens[mode]) << mode;
    EXPECT_EQ(GiroModeToken(255), "PL");  // a damaged byte reads as what the reader makes of it
}

TEST(ExchangeFormat, AMemberWithoutNumbersGivesEmptyFieldsAndAClubWithoutGiroTextGivesPoints) {
    MedlRec m;
    NewMedlRec(m);
    m.lastname = "Lindqvist";
    m.firstname = "Per-Olof";
    int changed = 0;
    EXPECT_EQ(PersonLine(m, changed), "9999,Lindqvist,Per-Olof,,,,,,,ZZ,,,,,,,,,");
    EXPECT_EQ(changed, 0);

    auto info = std::make_unique<InfoRec>();
    NewInfoRec(*info);
    const auto lines = BasLines(*info, changed);
    EXPECT_EQ(lines[0], ",,,PL,,0.00,,0.00,,0.00,,0.00,ZZ,0.00,120.00,35.00,80.00,0");
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(lines[i], ",,,,") << i;
    for (int i = 5; i < BasLineCount; ++i) EXPECT_EQ(lines[i], ".") << i;
    EXPECT_EQ(changed, 0);
}

TEST(ExchangeFormat, EntryLinesCarryTheBadgeTextWithItsBlank) {
    persanmRec e;
    std::memset(static_cast<void*>(&e), 0, sizeof e);
    e.klass = "H21";
    e.avgflag = 1;
    e.logi[2] = true;
    e.mark = 1;
    e.avgift = 120.0;
    int changed = 0;
    EXPECT_EQ(MedlAnmLine(e, "Kalle", "Ek", changed), "Kalle,Ek,H21,1,0,0,1,0,0,0,0,0,0, B,0,120.00,0.00");
    e.mark = 200;  // a damaged code is no badge
    e.logi[2].byte = 7;  // any non-zero mark is a mark
    EXPECT_EQ(MedlAnmLine(e, ";x", "Ek", changed), " ;x,Ek,H21,1,0,0,1,0,0,0,0,0,0,  ,0,120.00,0.00");
    EXPECT_EQ(changed, 1);
}

} // namespace
