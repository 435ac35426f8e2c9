// The main window's command table, the five conditions and UpdateMenus'
// states, the data status line and the record sizes line.
#include "shell/main_commands.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/codepage.h"
#include "base/shared_types.h"
#include "base/version.h"
#include "base/text.h"
#include "storage/isam.h"

namespace {

using K = EntryKind;
using O = OffWhen;
using Op = MainOp;
using T = Closing;

// The two roots of the parent links. No row has either name, so FindCommand gives nullptr for
// them, and that is what ends the climb in CommandUsable. A row named like one of them would break
// this.
constexpr std::string_view Bar = MenuBarName;
constexpr std::string_view Tool = ToolBarName;

// The menu bar depth first, then the toolbar. Names of menus and separators
// that carry no command are the window's own.
constexpr CommandRow kRows[] = {
    // arkiv
    {"arkiv", "arkiv", Bar, K::SubMenu, O::Never, Op::None, 0, T::None,
     "databiblioteket för programmets filer och inställningar"},
    {"select", "välj", "arkiv", K::SubMenu, O::A, Op::None, 0, T::None, ""},
    {"v00", "00", "select", K::RadioItem, O::Never, Op::SelectDatabase, 1, T::Inside, ""},
    {"v01", "01", "select", K::RadioItem, O::Never, Op::SelectDatabase, 2, T::Inside, ""},
    {"v02", "02", "select", K::RadioItem, O::Never, Op::SelectDatabase, 3, T::Inside, ""},
    {"v03", "03", "select", K::RadioItem, O::Never, Op::SelectDatabase, 4, T::Inside, ""},
    {"v04", "04", "select", K::RadioItem, O::Never, Op::SelectDatabase, 5, T::Inside, ""},
    {"v05", "05", "select", K::RadioItem, O::Never, Op::SelectDatabase, 6, T::Inside, ""},
    {"v06", "06", "select", K::RadioItem, O::Never, Op::SelectDatabase, 7, T::Inside, ""},
    {"v07", "07", "select", K::RadioItem, O::Never, Op::SelectDatabase, 8, T::Inside, ""},
    {"ssong1", "säsong", "arkiv", K::SubMenu, O::B, Op::None, 0, T::None, ""},
    {"s01", "1", "ssong1", K::CheckItem, O::Never, Op::SelectSeason, 1, T::MyMsgUpdate, ""},
    {"s02", "2", "ssong1", K::CheckItem, O::Never, Op::SelectSeason, 2, T::MyMsgUpdate, ""},
    {"s03", "3", "ssong1", K::CheckItem, O::Never, Op::SelectSeason, 3, T::MyMsgUpdate, ""},
    {"s04", "4", "ssong1", K::CheckItem, O::Never, Op::SelectSeason, 4, T::MyMsgUpdate, ""},
    {"s05", "5", "ssong1", K::CheckItem, O::Never, Op::SelectSeason, 5, T::MyMsgUpdate, ""},
    {"s06", "6", "ssong1", K::CheckItem, O::Never, Op::SelectSeason, 6, T::MyMsgUpdate, ""},
    {"s07", "7", "ssong1", K::CheckItem, O::Never, Op::SelectSeason, 7, T::MyMsgUpdate, ""},
    {"s08", "8", "ssong1", K::CheckItem, O::Never, Op::SelectSeason, 8, T::MyMsgUpdate, ""},
    {"s09", "9", "ssong1", K::CheckItem, O::Never, Op::SelectSeason, 9, T::MyMsgUpdate, ""},
    {"s0", "0", "ssong1", K::CheckItem, O::Never, Op::SelectSeason, 10, T::MyMsgUpdate, ""},
    {"new", "&ny", "arkiv", K::Item, O::A, Op::InputInfo, 1, T::UpdateMenus, ""},
    {"change", "&ändra", "arkiv", K::Item, O::B, Op::InputInfo, 0, T::UpdateMenus, ""},
    {"N1", "-", "arkiv", K::Separator, O::Never, Op::None, 0, T::None, ""},
    {"importera1", "importera", "arkiv", K::SubMenu, O::A, Op::None, 0, T::None, ""},
    {"importera", "&importera", "importera1", K::Item, O::A, Op::StartImport, 0, T::UpdateMenus, ""},
    {"raderaallamedl", "&radera alla medlemmar", "importera1", K::Item, O::D, Op::DeleteAllMembers, 0,
     T::UpdateMenus, ""},
    {"N2", "-", "arkiv", K::Separator, O::Never, Op::None, 0, T::None, ""},
    {"exportera1", "exportera", "arkiv", K::SubMenu, O::B, Op::None, 0, T::None, ""},
    {"freningen1", "föreningen", "exportera1", K::Item, O::B, Op::ExportBas, 0, T::MyMsgUpdate, ""},
    {"medlemmar1", "medlemmar", "exportera1", K::Item, O::D, Op::ExportPersoner, 0, T::MyMsgUpdate, ""},
    {"tvlingar1", "tävlingar", "exportera1", K::Item, O::B, Op::ExportTavlingar, 0, T::MyMsgUpdate, ""},
    {"medlemmar4", "sql.medlemmar", "exportera1", K::Item, O::Never, Op::SqlExport, 'M', T::MyMsgUpdate, ""},
    {"sqlfreningen1", "sql.föreningen", "exportera1", K::Item, O::Never, Op::SqlExport, 'K', T::MyMsgUpdate, ""},
    {"datasql1", "data.sql", "exportera1", K::Item, O::Always, Op::SqlExport, 'X', T::MyMsgUpdate, ""},
    {"N3", "-", "arkiv", K::Separator, O::Never, Op::None, 0, T::None, ""},
    {"filvrd1", "filvård", "arkiv", K::SubMenu, O::Never, Op::None, 0, T::None, ""},
    {"kopiera1", "säkerhetskopiera", "filvrd1", K::Item, O::B, Op::BackupDatabase, 0, T::MyMsgUpdate, ""},
    {"indexbygg1", "indexbygg", "filvrd1", K::Item, O::B, Op::RebuildIndexes, 0, T::MyMsgUpdate, ""},
    {"skapanya1", "skapa nya", "filvrd1", K::Item, O::Never, Op::CreateNewClubFile, 0, T::UpdateMenus, ""},
    {"N4", "-", "arkiv", K::Separator, O::Never, Op::None, 0, T::None, ""},
    {"delete", "&radera", "arkiv", K::SubMenu, O::B, Op::None, 0, T::None, ""},
    {"r00", "00", "delete", K::RadioItem, O::Never, Op::DeleteDatabase, 1, T::Inside, ""},
    {"r01", "01", "delete", K::RadioItem, O::Never, Op::DeleteDatabase, 2, T::Inside, ""},
    {"r02", "02", "delete", K::RadioItem, O::Never, Op::DeleteDatabase, 3, T::Inside, ""},
    {"r03", "03", "delete", K::RadioItem, O::Never, Op::DeleteDatabase, 4, T::Inside, ""},
    {"r04", "04", "delete", K::RadioItem, O::Never, Op::DeleteDatabase, 5, T::Inside, ""},
    {"r05", "05", "delete", K::RadioItem, O::Never, Op::DeleteDatabase, 6, T::Inside, ""},
    {"r06", "06", "delete", K::RadioItem, O::Never, Op::DeleteDatabase, 7, T::Inside, ""},
    {"r07", "07", "delete", K::RadioItem, O::Never, Op::DeleteDatabase, 8, T::Inside, ""},
    {"N5", "-", "arkiv", K::Separator, O::Never, Op::None, 0, T::None, ""},
    {"avsluta", "avsluta", "arkiv", K::Item, O::Never, Op::CloseProgram, 0, T::None, ""},

    // register
    {"register1", "register", Bar, K::SubMenu, O::B, Op::None, 0, T::None, ""},
    {"mnuMedlReg", "medlemmar", "register1", K::Item, O::Never, Op::ShowMemberRegister, 0, T::UpdateMenus, ""},
    {"mnuTavlingar", "tävlingar", "register1", K::Item, O::C, Op::ShowCompetitionRegister, 0, T::UpdateMenus, ""},

    // visningar
    {"visningar", "visningar", Bar, K::SubMenu, O::B, Op::None, 0, T::None, ""},
    {"visnmedlemmar1", "medlemmar ", "visningar", K::SubMenu, O::Never, Op::None, 0, T::None, ""},
    {"medlemslista2", "medlemslista", "visnmedlemmar1", K::Item, O::D, Op::MemberListView, 0, T::MyMsgUpdate, ""},
    {"klasskontroll2", "klasskontroll", "visnmedlemmar1", K::Item, O::D, Op::ClassCheckView, 0, T::MyMsgUpdate, ""},
    {"fullanmlningsrapport1", "anmälningsrapport", "visnmedlemmar1", K::Item, O::E, Op::MemberEntriesView, 0,
     T::MyMsgUpdate, ""},
    {"markestagning2", "märkestagning", "visnmedlemmar1", K::Item, O::E, Op::BadgeView, 0, T::MyMsgUpdate, ""},
    {"visntavlingar1", "tävlingar", "visningar", K::SubMenu, O::Never, Op::None, 0, T::None, ""},
    {"inbjudningar2", "inbjudningar", "visntavlingar1", K::Item, O::E, Op::CompetitionView, 0, T::MyMsgUpdate, ""},
    {"anmlningar2", "anmälningar", "visntavlingar1", K::Item, O::E, Op::CompetitionView, 1, T::MyMsgUpdate, ""},
    {"resultat2", "resultat", "visntavlingar1", K::Item, O::E, Op::CompetitionView, 2, T::MyMsgUpdate, ""},
    {"resultatbrs2", "resultatbörs", "visntavlingar1", K::Item, O::E, Op::ResultExchangeView, 0, T::MyMsgUpdate,
     ""},

    // rapporter
    {"rapporter1", "rapporter", Bar, K::SubMenu, O::B, Op::None, 0, T::None, ""},
    {"rappmedlemmar1", "medlemmar ", "rapporter1", K::SubMenu, O::Never, Op::None, 0, T::None, ""},
    {"medlemslista1", "medlemslista", "rappmedlemmar1", K::SubMenu, O::Never, Op::None, 0, T::None, ""},
    {"allauppgifter1", "alla uppgifter", "medlemslista1", K::Item, O::D, Op::MemberListReport, 1, T::MyMsgUpdate,
     ""},
    {"viktigauppgifter1", "viktiga uppgifter", "medlemslista1", K::Item, O::D, Op::MemberListReport, 2,
     T::MyMsgUpdate, ""},
    {"N6", "-", "rappmedlemmar1", K::Separator, O::Never, Op::None, 0, T::None, ""},
    {"etiketter1", "etiketter", "rappmedlemmar1", K::Item, O::D, Op::MemberLabels, 0, T::MyMsgUpdate, ""},
    {"giromedlemsavgifter1", "giro medlemsavgifter", "rappmedlemmar1", K::Item, O::D, Op::MemberFeeGiroForms, 0,
     T::MyMsgUpdate, ""},
    {"klasskontroll1", "klasskontroll", "rappmedlemmar1", K::Item, O::D, Op::ClassCheckReport, 0, T::MyMsgUpdate,
     ""},
    {"anmlningsblankett1", "anmälningsblankett", "rappmedlemmar1", K::Item, O::D, Op::EntryFormReport, 0,
     T::MyMsgUpdate, ""},
    {"skapaanmlningsblankett1", "skapa anmälningsblankett", "rappmedlemmar1", K::Item, O::D,
     Op::RenumberEntryNumbers, 0, T::MyMsgUpdate, ""},
    {"fanmrapport", "full anmälningsrapport", "rappmedlemmar1", K::Item, O::E, Op::MemberEntriesReport, 1,
     T::MyMsgUpdate, ""},
    {"antalanmlningar1", "antal anmälningar", "rappmedlemmar1", K::Item, O::E, Op::MemberEntriesReport, 3,
     T::MyMsgUpdate, ""},
    {"N7", "-", "rappmedlemmar1", K::Separator, O::Never, Op::None, 0, T::None, ""},
    {"mtagning1", "märkestagning", "rappmedlemmar1", K::SubMenu, O::Never, Op::None, 0, T::None, ""},
    {"mtagningventura", "venturaformat", "mtagning1", K::Item, O::E, Op::ExportBadgesVentura, 0, T::MyMsgUpdate,
     ""},
    {"mtagningutenh", "utskriftsenhet", "mtagning1", K::Item, O::E, Op::BadgeReport, 0, T::MyMsgUpdate, ""},
    {"N8", "-", "rappmedlemmar1", K::Separator, O::Never, Op::None, 0, T::None, ""},
    {"skickaEmail", "skicka email", "rappmedlemmar1", K::Item, O::Never, Op::ShowSendEmailForm, 0, T::None, ""},
    {"rapptavlingar1", "tävlingar", "rapporter1", K::SubMenu, O::Never, Op::None, 0, T::None, ""},
    {"anmlningsbrev1", "anmälningsbrev", "rapptavlingar1", K::Item, O::D, Op::EntryLetterReport, 0,
     T::MyMsgUpdate, ""},
    {"inbjudningar1", "inbjudningar", "rapptavlingar1", K::Item, O::E, Op::CompetitionReport, 0, T::MyMsgUpdate,
     ""},
    {"anmlningar1", "anmälningar", "rapptavlingar1", K::Item, O::E, Op::CompetitionReport, 1, T::MyMsgUpdate, ""},
    {"resultat1", "resultat", "rapptavlingar1", K::Item, O::E, Op::CompetitionReport, 2, T::MyMsgUpdate, ""},
    {"resultatbrs1", "resultatbörs", "rapptavlingar1", K::SubMenu, O::Never, Op::None, 0, T::None, ""},
    {"resventura", "venturaformat", "resultatbrs1", K::Item, O::E, Op::ExportResultsVentura, 0, T::MyMsgUpdate,
     ""},
    {"resutenh", "utskriftsenhet", "resultatbrs1", K::Item, O::E, Op::ResultExchangeReport, 0, T::MyMsgUpdate, ""},
    {"reshtml", "htmlformat", "resultatbrs1", K::Item, O::E, Op::ExportResultsHtml, 0, T::MyMsgUpdate, ""},
    {"statistikanmlningar1", "statistik anmälningar", "rapptavlingar1", K::Item, O::E, Op::MemberEntriesReport, 0,
     T::MyMsgUpdate, ""},
    {"etiketter2", "etiketter", "rapptavlingar1", K::Item, O::E, Op::CompetitionLabels, 0, T::MyMsgUpdate, ""},
    {"girotvling1", "giro tävling", "rapptavlingar1", K::Item, O::E, Op::CompetitionGiroForms, 0, T::MyMsgUpdate,
     ""},
    {"giromedlem1", "giro medlem", "rapptavlingar1", K::Item, O::E, Op::MemberCompetitionGiro, 0, T::MyMsgUpdate,
     ""},

    // toolbar
    {"ToolButton1", "-", Tool, K::Separator, O::Never, Op::None, 0, T::None, ""},
    {"tbmedl", "medl", Tool, K::Button, O::B, Op::ShowMemberRegister, 0, T::UpdateMenus, "medlemsregister"},
    {"tbTavlingar", "tvl", Tool, K::Button, O::B, Op::ShowCompetitionRegister, 0, T::UpdateMenus,
     "tävlingsregister"},
    {"ToolButton2", "-", Tool, K::Separator, O::Never, Op::None, 0, T::None, ""},
    {"tbanmbrev", "brev", Tool, K::Button, O::D, Op::EntryLetterReport, 0, T::MyMsgUpdate,
     "anmälningsbrev/rapport"},
    {"ToolButton3", "-", Tool, K::Separator, O::Never, Op::None, 0, T::None, ""},
    {"tbKopiera", "kopi", Tool, K::Button, O::A, Op::BackupDatabase, 0, T::MyMsgUpdate, "säkerhetskopia"},
};

// Ties an operation to its identifier and its availability. A line with built set to false greys
// out, through CommandEnabled, every command that runs the operation, in the menus and on the
// toolbar alike.
struct OpInfo {
    MainOp op;
    // Not always the enumerator's spelling: CreateNewClubFile is "CreateClubFile" and CloseProgram
    // is "closeExecute". Code that compares names must use the text given here.
    std::string_view name;
    bool built;
};

// One line per operation: flip `built` once the operation's window or
// report is there.
constexpr OpInfo kOps[] = {
    {Op::None, "", true},
    {Op::SelectDatabase, "SelectDatabase", true},
    {Op::SelectSeason, "SelectSeason", true},
    {Op::InputInfo, "InputInfo", true},  // the club dialog
    {Op::StartImport, "StartImport", true},
    {Op::DeleteAllMembers, "DeleteAllMembers", true},
    {Op::ExportBas, "ExportBas", true},
    {Op::ExportPersoner, "ExportPersoner", true},
    {Op::ExportTavlingar, "ExportTavlingar", true},
    {Op::SqlExport, "SqlExport", true},
    {Op::BackupDatabase, "BackupDatabase", true},
    {Op::RebuildIndexes, "RebuildIndexes", true},
    {Op::CreateNewClubFile, "CreateClubFile", true},
    {Op::DeleteDatabase, "DeleteDatabase", true},
    {Op::CloseProgram, "closeExecute", true},
    {Op::ShowMemberRegister, "ShowMemberRegister", true},
    {Op::ShowCompetitionRegister, "ShowCompetitionRegister", true},
    {Op::MemberListView, "MemberListView", true},
    {Op::ClassCheckView, "ClassCheckView", true},
    {Op::MemberEntriesView, "MemberEntriesView", true},
    {Op::BadgeView, "BadgeView", true},
    {Op::CompetitionView, "CompetitionView", true},
    {Op::ResultExchangeView, "ResultExchangeView", true},
    {Op::MemberListReport, "MemberListReport", true},
    {Op::MemberLabels, "MemberLabels", true},
    {Op::MemberFeeGiroForms, "MemberFeeGiroForms", true},
    {Op::ClassCheckReport, "ClassCheckReport", true},
    {Op::EntryFormReport, "EntryFormReport", true},
    {Op::RenumberEntryNumbers, "RenumberEntryNumbers", true},
    {Op::MemberEntriesReport, "MemberEntriesReport", true},
    {Op::ExportBadgesVentura, "ExportBadgesVentura", true},
    {Op::BadgeReport, "BadgeReport", true},
    {Op::ShowSendEmailForm, "ShowSendEmailForm", true},
    {Op::EntryLetterReport, "EntryLetterReport", true},
    {Op::CompetitionReport, "CompetitionReport", true},
    {Op::ExportResultsVentura, "ExportResultsVentura", true},
    {Op::ResultExchangeReport, "ResultExchangeReport", true},
    {Op::ExportResultsHtml, "ExportResultsHtml", true},
    {Op::CompetitionLabels, "CompetitionLabels", true},
    {Op::CompetitionGiroForms, "CompetitionGiroForms", true},
    {Op::MemberCompetitionGiro, "MemberCompetitionGiro", true},
};

// Searches kOps by value instead of indexing with the enumerator, so the order of the lines there
// need not follow MainOp. The reference points into the constant table and stays valid.
const OpInfo& InfoOf(MainOp op) {
    for (const OpInfo& i : kOps)
        if (i.op == op) return i;
    // An operation without a line in kOps gets the entry for None: an empty name and built set to
    // true. The None line therefore has to stay first, and a new MainOp needs its own line to be
    // named or switched off.
    return kOps[0];
}

// The rows whose state, check mark and caption come from the club menus. Their arg runs from 1 to
// 8, and ComputeMenuUpdate relies on that when it turns arg into a menu index.
bool IsClubItem(const CommandRow& row) {
    return row.op == Op::SelectDatabase || row.op == Op::DeleteDatabase;
}

// Works by pointer distance, so the row must be the element inside kRows itself. A copied
// CommandRow would give a meaningless index.
std::size_t IndexOf(const CommandRow& row) { return static_cast<std::size_t>(&row - kRows); }

} // namespace

