/*
 * Writes the club data as a script of MySQL statements, in up to three parts that share one
 * writer. The letter given to SqlExport picks them: K the club, M the members, A the competition
 * sections, X all three. The club and member parts each drop and create their table before
 * inserting, so loading the script replaces what those tables held. Widths come from the record
 * types, while names and values are paired by position only, so the column arrays and the value
 * lists must keep the same order.
 */
#include "exchange/sql_export.h"

#include <vector>

#include "base/codepage.h"
#include "base/counter.h"
#include "base/datetext.h"
#include "base/ixport.h"
#include "base/text.h"
#include "base/version.h"
#include "exchange/publish_text.h"
#include "storage/isam.h"

namespace {

constexpr int ProgressLines = 11;
constexpr std::string_view MemberTable = "MedlZelm_medlem";
constexpr std::string_view ClubTable = "MedlZelm_klubb";

// A character column: its name, its width (the stored size of the record
// field) and what closes its line.
struct TextColumn {
    std::string_view name;
    std::size_t width;
    // It also closes the bracket left open after the width: a width of 31 gives "ort char(31),".
    // The closing text is thus where a column is made "not null".
    std::string_view closing;
};

// The member table's character columns, in the table's order.
const TextColumn kMemberTextColumns[] = {
    {"lastname", sizeof(MedlRec::lastname), ") not null,"},
    {"firstname", sizeof(MedlRec::firstname), ") not null,"},
    {"adress", sizeof(MedlRec::adress), "),"},
    {"postnr", sizeof(MedlRec::postnr), "),"},
    {"ort", sizeof(MedlRec::ort), "),"},
    {"tfn", sizeof(MedlRec::tfn), "),"},
    {"persnr", sizeof(MedlRec::persnr), "),"},
    {"emailadr", sizeof(MedlRec::emailadr), "),"},
    {"utdkod", sizeof(MedlRec::Utdkod), "),"},
    {"avgkod", sizeof(MedlRec::avgkod), "),"},
    {"funkt", sizeof(MedlRec::funkt), "),"},
    {"aktiv", sizeof(MedlRec::aktiv), "),"},
};
// The number columns: signed 32 bits, as the record stores them, so that
// every stored value loads in a strict server.
const std::string_view kMemberNumberColumns[] = {"ranking", "bricknummersi", "bricknummerem"};

const TextColumn kClubColumns[] = {
    {"Klubb", sizeof(InfoRec::Klubb), ") not null,"},
    {"EgetPG", sizeof(InfoRec::EgetPG), "),"},
    {"EgetBG", sizeof(InfoRec::EgetBG), "),"},
};
constexpr std::size_t ClubAddressWidth = sizeof(InfoRec::adress);

// A text in a comment line: a line end in it would end the comment and let
// the rest run as a statement.
std::string CommentText(std::string_view text) {
    std::string out(text);
    // The cast matters where char is signed: without it the Swedish letters, which lie above 127,
    // would be negative, pass as below 32 and turn into blanks.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return out;
}

std::string HeaderClubLine(std::string_view klubb) {
    NowText();
    return "# " + CommentText(klubb) + " " + DateTimeText(21);
}

// The part's three header lines: the first is counted as the part's record.
void WriteHeader(ClubData& club, ExchangeWriter& writer) {
    const std::string_view klubb = club.CurInfo->Klubb.view();
    const bool ok = writer.Write(HeaderClubLine(klubb));
    CountExportRecord(klubb, ok ? 1 : 0, 1);
    writer.Write("# quorvikdata, vremlo, " + std::string(VersionDateText));
    writer.Write("# MySql- databas export");
}

std::string Insert(std::string_view table, const std::vector<std::string_view>& columns,
                   const std::vector<std::string>& values) {
    // Values go in exactly as given, so the caller must have quoted them with SqlString or
    // SqlNumber. Nothing checks that the two lists are equally long. Table T with columns a, b and
    // values '1', '2' gives: insert into T (a, b) values ('1', '2');
    std::string line = "insert into " + std::string(table) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) line += ", ";
        line += columns[i];
    }
    line += ") values (";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) line += ", ";
        line += values[i];
    }
    return line + ");";
}

// Characters first, then numbers, which is the order of the create statement and of the values in
// SqlMemberInsert. A new column needs an entry in one of the arrays and a value at the same place
// there.
std::vector<std::string_view> MemberColumns() {
    std::vector<std::string_view> columns;
    for (const TextColumn& c : kMemberTextColumns) columns.push_back(c.name);
    for (const std::string_view c : kMemberNumberColumns) columns.push_back(c);
    return columns;
}

} // namespace

std::string SqlString(std::string_view value) {
    std::string out = "'";
    out.reserve(value.size() + 2);
    for (const char c : value) {
        switch (c) {
            case '\'': out += "''"; break;
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\0': out += "\\0"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\x1A': out += "\\Z"; break;
            default: out += c; break;
        }
    }
    return out + "'";
}

// The quotes do no harm to a number column, as MySQL converts the text to the column's type when
// it is inserted.
std::string SqlNumber(long long value) { return "'" + ZeroPadInt(value, 0) + "'"; }

