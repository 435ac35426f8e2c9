#pragma once
// The main window's commands as one table: every menu, menu item, separator
// and toolbar button in the order they are shown, with the condition that
// switches it off, the operation it runs and what the window does after it.
// The window builds its menu bar and toolbar from the table and dispatches on
// the operation; UpdateMenus computes every enabled state from the club data
// through ComputeMenuUpdate.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "club/club_data.h"

// What switches a command off.
enum class OffWhen : std::uint8_t {
    Never,   // stays enabled (its menu may be off above it)
    A,       // no club file
    B,       // no club
    C,       // no season, or no members
    D,       // no members (or no club)
    E,       // no competitions (or no season)
    Always,  // never enabled
};

// What the window calls once the operation has run.
enum class Closing : std::uint8_t {
    None,         // nothing (the e-mail command; the quit command)
    UpdateMenus,  // menus, status line, then the message line
    MyMsgUpdate,  // only the message line into the history
    Inside,       // the operation ends with UpdateMenus itself
};

enum class EntryKind : std::uint8_t {
    SubMenu,    // a menu (on the menu bar when its parent is empty)
    Item,       // a plain menu item
    CheckItem,  // a menu item with a check mark (the seasons)
    RadioItem,  // one of a group of radio items (the clubs)
    Separator,  // a menu or toolbar separator
    Button,     // a toolbar button
};

// The operation a command runs; the window dispatches on it. An argument
// (club, season, report variant, SQL kind) is in the row.
enum class MainOp : std::uint8_t {
    None,  // menus and separators
    SelectDatabase,
    SelectSeason,
    InputInfo,  // arg 1: add a club, 0: change the current one
    StartImport,
    DeleteAllMembers,
    ExportBas,
    ExportPersoner,
    ExportTavlingar,
    SqlExport,  // arg 'M', 'K' or 'X'
    BackupDatabase,
    RebuildIndexes,
    CreateNewClubFile,
    DeleteDatabase,
    CloseProgram,
    ShowMemberRegister,
    ShowCompetitionRegister,
    MemberListView,
    ClassCheckView,
    MemberEntriesView,
    BadgeView,
    CompetitionView,  // arg 0 invitations, 1 entries, 2 results
    ResultExchangeView,
    MemberListReport,  // arg 1 every field, 2 the main fields
    MemberLabels,
    MemberFeeGiroForms,
    ClassCheckReport,
    EntryFormReport,
    RenumberEntryNumbers,
    MemberEntriesReport,  // arg 0 statistics, 1 full, 3 counts
    ExportBadgesVentura,
    BadgeReport,
    ShowSendEmailForm,
    EntryLetterReport,
    CompetitionReport,  // arg 0 invitations, 1 entries, 2 results
    ExportResultsVentura,
    ResultExchangeReport,
    ExportResultsHtml,
    CompetitionLabels,
    CompetitionGiroForms,
    MemberCompetitionGiro,
};

// The object names of the menu bar and the toolbar, the parents of their
// top entries.
inline constexpr std::string_view MenuBarName = "mainwmenu";
inline constexpr std::string_view ToolBarName = "ToolBar1";

struct CommandRow {
    std::string_view name;     // object name
    std::string_view caption;  // UTF-8; '&' marks the shortcut letter
    std::string_view parent;   // object name of its menu, MenuBarName or ToolBarName
    EntryKind kind;
    OffWhen off;
    MainOp op;
    int arg;
    Closing then;
    std::string_view hint;  // UTF-8, empty when none
};

// Every row, menus before their entries, in the order shown: the menu bar
// depth first, then the toolbar.
std::span<const CommandRow> MainCommandRows();
// The row of an object name; nullptr when there is none.
const CommandRow* FindCommand(std::string_view name);
// The rows whose parent is `parent`, in order.
std::vector<const CommandRow*> ChildrenOf(std::string_view parent);
// The identifier of an operation ("ShowMemberRegister").
std::string_view OperationName(MainOp op);

// Whether the operation is there to run. Commands whose operation is not
// built yet stay disabled whatever the data; each is switched on here once
// its window or report is built.
bool OperationBuilt(MainOp op);

// --- the five conditions ---

// The club data as UpdateMenus reads it. The counts are read only while
// their file is open, and each at most once.
struct DataState {
    bool infoFilePresent = false;
    bool medlFileOpen = false;
    bool seasonFilesOpen = false;
    std::function<int()> memberCount;       // records in use of the member file
    std::function<int()> competitionCount;  // records in use of the competition file
};
DataState DataStateOf(const ClubData& club);

struct Conditions {
    bool A = false, B = false, C = false, D = false, E = false;
    bool Holds(OffWhen off) const;
    friend bool operator==(const Conditions&, const Conditions&) = default;
};
Conditions ComputeConditions(const DataState& state);

// The row's condition does not hold.
bool ConditionAllows(const CommandRow& row, const Conditions& c);
// The row's own enabled state: its condition allows it and, for a command,
// its operation is built. Separators are always enabled. The club items
// (v00..v07, r00..r07) take theirs from the club menus instead.
bool CommandEnabled(const CommandRow& row, const Conditions& c);
// Enabled with every menu above it enabled: what a user can reach. Without
// requireBuilt only the conditions count.
bool CommandUsable(const CommandRow& row, const Conditions& c, bool requireBuilt = true);
// The base window's "xregister" menu and its items.
bool XRegisterEnabled(const Conditions& c);

// --- UpdateMenus ---

struct EntryState {
    bool enabled = true;
    bool setChecked = false;  // false: leave the check mark as it is
    bool checked = false;
    bool setCaption = false;  // the club items get the club's name
    std::string captionAnsi;  // Windows-1252
};

struct MenuUpdate {
    Conditions conditions;
    std::vector<EntryState> rows;  // one per MainCommandRows() row
    bool xregisterEnabled = false;
    std::string dataStatusLine;    // Windows-1252, at most 255 characters
};

// Steps 1 to 5 of UpdateMenus: the club menus (FillDatabaseMenus, which also
// writes the current club record back), the conditions, the season items,
// every command's state and the data status line. The window applies them
// and then calls xMyMsgUpdate.
MenuUpdate ComputeMenuUpdate(ClubData& club);

// The data status line ("Klubb: ...", "<förening ej vald/inmatad>",
// "<datafiler saknas>", the season, no members), Windows-1252, cut to 255.
std::string DataStatusLine(const ClubData& club);

// The main window's caption: the program's base name, the version year and
// date, and a build tag of at most 47 characters ("KanvoW64.2024 240416 g++
// ..."), Windows-1252.
std::string MainCaption();
inline constexpr std::string_view ProgramBaseName = "KanvoW64";

// What the "info" button puts into the message line: the record sizes and
// the limits, "1=9220 2=1124 3=46611 4=1453 a=1600 b=200 c=200 d= 20".
std::string RecordSizesLine();
