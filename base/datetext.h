#pragma once
// Date and time texts for reports, exports and file names; competition times
// and durations as texts and back; a small stack of stopwatches. The clock is
// base/clock.h's, so tests fix it. Texts are Windows-1252 bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/counted.h"

// Swedish weekday names, blank-padded to 8 characters; 0 and 7 are both
// Sunday, so a weekday number 1 (Monday) .. 7 (Sunday) indexes directly.
inline constexpr std::string_view WeekdayNames[14] = {
    "S\xf6ndag  ", "M\xe5ndag  ", "Tisdag  ", "Onsdag  ", "Torsdag ", "Fredag  ", "L\xf6rdag  ",
    "S\xf6ndag  ", "M\xe5ndag  ", "Tisdag  ", "Onsdag  ", "Torsdag ", "Fredag  ", "L\xf6rdag  ",
};

// Entry n of WeekdayNames; n outside 0..13 counts as 0.
std::string WeekdayName(int n);

// "Onsdag  2031-04-02 19:20:05": weekday (8), date, a blank, time; rebuilt
// by NowText. NowSeconds: the seconds of the day of the same moment.
extern CountedStr<29> NowString;
extern std::int32_t NowSeconds;

// Today's date (weekday 1 Monday .. 7 Sunday) and the time of day
// (hundredths = milliseconds / 10).
void CurrentDate(int& year, int& month, int& day, int& weekday);
void CurrentTime(int& hour, int& minute, int& second, int& hundredths);

// Rebuilds NowString and NowSeconds from one clock reading; returns NowSeconds.
std::int32_t NowText();
// NowText, then NowSeconds.
std::int32_t SecondsOfDay();

// A piece of NowString (it is not refreshed: call NowText first for the
// present moment):
//   12 2031-04   13 310402   14 all of it   17 "Onsdag  310402"   18 2031-00
//   19 2031-04-02   20 19 (the hour)   21 2031-04-02 19:20:05   22 "Onsdag  "
//   23 the previous month 2031-03   24 the previous year 2030-00
// Any other selector leaves `dest` unchanged (and gives an empty text below).
void DateTimeText(int selector, std::string& dest);
std::string DateTimeText(int selector);

// Seconds as a time text of at most 10 characters (M = minutes, S = seconds;
// "wrapped" takes 1440 minutes off once, "fully" as often as needed):
//   1  HH:MM, wrapped           2  MMMMMM[:SS]    3  MMMM[:SS]    4  MMM[:SS]
//   6  H:MM or H:MM:SS, fully   7  MMMMMM:SS      8  MMMM:SS      9  MMM:SS
//   11 HH:MM:SS, fully          15 hours with two decimals in 4 places, wrapped
//   16 as 15 in 5 places        anything else: empty
// A negative value gives the text of its absolute value with '-' as the
// first character.
std::string TimeText(int format, std::int32_t seconds);

// Reads up to three groups of digits A, B, C (skipping what comes before the
// first digit): format 1 A:B hours and minutes, 3 and 4 A:B minutes and
// seconds, 6 A:B:C, 15 hours and hundredths of an hour; others give 0. A
// leading '-' negates. Saturates at the 32-bit range.
std::int32_t ParseTimeText(int format, std::string_view text);

// Stopwatches: StartStopwatch pushes the seconds of the day (at most 25
// deep; at 25 it overwrites the top) and returns the depth. StopwatchText
// pops the top and gives the time since it started, across midnight too.
constexpr int StopwatchMaxDepth = 25;
extern std::int32_t StopwatchStack[StopwatchMaxDepth + 1];  // start times, entry 0 unused by starts
extern std::int32_t StopwatchDepth;                         // running stopwatches, 0..25
std::int32_t StartStopwatch();
std::string StopwatchText(int format);
