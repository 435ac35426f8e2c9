// The screen views on a small club on real files: the picks answered by
// scripts, the viewer replaced by a window double whose table is read back.
#include <gtest/gtest.h>

#include "print/screen_views.h"
#include "tests/print/view_fixture.h"

namespace {

using namespace viewtest;

// --- member list ---

TEST_F(ViewTest, MemberListShowsEveryFieldWithCardRankingAndPointsFormats) {
    // The two members complement each other. Olle has zero for the SI card and the ranking but has
    // points, Eva the reverse, so each of these columns is seen both filled and empty. Text with
    // Swedish letters goes into the record through Ansi(), while the table is compared as UTF-8.
    AddMember("Berg", "Olle", "0001", "850101-1234", "H21", [](MedlRec& m) {
        m.adress = "Storgatan 1";
        m.postnr = "123 45";
        m.ort = Ansi("Växjö");
        m.tfn = "0470-12345";
        m.emailadr = "olle@example.se";
        m.Utdkod = "A";
        m.funkt = "T";
        m.bricknummersi = 0;
        m.bricknummerem = 98765;
        m.ranking = 0;
        m.rankingpoints = 1250;
    });
    AddMember("Ek", "Eva", "0002", "900202-2222", "D21", [](MedlRec& m) {
        m.bricknummersi = 123;
        m.ranking = 42;
        m.rankingpoints = 0;
    });
    MemberListView(*club, NoWindow);
    // The member list asks for a filter and a sort order, once each, unlike the class check, which
    // shows no filter.
    EXPECT_EQ(filtersShown, 1);
    EXPECT_EQ(sortsShown, 1);
    EXPECT_EQ(pickCaption, Ansi("Välj medlem(mar)"));
    EXPECT_EQ(Caption(), "KanvoW64: medlemsrapport: OK Test 2025-04-07");
    const Rows t = Table();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0], (Row{"Lnr", "Efternamn", "Förnamn", "Adress", "Postnr", "Adrort", "Telefon", "Email", "Persnr", "Ut",
                         "Av", "Funkt", "BrickSI", "BrickEM", "Klass", "Ranking", "Poäng"}));
    // A zero card number, ranking or points value becomes a single blank, not "0" and not an empty
    // cell. Filled values have fixed widths: 98765 is padded with blanks to six places, 1250 with
    // zeros to "01250", and 42 to five places inside brackets.
    EXPECT_EQ(t[1], (Row{"0001", "Berg", "Olle", "Storgatan 1", "123 45", "Växjö", "0470-12345", "olle@example.se",
                         "850101-1234", "A", "SE", "T", " ", " 98765", "H21", " ", "01250"}));
    EXPECT_EQ(t[2], (Row{"0002", "Ek", "Eva", "", "", "", "", "", "900202-2222", "", "SE", "", "   123", " ", "D21",
                         "(   42)", " "}));
}

// Two ways out are tried: the user cancels the pick, or the viewer cannot be created. Both must
// leave the same state behind, so the filter values and the pick pointers are checked once, after
// all the calls.
TEST_F(ViewTest, ACancelledPickOrAViewerThatCannotBeMadeShowsNothingAndRestoresTheFilter) {
    AddMember("Berg", "Olle", "0001", "12", "H12");
    // These values are markers. A view may change the filter while it works, and the checks at the
    // end find both unchanged only if every way out restores them.
    club->CurInfo->xfilter[1] = false;
    club->CurInfo->persfilter = "85";
    cancelPick = true;
    ClassCheckView(*club, NoWindow);
    BadgeView(*club, NoWindow);
    MemberListView(*club, NoWindow);
    EXPECT_TRUE(viewers.empty());
    cancelPick = false;
    refuseViewer = true;
    // The date lies after the test's today, 2025-04-07, so the competition view has something to
    // offer and gets as far as the refused viewer.
    AddComp("25-05-10", "Maj");
    ClassCheckView(*club, NoWindow);
    CompetitionView(*club, NoWindow, 0);
    EXPECT_TRUE(viewers.empty());
    EXPECT_FALSE(club->CurInfo->xfilter[1]);
    EXPECT_EQ(club->CurInfo->persfilter.str(), "85");
    // A pick pointer left set after a view has ended would still refer to that view's selection,
    // so both must be null again after a cancelled pick as well as after a refused viewer.
    EXPECT_EQ(MedlPick, nullptr);
    EXPECT_EQ(AnmPick, nullptr);
}

// --- class check ---

