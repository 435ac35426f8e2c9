// The competition dialog's logic on a real season, without a window: the
// date texts, the fee checks and the fee totals, the entries buttons and
// their hooks, Cancel, the right-click menus and the web-page filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "registers/address_dialog.h"
#include "registers/date_dialog.h"
#include "registers/web_page.h"
#include "tests/registers/competition_fixture.h"

namespace {

using comptest::CompetitionFixture;

class CompetitionDialog : public CompetitionFixture {
protected:
    // A scripted date picker that picks `date`.
    static DialogViewShow<DatePickModel> Picks(CalendarDate date) {
        return [date](WindowHandle, DatePickModel& m) {
            m.picked = date;
            return true;
        };
    }
};

TEST(CompetitionDates, CenturyIs19OnlyFor80To99) {
    // Decided by the first two digits of the year: 80 and 98 fall in the 1900s, 79 and 00 in the
    // 2000s. An empty date counts as 20.
    const std::pair<const char*, const char*> cases[] = {
        {"98-05-01", "19"}, {"80-01-01", "19"}, {"79-12-31", "20"}, {"15-06-13", "20"}, {"00-01-01", "20"}, {"", "20"}};
    for (const auto& [date, century] : cases) EXPECT_EQ(CenturyOf(date), century) << date;
}

TEST_F(CompetitionDialog, FieldsAreShownAsTheDialogEditsThem) {
    AnmRec& a = *club->CurAnm;
    a.tDatum = "98-05-01A";
    a.Dag = Ansi("Fredag ");
    a.aDatum = Ansi("Måndag 1998-04-20");
    a.avge = 120.5;
    a.avgu = 0;
    a.logi[2] = 150;
    a.efaktor = "+20";
    a.postgiromode = bankgiro;
    a.mtabell = 13;
    TtvlDlg d(*club, false);
    EXPECT_EQ(d.Text(TvlField::TvlDatum), "1998-05-01A");
    EXPECT_EQ(d.Text(TvlField::ADag), Ansi("Måndag"));
    EXPECT_EQ(d.Text(TvlField::ADatum), "1998-04-20");
    EXPECT_EQ(d.Text(TvlField::Elit), "120");  // no decimals, a half to even
    EXPECT_EQ(d.Text(TvlField::Ungd), "");     // 0 is not shown
    EXPECT_EQ(d.Text(TvlField::Xavg2), "150");
    EXPECT_EQ(d.Text(TvlField::Efaktor), "+20");
    EXPECT_EQ(d.Text(TvlField::Adress), "");  // until the address button is used
    EXPECT_TRUE(d.useBankgiro);
    EXPECT_EQ(d.badgeLine, 3);

    a.tDatum = "15-06-13";
    // The edits are filled when the dialog is made, so the changed date needs a new dialog to be
    // seen.
    TtvlDlg d2(*club, false);
    EXPECT_EQ(d2.Text(TvlField::TvlDatum), "2015-06-13");
}

TEST_F(CompetitionDialog, OkStoresTheEditsInTheirStoredForms) {
    TtvlDlg d(*club, true);
    d.SetText(TvlField::Tvl, "Vinterserien");
    // Nine characters are kept from the third on: the 20 in front and the blank at the end fall
    // away, and the letter stays in lower case.
    d.SetText(TvlField::TvlDatum, "2015-06-13a ");
    d.SetText(TvlField::TvlDag, Ansi("Lördag "));
    d.SetText(TvlField::LDag, Ansi("Måndag "));
    d.SetText(TvlField::LDatum, "2015-06-01");
    d.SetText(TvlField::Postgiro, "12345-6");
    d.useBankgiro = true;
    d.licens = true;
    d.badgeLine = 5;
    club->AnmState[1] = 7;
    ASSERT_TRUE(d.Ok());
    const AnmRec& a = *club->CurAnm;
    EXPECT_EQ(a.tDatum.view(), "15-06-13a");  // characters 3 to 11 as typed
    EXPECT_EQ(a.Dag.view(), Ansi("Lördag "));
    EXPECT_EQ(a.iDatum.view(), Ansi("Måndag 2015-06-01"));
    EXPECT_EQ(a.aDatum.view(), Ansi("Måndag 2025-00-00"));  // the new competition's, re-joined
    EXPECT_EQ(a.pgiro.view(), "12345-6");
    EXPECT_EQ(a.postgiromode, bankgiro);
    EXPECT_TRUE(a.licens);
    EXPECT_EQ(a.mtabell, 21);
    EXPECT_EQ(club->AnmState[1], 0);
}

TEST_F(CompetitionDialog, DuplicateCheckLooksUpTheTextThatWillBeStored) {
    Store("15-06-13a");
    Store("15-06-13A");
    struct Case {
        const char* typed;
        const char* after;  // the date edit after the refusal
    };
    // Both would be stored as texts that exist already.
    const Case cases[] = {{"2015-06-13a", "2015-06-13B"}, {"2015-06-13AB", "2015-06-13C"}};
    // "2015-06-13a" would be stored as 15-06-13a and "2015-06-13AB" as 15-06-13A, and both are
    // there already. The refused edit then shows the letter after the last one typed, in upper
    // case: a becomes B, and AB becomes C.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        club->NewAnmRec();
        TtvlDlg d(*club, true);
        d.SetText(TvlField::TvlDatum, c.typed);
        EXPECT_FALSE(d.Ok());
        EXPECT_EQ(d.Text(TvlField::TvlDatum), c.after);
        EXPECT_EQ(d.Focus(), static_cast<int>(TvlField::TvlDatum));
    }
}

