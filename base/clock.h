#pragma once
// The program's clock, replaceable in tests. One reading gives both the date
// and the time, so a text made at midnight is never a day off.
#include <functional>

struct ClockReading {
    int year;         // e.g. 2026
    int month;        // 1..12
    int day;          // 1..31
    int hour;         // 0..23
    int minute;       // 0..59
    int second;       // 0..59
    int millisecond;  // 0..999
    int weekday;      // 1 Monday .. 7 Sunday
};

// The local time now, from the installed clock (the system clock by default).
ClockReading ClockNow();

// Installs a clock; an empty function brings back the system clock.
void SetClock(std::function<ClockReading()> clock);

// Milliseconds from a steady clock, for stopwatches; replaceable in tests.
long long SteadyMillis();
void SetSteadyClock(std::function<long long()> clock);
