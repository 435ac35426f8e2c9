/*
 * Lets the user pick members, then prints lists, checks and statistics about them, or rewrites
 * their entry numbers. Each report takes the club from ReportClub, narrows the list through
 * CurInfo where it needs to, shows the pick and walks it with GetPickData from index 0 until no
 * record comes back. That call is relied on to make the record current, since the printing pieces
 * read CurMedl. The pick and the saved filter are shared state, given back by a scope object's
 * destructor. Once a pick is made, printing runs between OpenReportJob and printerexit, which is
 * called whether or not the job opened.
 */
#include "print/member_reports.h"

#include <algorithm>
#include <cstdlib>
#include <array>
#include <string>

#include "base/codepage.h"
#include "base/counter.h"
#include "base/datetext.h"
#include "base/report.h"
#include "base/text.h"
#include "club/rules.h"
#include "print/competition_pieces.h"
#include "print/member_pieces.h"
#include "print/print_pieces.h"
#include "print/report_headings.h"
#include "print/report_pattern.h"
#include "registers/pick_lists.h"

namespace {

// Passed through Ansi where it is used, like the other texts here with Swedish letters, because
// the print pieces take Windows-1252.
const char* const MemberCaption = "Välj medlem(mar)";

// The member pick of a report, freed (and a saved list filter given back)
// however the report ends.
class MemberPickScope {
public:
    // Pass true only after ActiveMembersOnly has saved the filter; MemberListReport leaves the
    // filter alone and passes false. The club is held by reference and must outlive the scope.
    MemberPickScope(ClubData& club, bool restoreFilter) : club_(club), restore_(restoreFilter) {}
    ~MemberPickScope() {
        // The pick goes first, so the narrowed filter stays in force for as long as the pick
        // exists.
        MedlPick.reset();
        if (restore_) club_.RestoreListFilter();
    }
    // Gathers and shows the pick; false when nothing was chosen.
    bool Pick(WindowHandle owner, bool sforce, bool fforce, bool nrforce, bool sorter = true) {
        // The pick is kept in the shared MedlPick, which the reports read directly afterwards.
        // Filter and sort order must already be set in CurInfo, as the pick is gathered here.
        MedlPick = std::make_unique<TMedlPick>(club_);
        MedlPick->InitM(owner, Ansi(MemberCaption), false, true, sorter, sforce, true, fforce, nrforce);
        return MedlPick->OkExec();
    }

private:
    ClubData& club_;
    bool restore_;
};

// Only active members (a class text), optionally in a sort order of its own:
// field priorities as {field, priority} pairs.
void ActiveMembersOnly(ClubData& club, int saveMode) {
    // Save first, then change: in the other order RestoreListFilter would bring back the narrowed
    // filter. The caller must follow up with a MemberPickScope that restores.
    club.SaveListFilter(saveMode);
    club.CurInfo->xfilter[1] = true;
}
// Writes the order into CurInfo, so it must run before the pick is gathered, and after
// ActiveMembersOnly as the callers do. Field numbers run from 1 to 10.
void UseSortOrder(ClubData& club, std::initializer_list<std::pair<int, int>> order) {
    InfoRec& info = *club.CurInfo;
    info.SortO = false;
    // Fields not named in the new order must end at 0, or priorities left from an earlier order
    // would mix with it. With {10, 1}, {9, 2}, {1, 3}, {2, 4}, fields 3 to 8 stay 0.
    for (int k = 1; k <= 10; ++k) info.SortOrdn[k] = 0;
    for (auto [field, priority] : order) info.SortOrdn[field] = static_cast<std::int8_t>(priority);
}

// The tests go from cheap to dependent: UsedRecs is reached only with an open file and a non-null
// block.
bool HasRecords(FileBlockPtr fb, bool open) { return open && fb && UsedRecs(fb) > 0; }

} // namespace

