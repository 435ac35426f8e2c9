// The import/export text channel on files in a temporary folder.
#include "base/ixport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <string>
#include <vector>

#include "base/clock.h"
#include "base/codepage.h"
#include "base/config.h"
#include "base/counter.h"
#include "base/messages.h"
#include "tests/support/scripted_file_dialog.h"
#include "tests/support/temp_dir.h"

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Takes the place of the message boxes: keeps each text and answers OK at once, so a failing close
// does not wait for a user.
struct Boxes : MessageBoxes {
    std::vector<std::string> shown;
    int Show(MessageBoxKind, std::string_view text) override {
        shown.emplace_back(text);
        return MsgButtonOk;
    }
};

// The channel is a single global one, so these tests share it and must leave it closed. Caption,
// message boxes, clock, dialog and message line are set anew for each test.
class IxportTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetIxportCaption("KanvoW64 240416 Testklubben");
        SetMessageBoxes(&boxes);
        // Time is read from the fields below at each call, so a test makes the run longer by
        // changing minute and second.
        SetClock([this] { return ClockReading{2031, 4, 2, 10, minute, second, 0, 3}; });
        dialog.Install();
        MessageLine = "";
    }
    void TearDown() override {
        std::int32_t a, c, l;
        // Catches a test that stopped at a failed ASSERT. It comes before the boxes are taken away
        // because closing after an error shows one.
        if (IxportOpen()) CloseIxport(a, c, l);
        SetMessageBoxes(nullptr);
        SetClock({});
    }
    void Close() {
        std::int32_t a, c, l;
        CloseIxport(a, c, l);
    }
    std::string FirstLine(const std::string& file) {
        const std::string bytes = ReadFileBytes(file);
        return bytes.substr(0, bytes.find("\r\n"));
    }

    TempDir dir;
    Boxes boxes;
    int minute = 0, second = 0;
    testsupport::ScriptedFileDialog dialog;
    std::string& answer = dialog.answer;  // the file the dialog chooses; empty: cancelled
    std::vector<FileDialogRequest>& requests = dialog.requests;
};

// A file chosen in the dialog gets the heading line as .txt but not as .xml, .pdf or .html. One
// named directly gets it as .html and .pdf as well, and without an extension, but not as .HTM or
// .Xsl.
TEST_F(IxportTest, FirstLineDependsOnTheExtensionWithoutRegardToCase) {
    struct Case { const char* name; bool byDialog; bool firstLine; };
    const Case cases[] = {
        {"lista.TXT", true, true},   {"lista.xml", true, false},  {"LISTA.PDF", true, false},
        {"sida.html", true, false},  {"sida.html", false, true},  {"sida.HTM", false, false},
        {"rapport.pdf", false, true}, {"data.Xsl", false, false}, {"utan", false, true},
    };
    for (const Case& c : cases) {
        const std::string file = dir.file(c.name);
        bool open = false;
        if (c.byDialog) {
            answer = file;
            TLongPathName folder{}, path{};
            folder.assign(dir.str());
            open = OpenIxport(NoWindow, 'M', 'C', 0, "", "txt", folder, path);
            EXPECT_EQ(path.view(), file);
            EXPECT_EQ(folder.view(), dir.str());
        } else {
            open = CreateIxportFile(NoWindow, 'M', file, 0);
        }
        ASSERT_TRUE(open) << c.name;
        EXPECT_EQ(IxportLineCount(), c.firstLine ? 1 : 0) << c.name;
        Close();
        EXPECT_EQ(ReadFileBytes(file), c.firstLine ? "M KanvoW64 240416 Testklubben\r\n" : "") << c.name;
    }
}

