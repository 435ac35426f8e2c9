#pragma once
// The club's rules on classes, fees, badges and member fee categories.
// Class designations are Windows-1252 texts of at most 8 characters; every
// "contains" test is a case-sensitive search anywhere in the designation.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "club/records.h"

// Leaves msg as it was when the class fits the runner's age (year - birthYear),
// else sets the reason.
void CheckClassAge(int year, int birthYear, std::string_view klass, std::string& msg);

// The digits of a class designation from its first digit on, read as a
// number (D12B3 gives 123); 0 when there are none.
int ClassNumber(std::string_view klass);

// The entry fee of a class in competition `anm`; kind 'E' or 'e' is a late
// entry. feeGroup returns the class's fee group (TFeeGroup).
double ClassFee(const AnmRec& anm, char kind, std::string_view klass, std::string_view altKlass,
                std::uint8_t& feeGroup);

// The badge a result earns under badge table `mtabell` (the competition's):
// one of BadgeCodeTexts, or the current badge kept when no badge is decided.
std::string DecideBadge(int mtabell, std::string_view current, std::int32_t ownTime,
                        std::int32_t winnerTime, std::string_view klass);

// The member's fee category 1..5 in the club record (0 when none matches).
int FindFeeCategory(const InfoRec& info, const MedlRec& medl);
// The first category 1..5 without a name; -1 when all five are named.
int FreeFeeCategory(const InfoRec& info);
// Counts the member into its category (opening a free one under its fee code
// when none matches; category 5 when none is free) and into the totals.
void AddToFeeCategory(InfoRec& info, const MedlRec& medl);
// Counts the member out of its category (category 5 when none matches).
void RemoveFromFeeCategory(InfoRec& info, const MedlRec& medl);

// Splits a weekday-and-date text ("Måndag  2025-04-07") into the weekday (at
// most 7 characters) and the date (at most 10; without its century when
// shortDate).
void SplitDayDate(bool shortDate, std::string_view text, std::string& day, std::string& date);

// --- shared by the class checks and the badge reports, views and exports ---

// The four-digit year of a two-digit birth year yy (0..99) seen from
// currentYear: a year up to the current two digits is in the current
// century, a later one in the century before (00 is a valid year).
int BirthYearInWindow(int yy, int currentYear);
// The birth year of a personal number, its first two characters read as yy
// through the window; -1 when they are not two digits.
int PersnrBirthYear(std::string_view persnr, int currentYear);

// The highest badge each member won in a season, by member record number
// 1..Size. Record numbers outside the table are not stored: Raise says so,
// and the caller skips the entry and tells the user.
class BestBadgeTable {
public:
    static constexpr int Size = 1600;
    void Clear() { best_.fill(0); }
    // Keeps the larger of the stored badge and `mark`; a damaged mark (above
    // the ten codes) counts as no badge. False when rec is outside 1..Size.
    bool Raise(std::int32_t rec, int mark);
    // The member's best badge; 0 outside 1..Size.
    std::uint8_t Best(std::int32_t rec) const;

private:
    std::array<std::uint8_t, Size + 1> best_{};
};

class ClubData;
// Fills the table from every entry of the current season's competitions, in
// key order. progress(i, row) is called before each entry row of the i-th
// competition (from 1). Returns the number of entries skipped because
// their record number is outside the table.
int FillBestBadges(ClubData& club, BestBadgeTable& best, const std::function<void(int competition, int row)>& progress);