TEST_F(CompetitionDialog, NoBadgeTableChosenKeepsTheStoredOne) {
    // No line of the badge box has table 99, so the dialog opens with -1 and Ok must leave the
    // number as it is.
    club->CurAnm->mtabell = 99;
    TtvlDlg d(*club, true);
    EXPECT_EQ(d.badgeLine, -1);
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(club->CurAnm->mtabell, 99);
}

TEST_F(CompetitionDialog, FeeEditsTakeOnlyWholeFiniteNumbers) {
    struct Case {
        const char* text;
        bool ok;
        double stored;
    };
    // A new competition starts with the fee 120, which is what a refused text leaves in place. An
    // empty edit is accepted and leaves 120 too. The comma is refused here, while ReadAmount in
    // the club dialog takes it, and so are texts that read as infinity or as no number, or that
    // overflow a double like 1e999.
    const Case cases[] = {
        {"12.75", true, 12.75}, {" 40 ", true, 40},  {"+5", true, 5},        {"1e2", true, 100},
        {"", true, 120},        {"12,75", false, 120}, {"12x", false, 120},  {"inf", false, 120},
        {"nan", false, 120},    {"1e999", false, 120}, {"+-1", false, 120},  {".", false, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        club->NewAnmRec();
        beeper.count = 0;
        TtvlDlg d(*club, true);
        d.SetText(TvlField::Elit, c.text);
        EXPECT_EQ(d.StoreFeeFields(), c.ok);
        EXPECT_EQ(club->CurAnm->avge, c.stored);
        EXPECT_EQ(beeper.count, c.ok ? 0 : 1);
        if (!c.ok) {
            EXPECT_EQ(d.StatusText(), Ansi("fel på avgiften, endast numeriskt värde"));
            EXPECT_EQ(d.Focus(), static_cast<int>(TvlField::Elit));
        }
    }
}

TEST_F(CompetitionDialog, AllFeesAreStoredPastARefusedOneAndTheFocusGoesToTheLast) {
    TtvlDlg d(*club, true);
    d.SetText(TvlField::Elit, "x");
    d.SetText(TvlField::Ungd, "40");
    d.SetText(TvlField::Startl, "1,5");
    d.SetText(TvlField::Xavg3, "25");
    d.SetText(TvlField::Efaktor, "*2");
    // Ok stores what it can and returns false in the end. Elit and Startl are refused, which gives
    // two beeps, and the focus moves on to the second; the valid fees beside them are already in
    // the record.
    EXPECT_FALSE(d.Ok());
    const AnmRec& a = *club->CurAnm;
    EXPECT_EQ(a.avgu, 40.0);
    EXPECT_EQ(a.logi[3], 25.0);
    EXPECT_EQ(a.efaktor.view(), "*2");
    EXPECT_EQ(d.Focus(), static_cast<int>(TvlField::Startl));
    EXPECT_EQ(beeper.count, 2);

    // 12.75 is kept exactly and shown rounded the next time.
    d.SetText(TvlField::Elit, "12.75");
    d.SetText(TvlField::Startl, "");
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(a.avge, 12.75);
    TtvlDlg again(*club, false);
    EXPECT_EQ(again.Text(TvlField::Elit), "13");
}

TEST_F(CompetitionDialog, AnUntouchedFeeKeepsItsOreThroughOk) {
    // The edits show whole kronor; an OK must not round what it did not change.
    AnmRec& a = *club->CurAnm;
    a.avge = 120;
    a.avgo = 85.5;
    a.startlista = 12.75;
    TtvlDlg d(*club, false);
    // Shown as whole kronor: 85.5 becomes 86, the even neighbour, and 12.75 becomes 13.
    ASSERT_EQ(d.Text(TvlField::Other), "86");
    ASSERT_EQ(d.Text(TvlField::Startl), "13");
    d.SetText(TvlField::Elit, "130");
    d.SetText(TvlField::Startl, "14");
    // Ok stores just the fee edits that were changed since the dialog opened. Other still shows 86
    // and so keeps 85.5; storing its text would have turned the fee into 86.
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(a.avgo, 85.5);
    EXPECT_EQ(a.avge, 130.0);
    EXPECT_EQ(a.startlista, 14.0);
}

TEST_F(CompetitionDialog, ATypedDateShowsItsWeekday) {
    const struct {
        TvlDate date;
        const char* typed;
        const char* day;  // UTF-8; what the day edit shows afterwards
    } cases[] = {
        {TvlDate::Competition, "2026-05-17", "Söndag"},
        {TvlDate::Entry, "2026-05-03", "Söndag"},
        {TvlDate::Local, "2024-02-29", "Torsdag"},
        {TvlDate::Late, "2026-05-13A", "Onsdag"},
        // Not a whole date of the calendar: the day stays as it was.
        {TvlDate::Entry, "2026-05-00", "Måndag"},
        {TvlDate::Entry, "2025-02-29", "Måndag"},
        {TvlDate::Entry, "2026-13-01", "Måndag"},
        {TvlDate::Entry, "2026-05-1", "Måndag"},
        {TvlDate::Entry, "2026-0x-01", "Måndag"},
    };
    // A letter after a full date is allowed, as in 2026-05-13A, but the date itself has to exist:
    // 2024-02-29 is in a leap year, 2025-02-29 is not. A day with one digit is too short to be
    // read.
    for (const auto& c : cases) {
        TtvlDlg d(*club, true);
        // The dates are tried with Måndag in the day edit. None of the whole dates falls on a
        // Monday, so a day that was set can be told from one left alone.
        d.SetText(DayFieldOf(c.date), Ansi("Måndag"));
        d.SetText(DateFieldOf(c.date), c.typed);
        d.DateTyped(c.date);
        EXPECT_EQ(TrimTrailingBlanks(d.Text(DayFieldOf(c.date))), Ansi(c.day)) << c.typed;
    }
    TvlDate which;
    EXPECT_TRUE(TtvlDlg::IsDateEdit(TvlField::EDatum, which));
    EXPECT_EQ(which, TvlDate::Late);
    EXPECT_FALSE(TtvlDlg::IsDateEdit(TvlField::EDag, which));
}

TEST_F(CompetitionDialog, FeeTotalsFollowTheFeesInForceAndAreBackBeforeOk) {
    WithEntries();  // elite 120 normal, youth 35 late under "*1.5"
    const SumRec& s = club->CurAnm->Sum;
    ASSERT_EQ(s.e, 120.0);
    // The youth fee of 35 times 1.5 for the late entry.
    ASSERT_EQ(s.eu, 52.5);
    const int season = club->CurInfo->anmval;
    // Index 0 sums over the categories of the season. It is a reference, so the lines below see it
    // follow the dialog.
    const CategoryAnmRec& all = club->CurInfo->CategoryAnm[season][0];
    ASSERT_EQ(all.sumAnmavg, 120.0);

    TtvlDlg d(*club, false);
    // Entering a fee edit takes the entries out; leaving puts them back.
    d.FeeEditEntered();
    EXPECT_TRUE(d.TotalsOut());
    EXPECT_EQ(s.nord, 0);
    d.SetText(TvlField::Elit, "150");
    // The entries had been taken out at the old fee of 120 and go in at 150; taking them out after
    // the change would subtract an amount that was never added.
    EXPECT_TRUE(d.FeeEditLeft());
    EXPECT_FALSE(d.TotalsOut());
    EXPECT_EQ(s.e, 150.0);
    EXPECT_EQ(all.sumAnmavg, 150.0);

    // A late-entry rule changed without entering a fee edit is counted at OK.
    d.SetText(TvlField::Efaktor, "*2");
    // Enter in a fee edit reaches OK without leaving it.
    d.FeeEditEntered();
    d.SetText(TvlField::Ungd, "40");
    // Ok finds the totals out and puts them back itself with the fees of that moment: 40 times 2
    // for the late youth entry is 80, and 150 + 80 gives 230.
    ASSERT_TRUE(d.Ok());
    EXPECT_FALSE(d.TotalsOut());
    EXPECT_EQ(s.eu, 80.0);
    EXPECT_EQ(s.eft, 80.0);
    EXPECT_EQ(s.all, 230.0);
    EXPECT_EQ(s.nord, 1);
    EXPECT_EQ(s.neft, 1);
    EXPECT_EQ(all.sumEanmavg, 80.0);
    EXPECT_EQ(all.AnmCount, 1);
    EXPECT_EQ(all.EanmCount, 1);

    // The focus leaving as the window closes changes nothing any more.
    const comptest::DialogState after = State();
    d.SetText(TvlField::Elit, "999");
    // The totals went back in at Ok, so this call has nothing to do; a second count would add the
    // entries twice.
    d.FeeEditLeft();
    EXPECT_EQ(State(), after);
}

TEST_F(CompetitionDialog, APickedCompetitionDateFillsOnlyTheUnsetDeadlines) {
    // One deadline has a real date. The other two have 00 as month and day, which the dialog takes
    // as not set.
    club->CurAnm->aDatum = Ansi("Fredag 2015-06-05");
    TtvlDlg d(*club, true);
    ASSERT_EQ(d.Text(TvlField::LDatum), "2025-00-00");
    {
        ScopedDialogView<DatePickModel> pick(Picks({2015, 6, 13}));
        // Sets date and weekday of the competition and copies both into the deadlines whose date
        // is not set.
        ASSERT_TRUE(d.PickDateOf(NoWindow, TvlDate::Competition));
    }
    EXPECT_EQ(d.Text(TvlField::TvlDatum), "2015-06-13");
    EXPECT_EQ(d.Text(TvlField::TvlDag), Ansi("Lördag "));
    EXPECT_EQ(d.Text(TvlField::ADatum), "2015-06-05");
    EXPECT_EQ(d.Text(TvlField::ADag), "Fredag");
    for (TvlDate k : {TvlDate::Local, TvlDate::Late}) {
        EXPECT_EQ(d.Text(DateFieldOf(k)), "2015-06-13");
        EXPECT_EQ(d.Text(DayFieldOf(k)), Ansi("Lördag "));
    }

    // The same date again keeps its letter; the deadlines never take one.
    d.SetText(TvlField::TvlDatum, "2015-06-13A");
    // A day of 00 alone is enough for the deadline to count as not set.
    d.SetText(TvlField::EDatum, "2015-06-00");
    {
        ScopedDialogView<DatePickModel> pick(Picks({2015, 6, 13}));
        ASSERT_TRUE(d.PickDateOf(NoWindow, TvlDate::Competition));
    }
    EXPECT_EQ(d.Text(TvlField::TvlDatum), "2015-06-13A");
    EXPECT_EQ(d.Text(TvlField::EDatum), "2015-06-13");

    // A deadline's own button sets only that deadline; Cancel changes nothing.
    {
        ScopedDialogView<DatePickModel> pick(Picks({2015, 6, 1}));
        ASSERT_TRUE(d.PickDateOf(NoWindow, TvlDate::Local));
    }
    EXPECT_EQ(d.Text(TvlField::LDatum), "2015-06-01");
    EXPECT_EQ(d.Text(TvlField::LDag), Ansi("Måndag "));
    ScopedDialogView<DatePickModel> cancel([](WindowHandle, DatePickModel&) { return false; });
    EXPECT_FALSE(d.PickDateOf(NoWindow, TvlDate::Late));
    EXPECT_EQ(d.Text(TvlField::EDatum), "2015-06-13");
}

TEST_F(CompetitionDialog, EntriesButtonsFollowTheKindOfEntries) {
    struct Case {
        int teamRows;
        int individual;  // normal elite entries counted in Sum
        bool anmal, badge, laganmal, picture;
    };
    // With neither kind of entry both buttons are offered, as the first entry decides which kind
    // it will be. After that the other button is off. The picture needs at least one entry of
    // either kind.
    const Case cases[] = {
        {0, 0, true, true, true, false},
        {2, 0, false, false, true, true},
        {0, 3, true, true, false, true},
        {2, 3, true, true, false, true},  // damaged: the individual entries win
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.teamRows) + "/" + std::to_string(c.individual));
        club->NewAnmRec();
        // L[0] carries the number of team rows; the teams themselves start at L[1].
        club->CurLag->L[0].antal = static_cast<std::int16_t>(c.teamRows);
        club->CurAnm->Sum.ne = static_cast<std::int16_t>(c.individual);
        TtvlDlg d(*club, false);
        const TtvlDlg::EntryButtons& b = d.Buttons();
        EXPECT_EQ(b.anmal, c.anmal);
        EXPECT_EQ(b.badgeTable, c.badge);
        EXPECT_EQ(b.laganmal, c.laganmal);
        EXPECT_EQ(b.entriesPicture, c.picture);
    }
}