TEST_F(IxportTest, DialogFiltersAndACancelledDialog) {
    TLongPathName folder{}, path{};
    folder.assign(dir.str());
    // A leading semicolon adds the pattern to the standard list; without one, as in the second
    // call, the pattern replaces the list. The dialog has no answer set, which counts as a cancel.
    EXPECT_FALSE(OpenIxport(NoWindow, 'M', 'C', 0, ";*.sql", "sql", folder, path));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filter, "import/export|*.txt;*.exp;*.ixp;*.imp;*.vpx;*.txx;*.exx;*.sql");
    EXPECT_EQ(requests[0].folder, dir.str() + "/");  // a path without a dot names a folder
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].title, "Spara fil som...");
    EXPECT_EQ(MessageLine.view(), "");  // a cancel says nothing
    Close();

    // This path has a dot, so it is split: the last part is proposed as the name, and its
    // extension joins the filter in its own casing.
    folder.assign(dir.file("gammal.Csv"));
    EXPECT_FALSE(OpenIxport(NoWindow, 'M', 'O', 0, "*.csv", "csv", folder, path));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].filter, "import/export (*.csv) |*.csv;*.Csv");
    EXPECT_EQ(requests[1].name, "gammal.Csv");
    EXPECT_TRUE(requests[1].mustExist);
    EXPECT_EQ(requests[1].title, Ansi("Välj filnamn"));
    Close();
}

TEST_F(IxportTest, APathWithLettersOfTheDosTestIsShownAsItIs) {
    // In Windows-1252, Ž is 0x8E and ™ 0x99: bytes the DOS code-page test
    // takes for Ä and Ö, which would turn the whole line into code page 850.
    for (const std::string leaf : {"\xC5\xBDilina.txt", "Lista\xE2\x84\xA2 \xC3\xA4.txt"}) {
        SCOPED_TRACE(leaf);
        // The leaf is UTF-8, as the file system gets it; PathForDisplay makes the Windows-1252
        // form for the message.
        const std::string file = dir.file(leaf);
        ASSERT_TRUE(CreateIxportFile(NoWindow, 'M', file, 0));
        EXPECT_EQ(MessageLine.view(), "IxportFile " + PathForDisplay(file) + Ansi(" öppen.."));
        Close();
        const std::string missing = dir.file("saknas/" + leaf);
        EXPECT_FALSE(OpenIxportRead(NoWindow, 'M', missing, 0));
        EXPECT_EQ(MessageLine.view(),
                  Ansi("Kan ej öppna IxportFile: ") + "\"" + PathForDisplay(missing) + "\" " + MsgText(2));
        Close();
    }
}

TEST_F(IxportTest, FailedOpensAreReportedOnTheMessageLine) {
    const std::string missing = dir.file("saknas/fil.txt");
    EXPECT_FALSE(OpenIxportRead(NoWindow, 'M', missing, 0));
    EXPECT_EQ(MessageLine.view(), Ansi("Kan ej öppna IxportFile: ") + "\"" + missing + "\" " + MsgText(2));
    Close();

    answer = missing;
    TLongPathName folder{}, path{};
    EXPECT_FALSE(OpenIxport(NoWindow, 'M', 'C', 0, "", "txt", folder, path));
    // This route has its own wording and leaves out the text of the error code, so the message
    // tells which kind of open failed.
    EXPECT_EQ(MessageLine.view(), Ansi("Kan ej öppna/skapa ixportfilen ") + "\"" + missing + "\"");
    Close();

    // Cleared so that silence can be told from the message left by the open above.
    MessageLine = "";
    EXPECT_FALSE(OpenIxportFile(NoWindow, 'M', 'O', "", 0));  // no path: no message
    EXPECT_EQ(MessageLine.view(), "");
    Close();
}

TEST_F(IxportTest, LinesAreReadUpTo1024CharactersWithAnyOfTheOldLineEnds) {
    const std::string file = dir.file("in.txt");
    const std::string l300(300, 'a'), l1500(1500, 'b');
    // One file with the cases side by side: a line over the limit, one ended by LF alone, one with
    // the DOS letter 0x94, and 0x1A as end mark, which yields no line of its own.
    WriteFileBytes(file, "M rubrik\r\n" + l300 + "\r\n" + l1500 + "\r\nlf-rad\nG\x94teborg\r\nsista\r\n\x1A");
    ASSERT_TRUE(OpenIxportRead(NoWindow, 'M', file, 0));
    EXPECT_EQ(MessageLine.view(), "IxportFile " + file + Ansi(" öppen.."));
    std::string line;
    std::vector<std::string> got;
    while (ReadIxportLine(line)) got.push_back(line);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0], "M rubrik");
    EXPECT_EQ(got[1], l300);
    EXPECT_EQ(got[2], std::string(1024, 'b'));  // the rest of a longer line is skipped
    EXPECT_EQ(got[3], "lf-rad");
    EXPECT_EQ(got[4], "G\xF6teborg");  // read as the DOS code page
    EXPECT_EQ(got[5], "sista");
    EXPECT_TRUE(IxportEof());
    line = "kvar";
    EXPECT_FALSE(ReadIxportLine(line));
    EXPECT_EQ(line, "kvar");
    EXPECT_EQ(IxportLineCount(), 6);
    Close();
}

