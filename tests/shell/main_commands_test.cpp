// The main window's command table: its structure, the five conditions (the
// counts read only while their files are open), which commands a user can
// reach in each state of the club data, the commands not built yet, and
// UpdateMenus' states and data status line on a club in a temporary folder.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "shell/main_commands.h"
#include "tests/club/club_fixture.h"

namespace {

using Names = std::set<std::string>;

// Submenus and separators are left out, as they carry no operation of their own.
bool IsCommand(const CommandRow& r) {
    return r.kind == EntryKind::Item || r.kind == EntryKind::CheckItem || r.kind == EntryKind::RadioItem ||
           r.kind == EntryKind::Button;
}

Names AllCommands() {
    Names n;
    for (const CommandRow& r : MainCommandRows())
        if (IsCommand(r)) n.insert(std::string(r.name));
    return n;
}

// The commands that the given conditions leave usable. The false argument leaves out the check
// that the operation is built, so the result depends on the data state alone.
Names Reachable(const Conditions& c) {
    Names n;
    for (const CommandRow& r : MainCommandRows())
        if (IsCommand(r) && CommandUsable(r, c, false)) n.insert(std::string(r.name));
    return n;
}

// Works on its own copy of `all`. A name in `out` that is not in the table fails the test, so a
// misspelt or renamed command cannot pass unnoticed as "unreachable".
Names Minus(Names all, const Names& out) {
    for (const auto& o : out) {
        EXPECT_TRUE(all.count(o)) << o << " is no command";
        all.erase(o);
    }
    return all;
}

const Names kClubItems = {"v00", "v01", "v02", "v03", "v04", "v05", "v06", "v07"};
const Names kDeleteItems = {"r00", "r01", "r02", "r03", "r04", "r05", "r06", "r07"};
// The tenth item is named "s0", not "s10", in line with its caption "0".
const Names kSeasonItems = {"s01", "s02", "s03", "s04", "s05", "s06", "s07", "s08", "s09", "s0"};
// The commands that need members (condition D).
const Names kNeedMembers = {"raderaallamedl", "medlemmar1", "medlemslista2", "klasskontroll2", "allauppgifter1",
                            "viktigauppgifter1", "etiketter1", "giromedlemsavgifter1", "klasskontroll1",
                            "anmlningsblankett1", "skapaanmlningsblankett1", "anmlningsbrev1", "tbanmbrev"};
// The commands that need competitions (condition E).
const Names kNeedCompetitions = {
    "fullanmlningsrapport1", "markestagning2", "inbjudningar2", "anmlningar2", "resultat2", "resultatbrs2",
    "fanmrapport", "antalanmlningar1", "mtagningventura", "mtagningutenh", "inbjudningar1", "anmlningar1",
    "resultat1", "resventura", "resutenh", "reshtml", "statistikanmlningar1", "etiketter2", "girotvling1",
    "giromedlem1"};

Names Union(std::initializer_list<Names> parts) {
    Names r;
    for (const Names& p : parts) r.insert(p.begin(), p.end());
    return r;
}

TEST(MainCommandTable, MenusComeBeforeTheirEntriesAndNamesAreUnique) {
    // The two bars are the roots and have no row that introduces them, so they are seeded here.
    // Other parents enter the set only when their SubMenu row is met, which lets a single pass
    // prove that the table can be built from top to bottom.
    std::set<std::string_view> seen, menus = {MenuBarName, ToolBarName};
    std::map<std::string_view, std::vector<EntryKind>> kindsIn;
    for (const CommandRow& r : MainCommandRows()) {
        EXPECT_TRUE(seen.insert(r.name).second) << r.name << " twice";
        EXPECT_TRUE(menus.count(r.parent)) << r.name << " comes before its menu " << r.parent;
        if (r.kind == EntryKind::SubMenu) menus.insert(r.name);
        if (r.kind == EntryKind::Button) {
            EXPECT_EQ(r.parent, ToolBarName) << r.name;
        }
        if (r.parent == ToolBarName) {
            EXPECT_NE(r.kind, EntryKind::SubMenu) << r.name;
        }
        // Holds in both directions: a submenu or separator has no operation, and a row of another
        // kind must have one.
        EXPECT_EQ(r.op == MainOp::None, r.kind == EntryKind::SubMenu || r.kind == EntryKind::Separator) << r.name;
        if (r.op != MainOp::None) {
            EXPECT_FALSE(OperationName(r.op).empty()) << r.name;
        }
        kindsIn[r.parent].push_back(r.kind);
    }
    // No menu starts or ends with a separator or has two in a row.
    for (const auto& [menu, kinds] : kindsIn) {
        // The toolbar is exempt from the separator rule, which concerns menus.
        if (menu == ToolBarName) continue;
        ASSERT_FALSE(kinds.empty());
        EXPECT_NE(kinds.front(), EntryKind::Separator) << menu;
        EXPECT_NE(kinds.back(), EntryKind::Separator) << menu;
        for (std::size_t i = 1; i < kinds.size(); ++i)
            EXPECT_FALSE(kinds[i] == EntryKind::Separator && kinds[i - 1] == EntryKind::Separator) << menu;
    }
}

TEST(MainCommandTable, MenuBarToolbarAndTheNumberedItems) {
    std::vector<std::string> bar, tool;
    for (const CommandRow* r : ChildrenOf(MenuBarName)) bar.emplace_back(r->caption);
    for (const CommandRow* r : ChildrenOf(ToolBarName)) tool.emplace_back(r->name);
    EXPECT_EQ(bar, (std::vector<std::string>{"arkiv", "register", "visningar", "rapporter"}));
    EXPECT_EQ(tool, (std::vector<std::string>{"ToolButton1", "tbmedl", "tbTavlingar", "ToolButton2", "tbanmbrev",
                                              "ToolButton3", "tbKopiera"}));

    std::vector<std::string> arkiv;
    // Separators are written as "-" so that their places are compared along with the captions.
    for (const CommandRow* r : ChildrenOf("arkiv"))
        arkiv.emplace_back(r->kind == EntryKind::Separator ? "-" : std::string(r->caption));
    EXPECT_EQ(arkiv, (std::vector<std::string>{"välj", "säsong", "&ny", "&ändra", "-", "importera", "-",
                                               "exportera", "-", "filvård", "-", "&radera", "-", "avsluta"}));

    // Item k of the club menus is club k + 1; season "0" is season 10.
    struct Numbered {
        // Caption and argument are checked apart because they count differently: club caption "03"
        // passes 4, while season caption "3" passes 3 and "0" passes 10.
        std::string_view menu;
        MainOp op;
        std::vector<std::string> captions;
        std::vector<int> args;
    } numbered[] = {
        {"select", MainOp::SelectDatabase, {"00", "01", "02", "03", "04", "05", "06", "07"}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"delete", MainOp::DeleteDatabase, {"00", "01", "02", "03", "04", "05", "06", "07"}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"ssong1", MainOp::SelectSeason, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const auto& n : numbered) {
        std::vector<std::string> captions;
        std::vector<int> args;
        for (const CommandRow* r : ChildrenOf(n.menu)) {
            EXPECT_EQ(r->op, n.op) << r->name;
            captions.emplace_back(r->caption);
            args.push_back(r->arg);
        }
        EXPECT_EQ(captions, n.captions) << n.menu;
        EXPECT_EQ(args, n.args) << n.menu;
    }
}

// The same operation may be off in the menu and on in the toolbar. With a club file but no club, A
// is false and B is true, so "kopiera1" is off while "tbKopiera" can be used. Each pair must still
// share its operation and its `then` value, so that both routes do the same work.
TEST(MainCommandTable, MenuItemAndToolbarButtonDifferInCondition) {
    struct Pair {
        const char *item, *button;
        OffWhen itemOff, buttonOff;
        MainOp op;
    } pairs[] = {
        {"kopiera1", "tbKopiera", OffWhen::B, OffWhen::A, MainOp::BackupDatabase},
        {"mnuMedlReg", "tbmedl", OffWhen::Never, OffWhen::B, MainOp::ShowMemberRegister},
        {"mnuTavlingar", "tbTavlingar", OffWhen::C, OffWhen::B, MainOp::ShowCompetitionRegister},
        {"anmlningsbrev1", "tbanmbrev", OffWhen::D, OffWhen::D, MainOp::EntryLetterReport},
    };
    for (const auto& p : pairs) {
        const CommandRow* item = FindCommand(p.item);
        const CommandRow* button = FindCommand(p.button);
        ASSERT_TRUE(item && button) << p.item;
        EXPECT_EQ(item->off, p.itemOff) << p.item;
        EXPECT_EQ(button->off, p.buttonOff) << p.button;
        EXPECT_EQ(item->op, p.op);
        EXPECT_EQ(button->op, p.op);
        EXPECT_EQ(item->then, button->then);
    }
}

// The reachable states of the club data: files, then record counts.
struct StateCase {
    const char* what;
    bool info, medl, season;
    int members, competitions;
    Conditions expected;
};

// The flags stand in the order A to E. A is true without the club file, B without an open member
// file, D without members and E without competitions. C needs both an open season and members to
// become false: five members without a season leave it true, and so does a season with no members,
// even when there are two competitions.
const StateCase kStates[] = {
    {"no club file", false, false, false, 0, 0, {true, true, true, true, true}},
    {"club file, no club", true, false, false, 0, 0, {false, true, true, true, true}},
    {"club, no season, no members", true, true, false, 0, 0, {false, false, true, true, true}},
    {"club, no season, members", true, true, false, 5, 0, {false, false, true, false, true}},
    {"club, season, no members, no competitions", true, true, true, 0, 0, {false, false, true, true, true}},
    {"club, season, members, no competitions", true, true, true, 5, 0, {false, false, false, false, true}},
    {"club, season, no members, competitions", true, true, true, 0, 2, {false, false, true, true, false}},
    {"club, season, members, competitions", true, true, true, 5, 2, {false, false, false, false, false}},
};

TEST(MainCommandConditions, FiveConditionsForEveryStateOfTheData) {
    for (const StateCase& s : kStates) {
        DataState d;
        d.infoFilePresent = s.info;
        d.medlFileOpen = s.medl;
        d.seasonFilesOpen = s.season;
        // The counts are handed over as functions, not numbers, so that ComputeConditions decides
        // whether to read them. They refer to `s`, which outlives the call.
        d.memberCount = [&] { return s.members; };
        d.competitionCount = [&] { return s.competitions; };
        EXPECT_EQ(ComputeConditions(d), s.expected) << s.what;
    }
}

// Goes through all eight combinations of the three flags, also ones missing from kStates. With
// bits = 4 only the season files are open, so competitions are read once and members not at all.
// One read of the member count has to serve both C and D.
TEST(MainCommandConditions, CountsAreReadOnlyWhileTheirFileIsOpenAndOnce) {
    for (int bits = 0; bits < 8; ++bits) {
        DataState d;
        d.infoFilePresent = bits & 1;
        d.medlFileOpen = bits & 2;
        d.seasonFilesOpen = bits & 4;
        int memberReads = 0, competitionReads = 0;
        // The comma expression counts the call and then returns 0 as the record count.
        d.memberCount = [&] { return ++memberReads, 0; };
        d.competitionCount = [&] { return ++competitionReads, 0; };
        ComputeConditions(d);
        EXPECT_EQ(memberReads, d.medlFileOpen ? 1 : 0) << bits;
        EXPECT_EQ(competitionReads, d.seasonFilesOpen ? 1 : 0) << bits;
    }
}

TEST(MainCommandConditions, WhatAUserCanReachInEachState) {
    // Without a season, E switches off the competition commands and C the menu's competition
    // register. "datasql1" is in every list of unreachable commands here, because it stays off
    // even when all five conditions are false.
    const Names noSeason = Union({kNeedCompetitions, {"mnuTavlingar", "datasql1"}});
    // The first two states leave so little that the reachable names are listed. For the rest the
    // unreachable names are shorter and are subtracted from the whole table, so a new command
    // counts as reachable there until it is added to a list.
    struct Reach {
        int state;  // index into kStates
        bool listed;  // true: `names` are the reachable ones; false: the unreachable ones
        Names names;
    } cases[] = {
        // Only "skapa nya" and "avsluta"; the toolbar is off.
        {0, true, {"skapanya1", "avsluta"}},
        // The club can be chosen or added, members imported; backup only
        // from the toolbar.
        {1, true, Union({kClubItems, {"new", "importera", "skapanya1", "avsluta", "tbKopiera"}})},
        {2, false, Union({kNeedMembers, noSeason})},
        {3, false, noSeason},
        // The competition register is off in the menu, on in the toolbar.
        {4, false, Union({kNeedMembers, noSeason})},
        {5, false, Union({kNeedCompetitions, {"datasql1"}})},
        {6, false, Union({kNeedMembers, {"mnuTavlingar", "datasql1"}})},
        {7, false, {"datasql1"}},
    };
    for (const Reach& c : cases) {
        const StateCase& s = kStates[c.state];
        const Names expected = c.listed ? c.names : Minus(AllCommands(), c.names);
        EXPECT_EQ(Reachable(s.expected), expected) << s.what;
        // The X register follows the club file alone; neither a club, a season nor any count
        // matters.
        EXPECT_EQ(XRegisterEnabled(s.expected), s.info) << s.what;
    }
    // Every club, season and delete item is reachable once a club is open.
    const Names open = Reachable(kStates[2].expected);
    for (const Names* group : {&kClubItems, &kDeleteItems, &kSeasonItems})
        for (const auto& n : *group) EXPECT_TRUE(open.count(n)) << n;
}

TEST(MainCommandConditions, CommandsNotBuiltStayOffWhateverTheData) {
    // The state where all five conditions are false, so that what is still off is off for a reason
    // other than missing data.
    const Conditions all = kStates[7].expected;
    for (const CommandRow& r : MainCommandRows()) {
        if (!IsCommand(r)) continue;
        const bool byCondition = CommandUsable(r, all, false);
        // Called without its third argument, CommandUsable also asks OperationBuilt. Both must
        // agree: a built operation does not override a condition, and a fulfilled condition does
        // not bring in an operation that is not built.
        EXPECT_EQ(CommandUsable(r, all), byCondition && OperationBuilt(r.op)) << r.name;
    }
    // The loop above only compares two functions with each other and would still pass if an
    // operation dropped out of the built ones. The names listed here pin the actual outcome; a
    // command whose operation becomes built or unbuilt has to be moved between the lists.
    for (const char* on : {"v00", "s01", "r07", "skapanya1", "kopiera1", "tbKopiera", "indexbygg1",
                           "raderaallamedl", "avsluta", "freningen1", "medlemmar1", "tvlingar1", "new", "change",
                           "mnuMedlReg", "tbmedl", "mnuTavlingar", "tbTavlingar",
                           "medlemslista2", "klasskontroll2", "fullanmlningsrapport1", "markestagning2",
                           "inbjudningar2", "anmlningar2", "resultat2", "resultatbrs2", "importera", "skickaEmail",
                           "medlemmar4", "sqlfreningen1", "resventura", "reshtml", "mtagningventura",
                           "allauppgifter1", "klasskontroll1", "anmlningsblankett1", "fanmrapport", "mtagningutenh",
                           "anmlningsbrev1", "tbanmbrev", "resultat1", "resutenh"})
        EXPECT_TRUE(CommandUsable(*FindCommand(on), all)) << on;
    for (const char* on : {"etiketter1", "giromedlemsavgifter1", "etiketter2", "girotvling1", "giromedlem1"})
        EXPECT_TRUE(CommandUsable(*FindCommand(on), all)) << on;
    for (const char* off : {"datasql1"})
        EXPECT_FALSE(CommandUsable(*FindCommand(off), all)) << off;
}

TEST(MainCommandText, RecordSizesLine) {
    // The whole text is compared, so spacing counts too: the last value is padded to three
    // characters, "d= 20" beside "c=200".
    EXPECT_EQ(RecordSizesLine(), "1=9220 2=1124 3=46611 4=1453 a=1600 b=200 c=200 d= 20");
}

// --- UpdateMenus on a club in a temporary folder ---

class MenuUpdateTest : public clubtest::ClubTest {
protected:
    // MenuUpdate keeps its states in the same order as the command table, so the row's distance
    // from the start of the table is the index into `rows`. This needs FindCommand to point into
    // that very table and not to a copy. The result refers into `u`, which must stay alive while
    // it is used.
    const EntryState& StateOf(const MenuUpdate& u, std::string_view name) {
        const CommandRow* row = FindCommand(name);
        EXPECT_TRUE(row) << name;
        return u.rows.at(static_cast<std::size_t>(row - MainCommandRows().data()));
    }
};

TEST_F(MenuUpdateTest, NoClubFile) {
    // No club file has been made, so this call leaves the data in the first state of kStates,
    // where A is true.
    club->OpenInfoFile();
    const MenuUpdate u = ComputeMenuUpdate(*club);
    EXPECT_EQ(u.dataStatusLine, "<datafiler saknas>");
    EXPECT_FALSE(u.xregisterEnabled);
    for (const auto& v : kClubItems) {
        EXPECT_FALSE(StateOf(u, v).enabled) << v;
        // A place without a club gets this caption as well as being disabled, so no earlier club
        // name is left standing.
        EXPECT_EQ(StateOf(u, v).captionAnsi, "vakant");
    }
    // Submenus have a state of their own in the update, though they are not commands.
    EXPECT_FALSE(StateOf(u, "select").enabled);
    EXPECT_TRUE(StateOf(u, "skapanya1").enabled);
    EXPECT_TRUE(StateOf(u, "avsluta").enabled);
}

TEST_F(MenuUpdateTest, ClubFileWithoutAClub) {
    MakeClubFile();
    AddClub("OK Norra");
    // Adding a club also opens it. Closing the files and reopening only the club file gives the
    // state in which a club is listed but none is chosen.
    club->CloseDatabaseFiles();
    club->OpenInfoFile();
    const MenuUpdate u = ComputeMenuUpdate(*club);
    EXPECT_EQ(u.dataStatusLine, Ansi("<förening ej vald/inmatad>"));
    EXPECT_TRUE(u.xregisterEnabled);
    EXPECT_TRUE(StateOf(u, "v00").enabled);
    // The check mark shows the open club, not merely an existing one, so it is off although the
    // item can be chosen.
    EXPECT_FALSE(StateOf(u, "v00").checked);
    EXPECT_EQ(StateOf(u, "v00").captionAnsi, "OK Norra");
    // The conditions alone would allow this item in the present state; it is off because the
    // second place holds no club.
    EXPECT_FALSE(StateOf(u, "v01").enabled);
    EXPECT_FALSE(StateOf(u, "ssong1").enabled);
}

TEST_F(MenuUpdateTest, ClubWithSeasonThreeAndNoMembers) {
    MakeClubFile();
    AddClub(Ansi("IF Älgen"));
    AddClub("OK Sydost");
    // Chosen after both clubs are added, so the season belongs to the club added last, which is
    // the current one.
    SelectSeason(3);
    ASSERT_TRUE(club->SeasonFilesOpen);
    const MenuUpdate u = ComputeMenuUpdate(*club);
    // The season number is padded to two characters, hence the two spaces before 3; season 10 has
    // one space before it.
    EXPECT_EQ(u.dataStatusLine, Ansi("Klubb: OK Sydost Säsong:  3 <inga medlemmar inmatade>"));
    EXPECT_TRUE(u.conditions.C && u.conditions.D && u.conditions.E);
    EXPECT_FALSE(StateOf(u, "mnuTavlingar").enabled);
    // The toolbar button depends on B, which is false with a club open, while the menu item
    // depends on C, which is true for want of members.
    EXPECT_TRUE(CommandUsable(*FindCommand("tbTavlingar"), u.conditions, false));
    for (const auto& s : kSeasonItems) {
        EXPECT_TRUE(StateOf(u, s).enabled);
        EXPECT_TRUE(StateOf(u, s).setChecked);
        // The comparison checks both sides: "s03" is checked and the other nine are explicitly
        // unchecked.
        EXPECT_EQ(StateOf(u, s).checked, s == "s03") << s;
    }
    // The open club is marked in both club menus, the one for choosing and the one for deleting.
    EXPECT_TRUE(StateOf(u, "v01").checked);
    EXPECT_FALSE(StateOf(u, "v00").checked);
    EXPECT_EQ(StateOf(u, "r00").captionAnsi, Ansi("IF Älgen"));
    EXPECT_TRUE(StateOf(u, "r01").checked);
}

TEST_F(MenuUpdateTest, ClubWithoutSeasonLeavesTheSeasonChecksAlone) {
    MakeClubFile();
    AddClub("OK Norra");
    ASSERT_FALSE(club->SeasonFilesOpen);
    const MenuUpdate u = ComputeMenuUpdate(*club);
    EXPECT_EQ(u.dataStatusLine, Ansi("Klubb: OK Norra Säsong: <ej vald/använt> <inga medlemmar inmatade>"));
    for (const auto& s : kSeasonItems) {
        EXPECT_TRUE(StateOf(u, s).enabled);
        // With setChecked false the update says nothing about the mark, so `checked` must not be
        // applied and the menu keeps what it had. The items stay enabled, since a season must
        // still be selectable.
        EXPECT_FALSE(StateOf(u, s).setChecked) << s;
    }
    for (const auto& e : kNeedCompetitions) EXPECT_FALSE(StateOf(u, e).enabled) << e;
}

TEST_F(MenuUpdateTest, MembersTakeTheNoMembersNoteAway) {
    MakeClubFile();
    AddClub("OK Norra");
    SelectSeason(10);
    club->NewMedlRec();
    // The member is filled in through the current record, so NewMedlRec must come first and
    // AddMember last.
    club->CurMedl->lastname = "Berg";
    club->CurMedl->firstname = "Ann";
    std::int32_t rec = 0;
    club->AddMember(true, rec);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    const MenuUpdate u = ComputeMenuUpdate(*club);
    EXPECT_EQ(u.dataStatusLine, Ansi("Klubb: OK Norra Säsong: 10"));
    // A season and one member are enough to clear C. E stays true because no competition was
    // added, yet the status line has no note about that.
    EXPECT_FALSE(u.conditions.C);
    EXPECT_TRUE(u.conditions.E);
    // Season 10 is the item named "s0", so the mark must follow the item's argument and not the
    // digits in its name.
    EXPECT_TRUE(StateOf(u, "s0").checked);
}

} // namespace
