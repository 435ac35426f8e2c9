#pragma once
// The address editor ("adress"): one five-line postal address (TAdress, 22
// characters a line) in a memo of at most 114 characters, so five full lines
// and their four line breaks fit. The memo's lines are separated by '\n', the
// line break of the Qt memo. Texts are Windows-1252.
#include <string>
#include <string_view>

#include "base/window_base.h"
#include "club/records.h"
#include "registers/dialog_views.h"

constexpr int AdressMemoMax = 114;

// The memo text of an address: the five lines, with the empty lines at the
// end left out.
std::string AdressMemoText(const TAdress& adress);
// The address of a memo text: line n := the n-th line cut to 22 characters,
// lines after the fifth dropped, the last line with one trailing blank
// (none when it ends in one); the rest of the address cleared. A CR before
// a line break is no part of a line.
TAdress AdressFromMemo(std::string_view text);

struct AdressDialogModel {
    TAdress adress;  // the working copy
};

// Runs the address editor on a copy of `adress` through the installed view
// (registers/dialog_views.h): changed after OK, unchanged after Cancel.
// True on OK.
bool EditAdress(WindowHandle owner, TAdress& adress);
// The same through the view given.
bool EditAdress(WindowHandle owner, TAdress& adress, const DialogViewShow<AdressDialogModel>& view);

inline constexpr const char* AdressDialogCaption = "adress";
