#pragma once
// The pieces of the competition reports and batches, from the current
// competition (CurAnm), its team record (CurLag), its entries and the
// current member and club of the installed club data: the organiser's label,
// the giro forms of one entrant and of a member's entry totals, the entry or
// result list of a competition, a competition of the competitions report,
// the rows and fee accountings of the entry letter, and an entrant's result
// lines. They keep no state and leave the font stack as they found it.
// Texts are Windows-1252.
//
// Use:
//   competitions report: PrintCompetitionHeads(); Strng18 prev = "xyz";
//                        per competition (CurAnm, CurLag read) PrintCompetition(mode, prev, key)
//   entry letter, individual: PrintLetterEntrantHeads(); bool differs = false; counts {0,0,0};
//                        per entry (CurMedl = its member or UsePlaceholderMember)
//                        PrintLetterEntrantRow(entry, fee, differs), counting extra fees;
//                        PrintLetterSummaryByCategory(counts, differs)
//   entry letter, teams: PrintLetterHeads(); PrintLetterTeamRow(row) per row; PrintLetterSummary()
//   members' entries:    FormatEntrantResult(mode, entry, fee, extra, late, notStarted) per entry
//                        (mode 0 only sums); CompetitionGiroTotals(all, notStarted, late)
//   giro batch:          StartGiroPrint(...); per entrant EntrantGiroText(entry, fee); StopGiroPrint()
#include <array>
#include <cstdint>
#include <string>

#include "base/counted.h"
#include "club/records.h"
#include "print/label_sheet.h"

// The organiser's label: name and address lines 1 to 3, lines separated
// by a lone CR; the whole label is cleared first.
void OrganiserAddressText(TEtikett& label);

// Fills CurGiro for one entrant of the current competition (the current
// member is the entrant's member or the placeholder) without printing.
void EntrantGiroFill(const persanmRec& entry, double fee);
// EntrantGiroFill, then the form of the club's kind on the running giro job.
void EntrantGiroText(const persanmRec& entry, double fee);

// Minutes per kilometre of a run time (seconds) over a course (metres), and
// the performance figure: the winner's time in per cent of the own time.
double KmTime(std::int32_t ltid, std::uint32_t bansize);
double Performance(std::int32_t segrtid, std::int32_t ltid);

// The result of an individual entry in a result list, uncut: the result
// word of a state or the placing (right-aligned in 3) and " [starters]";
// then the run time (minutes in a "PRE" class), the winner's time and the
// gap, the course length, the time per kilometre and the " P" figure.
std::string EntryResultText(const persanmRec& e);
// The result of a team row: the result word of a state (with teamWords the
// team grid's meanings of -5 and -11), else the placing, starters, run time,
// winner's time and gap (in TimeText's timeFormat) and the " P" figure.
std::string TeamResultText(const laganmRec& row, bool teamWords, int timeFormat);

// One group of a member's entries: how many, their fees, their extra fees.
struct EntryTotals {
    int count = 0;
    double fees = 0;
    double extras = 0;
};
// Fills CurGiro with a member's entry totals (all entries, those not
// started, the late ones) in the layout of the club's kind, without printing.
void CompetitionGiroFill(const EntryTotals& all, const EntryTotals& notStarted, const EntryTotals& late);
// CompetitionGiroFill, then the form of the club's kind on the running giro job.
void CompetitionGiroTotals(const EntryTotals& all, const EntryTotals& notStarted, const EntryTotals& late);

// The entry list (mode 1) or result list (mode 2) of the current
// competition, cells side by side from position 10. Called with lines 0 it
// prints nothing and gives the lines the list takes (0 for no entries);
// called with lines not 0 it prints the list.
void PrintEntryResultBody(int mode, int& lines);

// One competition of the competitions report (mode 0 invitation, 1 with the
// entries, 2 with the results; mode 2 leaves out a competition without
// entries). A key other than previousKey starts a new group with two rules
// and becomes the previous key.
void PrintCompetition(int mode, Strng18& previousKey, std::string_view key);

// One team row (1..20) of the entry letter.
void PrintLetterTeamRow(int row);
// One entrant row of the entry letter for the current member; sets
// classDiffers (never clears it) when the entry's class is not the member's.
void PrintLetterEntrantRow(const persanmRec& entry, double fee, bool& classDiffers);
// The fee accounting that ends a team-entry letter.
void PrintLetterSummary();
// The fee accounting that ends an individual-entry letter; extraCounts[k-1]
// is the number of entrants taking extra fee k.
void PrintLetterSummaryByCategory(const std::array<int, 3>& extraCounts, bool classDiffers);

// An entrant's two lines in the members' entries report (modes 1 and 2; mode
// 0 prints nothing) for the current member and competition; always gives
// the entrant's extra-fee sum, whether the entry was late and whether the
// entrant did not start.
void FormatEntrantResult(int mode, const persanmRec& entry, double fee, double& extraSum, bool& late,
                         bool& notStarted);
