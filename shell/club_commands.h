#pragma once
// The main window's club and season commands on the club data, without the
// window: selecting and deleting a club, selecting a season, the first steps
// of adding or changing a club, a new club file, and leaving and entering a
// data directory. The window calls these and then UpdateMenus (or only
// xMyMsgUpdate) as the command table says.
#include <functional>
#include <string>
#include <string_view>

#include "club/club_data.h"
#include "shell/main_commands.h"

class FileCareServices;

// "00".."07": closes the current club and selects club n (1..8) when it
// exists; the configuration remembers it.
void SelectDatabase(ClubData& club, int n);

// "&radera" "00".."07": asks, then deletes club n with its files. The club
// that was selected before stays selected unless it was the one deleted; a
// No (or a question that could not be asked) leaves every club as it was.
void DeleteDatabase(ClubData& club, int n);

// "1".."9", "0" (n 1..10): the season's files are opened, created when
// missing. False when n is the current season (nothing is done); the window
// calls UpdateMenus only after a change, and xMyMsgUpdate in both cases.
bool SelectSeason(ClubData& club, int n);

// "&ny" (add) and "&ändra": what the window does next.
enum class InputInfoStep {
    Nothing,     // no club file: no club is current
    MaxReached,  // a ninth club: "Max antal föreningar uppnått!" went to the history, with a beep
    OpenDialog,  // the club dialog, then UpdateMenus
};
// pushHistory takes a Windows-1252 text straight into the status bar's history.
InputInfoStep StartInputInfo(ClubData& club, bool add, const std::function<void(std::string_view)>& pushHistory);
// The text refusing a ninth club (Windows-1252).
std::string MaxClubsText();

// "skapa nya": a new empty club file. When the club file holds clubs, or a
// club file is there that could not be opened, the user is asked first
// (text 504); only Yes goes on. True when a club file is there afterwards
// (false after No).
bool CreateNewClubFile(ClubData& club);

// The data directory command, around the base window's folder choice: the
// club data are closed (the club record written back into the directory it
// came from) before the directory changes, and the club file of the new one
// is counted after; no club is selected there. When the folder stays the
// same (the chooser cancelled), the club that was open is opened again.
void LeaveDataDir(ClubData& club);
void EnterDataDir(ClubData& club, const std::string& dir);

// Runs a command that needs only the club data (club and season selection,
// deleting members or clubs, the file-care commands, the exchange exports).
// False when the row's
// operation is the window's own (dialogs, registers, reports, quitting).
bool RunClubCommand(ClubData& club, const CommandRow& row, FileCareServices& care, void* owner);
