#pragma once
// The member file layer of the club data (ClubData's member operations) and
// the two helpers that lists and reports use on members and classes.
#include <string>
#include <string_view>

#include "club/club_data.h"
#include "club/records.h"

// The 30-character index key of a member whose names and address are already
// capitalised: last name (18), first name (5), address (5), birth year (2),
// each cut and padded with blanks.
std::string MemberKeyOf(const MedlRec& medl);

// The member list filter of the club record applied to a member: true when
// apply is false; otherwise true when one of the set filters holds (fee
// categories, class membership, officials, birth year), false when none is
// set.
bool MemberPassesFilter(const InfoRec& info, const MedlRec& medl, bool apply);

// The 8-character sort key of a class designation in the number-class order:
// classes with E first, then the other classes with a number (H, D, N, others;
// higher numbers first; a suffix AL before AK), then DIR classes, then
// classes without a digit.
std::string ClassOrderKey(std::string_view klass);
