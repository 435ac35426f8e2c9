// The competition register on a real season: its lines, the limit, the
// question before deleting a competition with entries, and the competition
// dialog run through the register by a script that types into the
// controller and presses OK or Cancel.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "registers/competition_register.h"
#include "registers/reg_form.h"
#include "tests/registers/competition_fixture.h"

namespace {

using comptest::CompetitionFixture;

// Takes the place of the dialog window: Run hands the TtvlDlg controller to the test's script and
// passes the script's result code back to the register. With no script set, the dialog counts as
// cancelled.
class ScriptedCompetitionDialog : public RegEditDialog {
public:
    using Script = std::function<int(TtvlDlg&)>;
    // Only a reference to the script is kept, so the caller's function object must outlive the
    // dialog. What runs is whatever that object holds when Run is called, not what it held at
    // construction.
    ScriptedCompetitionDialog(ClubData& club, bool add, Script& script) : dlg_(club, add), script_(script) {}
    int Run() override { return script_ ? script_(dlg_) : RegDialogCancel; }
    void RestoreBuffer() override { dlg_.Cancel(); }

private:
    TtvlDlg dlg_;
    Script& script_;
};

class CompetitionRegister : public CompetitionFixture {
protected:
    void SetUp() override {
        CompetitionFixture::SetUp();
        binding = std::make_unique<TzlTvlRegForm>(*club);
        // The factory refers to the member script, so a test can assign a new script at any time
        // before it calls EditEntry.
        binding->makeDialog = [this](bool add) {
            return std::make_unique<ScriptedCompetitionDialog>(*club, add, script);
        };
        form = std::make_unique<TERegFormDlg>(*binding, CompetitionRegisterCaption());
    }
    void TearDown() override {
        // The form was built on *binding and the binding on *club, so they go in reverse order,
        // before the base class tears down the club.
        form.reset();
        binding.reset();
        CompetitionFixture::TearDown();
    }

    // The next dialog types the date (and name) and keeps pressing OK until
    // it is accepted, at most `tries` times; the refusals are kept.
    void AddDated(const std::string& date, const std::string& tvl, int tries = 3) {
        refusals.clear();
        // The script stays in the member after this call returns, so the date, name and number of
        // tries are captured by value.
        script = [this, date, tvl, tries](TtvlDlg& d) {
            d.SetText(TvlField::TvlDatum, date);
            d.SetText(TvlField::Tvl, Ansi(tvl));
            for (int k = 0; k < tries; ++k) {
                // A refused Ok leaves a proposed date in the edit, and the next round presses OK
                // on that text without typing. With 15-06-13 and 15-06-13A taken, the first try
                // proposes A, the second B, and the third is accepted, which just fits the default
                // of three tries.
                if (d.Ok()) return RegDialogOk;
                refusals.push_back({d.StatusText(), d.Text(TvlField::TvlDatum)});
            }
            d.Cancel();
            return RegDialogCancel;
        };
        form->EditEntry(true);
    }
    // Finds the first line that begins with the text, or returns -1. A plain date needs its
    // trailing blank, since "15-06-13" alone would also match "15-06-13A".
    int LineOf(const std::string& start) const {
        for (int i = 0; i < form->Count(); ++i)
            if (form->Line(i).text.rfind(start, 0) == 0) return i;
        return -1;
    }

