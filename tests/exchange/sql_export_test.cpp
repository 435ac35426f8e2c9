// The SQL script of the sample club byte for byte against its golden file
// (kind 'X': the club, the members and the season), the literal form of a
// value, the script's parts on their own and how the command meets the save
// dialog, the progress window and cancel. Loading the script into a server
// is sql_server_test's.
#include "exchange/sql_export.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "base/config.h"
#include "tests/exchange/exchange_fixture.h"

namespace {

using exchangetest::GoldenPath;
using testsupport::ReadFileBytes;

using exchangetest::CrLfLines;

// Quotes are doubled, while backslash, double quote, NUL, CR, LF and 0x1A get a backslash escape.
// Tab, 0x01 and bytes from 0x80 up pass unchanged, as the script declares latin1. The NUL case
// gives its length, 3, since a plain C string would end after the "a".
TEST(SqlValues, EveryValueStaysOneLiteral) {
    struct Case {
        std::string value, literal;
    } const cases[] = {
        {"", "''"},
        {"O'Brien", "'O''Brien'"},
        {"''", "''''''"},
        {"back\\slash\\", "'back\\\\slash\\\\'"},
        {"\\'", "'\\\\'''"},  // a backslash before a quote: neither can end the literal
        {"say \"hi\"", "'say \\\"hi\\\"'"},
        {std::string("a\0b", 3), "'a\\0b'"},
        {"cr\rlf\n", "'cr\\rlf\\n'"},
        {"z\x1az", "'z\\Zz'"},
        {"tab\t\x01\x80\xff\xe5", "'tab\t\x01\x80\xff\xe5'"},
    };
    for (const Case& c : cases) EXPECT_EQ(SqlString(c.value), c.literal) << c.literal;
    // Numbers are quoted like texts. INT32_MIN is the edge case, because its positive counterpart
    // does not fit in 32 bits.
    EXPECT_EQ(SqlNumber(0), "'0'");
    EXPECT_EQ(SqlNumber(-1), "'-1'");
    EXPECT_EQ(SqlNumber(INT32_MAX), "'2147483647'");
    EXPECT_EQ(SqlNumber(INT32_MIN), "'-2147483648'");
}

// Both statements are built from records alone, without a club file. Fields left unset come out as
// '' for texts and '0' for numbers, never as NULL.
TEST(SqlValues, InsertStatements) {
    MedlRec m{};
    m.lastname = "O'Brien";
    m.firstname = "Sean";
    m.ranking = 0;
    m.bricknummersi = 123456;
    EXPECT_EQ(SqlMemberInsert(m),
              "insert into MedlZelm_medlem (lastname, firstname, adress, postnr, ort, tfn, persnr, emailadr, utdkod, "
              "avgkod, funkt, aktiv, ranking, bricknummersi, bricknummerem) values ('O''Brien', 'Sean', '', '', '', "
              "'', '', '', '', '', '', '', '0', '123456', '0');");
    InfoRec info{};
    info.Klubb = "OK Test";
    info.EgetPG = "1-2";
    info.adress[1] = "OK Test";
    info.adress[2] = "Box 1";
    EXPECT_EQ(SqlClubInsert(info), "insert into MedlZelm_klubb (Klubb, EgetPG, EgetBG, adress) values ('OK Test', "
                                   "'1-2', '', 'OK Test Box 1    ');");
}

class SqlExportTest : public exchangetest::ExchangeTest {
protected:
    // Sets answer, the path the export is to write to, and returns the bytes found there
    // afterwards. Each kind has its own file name, so one test can run several kinds without
    // mixing their output.
    std::string Run(char kind, ExportOutcome* outcome = nullptr, WindowHandle owner = NoWindow) {
        answer = out.file(std::string("script-") + kind + ".sql");
        const ExportOutcome o = SqlExport(*club, owner, kind);
        if (outcome) *outcome = o;
        return ReadFileBytes(answer);
    }
};

TEST_F(SqlExportTest, KindXWritesEveryPartUnderItsOwnHeader) {
    BuildSampleClub();
    ExportOutcome o;
    const std::string bytes = Run('X', &o);
    // With the variable set, the golden file is rewritten first and the comparison below it must
    // then match; the remaining checks still test the content on their own.
    if (std::getenv("KLUBB_UPDATE_GOLDEN")) testsupport::WriteFileBytes(GoldenPath("script.sql"), bytes);
    EXPECT_EQ(bytes, ReadFileBytes(GoldenPath("script.sql")));
    EXPECT_TRUE(o.opened && o.closedOk);
    EXPECT_EQ(o.records, 1 + 1 + 4 + 5);  // the club part, the member part's header and members, the competitions

    const auto lines = CrLfLines(bytes);
    ASSERT_GT(lines.size(), 40u);
    const std::vector<std::string> head = {
        std::string("# ") + exchangetest::SampleCaption,
        "SET NAMES latin1;",
        "# Testklubben 2031-04-02 19:20:05",
        "# quorvikdata, vremlo,  240416",
        "# MySql- databas export",
        "Drop table if exists MedlZelm_klubb;",
        "create table MedlZelm_klubb (",
        "Klubb char(31) not null,",
        "EgetPG char(15),",
        "EgetBG char(15),",
        "adress text(115)",
        ");",
        "",
        "insert into MedlZelm_klubb (Klubb, EgetPG, EgetBG, adress) values ('Testklubben', '12 34 56-7', "
        "'5050-1055', " + Ansi("'OK Testklubben Box 12, Skogsvägen 123 45 Åby  Sverige ');"),
        "",
        "# Testklubben 2031-04-02 19:20:05",
        "# quorvikdata, vremlo,  240416",
        "# MySql- databas export",
        "Drop table if exists MedlZelm_medlem;",
        "create table MedlZelm_medlem (",
        "lastname char(31) not null,",
        "firstname char(15) not null,",
        "adress char(23),",
        "postnr char(8),",
        "ort char(13),",
        "tfn char(15),",
        "persnr char(12),",
        "emailadr char(41),",
        "utdkod char(3),",
        "avgkod char(3),",
        "funkt char(9),",
        "aktiv char(9),",
        "ranking int(12),",
        "bricknummersi int(12),",
        "bricknummerem int(12)",
        ");",
        "",
    };
    // The loop indexes lines by head, so a short script must stop the test here.
    ASSERT_GE(lines.size(), head.size());
    for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << i;
    // The members in key order, one statement each, then the closing empty line and the season.
    std::size_t i = head.size();
    // Steps over the unbroken run of member statements. The head has 37 lines, so with four
    // members i must end at 41, the closing empty line.
    for (; i < lines.size() && lines[i].rfind("insert into MedlZelm_medlem ", 0) == 0; ++i) {}
    EXPECT_EQ(i, head.size() + 4);
    // The first member fills its fields: a last name of 30 characters and a first name of 14, with
    // the largest 32-bit number and a negative one checked below.
    EXPECT_NE(lines[head.size()].find(" values ('Abcdefghijklmnopqrstuvwxyzabcd', 'Bcdefghijklmno', "),
              std::string::npos);
    EXPECT_NE(lines[head.size()].find("'99999', '2147483647', '-1');"), std::string::npos);
    EXPECT_NE(lines[head.size() + 1].find("'0', '0', '0');"), std::string::npos) << "empty numbers are 0";
    ASSERT_LT(i + 3, lines.size());
    EXPECT_EQ(lines[i], "");
    EXPECT_EQ(lines[i + 1], "#Testklubben 2031-04-02 19:20:05");
    EXPECT_EQ(lines[i + 2], "# quorvikdata, vremlo, 2031-04-02");
    EXPECT_EQ(lines[i + 3], "*AnmVal");
}

TEST_F(SqlExportTest, EachKindWritesItsParts) {
    BuildSampleClub();
    const auto all = CrLfLines(Run('X'));
    const auto club = CrLfLines(Run('K'));
    const auto members = CrLfLines(Run('M'));
    const auto data = CrLfLines(Run('A'));
    // 'X' is the channel's line, SET NAMES, then the three parts as each kind writes them alone.
    std::vector<std::string> joined(club.begin(), club.end());
    // Skips the channel's line and SET NAMES, which appear once in 'X'. The data part below drops
    // only its first line, as it has no SET NAMES. The two checks after the comparison confirm
    // what was cut.
    joined.insert(joined.end(), members.begin() + 2, members.end());
    joined.insert(joined.end(), data.begin() + 1, data.end());
    EXPECT_EQ(joined, all);
    EXPECT_EQ(members[1], "SET NAMES latin1;");
    EXPECT_EQ(data[1], "#Testklubben 2031-04-02 19:20:05") << "the data part is not SQL";
    answer = out.file("okänd.sql");
    // The local list named club hides the fixture's member, hence this->club.
    EXPECT_FALSE(SqlExport(*this->club, NoWindow, 'Q').opened) << "no kind, no file";
    EXPECT_FALSE(std::filesystem::exists(answer));
}

TEST_F(SqlExportTest, AnEmptyMemberFileGivesTheTableAndNoStatement) {
    MakeClubFile();
    AddClub("Tomma klubben");
    const auto lines = CrLfLines(Run('M'));
    // The channel's line and SET NAMES, three comment lines, drop and create, fifteen columns, the
    // closing bracket with its empty line, and the part's own last empty line: 25.
    ASSERT_EQ(lines.size(), 2u + 3 + 2 + 15 + 2 + 1);
    EXPECT_EQ(lines[lines.size() - 3], ");");
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_EQ(lines[lines.size() - 1], "");
}

TEST_F(SqlExportTest, AClubNameCannotLeaveItsCommentLine) {
    MakeClubFile();
    AddClub("OK\r\ndrop table x; #");
    const auto lines = CrLfLines(Run('K'));
    // CR and LF each become a blank in the comment, which is why two stand after OK. Left as they
    // were, the rest of the name would start a new line and run as a statement. In the literal
    // below they are kept, as escapes.
    EXPECT_EQ(lines[2], "# OK  drop table x; # 2031-04-02 19:20:05");
    EXPECT_NE(lines[13].find("values ('OK\\r\\ndrop table x; #', "), std::string::npos) << lines[13];
}

TEST_F(SqlExportTest, SaveDialogAndProgressWindow) {
    BuildSampleClub();
    auto config = std::make_unique<ConfigMainBlock>();
    std::memset(config->raw, 0, sizeof config->raw);
    ASSERT_TRUE(config->setExchangeFolder("/tmp/tidigare"));
    // MainConfig is global and now points at a block owned by this test. It is put back right
    // after the run, before the assertions that may return early, so that it never outlives the
    // block.
    ConfigMainBlock* const saved = MainConfig;
    MainConfig = config.get();
    RecordingCounterWindows windows;
    ScopedCounterWindows scope(&windows);
    Run('M', nullptr, RecordingCounterWindows::Owner());
    MainConfig = saved;
    ASSERT_EQ(requests.size(), 1u);
    // The stored folder has no slash at its end; the dialog gets one.
    EXPECT_EQ(requests[0].folder, "/tmp/tidigare/");
    EXPECT_EQ(requests[0].filter, "import/export|*.txt;*.exp;*.ixp;*.imp;*.vpx;*.txx;*.exx;*.sql");
    EXPECT_EQ(requests[0].defaultExtension, "sql");
    // The folder of the chosen file replaces the earlier one in the configuration.
    EXPECT_EQ(config->exchangeFolder(), out.str());
    ASSERT_FALSE(windows.windows.empty());
    const auto& w = *windows.windows.back();
    EXPECT_EQ(w.spec.lines, CounterBarCount);
    EXPECT_EQ(w.bars[0], "Export:    5 [   5]");  // the header and four members of five slots
    EXPECT_EQ(w.bars[1], Ansi("Åsa Öberg"));
    // The members rotate over lines 3 + (i mod 8): the first on line 4, the fourth on line 7.
    EXPECT_EQ(w.bars[2], "9876,Abcdefghijklmnopqrstuvwxyzabcd,Bcdefghijklmno");
    EXPECT_EQ(w.bars[5], Ansi("0012,Öberg,Åsa"));
}

TEST_F(SqlExportTest, CancelEndsTheMemberPartAfterTheMemberInHandAndWritesNoData) {
    BuildSampleClub();
    RecordingCounterWindows windows;
    ScopedCounterWindows scope(&windows);
    // Presses cancel whenever events are processed, from the first time a window exists; before
    // that there is nothing to cancel.
    windows.onProcessEvents = [&] {
        if (!windows.windows.empty()) windows.windows.back()->spec.cancel();
    };
    answer = out.file("x.sql");
    const ExportOutcome o = SqlExport(*club, RecordingCounterWindows::Owner(), 'X');
    EXPECT_TRUE(o.closedOk);
    const auto lines = CrLfLines(ReadFileBytes(answer));
    int inserts = 0;
    // The comparison adds 1 for a line that starts with the statement, otherwise 0.
    for (const std::string& l : lines) inserts += l.rfind("insert into MedlZelm_medlem ", 0) == 0;
    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(lines.back(), "") << "the member part's closing empty line";
    // The single statement stands directly before the closing line, so a cancelled run still ends
    // its member part properly and the season data does not follow.
    EXPECT_EQ(lines[lines.size() - 2].rfind("insert into MedlZelm_medlem ", 0), 0u);
}

// Three things can be missing: the club record, the season files that kind 'A' needs, and the
// installed club data used by the overload without a club argument. Each must stop the export
// before the save dialog.
TEST_F(SqlExportTest, WithoutItsFilesOrClubDataTheScriptIsNotAskedFor) {
    MakeClubFile();
    MessageLine = "";
    EXPECT_FALSE(SqlExport(*club, NoWindow, 'K').opened);
    EXPECT_EQ(MessageLine.view(), "Databas ej vald/ datafiler saknas!");
    AddClub("Utan ssong");
    club->CloseSeasonFiles();
    // Cleared again so that the second check cannot pass on the text left by the first.
    MessageLine = "";
    EXPECT_FALSE(SqlExport(*club, NoWindow, 'A').opened);
    EXPECT_EQ(MessageLine.view(), "Databas ej vald/ datafiler saknas!");
    EXPECT_TRUE(requests.empty());
    InstallClubData(nullptr);
    EXPECT_FALSE(SqlExport(NoWindow, 'K').opened);
    // The same overload works once a club is installed, and the club's name in the header shows
    // which one it used. The pointer is cleared before the checks end, so it does not stay behind
    // for later tests.
    InstallClubData(club.get());
    answer = out.file("k.sql");
    EXPECT_TRUE(SqlExport(NoWindow, 'K').closedOk);
    InstallClubData(nullptr);
    EXPECT_EQ(CrLfLines(ReadFileBytes(answer))[2], "# Utan ssong 2031-04-02 19:20:05");
}

} // namespace
