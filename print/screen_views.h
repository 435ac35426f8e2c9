#pragma once
// The reports of the "visningar" menu as tables in the grid viewer: the
// picked members as a member list, their class check, their entries over
// the season and the badges they won; the picked competitions with their
// invitations, entries or results, and the results exchange. Each view
// picks its records as its printed twin does, fills a new viewer through
// the report interface (print/grid_view.h) and leaves it open without
// waiting. A cancelled or empty pick shows nothing; the pick is freed and
// a list filter the view changed is put back on every path. Texts are
// Windows-1252.
#include <string>
#include <string_view>

#include "base/window_base.h"
#include "club/club_data.h"

void MemberListView(ClubData& club, WindowHandle owner);
void ClassCheckView(ClubData& club, WindowHandle owner);
void MemberEntriesView(ClubData& club, WindowHandle owner);
void BadgeView(ClubData& club, WindowHandle owner);
// mode 0 invitations, 1 with the entries, 2 with the results (a
// competition not yet held shows its entries).
void CompetitionView(ClubData& club, WindowHandle owner, int mode);
void ResultExchangeView(ClubData& club, WindowHandle owner);

// --- pieces of the views, for their tests ---

// The class check's comment on a personal number and class seen from the
// year: empty when the class fits.
std::string ClassCheckComment(std::string_view persnr, std::string_view aktiv, int currentYear);
// The name of badge group 1..9 of the badge view.
std::string BadgeGroupName(int badge);
// The result cell of the competitions view in results mode.
std::string CompetitionEntryResult(const persanmRec& entry);
std::string CompetitionTeamResult(const laganmRec& row);