// Prints the picked members through PrintMemberRow, with the column heads of the same mode so that
// heads and cells line up. This is the one report here that does not narrow the pick to active
// members.
void MemberListReport(WindowHandle owner, int mode) {
    ClubData* club = ReportClub();
    if (!club) return;
    MemberPickScope scope(*club, false);
    if (!scope.Pick(owner, true, true, false)) return;
    const int n = MedlPick->Antal();
    const std::string title = "medlemsrapport";
    if (OpenReportJob(title, owner)) {
        ShowPrintStatus1(title);
        PrintReportHeading(title);
        PrintMemberListHeads(mode);
        int count = 0;
        for (int ix = 0; MedlPick->GetPickData(ix) > 0; ++ix) {
            ShowPrintProgress(ix + 1, n);
            ShowPrintStatus2(MemberName(*club->CurMedl));
            PrintMemberRow(mode);
            ++count;
            // Tested after the row is printed and counted, so the total below includes the row
            // during which the job was cancelled.
            if (PrintAborted()) break;
        }
        NeedLines("", 1);
        PrintLine("Antal utskrivna medlemmar:" + BlankPadInt(count, 3));
        PrintReportPictures();
    }
    printerexit(false);
}

// Compares each picked active member's class with the age given by the birth year in persnr, and
// prints only those with a remark. The closing line sets the number of remarks against the number
// picked, not against the number examined before a cancel.
void ClassCheckReport(WindowHandle owner) {
    ClubData* club = ReportClub();
    if (!club) return;
    if (!HasRecords(club->MedlFile, club->MedlFileOpen)) {
        ReportMessage(*club, 1, "Inga aktiva medlemmar inmatade!");
        return;
    }
    ActiveMembersOnly(*club, 0);
    MemberPickScope scope(*club, true);
    if (!scope.Pick(owner, false, false, false)) return;
    const int n = MedlPick->Antal();
    const std::string year = ReportYear();
    // The current year as a number serves twice: to place a two-digit birth year in its century
    // and to work out the age for the class.
    const int currentYear = std::atoi(year.c_str());
    if (OpenReportJob("klasskontroll", owner)) {
        ShowPrintStatus1("klasskontroll");
        PushFont('B');
        NeedLines("", 3);
        PrintLine("klasskontroll " + year);
        PrintLine(club->CurInfo->Klubb.str());
        PrintLine("");
        PopFont();
        PrintRule();
        int errors = 0;
        for (int ix = 0; MedlPick->GetPickData(ix) > 0; ++ix) {
            // A reference into the current-member buffer, so it shows the member fetched by this
            // round's GetPickData and must not be kept for the next.
            const MedlRec& m = *club->CurMedl;
            ShowPrintProgress(ix + 1, n);
            ShowPrintStatus2(m.SortOrdn.str());
            std::string msg;
            const std::string persnr = m.persnr.str();
            // Fewer than two characters cannot hold a two-digit year, so this case is settled
            // before PersnrBirthYear is asked.
            if (persnr.size() < 2) {
                msg = Ansi("Födelseår saknas!!");
            } else {
                // Two-digit years are placed in their century; 00 is a year.
                const int born = PersnrBirthYear(persnr, currentYear);
                // A negative result stands for characters that are not digits. Zero and above go
                // on to CheckClassAge, which reports through msg; a msg still empty after that
                // means no remark.
                if (born < 0)
                    msg = Ansi("Fel tecken i personnumret, endast numerer tillåtna");
                else
                    CheckClassAge(currentYear, born, m.aktiv.view(), msg);
            }
            if (!msg.empty()) {
                ShowPrintStatus3(msg);
                ++errors;
                // Reserves the name line, the remark and the blank line together, so that they are
                // not split over a page break.
                NeedLines("", 3);
                PrintText(MemberName(m));
                PrintAtOrAfter(40, " " + m.aktiv.str());
                PrintAtOrAfter(50, " " + persnr);
                PrintLine("");
                PrintLine(Quoted(msg));
                PrintLine("");
            }
            if (PrintAborted()) break;
        }
        NeedLines("", 1);
        PrintRule();
        PrintLine("Antal: " + CountOfTotal(errors, n));
        PrintReportPictures();
    }
    printerexit(false);
}