TEST(ClassCheckComment, BirthYearsThroughTheCenturyWindow) {
    struct Case {
        const char* persnr;
        const char* aktiv;
        const char* comment;
    };
    // The year is the first two characters of the number. Fewer than two characters count as a
    // missing year, while a letter or a blank among them counts as a wrong character. With 2025 as
    // the current year, 25 is read as 2025 and 26 as 1926. The age is the plain difference of the
    // years: 13 gives 12 and fits H12, 12 gives 13 and does not. The leading blank in the message
    // about age six is part of the expected text.
    const Case cases[] = {
        {"", "H21", "Födelseår saknas!!"},
        {"8", "H21", "Födelseår saknas!!"},
        {"ab0101-1234", "H21", "Fel tecken i personnumret, endast numerer tillåtna"},
        {" 50101-1234", "H21", "Fel tecken i personnumret, endast numerer tillåtna"},
        {"850101-1234", "H21", "Fel ålder i klassbeteckningen"},   // 40 years old
        {"990101-1234", "H21", ""},                                // 1999: 26
        {"000101-1234", "H21", ""},                                // 2000: 25, 00 is a year
        {"120101-1234", "H12", "Fel ålder i klassbeteckningen"},   // 2012: 13
        {"130101-1234", "H12", ""},                                // 2013: 12
        {"250101-1234", "H10", " åldern mindre än sex år"},       // this year: 0, not 100
        {"260101-1234", "H21", "Fel ålder i klassbeteckningen"},   // 1926: 99
    };
    // The current year is passed in, so the expected ages do not shift as time goes by.
    for (const Case& c : cases)
        EXPECT_EQ(AnsiToUtf8(ClassCheckComment(c.persnr, c.aktiv, 2025)), c.comment) << c.persnr << " " << c.aktiv;
}

// Four of the five members have a class and are checked; three of them fail, each for a different
// reason. Eva is checked and fits, so she is counted but not listed.
TEST_F(ViewTest, ClassCheckListsTheActiveMembersWhoseClassDoesNotFit) {
    AddMember("Berg", "Olle", "0001", "850101-1234", "H21");  // 40: wrong
    AddMember("Ek", "Eva", "0002", "000101-1234", "D21");     // 25: fits
    AddMember("Lind", "Per", "0003", "", "H35");              // no year
    AddMember("Ros", "Stina", "0004", "xy0101", "D45");       // not digits
    AddMember("Ulf", "Passiv", "0005", "850101-1234", "");    // no class: not active
    // The flag starts as false so that the last check can tell a restored filter from one the view
    // has left switched on.
    club->CurInfo->xfilter[1] = false;
    ClassCheckView(*club, NoWindow);
    EXPECT_EQ(filtersShown, 0);
    EXPECT_EQ(Caption(), "KanvoW64: klasskontroll: OK Test 2025-04-07");
    // Names are shown first name first, and each comment stands in double quotes that belong to
    // the cell.
    EXPECT_EQ(Table(), (Rows{{"nr", "namn", "klass", "personnummer", "kommentar"},
                             {"0001", "Olle Berg", "H21", "850101-1234", "\"Fel ålder i klassbeteckningen\""},
                             {"0003", "Per Lind", "H35", "", "\"Födelseår saknas!!\""},
                             {"0004", "Stina Ros", "D45", "xy0101",
                              "\"Fel tecken i personnumret, endast numerer tillåtna\""}}));
    // Listed members come first and checked members in brackets: 3 rows of 4 active members. Ulf,
    // who has no class, is in neither number.
    EXPECT_EQ(Viewer().status, "Antal:   3 [  4]");
    EXPECT_FALSE(club->CurInfo->xfilter[1]) << "the list filter is put back";
}

// Each view must notice the missing records before it opens a pick or a viewer, which is why both
// are still untouched after all three have run.
TEST_F(ViewTest, ViewsWithoutRecordsSayWhatIsMissing) {
    struct Case {
        std::function<void()> run;
        const char* text;
    };
    const Case cases[] = {
        {[&] { ClassCheckView(*club, NoWindow); }, "Inga aktiva medlemmar inmatade!"},
        {[&] { MemberEntriesView(*club, NoWindow); }, "Inga tävlingsinbjudningar/medlemmar inmatade!"},
        {[&] { CompetitionView(*club, NoWindow, 2); }, "Inga tävlingsinbjudningar inmatade!"},
    };
    for (const Case& c : cases) {
        // The messages pile up in svc, so they are cleared before each view; otherwise the count
        // of one would fail from the second case on.
        svc.shown.clear();
        c.run();
        // This has to be an ASSERT, since the lines below read shown[0], which does not exist if
        // the view stayed silent.
        ASSERT_EQ(svc.shown.size(), 1u) << c.text;
        EXPECT_EQ(svc.shown[0].code, 1);
        EXPECT_EQ(AnsiToUtf8(svc.shown[0].text), c.text);
    }
    EXPECT_EQ(picksShown, 0);
    EXPECT_TRUE(viewers.empty());
}

