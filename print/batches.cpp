/*
 * Runs print jobs that turn picked members and competitions into address labels and giro forms. A
 * batch fetches the installed club, lets the user pick, starts a label or giro job, steps through
 * the picks and stops the job, also when the start failed. The picks, the club's current records
 * and CurGiro are shared state: GetPickData and the reads by record number replace the current
 * record, and the text builders then work from it. Rows and members needed after another read are
 * therefore copied first. For giro forms the payee has to be set before the first form.
 */
#include "print/batches.h"

#include <functional>
#include <set>

#include "base/codepage.h"
#include "base/counter.h"
#include "base/messages.h"
#include "base/report.h"
#include "base/text.h"
#include "club/club_data.h"
#include "club/rules.h"
#include "print/competition_pieces.h"
#include "print/giro.h"
#include "print/label_sheet.h"
#include "print/member_pieces.h"
#include "print/print_pieces.h"
#include "registers/pick_lists.h"
#include "storage/isam.h"

namespace {

constexpr char CR = '\r';

// "text" + n right-aligned in w + " [" + total right-aligned in w + "]".
std::string CountOf(std::string_view text, int n, int total, int w) {
    // CountOf("TvlAntal:", 3, 12, 3) gives "TvlAntal:  3 [ 12]". The fixed width keeps a counter
    // line from shifting while its number grows.
    return std::string(text) + BlankPadInt(n, w) + " [" + BlankPadInt(total, w) + "]";
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// One label of a text whose lines end with a lone CR.
void PrintLabelText(std::string_view text) {
    TEtikett label;
    FillLabel(label, text);
    // RunLabelSheet is given a pointer to the text, so the filled label is copied to a string that
    // lives through the call.
    std::string s = label.str();
    RunLabelSheet(PrintLabel, &s, "", 0);
}

void PrintLabelText(const TEtikett& label) { PrintLabelText(label.view()); }

// The member pick of the batches: filter and sort order asked for first.
bool PickMembers(ClubData& club, WindowHandle owner) {
    // Replaces an earlier member pick. The new one stays in the global after a cancelled dialog
    // too, so the calling batch needs a PicksFreed in scope. True means that the user confirmed
    // the pick.
    MedlPick = std::make_unique<TMedlPick>(club);
    MedlPick->InitM(owner, Ansi("Välj medlem(mar)"), false, true, true, true, true, true, false);
    return MedlPick->OkExec();
}

// The competition pick of the batches: competitions with entries, file order.
bool PickCompetitions(ClubData& club, WindowHandle owner) {
    AnmPick = std::make_unique<TAnmPick>(club);
    AnmPick->InitA(owner, Ansi("Välj tävling(ar)"), true, false, true, 0);
    return AnmPick->OkExec();
}

// Frees the picks however the batch ends.
struct PicksFreed {
    // Declared before the picks are made, so that each later return, cancelled dialogs included,
    // frees them. A pick that was never made is a null pointer, and resetting it does nothing.
    ~PicksFreed() {
        MedlPick.reset();
        AnmPick.reset();
    }
};

// The record a live record number reads into the current buffer, or false.
bool ReadMember(ClubData& club, std::int32_t rec) {
    // The lookup goes by record number, so the key is left empty. A hit replaces CurMedl, and a
    // caller that still needs the former member must have copied it.
    bool found = false, fileEnd = false;
    club.FindMember(RcRtn, "", rec, found, fileEnd);
    return found;
}

bool ReadCompetition(ClubData& club, std::int32_t rec) {
    bool found = false, fileEnd = false;
    club.FindCompetition(RcRtn, "", rec, found, fileEnd);
    return found;
}

// Every competition of the season in file order, read into CurAnm; each
// gets its record number and returns false to stop the walk.
void ForEachCompetition(ClubData& club, const std::function<bool(std::int32_t)>& each) {
    // ClearRtn puts the walk before the first competition and each NextRtn moves one on. The
    // callback runs between two such steps, so it must not clear or step this walk itself. The
    // walk ends at the end of the file, at a failed read or when the callback returns false.
    std::int32_t rec = 0;
    bool found = false, fileEnd = false;
    club.FindCompetition(ClearRtn, "", rec, found, fileEnd);
    if (!IsamSuccess) return;
    club.FindCompetition(NextRtn, "", rec, found, fileEnd);
    while (!fileEnd && found) {
        if (!each(rec)) return;
        club.FindCompetition(NextRtn, "", rec, found, fileEnd);
    }
}

bool SeasonHasCompetitions(const ClubData& club) {
    // The order of the tests matters: the record count is asked for only once the season is open
    // and the file pointer is set.
    return club.SeasonFilesOpen && club.AnmFile && UsedRecs(club.AnmFile) > 0;
}

bool ClubHasMembers(const ClubData& club) { return club.MedlFileOpen && club.MedlFile && UsedRecs(club.MedlFile) > 0; }

// The fee of an entry row whose own fees may be 0: the class fee of the
// entry's class, the member's class standing in for an open class.
double EntryFeeForMember(const AnmRec& anm, const persanmRec& row, const MedlRec& medl) {
    // Fees stored in the row win: 90 and 45 give 135 without a look at the class. Only a sum of 0
    // leads to the class fee. ClassFee also hands back a group, which is not used here.
    double f = row.avgift + row.eavgift;
    if (f == 0) {
        std::uint8_t group = 0;
        f = ClassFee(anm, row.eavgflag == 1 ? 'E' : ' ', row.klass.view(), medl.aktiv.view(), group);
    }
    return f;
}

void Add(EntryTotals& to, const EntryTotals& from) {
    to.count += from.count;
    to.fees += from.fees;
    to.extras += from.extras;
}

} // namespace

std::string HouseholdKey() {
    ClubData* club = PieceClub();
    if (!club) return {};
    // Address and town are joined before the cut, so a long address leaves less room for the town:
    // after 25 characters of address only 7 of the town take part. The key is empty when both
    // fields are empty.
    std::string key = club->CurMedl->adress.str() + club->CurMedl->ort.str();
    if (key.size() > 32) key.resize(32);
    return key;
}

bool SetGiroPayee(int bankgiroFrom) {
    ClubData* club = PieceClub();
    if (!club) return false;
    const InfoRec& info = *club->CurInfo;
    // A club whose form kind equals bankgiroFrom already gets its bankgiro number. The callers
    // pass different limits, so the choice may differ between batches for the same club.
    const std::string giro = (info.postgiromode < bankgiroFrom ? info.EgetPG : info.EgetBG).str();
    // The batch's forms start empty: a form last edited in a giro register
    // must not lend them its payer's account, reference or littera.
    NewGiroRec();
    CurGiro.TillG = std::string_view(giro).substr(0, 30);
    CurGiro.Mottagare = info.Klubb.view().substr(0, 30);
    if (!CurGiro.TillG.view().empty() && !CurGiro.Mottagare.view().empty()) return true;
    // The question is whether to stop, so the answer is turned round: a nonzero answer makes the
    // function return false and the batch ends before anything is printed.
    MessageLine = "Betalningsmottagare/GiroNr ej angivna. Avbryta ";
    return !ShowMessageLine(101);
}

// --- member labels ---

void MemberLabels(WindowHandle owner) {
    ClubData* club = PieceClub();
    if (!club) return;
    PicksFreed freed;
    if (!PickMembers(*club, owner)) return;
    // Taken once before printing: all decides whether the first and last labels are marked
    // "Urval.", and n is the total shown in the progress and on the last label.
    const bool all = MedlPick->Alla();
    const int n = MedlPick->Antal();
    if (StartLabelSheet("medlemsadresser", owner)) {
        const InfoRec& info = *club->CurInfo;
        std::string head = "Adresser. ..";
        if (!all) head += " Urval.";
        head += CR;
        head += info.Klubb.str() + " " + CR;
        // Names the categories whose filter is switched on, so the heading label shows what the
        // selection was limited to.
        for (int k = 1; k <= 5; ++k)
            if (info.Category[k].filter) head += info.Category[k].Name.str() + " ";
        head += CR;
        PrintLabelText(head);

        int count = 0;
        // GetPickData makes the picked member current, which is what MemberAddressText reads, and
        // a result of 0 or less ends the list. The abort test stands first, so no further member
        // is fetched after a cancel.
        for (int ix = 0; !PrintAborted() && MedlPick->GetPickData(ix) > 0; ++ix) {
            ++count;
            ShowPrintProgress(ix + 1, n);
            TEtikett label;
            MemberAddressText(label);
            PrintLabelText(label);
        }
        // Shows printed against picked, which differ after a cancelled job: 12 of 40 gives
        // "Utskrivna etiketter: 12 [ 40]".
        std::string last = CountOf("Utskrivna etiketter:", count, n, 3) + CR;
        if (!all) last += "Urval.";
        last += CR;
        PrintLabelText(last);
    }
    StopLabelSheet();
}

// --- competition labels ---

bool GatherAddressList(WindowHandle owner, std::vector<std::int32_t>& list, int limit) {
    // Cleared before the first test, so a caller never sees entries of an earlier list, whatever
    // is returned.
    list.clear();
    ClubData* club = PieceClub();
    if (!club || !AnmPick) return false;
    // Households are compared across the whole list, so that a family
    // entered in many competitions still gets one label.
    std::set<std::int32_t> members;
    std::set<std::string> households;
    const int n = AnmPick->Antal();
    bool full = false;
    OpenCounterCancel(owner, 5, "");
    for (int ix = 0; !full && !CounterAborted(); ++ix) {
        const std::int32_t comp = AnmPick->GetPickData(ix);
        if (comp <= 0) break;
        SetCounterLine(2, CountOf("TvlAntal:", ix + 1, n, 3));
        // The limit is tested just before something would be added, so a list that fits exactly
        // gives no message. With limit 3, one competition and three new households, the list holds
        // the competition and two members, and the third sets full.
        if (static_cast<int>(list.size()) >= limit) {
            full = true;
            break;
        }
        // The sign tells the two kinds apart in one list: record numbers are positive, so a
        // negative entry is a competition and a positive one a member.
        list.push_back(-comp);
        // The entrants are taken first: the walk then reads their members.
        std::vector<std::int32_t> entrants;
        for (int r = 1; r <= MaxEntries; ++r) entrants.push_back(club->CurAnm->persAnm[r].prec);
        for (std::int32_t prec : entrants) {
            if (CounterAborted()) break;
            if (prec <= 0) continue;
            if (!ReadMember(*club, prec)) continue;
            const std::string key = HouseholdKey();
            // A member without address and town has an empty key and is compared by record number
            // alone. Otherwise all members lacking an address would count as one household.
            if (members.count(prec) || (!key.empty() && households.count(key))) continue;
            if (static_cast<int>(list.size()) >= limit) {
                full = true;
                break;
            }
            list.push_back(prec);
            members.insert(prec);
            if (!key.empty()) households.insert(key);
            SetCounterLine(3, CountOf("Tvl&MedlAntal:", static_cast<int>(list.size()), MaxEntries, 4));
        }
    }
    // The counter's state is read before its window is closed. A full list is no cancel: the
    // function still returns true, and what was gathered gets printed.
    const bool cancelled = CounterAborted();
    CloseCounter();
    if (full) {
        MessageLine = "Max " + std::to_string(limit) + " etiketter, resten skrivs ej ut!";
        ShowMessageLine(1);
    }
    return !cancelled;
}

void CompetitionLabels(WindowHandle owner) {
    ClubData* club = PieceClub();
    if (!club) return;
    std::vector<std::int32_t> list;
    {
        // The inner scope frees the picks before printing begins. From here on the batch works
        // from the list of record numbers alone.
        PicksFreed freed;
        if (!PickCompetitions(*club, owner)) return;
        if (!GatherAddressList(owner, list)) return;
    }
    if (list.empty()) return;

    if (StartLabelSheet("anm.medl.etiketter", owner)) {
        const InfoRec info = *club->CurInfo;
        PrintLabelText(std::string("Adresser. ..") + CR + info.Klubb.str() + " " + CR + Ansi("Anmälning") + CR);

        // The competitions, four to a label.
        std::string text;
        int onLabel = 0;
        for (std::int32_t e : list) {
            // Members are passed over before any read, and a competition that cannot be read takes
            // no place on a label.
            if (e >= 0 || !ReadCompetition(*club, -e)) continue;
            text += club->CurAnm->Arr.str() + " " + club->CurAnm->tDatum.str() + CR;
            // A label goes out at every fourth competition and the rest follows after the loop:
            // ten competitions give two labels of four and one of two.
            if (++onLabel == 4) {
                PrintLabelText(text);
                text.clear();
                onLabel = 0;
            }
        }
        if (onLabel > 0) PrintLabelText(text);

        // The club's own receivers: start list, result list, treasurer.
        for (const TAdress* a : {&info.adressS, &info.adressR, &info.adressK}) {
            std::string t = info.Klubb.str() + CR;
            for (int line = 1; line <= 3; ++line) t += (*a)[line].str() + CR;
            PrintLabelText(t);
        }

        // Prints in list order, so an organiser's label comes just before those of its entrants.
        // Records that can no longer be read are skipped without ending the job.
        for (std::int32_t e : list) {
            if (PrintAborted()) break;
            TEtikett label;
            if (e < 0) {
                if (!ReadCompetition(*club, -e)) continue;
                OrganiserAddressText(label);
            } else {
                if (!ReadMember(*club, e)) continue;
                MemberAddressText(label);
            }
            PrintLabelText(label);
        }
    }
    StopLabelSheet();
}

// --- giro forms for the entrants of competitions ---

void CompetitionGiroForms(WindowHandle owner) {
    ClubData* club = PieceClub();
    if (!club) return;
    if (!SeasonHasCompetitions(*club)) {
        MessageLine = Ansi("Inga tävlingsinbjudningar inmatade!");
        ShowMessageLine(1);
        return;
    }
    // Asked before the pick, so a user who stops over a missing giro number has not picked in
    // vain.
    if (!SetGiroPayee(postgiro1)) return;
    PicksFreed freed;
    if (!PickCompetitions(*club, owner)) return;
    const int n = AnmPick->Antal();
    if (StartGiroPrint(Ansi("tävlingsgiro"), owner)) {
        ShowPrintStatus1(Ansi("Giro för tävlingsanmälan"));
        for (int ix = 0; !GiroPrintAborted() && AnmPick->GetPickData(ix) > 0; ++ix) {
            ShowPrintProgress(ix + 1, n);
            for (int r = 1; r <= MaxEntries && !GiroPrintAborted(); ++r) {
                // A copy, because loading the member reads into the club's current buffers while
                // the row is still needed for the fee and the form.
                const persanmRec row = club->CurAnm->persAnm[r];
                if (row.prec <= 0) continue;
                // Must come before EntrantGiroText, which takes the payer from the current member.
                LoadEntrantMember(*club, row);
                ShowPrintStatus3("Antal:" + BlankPadInt(r, 4) + "[" + BlankPadInt(MaxEntries, 4) + "]");
                double fee = row.avgift + row.eavgift;
                if (fee == 0) fee = club->DefaultEntryFee(row);
                EntrantGiroText(row, fee);
            }
        }
    }
    StopGiroPrint();
}

// --- giro forms with each member's entry totals ---

void MemberCompetitionGiro(WindowHandle owner) {
    ClubData* club = PieceClub();
    if (!club) return;
    if (!SeasonHasCompetitions(*club) || !ClubHasMembers(*club)) return;
    if (!SetGiroPayee(bankgiro)) return;
    PicksFreed freed;
    // The competition pick is opened only when the member pick was confirmed. Both picks are
    // needed until the last form.
    if (!PickMembers(*club, owner) || !PickCompetitions(*club, owner)) return;
    const int n = MedlPick->Antal();
    const int picked = AnmPick->Antal();
    EntryTotals grandAll, grandNotStarted, grandLate;
    if (StartGiroPrint(Ansi("tävlingsgiro"), owner)) {
        for (int ix = 0; !GiroPrintAborted(); ++ix) {
            const std::int32_t member = MedlPick->GetPickData(ix);
            if (member <= 0) break;
            ShowPrintProgress(ix + 1, n);
            ShowPrintStatus1(Quoted(club->CurMedl->SortOrdn.view()));
            // Kept because reads during the two walks may replace the current member. It is put
            // back before the form is filled, as the payer is taken from there.
            const MedlRec medl = *club->CurMedl;

            // The picked competitions in file order, until the job is cancelled.
            auto eachPicked = [&](const std::function<void(int position)>& visit) {
                ForEachCompetition(*club, [&](std::int32_t rec) {
                    const int position = AnmPick->CheckPickItem(rec);
                    if (position >= 0) visit(position);
                    return !GiroPrintAborted();
                });
            };
            // The first walk only counts the member's entries in the picked competitions. Members
            // with none are passed over and get no form; the fees are worked out in a second walk
            // for the others.
            int c = 0;
            eachPicked([&](int position) {
                ShowPrintStatus3(CountOf("", position + 1, picked, 3));
                ShowPrintStatus4(Quoted(club->CurAnm->Arr.view()));
                for (int r = 1; r <= MaxEntries; ++r) {
                    const std::int32_t prec = club->CurAnm->persAnm[r].prec;
                    ShowPrintStatus5(CountOf(Ansi("Söker: "), r, MaxEntries, 3) + " " + BlankPadInt(prec, 4) + "=" +
                                     BlankPadInt(member, 4));
                    if (prec == member) ++c;
                }
            });
            if (c == 0) continue;

            // The last two groups are parts of the first. Entries of 100, 80 and 120, the second
            // not started and the third late, give 3 and 300 in all, 1 and 80 not started, 1 and
            // 120 late. An entry that is both is added to all three.
            EntryTotals all, notStarted, late;
            eachPicked([&](int) {
                for (int r = 1; r <= MaxEntries; ++r) {
                    const persanmRec row = club->CurAnm->persAnm[r];
                    if (row.prec != member) continue;
                    const double f = EntryFeeForMember(*club->CurAnm, row, medl);
                    double x = 0;
                    bool isLate = false, notStart = false;
                    // Mode 0 prints nothing and only gives the extras and the two flags. The
                    // prices of the extras come from CurAnm, so the call belongs inside the walk,
                    // while that competition is current.
                    FormatEntrantResult(0, row, f, x, isLate, notStart);
                    const EntryTotals one{1, f, x};
                    Add(all, one);
                    if (notStart) Add(notStarted, one);
                    if (isLate) Add(late, one);
                }
            });
            // A cancel may have cut the walk short. The totals would then be incomplete, so they
            // are neither printed nor added to the grand totals.
            if (GiroPrintAborted()) break;
            *club->CurMedl = medl;
            CompetitionGiroTotals(all, notStarted, late);
            Add(grandAll, all);
            Add(grandNotStarted, notStarted);
            Add(grandLate, late);
        }
        // The closing form uses an emptied member record with "Sammanlagt" as first name, so the
        // payer field does not show the last member's name or address.
        if (!GiroPrintAborted()) {
            club->NewMedlRec();
            club->CurMedl->firstname = "Sammanlagt";
            CompetitionGiroTotals(grandAll, grandNotStarted, grandLate);
        }
    }
    StopGiroPrint();
}

// --- member-fee giro forms ---

void MemberFeeGiroForms(WindowHandle owner) {
    ClubData* club = PieceClub();
    if (!club) return;
    PicksFreed freed;
    if (!PickMembers(*club, owner)) return;
    if (!SetGiroPayee(postgiro1)) return;
    const int n = MedlPick->Antal();
    if (StartGiroPrint("medlemsgiro", owner)) {
        for (int ix = 0; !GiroPrintAborted() && MedlPick->GetPickData(ix) > 0; ++ix) {
            ShowPrintProgress(ix + 1, n);
            // Works on the member that GetPickData has just made current, so it must run before
            // the pick is stepped on.
            PrintMemberFeeGiro(club->CurInfo->postgiromode);
        }
    }
    StopGiroPrint();
}
