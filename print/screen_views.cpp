/*
 * Shows club data as tables in a grid window. A view lets the user pick members or competitions,
 * opens the grid, writes a head row, then steps through the pick with GetPickData until it returns
 * a negative number, and ends with GridShow. The loops read the picked record from the club's
 * current buffers, CurMedl or CurAnm, so GetPickData has to run before those are read. ViewRun
 * spans the whole view and cleans up when a pick is cancelled or the grid does not open. Long
 * scans report to a counter window, which is closed before the grid is shown.
 */
#include "print/screen_views.h"

#include <functional>
#include <memory>

#include "base/codepage.h"
#include "base/config.h"
#include "base/counter.h"
#include "base/datetext.h"
#include "base/text.h"
#include "club/rules.h"
#include "print/competition_pieces.h"
#include "print/grid_view.h"
#include "print/print_pieces.h"
#include "registers/pick_lists.h"
#include "storage/isam.h"

namespace {

// The caption is converted on the first call and kept for the life of the program, so the returned
// reference stays valid.
const std::string& MemberPickCaption() {
    static const std::string c = Ansi("Välj medlem(mar)");
    return c;
}
const std::string& CompetitionPickCaption() {
    static const std::string c = Ansi("Välj tävling(ar)");
    return c;
}

// Frees the pick and puts back a list filter the view changed, on every path.
class ViewRun {
public:
    ViewRun(ClubData& club, bool activeOnly) : club_(club), filtered_(activeOnly) {
        if (!filtered_) return;
        // The filter is saved before xfilter is touched; the destructor can then put back what the
        // user had set. Without activeOnly neither step is done.
        club_.SaveListFilter(0);
        club_.CurInfo->xfilter[1] = true;
    }
    ~ViewRun() {
        // The picks are held outside this class, so a ViewRun must outlive every use of MedlPick
        // or AnmPick in its view.
        MedlPick.reset();
        AnmPick.reset();
        if (filtered_) club_.RestoreListFilter();
    }
    // A copy would restore the filter a second time when it was destroyed.
    ViewRun(const ViewRun&) = delete;
    ViewRun& operator=(const ViewRun&) = delete;

    // The member pick with the options (emailonly, multi, sorter, sforce,
    // filter, fforce, nrforce); false when it was cancelled or empty.
    bool PickMembers(WindowHandle owner, bool sorter, bool sforce, bool fforce) {
        MedlPick = std::make_unique<TMedlPick>(club_);
        // The callers vary the sorter, sforce and fforce options. The rest are fixed: emailonly
        // and nrforce off, multi and filter on.
        MedlPick->InitM(owner, MemberPickCaption(), false, true, sorter, sforce, true, fforce, false);
        return MedlPick->OkExec();
    }
    bool PickCompetitions(WindowHandle owner, bool datum, bool xonly, int skod) {
        AnmPick = std::make_unique<TAnmPick>(club_);
        AnmPick->InitA(owner, CompetitionPickCaption(), true, datum, xonly, skod);
        // On success the pick stays in AnmPick for the view to step through.
        return AnmPick->OkExec();
    }

private:
    ClubData& club_;
    bool filtered_;
};

std::string Today(ClubData& club) { return PickToday(club); }

// The program's base name and ": " (cut to 12 together), the title, the
// club and today's date.
std::string ViewCaption(ClubData& club, std::string_view title) {
    // The cut applies to the name and its ": " before the title is added. An 11-letter name makes
    // 13 characters, so it keeps the colon and loses the blank. The title is expected to be
    // converted already, unlike the text given to NoDataMessage.
    return (CompanyFolderName.str() + ": ").substr(0, 12) + std::string(title) + club.CurInfo->Klubb.str() + " " + Today(club);
}
// The base name joined directly with the title.
std::string JoinedCaption(ClubData& club, std::string_view title) {
    return CompanyFolderName.str() + std::string(title) + club.CurInfo->Klubb.str() + " " + Today(club);
}

// The order matters: UsedRecs is reached only with an open file and a non-null block.
bool NoRecords(FileBlockPtr fb, bool open) { return !open || !fb || UsedRecs(fb) < 1; }

void NoDataMessage(ClubData& club, std::string_view text) {
    // The conversion is done here, so callers pass their literals unconverted.
    club.services.SetMessageLine(Ansi(text));
    club.services.ShowMessageLine(1);
}

// Writes one cell per string and ends the line, so a caller that has already written cells with
// GridWriteCell can finish its row through this.
void Row(std::initializer_list<std::string> cells) {
    for (const std::string& c : cells) GridWriteCell(c);
    GridEndLine("");
}

std::string FullName(const MedlRec& m) { return m.firstname.str() + " " + m.lastname.str(); }

// Every competition of the season in key order into CurAnm (and CurLag);
// visit(i) with its position from 1 returns false to stop.
void ForEachCompetition(ClubData& club, const std::function<bool(int)>& visit) {
    std::int32_t rec = 0;
    bool found = false, fileEnd = false;
    // ClearRtn resets the search before the first NextRtn, so each call starts again from the
    // first competition, whatever an earlier walk left behind. MemberEntriesView depends on this,
    // walking the season twice for a member.
    club.FindCompetition(ClearRtn, "", rec, found, fileEnd);
    for (int i = 1;; ++i) {
        club.FindCompetition(NextRtn, "", rec, found, fileEnd);
        if (!found || !visit(i)) return;
    }
}

// Places from 1 up are real placings. Zero and the negative values down to LowestResultCode, both
// ends included, stand for a result in words.
bool IsResultCode(int plats) { return plats <= 0 && plats >= LowestResultCode; }
// Row 0 of the team table acts as the switch between the two kinds of competition; the teams
// themselves are in rows 1 to MaxTeamRows.
bool TeamEntries(const ClubData& club) { return club.CurLag->L[0].antal >= 1; }

// A number text, or one blank when it is 0.
std::string BlankWhenZero(long long v, const std::string& text) { return v == 0 ? std::string(" ") : text; }

} // namespace

