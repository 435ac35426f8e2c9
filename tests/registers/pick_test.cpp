// Pick lists: the dialog's rules without a window, the member and
// competition keys and lines as tables, and whole picks on real club files
// with the dialogs replaced by scripts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/counter.h"
#include "base/sort.h"
#include "club/member_file.h"
#include "registers/dialog_views.h"
#include "registers/filter_dialog.h"
#include "registers/pick.h"
#include "registers/pick_lists.h"
#include "registers/sort_order_dialog.h"
#include "tests/club/club_fixture.h"

namespace {

// Builds a pick list from pairs of line text and record number. The tests keep the result in a
// named vector because Fill takes it by reference and writes record numbers back into it.
std::vector<PickItem> Items(std::initializer_list<std::pair<const char*, std::int32_t>> list) {
    std::vector<PickItem> v;
    for (const auto& [t, r] : list) v.push_back({t, r});
    return v;
}

// --- the dialog ---

TEST(PickDialog, FillPreselectsNegativeAndParamAndMakesRecordsPositive) {
    std::vector<PickItem> items = Items({{"a", 4}, {"b", -7}, {"c", 9}, {"d", 12}});
    PickDialogModel m("x", true, false);
    m.Fill(items, 9);
    ASSERT_EQ(m.Count(), 4);
    EXPECT_FALSE(m.Selected(0));
    EXPECT_TRUE(m.Selected(1));
    EXPECT_TRUE(m.Selected(2));
    EXPECT_FALSE(m.Selected(3));
    // Fill has cleared the minus sign in the caller's own vector, so the number can be used as a
    // record number afterwards.
    EXPECT_EQ(items[1].rec, 7);
    EXPECT_EQ(m.StatusText(), "  2 [  4]");
}

TEST(PickDialog, AllButtonTwiceLeavesNothingSelectedAndClicksKeepTheStatus) {
    std::vector<PickItem> items = Items({{"a", 1}, {"b", 2}, {"c", 3}});
    PickDialogModel m("x", true, false);
    m.Fill(items, 0);
    // With nothing selected the count is left out altogether, instead of being shown as 0; the
    // total keeps its width of three.
    EXPECT_EQ(m.StatusText(), " [  3]");
    EXPECT_EQ(m.AllCaption(), "&Alla");

    // SetSelected stands for a click in the list. It changes the selection at once but not the
    // status text, which is recomputed by Fill, AllButton and DoubleClick.
    m.SetSelected(0, true);
    m.SetSelected(2, true);
    EXPECT_EQ(m.SelectedCount(), 2);
    EXPECT_EQ(m.StatusText(), " [  3]") << "a click leaves the status text as it was";

    m.AllButton();
    EXPECT_EQ(m.SelectedCount(), 3);
    EXPECT_EQ(m.AllCaption(), "&Ingen");
    EXPECT_EQ(m.StatusText(), "  3 [  3]");

    // The button is a toggle and its caption names what the next press will do: after everything
    // is selected it reads Ingen, and this press clears the list and restores Alla.
    m.AllButton();
    EXPECT_EQ(m.SelectedCount(), 0);
    EXPECT_EQ(m.AllCaption(), "&Alla");
    EXPECT_EQ(m.StatusText(), " [  3]");

    m.SetSelected(1, true);
    EXPECT_FALSE(m.DoubleClick()) << "a multi-selection list stays open";
    EXPECT_EQ(m.StatusText(), "  1 [  3]") << "a double click brings the status up to date";
}

TEST(PickDialog, SingleSelectionKeepsOneLineAndClosesOnDoubleClick) {
    // Two negative records ask for preselection, but a single-selection list can hold one line, so
    // the selected count after Fill must be 1 and not 2.
    std::vector<PickItem> items = Items({{"a", -1}, {"b", -2}, {"c", 3}});
    PickDialogModel m("x", false, false);
    m.Fill(items, 0);
    EXPECT_EQ(m.SelectedCount(), 1);
    EXPECT_FALSE(m.AllEnabled());
    // The button is disabled in this mode; calling its handler anyway must leave both selection
    // and caption alone.
    m.AllButton();
    EXPECT_EQ(m.SelectedCount(), 1);
    EXPECT_EQ(m.AllCaption(), "&Alla");
    // Selecting another line moves the selection instead of adding to it, and a double click then
    // returns true, which tells the dialog to close.
    m.SetSelected(2, true);
    EXPECT_FALSE(m.Selected(0));
    EXPECT_TRUE(m.Selected(2));
    EXPECT_TRUE(m.DoubleClick());
}

// There is nothing to select here, so the caption must not flip to Ingen as it does after a press
// on a filled list.
TEST(PickDialog, AllButtonOnAnEmptyListChangesNothing) {
    PickDialogModel m("x", true, false);
    m.AllButton();
    EXPECT_EQ(m.AllCaption(), "&Alla");
    EXPECT_EQ(m.StatusText(), " [  0]");
}

TEST(PickDialog, SortedDisplayKeepsEachRowOnItsOwnLine) {
    // The display order is a list of item indexes, not a reordering of the items. Case is ignored
    // and equal texts keep their given order: Andersson (1), andersson (3), then the two Bergs (0,
    // 2). A selection can thus still be led back to the right record.
    std::vector<PickItem> items = Items({{"Berg", 1}, {"Andersson", 2}, {"Berg", 3}, {"andersson", 4}});
    PickDialogModel sorted("x", true, true);
    sorted.Fill(items, 0);
    EXPECT_EQ(sorted.DisplayOrder(), (std::vector<int>{1, 3, 0, 2}));
    PickDialogModel plain("x", true, false);
    plain.Fill(items, 0);
    EXPECT_EQ(plain.DisplayOrder(), (std::vector<int>{0, 1, 2, 3}));
}

// --- member keys and lines ---

MedlRec Member(const char* last, const char* first, const char* lnr = "0001") {
    // SortOrdn is computed last because MemberKeyOf derives it from the record as filled so far.
    // Tests that set further fields afterwards do not recompute it.
    MedlRec m{};
    m.lastname = Ansi(last);
    m.firstname = Ansi(first);
    m.Lnr = lnr;
    m.SortOrdn = MemberKeyOf(m);
    return m;
}

// Builds a sort order from pairs of field number and value. Field numbers start at 1. The value's
// size is the priority, 1 being most important, its sign the direction, and 0 keeps the field out:
// {7, 1}, {1, -2} means field 7 ascending, then field 1 descending.
SortOrder Order(std::initializer_list<std::pair<int, int>> fieldValue) {
    SortOrder o{};
    for (int k = 1; k <= SortFieldCount; ++k) o[k] = 0;
    for (const auto& [k, v] : fieldValue) o[k] = static_cast<std::int8_t>(v);
    return o;
}

TEST(MemberOrder, KeysOrderMembersByPriorityAndDirection) {
    // A row passes when the key of first is strictly less than the key of second, so equal keys
    // fail as well. Direction must already be built into the key, since the comparison itself is a
    // plain ascending one.
    struct Case {
        const char* what;
        SortOrder order;
        MedlRec first, second;  // expected order
    };
    MedlRec ekSE = Member("Ek", "Anna"), bergJU = Member("Berg", "Olle"), anderssonJU = Member("Andersson", "Per");
    ekSE.avgkod = "SE";
    bergJU.avgkod = "JU";
    anderssonJU.avgkod = "JU";
    // These two share their names, so the rows that use them are decided by member number or class
    // alone. H35 is to come before H21, the reverse of plain text order.
    MedlRec a9 = Member("Lund", "Eva", "0009"), a10 = Member("Lund", "Eva", "0010");
    a9.aktiv = "H21";
    a10.aktiv = "H35";
    // In Windows-1252 Å is byte C5 and Z is 5A. Compared as signed characters C5 would be negative
    // and come first; the unsigned comparison puts Z before Å.
    MedlRec zu = Member("Zetterlund", "Zeb"), au = Member("Åberg", "Ada");
    MedlRec p1 = Member("Ny", "A"), p2 = Member("Ny", "A");
    p1.postnr = "123 45";
    p2.postnr = "12346";
    // Compared as plain text 10 would come before 9. Right-aligned to the same width the codes
    // become blank-9 and 10, and the blank sorts first.
    MedlRec f1 = Member("Ny", "A"), f2 = Member("Ny", "A");
    f1.funkt = "9";
    f2.funkt = "10";
    const Case cases[] = {
        {"last name descending", Order({{1, -1}}), bergJU, anderssonJU},
        {"fee category first, last name descending second", Order({{7, 1}, {1, -2}}), bergJU, anderssonJU},
        {"fee category descending wins over last name", Order({{1, 2}, {7, -1}}), ekSE, anderssonJU},
        {"equal priorities in field order", Order({{7, 1}, {1, 1}}), anderssonJU, ekSE},
        {"member number right-aligned", Order({{10, 1}}), a9, a10},
        {"member number descending", Order({{10, -1}}), a10, a9},
        {"class in the class order: higher numbers first", Order({{9, 1}}), a10, a9},
        {"Windows-1252 bytes unsigned: Z before Å", Order({{1, 1}}), zu, au},
        {"descending: Å before Z", Order({{1, -1}}), au, zu},
        {"postal code without blanks", Order({{4, 1}, {2, 2}}), p1, p2},
        {"official's code right-aligned", Order({{8, 1}}), f1, f2},
        {"no field: the member's index key", Order({}), anderssonJU, bergJU},
    };
    for (const Case& c : cases)
        EXPECT_LT(MemberOrderKey(c.first, c.order), MemberOrderKey(c.second, c.order)) << c.what;
}

TEST(MemberOrder, KeyPiecesAndTheirWidths) {
    MedlRec m = Member("Karlsson", "Anna", "0042");
    m.adress = "Storgatan 1";
    m.postnr = "123 45";
    m.persnr = "551231-1234";
    m.avgkod = "J";
    // The last name contributes eight characters and the first name two: Karlsson fills its piece
    // exactly and Anna is cut to An.
    EXPECT_EQ(MemberOrderKey(m, Order({{1, 1}, {2, 2}})), "KarlssonAn");
    // The pieces follow the priorities: the fee category right-aligned in two places, the
    // four-digit member number, and the first two characters of persnr, 55.
    EXPECT_EQ(MemberOrderKey(m, Order({{7, 1}, {10, 2}, {5, 3}})), " J004255");
    // A descending piece has its bytes inverted, so that an ascending comparison yields the
    // reverse order. For An, 41 becomes BE and 6E becomes 91 (FF minus the byte).
    EXPECT_EQ(MemberOrderKey(m, Order({{2, -1}})), std::string("\xbe\x91"));
    // 20 + 8 + 7 + 8 + 2 would be 45: the key is cut to 40.
    const std::string all = MemberOrderKey(m, Order({{3, 1}, {1, 2}, {4, 3}, {9, 4}, {2, 5}}));
    EXPECT_EQ(all.size(), 40u);
    // The address is padded to 20, the last name takes 8 and the postal code, with its blank
    // removed, is padded to 7, together 35. The class piece gets the 5 places left and the first
    // name falls outside the key.
    EXPECT_EQ(all.substr(0, 35), "Storgatan 1         Karlsson12345  ");
    // With no field taking part the key is the stored index key, so the list comes out as the
    // member file's own index would give it.
    EXPECT_EQ(MemberOrderKey(m, Order({})), m.SortOrdn.str());
}

TEST(MemberOrder, LinesPutTheMemberNumberFirstOnce) {
    MedlRec m = Member("Berg", "Olle", "0007");
    m.avgkod = "SE";
    // Each field in a line is padded to its column and followed by one blank. The direction
    // affects the key but not the text, so a descending first name is still readable. The forced
    // number goes in front unless field 10 already takes part, in which case it stays in its own
    // place.
    struct Case {
        SortOrder order;
        bool nrforce;
        const char* line;
    };
    const Case cases[] = {
        {Order({}), false, "Berg Olle"},
        {Order({}), true, "0007 Berg Olle"},
        {Order({{7, 1}, {1, 2}}), false, "SE Berg                 "},
        {Order({{7, 1}, {1, 2}}), true, "0007 SE Berg                 "},
        {Order({{10, 2}, {1, 1}}), true, "Berg                 0007 "},
        {Order({{2, -1}}), false, "Olle       "},
    };
    for (const Case& c : cases) EXPECT_EQ(MemberOrderLine(m, c.order, 20, c.nrforce), c.line);
    // The third argument is the width of the last name column: 24 places plus the separating
    // blank.
    EXPECT_EQ(MemberOrderLine(m, Order({{1, 1}}), 24, false), "Berg                     ");
    EXPECT_EQ(MemberPickLine(m, true), "0007 Berg Olle");
    EXPECT_EQ(MemberPickLine(m, false), "Berg Olle");
}

// --- competition dates, lines and keys ---

AnmRec Competition(const char* t, const char* a = "", const char* i = "", const char* e = "") {
    // Takes the competition date in its short form, with a two-digit year, and the deadlines as
    // weekday plus full date. Everything left out stays empty, which the tests use for
    // competitions that have no deadline to take the century from.
    AnmRec r{};
    r.tDatum = t;
    r.aDatum = a;
    r.iDatum = i;
    r.eDatum = e;
    r.Arr = "OK Ulf";
    return r;
}

TEST(CompetitionPick, DateTestsAgainstToday) {
    const std::string today = "2025-04-07";
    struct Case {
        const char* tDatum;
        const char* eDatum;
        bool datum;
        int skod;
        bool passes;
    };
    // The century comes from the late-entry date, so 25-04-07 is compared as 2025-04-07. With
    // datum set, today or later passes; a trailing letter makes the text longer and so still
    // later. Code 4 passes today or earlier and overrides datum: 24-12-31 passes with datum set,
    // and 25-04-08 does not.
    const Case cases[] = {
        {"25-04-06", "Söndag  2025-04-01", false, 1, true},
        {"25-04-06", "Söndag  2025-04-01", true, 1, false},
        {"25-04-07", "Söndag  2025-04-01", true, 1, true},
        {"25-04-07B", "Söndag  2025-04-01", true, 0, true},
        {"25-04-08", "Söndag  2025-04-01", true, 5, true},
        {"25-04-07", "Söndag  2025-04-01", false, 4, true},
        {"25-04-08", "Söndag  2025-04-01", false, 4, false},
        {"25-04-08", "Söndag  2025-04-01", true, 4, false},
        {"24-12-31", "Söndag  2024-12-20", true, 4, true},
        // Without a late-entry date the short date is compared: "25-..." > "2025-...".
        {"25-01-01", "", true, 1, true},
        {"25-01-01", "", false, 4, false},
    };
    for (const Case& c : cases) {
        // Ansi turns the weekday into one byte per letter, as the records hold it. The temporary
        // lives until the end of this statement, by which time Competition has filled its record
        // from it.
        const AnmRec r = Competition(c.tDatum, "", "", Ansi(c.eDatum).c_str());
        EXPECT_EQ(CompetitionPassesDate(r, c.datum, c.skod, today), c.passes) << c.tDatum << " " << c.skod;
    }
}

TEST(CompetitionPick, LinesShowTheFullDateAndTheEntriesMark) {
    const AnmRec plain = Competition("25-04-07", "", "", "Onsdag  2025-04-02");
    // The date is filled out with a blank and dots to 15 places, so dates of 8, 10 or 11
    // characters leave the mark and the organiser in the same columns. The flag chooses between X
    // and a blank.
    EXPECT_EQ(CompetitionPickLine(plain, true), "2025-04-07 .... X OK Ulf");
    EXPECT_EQ(CompetitionPickLine(plain, false), "2025-04-07 ....   OK Ulf");
    EXPECT_EQ(CompetitionPickLine(Competition("25-04-07A", "", "", "Onsdag  2025-04-02"), false),
              "2025-04-07A ...   OK Ulf");
    // Without a late-entry date there is no century to borrow, so the short date is shown as it
    // stands and more dots fill the column.
    EXPECT_EQ(CompetitionPickLine(Competition("25-04-07"), false), "25-04-07 ......   OK Ulf");
    // The competition dialog stores a deadline with one blank after the weekday.
    EXPECT_EQ(CompetitionPickLine(Competition("26-04-12", "", "", "onsdag 2026-04-01"), true),
              "2026-04-12 .... X OK Ulf");
    EXPECT_EQ(CompetitionPickLine(Competition("26-04-12", "", "", "torsdag 2026-04-02"), true),
              "2026-04-12 .... X OK Ulf");
}

TEST(CompetitionPick, DeadlinesWithOneBlankAfterTheWeekdayKeepTheirCentury) {
    // As the competition dialog writes them: the weekday, one blank, the date.
    const AnmRec r = Competition("26-05-10", "fredag 2026-04-25", Ansi("måndag 2026-04-21").c_str(),
                                 "onsdag 2026-04-30");
    // The century must be found whether one or two blanks follow the weekday. If it were missed,
    // the date would stay 26-05-10, which as text is later than any date starting with 20, and the
    // comparisons with today below would go wrong.
    EXPECT_EQ(CompetitionFullDate(r), "2026-05-10");
    EXPECT_TRUE(CompetitionPassesDate(r, true, 1, "2026-05-09"));
    EXPECT_FALSE(CompetitionPassesDate(r, true, 1, "2026-05-11"));
    EXPECT_TRUE(CompetitionPassesDate(r, false, 4, "2026-05-10"));
    // The key joins the deadline in short form, 26-04-21, to the short competition date, 26-05-10,
    // without a separator. The competition date thus settles ties between equal deadlines.
    EXPECT_EQ(CompetitionDateKey(r, 1, "2026-04-07"), "26-04-2126-05-10");
    EXPECT_EQ(CompetitionDateKey(r, 3, "2026-04-07"), "26-04-3026-05-10");
    EXPECT_EQ(CompetitionDateKey(r, 5, "2026-04-07"), "2026-05-1026-04-25");
}

TEST(CompetitionPick, DateKeysBySortCode) {
    // The weekday is written with its Windows-1252 byte directly. The hex escape ends at the n,
    // which is not a hex digit; a following letter from a to f would have been drawn into it.
    const AnmRec r = Competition("25-05-10", "Fredag  2025-04-25", "M\xe5ndag  2025-04-21", "Onsdag  2025-04-30");
    struct Case {
        int skod;
        const char* today;
        const char* key;
    };
    // Codes 1, 2 and 3 put iDatum, aDatum and eDatum first. Code 5 puts the full competition date
    // first, then aDatum. Code 4 depends on today: while the competition is ahead the iDatum
    // deadline leads, and from the competition day on the full date leads. Code 0 gives an empty
    // key.
    const Case cases[] = {
        {1, "2025-04-07", "25-04-2125-05-10"},
        {2, "2025-04-07", "25-04-2525-05-10"},
        {3, "2025-04-07", "25-04-3025-05-10"},
        {4, "2025-04-07", "25-04-212025-05-10"},
        {4, "2025-05-10", "2025-05-1025-04-21"},
        {4, "2025-06-01", "2025-05-1025-04-21"},
        {5, "2025-04-07", "2025-05-1025-04-25"},
        {0, "2025-04-07", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(CompetitionDateKey(r, c.skod, c.today), c.key) << c.skod << c.today;

    // Leading characters before the first digit go; without digits the last stays.
    EXPECT_EQ(CompetitionDateKey(Competition("X5-05-10"), 1, "2025-04-07"), "5-05-10");
    EXPECT_EQ(CompetitionDateKey(Competition("abc"), 2, "2025-04-07"), "c");
    EXPECT_EQ(CompetitionDateKey(Competition(""), 2, "2025-04-07"), "");
}

// --- whole picks on the club files ---

// Scripted pick dialog: records what it was shown and answers with a choice.
struct PickScript {
    int shown = 0;
    std::vector<std::string> lines;
    std::string caption;
    bool multi = false;
    bool sawBusy = false;
    // The return value is how the dialog was closed: true for OK, false for cancel. By default
    // everything is selected and accepted, so a walk over the pick then shows all the candidates.
    std::function<bool(PickDialogModel&)> answer = [](PickDialogModel& m) {
        m.AllButton();
        return true;
    };
};

// Runs whole picks against real club files. The scripted view stands in for the pick dialog for
// the length of a test and copies what it was shown into script, where the test can read it once
// the pick returns.
class PickOnFiles : public clubtest::ClubTest {
protected:
    void SetUp() override {
        ClubTest::SetUp();
        MakeTestClub();
        // Clears the club's stored sort order, so that a test which asks for sorting starts with
        // no field taking part and sets just the ones it needs.
        for (int k = 1; k <= SortFieldCount; ++k) club->CurInfo->SortOrdn[k] = 0;
        // The script is read when the dialog is called, not when the view is installed, so a test
        // may replace script.answer between two picks.
        view = std::make_unique<ScopedDialogView<PickDialogModel>>([this](WindowHandle, PickDialogModel& m) {
            ++script.shown;
            script.caption = m.caption();
            script.multi = m.multi();
            script.sawBusy = PickBusyScope::Active();
            script.lines.clear();
            for (int i = 0; i < m.Count(); ++i) script.lines.push_back(m.Line(i));
            return script.answer(m);
        });
    }
    void TearDown() override {
        // The view's lambda holds this fixture and the picks were built on its club, so all three
        // are released before the base class takes the club down.
        view.reset();
        MedlPick.reset();
        AnmPick.reset();
        ClubTest::TearDown();
    }

    std::int32_t AddMember(const char* last, const char* first, const char* lnr, const char* code = "SE",
                           const char* email = "") {
        // Starts a new record in CurMedl, the buffer that is then filled and stored. GetPickData
        // reads into the same buffer, so its contents must not be relied on after a later call.
        club->NewMedlRec();
        club->CurMedl->lastname = Ansi(last);
        club->CurMedl->firstname = Ansi(first);
        club->CurMedl->Lnr = lnr;
        club->CurMedl->avgkod = code;
        club->CurMedl->emailadr = email;
        std::int32_t rec = 0;
        club->AddMember(true, rec);
        // This has to be EXPECT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(IsamSuccess) << IsamError;
        return rec;
    }

    std::int32_t AddComp(const char* t, const char* arr, bool entries, const char* i = "", const char* e = "") {
        club->NewAnmRec();
        club->CurAnm->tDatum = t;
        club->CurAnm->Arr = arr;
        club->CurAnm->iDatum = Ansi(i);
        club->CurAnm->eDatum = Ansi(e);
        // The X in the line and the filter on competitions with entries both go by this count
        // being above zero or not.
        club->CurAnm->Sum.no = entries ? 1 : 0;
        std::int32_t rec = 0;
        club->AddCompetition(true, rec);
        EXPECT_TRUE(IsamSuccess) << IsamError;
        return rec;
    }

    TMedlPick& PickMembers(bool emailonly, bool sorter, bool sforce, bool filter, bool fforce, bool nrforce,
                           bool multi = true) {
        // Replaces the previous pick and destroys it, so a reference returned by an earlier call
        // is no longer valid. Tests copy what they need from the old pick first.
        MedlPick = std::make_unique<TMedlPick>(*club);
        // InitM gathers, sorts, shows the dialogs and stores the choice before it returns. It
        // takes multi right after emailonly, whereas this helper has it last to give it a default;
        // mind the order when adding a flag.
        MedlPick->InitM(NoWindow, Ansi("välj medlemmar"), emailonly, multi, sorter, sforce, filter, fforce, nrforce);
        return *MedlPick;
    }

    // The last names of the picked members, read through GetPickData.
    std::vector<std::string> Walk(TEPick& pick) {
        // GetPickData loads the member at that position into CurMedl and returns its record
        // number. A negative result ends the walk, whether the list is at its end or a record
        // could not be read.
        std::vector<std::string> names;
        for (int i = 0; pick.GetPickData(i) >= 0; ++i) names.push_back(club->CurMedl->lastname.str());
        return names;
    }

    PickScript script;
    std::unique_ptr<ScopedDialogView<PickDialogModel>> view;
};

TEST_F(PickOnFiles, MembersAreListedByNameAndWalkedThroughTheBuffer) {
    // The members are added out of name order, so the expected lines prove that the pick sorted
    // them. Åkesson comes last by its byte value.
    AddMember("Svensson", "Eva", "0003");
    AddMember("Åkesson", "Stina", "0004");
    AddMember("Andersson", "Per", "0002");
    AddMember("Berg", "Olle", "0001");
    TMedlPick& pick = PickMembers(false, false, false, false, false, false);
    EXPECT_EQ(script.shown, 1);
    EXPECT_EQ(script.caption, Ansi("välj medlemmar"));
    EXPECT_TRUE(script.multi);
    EXPECT_FALSE(script.sawBusy) << "the owner is given back before the dialog opens";
    EXPECT_EQ(script.lines,
              (std::vector<std::string>{"Andersson Per", "Berg Olle", "Svensson Eva", Ansi("Åkesson Stina")}));
    ASSERT_TRUE(pick.OkExec());
    EXPECT_TRUE(pick.Alla());
    EXPECT_EQ(pick.nitems, 4);
    EXPECT_EQ(Walk(pick), (std::vector<std::string>{"Andersson", "Berg", "Svensson", Ansi("Åkesson")}));
    // Positions run from 0 to nitems - 1; one step outside at either end gives -1.
    EXPECT_EQ(pick.GetPickData(-1), -1);
    EXPECT_EQ(pick.GetPickData(4), -1);
    EXPECT_EQ(svc.countersOpen, 0);
}

TEST_F(PickOnFiles, EmailOnlyLeavesOutMembersWithoutAnAddress) {
    AddMember("Andersson", "Per", "0002", "SE", "per@example.se");
    AddMember("Berg", "Olle", "0001");
    // The address field holds a phone number here, and the member is still listed: the test is
    // whether the field is filled, not whether it looks like an e-mail address.
    AddMember("Ek", "Eva", "0003", "JU", "0701234567");
    PickMembers(true, false, false, false, false, false);
    EXPECT_EQ(script.lines, (std::vector<std::string>{"Andersson Per", "Ek Eva"}));
}

TEST_F(PickOnFiles, ACancelledFilterOrSortDialogShowsNoPick) {
    AddMember("Berg", "Olle", "0001", "SE");
    club->CurInfo->Category[1].filter = true;  // the stored filter passes SE
    struct Case {
        const char* what;
        bool sorter, sforce, filter, fforce;
        int filterShown, sortShown, pickShown;
        bool ok;
    };
    // A dialog is shown when its force flag is set along with its request flag. Cancelling it ends
    // the pick before the list appears. Without force, the settings stored with the club are used
    // and no question is asked.
    const Case cases[] = {
        {"filter cancelled", false, false, true, true, 1, 0, 0, false},
        {"sort order cancelled", true, true, false, false, 0, 1, 0, false},
        {"filter asked for but not forced", true, false, true, false, 0, 0, 1, true},
    };
    for (const Case& c : cases) {
        int filterShown = 0, sortShown = 0;
        // The comma expression counts the call and then returns false, which is a cancel. Both
        // views go out of scope with the loop pass, so the counts start afresh for the next case.
        ScopedDialogView<FilterDialogModel> f([&](WindowHandle, FilterDialogModel&) { return ++filterShown, false; });
        ScopedDialogView<SortOrderModel> s([&](WindowHandle, SortOrderModel&) { return ++sortShown, false; });
        script.shown = 0;
        TMedlPick& pick = PickMembers(false, c.sorter, c.sforce, c.filter, c.fforce, false);
        EXPECT_EQ(filterShown, c.filterShown) << c.what;
        EXPECT_EQ(sortShown, c.sortShown) << c.what;
        EXPECT_EQ(script.shown, c.pickShown) << c.what;
        EXPECT_EQ(pick.OkExec(), c.ok) << c.what;
    }
}

TEST_F(PickOnFiles, TheFilterDialogsChoiceFiltersTheMembers) {
    AddMember("Andersson", "Per", "0002", "JU");
    AddMember("Berg", "Olle", "0001", "SE");
    ScopedDialogView<FilterDialogModel> f([](WindowHandle, FilterDialogModel& m) {
        m.choice = FilterChoice::Categories;
        // Entry 1 here lets JU through, as the expected line shows. Do not read it as Category[1]
        // of the stored settings, which the test above pairs with SE.
        m.categoryChecked = {false, true, false, false, false};
        return true;
    });
    PickMembers(false, false, false, true, true, false);
    EXPECT_EQ(script.lines, (std::vector<std::string>{"Andersson Per"}));
}

// The two lines read the same, so a choice traced back by its text could end on the wrong member.
// The selection has to follow the line's position.
TEST_F(PickOnFiles, TwoIdenticalNamesAreKeptByPosition) {
    const std::int32_t first = AddMember("Berg", "Olle", "0001");
    const std::int32_t second = AddMember("Berg", "Olle", "0002");
    AddMember("Ek", "Eva", "0003");
    script.answer = [](PickDialogModel& m) {
        m.SetSelected(1, true);
        return true;
    };
    TMedlPick& pick = PickMembers(false, false, false, false, false, false);
    ASSERT_EQ(script.lines.size(), 3u);
    EXPECT_EQ(script.lines[0], script.lines[1]);
    ASSERT_EQ(pick.Antal(), 1);
    EXPECT_FALSE(pick.Alla());
    // The second line is the one the sort left second; exactly that member stays.
    const std::int32_t kept = pick.eitems[0].rec;
    // Which of the two comes second is left open. What counts is that the next pick, choosing the
    // first line, ends on the other record.
    EXPECT_TRUE(kept == first || kept == second);
    MedlPick = std::make_unique<TMedlPick>(*club);
    script.answer = [](PickDialogModel& m) {
        m.SetSelected(0, true);
        return true;
    };
    MedlPick->InitM(NoWindow, "x", false, true, false, false, false, false, false);
    ASSERT_EQ(MedlPick->Antal(), 1);
    EXPECT_NE(MedlPick->eitems[0].rec, kept);
    EXPECT_EQ(MedlPick->GetPickData(0), MedlPick->eitems[0].rec);
    EXPECT_EQ(club->CurMedl->iLnr, MedlPick->eitems[0].rec);
}

TEST_F(PickOnFiles, CancelReportsNoPickEvenWithLinesSelected) {
    AddMember("Berg", "Olle", "0001");
    AddMember("Ek", "Eva", "0003");
    script.answer = [](PickDialogModel& m) {
        m.AllButton();
        return false;
    };
    TMedlPick& pick = PickMembers(false, false, false, false, false, false);
    EXPECT_FALSE(pick.OkExec());
    // After a cancel, Antal and Alla still describe the candidates, so a caller must ask OkExec
    // before using the items.
    EXPECT_EQ(pick.Antal(), 2) << "the candidates stay";
    EXPECT_TRUE(pick.Alla());

    script.answer = [](PickDialogModel&) { return true; };
    TMedlPick& none = PickMembers(false, false, false, false, false, false);
    // OkExecute tells how the dialog was closed; OkExec also requires that something was picked.
    // Here the first is true and the second false.
    EXPECT_TRUE(none.OkExecute);
    EXPECT_FALSE(none.OkExec()) << "OK with no line chosen picks nothing";
    EXPECT_EQ(none.GetPickData(0), -1);
}

TEST_F(PickOnFiles, NoCandidatesShowNoDialog) {
    TMedlPick& pick = PickMembers(false, false, false, false, false, false);
    EXPECT_EQ(script.shown, 0);
    EXPECT_FALSE(pick.OkExec());
    // This member has no address, so the e-mail filter leaves an empty list, and that is treated
    // like a club without members.
    AddMember("Berg", "Olle", "0001");
    PickMembers(true, false, false, false, false, false);
    EXPECT_EQ(script.shown, 0) << "everyone filtered out";
}

TEST_F(PickOnFiles, TheSortOrderRebuildsTheLines) {
    AddMember("Andersson", "Per", "0002", "JU");
    AddMember("Berg", "Olle", "0001", "JU");
    AddMember("Ek", "Eva", "0003", "SE");
    AddMember("Vinterlindqvist-Holm", "Gun", "0004", "SE");  // 20 letters: the last name column stays 20
    club->CurInfo->SortOrdn[7] = 1;   // fee category first
    club->CurInfo->SortOrdn[1] = -2;  // then last name descending
    PickMembers(false, true, false, false, false, true);
    // JU comes before SE, and within each category the last names run backwards. The forced number
    // stands in front of the sorted fields and has no influence on the order.
    EXPECT_EQ(script.lines, (std::vector<std::string>{
                                "0001 JU Berg                 ",
                                "0002 JU Andersson            ",
                                "0004 SE Vinterlindqvist-Holm ",
                                "0003 SE Ek                   ",
                            }));
    EXPECT_EQ(Walk(*MedlPick), (std::vector<std::string>{"Berg", "Andersson", "Vinterlindqvist-Holm", "Ek"}));

    // With no field taking part: by the members' index keys, the number first once.
    for (int k = 1; k <= SortFieldCount; ++k) club->CurInfo->SortOrdn[k] = 0;
    PickMembers(false, true, false, false, false, true);
    EXPECT_EQ(script.lines, (std::vector<std::string>{"0002 Andersson Per", "0001 Berg Olle", "0003 Ek Eva",
                                                      "0004 Vinterlindqvist-Holm Gun"}));
}

TEST_F(PickOnFiles, ALongLastNameWidensTheColumn) {
    AddMember("Berg", "Olle", "0001");
    AddMember("Abrahamsson-Vinterlindqvist", "Per", "0002");
    club->CurInfo->SortOrdn[1] = 1;
    club->CurInfo->SortOrdn[2] = 2;
    PickMembers(false, true, false, false, false, false);
    // The last name column grows to the longest name, here 27 letters, and the shorter name is
    // padded to match. The first name column stays at 10 places plus a blank.
    EXPECT_EQ(script.lines, (std::vector<std::string>{"Abrahamsson-Vinterlindqvist Per        ",
                                                      "Berg                        Olle       "}));
}

TEST_F(PickOnFiles, TheOwnerIsBusyWhileGatheringAndSorting) {
    AddMember("Berg", "Olle", "0001");
    AddMember("Ek", "Eva", "0003");
    club->CurInfo->SortOrdn[1] = 1;
    // Each call of the hook with the number of counter lines set so far.
    struct Call {
        WindowHandle owner;
        bool busy;
        std::size_t linesBefore;
    };
    std::vector<Call> calls;
    // The number of counter lines at each call places the hook in time: none before the owner is
    // disabled, and all of them before it is given back.
    SetPickBusyHook([&](WindowHandle w, bool busy) { calls.push_back({w, busy, svc.counterLines.size()}); });
    ScopedDialogView<SortOrderModel> s([&](WindowHandle, SortOrderModel&) {
        EXPECT_FALSE(PickBusyScope::Active()) << "the sort-order dialog opens before the owner is disabled";
        return true;
    });
    const WindowHandle owner = RecordingCounterWindows::Owner();
    MedlPick = std::make_unique<TMedlPick>(*club);
    MedlPick->InitM(owner, "x", false, true, true, true, false, false, false);
    // The hook refers to local variables of this test and must be removed before they go out of
    // scope.
    SetPickBusyHook(nullptr);
    // One call disables the owner and one gives it back. A third would mean that the busy state
    // was entered again or released twice.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].owner, owner);
    EXPECT_TRUE(calls[0].busy);
    EXPECT_FALSE(calls[1].busy);
    EXPECT_EQ(calls[0].linesBefore, 0u) << "disabled before the first counter line lets events through";
    EXPECT_EQ(calls[1].linesBefore, svc.counterLines.size()) << "given back after the last";
    EXPECT_GT(svc.counterLines.size(), 0u);
    // The first counter line already shows 1 of 2: the member just read, and the total in the
    // file.
    EXPECT_EQ(svc.counterLines[0].second, "Antal   1 [  2]");
    EXPECT_FALSE(script.sawBusy) << "the pick dialog opens after the owner is given back";
    EXPECT_FALSE(PickBusyScope::Active());
}

TEST_F(PickOnFiles, ASortThatCannotStartKeepsTheFilesOrder) {
    const std::int32_t berg = AddMember("Berg", "Olle", "0001");
    const std::int32_t andersson = AddMember("Andersson", "Per", "0002");
    // Takes up all the sort levels, so the pick cannot start a sort of its own. The matching
    // EndSort calls follow right after the pick, before any assertion could leave the test early.
    for (int i = 0; i < SortMaxDepth; ++i) StartSort(1);
    PickMembers(false, false, false, false, false, false);
    for (int i = 0; i < SortMaxDepth; ++i) EndSort();
    ASSERT_TRUE(MedlPick->OkExec());
    // Every item keeps a real record: by the file's key, Andersson first.
    ASSERT_EQ(MedlPick->Antal(), 2);
    EXPECT_EQ(MedlPick->eitems[0].rec, andersson);
    EXPECT_EQ(MedlPick->eitems[1].rec, berg);
    // The depth is back at zero, so the pick did not end a sort it had failed to start, nor leave
    // one open.
    EXPECT_EQ(SortDepth(), 0);
}

TEST_F(PickOnFiles, AVanishedMemberEndsTheWalk) {
    AddMember("Andersson", "Per", "0002");
    const std::int32_t berg = AddMember("Berg", "Olle", "0001");
    AddMember("Ek", "Eva", "0003");
    TMedlPick& pick = PickMembers(false, false, false, false, false, false);
    club->DeleteMember(RcRtn, "", berg, true);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    // Ek is still in the file, but the walk stops at the position of the deleted Berg. A negative
    // result does not prove that the list is finished.
    EXPECT_EQ(Walk(pick), (std::vector<std::string>{"Andersson"}));
    // CheckPickItem searches the gathered items and not the file, so the deleted record is still
    // found at position 1. A record that is not among the items gives -1.
    EXPECT_EQ(pick.CheckPickItem(berg), 1);
    EXPECT_EQ(pick.CheckPickItem(9999), -1);
}

TEST_F(PickOnFiles, CheckPickStrFindsAnItemByItsKey) {
    AddMember("Andersson", "Per", "0002");
    const std::int32_t berg = AddMember("Berg", "Olle", "0001");
    TMedlPick& pick = PickMembers(false, false, false, false, false, false);
    std::int32_t rc = berg;
    bool found = false, end = false;
    club->FindMember(RcRtn, "", rc, found, end);
    ASSERT_TRUE(found);
    // The result is the position in the list, Berg being second. Text added after the member's key
    // does not prevent the match.
    EXPECT_EQ(pick.CheckPickStr(club->CurMedl->SortOrdn.str() + "beyond the thirty characters"), 1);
    EXPECT_EQ(pick.CheckPickStr("Zzz"), -1);
}

class CompetitionPickOnFiles : public PickOnFiles {
protected:
    void SetUp() override {
        PickOnFiles::SetUp();
        // Competitions belong to a season, so its files must be open before AddComp or a pick can
        // use them.
        SelectSeason(1);
        ASSERT_TRUE(club->SeasonFilesOpen);
        // Fixes today at 2025-04-07, the date the competitions in these tests are placed around.
        // Without it the results would change with the day of the run.
        svc.clock = [] { return ClockReading{2025, 4, 7, 12, 0, 0, 0, 1}; };
    }
    TAnmPick& Pick(bool datum, bool xonly, int skod) {
        AnmPick = std::make_unique<TAnmPick>(*club);
        AnmPick->InitA(NoWindow, Ansi("tävlingar"), true, datum, xonly, skod);
        return *AnmPick;
    }
    std::vector<std::string> Organisers(TEPick& pick) {
        std::vector<std::string> v;
        // Works like Walk, but GetPickData on a competition pick fills CurAnm instead of CurMedl.
        for (int i = 0; pick.GetPickData(i) >= 0; ++i) v.push_back(club->CurAnm->Arr.str());
        return v;
    }
};

TEST_F(CompetitionPickOnFiles, DateTestsEntriesAndSortOrders) {
    AddComp("25-04-06", "Past", true, "Fredag  2025-03-28", "Onsdag  2025-04-02");
    AddComp("25-04-07", "Today", false, "Fredag  2025-04-04", "Onsdag  2025-04-02");
    AddComp("25-05-10", "May", true, "Fredag  2025-04-01", "Onsdag  2025-05-05");
    AddComp("25-06-01", "June", false, "Fredag  2025-05-20", "Onsdag  2025-05-28");
    struct Case {
        bool datum, xonly;
        int skod;
        std::vector<std::string> organisers;
    };
    // Code 1 sorts by iDatum: May has 1 April, Today 4 April and June 20 May. In the last row Past
    // and Today share the late-entry date 2 April, so the competition date decides between them.
    const Case cases[] = {
        {false, false, 0, {"Past", "Today", "May", "June"}},
        {true, false, 0, {"Today", "May", "June"}},
        {false, true, 0, {"Past", "May"}},
        {true, false, 1, {"May", "Today", "June"}},  // by the club's own deadline
        {false, false, 4, {"Past", "Today"}},       // on or before today
        {false, true, 4, {"Past"}},
        {false, false, 3, {"Past", "Today", "May", "June"}},
    };
    for (const Case& c : cases) {
        TAnmPick& pick = Pick(c.datum, c.xonly, c.skod);
        EXPECT_EQ(Organisers(pick), c.organisers) << c.datum << c.xonly << c.skod;
    }
    Pick(false, false, 0);
    EXPECT_EQ(script.caption, Ansi("tävlingar"));
    EXPECT_EQ(script.lines[0], "2025-04-06 .... X Past");
    EXPECT_EQ(script.lines[1], "2025-04-07 ....   Today");
}

TEST_F(CompetitionPickOnFiles, WithoutALateEntryDateTheShortDateIsShownAndCompared) {
    AddComp("25-01-01", "Short", false);
    Pick(true, false, 0);
    ASSERT_EQ(script.lines.size(), 1u);
    EXPECT_EQ(script.lines[0], "25-01-01 ......   Short");
    // "25-01-01" is after "2025-04-07" as a text: it passes the test for
    // today or later, and fails the one for today or before.
    TAnmPick& before = Pick(false, false, 4);
    EXPECT_FALSE(before.OkExec());
}

TEST_F(CompetitionPickOnFiles, NoSeasonOpenGivesNoCandidates) {
    AddComp("25-05-10", "May", true);
    // The competition is stored first, so the empty result comes from the closed files and not
    // from an empty season.
    club->CloseSeasonFiles();
    script.shown = 0;
    EXPECT_FALSE(Pick(false, false, 1).OkExec());
    EXPECT_EQ(script.shown, 0);
}

} // namespace