TEST_F(CompetitionDialog, CancelAfterEntriesRestoresEverythingByteForByte) {
    const std::int32_t m = AddMember("Lind", "Per", "SE");
    struct Case {
        const char* name;
        bool team;
    };
    for (const Case& c : {Case{"individual", false}, Case{"team", true}}) {
        SCOPED_TRACE(c.name);
        club->NewAnmRec();
        if (!c.team) WithEntries();

        ScopedDialogView<IndividualEntriesCall> individual([m](WindowHandle, IndividualEntriesCall& call) {
            ClubData& k = *call.club;
            // The -1 takes the entries out of the sums and the +1 puts them in again. Rows are
            // changed in between, so what is taken out matches what had been added before.
            k.RecountAndSortEntries(-1);
            persanmRec& e = k.CurAnm->persAnm[7];
            e.prec = static_cast<std::int16_t>(m);
            e.lastname = "Lind";
            e.firstname = "Per";
            e.klass = "H21E";
            e.avgflag = fgElite;
            k.CurAnm->persAnm[1].avgift = 99.0;
            k.RecountAndSortEntries(+1);
            return true;
        });
        ScopedDialogView<TeamEntriesCall> team([](WindowHandle, TeamEntriesCall& call) {
            ClubData& k = *call.club;
            k.CurLag->L[1].antal = 1;
            k.CurLag->L[1].namn = "Lag 1";
            k.CurLag->L[1].avgift = 300.0;
            k.RecountTeamTotals();
            return true;
        });
        club->CurAnm->adress[1] = "kvar";
        // Taken before the dialog is made, with an address in the record, so it is the state that
        // Cancel has to reach again.
        const comptest::DialogState withAddress = State();
        TtvlDlg d(*club, false);
        d.FeeEditEntered();
        d.SetText(TvlField::Elit, "200");
        d.FeeEditLeft();
        ScopedDialogView<AdressDialogModel> address([](WindowHandle, AdressDialogModel& a) {
            a.adress[1] = "Ny gata 1";
            return true;
        });
        ASSERT_TRUE(d.EditAddress(NoWindow));
        EXPECT_EQ(d.Text(TvlField::Adress), "Ny gata 1");
        EXPECT_TRUE(c.team ? d.TeamEntries(NoWindow) : d.IndividualEntries(NoWindow));
        // Makes sure there is something to undo; otherwise the comparison after Cancel would prove
        // nothing.
        EXPECT_NE(State(), withAddress);
        d.FeeEditEntered();  // Cancel while the totals are out
        d.Cancel();
        EXPECT_EQ(State(), withAddress);
    }
}

