/*
 * Runs three printed reports on competitions the user picks: a list of competitions, an entry
 * letter for each competition, and a compact list of placings. All of them take the club data from
 * ReportClub, open a pick dialog through the shared AnmPick, and step through the picks by index
 * until GetPickData gives no positive number. The printing code then reads the current records
 * (CurAnm, CurLag, CurMedl) instead of taking them as arguments, so a pick must be fetched before
 * anything about it is printed. Output goes between OpenReportJob and printerexit, with
 * PrintAborted polled inside the loops.
 */
#include "print/competition_reports.h"

#include <array>
#include <string>

#include "base/codepage.h"
#include "base/config.h"
#include "base/report.h"
#include "base/text.h"
#include "club/rules.h"
#include "print/competition_pieces.h"
#include "print/print_pieces.h"
#include "print/report_headings.h"
#include "print/report_pattern.h"
#include "registers/pick_lists.h"

namespace {

const char* const CompetitionCaption = "Välj tävling(ar)";

// The competition pick of a report, freed however the report ends.
struct CompetitionPickScope {
    // AnmPick is a global that the report loops go on reading after the dialog closes, so the
    // scope object must outlive those loops. The destructor also covers the early return when Pick
    // gives false.
    ~CompetitionPickScope() { AnmPick.reset(); }
    bool Pick(ClubData& club, WindowHandle owner, bool datum, bool xonly, int skod) {
        AnmPick = std::make_unique<TAnmPick>(club);
        AnmPick->InitA(owner, Ansi(CompetitionCaption), true, datum, xonly, skod);
        return AnmPick->OkExec();
    }
};

// Tests run from left to right, so UsedRecs is reached only with the season files open and AnmFile
// set. The user has already had the message when this gives false, and callers simply return.
bool SeasonHasCompetitions(ClubData& club) {
    if (club.SeasonFilesOpen && club.AnmFile && UsedRecs(club.AnmFile) > 0) return true;
    ReportMessage(club, 1, Ansi("Inga tävlingsinbjudningar inmatade!"));
    return false;
}

std::string DateAndOrganiser(const AnmRec& anm) { return anm.tDatum.str() + " " + anm.Arr.str(); }

} // namespace

void CompetitionReport(WindowHandle owner, int mode) {
    ClubData* club = ReportClub();
    if (!club || !SeasonHasCompetitions(*club)) return;
    const std::string today = PickToday(*club).substr(0, 10);
    CompetitionPickScope scope;
    // Mode 2 opens the pick with different switches from modes 0 and 1; only the dialog differs,
    // as the loop below is shared.
    if (!scope.Pick(*club, owner, mode != 2, mode == 2, mode == 2 ? 4 : 1)) return;
    const int n = AnmPick->Antal();
    const std::string title = mode == 0   ? Ansi("tävlingsinbjudningar")
                              : mode == 1 ? Ansi("tävlingsinbjudningar och anmälningar")
                                          : Ansi("tävlingsresultat");
    if (OpenReportJob(Ansi("tävlingar"), owner)) {
        ShowPrintStatus1(title);
        PrintReportHeading(title);
        PrintCompetitionHeads();
        // A start value that no date key equals, so the first competition opens a group of its
        // own.
        Strng18 previous("xyz");
        for (int ix = 0; AnmPick->GetPickData(ix) > 0; ++ix) {
            const AnmRec& anm = *club->CurAnm;
            ShowPrintProgress(ix + 1, n);
            ShowPrintStatus2(DateAndOrganiser(anm));
            const std::string full = CompetitionFullDate(anm).substr(0, 30);
            // Grouped by the club's own entry date; results by the day itself.
            const std::string key = mode == 2 ? full.substr(0, 18) : anm.iDatum.str().substr(0, 18);
            // In the results report a competition whose date is still ahead is printed with its
            // entries (mode 1) instead of results. The comparison is between texts, so it depends
            // on both dates being written in the same layout, year first.
            const int own = mode != 2 ? mode : (today >= full ? 2 : 1);
            PrintCompetition(own, previous, key);
            if (PrintAborted()) break;
        }
        PrintReportPictures();
    }
    // Reached whether or not the job opened, and also after an abort.
    printerexit(false);
}