// Prints the active members as an entry form in two halves per line, reading down the left half
// and then down the right. The two halves of one line are therefore far apart in the pick.
void EntryFormReport(WindowHandle owner) {
    ClubData* club = ReportClub();
    if (!club) return;
    ActiveMembersOnly(*club, 1);
    // The order is set after the filter is saved and before the pick is gathered.
    UseSortOrder(*club, {{10, 1}, {9, 2}, {1, 3}, {2, 4}});
    MemberPickScope scope(*club, true);
    if (!scope.Pick(owner, false, false, true)) return;
    const int n = MedlPick->Antal();
    const int inUse = club->MedlFile ? UsedRecs(club->MedlFile) : 0;
    const std::string title = Ansi("anmälningslista");
    if (OpenReportJob(title, owner)) {
        PushFont('B');
        NeedLines("", 4);
        PrintLine(title + " " + ReportYear());
        PrintLine(club->CurInfo->Klubb.str());
        PrintLine("");
        PrintLine(Ansi("Tävling: ............................."));
        PopFont();
        PrintRule();
        PrintEntryListHeads();
        // The left column holds the first half (the larger one when n is odd).
        const int h = n / 2;
        // Index of the first member in the right half, and also the size of the left half. With 7
        // members h is 3 and right is 4: the left half takes indexes 0 to 3 and the right half 4
        // to 6.
        const int right = n % 2 == 0 ? h : h + 1;
        const int lastLeft = right - 1;
        int count = 0;
        // Prints whichever member is current, so it must be called straight after the GetPickData
        // that fetched it. The count runs over both halves and ends as the total of the report.
        auto printSide = [&](int side) {
            ++count;
            ShowPrintProgress(count, n);
            ShowPrintStatus1(CountOfTotal(count, inUse));
            ShowPrintStatus2(Quoted(club->CurMedl->firstname.str()) + " " + Quoted(club->CurMedl->lastname.str()));
            PrintEntryFormRow(side);
        };
        // PrintEntryFormRow finds the right half from the column width in the font current at the
        // call, so the small font has to be on before the loop, not just inside the piece.
        PushFont('S');
        for (int l = 0;; ++l) {
            std::int32_t left = -1;
            if (l <= lastLeft) left = MedlPick->GetPickData(l);
            NeedLines(title, 1);
            // The left member must be printed before the right one is fetched, because both come
            // through the same CurMedl.
            if (left > 0) printSide(1);
            const std::int32_t rec = MedlPick->GetPickData(right + l);
            if (rec > 0) printSide(2);
            PrintLine("");
            PrintRule();
            // The right half decides the end, as it runs out no later than the left. With 7
            // members the fourth line prints index 3 alone, the fetch of index 7 gives nothing,
            // and the loop stops after that line is ruled.
            if (rec < 0 || PrintAborted()) break;
        }
        PopFont();
        PushFont('N');
        NeedLines("", 1);
        PrintRule();
        PrintRule();
        PrintLine("Antal aktiva medlemmar:" + BlankPadInt(count, 3));
        PopFont();
        PrintReportPictures();
    }
    printerexit(false);
}

// Gives the picked active members new numbers 0001, 0002 and so on in pick order, overwriting Lnr
// in the member file. No print job is involved; progress and cancelling go through the counter
// window. Numbers written before a cancel stay written.
void RenumberEntryNumbers(WindowHandle owner) {
    ClubData* club = ReportClub();
    if (!club) return;
    // Asked before filter, sort order or any record is touched, so a refusal can return with
    // nothing to restore.
    if (!ReportMessage(*club, 101, Ansi("Anmälningsnumren kommer att förstöras. Fortsätta"))) return;
    ActiveMembersOnly(*club, 1);
    // The same four fields as the entry form, with the first two swapped in priority: field 9
    // leads here, field 10 there.
    UseSortOrder(*club, {{9, 1}, {10, 2}, {1, 3}, {2, 4}});
    MemberPickScope scope(*club, true);
    if (!scope.Pick(owner, false, false, false)) return;
    const int inUse = club->MedlFile ? UsedRecs(club->MedlFile) : 0;
    OpenCounterCancel(owner, 4, Ansi("Skapar anmälningslista"));
    int count = 0;
    for (int ix = 0;; ++ix) {
        const std::int32_t rec = MedlPick->GetPickData(ix);
        if (rec <= 0) break;
        ++count;
        SetCounterLine(2, "Antal:" + CountOfTotal(count, inUse) + " " + Quoted(club->CurMedl->SortOrdn.str()));
        // Padded with zeros to four digits. PrintEntryFormRow reads the text back as a whole
        // number, so 0012 prints as 12; it leaves out numbers above 998.
        club->CurMedl->Lnr = ZeroPadInt(count, 4);
        club->PutMember(rec);
        // A member that could not be written stops the numbering: the
        // storage layer has said why, and the later numbers would skip it.
        if (!IsamSuccess || CounterAborted()) break;
    }
    CloseCounter();
}