TEST_F(CompetitionDialog, TeamEntriesAreRefusedBesideIndividualOnesAndTheirTotalsGoIntoTheSums) {
    int teamRuns = 0;
    ScopedDialogView<TeamEntriesCall> team([&](WindowHandle, TeamEntriesCall& call) {
        ++teamRuns;
        ClubData& k = *call.club;
        // Two teams at 250 each, which come to 500 in the sums checked below.
        for (int i = 1; i <= 2; ++i) {
            k.CurLag->L[i].antal = 1;
            k.CurLag->L[i].avgift = 250.0;
        }
        k.RecountTeamTotals();
        return true;
    });
    WithEntries();
    {
        TtvlDlg d(*club, false);
        EXPECT_FALSE(d.TeamEntries(NoWindow));
        EXPECT_EQ(teamRuns, 0);
        EXPECT_EQ(beeper.count, 1);
        EXPECT_EQ(d.StatusText(), Ansi("Individuella anmälningar. Radera dessa först"));
    }
    club->NewAnmRec();
    TtvlDlg d(*club, false);
    ASSERT_TRUE(d.TeamEntries(NoWindow));
    const SumRec& s = club->CurAnm->Sum;
    EXPECT_EQ(s.ord, 500.0);
    EXPECT_EQ(s.nord, 2);
    EXPECT_EQ(s.all, 500.0);
    EXPECT_FALSE(d.Buttons().anmal);
    EXPECT_FALSE(d.Buttons().badgeTable);
    EXPECT_TRUE(d.Buttons().entriesPicture);
    // "anmäl" does nothing while there are team rows.
    ScopedDialogView<IndividualEntriesCall> individual([](WindowHandle, IndividualEntriesCall&) {
        ADD_FAILURE() << "opened beside team entries";
        return true;
    });
    EXPECT_FALSE(d.IndividualEntries(NoWindow));
}