    std::unique_ptr<TzlTvlRegForm> binding;
    std::unique_ptr<TERegFormDlg> form;
    ScriptedCompetitionDialog::Script script;
    std::vector<std::pair<std::string, std::string>> refusals;  // status, date edit after it
};

TEST_F(CompetitionRegister, LinesShowDateEntriesNameAndOrganiserInDateOrder) {
    // The later date is stored first, so the expected line order cannot come from the order of
    // storing.
    Store("15-06-13", "Smålandskavlen och Götalandskavlen", "OK Gynge");
    // Built by hand because Store saves the record before entries could be added, and
    // StoreWithEntries takes no name or organiser.
    club->NewAnmRec();
    club->CurAnm->tDatum = "15-04-02A";
    club->CurAnm->Tvl = Ansi("Vårtävling");
    club->CurAnm->Arr = Ansi("IFK Lidingö Orienteringsklubb");
    WithEntries();
    std::int32_t rec = 0;
    club->AddCompetition(true, rec);
    ASSERT_TRUE(IsamSuccess);

    form->FormCreate();
    ASSERT_EQ(form->Count(), 2);
    // Name and organiser take 20 characters each, cut or filled up with dots. The X marks a
    // competition with entries.
    EXPECT_EQ(form->Line(0).text, Ansi("15-04-02A X Vårtävling.......... IFK Lidingö Orienter"));
    EXPECT_EQ(form->Line(1).text, Ansi("15-06-13   Smålandskavlen och G OK Gynge............"));
    EXPECT_EQ(form->Line(0).text.size(), static_cast<std::size_t>(CompetitionRegLineChars));
    EXPECT_EQ(form->Line(0).rec, rec);
}

TEST_F(CompetitionRegister, ASecondCompetitionOfADateGetsALetterThenTheNextOne) {
    form->FormCreate();
    AddDated("2015-06-13", "Första");
    EXPECT_TRUE(refusals.empty());
    EXPECT_EQ(beeper.count, 0);

    AddDated("2015-06-13", "Andra");
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].first,
              Ansi("Tävlingsdatumet finns redan registrerad. \"15-06-13\" Måste vara unik, lägg till littera."));
    EXPECT_EQ(refusals[0].second, "2015-06-13A");
    EXPECT_EQ(beeper.count, 1);

    AddDated("2015-06-13", "Tredje");
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_EQ(refusals[0].second, "2015-06-13A");
    EXPECT_EQ(refusals[1].second, "2015-06-13B");

    ASSERT_EQ(form->Count(), 3);
    EXPECT_EQ(form->Line(0).text.substr(0, 20), "15-06-13   F\xf6rsta...");
    EXPECT_EQ(form->Line(1).text.substr(0, 17), "15-06-13A   Andra");
    EXPECT_EQ(form->Line(2).text.substr(0, 17), "15-06-13B   Tredj");
    // Only the new line is selected after an add.
    EXPECT_EQ(form->SelectedCount(), 1);
    EXPECT_TRUE(form->Line(2).selected);
}

TEST_F(CompetitionRegister, ChangingACompetitionWithoutItsDateIsNoDuplicate) {
    Store("15-06-13", "Första");
    Store("15-06-13A", "Andra");
    form->FormCreate();
    form->SelectOnly(LineOf("15-06-13 "));
    std::string status = "none";
    script = [&](TtvlDlg& d) {
        EXPECT_EQ(d.Text(TvlField::TvlDatum), "2015-06-13");
        d.SetText(TvlField::Arr, "Nytt namn");
        const bool ok = d.Ok();
        status = d.StatusText();
        return ok ? RegDialogOk : RegDialogCancel;
    };
    form->EditEntry(false);
    EXPECT_EQ(status, "");
    EXPECT_EQ(beeper.count, 0);
    EXPECT_EQ(form->Count(), 2);
    EXPECT_NE(form->Line(LineOf("15-06-13 ")).text.find("Nytt namn"), std::string::npos);
}

TEST_F(CompetitionRegister, DeletingAsksOnlyWhenTheCompetitionHasEntries) {
    struct Case {
        bool entries;
        bool answer;
        int questions;
        bool deleted;
    };
    // The first case prepares the answer no and still expects the deletion, because without
    // entries the question is never asked.
    const Case cases[] = {{false, false, 0, true}, {true, false, 1, false}, {true, true, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + std::to_string(c.answer));
        club->NewAnmRec();
        club->CurAnm->tDatum = "15-06-13";
        if (c.entries) WithEntries();
        std::int32_t rec = 0;
        club->AddCompetition(true, rec);
        ASSERT_TRUE(IsamSuccess);
        TERegFormDlg f(*binding, CompetitionRegisterCaption());
        f.FormCreate();
        ASSERT_EQ(f.Count(), 1);
        svc.questionsAsked = 0;
        svc.answers = {c.answer};
        f.SelectOnly(0);
        f.EraseEntry();
        EXPECT_EQ(svc.questionsAsked, c.questions);
        if (c.questions) {
            ASSERT_FALSE(svc.TextsShown(101).empty());
            EXPECT_EQ(svc.TextsShown(101).back(), Ansi("Tävlingen har anmälda medlemmar. Raderas"));
        }
        EXPECT_EQ(f.Count(), c.deleted ? 0 : 1);
        EXPECT_EQ(UsedRecs(club->AnmFile), c.deleted ? 0 : 1);
        if (!c.deleted) {
            EXPECT_FALSE(f.Line(0).selected);
            // The declined deletion left the record in the file. It is removed here so that the
            // next round starts empty and its counts of 0 or 1 hold.
            club->DeleteCompetition(RcRtn, "", rec, true);
        }
    }
}