// An empty result means there is nothing to remark on, and ClassCheckView leaves such members out.
// Problems with the birth year are reported first, because the age check needs a valid year.
std::string ClassCheckComment(std::string_view persnr, std::string_view aktiv, int currentYear) {
    if (persnr.size() < 2) return Ansi("Födelseår saknas!!");
    const int born = PersnrBirthYear(persnr, currentYear);
    // The letter is written as its Windows-1252 byte, so the text must not go through Ansi. The
    // escape ends at the "t" because that is not a hex digit; a following letter from a to f would
    // be read as part of it.
    if (born < 0) return "Fel tecken i personnumret, endast numerer till\xe5tna";
    std::string m;
    CheckClassAge(currentYear, born, aktiv, m);
    return m;
}

std::string BadgeGroupName(int badge) {
    // Entry 0 is a filler, so a badge number from 1 to 9 is used directly as the index.
    static const char* const names[10] = {"",
                                          "Brons",
                                          "Silver",
                                          "Guld",
                                          "ungdomens J\xe4rn",
                                          "ungdomens Brons",
                                          "ungdomens Silver",
                                          "ungdomens Guld",
                                          "ungdomens Elit",
                                          "ungdomens M\xe4star"};
    return badge >= 1 && badge <= 9 ? names[badge] : "";
}

std::string CompetitionEntryResult(const persanmRec& entry) {
    // Codes have to be sorted out first, leaving EntryResultText to deal with the other values of
    // plats.
    if (IsResultCode(entry.plats)) return ResultWord(entry.plats);
    return EntryResultText(entry);
}

std::string CompetitionTeamResult(const laganmRec& row) { return TeamResultText(row, true, 9); }

// --- member list ---