namespace {

// The figures of the members' entries report.
struct EntryFigures {
    // The not-started figures are part of the totals, not added to them: an entry that did not
    // start counts in entries and notStarted, and its fee in both fees and notStartedFees.
    int entries = 0, notStarted = 0, late = 0;
    double fees = 0, notStartedFees = 0, extras = 0, notStartedExtras = 0;
    void Add(const EntryFigures& o) {
        entries += o.entries;
        notStarted += o.notStarted;
        late += o.late;
        fees += o.fees;
        notStartedFees += o.notStartedFees;
        extras += o.extras;
        notStartedExtras += o.notStartedExtras;
    }
};

// Progress of the members' entries report: the counter while no job is
// open, the job's progress window while one is.
struct EntriesProgress {
    // Must follow the windows: the report flips it when a member's job opens and closes, and both
    // the abort test and the progress text change over with it.
    bool job = false;
    bool Aborted() const { return job ? PrintAborted() : CounterAborted(); }
    void Line(int line, const std::string& text) const {
        if (job)
            ShowPrintStatus2(text), (void)line;
        else
            SetCounterLine(line, text);
    }
};

// Only the middle part is fixed; callers pass the outer parts through Ansi themselves when they
// hold Swedish letters.
std::string NotStartedLabel(std::string_view before, std::string_view after) {
    return std::string(before) + Quoted("ej start") + std::string(after);
}

} // namespace

