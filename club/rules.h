#pragma once
// The club's rules on classes, fees, badges and member fee categories.
// Class designations are Windows-1252 texts of at most 8 characters; every
// "contains" test is a case-sensitive search anywhere in the designation.
#include <cstdint>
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