void MemberListView(ClubData& club, WindowHandle owner) {
    ViewRun run(club, false);
    if (!run.PickMembers(owner, true, true, true)) return;
    if (!OpenGridView(owner, ViewCaption(club, "medlemsrapport: "))) return;
    Row({"Lnr", "Efternamn", Ansi("Förnamn"), "Adress", "Postnr", "Adrort", "Telefon", "Email", "Persnr", "Ut", "Av",
         "Funkt", "BrickSI", "BrickEM", "Klass", "Ranking", Ansi("Poäng")});
    // The position counts from 0, and a negative return marks the end of the pick. Each successful
    // call makes the picked member the one in CurMedl.
    for (int ix = 0; MedlPick->GetPickData(ix) >= 0; ++ix) {
        const MedlRec& m = *club.CurMedl;
        const std::int32_t si = m.bricknummersi, em = m.bricknummerem, ranking = m.ranking, points = m.rankingpoints;
        // The cells must keep the order of the head row above. A ranking of 250 shows as "(
        // 250)", while 0 in a number column shows as one blank.
        Row({m.Lnr.str(), m.lastname.str(), m.firstname.str(), m.adress.str(), m.postnr.str(), m.ort.str(), m.tfn.str(),
             m.emailadr.str(), m.persnr.str(), m.Utdkod.str(), m.avgkod.str(), m.funkt.str(),
             BlankWhenZero(si, BlankPadInt(si, 6)), BlankWhenZero(em, BlankPadInt(em, 6)), m.aktiv.str(),
             BlankWhenZero(ranking, "(" + BlankPadInt(ranking, 5) + ")"),
             BlankWhenZero(points, ZeroPadReal0(points, 5))});
    }
    GridShow();
}

// --- class check ---

void ClassCheckView(ClubData& club, WindowHandle owner) {
    // This is tested before ViewRun is made, so the message appears with the list filter still
    // untouched.
    if (NoRecords(club.MedlFile, club.MedlFileOpen)) return NoDataMessage(club, "Inga aktiva medlemmar inmatade!");
    ViewRun run(club, true);
    if (!run.PickMembers(owner, true, false, false)) return;
    // The year is read once, so all members in the table are checked against the same one.
    const int year = club.services.Now().year;
    if (!OpenGridView(owner, JoinedCaption(club, ": klasskontroll: "))) return;
    Row({"nr", "namn", "klass", "personnummer", "kommentar"});
    int errors = 0;
    for (int ix = 0; MedlPick->GetPickData(ix) >= 0; ++ix) {
        const MedlRec& m = *club.CurMedl;
        const std::string comment = ClassCheckComment(m.persnr.view(), m.aktiv.view(), year);
        // Only members with a remark get a row, and errors counts those rows. With 4 remarks among
        // 87 picked members the status line reads "Antal:   4 [ 87]".
        if (comment.empty()) continue;
        ++errors;
        Row({m.Lnr.str(), FullName(m), m.aktiv.str(), m.persnr.str(), "\"" + comment + "\""});
    }
    GridStatus("Antal: " + BlankPadInt(errors, 3) + " [" + BlankPadInt(MedlPick->Antal(), 3) + "]");
    GridShow();
}

// --- badges ---

void BadgeView(ClubData& club, WindowHandle owner) {
    ViewRun run(club, true);
    if (!run.PickMembers(owner, false, false, false)) return;
    BestBadgeTable best;
    OpenCounter(owner, 5, Ansi("erövrade märken"));
    SetCounterLine(2, "letar t\xe4vlingar");
    const int competitions = UsedRecs(club.AnmFile);
    // FillBestBadges goes through the season once and notes the best badge for each member record;
    // the grid loops below only look it up. With the season files closed the table stays empty and
    // skipped is 0.
    const int skipped = club.SeasonFilesOpen ? FillBestBadges(club, best, [&](int competition, int row) {
        if (row == 1)
            SetCounterLine(3, "T\xe4vling " + BlankPadInt(competition, 3) + " [" + BlankPadInt(competitions, 3) + "]");
        // Every 25th row: a line per row would cost more than the scan itself.
        if (row % 25 == 1)
            SetCounterLine(4, "Anm\xe4ld " + BlankPadInt(row, 4) + " [" + BlankPadInt(MaxEntries, 4) + "]");
    })
                                             : 0;
    CloseCounter();

    if (!OpenGridView(owner, ViewCaption(club, Ansi("erövrade märken: ")))) return;
    Row({Ansi("märke"), "namn...."});
    constexpr int NamesPerRow = 6;
    // The whole pick is walked again for each of the nine badges, which groups the names by badge
    // while keeping the order of the pick within a group.
    for (int badge = 1; badge <= 9; ++badge) {
        GridWriteCell(BadgeGroupName(badge));
        int inRow = 0;
        for (int ix = 0;; ++ix) {
            const std::int32_t rec = MedlPick->GetPickData(ix);
            if (rec < 0) break;
            // Best is asked by the record number that GetPickData returned, not by the position in
            // the pick. A member is listed under the best badge alone.
            if (best.Best(rec) != badge) continue;
            // The row is broken only when another name is waiting, so exactly six names leave no
            // empty row behind. Eight names give a row of six and a row of two, the second
            // starting with an empty cell under the badge name.
            if (inRow == NamesPerRow) {
                GridEndLine("");
                GridWriteCell("");
                inRow = 0;
            }
            GridWriteCell(FullName(*club.CurMedl));
            ++inRow;
        }
        // This ends the last row of the group, and also the row of a badge nobody has, which shows
        // its name alone.
        GridEndLine("");
    }
    if (skipped > 0)
        GridStatus(ZeroPadInt(skipped, 0) + Ansi(" anmälningar med medlemsnummer utanför märkestabellen överhoppade"));
    GridShow();
}