// Counts the season's entries of the picked members and ends with a summary in a job of its own.
// Mode 1 first prints one job per entered member, mode 3 one job with a row per entered member,
// and other modes just count. Each member is looked up in two passes over the competitions: one to
// see whether there are entries, one to add up and print them.
void MemberEntriesReport(WindowHandle owner, int mode) {
    ClubData* club = ReportClub();
    if (!club) return;
    if (!HasRecords(club->AnmFile, club->SeasonFilesOpen) || !HasRecords(club->MedlFile, club->MedlFileOpen)) {
        ReportMessage(*club, 1, Ansi("Inga tävlingsinbjudningar/medlemmar inmatade!"));
        return;
    }
    ActiveMembersOnly(*club, 0);
    bool aborted = false;
    EntryFigures season;
    int enteredMembers = 0, mostEntries = 0;
    std::vector<std::int32_t> competitionsCounted;
    {
        // Lives in an inner block, so the pick is freed and the filter restored before the summary
        // is printed; the figures the summary needs are declared outside it.
        MemberPickScope scope(*club, true);
        if (!scope.Pick(owner, true, false, false)) return;
        const int n = MedlPick->Antal();
        const int competitions = UsedRecs(club->AnmFile);
        EntriesProgress progress;
        bool jobOpen = false;
        if (mode == 3) {
            jobOpen = OpenReportJob("medlemsrapport", owner);
            if (jobOpen) {
                ShowPrintStatus1("medlemsrapport");
                PrintReportHeading("medlemsrapport");
                PrintMemberListHeads(2);
            }
            // Set whatever OpenReportJob returned, because mode 3 opens no counter window that
            // could take the progress texts.
            progress.job = true;
        } else {
            OpenCounterCancel(owner, 5, Ansi("Medlemmars anmälningar"));
        }
        // The competitions of the season in key order, each with its entries.
        auto eachCompetition = [&](auto&& visit) {
            // ClearRtn puts the search at the start and each NextRtn steps on, so every call walks
            // the season anew. A cancel ends the walk without a sign to the caller, which must
            // test progress.Aborted() afterwards. The number passed to visit starts at 1.
            std::int32_t rec = 0;
            bool found = false, fileEnd = false;
            club->FindCompetition(ClearRtn, "", rec, found, fileEnd);
            for (int i = 1;; ++i) {
                club->FindCompetition(NextRtn, "", rec, found, fileEnd);
                if (!found || progress.Aborted()) break;
                visit(i, rec);
            }
        };
        for (int ix = 0; !aborted; ++ix) {
            const std::int32_t member = MedlPick->GetPickData(ix);
            if (member <= 0) break;
            // A copy, because CurMedl is a shared buffer. It is put back before the card, each
            // entry's result and the member row are made, and PrintMemberRow takes its data from
            // nowhere else.
            const MedlRec medl = *club->CurMedl;
            const std::string who = CountOfTotal(ix + 1, n) + " " + Quoted(MemberName(medl));
            if (progress.job) ShowPrintProgress(ix + 1, n);
            progress.Line(2, who);
            int c = 0;
            // First pass: counts only, so that in mode 1 no job is opened for a member without
            // entries.
            eachCompetition([&](int i, std::int32_t) {
                progress.Line(3, Ansi("Tävling: ") + CountOfTotal(i, competitions) + " " +
                                     Quoted(club->CurAnm->Arr.str()));
                for (int row = 1; row <= MaxEntries; ++row) {
                    // Entries point to their member by record number, the value GetPickData
                    // returned, and not by the number in Lnr.
                    if (club->CurAnm->persAnm[row].prec == member) ++c;
                    if (!progress.job)
                        SetCounterLine(4, Ansi("Söker: ") + CountOfTotal(row, MaxEntries) + " " + BlankPadInt(c, 4));
                }
            });
            if (progress.Aborted()) {
                aborted = true;
                break;
            }
            if (c == 0) continue;
            ++enteredMembers;
            // Mode 1: one job per member with the member's card.
            if (mode == 1) {
                jobOpen = OpenReportJob(Ansi("anmälningar"), owner);
                // From here until the job is closed, progress and cancelling belong to the print
                // window. If the job could not be opened they stay with the counter, and the
                // figures are still gathered.
                progress.job = jobOpen;
                if (jobOpen) {
                    ShowPrintStatus1(Ansi("anmälningar"));
                    PrintReportHeading(Ansi("anmälningar"));
                    *club->CurMedl = medl;
                    PrintMemberCard();
                }
            }
            EntryFigures mine;
            // Second pass: works out fees and results and gathers them in mine, which is added to
            // the season afterwards.
            eachCompetition([&](int i, std::int32_t rec) {
                progress.Line(3, Ansi("Tävling: ") + CountOfTotal(i, competitions) + " " +
                                     Quoted(club->CurAnm->Arr.str()));
                for (int row = 1; row <= MaxEntries; ++row) {
                    if (!progress.job && row % 25 == 1)
                        SetCounterLine(4, Ansi("Söker: ") + CountOfTotal(row, MaxEntries));
                    const persanmRec& e = club->CurAnm->persAnm[row];
                    if (e.prec != member) continue;
                    ++mine.entries;
                    // Kept across all members, so a competition that two members entered counts
                    // once in the number of different competitions.
                    if (std::find(competitionsCounted.begin(), competitionsCounted.end(), rec) ==
                        competitionsCounted.end())
                        competitionsCounted.push_back(rec);
                    // The fee stored with the entry goes first. Only when both parts add up to 0
                    // is it worked out from the class, with 'E' passed when the entry's eavgflag
                    // is 1.
                    double f = e.avgift + e.eavgift;
                    if (f == 0) {
                        std::uint8_t group = 0;
                        f = ClassFee(*club->CurAnm, e.eavgflag == 1 ? 'E' : ' ', e.klass.view(), medl.aktiv.view(),
                                     group);
                    }
                    double x = 0;
                    bool late = false, notStarted = false;
                    *club->CurMedl = medl;
                    // Prints in the mode 1 layout only while the member's job is open. The values
                    // in x, late and notStarted are read back below, which is why they start
                    // afresh for each entry.
                    FormatEntrantResult(mode == 1 && jobOpen ? 1 : 0, e, f, x, late, notStarted);
                    mine.fees += f;
                    mine.extras += x;
                    if (late) ++mine.late;
                    if (notStarted) {
                        ++mine.notStarted;
                        mine.notStartedFees += f;
                        mine.notStartedExtras += x;
                    }
                }
            });
            if (progress.Aborted()) aborted = true;
            // A cancelled member gets no totals, but a mode 1 job still passes through printerexit
            // below.
            if (!aborted && jobOpen) {
                *club->CurMedl = medl;
                if (mode == 3) PrintMemberRow(2);
                if (mode == 1 || mode == 3) {
                    NeedLines("", 2);
                    if (mode == 1) PrintRule();
                    PrintLabelledFigure(Ansi("Antal tävlingsanmälningar   : "), BlankPadInt(mine.entries, 3));
                    if (mode == 1) {
                        // Fees at column 55 and extras at 65, on the line of the count they belong
                        // to; the not-started line repeats the same columns.
                        PrintAtOrAfter(55, BlankPadReal2(mine.fees, 7));
                        PrintAtOrAfter(65, BlankPadReal2(mine.extras, 7));
                    }
                    PrintLine("");
                    PrintLabelledFigure(NotStartedLabel("Antal ", Ansi(" anmälningar: ")), BlankPadInt(mine.notStarted, 3));
                    if (mode == 1) {
                        PrintAtOrAfter(55, BlankPadReal2(mine.notStartedFees, 7));
                        PrintAtOrAfter(65, BlankPadReal2(mine.notStartedExtras, 7));
                    }
                    PrintLine("");
                    if (mode == 3) PrintRule();
                }
            }
            season.Add(mine);
            mostEntries = std::max(mostEntries, mine.entries);
            if (mode == 1) {
                if (jobOpen) PrintReportPictures();
                // Called for each entered member, also when the job did not open. The flags are
                // then cleared, so the next member's search reports to the counter window again.
                printerexit(false);
                jobOpen = false;
                progress.job = false;
            }
        }
        if (mode == 3) {
            if (jobOpen) {
                NeedLines("", 1);
                PrintLine("Antal utskrivna medlemmar:" + BlankPadInt(enteredMembers, 3));
                PrintReportPictures();
            }
            printerexit(false);
        } else {
            CloseCounter();
        }
    }
    // After a cancel the figures cover only some of the members, so no summary is printed. Pick,
    // filter and windows have been given back by now.
    if (aborted) return;
    const std::string title = Ansi("sammanställning");
    if (OpenReportJob(title, owner)) {
        ShowPrintStatus1(title);
        PrintReportHeading(title);
        PrintLine("");
        NeedLines("", 10);
        PrintRule();
        // Both helpers print a label and a figure and end the line; counts are padded to 4 and
        // amounts to 10.
        auto count = [](std::string_view label, int v) {
            PrintLabelledFigure(label, BlankPadInt(v, 4));
            PrintLine("");
        };
        auto amount = [](std::string_view label, double v) {
            PrintLabelledFigure(label, BlankPadReal2(v, 10));
            PrintLine("");
        };
        count(Ansi("Antal tävlingsanmälningar: "), season.entries);
        count(NotStartedLabel("Antal ", Ansi(" anmäln. : ")), season.notStarted);
        count(Ansi("Därav efteranmälningar   : "), season.late);
        count(Ansi("Antal anmälda medlemmar  : "), enteredMembers);
        count(Ansi("Mest anmälda medlemmen   : "), mostEntries);
        count(Ansi("Antal olika tävlingar    : "), static_cast<int>(competitionsCounted.size()));
        amount(Ansi("Summa anmälningsavgifter : "), season.fees);
        amount(NotStartedLabel("Summa ", " avgifter: "), season.notStartedFees);
        amount("Summa logi mm            : ", season.extras);
        amount(NotStartedLabel("Summa logi mm ", " : "), season.notStartedExtras);
        PrintRule();
        PrintReportPictures();
    }
    printerexit(false);
}