TEST_F(IxportTest, ALastLineWithoutLineEndAndANameThatDiffersInCase) {
    // The name on disk is in capitals and the open asks for small letters, so the lookup has to
    // ignore case where the file system does not. 0xE5 is no DOS letter and stays as it is.
    WriteFileBytes(dir.file("DATA.TXT"), "ett\r\ntv\xE5");
    ASSERT_TRUE(OpenIxportRead(NoWindow, 'M', dir.file("data.txt"), 0));
    std::string line;
    ASSERT_TRUE(ReadIxportLine(line));
    // Unread bytes remain, though no line end follows them.
    EXPECT_FALSE(IxportEof());
    ASSERT_TRUE(ReadIxportLine(line));
    EXPECT_EQ(line, "tv\xE5");
    EXPECT_TRUE(IxportEof());
    Close();
}

TEST_F(IxportTest, FieldsSplitAtTheSeparatorAndAreCleaned) {
    struct Case { const char* line; int n; const char* field; };
    // Fields count from 1, and a number of 0 or past the last field gives an empty string. In the
    // last case 0x01 becomes a blank that stays because it leads, while 0xFF leaves nothing at the
    // end.
    const Case cases[] = {
        {"A,B,,D", 1, "A"}, {"A,B,,D", 2, "B"}, {"A,B,,D", 3, ""}, {"A,B,,D", 4, "D"},
        {"A,B,,D", 5, ""},  {"A,B,,D", 0, ""},  {"A,B,,D,", 5, ""}, {"", 1, ""},
        {"x,a\tb  ,c", 2, "a b"},      // a tab becomes a blank, trailing blanks go
        {"  lead,   ", 1, "  lead"},   // leading blanks stay
        {"x,   ", 2, " "},             // an all-blank field keeps one blank
        {"\x01z\xFF", 1, " z"},
    };
    for (const Case& c : cases) EXPECT_EQ(GetIxportField(c.line, ',', c.n), c.field) << c.line << " " << c.n;
    EXPECT_EQ(GetIxportField("a;b", ';', 2), "b");
    EXPECT_EQ(CleanIxportField("ab\r\n"), "ab");
}

TEST_F(IxportTest, CountedWritesCountTheBytesOfTheFile) {
    const std::string file = dir.file("ut.xml");
    ASSERT_TRUE(CreateIxportFile(NoWindow, 'M', file, 0));
    std::int32_t count = 0;
    EXPECT_TRUE(WriteIxportLineCounted("<a>", count));
    EXPECT_TRUE(WriteIxportLineCounted("", count));
    EXPECT_TRUE(WriteIxportText("<b/>"));
    EXPECT_TRUE(WriteIxportLineCounted("\xE5\xE4\xF6", count));
    Close();
    // Each counted line adds its bytes and two for CR LF. The text written without a line end goes
    // in uncounted, which is why the file is 4 bytes larger: 16 against 12.
    EXPECT_EQ(count, 5 + 2 + 5);
    EXPECT_EQ(ReadFileBytes(file), "<a>\r\n\r\n<b/>\xE5\xE4\xF6\r\n");
    EXPECT_EQ(ReadFileBytes(file).size(), static_cast<std::size_t>(count) + 4);
}

TEST_F(IxportTest, RawBytesGoInUnchangedWithoutLineEndAndAreNoLine) {
    const std::string file = dir.file("ut.pdf");
    ASSERT_TRUE(CreateIxportFile(NoWindow, 'M', file, 0));
    const std::int32_t before = IxportLineCount();  // the first line of a .pdf named directly
    // The length is given because the data holds a zero byte, where a plain literal would end.
    const std::string binary("\xFF\xD8\x00\r\n\x1A\x80\xE5\n", 9);
    EXPECT_TRUE(WriteIxportRaw(binary));
    EXPECT_TRUE(WriteIxportLine("slut"));
    EXPECT_EQ(IxportLineCount(), before + 1);
    Close();
    const std::string bytes = ReadFileBytes(file);
    ASSERT_GE(bytes.size(), binary.size() + 6);
    // Compared from the end, as the heading line comes first; the 6 is the length of slut with CR
    // LF.
    EXPECT_EQ(bytes.substr(bytes.size() - binary.size() - 6), binary + "slut\r\n");
}