// --- members' entries ---

namespace {

// Running totals over a member's entries. MemberEntriesView keeps two of them: one for all entries
// and one for those that were not started.
struct EntrySums {
    int count = 0;
    double fees = 0, extras = 0;
    void Add(double fee, double extra) {
        ++count;
        fees += fee;
        extras += extra;
    }
};

// One row of a member's entry in the current competition; adds to the sums.
void WriteMemberEntryRow(const ClubData& club, const persanmRec& e, std::string_view aktiv, EntrySums& all,
                         EntrySums& notStarted) {
    const AnmRec& anm = *club.CurAnm;
    const bool late = e.eavgflag == 1;
    double fee = e.avgift + e.eavgift;
    // When the entry has no stored fee, the fee is worked out from the competition, the class and
    // the member's aktiv value, with 'E' for a late entry. The group that ClassFee also returns is
    // not needed here.
    if (fee == 0) {
        std::uint8_t group = 0;
        fee = ClassFee(anm, late ? 'E' : ' ', e.klass.view(), aktiv, group);
    }
    GridWriteCell(anm.tDatum.str());
    GridWriteCell(anm.Tvl.str());
    GridWriteCell(anm.Arr.str());
    GridWriteCell(e.klass.str());
    const int plats = e.plats;
    if (IsResultCode(plats)) {
        GridWriteCell(ResultWord(e.plats));
        // A placed entry fills five cells: place, time, course length, time per kilometre and
        // points. A result word fills one, so four empty cells keep the fee in its column.
        for (int k = 0; k < 4; ++k) GridWriteCell("");
    } else {
        const std::int32_t ltid = e.ltid, segrtid = e.segrtid;
        const std::uint32_t bansize = e.bansize;
        GridWriteCell(std::to_string(plats) + " [" + std::to_string(e.startande) + "] ");
        // The cell holds the member's time and badge, the winner's time in brackets and the gap
        // between the two in parentheses.
        GridWriteCell(TimeText(9, ltid) + " " + BadgeCodeText(e.mark) + " [" + TimeText(9, segrtid) + "]" + "(" +
                      TimeText(9, ltid - segrtid) + ")");
        GridWriteCell(bansize != 0 ? BlankPadInt(bansize, 3) : "");
        // The time per kilometre needs both a time and a course length, and the points below need
        // a time; otherwise the cell stays empty.
        GridWriteCell(ltid > 0 && bansize > 0 ? BlankPadReal2(KmTime(ltid, bansize), 2) : "");
        GridWriteCell(ltid > 0 ? BlankPadReal2(Performance(segrtid, ltid), 4) : "");
    }
    GridWriteCell(BlankPadReal2(fee, 7));
    GridWriteCell(late ? "X " : "  ");
    double extra = 0;
    for (int k = 1; k <= 3; ++k) {
        if (e.logi[k]) {
            // The entry only says which of the three extras were chosen, and the price comes from
            // the competition. Choosing extras priced 50 and 80 adds 130, while an extra not
            // chosen leaves an empty cell.
            extra += anm.logi[k];
            GridWriteCell(BlankPadReal2(anm.logi[k], 6));
        } else {
            GridWriteCell("");
        }
    }
    GridEndLine("");
    all.Add(fee, extra);
    // An entry not started is already in the first sum, so the second is a part of it and the two
    // must not be added together.
    if (plats == rcEjStartat) notStarted.Add(fee, extra);
}

void WriteSumRow(const std::string& label, const EntrySums& s) {
    // Two empty cells put the label in the third column, under the organisers.
    Row({"", "", label, BlankPadInt(s.count, 3), BlankPadReal2(s.fees, 7), BlankPadReal2(s.extras, 7)});
}

} // namespace