// --- badges ---

TEST_F(ViewTest, BadgeGroupsHoldSixNamesToARowAndLeaveOutMembersWithoutABadge) {
    // Thirteen members are the smallest number that gives two full rows of six and a third with
    // one name. The surnames run from "Sb" for N1 to "Sn" for N13, so a name in the wrong cell is
    // easy to trace.
    std::vector<std::int32_t> silver;
    for (int i = 1; i <= 13; ++i) silver.push_back(AddMember("S" + std::string(1, char('a' + i)), "N" + std::to_string(i), "1"));
    const std::int32_t gold = AddMember("Guldsson", "Gun", "2");
    const std::int32_t none = AddMember("Utan", "Ulla", "3");
    // The first competition gives everyone a lower badge than the second. Each member must then
    // appear once, under the higher one, and the bronze group ends up with no names. The entries
    // are named "x" and "y" to show that the printed names come from the member records.
    AddComp("25-03-01", "Vår", [&] {
        for (int i = 0; i < 13; ++i) Entry(i + 1, silver[i], "x", "y", "H21").mark = bcBronze;
        Entry(14, gold, "Guldsson", "Gun", "H21").mark = bcSilver;
        // Ulla's only badge value is bcNone, so she must not turn up in any group.
        Entry(15, none, "Utan", "Ulla", "H21").mark = bcNone;
    });
    AddComp("25-03-08", "Höst", [&] {
        for (int i = 0; i < 13; ++i) Entry(i + 1, silver[i], "x", "y", "H21").mark = bcSilver;
        Entry(14, gold, "Guldsson", "Gun", "H21").mark = bcGold;
        Entry(15, 2000, "Stor", "Nummer", "H21").mark = bcGold;  // beyond the table
    });
    BadgeView(*club, RecordingCounterWindows::Owner());
    EXPECT_EQ(Caption(), "KanvoW64: erövrade märken: OK Test 2025-04-07");
    const Rows t = Table();
    // Twelve rows: the heading, bronze, three rows of silver, gold and the six youth groups. A
    // group without names keeps its row.
    ASSERT_EQ(t.size(), 12u);
    EXPECT_EQ(t[0], (Row{"märke", "namn...."}));
    EXPECT_EQ(t[1], (Row{"Brons"}));
    EXPECT_EQ(t[2], (Row{"Silver", "N1 Sb", "N2 Sc", "N3 Sd", "N4 Se", "N5 Sf", "N6 Sg"}));
    EXPECT_EQ(t[3], (Row{"", "N7 Sh", "N8 Si", "N9 Sj", "N10 Sk", "N11 Sl", "N12 Sm"}));
    EXPECT_EQ(t[4], (Row{"", "N13 Sn"}));
    EXPECT_EQ(t[5], (Row{"Guld", "Gun Guldsson"}));
    const char* const youth[] = {"ungdomens Järn", "ungdomens Brons", "ungdomens Silver", "ungdomens Guld",
                                 "ungdomens Elit", "ungdomens Mästar"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(t[6 + i], (Row{youth[i]}));
    // Member number 2000 does not fit the badge table. The entry is skipped and counted, and the
    // count reaches the user through the status line instead of stopping the view.
    EXPECT_EQ(AnsiToUtf8(Viewer().status), "1 anmälningar med medlemsnummer utanför märkestabellen överhoppade");
    ASSERT_FALSE(counterWindows.windows.empty());
    EXPECT_EQ(AnsiToUtf8(counterWindows.windows[0]->spec.caption), "erövrade märken");
    // The counter window must be closed once the table is shown.
    EXPECT_FALSE(counterWindows.windows[0]->open);
}

// --- members' entries ---

TEST_F(ViewTest, MemberEntriesShowResultsFeesLodgingAndSumsPerMember) {
    // One member with four entries in two competitions covers a placed result, a pass, a no-show
    // and a completed course, so the sums can be checked by hand against the rows.
    const std::int32_t olle = AddMember("Berg", "Olle", "0001");
    AddMember("Utan", "Anm", "0002");  // no entries: not in the table
    AddComp("25-03-01", "OK Vår", [&] {
        persanmRec& e = Entry(3, olle, "Berg", "Olle", "H21", 4);
        e.startande = 17;
        e.ltid = 754;     // 12:34
        e.segrtid = 700;  // 11:40
        e.mark = bcSilver;
        e.bansize = 75;   // course length in hundreds of metres
        e.eavgift = 20.0;
        e.eavgflag = 1;
        // Lodging is indexed from 1. The entry only says that kind 2 is wanted; the price comes
        // from the competition's own logi[2], which is why 85.50 lands in the logi2 column with an
        // empty cell before it.
        e.logi[2] = true;
        club->CurAnm->logi[2] = 85.5;
    });
    AddComp("25-03-08", "OK Höst", [&] {
        Entry(1, olle, "Berg", "Olle", "H21", rcGodkand);
        persanmRec& ns = Entry(2, olle, "Berg", "Olle", "H21", rcEjStartat);
        // A zero fee on the entry does not mean free of charge: the row shows 120.00, taken from
        // the competition.
        ns.avgift = 0;  // the class fee of the competition
        ns.logi[1] = true;
        club->CurAnm->logi[1] = 50.0;
        Entry(3, olle, "Berg", "Olle", "H21", rcFullfoljt);
    });
    MemberEntriesView(*club, RecordingCounterWindows::Owner());
    EXPECT_EQ(sortsShown, 1);
    EXPECT_EQ(filtersShown, 0);
    EXPECT_EQ(Caption(), "KanvoW64: anmälningar: OK Test 2025-04-07");
    const Rows t = Table();
    ASSERT_EQ(t.size(), 9u);
    EXPECT_EQ(t[0], (Row{"datum", "tävling", "arrangör", "klass", "plac [av]", "tid märke [segr](efter)", "banlängd",
                         "kmtid", "poäng", "avgift", "eftanm", "logi1", "logi2", "logi3"}));
    // The times 754 and 700 seconds become 012:34 and 011:40, with 54 seconds between them. The
    // kmtid value is 754 / 60 / 75 * 1000 = 167.56, and the points are 700 / 754 as a percentage,
    // 92.84.
    EXPECT_EQ(t[1], (Row{"25-03-01", "Tävling OK Vår", "OK Vår", "H21", "4 [17] ", "012:34  S [011:40](000:54)", " 75",
                         "167.56", "92.84", " 120.00", "X ", "", " 85.50"}));
    EXPECT_EQ(t[2], (Row{"25-03-08", "Tävling OK Höst", "OK Höst", "H21", "godkänd", "", "", "", "", " 100.00", "  "}));
    EXPECT_EQ(t[3], (Row{"25-03-08", "Tävling OK Höst", "OK Höst", "H21", "ej startat", "", "", "", "", " 120.00", "  ",
                         " 50.00"}));
    EXPECT_EQ(t[4], (Row{"25-03-08", "Tävling OK Höst", "OK Höst", "H21", "fullföljt", "", "", "", "", " 100.00", "  "}));
    EXPECT_EQ(t[5], Row{});
    // Four entries cost 120 + 100 + 120 + 100 = 440.00, and the lodging is 85.50 + 50.00 = 135.50.
    // The row below repeats the no-show's share, 120.00 and 50.00, which is already included in
    // these sums.
    EXPECT_EQ(t[6], (Row{"", "", "tävlingsanm:", "  4", " 440.00", " 135.50"}));
    EXPECT_EQ(t[7], (Row{"", "", "\"ej start\":", "  1", " 120.00", "  50.00"}));
    // The member's name comes after the entries and sums it belongs to, not before them.
    EXPECT_EQ(t[8], (Row{"", "Olle", "Berg", "H21"}));
    EXPECT_TRUE(Viewer().model.IsHeadingRow(9));
    ASSERT_EQ(counterWindows.windows.size(), 1u);
    EXPECT_TRUE(counterWindows.windows[0]->spec.withCancel);
    EXPECT_FALSE(counterWindows.windows[0]->open);
}

TEST_F(ViewTest, CancellingMemberEntriesShowsTheTableSoFarWithoutTheMemberInHand) {
    const std::int32_t a = AddMember("Anka", "Kalle", "0001");
    const std::int32_t b = AddMember("Berg", "Olle", "0002");
    AddComp("25-03-01", "OK Vår", [&] {
        Entry(1, a, "Anka", "Kalle", "H21", 1);
        Entry(2, b, "Berg", "Olle", "H21", 2);
    });
    // The hook stands in for a user who presses Cancel in mid-run. It waits until the counter's
    // first line starts with "  2 [", the second member, so the first one is already complete. The
    // test for an empty list is needed because events may be processed before any window exists.
    counterWindows.onProcessEvents = [&] {
        // The second member's line: cancel while its entries are searched.
        if (!counterWindows.windows.empty() && counterWindows.windows[0]->bars[0].starts_with("  2 ["))
            counterWindows.PressCancel(0);
    };
    MemberEntriesView(*club, RecordingCounterWindows::Owner());
    const Rows t = Table();
    // Six rows are one complete member: the heading, one entry, the blank row, two sum rows and
    // the name. Olle's entry was within reach when the run was cancelled, yet none of his cells
    // may be shown.
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[1][3], "H21");
    EXPECT_EQ(t[5], (Row{"", "Kalle", "Anka", "H21"}));
    for (const Row& r : t)
        for (const std::string& c : r) EXPECT_NE(c, "Olle");
}

