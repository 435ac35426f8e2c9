#pragma once
// The badges won in the season by picked members as Ventura tagged text
// ("märkestagning" > "venturaformat"): a heading, then each badge from gold
// down to the youth iron badge with the picked members whose best badge of
// the season it is. The members are picked among those with a class; the
// club's list filter is as it was afterwards. The club data is only read.
#include <array>

#include "base/window_base.h"
#include "club/club_data.h"
#include "exchange/exchange_export.h"

// The command on the installed club data, and the same on a given one.
// records in the outcome is the number of member paragraphs written.
ExportOutcome ExportBadgesVentura(WindowHandle owner);
ExportOutcome ExportBadgesVentura(ClubData& club, WindowHandle owner);

// The badge groups in the order of the file.
inline constexpr std::array<int, 9> BadgeGroupOrder = {
    bcGold, bcSilver, bcBronze, bcYouthMaster, bcYouthElite, bcYouthGold, bcYouthSilver, bcYouthBronze, bcYouthIron,
};
