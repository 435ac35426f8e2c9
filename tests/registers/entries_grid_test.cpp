// The individual entries grid on a real club file: cell texts and keystrokes
// per kind of column, values kept current within a class, badge keys, the
// member pick, the checks on OK, the column layout and Cancel.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

#include "base/datetext.h"
#include "club/rules.h"
#include "registers/entries_grid.h"
#include "registers/pick.h"
#include "registers/pick_lists.h"
#include "tests/registers/competition_fixture.h"

using comptest::BytesOf;

namespace {

// Gives the competition fees of its own (150, 60, 100) that differ from the club's (120, 35, 80),
// so a fee taken from the wrong place shows up in the expected values.
class EntriesGridTest : public comptest::CompetitionFixture {
protected:
    void SetUp() override {
        CompetitionFixture::SetUp();
        club->NewAnmRec();
        club->CurAnm->avge = 150.0;
        club->CurAnm->avgu = 60.0;
        club->CurAnm->avgo = 100.0;
        club->CurAnm->efaktor = "50";
        club->CurAnm->mtabell = 1;
    }
    // A member with a class, as the pick wants them.
    std::int32_t Member(const std::string& last, const std::string& first, const std::string& aktiv,
                        const std::string& lnr) {
        club->NewMedlRec();
        club->CurMedl->lastname = Ansi(last);
        club->CurMedl->firstname = Ansi(first);
        club->CurMedl->aktiv = aktiv;
        club->CurMedl->Lnr = lnr;
        club->CurMedl->avgkod = "SE";
        std::int32_t rec = 0;
        club->AddMember(true, rec);
        EXPECT_TRUE(IsamSuccess);
        return rec;
    }
    persanmRec& Row(int r) { return club->CurAnm->persAnm[r]; }
    // Rows 1..3 in D16, row 4 in H21 (with members 11..14).
    void FourEntries() {
        // The record numbers 11 to 14 are made up and no members are stored under them. A nonzero
        // prec is enough for the grid to treat a row as in use.
        Entry(1, 11, "Ek", "Anna", "D16", fgYouth);
        Entry(2, 12, "Al", "Bea", "D16", fgYouth);
        Entry(3, 13, "Ask", "Cia", "D16", fgYouth);
        Entry(4, 14, "Lind", "Dan", "H21", fgOther);
    }
    // The late fee of H21 in this competition.
    double LateFee() {
        // ClassFee also reports the fee group through its last argument. Only the fee is wanted
        // here, so the group is dropped.
        std::uint8_t group = 0;
        return ClassFee(*club->CurAnm, 'E', "H21", "H21", group);
    }
    // Columns can be moved by the user while kinds stay fixed, so the tests name a cell by its
    // kind and look up where that column stands now.
    static int Col(const TanmDlg1& g, int kind) { return g.ColumnOfKind(kind); }
};

TEST_F(EntriesGridTest, EachKindShowsItsField) {
    // The name is stored as "BERG" and "olle" but expected as "Berg" and "Olle": the grid adjusts
    // the case for display only.
    Entry(1, 7, "BERG", "olle", "H21E", fgElite);
    persanmRec& e = Row(1);
    e.avgift = 150.0;
    e.eavgift = 75.5;
    e.logi[2] = true;
    // Times are stored in seconds. 600 shows as "010" because this kind leaves out zero seconds,
    // 3725 is 62 minutes and 5 seconds and shows as "062:05", and the kilometre time 300 keeps its
    // zero seconds as "005:00".
    e.stid = 600;
    e.plats = -3;
    e.startande = 42;
    e.ltid = 3725;
    e.segrtid = 3600;
    e.mark = 9;
    e.bansize = 7400;
    e.kmtid = 300;
    TanmDlg1 g(*club);
    const struct {
        int kind;
        std::string text;
    } cases[] = {
        {1, "+"}, {2, "Berg"}, {3, "Olle"}, {4, "H21E"}, {5, "150.00"}, {6, "75.50"}, {7, " "}, {8, "X"},
        {9, " "}, {10, "010"}, {11, "-3"}, {12, "42"}, {13, "062:05"}, {14, "060"}, {15, "uM"}, {16, "7400"},
        {17, "005:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(g.Cell(1, Col(g, c.kind)), c.text) << "kind " << c.kind;
    // Column 0 holds the row number padded to three characters, and row 0 holds the headings.
    EXPECT_EQ(g.Cell(1, 0), "  1");
    EXPECT_EQ(g.Cell(0, Col(g, 15)), Ansi("mä"));
    EXPECT_EQ(g.Cell(2, Col(g, 4)), "") << "a row without an entry stays empty";
    EXPECT_EQ(EntryTimeText(65), "001:05");
    EXPECT_EQ(TimeText(4, 60), "001") << "format 4 leaves out zero seconds";
}

TEST_F(EntriesGridTest, NamesAndKilometreTimeCannotBeSelectedInARowInUse) {
    FourEntries();
    TanmDlg1 g(*club);
    // In a row in use, the names (2, 3) and the kilometre time (17) are read-only. The same
    // columns can be selected in a row without an entry.
    for (int kind : {2, 3, 17}) {
        EXPECT_FALSE(g.Selectable(1, Col(g, kind))) << kind;
        EXPECT_TRUE(g.Selectable(5, Col(g, kind))) << "an unused row: " << kind;
        EXPECT_EQ(g.Look(1, Col(g, kind)), EntryCellLook::ReadOnly);
    }
    EXPECT_TRUE(g.Selectable(1, Col(g, 4)));
    EXPECT_EQ(g.Mask(1, Col(g, 12)), "0000;0; ");
    EXPECT_EQ(g.Mask(5, Col(g, 12)), "") << "no mask outside the entries";
    EXPECT_EQ(g.RowHint(1), "Ek Anna");
}

TEST_F(EntriesGridTest, KeystrokesStoreByKind) {
    Entry(1, 7, "Berg", "Olle", "H21", fgOther);
    Row(1).avgift = 100.0;
    // Each case starts from a fee of 100 in H21. Typing class "d16" moves the group to youth but
    // keeps the 100 rather than taking the youth fee of 60, while typing 0 or something unreadable
    // as a fee brings back the class fee, here also 100. Times are read as minutes and seconds:
    // "12:30" gives 12 * 60 + 30 = 750.
    const struct {
        int kind;
        const char* text;
        std::function<bool(const persanmRec&)> check;
        const char* what;
    } cases[] = {
        {4, "d16", [](const persanmRec& e) { return e.klass.view() == "D16" && e.avgflag == fgYouth && e.avgift == 100.0; },
         "class: the fee group follows, the fee stays"},
        {5, "85.5", [](const persanmRec& e) { return e.avgift == 85.5; }, "a fee"},
        {5, "0", [](const persanmRec& e) { return e.avgift == 100.0 && e.avgflag == fgOther; }, "0: the class fee"},
        {5, "x", [](const persanmRec& e) { return e.avgift == 100.0; }, "not a number: the class fee"},
        {6, "20", [](const persanmRec& e) { return e.eavgift == 20.0 && e.eavgflag == 1; }, "late fee"},
        {6, "", [this](const persanmRec& e) { return e.eavgift == LateFee() - 100.0 && e.eavgflag == 1; },
         "empty: late class fee minus the fee"},
        {7, "x", [](const persanmRec& e) { return e.logi[1]; }, "mark"},
        {7, " ", [](const persanmRec& e) { return !e.logi[1]; }, "one blank clears"},
        {8, "", [](const persanmRec& e) { return !e.logi[2]; }, "an emptied cell clears too"},
        {10, "12:30", [](const persanmRec& e) { return e.stid == 750; }, "start time"},
        {11, "-2", [](const persanmRec& e) { return e.plats == -2; }, "result code"},
        {11, "40000", [](const persanmRec& e) { return e.plats == 0; }, "beyond 16 bits stores 0"},
        {13, "45:10", [](const persanmRec& e) { return e.ltid == 2710; }, "run time"},
        {16, "1234567", [](const persanmRec& e) { return e.bansize == 12345u; }, "five characters count"},
    };
    for (const auto& c : cases) {
        TanmDlg1 g(*club);
        g.SetEditText(1, Col(g, c.kind), c.text);
        EXPECT_TRUE(c.check(Row(1))) << c.what;
        // The cell keeps what was typed even where the record took something else: "40000" stores
        // 0 and "1234567" stores 12345. Ok depends on this, as it judges the text and not the
        // stored value.
        EXPECT_EQ(g.Cell(1, Col(g, c.kind)), c.text) << "the cell keeps the typed text: " << c.what;
        // Cancel puts the row back as it was when this grid was made, so the cases do not build on
        // each other.
        g.Cancel();
    }
}

TEST_F(EntriesGridTest, TimesOpenTheirEditorAsTheirMaskTakesThem) {
    Entry(1, 7, "Berg", "Olle", "H21", fgOther);
    // 602 seconds are 10:02. The cell shows three-digit minutes, "010:02", but the mask of this
    // kind has room for two, so the editor has to drop the leading zero. The other two kinds have
    // three-digit masks and open with the cell's text unchanged.
    Row(1).stid = 602;  // typed as "10:02"
    Row(1).ltid = 2507;
    Row(1).segrtid = 2640;
    TanmDlg1 g(*club);
    const struct {
        int kind;
        const char* cell;
        const char* editor;
    } cases[] = {{10, "010:02", "10:02"}, {13, "041:47", "041:47"}, {14, "044", "044"}};
    for (const auto& c : cases) {
        const int col = Col(g, c.kind);
        EXPECT_EQ(g.Cell(1, col), c.cell);
        const std::string text = g.EditText(1, col);
        EXPECT_EQ(text, c.editor) << c.kind;
        EXPECT_TRUE(FitsEntryEditMask(ParseEntryEditMask(g.Mask(1, col)), text)) << c.kind;
    }
    // Opening the editor and leaving it without a change must not alter the time, so its own text
    // is written back and has to give 602 again.
    g.SetEditText(1, Col(g, 10), g.EditText(1, Col(g, 10)));
    EXPECT_EQ(Row(1).stid, 602) << "the editor's text reads back as the time it shows";
}

TEST_F(EntriesGridTest, TypingIntoAnUnusedRowStoresNothing) {
    FourEntries();
    const std::string before = BytesOf(club->CurAnm->persAnm);
    TanmDlg1 g(*club);
    // Row 9 has no entry. The cell takes the text, but the comparison of the whole array proves
    // that no row of the record was touched.
    g.SetEditText(9, Col(g, 12), "12");
    EXPECT_EQ(g.Cell(9, Col(g, 12)), "12");
    EXPECT_EQ(BytesOf(club->CurAnm->persAnm), before);
}

TEST_F(EntriesGridTest, StartersWinnersTimeAndCourseAreCopiedWithinTheClass) {
    FourEntries();
    Row(1).ltid = 30 * 60;
    Row(2).ltid = 60 * 60;
    Row(3).ltid = 33 * 60;
    // It has the class D16 but no member number, so copying by class name alone would wrongly fill
    // it.
    Entry(6, 0, "", "", "D16", fgYouth);  // an unused row of the class
    TanmDlg1 g(*club);

    // Each value is typed in a different row, so the copying must reach rows above as well as
    // below the edited one. The "30" is in minutes and is stored as 1800 seconds.
    g.SetEditText(1, Col(g, 12), "17");
    g.SetEditText(2, Col(g, 14), "30");
    g.SetEditText(3, Col(g, 16), "6000");
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(Row(r).startande, 17) << r;
        EXPECT_EQ(g.Cell(r, Col(g, 12)), "17") << r;
        EXPECT_EQ(Row(r).segrtid, 1800) << r;
        EXPECT_EQ(g.Cell(r, Col(g, 14)), "30") << r;
        EXPECT_EQ(Row(r).bansize, 6000u) << r;
        // The expected badge comes from the rule function itself, using each row's own time
        // against the shared winner's time. With 30, 60 and 33 minutes against 30, the rows are
        // judged separately and nothing is copied from the edited row.
        const std::string badge = DecideBadge(1, "  ", Row(r).ltid, 1800, "D16");
        EXPECT_EQ(BadgeCodeText(Row(r).mark), badge) << r;
        EXPECT_EQ(g.Cell(r, Col(g, 15)), badge) << r;
        EXPECT_EQ(g.Cell(r, Col(g, 17)), EntryTimeText(static_cast<std::int32_t>(Row(r).kmtid))) << r;
    }
    EXPECT_NE(Row(1).mark, 0) << "the winner's own time earns a badge";
    // 1800 seconds over 6000 metres make 300 seconds per kilometre.
    EXPECT_EQ(Row(1).kmtid, 300u);
    EXPECT_EQ(Row(4).startande, 0) << "another class";
    EXPECT_EQ(Row(4).segrtid, 0);
    EXPECT_EQ(Row(6).startande, 0) << "an unused row of the class";
    EXPECT_EQ(g.Cell(6, Col(g, 12)), "");
}

TEST_F(EntriesGridTest, KilometreTimeNeedsACourseLongerThan500) {
    // The run time is 10 minutes, or 600 seconds. Over 501 metres that is 600 * 1000 / 501 =
    // 1197.6, rounded to 1198, and over 5000 metres it is 120. A course of exactly 500 is still
    // too short and gives 0.
    const struct {
        const char* course;
        std::uint32_t kmtid;
    } cases[] = {{"500", 0}, {"501", 1198}, {"5000", 120}};
    for (const auto& c : cases) {
        Entry(1, 7, "Berg", "Olle", "H21", fgOther);
        Row(1).kmtid = 0;
        TanmDlg1 g(*club);
        g.SetEditText(1, Col(g, 16), c.course);
        g.SetEditText(1, Col(g, 13), "10");
        EXPECT_EQ(Row(1).kmtid, c.kmtid) << c.course;
        g.Cancel();
    }
}

TEST_F(EntriesGridTest, SpaceAndDeleteOnTheBadge) {
    Entry(1, 7, "Berg", "Olle", "H21", fgOther);
    // Space steps to the next badge code and goes from 9 back to 1, not to 0. Only Delete reaches
    // 0, which means no badge.
    const struct {
        int before;
        EntryGridKey key;
        int after;
    } cases[] = {{0, EntryGridKey::Space, 1}, {4, EntryGridKey::Space, 5}, {9, EntryGridKey::Space, 1},
                 {6, EntryGridKey::Delete, 0}};
    for (const auto& c : cases) {
        Row(1).mark = static_cast<std::uint8_t>(c.before);
        TanmDlg1 g(*club);
        EXPECT_TRUE(g.Key(1, Col(g, 15), c.key));
        EXPECT_EQ(Row(1).mark, c.after) << c.before;
        EXPECT_EQ(g.Cell(1, Col(g, 15)), BadgeCodeText(c.after));
        // Key returns false for a key it does not handle, and the badge column of a row in use is
        // the only place where Space counts.
        EXPECT_FALSE(g.Key(1, Col(g, 4), EntryGridKey::Space)) << "only on the badge";
        EXPECT_FALSE(g.Key(2, Col(g, 15), EntryGridKey::Space)) << "only in a row in use";
    }
}

TEST_F(EntriesGridTest, MinusRemovesAtOkAndCanBeUndoneBefore) {
    FourEntries();
    {
        TanmDlg1 g(*club);
        g.SetEditText(2, 1, "-");
        // The minus only sets prec to 0 for now. The grid remembers the old number, which is how
        // the plus can bring 12 back.
        EXPECT_EQ(Row(2).prec, 0);
        EXPECT_EQ(g.Look(2, 1), EntryCellLook::Minus);
        g.SetEditText(2, 1, "+");
        EXPECT_EQ(Row(2).prec, 12) << "the member comes back";
        EXPECT_EQ(g.Look(2, 1), EntryCellLook::Plus);
        g.SetEditText(3, 1, "-");
        // Ok makes the removal final by clearing the row. Row 3 ends up empty although row 4 is in
        // use, so later entries are not moved up.
        ASSERT_TRUE(g.Ok());
    }
    EXPECT_EQ(Row(2).prec, 12);
    EXPECT_EQ(BytesOf(Row(3)), std::string(sizeof(persanmRec), '\0')) << "removed to all zeros";
}

TEST_F(EntriesGridTest, OkRefusesBadNumbersAtTheirCell) {
    FourEntries();
    // "40000" does not fit in 16 bits, "12,5" fails because a comma is no decimal sign here, and a
    // course length cannot be negative.
    const struct {
        int row, kind;
        const char* text;
    } cases[] = {{4, 12, "abc"}, {1, 11, "40000"}, {3, 5, "12,5"}, {4, 16, "-5"}};
    for (const auto& c : cases) {
        TanmDlg1 g(*club);
        beeper.count = 0;
        g.SetEditText(c.row, Col(g, c.kind), c.text);
        EXPECT_FALSE(g.Ok()) << c.text;
        EXPECT_EQ(beeper.count, 1);
        EXPECT_EQ(g.status[4], "fel i inmatningen, tider (MMM:SS,MM:SS)");
        EXPECT_EQ(g.cursor.row, c.row) << c.text;
        EXPECT_EQ(g.cursor.col, Col(g, c.kind)) << c.text;
        // The grid scrolls so that up to three rows stay visible above the bad one, but never
        // above row 1. Rows 1, 3 and 4 all give 1.
        EXPECT_EQ(g.cursor.top, std::max(1, c.row - 3));
        EXPECT_TRUE(g.cursor.openEditor);
        EXPECT_EQ(g.EditText(g.cursor.row, g.cursor.col), c.text) << "the editor keeps what OK refused";
        g.Cancel();
    }
    TanmDlg1 g(*club);
    // Two cells are bad at once, in rows 1 and 3. Ok goes through them all and leaves the cursor
    // at the last, not the first.
    g.SetEditText(1, Col(g, 12), "abc");
    g.SetEditText(3, Col(g, 11), "x");
    EXPECT_FALSE(g.Ok());
    EXPECT_EQ(g.cursor.row, 3) << "the last bad cell";
    g.SetEditText(1, Col(g, 12), "");
    g.SetEditText(3, Col(g, 11), "5");
    EXPECT_TRUE(g.Ok()) << "an empty number is 0";
}

TEST_F(EntriesGridTest, EscPutsBackWhatTheEditorChanged) {
    FourEntries();
    TanmDlg1 g(*club);
    const std::string before = BytesOf(club->CurAnm->persAnm);
    // EditText does more than return the text: it opens the cell's editor, which updates the
    // status fields and sets the state that CancelEdit goes back to.
    EXPECT_EQ(g.EditText(1, Col(g, 12)), "0");
    EXPECT_EQ(g.status[4], "antal startande");
    EXPECT_EQ(g.status[1], "  4");
    g.SetEditText(1, Col(g, 12), "9");
    // Typing 9 also copied it to the other D16 rows, so undoing the edit has to restore them too.
    // The check of row 2 covers the cell text, which the byte comparison does not see.
    g.CancelEdit();
    EXPECT_EQ(BytesOf(club->CurAnm->persAnm), before);
    EXPECT_EQ(g.Cell(2, Col(g, 12)), "0");
}

TEST_F(EntriesGridTest, ColumnLayoutIsKeptAndCancelPutsItBack) {
    FourEntries();
    auto layout = [&] { return BytesOf(club->CurInfo->anmFormData1); };
    {
        TanmDlg1 g(*club);
        // The column at position 4 goes to position 1 and those it passes shift right by one, so
        // kind 1 now stands at 2.
        g.MoveColumn(4, 1);  // "klass" to the front
        EXPECT_EQ(g.KindAt(1), 4);
        EXPECT_EQ(g.KindAt(2), 1);
        EXPECT_EQ(g.Cell(1, 1), "D16") << "the cells move with their column";
        EXPECT_EQ(g.Cell(0, 1), "klass");
        ASSERT_TRUE(g.Ok());
    }
    const std::string moved = layout();
    {
        TanmDlg1 g(*club);
        EXPECT_EQ(g.KindAt(1), 4) << "the next opening";
        EXPECT_EQ(g.Cell(1, 1), "D16");
        // This grid starts from the stored layout and changes both columns and an entry. After
        // Cancel the layout must equal the one saved by the first Ok, not the natural order.
        g.MoveColumn(1, 17);
        g.SetEditText(1, g.ColumnOfKind(12), "5");
        g.Cancel();
    }
    EXPECT_EQ(layout(), moved);
    EXPECT_EQ(Row(1).startande, 0);
}

TEST_F(EntriesGridTest, ADamagedLayoutOpensInTheNaturalOrder) {
    // The three layouts have a kind used twice, a kind above 17 and a negative one. They overwrite
    // the start of a reversed order, so the natural order expected below can only come from the
    // grid's fallback and not from the remaining values.
    for (const std::vector<int>& bad : {std::vector<int>{0, 1, 1}, {0, 18}, {0, -1}}) {
        for (int c = 0; c < 18; ++c) club->CurInfo->anmFormData1[c] = static_cast<std::int8_t>(17 - c);
        for (std::size_t i = 0; i < bad.size(); ++i) club->CurInfo->anmFormData1[static_cast<int>(i)] =
            static_cast<std::int8_t>(bad[i]);
        TanmDlg1 g(*club);
        for (int c = 0; c < 18; ++c) EXPECT_EQ(g.KindAt(c), c);
    }
}

TEST_F(EntriesGridTest, ShowIndividualEntriesCancelRestoresEntriesSumsAndLayout) {
    const std::int32_t a = Member("Berg", "Olle", "H21", "0001");
    Entry(1, a, "Berg", "Olle", "H21", fgOther);
    // The entry must be in the sums before the call, because ShowIndividualEntries takes the
    // entries out and counts them in again around the dialog.
    club->AddEntryTotals(+1);
    const std::string entries = BytesOf(club->CurAnm->persAnm), sum = BytesOf(club->CurAnm->Sum),
                      layout = BytesOf(club->CurInfo->anmFormData1);
    int shown = 0;
    // While this object lives, the lambda runs in place of the window and its return value is the
    // dialog's result. It changes an entry, a fee and the layout, so Cancel has all three to undo.
    ScopedDialogView<TanmDlg1> view([&](WindowHandle, TanmDlg1& g) {
        ++shown;
        g.SetEditText(1, 1, "-");
        g.SetEditText(1, g.ColumnOfKind(5), "999");
        g.MoveColumn(2, 9);
        g.Cancel();
        return false;
    });
    EXPECT_FALSE(ShowIndividualEntries(NoWindow, *club));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(BytesOf(club->CurAnm->persAnm), entries);
    EXPECT_EQ(BytesOf(club->CurAnm->Sum), sum);
    EXPECT_EQ(BytesOf(club->CurInfo->anmFormData1), layout);
}

TEST_F(EntriesGridTest, ShowIndividualEntriesCountsTheNewFeeIn) {
    const std::int32_t a = Member("Berg", "Olle", "H21", "0001");
    Entry(1, a, "Berg", "Olle", "H21", fgOther);
    club->AddEntryTotals(+1);
    const double before = club->CurAnm->Sum.all;
    ScopedDialogView<TanmDlg1> view([&](WindowHandle, TanmDlg1& g) {
        g.SetEditText(1, g.ColumnOfKind(5), "130");
        return g.Ok();
    });
    EXPECT_TRUE(ShowIndividualEntries(NoWindow, *club));
    // The entry had no fee of its own and was counted with its group's fee of 100, so typing 130
    // raises the total by 30.
    EXPECT_DOUBLE_EQ(club->CurAnm->Sum.all, before + 30.0);
}

TEST_F(EntriesGridTest, TheOrganisersPageGoesThroughTheWebPageFilter) {
    std::vector<std::string> opened;
    // Stands in for the browser: the comma expression records the address and then reports
    // success.
    const auto opener = [&](const std::string& url) { return opened.push_back(url), true; };
    {
        TanmDlg1 g(*club);
        EXPECT_FALSE(g.HasWebPage());
    }
    // An address without a scheme gets http put in front and is opened. The other schemes are
    // refused with a beep, and the opener is not called at all.
    const struct {
        const char* arrurl;
        bool opens;
        int beeps;
    } cases[] = {{"www.okgynge.se", true, 0}, {"file:///etc/passwd", false, 1}, {"javascript:alert(1)", false, 1}};
    for (const auto& c : cases) {
        club->CurAnm->arrurl = c.arrurl;
        TanmDlg1 g(*club);
        EXPECT_TRUE(g.HasWebPage());
        beeper.count = 0;
        opened.clear();
        EXPECT_EQ(g.OpenOrganiserPage(opener), c.opens) << c.arrurl;
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        EXPECT_EQ(beeper.count, c.beeps);
        if (c.opens) {
            EXPECT_EQ(opened, (std::vector<std::string>{"http://www.okgynge.se"}));
        }
    }
}

// --- the member pick ---

class EntriesPickTest : public EntriesGridTest {
protected:
    void SetUp() override {
        EntriesGridTest::SetUp();
        // Plays the user in the pick dialog: selects the lines that contain a name from choose and
        // then answers OK or Cancel as answer says. The tests can change both between picks.
        view = std::make_unique<ScopedDialogView<PickDialogModel>>([this](WindowHandle, PickDialogModel& m) {
            ++shown;
            caption = m.caption();
            // Read while the pick is open, because PickMembers puts the filter back before it
            // returns and the change could not be seen afterwards.
            filterDuringPick = club->CurInfo->xfilter[1];
            for (int i = 0; i < m.Count(); ++i)
                for (const std::string& name : choose)
                    if (m.Line(i).find(name) != std::string::npos) m.SetSelected(i, true);
            return answer;
        });
    }
    void TearDown() override {
        view.reset();
        EntriesGridTest::TearDown();
    }
    std::vector<std::string> choose;
    bool answer = true;
    int shown = 0;
    std::string caption;
    bool filterDuringPick = false;
    std::unique_ptr<ScopedDialogView<PickDialogModel>> view;
};

TEST_F(EntriesPickTest, NewMembersAreAppendedAfterTheLastEntryAndDuplicatesSkipped) {
    const std::int32_t berg = Member("Berg", "Olle", "H21", "0001");
    const std::int32_t ek = Member("Ek", "Stina", "D16", "0002");
    Member("Falk", "Ida", "D21E", "0003");
    Member("Gran", "Per", "H16", "0004");
    Member("Utan", "Klass", "", "0005");
    // Berg and Ek take rows 1 and 4, so the new members belong in rows 5 and 6, and the gap at 2
    // and 3 must stay.
    Entry(1, berg, "Berg", "Olle", "H21", fgOther);
    // Row 5 was left behind with results and fees but no member.
    Row(5).plats = 3;
    // These leftovers must not reach the member who gets the row. The checks below find the
    // ordinary class fee instead of 999, and zeros in the other fields.
    Row(5).avgift = 999.0;
    Row(5).eavgflag = 1;
    Row(5).mark = 4;
    Entry(4, ek, "Ek", "Stina", "D16", fgYouth);
    // Both settings get known values that the pick has to bring back. The filter in particular is
    // switched on during the pick, so it must be off before.
    club->CurInfo->xfilter[1] = false;
    club->CurInfo->SortOrdn[3] = 1;
    const std::string filters = BytesOf(club->CurInfo->xfilter) + BytesOf(club->CurInfo->SortOrdn);

    TanmDlg1 g(*club);
    choose = {"Berg", "Ek", "Falk", "Gran"};
    ASSERT_TRUE(g.PickMembers(NoWindow));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(caption, Ansi("Välj medlem(mar)"));
    EXPECT_TRUE(filterDuringPick) << "only members with a class";
    EXPECT_EQ(BytesOf(club->CurInfo->xfilter) + BytesOf(club->CurInfo->SortOrdn), filters) << "settings back";
    // Collected in a set because the order of the two new members in rows 5 and 6 is not part of
    // this check.
    std::set<std::string> added;
    for (int r = 5; r <= 6; ++r) added.insert(Row(r).lastname.str());
    EXPECT_EQ(added, (std::set<std::string>{"Falk", "Gran"}));
    EXPECT_TRUE(Row(7).lastname.empty());
    EXPECT_TRUE(Row(2).lastname.empty()) << "no gaps filled";
    for (int r = 5; r <= 6; ++r) {
        const persanmRec& e = Row(r);
        std::uint8_t group = 0;
        const double fee = ClassFee(*club->CurAnm, ' ', e.klass.view(), e.klass.view(), group);
        EXPECT_EQ(e.avgift, fee);
        EXPECT_EQ(e.avgflag, group);
        EXPECT_EQ(e.plats, 0) << "a cleared row";
        EXPECT_EQ(e.eavgflag, 0);
        EXPECT_EQ(e.mark, 0);
        EXPECT_EQ(g.Cell(r, g.ColumnOfKind(4)), e.klass.str());
    }
    EXPECT_EQ(g.cursor.row, 5);
    EXPECT_EQ(g.cursor.col, g.ColumnOfKind(4));
    EXPECT_TRUE(g.cursor.openEditor);

    choose = {"Berg", "Falk"};
    // cursorSerial marks a request to move the cursor. When nobody was added it must stay the
    // same, so that the cursor is not moved.
    const int serial = g.cursorSerial;
    EXPECT_FALSE(g.PickMembers(NoWindow)) << "all entered already";
    EXPECT_EQ(g.cursorSerial, serial);
    EXPECT_TRUE(Row(7).lastname.empty());
}

TEST_F(EntriesPickTest, ThePickStopsAtRow200) {
    Member("Alm", "A", "H21", "0001");
    Member("Bok", "B", "H21", "0002");
    Member("Ceder", "C", "H21", "0003");
    // Leaves rows 199 and 200 free for three chosen members. Two are added, so the pick still
    // returns true, and the third causes the beep and the message. The numbers from 1001 up keep
    // these rows from counting as the chosen members.
    for (int r = 1; r <= 198; ++r) Entry(r, 1000 + r, "X", "Y", "H21", fgOther);
    TanmDlg1 g(*club);
    choose = {"Alm", "Bok", "Ceder"};
    beeper.count = 0;
    ASSERT_TRUE(g.PickMembers(NoWindow));
    EXPECT_FALSE(Row(199).lastname.empty());
    EXPECT_FALSE(Row(200).lastname.empty());
    EXPECT_EQ(beeper.count, 1);
    EXPECT_EQ(g.status[4], EntriesFullText());
    EXPECT_EQ(club->CurInfo->xfilter[1], false) << "settings back after the stop";
}

TEST_F(EntriesPickTest, ACancelledPickAddsNothingAndRestoresTheSettings) {
    Member("Alm", "A", "H21", "0001");
    club->CurInfo->SortO = true;
    const std::string before = BytesOf(*club->CurInfo);
    TanmDlg1 g(*club);
    choose = {"Alm"};
    answer = false;
    EXPECT_FALSE(g.PickMembers(NoWindow));
    EXPECT_TRUE(Row(1).lastname.empty());
    // Comparing all of CurInfo also catches settings that the other pick tests do not look at by
    // name.
    EXPECT_EQ(BytesOf(*club->CurInfo), before);
}

// --- masks ---

TEST(EntryEditMaskTest, MasksByMeaning) {
    // A 0 takes a digit or nothing, so "5" fits "00:00" while "123" has too many digits before the
    // colon. The # also takes a sign, which gives "#000" four places: "1234" fits, "-1234" does
    // not. An empty mask accepts any text.
    const struct {
        const char* mask;
        const char* text;
        bool fits;
    } cases[] = {
        {"00:00;1; ", "12:30", true},  {"00:00;1; ", "5", true},     {"00:00;1; ", "123", false},
        {"00:00;1; ", "12:345", false}, {"00:00;1; ", "1a", false},  {"00:00;1; ", "  :  ", true},
        {"000:00;1; ", "120:05", true}, {"000:00;1; ", "1:2:3", false}, {"#000;0; ", "-10", true},
        {"#000;0; ", "1234", true},     {"#000;0; ", "-1234", false}, {"0000;0; ", "-1", false},
        {"0000;0; ", "abc", false},     {"00000;0; ", "12345", true}, {"00000;0; ", "123456", false},
        {"", "anything", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitsEntryEditMask(ParseEntryEditMask(c.mask), c.text), c.fits) << c.mask << " / " << c.text;
    // A time of three-digit minutes fits a two-digit mask without its leading zeros.
    const struct {
        const char* mask;
        const char* text;
        const char* fitted;
    } fits[] = {
        {"00:00;1; ", "010:02", "10:02"}, {"00:00;1; ", "000", "00"},      {"00:00;1; ", "005", "05"},
        {"00:00;1; ", "602", "602"},      {"00:00;1; ", "123:45", "123:45"}, {"000:00;1; ", "041:47", "041:47"},
        {"000:00;1; ", "044", "044"},     {"#000;0; ", "-5", "-5"},        {"", "007", "007"},
    };
    for (const auto& f : fits)
        EXPECT_EQ(FitToEntryEditMask(ParseEntryEditMask(f.mask), f.text), f.fitted) << f.mask << " / " << f.text;
    // The middle part of the mask decides this: 0 leaves the literals out of the text and 1 keeps
    // them.
    EXPECT_FALSE(ParseEntryEditMask("0000;0; ").keepLiterals);
    EXPECT_TRUE(ParseEntryEditMask("00:00;1; ").keepLiterals);
}

TEST(EntryNumberTest, WholeNumbersAndTheirRange) {
    // Both ends of the range are allowed, so 32767 passes and 32768 fails. Blanks around the
    // number and a plus sign are accepted, but an empty text is not a number here.
    const struct {
        const char* text;
        bool ok;
        long long value;
    } cases[] = {{"12", true, 12}, {" -3 ", true, -3}, {"+7", true, 7}, {"32767", true, 32767},
                 {"32768", false, 0}, {"-32769", false, 0}, {"1.5", false, 0}, {"abc", false, 0}, {"", false, 0}};
    for (const auto& c : cases) {
        long long v = 0;
        EXPECT_EQ(ReadGridWhole(c.text, -32768, 32767, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    // Unlike ReadGridWhole, the cell version accepts a blank text as 0. Starting from 5 shows that
    // the 0 is really written.
    long long v = 5;
    EXPECT_TRUE(ReadGridWholeCell("  ", -1, 1, v));
    EXPECT_EQ(v, 0);
}

} // namespace