TEST_F(CompetitionDialog, IndividualEntriesGetTheBadgeTableAndWebPageAndNeedValidFees) {
    int runs = 0;
    int tableSeen = -1;
    std::string pageSeen;
    ScopedDialogView<IndividualEntriesCall> individual([&](WindowHandle, IndividualEntriesCall& call) {
        ++runs;
        tableSeen = call.club->CurAnm->mtabell;
        pageSeen = call.club->CurAnm->arrurl.str();
        return true;
    });
    TtvlDlg d(*club, true);
    d.badgeLine = 4;
    d.SetText(TvlField::Arrurl, "www.ok-arr.se");
    d.SetText(TvlField::Xavg1, "12,5");
    EXPECT_FALSE(d.IndividualEntries(NoWindow));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(d.Focus(), static_cast<int>(TvlField::Xavg1));
    d.SetText(TvlField::Xavg1, "12.5");
    ASSERT_TRUE(d.IndividualEntries(NoWindow));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(tableSeen, 14);
    EXPECT_EQ(pageSeen, "www.ok-arr.se");
    EXPECT_EQ(club->CurAnm->logi[1], 12.5);
}

TEST_F(CompetitionDialog, RightClickMenusOfferRecentCompetitionsInTheEditsForm) {
    Store("15-06-13", "Kavlen", "OK Gynge");
    club->CurAnm->aDatum = Ansi("Fredag 2015-06-05");
    club->CurAnm->Dag = Ansi("Lördag ");
    // The changes to the record are written to record 1 first and then read back, since the menus
    // offer what is in the cache.
    std::int32_t rec = 1;
    club->PutCompetition(rec);
    bool found = false, fileEnd = true;
    club->FindCompetition(RcRtn, "", rec, found, fileEnd);  // into the cache
    ASSERT_TRUE(found);
    club->NewAnmRec();
    TtvlDlg d(*club, true);
    d.SetText(TvlField::Tvl, "Ny");

    auto captions = [&](TvlField f) {
        std::vector<std::string> out;
        for (const TvlPopupItem& i : d.PopupItems(f)) out.push_back(i.caption);
        return out;
    };
    EXPECT_EQ(captions(TvlField::Tvl), (std::vector<std::string>{"Ny", "Kavlen"}));
    EXPECT_EQ(captions(TvlField::Arrurl), (std::vector<std::string>{""}));
    EXPECT_TRUE(d.PopupItems(TvlField::Elit).empty());

    const auto dates = d.PopupItems(TvlField::TvlDatum);
    ASSERT_EQ(dates.size(), 2u);
    // Item 0 is the edit's own text and item 1 the stored competition. Choosing it sets the
    // weekday along with the date and writes the year with four digits.
    d.ChoosePopupItem(TvlField::TvlDatum, dates[1]);
    EXPECT_EQ(d.Text(TvlField::TvlDatum), "2015-06-13");
    EXPECT_EQ(d.Text(TvlField::TvlDag), Ansi("Lördag "));

    const auto deadlines = d.PopupItems(TvlField::ADatum);
    ASSERT_EQ(deadlines.size(), 2u);
    EXPECT_EQ(deadlines[1].caption, Ansi("Fredag 2015-06-05"));
    d.ChoosePopupItem(TvlField::ADatum, deadlines[1]);
    EXPECT_EQ(d.Text(TvlField::ADatum), "2015-06-05");
    EXPECT_EQ(d.Text(TvlField::ADag), "Fredag");
    // Joins weekday and date again with one blank, the reverse of the split made when the item was
    // chosen.
    d.StoreCompetitionFields();
    EXPECT_EQ(club->CurAnm->aDatum.view(), "Fredag 2015-06-05");
    EXPECT_EQ(club->CurAnm->tDatum.view(), "15-06-13");
}