void EntryLetterReport(WindowHandle owner) {
    ClubData* club = ReportClub();
    if (!club || !SeasonHasCompetitions(*club)) return;
    CompetitionPickScope scope;
    if (!scope.Pick(*club, owner, true, true, 0)) return;
    const int n = AnmPick->Antal();
    const std::string title = Ansi("anmälan");
    // One sample class per fee group, indexed by the entry's avgflag; groups 0 and 3 share a class
    // and so get the same default fee.
    static const char* const FeeClasses[4] = {"H60", "H21E", "H10", "H60"};
    // Each picked competition becomes a letter in a print job of its own, opened and closed within
    // one turn of this loop.
    for (int ix = 0;; ++ix) {
        const std::int32_t competition = AnmPick->GetPickData(ix);
        if (competition <= 0) break;
        const AnmRec& anm = *club->CurAnm;
        // The fee of an entry without its own, by late flag and fee group.
        std::array<std::array<double, 4>, 2> defaults{};
        for (int late = 0; late < 2; ++late)
            for (int g = 0; g < 4; ++g) {
                std::uint8_t group = 0;
                // ClassFee needs a variable for the group, but its value is not used here; g alone
                // decides the slot.
                defaults[late][g] = ClassFee(anm, late ? 'E' : ' ', FeeClasses[g], FeeClasses[g], group);
            }
        bool classDiffers = false;
        bool cancelled = false;
        if (OpenReportJob(title, owner)) {
            ShowPrintStatus1(title);
            ShowPrintProgress(ix + 1, n);
            ShowPrintStatus2(DateAndOrganiser(anm));
            PushFont('B');
            NeedLines("", 3);
            PrintLine(Ansi("Anmälan: ") + Quoted(club->CurInfo->Klubb.str()));
            PrintLine(Quoted(anm.Arr.str()) + " " + anm.Dag.str() + " " + anm.tDatum.str());
            PrintLine(Quoted(anm.Tvl.str()) + " ");
            PopFont();
            NeedLines("", 1);
            PrintLine("");
            if (anm.laganm < 1) {
                PrintLetterEntrantHeads();
                std::array<int, 3> extraCounts{};
                for (int row = 1; row <= MaxEntries; ++row) {
                    const persanmRec& e = club->CurAnm->persAnm[row];
                    if (e.prec <= 0) continue;
                    // Read by record number; a slot now holding another
                    // member (a deleted member's, reused) gives the placeholder.
                    std::int32_t rec = e.prec;
                    // Stays false when the member file is closed, which leads to the placeholder
                    // as well.
                    bool found = false, fileEnd = false;
                    if (club->MedlFileOpen) club->FindMember(RcRtn, "", rec, found, fileEnd);
                    if (!found || !ClubData::NamesMatch(*club->CurMedl, e)) UsePlaceholderMember(*club);
                    double fee = e.avgift + e.eavgift;
                    // An entry with eavgflag 1, avgflag 2 and no fees of its own gets
                    // defaults[1][2], the 'E' fee of H10. An avgflag above 3 is held at 3 to stay
                    // inside the table.
                    if (fee == 0) fee = defaults[e.eavgflag == 1 ? 1 : 0][e.avgflag <= 3 ? e.avgflag : 3];
                    for (int k = 1; k <= 3; ++k)
                        if (e.logi[k]) ++extraCounts[k - 1];
                    PrintLetterEntrantRow(e, fee, classDiffers);
                    if (PrintAborted()) break;
                }
                PrintLetterSummaryByCategory(extraCounts, classDiffers);
            } else {
                PrintLetterHeads();
                for (int row = 1; row <= MaxTeamRows; ++row) {
                    const laganmRec& t = club->CurLag->L[row];
                    // A team row counts as used if it has either a number or a name; a name of
                    // blanks only is empty.
                    if (t.antal > 0 || !TrimTrailingBlanks(t.namn.view()).empty()) PrintLetterTeamRow(row);
                    if (PrintAborted()) break;
                }
                PrintLetterSummary();
            }
            // Taken while the job is still open, so that the outer loop can stop after
            // printerexit. The breaks above leave only the row loops.
            cancelled = PrintAborted();
            PrintReportPictures();
        }
        printerexit(false);
        if (cancelled) break;
    }
}