// --- competitions ---

TEST_F(ViewTest, ResultsModeShowsHeldCompetitionsWithResultsAndLaterOnesWithEntries) {
    // The competitions are added out of date order, and the table must come out sorted by date.
    // The plain date of today counts as held and shows results, while the one with a letter after
    // the same date is shown with its entry dates and a start time.
    const std::int32_t olle = AddMember("Berg", "Olle", "0001");
    const std::int32_t eva = AddMember("Ek", "Eva", "0002");
    AddComp("25-04-07", "Idag", [&] {
        persanmRec& e = Entry(1, olle, "Berg", "Olle", "H21", 2);
        e.startande = 9;
        e.ltid = 754;
        e.segrtid = 700;
        e.bansize = 75;
        Entry(2, eva, "Ek", "Eva", "D21", rcGodkand);
        Entry(3, eva, "Ek", "Eva", "D21", rcFullfoljt);
        // A PRE class prints whole minutes only: 1500 seconds give 25, and 1400 give 23 with the
        // rest dropped. There is no difference, course length or points on that row.
        persanmRec& p = Entry(4, eva, "Ek", "Eva", "PRE-D", 1);
        p.ltid = 1500;
        p.segrtid = 1400;
    });
    AddComp("25-04-07A", "Idag med bokstav", [&] {
        // The start time is in seconds since midnight: 10 * 3600 + 5 * 60 is printed as 10:05.
        Entry(1, olle, "Berg", "Olle", "H21").stid = 10 * 3600 + 5 * 60;
    });
    AddComp("25-04-01", "Lag", [&] {
        Team(1, "Lag 1", rcGodkand);
        Team(2, "Lag 2", rcFullfoljt);
        // The placed team gets the same kind of figures as a person: 3605 seconds is 060:05, five
        // seconds behind 060:00, and 3600 / 3605 gives P99.86.
        laganmRec& t = Team(3, "Lag 3", 3);
        t.startande = 12;
        t.ltid = 3605;
        t.segrtid = 3600;
    });
    // The entry is placed but has member number 0, so it belongs to no member. The whole
    // competition is then missing from the table below, heading row included.
    AddComp("25-04-02", "Utan nummer", [&] { Entry(1, 0, "Ingen", "Alls", "H21").plats = 1; });
    CompetitionView(*club, NoWindow, 2);
    EXPECT_EQ(pickCaption, Ansi("Välj tävling(ar)"));
    EXPECT_EQ(Caption(), "KanvoW64: tävlingsresultat: OK Test 2025-04-07");
    EXPECT_EQ(Table(), (Rows{{"", "Tävling", "Arrangör"},
                             {"25-04-01", "Tävling Lag", "Lag"},
                             {"", "Lag 1", "fullföljt"},
                             {"", "Lag 2", "godkänd"},
                             {"", "Lag 3", "  3 [ 12] 060:05 [060:00][!000:05] P99.86"},
                             {"25-04-07", "Tävling Idag", "Idag"},
                             {"", "H21 Olle Berg", "  2 [  9] 012:34 [011:40] [!000:54]  75 167.56 P92.84"},
                             {"", "D21 Eva Ek", "godkänd"},
                             {"", "D21 Eva Ek", "fullföljt"},
                             {"", "PRE-D Eva Ek", "  1  25 [ 23]"},
                             {"25-04-07A", "Tävling Idag med bokstav", "Idag med bokstav", "Lördag 25-04-07A",
                              "Fredag  2025-03-28", "Torsdag 2025-04-03", "Onsdag  2025-04-02"},
                             {"", "H21 10:05 Olle Berg"}}));
}