TEST(WebPage, OnlyHttpAndHttpsAddressesAreOpened) {
    struct Case {
        const char* text;
        WebPageCheck check;
        const char* url;
    };
    const Case cases[] = {
        {"www.klubb.se", WebPageCheck::Ok, "http://www.klubb.se"},
        {"  www.klubb.se/tävling  ", WebPageCheck::Ok, "http://www.klubb.se/tävling"},
        {"http://www.klubb.se", WebPageCheck::Ok, "http://www.klubb.se"},
        {"HTTPS://klubb.se/a?b=1", WebPageCheck::Ok, "HTTPS://klubb.se/a?b=1"},
        {"klubb.se:8080/sida", WebPageCheck::Ok, "http://klubb.se:8080/sida"},
        {"//klubb.se", WebPageCheck::Ok, "http://klubb.se"},
        {"", WebPageCheck::Empty, ""},
        {"   ", WebPageCheck::Empty, ""},
        {"file:///etc/passwd", WebPageCheck::Refused, ""},
        {"javascript:alert(1)", WebPageCheck::Refused, ""},
        {"mailto:kansli@klubb.se", WebPageCheck::Refused, ""},
        {"ftp://klubb.se", WebPageCheck::Refused, ""},
        {"smb://server/dela", WebPageCheck::Refused, ""},
        {"http:klubb.se", WebPageCheck::Refused, ""},
        {"http://", WebPageCheck::Refused, ""},
        {"http:///etc", WebPageCheck::Refused, ""},
        {"http://klubb se", WebPageCheck::Refused, ""},
        {"www.klubb.se\n", WebPageCheck::Refused, ""},
    };
    for (const Case& c : cases) {
        // Set to a marker, so that a refused or empty text can be seen to leave url untouched.
        std::string url = "unset";
        EXPECT_EQ(WebPageAddress(c.text, url), c.check) << c.text;
        if (c.check == WebPageCheck::Ok) EXPECT_EQ(url, c.url) << c.text;
        else EXPECT_EQ(url, "unset") << c.text;
    }
}