namespace {
// Indexed from 0 while badges are numbered from 1, so badge 1 is the first name and badge 9 the
// last.
const char* const BadgeNames[9] = {"Brons",           "Silver",           "Guld",
                                   "ungdomens Järn",  "ungdomens Brons",  "ungdomens Silver",
                                   "ungdomens Guld",  "ungdomens Elit",   "ungdomens Mästar"};
} // namespace

// Finds each member's best badge in one scan of the season, then prints nine groups by walking the
// whole pick once per badge. A member thus appears under the best badge only, and a badge nobody
// has still gets its heading.
void BadgeReport(WindowHandle owner) {
    ClubData* club = ReportClub();
    if (!club) return;
    ActiveMembersOnly(*club, 0);
    MemberPickScope scope(*club, true);
    // In the member file's key order: the groups list names alphabetically.
    if (!scope.Pick(owner, false, false, false, false)) return;
    const int n = MedlPick->Antal();
    const std::string title = Ansi("erövrade märken");
    OpenCounter(owner, 6, title);
    SetCounterLine(2, Ansi("letar tävlingar"));
    // Only the total shown in the progress text; it stays 0 when the season files are not open,
    // and the scan below is then left out as well.
    const int competitions = club->AnmFile && club->SeasonFilesOpen ? UsedRecs(club->AnmFile) : 0;
    BestBadgeTable best;
    int skipped = 0;
    if (club->SeasonFilesOpen) {
        int shown = 0;
        // Called back during the scan. The competition text is rewritten only when the competition
        // changes, and the row text at rows 1, 26, 51 and so on, to keep window updates few.
        skipped = FillBestBadges(*club, best, [&](int i, int row) {
            if (i != shown) {
                shown = i;
                SetCounterLine(3, Ansi("Tävling ") + CountOfTotal(i, competitions));
            }
            if (row % 25 == 1) SetCounterLine(4, Ansi("Anmäld ") + CountOfTotal(row, MaxEntries, 4));
        });
    }
    CloseCounter();
    // Entries whose member number lies beyond the table are left out; say so.
    if (skipped > 0)
        ReportMessage(*club, 1,
                      ZeroPadInt(skipped, 0) + Ansi(" anmälningar med medlemsnummer utanför märkestabellen överhoppade"));
    if (OpenReportJob(title, owner)) {
        PushFont('B');
        NeedLines("", 1);
        PrintLine(title + " " + DateTimeText(19));
        PopFont();
        PrintLine("");
        for (int b = 1; b <= 9 && !PrintAborted(); ++b) {
            const std::string name = Ansi(BadgeNames[b - 1]);
            ShowPrintStatus1(name);
            PrintRule();
            PushFont('B');
            RoomForLines(false, 4);
            NeedLines("", 2);
            PrintLine("");
            MarkUnderlineStart();
            PrintText(name);
            UnderlineFromMark();
            PrintLine("");
            PopFont();
            PushFont('N');
            int p = 1;
            for (int ix = 0;; ++ix) {
                const std::int32_t rec = MedlPick->GetPickData(ix);
                if (rec <= 0) break;
                ShowPrintProgress(ix + 1, n);
                // The table is looked up by member record number, the same value the pick returns.
                if (best.Best(rec) != b) continue;
                // Names stand in columns of 26 characters. With 80 characters to a line they start
                // at 1, 27 and 53; at 79 the test 80 < 105 ends the line and the name starts at 1
                // again.
                if (PrintColumnChars() < p + 26) {
                    NeedLines(name, 1);
                    PrintLine("");
                    p = 1;
                }
                // A long name gives way to the next column's.
                PrintAt(p, "");
                // The name may run up to column p + 25, which leaves a gap before the next name at
                // p + 26.
                PrintTextBefore(p + 25, MemberName(*club->CurMedl));
                p += 26;
            }
            // Ends the last, partly filled line. Each printed name moves p past 1, so a group
            // without names skips this.
            if (p > 1) {
                NeedLines(name, 1);
                PrintLine("");
            }
            PopFont();
        }
        PrintReportPictures();
    }
    printerexit(false);
}