TEST_F(ViewTest, EntriesModeSetsSixEntriesToARowAndShowsACompetitionWithoutMembersAlone) {
    // Seven members force a second row after the first six, and that row starts with an empty cell
    // to stay under the names.
    std::vector<std::int32_t> recs;
    for (int i = 1; i <= 7; ++i) recs.push_back(AddMember("M" + std::to_string(i), "F", "1"));
    AddComp("25-05-10", "Maj", [&] {
        for (int i = 0; i < 7; ++i) Entry(i + 1, recs[i], "M" + std::to_string(i + 1), "F", "H21");
        club->CurAnm->vakthund = true;
    });
    // An entry with member number 0 is not shown, but here the competition keeps its row, unlike
    // in results mode.
    AddComp("25-05-17", "Tom", [&] { Entry(1, 0, "Ingen", "Alls", "H21"); });
    AddComp("25-04-01", "Passerad");  // before today: not offered
    CompetitionView(*club, NoWindow, 1);
    EXPECT_EQ(Caption(), "KanvoW64: aktuella tävlingsinbjudningar och anmälningar: OK Test 2025-04-07");
    const Rows t = Table();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0], (Row{"", "Tävling", "Arrangör", "Tävl.datum", "Anm. datum lokalt", "Anm. till arr.",
                         "EfterAnm. till arr."}));
    EXPECT_EQ(t[1].back(), "X");
    EXPECT_EQ(t[2], (Row{"", "H21 F M1", "H21 F M2", "H21 F M3", "H21 F M4", "H21 F M5", "H21 F M6"}));
    EXPECT_EQ(t[3], (Row{"", "H21 F M7"}));
    EXPECT_EQ(t[4][1], "Tävling Tom");
    // The first viewer is dropped so that Table() reads the second one. Mode 0 leaves out the
    // entry rows, which leaves the heading and the two coming competitions.
    viewers.clear();
    CompetitionView(*club, NoWindow, 0);
    EXPECT_EQ(Table().size(), 3u) << "invitations alone";
}