TEST_F(CompetitionRegister, TheSeasonTakes199CompetitionsAndANewOneStartsFresh) {
    // Stores one competition fewer than MaxCompetitions. Store bypasses the dialog and its check
    // for a unique date, so they can all share one.
    for (int i = 1; i < MaxCompetitions; ++i) Store("15-01-01");
    club->CurAnm->Tvl = "kvar";
    club->CurLag->L[0].antal = 3;
    // The result is true when the season is full. When there is room, the call also replaces
    // CurAnm and CurLag, which is why the leftovers set above must be gone afterwards.
    EXPECT_FALSE(binding->CheckBeforeAdding());
    // The add starts from a new competition of this year (the clock's 2025).
    EXPECT_EQ(club->CurAnm->tDatum.view(), "25-00-00");
    EXPECT_EQ(club->CurAnm->Tvl.view(), "");
    EXPECT_EQ(club->CurLag->L[0].antal, 0);
    EXPECT_EQ(club->CurAnm->avge, 120.0);

    Store("15-01-02");
    EXPECT_TRUE(binding->CheckBeforeAdding());
    form->FormCreate();
    bool opened = false;
    script = [&](TtvlDlg&) {
        opened = true;
        return RegDialogCancel;
    };
    form->EditEntry(true);
    EXPECT_FALSE(opened);
    EXPECT_EQ(beeper.count, 1);
    EXPECT_EQ(form->StatusText(), Ansi("maxantalet uppnått kan ej addera registerpost!"));
}

TEST_F(CompetitionRegister, CancelledChangeAfterEntriesLeavesFileKeyAndStatisticsAsTheyWere) {
    const std::int32_t rec = StoreWithEntries("15-06-13");
    auto stored = [&] { return StoredBytes(rec); };
    const std::string before = stored();
    const std::string stats = comptest::BytesOf(club->CurInfo->CategoryAnm);

    ScopedDialogView<IndividualEntriesCall> entries([](WindowHandle, IndividualEntriesCall& c) {
        ClubData& k = *c.club;
        // The old entries are taken out of the sums before the rows change and the new ones
        // counted in afterwards, so sums and statistics really differ by the time the outer dialog
        // is cancelled.
        k.RecountAndSortEntries(-1);
        k.CurAnm->persAnm[2] = k.CurAnm->persAnm[1];
        k.CurAnm->persAnm[2].klass = "H21";
        k.RecountAndSortEntries(+1);
        return true;
    });
    form->FormCreate();
    form->SelectOnly(0);
    script = [](TtvlDlg& d) {
        d.FeeEditEntered();
        d.SetText(TvlField::Elit, "200");
        d.FeeEditLeft();
        EXPECT_TRUE(d.IndividualEntries(NoWindow));
        // The inner dialog was accepted by returning true, yet cancelling the outer one must still
        // undo its entries, sums and statistics.
        d.Cancel();
        return RegDialogCancel;
    };
    form->EditEntry(false);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(comptest::BytesOf(club->CurInfo->CategoryAnm), stats);
    std::int32_t found = 0;
    // The bytes alone do not cover the index, so the date is also looked up as a key and must lead
    // to the same record.
    FindKey(club->AnmFile, 1, found, "15-06-13");
    EXPECT_TRUE(IsamSuccess);
    EXPECT_EQ(found, rec);
}

} // namespace