// The position of a row in this span is also its position in MenuUpdate::rows, so a caller can
// walk the two side by side.
std::span<const CommandRow> MainCommandRows() { return kRows; }

// Compares the whole name, case included, and returns the first match, so names in the table have
// to be unique. The pointer refers to the constant table and is not to be freed.
const CommandRow* FindCommand(std::string_view name) {
    for (const CommandRow& r : kRows)
        if (r.name == name) return &r;
    // Reached for the menu bar and toolbar names as well as for unknown ones; CommandUsable
    // depends on the former.
    return nullptr;
}

// Gives direct children only: "arkiv" yields the row "select" but not "v00", which belongs to
// "select". A plain item or an unknown name gives an empty vector. The pointers refer to kRows, so
// they outlive the vector.
std::vector<const CommandRow*> ChildrenOf(std::string_view parent) {
    std::vector<const CommandRow*> r;
    for (const CommandRow& row : kRows)
        if (row.parent == parent) r.push_back(&row);
    return r;
}

// Empty for None and for an operation that has no line in kOps.
std::string_view OperationName(MainOp op) { return InfoOf(op).name; }

// True for None as well, so menus and separators are not held back by this test.
bool OperationBuilt(MainOp op) { return InfoOf(op).built; }

// --- conditions ---

DataState DataStateOf(const ClubData& club) {
    // The three flags are copied now, while the counts are fetched later, when the callbacks run.
    // A state kept across an opening or closing of files would thus mix old flags with new counts;
    // take a fresh one for each computation.
    DataState s;
    s.infoFilePresent = club.InfoFilePresent;
    s.medlFileOpen = club.MedlFileOpen;
    s.seasonFilesOpen = club.SeasonFilesOpen;
    // The callbacks keep this address and not a copy of the club data, so the ClubData must live
    // at least as long as the returned state and any copy of it.
    const ClubData* c = &club;
    s.memberCount = [c] { return static_cast<int>(UsedRecs(c->MedlFile)); };
    s.competitionCount = [c] { return static_cast<int>(UsedRecs(c->AnmFile)); };
    return s;
}

