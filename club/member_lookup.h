#pragma once
// The member an entry names, shared by the exports, the reports and the
// screen views: ClubData::FindEntryMember (member_lookup.cpp). It answers
// "not found" and leaves the placeholder to the caller, whose own format
// decides how it is spelt.
#include "club/club_data.h"