// --- results exchange ---

TEST_F(ViewTest, ResultExchangeListsPlacedResultsWithBadgesAndTheDeletedMemberPlaceholder) {
    // Only entries with a real place are exchanged. The gold badge adds a "G" after the place,
    // while the youth gold badge adds nothing.
    const std::int32_t olle = AddMember("Berg", "Olle", "0001");
    AddComp("25-03-01", "Vår", [&] {
        Entry(1, olle, "Berg", "Olle", "H21", 1).mark = bcGold;
        // The class and the place survive the loss of the member record; only the name is replaced
        // by the placeholder text.
        Entry(2, 1500, "Borta", "Bo", "H35", 12);  // deleted member: no record, no name match
        Entry(3, olle, "Berg", "Olle", "H21", rcGodkand);  // not placed
        Entry(4, olle, "Berg", "Olle", "H21", 3).mark = bcYouthGold;
    });
    AddComp("25-03-08", "Lag", [&] {
        Team(1, "Lag 1", 2);
        Team(2, "Lag 2", rcFullfoljt);
    });
    // Nobody is placed here, so the competition must leave neither a heading row nor a separating
    // blank row.
    AddComp("25-03-15", "Inget placerat", [&] { Entry(1, olle, "Berg", "Olle", "H21", rcUtgatt); });
    ResultExchangeView(*club, NoWindow);
    EXPECT_EQ(Caption(), "KanvoW64: resultatbörs: OK Test 2025-04-07");
    // A blank row stands between two competitions but not after the last. Teams have an empty name
    // cell, and their place is not padded: "2" against "  1 G  ".
    EXPECT_EQ(Table(), (Rows{{"", "tävling", "arrangör", "", "resultat"},
                             {"25-03-01", "Tävling Vår", "Vår", "", "H21", "Olle Berg", "  1 G  "},
                             {"", "", "", "", "H35", "Okänd ev. raderad medlem", " 12    "},
                             {"", "", "", "", "H21", "Olle Berg", "  3    "},
                             {},
                             {"25-03-08", "Tävling Lag", "Lag", "", "Lag 1", "", "2"}}));
}

} // namespace
