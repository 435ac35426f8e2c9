/*
 * Turns date text into calendar dates and back around one run of the date picker. PickDate seeds a
 * DatePickModel with the old text and the clock's day, lets the installed view set the picked
 * date, and writes both strings only after OK. PresetDate fills gaps from today so that the
 * calendar has a date to open on, while ReadDateText rejects text that does not start with a
 * whole, existing date.
 */
#include "registers/date_dialog.h"

#include <algorithm>
#include <charconv>

#include "base/clock.h"
#include "base/datetext.h"
#include "base/text.h"
#include "registers/dialog_views.h"

namespace {
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A whole number of characters first..first+count-1 (1-based), as a whole;
// false when the piece is empty or is no number.
bool ReadPart(std::string_view text, std::size_t first, std::size_t count, int& value) {
    if (text.size() < first) return false;
    std::string_view piece = text.substr(first - 1, count);
    std::size_t b = 0;
    while (b < piece.size() && piece[b] == ' ') ++b;  // a whole number may start with blanks
    piece.remove_prefix(b);
    // from_chars accepts a minus sign but no plus, so a plus is taken off first.
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty()) return false;
    int v = 0;
    const auto r = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    if (r.ec != std::errc() || r.ptr != piece.data() + piece.size()) return false;
    value = v;
    return true;
}

std::string Cut20(std::string s) {
    if (s.size() > 20) s.resize(20);
    return s;
}
} // namespace

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

int WeekdayOf(const CalendarDate& d) {
    // Sakamoto's rule: 0 Sunday .. 6 Saturday.
    static const int t[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    int y = d.year;
    // January and February count with the year before, which puts the leap day last. 2024-02-29
    // uses y = 2023: 2023 + 505 - 20 + 5 + 3 + 29 = 2545, and 2545 % 7 = 4, Thursday.
    if (d.month < 3) --y;
    const int w = (y + y / 4 - y / 100 + y / 400 + t[(d.month - 1) % 12] + d.day) % 7;
    return w == 0 ? 7 : w;
}

CalendarDate PresetDate(std::string_view preset, const CalendarDate& today) {
    // Zero stands for "not read", and ReadPart leaves it so on failure. With today 2026-01-31,
    // "2026-04-00" takes day 31 and ends as 2026-04-30.
    int year = 0, month = 0, day = 0;
    if (ReadPart(preset, 1, 4, year) && year != 0)
        if (ReadPart(preset, 6, 2, month) && month != 0) ReadPart(preset, 9, 2, day);
    if (year == 0) year = today.year;
    if (month == 0) month = today.month;
    if (day == 0) day = today.day;
    // Must precede the clamp: a month outside 1..12 has 0 days, and std::clamp needs its upper
    // bound not below its lower.
    if (year < 1 || year > 9999 || month < 1 || month > 12) return today;
    return {year, month, std::clamp(day, 1, DaysInMonth(year, month))};
}

DatePickModel::DatePickModel(std::string_view preset, const CalendarDate& today)
    : shown_(preset.empty() ? today : PresetDate(preset, today)) {
    if (preset.size() > 10) suffix_ = std::string(preset.substr(10));
    picked = shown_;
}

std::string DatePickModel::DateText(const CalendarDate& d) const {
    std::string t = ZeroPadInt(d.year, 4) + "-" + ZeroPadInt(d.month, 2) + "-" + ZeroPadInt(d.day, 2);
    // The suffix belongs to the opening date, so another date drops it.
    if (d == shown_) t += suffix_;
    return t;
}

bool ReadDateText(std::string_view text, CalendarDate& date) {
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return false;
    const auto number = [&](std::size_t at, std::size_t len, int& v) {
        const char* first = text.data() + at;
        const auto [end, ec] = std::from_chars(first, first + len, v);
        return ec == std::errc() && end == first + len && *first != '-' && *first != '+';
    };
    CalendarDate d;
    if (!number(0, 4, d.year) || !number(5, 2, d.month) || !number(8, 2, d.day)) return false;
    // Month 13 has 0 days, so the day test turns it away too.
    if (d.year < 1 || d.day < 1 || d.day > DaysInMonth(d.year, d.month)) return false;
    date = d;
    return true;
}

std::string DatePickModel::DayText(const CalendarDate& d) { return WeekdayName(WeekdayOf(d)); }

bool PickDate(WindowHandle owner, std::string& day, std::string& date) {
    const ClockReading now = ClockNow();
    DatePickModel model(date, {now.year, now.month, now.day});
    if (!ShowDialogView(owner, model)) return false;
    date = Cut20(model.DateText(model.picked));
    day = Cut20(DatePickModel::DayText(model.picked));
    return true;
}