std::string SqlMemberInsert(const MedlRec& m) {
    // Fifteen values, twelve texts and three numbers, to match MemberColumns one for one; two
    // swapped texts would load without an error, each in the other's column.
    const std::vector<std::string> values = {
        SqlString(m.lastname.view()), SqlString(m.firstname.view()), SqlString(m.adress.view()),
        SqlString(m.postnr.view()),   SqlString(m.ort.view()),       SqlString(m.tfn.view()),
        SqlString(m.persnr.view()),   SqlString(m.emailadr.view()),  SqlString(m.Utdkod.view()),
        SqlString(m.avgkod.view()),   SqlString(m.funkt.view()),     SqlString(m.aktiv.view()),
        SqlNumber(m.ranking),         SqlNumber(m.bricknummersi),    SqlNumber(m.bricknummerem),
    };
    return Insert(MemberTable, MemberColumns(), values);
}

std::string SqlClubInsert(const InfoRec& info) {
    std::string address;
    // The five lines, numbered from 1, get a blank after each, so an empty line adds a lone blank
    // and the value always ends in one.
    for (int i = 1; i <= 5; ++i) address += info.adress[i].str() + " ";
    return Insert(ClubTable, {"Klubb", "EgetPG", "EgetBG", "adress"},
                  {SqlString(info.Klubb.view()), SqlString(info.EgetPG.view()), SqlString(info.EgetBG.view()),
                   SqlString(address)});
}

void SqlWriteKlubb(ClubData& club, ExchangeWriter& writer) {
    WriteHeader(club, writer);
    writer.Write("Drop table if exists " + std::string(ClubTable) + ";");
    writer.Write("create table " + std::string(ClubTable) + " (");
    for (const TextColumn& c : kClubColumns)
        writer.Write(std::string(c.name) + " char(" + ZeroPadInt(static_cast<long long>(c.width), 0) +
                     std::string(c.closing));
    // The address stands outside kClubColumns because it is a text column and the last one, so no
    // comma follows it.
    writer.Write("adress text(" + ZeroPadInt(static_cast<long long>(ClubAddressWidth), 0) + ")");
    writer.Write(");");
    writer.Write("");
    writer.Write(SqlClubInsert(*club.CurInfo));
    writer.Write("");
}

void SqlWriteMedlem(ClubData& club, ExchangeWriter& writer) {
    // The total serves only the progress count; the loop below ends when FindMember finds no
    // further member, whatever this number says.
    const std::int32_t total = FileLen(club.MedlFile) - 1;
    std::int32_t rec = 0;
    bool found = false, fileEnd = false;
    club.FindMember(ClearRtn, "", rec, found, fileEnd);
    WriteHeader(club, writer);
    writer.Write("Drop table if exists " + std::string(MemberTable) + ";");
    writer.Write("create table " + std::string(MemberTable) + " (");
    for (const TextColumn& c : kMemberTextColumns)
        writer.Write(std::string(c.name) + " char(" + ZeroPadInt(static_cast<long long>(c.width), 0) +
                     std::string(c.closing));
    const std::size_t numbers = std::size(kMemberNumberColumns);
    // The last number column gets no comma, since the closing bracket comes next and MySQL refuses
    // a comma before it.
    for (std::size_t i = 0; i < numbers; ++i)
        writer.Write(std::string(kMemberNumberColumns[i]) + " int(12)" + (i + 1 < numbers ? "," : ""));
    writer.Write(");");
    writer.Write("");
    for (int i = 1;; ++i) {
        club.FindMember(NextRtn, "", rec, found, fileEnd);
        if (!found) break;
        const MedlRec& m = *club.CurMedl;
        const bool ok = writer.Write(SqlMemberInsert(m));
        // As i starts at 1, the lines used are 4 to 10, then 3, then 4 again, so the latest eight
        // members stay in view.
        SetCounterLine(3 + i % 8, PublishProgress(m.Lnr.str() + "," + m.lastname.str() + "," + m.firstname.str()));
        CountExportRecord(ShortMemberName(m.firstname.view(), m.lastname.view()), ok ? 1 : 0, total);
        // Tested after the insert, so a cancelled script ends with a whole statement and keeps the
        // members written so far.
        if (CounterAborted()) break;
    }
    writer.Write("");
}

void SqlWriteData(ClubData& club, ExchangeWriter& writer) { WriteCompetitionSections(club, writer); }

ExportOutcome SqlExport(ClubData& club, WindowHandle owner, char kind) {
    const bool clubPart = kind == 'K' || kind == 'X';
    const bool memberPart = kind == 'M' || kind == 'X';
    const bool dataPart = kind == 'A' || kind == 'X';
    // An unknown letter leaves before the file dialog, so no empty script is made.
    if (!clubPart && !memberPart && !dataPart) return {};
    if (!ExportFilesReady(club, dataPart)) return {};
    ExchangeWriter writer('#');
    if (!OpenExportFile(owner, '#', ProgressLines, ";*.sql", "sql")) return CloseExport(writer, false);
    // The script's bytes are Windows-1252 whatever the client's own set.
    if (clubPart || memberPart) writer.Write("SET NAMES latin1;");
    // The order is fixed, so X gives the same sequence as K, M and A one after the other, under a
    // single SET NAMES line.
    if (clubPart) SqlWriteKlubb(club, writer);
    if (memberPart) SqlWriteMedlem(club, writer);
    // A cancel in the member part ends the script there.
    if (dataPart && !CounterAborted()) SqlWriteData(club, writer);
    // Reached after a cancel as well: the file is open by then and has to be closed like a
    // finished one.
    return CloseExport(writer, true);
}

ExportOutcome SqlExport(WindowHandle owner, char kind) {
    ClubData* club = InstalledExportClub();
    // With no club installed there is nothing to export, and the default outcome is returned
    // before a file is asked for.
    return club ? SqlExport(*club, owner, kind) : ExportOutcome{};
}
