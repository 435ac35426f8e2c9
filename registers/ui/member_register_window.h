#pragma once
// The member register's entry: the main window's member-register command
// calls ShowMemberRegister(club, mainWindow).
#include "club/club_data.h"

class QWidget;

// Opens the member register of the selected club modally over owner (the
// main window: its caption heads the printed list) and returns when it is
// closed. Does nothing when the club's member file is not open.
void ShowMemberRegister(ClubData& club, QWidget* owner);
