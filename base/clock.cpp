/*
 * Gives the local date and time and a millisecond stopwatch, each from an installed function or,
 * when that is empty, from the system. ClockNow derives its fields from a single system reading,
 * so they belong to the same moment.
 */
#include "base/clock.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace {
std::function<ClockReading()>& InstalledClock() {
    // A local static is built on first use, so a clock can be installed even from another file's
    // static initialiser.
    static std::function<ClockReading()> clock;
    return clock;
}
std::function<long long()>& InstalledSteady() {
    static std::function<long long()> clock;
    return clock;
}
} // namespace

ClockReading ClockNow() {
    if (InstalledClock()) return InstalledClock()();
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    ClockReading r{};
    r.year = tm.tm_year + 1900;
    r.month = tm.tm_mon + 1;
    r.day = tm.tm_mday;
    r.hour = tm.tm_hour;
    r.minute = tm.tm_min;
    r.second = tm.tm_sec;
    r.millisecond = static_cast<int>(ms);
    // tm_wday counts Sunday as 0, while ClockReading has Sunday as 7.
    r.weekday = tm.tm_wday == 0 ? 7 : tm.tm_wday;
    return r;
}

void SetClock(std::function<ClockReading()> clock) { InstalledClock() = std::move(clock); }

long long SteadyMillis() {
    if (InstalledSteady()) return InstalledSteady()();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SetSteadyClock(std::function<long long()> clock) { InstalledSteady() = std::move(clock); }
