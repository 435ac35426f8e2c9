#pragma once
// The competition and team file layer of the current season: ClubData's
// competition, team-record and fee-sum operations (competition_file.cpp).
// A competition's team record is reached only through its `laganm` link and
// is stored only while its totals row counts at least one row in use.
#include "club/club_data.h"