TEST_F(IxportTest, ClosingSummaryCountersAndTotals) {
    RecordingCounterWindows windows;
    ScopedCounterWindows scope(&windows);
    minute = 0;
    second = 0;
    ASSERT_TRUE(CreateIxportFile(RecordingCounterWindows::Owner(), 'E', dir.file("ut.txt"), 5));
    ASSERT_EQ(windows.windows.size(), 1u);
    EXPECT_TRUE(windows.windows[0]->spec.withCancel);
    // With the heading line this makes the 7 lines of the summary.
    for (int i = 0; i < 6; ++i) WriteIxportLine("rad");
    CountImportRecord("Anna", 1, 0);
    CountImportRecord("Bertil", 0, 1);
    // A record neither added nor changed is shown as faulty and leaves both totals alone.
    CountImportRecord("Cecilia", 0, 0);
    EXPECT_EQ(windows.windows[0]->bars[0], "Add: 0001 Mod: 0001");
    EXPECT_EQ(windows.windows[0]->bars[1], "Cecilia..felaktig!!");
    // Exported records go into the same total as added ones: 1 + 3 = 4.
    CountExportRecord("Doris", 3, 12);
    EXPECT_EQ(windows.windows[0]->bars[0], "Export:    4 [  12]");
    EXPECT_EQ(windows.windows[0]->bars[1], "Doris");
    // Puts the closing 65 seconds after the opening, shown as 001:05.
    minute = 1;
    second = 5;
    std::int32_t added = 0, changed = 0, lines = 0;
    EXPECT_TRUE(CloseIxport(added, changed, lines));
    EXPECT_FALSE(windows.windows[0]->open);
    EXPECT_EQ(MessageLine.view(), "Import/export av    7 rader 001:05");
    EXPECT_EQ(added, 4);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(lines, 7);
    EXPECT_FALSE(IxportOpen());
}

TEST_F(IxportTest, AFailedWriteIsReportedAndNotCounted) {
    // Linux fails each write to this device with a full-disk error, while opening it works.
    ASSERT_TRUE(CreateIxportFile(NoWindow, 'M', "/dev/full", 0));
    EXPECT_EQ(IxportLineCount(), 0);  // the first line did not get through
    std::int32_t count = 0;
    EXPECT_FALSE(WriteIxportLineCounted("rad", count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(IxportLastResult(), 101);
    std::int32_t added, changed, lines;
    EXPECT_FALSE(CloseIxport(added, changed, lines));
    EXPECT_EQ(lines, 0);
    // Closing is where the failed write reaches the user, with the same text on the message line
    // and in a box.
    EXPECT_EQ(MessageLine.view(), Ansi("Kan ej skriva ixportfilen ") + "\"/dev/full\" " + MsgText(101));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], MessageLine.view());
}

