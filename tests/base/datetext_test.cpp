/*
 * Checks the date, time and stopwatch texts against fixed clock readings. NowText takes one
 * reading and stores it, DateTimeText cuts its texts from that stored moment, and the stopwatch
 * functions take new readings and keep start times in a stack. TimeText and ParseTimeText need no
 * clock and are checked with tables. The clock, the stored moment and the stopwatch depth are
 * global, which is why the fixture resets clock and depth around each of its tests.
 */
#include "base/datetext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/clock.h"
#include "base/codepage.h"

namespace {

ClockReading At(int y, int mo, int d, int h, int mi, int s, int weekday) {
    return ClockReading{y, mo, d, h, mi, s, 0, weekday};
}

// A fixed clock the test moves by hand.
class DateText : public ::testing::Test {
protected:
    void SetUp() override {
        // Returns now as it stands at each call, so assigning now moves the clock. The lambda
        // holds this and must be taken out in TearDown before the fixture is gone.
        SetClock([this] { return now; });
        StopwatchDepth = 0;
    }
    void TearDown() override {
        SetClock({});
        StopwatchDepth = 0;
    }
    // Moves the clock and refreshes the stored moment; assigning now alone leaves the texts as
    // they were.
    void Set(const ClockReading& r) {
        now = r;
        NowText();
    }
    ClockReading now = At(2031, 4, 2, 19, 20, 5, 3);
};

} // namespace

// Names come padded to eight characters. The number counts modulo 7, so 13 is 6, Saturday, but -1
// gives Sunday and not Saturday.
TEST(Weekdays, SundayAtBothEndsAndOutOfRange) {
    EXPECT_EQ(WeekdayName(0), Ansi("Söndag  "));
    EXPECT_EQ(WeekdayName(7), Ansi("Söndag  "));
    EXPECT_EQ(WeekdayName(14), WeekdayName(0));
    EXPECT_EQ(WeekdayName(-1), WeekdayName(0));
    EXPECT_EQ(WeekdayName(1), Ansi("Måndag  "));
    EXPECT_EQ(WeekdayName(4), "Torsdag ");
    EXPECT_EQ(WeekdayName(13), Ansi("Lördag  "));
    for (int n = 0; n < 14; ++n) EXPECT_EQ(WeekdayName(n).size(), 8u) << n;
}

TEST_F(DateText, SelectorsCutTheMomentApart) {
    Set(now);
    EXPECT_EQ(NowString.str(), "Onsdag  2031-04-02 19:20:05");
    EXPECT_EQ(NowSeconds, 19 * 3600 + 20 * 60 + 5);
    struct Case {
        int selector;
        std::string text;
    };
    const Case cases[] = {
        {12, "2031-04"},
        {13, "310402"},
        {14, "Onsdag  2031-04-02 19:20:05"},
        {17, "Onsdag  310402"},
        {18, "2031-00"},
        {19, "2031-04-02"},
        {20, "19"},
        {21, "2031-04-02 19:20:05"},
        {22, "Onsdag  "},
        {23, "2031-03"},
        {24, "2030-00"},
    };
    for (const auto& c : cases) EXPECT_EQ(DateTimeText(c.selector), c.text) << c.selector;

    std::string dest = "orörd";
    // Selectors 15 and 0 have no date text, and the form with a destination then leaves it
    // untouched.
    DateTimeText(15, dest);
    EXPECT_EQ(dest, "orörd");
    DateTimeText(0, dest);
    EXPECT_EQ(dest, "orörd");
}

TEST_F(DateText, PreviousMonthAndYearAcrossNewYear) {
    // Month 1 steps back to 12 of the year before, not to month 0.
    Set(At(2032, 1, 15, 8, 0, 0, 4));
    EXPECT_EQ(DateTimeText(23), "2031-12");
    EXPECT_EQ(DateTimeText(24), "2031-00");
}

TEST_F(DateText, TextsKeepTheMomentOfTheLastNowText) {
    Set(now);
    now = At(2031, 4, 3, 0, 0, 1, 4);
    EXPECT_EQ(DateTimeText(19), "2031-04-02");  // not refreshed
    NowText();
    EXPECT_EQ(DateTimeText(14), "Torsdag 2031-04-03 00:00:01");
}

TEST_F(DateText, DateAndTimeFromOneReading) {
    // A clock that passes midnight between two readings: the second reading
    // must not be used, or the text would read "Onsdag 2031-04-02 00:00:00".
    int readings = 0;
    SetClock([&readings] {
        ++readings;
        return readings == 1 ? At(2031, 4, 2, 23, 59, 59, 3) : At(2031, 4, 3, 0, 0, 0, 4);
    });
    NowText();
    EXPECT_EQ(NowString.str(), "Onsdag  2031-04-02 23:59:59");
    EXPECT_EQ(NowSeconds, 86399);
    EXPECT_EQ(readings, 1);
}

