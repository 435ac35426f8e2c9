#pragma once
// The printed member reports of the reports menu. Each picks members of the
// current club, prints on a job of the current print setting and keeps
// nothing afterwards: the pick is freed and a list filter it set is given
// back on every path.
#include "base/window_base.h"

// Member list: mode 1 all fields, 2 the important ones.
void MemberListReport(WindowHandle owner, int mode);
// The active members whose class does not fit their age.
void ClassCheckReport(WindowHandle owner);
// A form of the active members, two to a line, to fill in by hand.
void EntryFormReport(WindowHandle owner);
// New entry numbers 0001.. for the picked active members in class order
// (prints nothing).
void RenumberEntryNumbers(WindowHandle owner);
// The members' entries over the season: mode 0 figures only, 1 a report per
// member, 3 a count line per member; each followed by the summary.
void MemberEntriesReport(WindowHandle owner, int mode);
// The picked active members by the best badge they took in the season.
void BadgeReport(WindowHandle owner);
