/*
 * Keeps the current moment as one fixed-layout text, cuts report and file-name texts out of it by
 * position, and converts durations to text and back. NowText takes one clock reading and fills
 * NowString and NowSeconds; DateTimeText slices whatever NowString last held, while SecondsOfDay
 * and the stopwatches refresh it as a side effect. The stopwatches are a stack of start seconds,
 * so starts and readings must pair up in nested order. This state is global and has no lock, so it
 * belongs to one thread.
 */
#include "base/datetext.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "base/clock.h"
#include "base/text.h"

CountedStr<29> NowString{};
std::int32_t NowSeconds = 0;
std::int32_t StopwatchStack[StopwatchMaxDepth + 1] = {};
std::int32_t StopwatchDepth = 0;

namespace {

// Bounds both the text TimeText returns and the input ParseTimeText looks at, which also keeps the
// digit groups small enough for 64-bit arithmetic.
constexpr std::size_t TimeTextMax = 10;

std::string Cut(std::string s, std::size_t max) {
    if (s.size() > max) s.resize(max);
    return s;
}

// Positions first..last (1-based) of NowString; what lies past its end is missing.
std::string Piece(std::size_t first, std::size_t last) {
    const std::string_view s = NowString.view();
    if (first > s.size()) return {};
    return std::string(s.substr(first - 1, std::min(last, s.size()) - first + 1));
}

// Leading zeros are fine, so "04" gives 4; a missing piece leaves v at 0.
int PieceNumber(std::size_t first, std::size_t last) {
    const std::string p = Piece(first, last);
    int v = 0;
    std::from_chars(p.data(), p.data() + p.size(), v);
    return v;
}

std::string YearMonth(int year, int month) { return ZeroPadInt(year, 4) + "-" + ZeroPadInt(month, 2); }

// Runs at program start, so the texts are valid before anyone asks.
const bool kNowAtStart = (NowText(), true);

} // namespace

std::string WeekdayName(int n) {
    if (n < 0 || n > 13) n = 0;
    return std::string(WeekdayNames[n]);
}

void CurrentDate(int& year, int& month, int& day, int& weekday) {
    const ClockReading r = ClockNow();
    year = r.year;
    month = r.month;
    day = r.day;
    weekday = r.weekday;
}

// Takes its own reading, so a date from CurrentDate and a time from here can lie on either side of
// midnight; NowText gives a matched pair.
void CurrentTime(int& hour, int& minute, int& second, int& hundredths) {
    const ClockReading r = ClockNow();
    hour = r.hour;
    minute = r.minute;
    second = r.second;
    hundredths = r.millisecond / 10;
}

std::int32_t NowText() {
    // One reading for both, so a text made at midnight is never a day off.
    const ClockReading r = ClockNow();
    // The blank padding to 8 characters puts the year at position 9 whatever the weekday, and the
    // positions in DateTimeText rely on that.
    std::string s = WeekdayName(r.weekday);
    s += ZeroPadInt(r.year, 4) + "-" + ZeroPadInt(r.month, 2) + "-" + ZeroPadInt(r.day, 2) + " ";
    s += ZeroPadInt(r.hour, 2) + ":" + ZeroPadInt(r.minute, 2) + ":" + ZeroPadInt(r.second, 2);
    NowString = s;
    // 19:20:05 gives 68400 + 1200 + 5 = 69605.
    NowSeconds = r.hour * 3600 + r.minute * 60 + r.second;
    (void)kNowAtStart;
    return NowSeconds;
}

std::int32_t SecondsOfDay() {
    NowText();
    return NowSeconds;
}

void DateTimeText(int selector, std::string& dest) {
    switch (selector) {
        case 12: dest = Piece(9, 15); break;
        case 13: dest = Piece(11, 12) + Piece(14, 15) + Piece(17, 18); break;
        case 14: dest = NowString.str(); break;
        case 17: dest = Piece(1, 8) + Piece(11, 12) + Piece(14, 15) + Piece(17, 18); break;
        case 18: dest = Piece(9, 13) + "00"; break;
        case 19: dest = Piece(9, 18); break;
        case 20: dest = Piece(20, 21); break;
        case 21: dest = Piece(9, 27); break;
        case 22: dest = Piece(1, 8); break;
        // January has to step back a year: 2031-01 gives 2030-12, while 2031-04 gives 2031-03.
        case 23: {
            const int year = PieceNumber(9, 12);
            const int month = PieceNumber(14, 15);
            dest = month == 1 ? YearMonth(year - 1, 12) : YearMonth(year, month - 1);
            break;
        }
        case 24: dest = ZeroPadInt(PieceNumber(9, 12) - 1, 4) + "-00"; break;
        default: break;
    }
}