// True means switched off. The switch names every enumerator and has no default, which lets a
// compiler warn when a new OffWhen value is not handled here.
bool Conditions::Holds(OffWhen off) const {
    switch (off) {
        case O::Never: return false;
        case O::A: return A;
        case O::B: return B;
        case O::C: return C;
        case O::D: return D;
        case O::E: return E;
        case O::Always: return true;
    }
    // Only a value outside the enumeration gets here; it counts as switched off.
    return true;
}

Conditions ComputeConditions(const DataState& s) {
    // Each count is read at most once, and only while its file is open.
    std::optional<int> members, competitions;
    // The optional separates "not read yet" from a count of zero, so an empty file is not counted
    // twice. A missing callback counts as zero records, because calling an empty std::function
    // would throw.
    auto noMembers = [&] {
        if (!members) members = s.memberCount ? s.memberCount() : 0;
        return *members < 1;
    };
    // Same scheme as noMembers, for the competition file.
    auto noCompetitions = [&] {
        if (!competitions) competitions = s.competitionCount ? s.competitionCount() : 0;
        return *competitions < 1;
    };
    Conditions c;
    // A and B come from separate flags: a club file can be present while no club is open, which
    // gives A false and B true.
    c.A = !s.infoFilePresent;
    c.B = !s.medlFileOpen;
    // The order of the operands matters: with the member file closed, B is already true and the
    // count is never asked for.
    c.D = c.B || noMembers();
    // Reuses the count that D fetched. Example: both files open, 0 members and 3 competitions give
    // C and D true but E false, so the competition register is off while the competition reports
    // keep their own state on.
    c.C = !s.seasonFilesOpen || !s.medlFileOpen || noMembers();
    // Looks at the season files and the competition count only; whether there are members plays no
    // part.
    c.E = !s.seasonFilesOpen || noCompetitions();
    return c;
}