TEST_F(CompetitionDialog, WwwStoresTheWebPageAndOpensItOnlyWhenAllowed) {
    std::vector<std::string> opened;
    bool handlerWorks = true;
    // Takes the place of the system's browser. It holds handlerWorks by reference, so the change
    // further down makes the same opener fail.
    const WebPageOpener open = [&](const std::string& url) {
        opened.push_back(url);
        return handlerWorks;
    };
    TtvlDlg d(*club, true);
    EXPECT_FALSE(d.OpenOrganiserPage(open));  // empty: nothing, no beep
    EXPECT_EQ(beeper.count, 0);
    d.SetText(TvlField::Arrurl, "www.ok-arr.se");
    EXPECT_TRUE(d.OpenOrganiserPage(open));
    EXPECT_EQ(club->CurAnm->arrurl.view(), "www.ok-arr.se");
    d.SetText(TvlField::Arrurl, "file:///etc/passwd");
    EXPECT_FALSE(d.OpenOrganiserPage(open));
    EXPECT_EQ(beeper.count, 1);
    handlerWorks = false;
    d.SetText(TvlField::Arrurl, "https://ok-arr.se");
    // The address is accepted here but the opener reports failure, which gives a beep as well.
    EXPECT_FALSE(d.OpenOrganiserPage(open));
    EXPECT_EQ(beeper.count, 2);
    // Two addresses for four calls: the empty one and the refused one did not get this far.
    EXPECT_EQ(opened, (std::vector<std::string>{"http://www.ok-arr.se", "https://ok-arr.se"}));
}

} // namespace
