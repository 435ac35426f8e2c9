/*
 * Writes a heading and then a section for each badge group with the picked members whose best
 * badge it is. The members are picked first, through the shared MedlPick; then the file is opened,
 * FillBestBadges fills the table of best badges from the entries, and the pick is walked once per
 * group. PickScope spans all of this, and once the file has been asked for, each return goes
 * through CloseExport.
 */
#include "exchange/badge_export.h"

#include <memory>

#include "base/codepage.h"
#include "base/counter.h"
#include "base/datetext.h"
#include "base/ixport.h"
#include "base/messages.h"
#include "base/text.h"
#include "club/rules.h"
#include "exchange/publish_text.h"
#include "registers/pick_lists.h"
#include "storage/isam.h"

namespace {

constexpr int ProgressLines = 5;

// The member pick and the list filter it changes, given back on every path.
struct PickScope {
    // Must be built before the filter is changed, since the destructor brings back what is saved
    // here.
    explicit PickScope(ClubData& c) : club(c) { club.SaveListFilter(0); }
    ~PickScope() {
        MedlPick.reset();
        club.RestoreListFilter();
    }
    ClubData& club;
};

} // namespace

ExportOutcome ExportBadgesVentura(ClubData& club, WindowHandle owner) {
    if (!ExportFilesReady(club, true)) return {};
    PickScope scope(club);
    club.CurInfo->xfilter[1] = true;  // members with a class
    MedlPick = std::make_unique<TMedlPick>(club);
    MedlPick->InitM(owner, Ansi("Välj medlem(mar)"), false, true, false, false, true, false, false);
    // The channel has not been touched yet, so there is nothing to close.
    if (!MedlPick->OkExec()) return {};
    const int n = MedlPick->Antal();

    ExchangeWriter writer(';');
    if (!OpenExportFile(owner, ';', ProgressLines, ";*.mdl", "mdl")) return CloseExport(writer, false);

    SetCounterLine(2, "letar t\xe4vlingar");
    BestBadgeTable best;
    const int nc = UsedRecs(club.AnmFile);
    const int skipped = FillBestBadges(club, best, [&](int competition, int row) {
        if (row == 1) SetCounterLine(3, "T\xe4vling " + BlankPadInt(competition, 3) + " [" + BlankPadInt(nc, 3) + "]");
        SetCounterLine(4, "Anm\xe4ld " + BlankPadInt(row, 4) + " [" + BlankPadInt(MaxEntries, 4) + "]");
    });

    NowText();
    WriteIxportLine(VenturaParagraphLine("Mark_huvud", "Er\xf6vrade m\xe4rken " + DateTimeText(19)));
    int written = 0;
    bool cancelled = false;
    for (const int badge : BadgeGroupOrder) {
        if (cancelled) break;
        const std::string group = BadgeReportWord(badge);
        SetCounterLine(2, group);
        WriteIxportLine(VenturaParagraphLine("Mark_value", group));
        for (int i = 0;; ++i) {
            // A negative number ends the pick. The name below is read from CurMedl, so this call
            // has to come before it in each round.
            const std::int32_t rec = MedlPick->GetPickData(i);
            if (rec < 0) break;
            SetCounterLine(3, "Antal:" + BlankPadInt(i + 1, 4) + " Totalt:" + BlankPadInt(n, 4));
            // A member has one best badge and so lands in one group at most; a member with none of
            // the listed badges is not written.
            if (best.Best(rec) == badge) {
                const std::string name = ShortMemberName(club.CurMedl->firstname.view(), club.CurMedl->lastname.view());
                SetCounterLine(4, name);
                if (WriteIxportLine(VenturaParagraphLine("Mark_entry", name))) ++written;
            }
            if (CounterAborted()) {
                // The break leaves only the inner loop; the flag stops the groups. The file is
                // still closed normally with what it has.
                cancelled = true;
                break;
            }
        }
    }
    ExportOutcome outcome = CloseExport(writer, true);
    outcome.records = written;
    // Appended after CloseExport, which puts its own summary on the message line first.
    if (skipped > 0 && outcome.closedOk)
        MessageLine = MessageLine.str() + " - " + ZeroPadInt(skipped, 0) +
                      Ansi(" anmälningar med medlemsnummer utanför märkestabellen överhoppade");
    return outcome;
}

ExportOutcome ExportBadgesVentura(WindowHandle owner) {
    ClubData* club = InstalledExportClub();
    return club ? ExportBadgesVentura(*club, owner) : ExportOutcome{};
}