// Judges the row alone, without its menus and without asking whether the operation is built.
bool ConditionAllows(const CommandRow& row, const Conditions& c) { return !c.Holds(row.off); }

// Tests in order: separator, condition, operation. The menus above are left out, so mnuMedlReg is
// enabled here even with no club open, although its menu register1 is off; CommandUsable takes the
// menus into account.
bool CommandEnabled(const CommandRow& row, const Conditions& c) {
    if (row.kind == K::Separator) return true;
    if (!ConditionAllows(row, c)) return false;
    // Menus have no operation of their own and are decided by their condition alone.
    return row.op == Op::None || OperationBuilt(row.op);
}

// Climbs from the row through its parents and stops at the first one that is off. For
// allauppgifter1 the path is medlemslista1, rappmedlemmar1, rapporter1 and then the menu bar. Club
// items are judged by the table here, not by the state FillDatabaseMenus gives them.
bool CommandUsable(const CommandRow& row, const Conditions& c, bool requireBuilt) {
    const CommandRow* r = &row;
    while (r) {
        if (!(requireBuilt ? CommandEnabled(*r, c) : ConditionAllows(*r, c))) return false;
        // The menu bar and toolbar names find no row, which ends the loop. The parent links must
        // never form a circle, or it would not end.
        r = FindCommand(r->parent);
    }
    return true;
}

