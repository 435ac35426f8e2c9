#pragma once
// The competition register's entry: the main window's competition-register
// command calls ShowCompetitionRegister(club, mainWindow).
#include "club/club_data.h"

class QWidget;

// Opens the competition register of the selected season modally over owner
// (the main window: its caption heads the printed list) and returns when it
// is closed. Does nothing when the season's files are not open.
void ShowCompetitionRegister(ClubData& club, QWidget* owner);