void MemberEntriesView(ClubData& club, WindowHandle owner) {
    // Both files are needed: the members to pick from, and the competitions to search for their
    // entries.
    if (NoRecords(club.AnmFile, club.SeasonFilesOpen) || NoRecords(club.MedlFile, club.MedlFileOpen))
        return NoDataMessage(club, "Inga tävlingsinbjudningar/medlemmar inmatade!");
    ViewRun run(club, true);
    if (!run.PickMembers(owner, true, true, false)) return;
    if (!OpenGridView(owner, JoinedCaption(club, Ansi(": anmälningar: ")))) return;
    OpenCounterCancel(owner, 5, Ansi("Medlemmars anmälningar"));
    Row({"datum", Ansi("tävling"), Ansi("arrangör"), "klass", "plac [av]", Ansi("tid märke [segr](efter)"),
         Ansi("banlängd"), "kmtid", Ansi("poäng"), "avgift", "eftanm", "logi1", "logi2", "logi3"});
    const int picked = MedlPick->Antal();
    const int competitions = UsedRecs(club.AnmFile);
    bool cancelled = false;
    for (int ix = 0; !cancelled; ++ix) {
        const std::int32_t rec = MedlPick->GetPickData(ix);
        if (rec < 0) break;
        // The names and aktiv are copied now, for the counter line, the fee calculation and the
        // closing row written after both walks through the season.
        const std::string first = club.CurMedl->firstname.str(), last = club.CurMedl->lastname.str();
        const std::string aktiv = club.CurMedl->aktiv.str();
        SetCounterLine(2, BlankPadInt(ix + 1, 3) + " [" + BlankPadInt(picked, 3) + "] \"" + first + " " + last + "\"");

        int entries = 0;
        // The first walk only counts the member's entries, so that nothing has been written when
        // there are none. It costs a second walk for those who do have entries.
        ForEachCompetition(club, [&](int i) {
            SetCounterLine(3, Ansi("Tävling: ") + BlankPadInt(i, 3) + " [" + BlankPadInt(competitions, 3) + "] \"" +
                                  club.CurAnm->Arr.str() + "\"");
            for (int row = 1; row <= MaxEntries; ++row) {
                if (club.CurAnm->persAnm[row].prec == rec) ++entries;
                // The counter is updated at rows 1, 26, 51 and so on, not at each row.
                if (row % 25 == 1)
                    SetCounterLine(4, Ansi("Söker: ") + BlankPadInt(row, 3) + " [" + BlankPadInt(MaxEntries, 3) +
                                          "] " + BlankPadInt(entries, 4));
            }
            // Cancelling is noticed once per competition. Returning false ends the walk, and the
            // flag then ends the loop over members as well.
            cancelled = CounterAborted();
            return !cancelled;
        });
        // A member without entries shows nowhere in the table.
        if (cancelled || entries == 0) continue;

        // The sums are created anew for each member, so nothing carries over from the one before.
        EntrySums all, notStarted;
        ForEachCompetition(club, [&](int) {
            for (int row = 1; row <= MaxEntries; ++row) {
                if (row == 1 || row == 101)
                    SetCounterLine(4, Ansi("Söker: ") + BlankPadInt(row, 3) + " [" + BlankPadInt(MaxEntries, 3) + "]");
                const persanmRec& e = club.CurAnm->persAnm[row];
                if (e.prec == rec) WriteMemberEntryRow(club, e, aktiv, all, notStarted);
            }
            cancelled = CounterAborted();
            return !cancelled;
        });
        // A cancelled member gets no sums or name row, since the sums would cover only part of the
        // season. Rows already written stay and are shown.
        if (cancelled) break;
        GridEndLine("");
        WriteSumRow(Ansi("tävlingsanm:"), all);
        WriteSumRow("\"ej start\":", notStarted);
        // The name row comes after the member's entries and sums, closing the block.
        Row({"", first, last, aktiv});
        GridMarkHeading();
        GridEndLine("");
    }
    CloseCounter();
    GridShow();
}