// Needs the club file only; an open club is not required.
bool XRegisterEnabled(const Conditions& c) { return !c.A; }

// --- UpdateMenus ---

std::string DataStatusLine(const ClubData& club) {
    // Built in three parts: club, season, missing members. The last two are added only when a club
    // is open, so without one the line is just one of the two bracketed texts.
    std::string line;
    const bool clubOpen = club.MedlFileOpen;
    // An open club is tested first, because only this branch may read CurInfo for the name.
    if (clubOpen)
        line = "Klubb: " + club.CurInfo->Klubb.str();
    else if (club.InfoFilePresent)
        line = Ansi("<förening ej vald/inmatad>");
    else
        line = "<datafiler saknas>";
    // The number is padded to two places, so season 3 shows with two blanks after the colon and
    // season 10 with one.
    if (clubOpen && club.SeasonFilesOpen)
        line += Ansi(" Säsong: ") + BlankPadInt(club.CurInfo->anmval, 2);
    else if (clubOpen)
        line += Ansi(" Säsong: <ej vald/använt>");
    // The club test comes first so that the records are counted only while the member file is
    // open.
    if (clubOpen && UsedRecs(club.MedlFile) < 1) line += " <inga medlemmar inmatade>";
    // The text is in a single-byte code page, so cutting at a byte count cannot split a character.
    if (line.size() > 255) line.resize(255);
    return line;
}