// Works in two passes over the same rows: with print false it only counts, leaving fonts and
// current member alone; with print true it also prints. The count is the number of rows with a
// placing, so both tests must stay ahead of the print check.
int PrintResultExchangeList(bool print) {
    ClubData* club = ReportClub();
    if (!club) return 0;
    int count = 0;
    if (print) PushFont('S');
    // The placing at the right edge of the column.
    auto atRightEdge = [](const std::string& text) {
        // Widths are measured in the font now in force, so this must run before PopFont.
        PrintTabUnits(PrintColumnWidth() - PrintTextWidth(text));
        PrintText(text);
    };
    if (club->CurLag->L[0].antal < 1) {
        for (int row = 1; row <= MaxEntries; ++row) {
            const persanmRec e = club->CurAnm->persAnm[row];
            if (e.prec <= 0 || e.plats <= 0) continue;
            ++count;
            if (!print) continue;
            LoadEntrantMember(*club, e);
            NeedLines("", 1);
            static const char* const Marks[4] = {"    ", " B  ", " S  ", " G  "};
            // Each mark is four characters wide, blanks included, which keeps the placings
            // aligned. Placing 7 with mark 2 gives "  7 S  ", seven characters, so the name below
            // must leave eight free. A mark outside 1 to 3 prints as blanks.
            const std::string place = BlankPadInt(e.plats, 3) + Marks[e.mark >= 1 && e.mark <= 3 ? e.mark : 0];
            PrintAt(1, e.klass.str());
            PrintAt(10, "");
            // The name gives way to the placing in a narrow column.
            const int placeChars = static_cast<int>(place.size()) + 1;
            PrintTextBefore(PrintColumnChars() - placeChars, MemberName(*club->CurMedl));
            atRightEdge(place);
            PrintLine("");
        }
    } else {
        for (int row = 1; row <= MaxTeamRows; ++row) {
            const laganmRec& t = club->CurLag->L[row];
            if (t.antal <= 0 || t.plats <= 0) continue;
            ++count;
            if (!print) continue;
            NeedLines("", 1);
            const std::string place = ZeroPadInt(t.plats, 0);
            PrintAt(1, "");
            PrintTextBefore(PrintColumnChars() - static_cast<int>(place.size()), t.namn.str());
            atRightEdge(place);
            PrintLine("");
        }
    }
    if (print) PopFont();
    return count;
}

void ResultExchangeReport(WindowHandle owner) {
    ClubData* club = ReportClub();
    if (!club) return;
    // A setting of no columns prints in one, and is given back as it was.
    const std::int32_t savedColumns = PrintConfig ? PrintConfig->printer.columnCountRaw() : 1;
    // Set before the job opens and put back at the end of the function. A return added inside the
    // block below would skip that and leave the setting changed.
    if (PrintConfig && savedColumns < 1) PrintConfig->printer.setColumnCount(1);
    {
        CompetitionPickScope scope;
        if (scope.Pick(*club, owner, false, true, 5)) {
            const int n = AnmPick->Antal();
            const std::string title = Ansi("resultatbörs ") + PickToday(*club).substr(0, 10);
            if (OpenReportJob(Ansi("resultatbörs"), owner)) {
                ShowPrintStatus1(title);
                PrintReportHeading(title);
                PrintRule();
                for (int ix = 0; AnmPick->GetPickData(ix) > 0; ++ix) {
                    ShowPrintProgress(ix + 1, n);
                    // Counted first, so a competition with no placings gets no heading.
                    const int c = PrintResultExchangeList(false);
                    if (c > 0) {
                        const AnmRec& anm = *club->CurAnm;
                        PushFont('N');
                        // Asks for the two heading lines plus up to three rows, so a heading isn't
                        // parted from its first results: 1 placing asks for 3 lines, 10 placings
                        // ask for 5.
                        RoomForLines(false, std::min(c, 3) + 2);
                        NeedLines("", 2);
                        PrintLine("");
                        PrintAt(1, "");
                        // The organiser gives way to the date: a date of 10 characters keeps the
                        // last 11 of the column free.
                        PrintTextBefore(PrintColumnChars() - static_cast<int>(anm.tDatum.str().size()) - 1,
                                        anm.Arr.str());
                        PrintTabUnits(PrintColumnWidth() - PrintTextWidth(anm.tDatum.str()));
                        PrintText(anm.tDatum.str());
                        ShowPrintStatus2((anm.Arr.str() + " " + anm.tDatum.str()).substr(0, 72));
                        PrintLine("");
                        PrintRule();
                        // The heading font goes before the list pushes its own.
                        PopFont();
                        PrintResultExchangeList(true);
                    }
                    if (PrintAborted()) break;
                }
                PrintReportPictures();
            }
            printerexit(false);
        }
    }
    if (PrintConfig) PrintConfig->printer.setColumnCount(savedColumns);
}
