#pragma once
// The date picker ("datumval"): a month calendar that opens on a preset date
// text "YYYY-MM-DD" (a letter or more after it kept as its suffix) and gives
// back the picked date as that text and its Swedish weekday. Texts are
// Windows-1252.
#include <string>
#include <string_view>

#include "base/window_base.h"

struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// Days in a month of the Gregorian calendar (0 for a month outside 1..12).
int DaysInMonth(int year, int month);
// Weekday 1 Monday .. 7 Sunday of a valid date.
int WeekdayOf(const CalendarDate& date);

// A date that exists in the calendar written "YYYY-MM-DD" at the start of
// `text` (a letter or more after it allowed); false for anything else,
// such as a deadline not yet set ("2026-05-00").
bool ReadDateText(std::string_view text, CalendarDate& date);

// The date a preset opens on. The year is read from characters 1-4; only a
// year that reads as a number other than 0 lets the month (6-7) be read, and
// only a month other than 0 the day (9-10). A part that is not read, or is
// 0, takes today's. A year outside 1..9999 or a month outside 1..12 gives
// today; a day outside the month is held to its first or last day.
CalendarDate PresetDate(std::string_view preset, const CalendarDate& today);

class DatePickModel {
public:
    DatePickModel(std::string_view preset, const CalendarDate& today);

    const CalendarDate& shown() const { return shown_; }  // where the calendar opens
    const std::string& suffix() const { return suffix_; } // characters 11 onward
    // OK on a picked date: the date text YYYY-MM-DD, with the suffix again
    // when it is the date the calendar opened on.
    std::string DateText(const CalendarDate& picked) const;
    // The weekday name of the picked date (8 characters).
    static std::string DayText(const CalendarDate& picked);

    CalendarDate picked;  // set by the view on OK
private:
    CalendarDate shown_;
    std::string suffix_;
};

// Runs the date picker through the installed view (registers/dialog_views.h)
// on `date` as preset; on OK `date` and `day` (each at most 20 characters)
// become the picked date and its weekday, on Cancel both stay. Today is the
// program clock's (base/clock.h). True on OK.
bool PickDate(WindowHandle owner, std::string& day, std::string& date);

inline constexpr const char* DateDialogCaption = "datumval";