// Changes no widgets: it returns everything the window has to apply. The club is not const because
// FillDatabaseMenus works on it.
MenuUpdate ComputeMenuUpdate(ClubData& club) {
    MenuUpdate u;
    DatabaseMenu selectMenu{}, deleteMenu{};
    // Runs before anything is derived from the club, so the conditions and the status line
    // describe the data as this call leaves it.
    club.FillDatabaseMenus(selectMenu, deleteMenu);
    u.conditions = ComputeConditions(DataStateOf(club));
    // Sized before the loop, since each pass holds a reference into the vector. Separators get an
    // entry too, which keeps the indexes equal to those of kRows.
    u.rows.resize(std::size(kRows));
    for (const CommandRow& row : kRows) {
        EntryState& s = u.rows[IndexOf(row)];
        // The general rule for every row; club and season items replace it below.
        s.enabled = CommandEnabled(row, u.conditions);
        if (IsClubItem(row)) {
            const DatabaseMenu& m = row.op == Op::SelectDatabase ? selectMenu : deleteMenu;
            // Arguments start at 1 and the menu array at 0: v00 has arg 1 and reads element 0, v07
            // has arg 8 and reads element 7.
            const DatabaseMenuItem& item = m[static_cast<std::size_t>(row.arg - 1)];
            s.enabled = item.enabled;
            s.setChecked = true;
            s.checked = item.checked;
            // Replaces the table's placeholder caption, such as "00", with the one from the club
            // menu.
            s.setCaption = true;
            s.captionAnsi = item.caption;
        } else if (row.op == Op::SelectSeason) {
            // Season items stay enabled even without open season files, so that a season can be
            // picked then. With no club open, their menu ssong1 is off above them.
            s.enabled = true;
            // Without season files setChecked stays false, and the window leaves the marks as they
            // are.
            if (club.SeasonFilesOpen) {
                s.setChecked = true;
                // Marks at most one item. The item captioned "0" has arg 10, so it is the one
                // marked for season 10.
                s.checked = row.arg == club.CurInfo->anmval;
            }
        }
    }
    u.xregisterEnabled = XRegisterEnabled(u.conditions);
    u.dataStatusLine = DataStatusLine(club);
    return u;
}

