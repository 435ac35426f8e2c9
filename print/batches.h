#pragma once
// The batches of the reports menu that print on label sheets: address labels
// of picked members, address labels of picked competitions (their organisers
// and entrants, one label per household), giro forms for the entrants of
// picked competitions, giro forms with each picked member's entry totals
// (and a closing "Sammanlagt" form), and member-fee giro forms.
//
// Each batch works on the installed club data (its current club and season),
// picks what it prints, and runs to its end on the calling thread; owner is
// the window that starts it. Nothing is kept afterwards: the picks are freed
// and every job or counter opened is closed. Texts are Windows-1252.
#include <cstdint>
#include <string>
#include <vector>

#include "base/window_base.h"

void MemberLabels(WindowHandle owner);
void CompetitionLabels(WindowHandle owner);
void CompetitionGiroForms(WindowHandle owner);
void MemberCompetitionGiro(WindowHandle owner);
void MemberFeeGiroForms(WindowHandle owner);

// --- pieces of the batches, for their tests ---

// The most entries of the competition labels' address list.
constexpr int MaxAddressList = 1600;

// The address list of the competition labels: each picked competition
// (as its negated record number) followed by those of its entrants not
// listed before, neither by record number nor by household (the same
// non-empty address and town as a member listed earlier). Walks the
// competition pick (AnmPick) with a counter window; false when the counter
// was cancelled. A list that reaches its limit stops there, with a
// message in the message line.
bool GatherAddressList(WindowHandle owner, std::vector<std::int32_t>& list, int limit = MaxAddressList);

// The household key of the current member: address followed by town, cut to 32.
std::string HouseholdKey();

// Sets the payee of CurGiro (the club's giro number and name, cut to 30);
// the giro number is the club's postgiro while the club's form kind is
// below bankgiroFrom, else its bankgiro. When either is empty the user is
// asked whether to stop; true when the batch goes on.
bool SetGiroPayee(int bankgiroFrom);