// --- competitions ---

namespace {

// The individual entries (prec > 0) of the current competition, or its team
// rows in use when it has team entries.
int CountEntries(const ClubData& club, bool placedOnly) {
    int n = 0;
    if (!TeamEntries(club)) {
        for (int row = 1; row <= MaxEntries; ++row) {
            const persanmRec& e = club.CurAnm->persAnm[row];
            // With placedOnly set, entries that carry a result code or no place are left out,
            // because those values are 0 or less.
            if (e.prec > 0 && (!placedOnly || e.plats > 0)) ++n;
        }
    } else {
        for (int row = 1; row <= MaxTeamRows; ++row) {
            const laganmRec& t = club.CurLag->L[row];
            if (t.antal > 0 && (!placedOnly || t.plats > 0)) ++n;
        }
    }
    return n;
}

// The entries under a competition's row: six to a row in the entries mode,
// one to a row with its result in the results mode.
void WriteCompetitionEntries(ClubData& club, bool results) {
    constexpr int CellsPerRow = 6;
    int inRow = 0;
    // The results mode writes complete rows and never touches inRow, so the closing GridEndLine
    // below applies only to the entries mode.
    auto cell = [&](const std::string& name, const std::string& result) {
        if (results) {
            Row({"", name, result});
            return;
        }
        // The full row is ended only when another name arrives, so six names make one row and
        // seven make two. Each row starts with an empty cell that indents it under its
        // competition.
        if (inRow == CellsPerRow) {
            GridEndLine("");
            inRow = 0;
        }
        if (inRow == 0) GridWriteCell("");
        GridWriteCell(name);
        ++inRow;
    };
    if (!TeamEntries(club)) {
        for (int row = 1; row <= MaxEntries; ++row) {
            const persanmRec& e = club.CurAnm->persAnm[row];
            if (e.prec <= 0) continue;
            std::string text = e.klass.str();
            // A start time is added only when one is set, between the class and the name.
            if (e.stid > 0) text += " " + TimeText(1, e.stid);
            // The entry holds only a reference to the member, so the record is loaded into CurMedl
            // before the name is taken from it.
            LoadEntrantMember(club, e);
            text += " " + FullName(*club.CurMedl);
            cell(text, results ? CompetitionEntryResult(e) : std::string());
        }
    } else {
        for (int row = 1; row <= MaxTeamRows; ++row) {
            const laganmRec& t = club.CurLag->L[row];
            if (t.antal > 0) cell(t.namn.str(), results ? CompetitionTeamResult(t) : std::string());
        }
    }
    if (inRow > 0) GridEndLine("");
}

} // namespace