// The record figures are sizeof values, so they change whenever a field is added to one of these
// structures.
std::string RecordSizesLine() {
    auto part = [](std::string_view label, long long value) {
        return std::string(label) + BlankPadInt(value, 3);
    };
    // a and b are one more than the limits, while c and d are the limits themselves: a=1600 means
    // MaxMembers is 1599. Width 3 is a minimum, so 20 becomes " 20" and 9220 is shown whole.
    return part("1=", static_cast<long long>(sizeof(InfoRec))) + part(" 2=", static_cast<long long>(sizeof(MedlRec))) +
           part(" 3=", static_cast<long long>(sizeof(AnmRec))) + part(" 4=", static_cast<long long>(sizeof(LagRec))) +
           part(" a=", MaxMembers + 1) + part(" b=", MaxCompetitions + 1) + part(" c=", MaxEntries) +
           part(" d=", MaxTeamRows);
}

// Leading blanks of the year are skipped so that it follows the dot directly. Only the view moves;
// the version text is untouched, and a year of blanks only would end up empty.
std::string MainCaption() {
    std::string_view year = VersionYearText;
    while (!year.empty() && year.front() == ' ') year.remove_prefix(1);
    std::string tag = BuildDescription();
    if (tag.size() > 47) tag.resize(47);
    // Only the dot is added here; any blanks between year, date and tag have to come from those
    // texts themselves.
    return std::string(ProgramBaseName) + "." + std::string(year) + std::string(VersionDateText) + tag;
}