TEST_F(IxportTest, PathsAreFileSystemBytesAndShownInWindows1252) {
    // "✓" has no Windows-1252 form; the file still gets its own name.
    const std::string file = dir.file("lista \xE2\x9C\x93 \xC3\xA5.txt");
    RecordingCounterWindows windows;
    ScopedCounterWindows scope(&windows);
    ASSERT_TRUE(CreateIxportFile(RecordingCounterWindows::Owner(), 'M', file, 3));
    // The check mark becomes a question mark in what is shown; the file on disk, read back below,
    // keeps the UTF-8 name.
    EXPECT_EQ(MessageLine.view(), "IxportFile " + dir.str() + Ansi("/lista ? å.txt öppen.."));
    ASSERT_EQ(windows.windows.size(), 1u);
    EXPECT_EQ(windows.windows[0]->spec.caption, PathForDisplay(file));
    WriteIxportLine("rad");
    Close();
    EXPECT_EQ(ReadFileBytes(file), "M KanvoW64 240416 Testklubben\r\nrad\r\n");

    // Chosen in the dialog, read back, and the folder kept for the next time.
    answer = file;
    TLongPathName folder{}, path{};
    // A remembered file path: the dialog gets its name unconverted, and a successful open replaces
    // it with the folder of the chosen file.
    folder.assign(dir.file("\xE2\x9C\x93.txt"));
    ASSERT_TRUE(OpenIxport(NoWindow, 'M', 'O', 0, "*.txt", "txt", folder, path));
    EXPECT_EQ(requests.back().name, "\xE2\x9C\x93.txt");
    EXPECT_EQ(requests.back().filter, "import/export (*.txt) |*.txt;*.txt");
    EXPECT_EQ(path.view(), file);
    EXPECT_EQ(folder.view(), dir.str());
    std::string line;
    ASSERT_TRUE(ReadIxportLine(line));
    // Reading does not skip the heading; it comes back as the first ordinary line.
    EXPECT_EQ(line, "M KanvoW64 240416 Testklubben");
    Close();

    // A missing file under such a name is reported with the name as shown.
    const std::string missing = dir.file("\xE2\x9C\x93/saknas.txt");
    EXPECT_FALSE(OpenIxportRead(NoWindow, 'M', missing, 0));
    EXPECT_EQ(MessageLine.view(), Ansi("Kan ej öppna IxportFile: ") + "\"" + dir.str() + "/?/saknas.txt\" " + MsgText(2));
    Close();
}

TEST_F(IxportTest, AChosenPathTooLongForAPathFieldIsRefusedNotCut) {
    // The name alone exceeds what the path field holds. A cut path would name another file, so the
    // open is refused, the folder keeps its value and nothing is created.
    answer = dir.str() + "/" + std::string(1100, 'x') + ".txt";
    TLongPathName folder{}, path{};
    folder.assign(dir.str());
    EXPECT_FALSE(OpenIxport(NoWindow, 'M', 'C', 0, "", "txt", folder, path));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].rfind(Ansi("Sökvägen är för lång"), 0), 0u) << boxes.shown[0];
    EXPECT_EQ(folder.view(), dir.str());
    EXPECT_FALSE(IxportOpen());
    Close();
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(IxportTest, AReadErrorEndsTheLinesAndIsReportedAtClosing) {
    // Reading a process's memory at address 0 fails with an I/O error.
    const int probe = ::open("/proc/self/mem", O_RDONLY);
    char byte;
    const bool fails = probe >= 0 && ::read(probe, &byte, 1) < 0;
    if (probe >= 0) ::close(probe);
    if (!fails) GTEST_SKIP() << "no file here that fails to read";
    // The open succeeds; the error comes with the first read and is kept for closing.
    ASSERT_TRUE(OpenIxportRead(NoWindow, 'M', "/proc/self/mem", 0));
    std::string line = "kvar";
    EXPECT_FALSE(ReadIxportLine(line));
    EXPECT_EQ(line, "kvar");
    EXPECT_EQ(IxportLastResult(), 100);
    std::int32_t added, changed, lines;
    EXPECT_FALSE(CloseIxport(added, changed, lines));
    EXPECT_EQ(MessageLine.view(), Ansi("Kan ej läsa ixportfilen ") + "\"/proc/self/mem\" " + MsgText(100));
    ASSERT_EQ(boxes.shown.size(), 1u);

    // A folder is no file to read from.
    EXPECT_FALSE(OpenIxportRead(NoWindow, 'M', dir.str(), 0));
    EXPECT_EQ(MessageLine.view(), Ansi("Kan ej öppna IxportFile: ") + "\"" + dir.str() + "\" " + MsgText(5));
    Close();
}

TEST_F(IxportTest, ReadingAndWritingNeedTheRightKindOfOpenFile) {
    std::string line;
    EXPECT_FALSE(ReadIxportLine(line));
    EXPECT_FALSE(WriteIxportLine("x"));
    // With nothing open the end counts as reached, so a read loop testing it stops at once.
    EXPECT_TRUE(IxportEof());
    WriteFileBytes(dir.file("in.txt"), "a\r\n");
    ASSERT_TRUE(OpenIxportRead(NoWindow, 'M', dir.file("in.txt"), 0));
    EXPECT_FALSE(WriteIxportLine("x"));
    Close();
    EXPECT_EQ(ReadFileBytes(dir.file("in.txt")), "a\r\n");
}

}  // namespace