TEST(TimeTexts, Formats) {
    struct Case {
        int format;
        std::int32_t seconds;
        std::string text;
    };
    // Format 4 writes minutes in three places and drops zero seconds, so 120 is 002, while 9 keeps
    // them. Wrapping once takes off a single day: 259200 - 86400 is 172800, or 48:00. Format 6
    // wraps fully: 200000 % 86400 is 27200, or 07:33:20. The 32-bit minimum has no positive
    // counterpart in 32 bits, so its magnitude needs a wider or unsigned type.
    const Case cases[] = {
        {4, 125, "002:05"},
        {4, 120, "002"},
        {9, 120, "002:00"},
        {2, 125, "000002:05"},
        {2, 120, "000002"},
        {3, 125, "0002:05"},
        {7, 120, "000002:00"},
        {8, 5, "0000:05"},
        {3, -90, "-001:30"},
        {4, -65, "-01:05"},
        {1, 90000, "01:00"},      // 25 hours, wrapped once
        {1, 3 * 86400, "48:00"},  // wrapped once only
        {1, 0, "00:00"},
        {1, 8 * 3600 + 5 * 60 + 59, "08:05"},
        {6, 200000, "07:33:20"},
        {6, 3 * 86400 + 3600, "01:00"},  // wrapped fully
        {11, 3 * 86400 + 3600, "01:00:00"},
        {11, 59, "00:00:59"},
        {15, 5400, "1.50"},
        {16, 5400, "01.50"},
        {15, 90000, "1.00"},
        {15, 36000, "10.00"},
        // A number wider than its width keeps its digits; the text is cut to 10.
        {4, 60 * 1234 + 7, "1234:07"},
        {2, std::numeric_limits<std::int32_t>::max(), "35791394:0"},
        // The minus takes the place of the first character, whatever it is.
        {9, std::numeric_limits<std::int32_t>::min(), "-5791394:0"},
        {0, 100, ""}, {5, 100, ""}, {10, 100, ""}, {12, 100, ""}, {13, 100, ""},
        {14, 100, ""}, {17, 100, ""}, {-1, 100, ""}, {12, -100, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeText(c.format, c.seconds), c.text) << c.format << " " << c.seconds;
}

TEST(TimeTexts, Parse) {
    struct Case {
        int format;
        std::string text;
        std::int32_t seconds;
    };
    // In format 4 the groups are minutes and seconds, 12 * 60 + 34 = 754. In format 15 the part
    // after the point is hundredths of an hour, so 2.05 is 7200 + 180. 35791394:7 reaches the
    // 32-bit maximum exactly, whereas 99999999:0 goes past it and is held there.
    const Case cases[] = {
        {4, "12:34", 754},
        {4, "-1.05", -65},
        {4, "7", 420},
        {4, "", 0},
        {4, "  abc", 0},
        {4, " 12:34", 754},
        {3, "12:34", 754},
        {4, "12::34", 720},  // an empty second group
        {1, "08:05", 8 * 3600 + 5 * 60},
        {6, "1:02:03", 3723},
        {6, "1:02:03:04", 3723},  // a fourth group is not read
        {15, "1.50", 5400},
        {15, "2.05", 7200 + 3 * 60},
        {2, "12:34", 0},
        {9, "12:34", 0},
        // Only ten characters count.
        {4, "0000000001:30", 60},
        // Large groups saturate instead of wrapping.
        {1, "9999999999", std::numeric_limits<std::int32_t>::max()},
        {6, "-9999999999", std::numeric_limits<std::int32_t>::min()},
        {4, "99999999:0", 2147483647},
        {4, "35791394:7", 2147483647},
        {4, "35791394:0", 2147483640},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseTimeText(c.format, c.text), c.seconds) << c.format << " " << c.text;
}

TEST(TimeTexts, FormatFourRoundTrips) {
    // The minus replaces the first digit, so the negative values stay below 100 minutes: -3600 is
    // 060, written -60, and reads back whole.
    for (std::int32_t s : {0, 1, 59, 60, 61, 3599, 3600, 59999, -61, -3600}) {
        EXPECT_EQ(ParseTimeText(4, TimeText(4, s)), s) << s;
    }
}

TEST_F(DateText, StopwatchAcrossMidnight) {
    now = At(2031, 4, 2, 23, 59, 50, 3);
    EXPECT_EQ(StartStopwatch(), 1);
    now = At(2031, 4, 3, 0, 0, 10, 4);
    // The difference 10 - 86390 is negative, so a day is added: -86380 + 86400 = 20 seconds.
    EXPECT_EQ(StopwatchText(4), "000:20");
    EXPECT_EQ(StopwatchDepth, 0);
    // Reading refreshes the moment.
    EXPECT_EQ(DateTimeText(19), "2031-04-03");
}

TEST_F(DateText, StopwatchesNest) {
    now = At(2031, 4, 2, 10, 0, 0, 3);
    StartStopwatch();
    now = At(2031, 4, 2, 10, 1, 0, 3);
    EXPECT_EQ(StartStopwatch(), 2);
    now = At(2031, 4, 2, 10, 1, 30, 3);
    EXPECT_EQ(StopwatchText(4), "000:30");  // the inner one
    EXPECT_EQ(StopwatchText(4), "001:30");  // the outer one
    EXPECT_EQ(StopwatchDepth, 0);
}

TEST_F(DateText, TwentySixStartsOverwriteTheTop) {
    for (int k = 0; k < 26; ++k) {
        now = At(2031, 4, 2, 10, 0, k, 3);
        // Starts fill entries 1 to 25. The start at k = 24 fills entry 25 and the one at k = 25
        // replaces it, leaving entry 24 at second 23.
        EXPECT_EQ(StartStopwatch(), std::min(k + 1, 25));
    }
    EXPECT_EQ(StopwatchDepth, 25);
    EXPECT_EQ(StopwatchStack[25], 10 * 3600 + 25);
    EXPECT_EQ(StopwatchStack[24], 10 * 3600 + 23);

    // A stop with none running reads entry 0 and stays at depth 0.
    StopwatchDepth = 0;
    StopwatchStack[0] = 10 * 3600;
    now = At(2031, 4, 2, 10, 0, 9, 3);
    EXPECT_EQ(StopwatchText(9), "000:09");
    EXPECT_EQ(StopwatchDepth, 0);
}
