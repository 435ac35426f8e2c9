// The three exchange exports of the sample club, byte for byte against the
// golden files, and how they meet the save dialog, the progress window and
// the message line. KLUBB_UPDATE_GOLDEN=1 writes the golden files anew
// (read them through before committing them).
#include "exchange/exchange_export.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <memory>

#include "base/config.h"
#include "exchange/exchange_format.h"
#include "tests/exchange/exchange_fixture.h"

namespace {

using exchangetest::GoldenPath;
using testsupport::ReadFileBytes;

// The last CR LF adds no empty line at the end, so the line counts below are counts of written
// lines.
std::vector<std::string> Lines(const std::string& bytes) { return exchangetest::CrLfLines(bytes); }

// The length is compared first: for a shorter s the subtraction would wrap around and substr would
// throw.
bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// One export with what the sample club must give. Both function pointers are set from the same
// overloaded name, and the member's type selects the overload.
struct ExportCase {
    const char* golden;
    ExportOutcome (*run)(ClubData&, WindowHandle);
    ExportOutcome (*command)(WindowHandle);  // the main window's entry point
    std::int32_t records;
    int changedFields;
};

// The five members less the deleted one make 4 records. The fitted fields can be traced in the
// sample club: two giro texts and an address with a comma or leading sign plus ";slut" make 4, one
// member address has a comma, and the season has a team name, an organiser, a web address and
// "*Inställd".
const ExportCase kExports[] = {
    {"klubb.mdl", &ExportBas, &ExportBas, 1, 4},
    {"medlemmar.mdl", &ExportPersoner, &ExportPersoner, 4, 1},
    {"tavlingar.mdl", &ExportTavlingar, &ExportTavlingar, 5, 4},
};

class ExchangeExportTest : public exchangetest::ExchangeTest {
protected:
    // Runs an export into out/name and returns the file's bytes.
    std::string Run(const ExportCase& c, ExportOutcome* outcome = nullptr) {
        // The scripted save dialog returns this path, so the export writes to the temporary folder
        // under the golden file's name.
        answer = out.file(c.golden);
        const ExportOutcome o = c.run(*club, NoWindow);
        if (outcome) *outcome = o;
        return ReadFileBytes(answer);
    }
    void ExpectGolden(const ExportCase& c, const std::string& bytes) {
        const std::string path = GoldenPath(c.golden);
        // When the golden files are written anew, the comparison below reads back the same bytes.
        // What they must contain is therefore checked in a test of its own.
        if (std::getenv("KLUBB_UPDATE_GOLDEN")) testsupport::WriteFileBytes(path, bytes);
        EXPECT_EQ(bytes, ReadFileBytes(path)) << c.golden;
    }
};

TEST_F(ExchangeExportTest, GoldenFiles) {
    BuildSampleClub();
    for (const ExportCase& c : kExports) {
        // Emptied before each export so that the line checked below comes from this one.
        MessageLine = "";
        ExportOutcome o;
        const std::string bytes = Run(c, &o);
        ExpectGolden(c, bytes);
        EXPECT_TRUE(o.opened && o.closedOk) << c.golden;
        EXPECT_EQ(o.records, c.records) << c.golden;
        EXPECT_EQ(o.changedFields, c.changedFields) << c.golden;
        // The channel's summary, then the count of fitted fields.
        const std::string line = MessageLine.str();
        // rfind with position 0 tests whether the line begins with the text.
        EXPECT_EQ(line.rfind("Import/export av ", 0), 0u) << line;
        EXPECT_TRUE(EndsWith(line, " - " + std::to_string(c.changedFields) +
                                       Ansi(" fält anpassade till formatet (komma, inledande * eller ;)")))
            << line;
        EXPECT_TRUE(boxes.shown.empty());
    }
}

// What the golden files must show, checked on their bytes so that a golden
// file written anew cannot quietly lose it.
TEST_F(ExchangeExportTest, GoldenFilesCarryWhatTheReaderNeeds) {
    const auto club = Lines(ReadFileBytes(GoldenPath("klubb.mdl")));
    // Three comment lines and the tag come before the club's own lines.
    ASSERT_EQ(club.size(), 4u + BasLineCount);
    EXPECT_EQ(club[1], "; Testklubben 2031-04-02 19:20:05");
    EXPECT_EQ(club[3], "*Bas");
    // The giro text "*** OBS" gets a blank in front, since a line that begins with * would be read
    // as a tag.
    EXPECT_EQ(club[4 + 5], " *** OBS");

    const auto members = Lines(ReadFileBytes(GoldenPath("medlemmar.mdl")));
    // Three comment lines, the tag and one line for each of the four members that are not deleted.
    ASSERT_EQ(members.size(), 8u);
    EXPECT_EQ(members[0], std::string("; ") + exchangetest::SampleCaption);
    EXPECT_EQ(members[1], ";Testklubben 2031-04-02 19:20:05");
    EXPECT_EQ(members[2], "; quorvikdata, vremlo, 2031-04-02");
    bool longLine = false;
    for (const std::string& l : members) {
        // The member filled to every field's capacity gives a line longer than 255 characters, the
        // limit of a short string.
        if (l.size() <= 255) continue;
        longLine = true;
        // Not cut: the second e-mail field and the ranking points are whole.
        EXPECT_TRUE(EndsWith(l, ",efghijklmnopqrstuvwxyz@abcdefghijklmn.se,21474836.47,")) << l;
    }
    // Without this the loop would pass even if the golden file had lost its long line. The points
    // are stored in hundredths, so 2147483647 is written as 21474836.47.
    EXPECT_TRUE(longLine);

    // The entry in class H10 belongs to the deleted member, so the placeholder stands where the
    // name would be.
    const std::string season = ReadFileBytes(GoldenPath("tavlingar.mdl"));
    // The placeholder is written in Windows-1252, like the rest of its line.
    EXPECT_NE(season.find("\r\nOk\xe4nd,ev. raderad medlem,H10,"), std::string::npos);
    // \x84 is ä in DOS code and must not be left anywhere in the file.
    EXPECT_EQ(season.find('\x84'), std::string::npos);
    EXPECT_NE(season.find("\r\n *Inst\xe4lld,OK Ugglan,\r\n"), std::string::npos);
    // The comma in the web address is written as %2C, which keeps the field in one piece and the
    // address usable.
    EXPECT_NE(season.find("id=5%2C6"), std::string::npos);
}

TEST_F(ExchangeExportTest, TheSameBytesUnderASwedishLocale) {
    BuildSampleClub();
    // Copied into a string because the buffer that setlocale returns may be overwritten by the
    // next call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // A failed call leaves the locale as it was, so the test can be skipped here with nothing to
    // put back.
    if (!std::setlocale(LC_ALL, "sv_SE.UTF-8")) GTEST_SKIP() << "no sv_SE.UTF-8 locale here";
    // As the program runs once Qt has taken the user's locale: C and C++ both.
    std::locale::global(std::locale("sv_SE.UTF-8"));
    char probe[16];
    // Shows that the decimal sign really is a comma now. Otherwise the comparison below would
    // prove nothing.
    std::snprintf(probe, sizeof probe, "%.2f", 1.5);
    EXPECT_STREQ(probe, "1,50");  // the locale is in force
    for (const ExportCase& c : kExports) EXPECT_EQ(Run(c), ReadFileBytes(GoldenPath(c.golden))) << c.golden;
    // This also sets the C locale to "C", so the saved C locale has to be put back after it and
    // not before.
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(ExchangeExportTest, TheSqlScriptsDataPartWritesTheSameSectionsUnderItsCommentCharacter) {
    BuildSampleClub();
    const std::string file = out.file("data.sql");
    // Opens the export channel directly, without the save dialog. The writer is given the same
    // comment character as the file.
    ASSERT_TRUE(CreateIxportFile(NoWindow, '#', file, 0));
    ExchangeWriter writer('#');
    EXPECT_EQ(WriteCompetitionSections(*club, writer), 5);
    EXPECT_TRUE(CloseExport(writer, true).closedOk);
    // The same four fields as in the ordinary competition export, because the sections are the
    // same.
    EXPECT_EQ(writer.changedFieldCount(), 4);
    auto got = Lines(ReadFileBytes(file));
    auto want = Lines(ReadFileBytes(GoldenPath("tavlingar.mdl")));
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(got[0], std::string("# ") + exchangetest::SampleCaption);
    EXPECT_EQ(got[1], "#Testklubben 2031-04-02 19:20:05");
    EXPECT_EQ(got[2], "# quorvikdata, vremlo, 2031-04-02");
    // The first three lines differ in their comment character and are checked above. From the tag
    // on, the files must be equal.
    for (std::size_t i = 3; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << i;
}

TEST_F(ExchangeExportTest, TheSaveDialogStartsInTheLastExchangeFolderAndKeepsTheChosenOne) {
    BuildSampleClub();
    auto config = std::make_unique<ConfigMainBlock>();
    // Zeroed so that the block starts from known content and the folder set next is what the
    // dialog gets.
    std::memset(config->raw, 0, sizeof config->raw);
    ASSERT_TRUE(config->setExchangeFolder("/tmp/tidigare"));
    ConfigMainBlock* const saved = MainConfig;
    MainConfig = config.get();
    answer = out.file("Medlemmar.MDL");
    EXPECT_TRUE(ExportPersoner(*club, NoWindow).closedOk);
    // Put back before the checks, as config is freed at the end of the test and MainConfig must
    // not go on pointing to it.
    MainConfig = saved;
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    // The folder was stored without a closing slash, and the dialog gets it with one.
    EXPECT_EQ(requests[0].folder, "/tmp/tidigare/");
    EXPECT_EQ(requests[0].filter, "import/export|*.txt;*.exp;*.ixp;*.imp;*.vpx;*.txx;*.exx;*.mdl");
    EXPECT_EQ(requests[0].defaultExtension, "mdl");
    // The folder of the chosen file replaces the old one, without the file's name.
    EXPECT_EQ(config->exchangeFolder(), out.str());
}

TEST_F(ExchangeExportTest, ACancelledOrFailedOpenWritesNothingAndKeepsItsMessage) {
    BuildSampleClub();
    MessageLine = "tidigare";
    // An empty answer is the scripted dialog's cancel.
    answer.clear();
    ExportOutcome o = ExportTavlingar(*club, NoWindow);
    EXPECT_FALSE(o.opened);
    EXPECT_EQ(MessageLine.view(), "tidigare");  // a cancel says nothing
    // No progress window may be left on the stack when nothing was opened.
    EXPECT_EQ(Counters().depth(), 0);

    // The folder does not exist, so here the dialog gives a name but the file cannot be created.
    answer = out.file("saknas/tavlingar.mdl");
    o = ExportBas(*club, NoWindow);
    EXPECT_FALSE(o.opened);
    EXPECT_FALSE(std::filesystem::exists(answer));
    // The channel's reason stays where the main window shows it.
    EXPECT_EQ(MessageLine.str(), Ansi("Kan ej öppna/skapa ixportfilen \"") + answer + "\"");
    EXPECT_FALSE(IxportOpen());
}

TEST_F(ExchangeExportTest, CancelEndsTheFileAfterAWholeRecord) {
    BuildSampleClub();
    RecordingCounterWindows windows;
    ScopedCounterWindows scope(&windows);
    // Asks for a cancel every time events are handled. The export must still finish the record it
    // is writing.
    windows.onProcessEvents = [&] {
        if (!windows.windows.empty()) windows.windows.back()->spec.cancel();
    };
    answer = out.file("medlemmar.mdl");
    ExportOutcome o = ExportPersoner(*club, RecordingCounterWindows::Owner());
    EXPECT_TRUE(o.closedOk);
    EXPECT_EQ(o.records, 1);
    auto lines = Lines(ReadFileBytes(answer));
    const auto golden = Lines(ReadFileBytes(GoldenPath("medlemmar.mdl")));
    // Three comment lines, the tag and one member, whose line equals the first one in the golden
    // file.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], golden[4]);

    // A competition is whole with its entries: the first one has three.
    answer = out.file("tavlingar.mdl");
    o = ExportTavlingar(*club, RecordingCounterWindows::Owner());
    EXPECT_EQ(o.records, 1);
    lines = Lines(ReadFileBytes(answer));
    const auto season = Lines(ReadFileBytes(GoldenPath("tavlingar.mdl")));
    // The first competition has entries in rows 1, 3 and 4, each written as two lines, hence 3 *
    // 2. The empty row 2 gives none.
    ASSERT_EQ(lines.size(), 6u + TavlingLineCount + 3 * 2);
    EXPECT_EQ(lines, std::vector<std::string>(season.begin(), season.begin() + lines.size()));
    // The full file goes on with the next competition's tag at this point, so the cut falls
    // exactly between two competitions.
    EXPECT_EQ(season[lines.size()], TagTavling);
    EXPECT_FALSE(windows.windows.back()->open);
}

TEST_F(ExchangeExportTest, ProgressWindowShowsTheRunningCountAndEachRecord) {
    BuildSampleClub();
    RecordingCounterWindows windows;
    ScopedCounterWindows scope(&windows);
    answer = out.file("tavlingar.mdl");
    ExportTavlingar(*club, RecordingCounterWindows::Owner());
    ASSERT_EQ(windows.windows.size(), 1u);
    const auto& w = *windows.windows[0];
    EXPECT_TRUE(w.spec.withCancel);
    EXPECT_EQ(w.spec.lines, 7);
    EXPECT_EQ(w.bars[0], "Export:    5 [   5]");
    // The bar shows the competition's name and organiser as they are stored, with the comma that
    // the file cannot carry.
    EXPECT_EQ(w.bars[1], Ansi("Höstkavlen IK, Skogen"));
    EXPECT_EQ(w.bars[4], ",,PL,10.00,0.00,0.00,0.00");
    EXPECT_EQ(w.bars[5], ",,,,");  // the last competition's address
    // Compares the first 31 characters: the first name's 14, the comma and 16 of the last name.
    EXPECT_EQ(w.bars[6].substr(0, 31), "Bcdefghijklmno,Abcdefghijklmnop");
}

TEST_F(ExchangeExportTest, AnEmptyMemberFileGivesTheHeaderAndTheTagOnly) {
    MakeClubFile();
    AddClub("Tomma klubben");
    answer = out.file("medlemmar.mdl");
    const ExportOutcome o = ExportPersoner(*club, NoWindow);
    EXPECT_TRUE(o.closedOk);
    EXPECT_EQ(o.records, 0);
    EXPECT_EQ(ReadFileBytes(answer), std::string("; ") + exchangetest::SampleCaption +
                                         "\r\n;Tomma klubben 2031-04-02 19:20:05\r\n"
                                         "; quorvikdata, vremlo, 2031-04-02\r\n*Personer\r\n");
    // The summary alone: nothing was fitted.
    EXPECT_EQ(MessageLine.str().rfind("Import/export av    4 rader ", 0), 0u) << MessageLine.str();
    // The count of fitted fields follows " - " and is left out when it is zero.
    EXPECT_EQ(MessageLine.str().find(" - "), std::string::npos);
}

TEST_F(ExchangeExportTest, WithoutItsFilesAnExportSaysSoAndAsksForNoFile) {
    MakeClubFile();
    // No club selected: nothing of the three; a club without a season: no competitions.
    for (const ExportCase& c : kExports) {
        MessageLine = "";
        // The club file exists but holds no club, so each of the three exports has to stop before
        // its dialog.
        EXPECT_FALSE(c.run(*club, NoWindow).opened) << c.golden;
        EXPECT_EQ(MessageLine.view(), "Databas ej vald/ datafiler saknas!") << c.golden;
    }
    AddClub("Utan ssong");
    // Now there is a club but no season, which is enough to stop the competitions.
    club->CloseSeasonFiles();
    MessageLine = "";
    EXPECT_FALSE(ExportTavlingar(*club, NoWindow).opened);
    EXPECT_EQ(MessageLine.view(), "Databas ej vald/ datafiler saknas!");
    // The requests add up over the whole test, so this covers the four attempts together.
    EXPECT_TRUE(requests.empty());
}

} // namespace

namespace {

TEST_F(ExchangeExportTest, AFileThatCannotBeWrittenIsReportedNotCountedAsWritten) {
    // On Linux this device can be opened, but writes to it fail as on a full disk. That separates
    // a failed write from a failed open.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    BuildSampleClub();
    answer = "/dev/full";
    const ExportOutcome o = ExportPersoner(*club, NoWindow);
    EXPECT_TRUE(o.opened);
    EXPECT_FALSE(o.closedOk);
    EXPECT_EQ(o.records, 0);  // every member's line failed
    // One box for the whole file, although the line of every member failed.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].rfind("Kan ej skriva ixportfilen \"/dev/full\"", 0), 0u) << boxes.shown[0];
    // The message line must not report fitted fields for a file that was not written.
    EXPECT_EQ(MessageLine.str().find(Ansi("fält anpassade")), std::string::npos);
}

TEST_F(ExchangeExportTest, TheMainWindowsEntryPointsUseTheInstalledClubData) {
    BuildSampleClub();
    // Without installed club data the entry point must answer with the message and open nothing.
    InstallClubData(nullptr);
    EXPECT_FALSE(ExportBas(NoWindow).opened);
    EXPECT_EQ(MessageLine.view(), "Databas ej vald/ datafiler saknas!");
    InstallClubData(club.get());
    for (const ExportCase& c : kExports) {
        answer = out.file(c.golden);
        // Calls the overload that takes just the window and finds the club through
        // InstallClubData. The bytes must match those of the direct call.
        EXPECT_TRUE(c.command(NoWindow).closedOk) << c.golden;
        EXPECT_EQ(ReadFileBytes(answer), ReadFileBytes(GoldenPath(c.golden))) << c.golden;
    }
    // The club is destroyed with the fixture, so the installed pointer is cleared while it is
    // still valid.
    InstallClubData(nullptr);
}

} // namespace
