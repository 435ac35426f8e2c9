#pragma once
// The printed competition reports of the reports menu: they walk picked
// competitions of the current season and print on the current print setting.
#include "base/window_base.h"

// Mode 0 invitations, 1 invitations and entries, 2 results (entries for a
// competition still to come).
void CompetitionReport(WindowHandle owner, int mode);
// One letter to the organiser per picked competition: the club's entries
// and the fees, paid to the organiser's giro or invoiced.
void EntryLetterReport(WindowHandle owner);
// The club's placings of the picked competitions.
void ResultExchangeReport(WindowHandle owner);
// The placings of the current competition: counted, and printed when print.
int PrintResultExchangeList(bool print);