std::string DateTimeText(int selector) {
    std::string text;
    DateTimeText(selector, text);
    return text;
}

std::string TimeText(int format, std::int32_t seconds) {
    // 64 bits: the most negative value has no positive 32-bit twin.
    std::int64_t v = seconds;
    const bool minus = v < 0;
    if (minus) v = -v;
    std::int64_t m = v / 60;
    const std::int64_t s = v % 60;
    // At 3000 minutes the single wrap leaves 1560, shown as 26:00 by format 1, while the full wrap
    // leaves 120, shown as 02:00 by format 6.
    const std::int64_t once = m >= 1440 ? m - 1440 : m;
    const std::int64_t fully = m % 1440;

    auto minSec = [&](int width, bool always) {
        std::string t = ZeroPadInt(m, width);
        if (always || s != 0) t += ":" + ZeroPadInt(s, 2);
        return t;
    };
    auto hm = [](std::int64_t mm) { return ZeroPadInt(mm / 60, 2) + ":" + ZeroPadInt(mm % 60, 2); };

    std::string t;
    switch (format) {
        case 1: t = hm(once); break;
        case 2: t = minSec(6, false); break;
        case 3: t = minSec(4, false); break;
        case 4: t = minSec(3, false); break;
        case 6:
            t = hm(fully);
            if (s != 0) t += ":" + ZeroPadInt(s, 2);
            break;
        case 7: t = minSec(6, true); break;
        case 8: t = minSec(4, true); break;
        case 9: t = minSec(3, true); break;
        case 11: t = hm(fully) + ":" + ZeroPadInt(s, 2); break;
        case 15: t = ZeroPadReal2(static_cast<double>(once) / 60.0, 4); break;
        case 16: t = ZeroPadReal2(static_cast<double>(once) / 60.0, 5); break;
        default: break;
    }
    // The sign replaces the first padding digit, so the width stays: -3725 in format 4 is built as
    // 062:05 and becomes -62:05.
    if (minus && !t.empty()) t[0] = '-';
    return Cut(std::move(t), TimeTextMax);
}

std::int32_t ParseTimeText(int format, std::string_view text) {
    text = text.substr(0, std::min(text.size(), TimeTextMax));
    if (text.empty()) return 0;
    std::size_t i = 0;
    while (i < text.size() && (text[i] < '0' || text[i] > '9')) ++i;
    std::int64_t group[3] = {0, 0, 0};
    for (int g = 0; g < 3 && i < text.size(); ++g) {
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // Ten digits at most: this never overflows 64 bits.
            group[g] = group[g] * 10 + (text[i] - '0');
            ++i;
        }
        if (i < text.size()) ++i;  // the separator
    }
    const std::int64_t a = group[0], b = group[1], c = group[2];
    std::int64_t r = 0;
    switch (format) {
        case 1: r = a * 3600 + b * 60; break;
        case 3:
        case 4: r = a * 60 + b; break;
        case 6: r = a * 3600 + b * 60 + c; break;
        // Hundredths of an hour become whole minutes, rounded down: 12,75 gives 45 minutes and
        // 45900 seconds in all, and a fraction of 33 gives 19 minutes.
        case 15: r = a * 3600 + ((b * 6) / 10) * 60; break;
        default: break;
    }
    if (text[0] == '-') r = -r;
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::clamp(r, lo, hi));
}

std::int32_t StartStopwatch() {
    if (StopwatchDepth < StopwatchMaxDepth) ++StopwatchDepth;
    StopwatchStack[StopwatchDepth] = SecondsOfDay();
    return StopwatchDepth;
}

std::string StopwatchText(int format) {
    // With nothing running this is entry 0, which starts never write, so the result is the time
    // since midnight.
    const int depth = std::clamp<std::int32_t>(StopwatchDepth, 0, StopwatchMaxDepth);
    // Started at 86390 and read at 10, the difference is -86380, and one added day makes it 20
    // seconds.
    std::int32_t diff = SecondsOfDay() - StopwatchStack[depth];
    while (diff < 0) diff += 86400;
    if (StopwatchDepth > 0) --StopwatchDepth;
    return Cut(TimeText(format, diff), TimeTextMax);
}