void CompetitionView(ClubData& club, WindowHandle owner, int mode) {
    if (NoRecords(club.AnmFile, club.SeasonFilesOpen)) return NoDataMessage(club, "Inga tävlingsinbjudningar inmatade!");
    // Mode is used as an index into the three titles further down, so other values stop here,
    // before anything is opened.
    if (mode < 0 || mode > 2) return;
    const std::string today = Today(club);
    ViewRun run(club, false);
    const bool picked = mode == 2 ? run.PickCompetitions(owner, false, true, 4) : run.PickCompetitions(owner, true, false, 1);
    if (!picked) return;
    static const char* const titles[3] = {"aktuella tävlingsinbjudningar", "aktuella tävlingsinbjudningar och anmälningar",
                                          "tävlingsresultat"};
    if (!OpenGridView(owner, ViewCaption(club, Ansi(titles[mode]) + ": "))) return;
    // These three heads match the date, name and organiser cells of each competition row. The
    // results mode has no further heads and just ends the line.
    GridWriteCell("");
    GridWriteCell(Ansi("Tävling"));
    GridWriteCell(Ansi("Arrangör"));
    if (mode < 2) Row({Ansi("Tävl.datum"), "Anm. datum lokalt", "Anm. till arr.", "EfterAnm. till arr."});
    else GridEndLine("");

    for (int ix = 0; AnmPick->GetPickData(ix) >= 0; ++ix) {
        const AnmRec& anm = *club.CurAnm;
        // A competition not yet held shows its entries in the results mode.
        const int own = mode < 2 ? mode : (today >= CompetitionFullDate(anm) ? 2 : 1);
        // A held competition that nobody entered is dropped before any cell is written. Under the
        // other modes it is still listed with its dates.
        if (own == 2 && CountEntries(club, false) == 0) continue;
        GridWriteCell(anm.tDatum.str());
        GridWriteCell(anm.Tvl.str());
        GridWriteCell(anm.Arr.str());
        if (own < 2) {
            GridWriteCell(anm.Dag.str() + " " + anm.tDatum.str());
            GridWriteCell(anm.iDatum.str());
            GridWriteCell(anm.aDatum.str());
            GridWriteCell(anm.eDatum.str());
            if (anm.vakthund) GridWriteCell("X");
        }
        GridEndLine("");
        if (own >= 1) WriteCompetitionEntries(club, own == 2);
    }
    GridShow();
}

// --- results exchange ---

void ResultExchangeView(ClubData& club, WindowHandle owner) {
    ViewRun run(club, false);
    if (!run.PickCompetitions(owner, false, true, 5)) return;
    if (!OpenGridView(owner, ViewCaption(club, Ansi("resultatbörs: ")))) return;
    Row({"", Ansi("tävling"), Ansi("arrangör"), "", "resultat"});
    for (int ix = 0; AnmPick->GetPickData(ix) >= 0; ++ix) {
        // CountEntries with placedOnly uses the same conditions as the loops below, so a
        // competition that passes writes at least one result row.
        if (CountEntries(club, true) > 0) {
            const AnmRec& anm = *club.CurAnm;
            bool first = true;
            // The date, name and organiser stand on the first result row only. Later rows start
            // with empty cells, so the results stay in the same columns.
            auto result = [&](const std::string& a, const std::string& b, const std::string& c) {
                if (first) Row({anm.tDatum.str(), anm.Tvl.str(), anm.Arr.str(), "", a, b, c});
                else Row({"", "", "", "", a, b, c});
                first = false;
            };
            if (!TeamEntries(club)) {
                for (int row = 1; row <= MaxEntries; ++row) {
                    const persanmRec& e = club.CurAnm->persAnm[row];
                    if (e.prec <= 0 || e.plats <= 0) continue;
                    static const char* const marks[4] = {"    ", " B  ", " S  ", " G  "};
                    // Marks outside 1 to 3 fall back to the blank entry, which keeps the index
                    // inside the table. Place 4 with mark 2 gives "  4 S  ".
                    const int mark = e.mark >= 1 && e.mark <= 3 ? e.mark : 0;
                    LoadEntrantMember(club, e);
                    result(e.klass.str(), FullName(*club.CurMedl), BlankPadInt(e.plats, 3) + marks[mark]);
                }
            } else {
                for (int row = 1; row <= MaxTeamRows; ++row) {
                    const laganmRec& t = club.CurLag->L[row];
                    // A team has no member name, so its middle cell is left empty and the place
                    // stays in the column used for individual entries.
                    if (t.antal > 0 && t.plats > 0) result(t.namn.str(), "", std::to_string(t.plats));
                }
            }
        }
        // This runs for each picked competition, leaving a blank line after its results. A
        // competition without placings leaves just that line.
        GridEndLine("");
    }
    GridEndLine("");
    GridShow();
}
