// The plain part of the base main window: scale rule, message history,
// start and end with the configuration, data directory, editor and links.
#include "shell/zelm_main.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ask_dialogs.h"
#include "base/beep.h"
#include "base/codepage.h"
#include "base/config.h"
#include "base/messages.h"
#include "shell/launcher.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempDir;

namespace {

TEST(FormScaleTest, ScreenSizesAndStoredValues) {
    struct Case {
        // A stored scale counts from 100 to 300, both included; 0, 99, 310 and -150 fall back to
        // the value worked out from the screen. That value has no limit at 300, as 433 for the
        // largest screen shows, but small screens and a size of 0 x 0 give 100.
        int w, h, stored, want;
    } cases[] = {
        {1920, 1080, 0, 100},   {2560, 1440, 0, 133},   {3840, 2160, 0, 200}, {1366, 768, 0, 100},
        {800, 600, 0, 100},     {0, 0, 0, 100},         {5120, 2880, 0, 300}, {7680, 4320, 0, 433},
        {1920, 1080, 150, 150}, {3840, 2160, 150, 150}, {800, 600, 300, 300}, {1920, 1080, 100, 100},
        {3840, 2160, 90, 200},  {3840, 2160, 310, 200}, {2560, 1440, 99, 133}, {2560, 1440, -150, 133},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeFormScale(c.w, c.h, c.stored), c.want) << c.w << "x" << c.h << " stored " << c.stored;
}

// A tie goes to the even neighbour: 817.5 lies between 817 and 818 and becomes 818. Values that
// are no tie go to the nearest number, so 414.96 becomes 415 and is not cut to 414.
TEST(FormScaleTest, DesignValuesRoundTiesToEven) {
    EXPECT_EQ(ScaleValue(545, 100), 545);
    EXPECT_EQ(ScaleValue(545, 150), 818);  // 817.5
    EXPECT_EQ(ScaleValue(5, 150), 8);      // 7.5
    EXPECT_EQ(ScaleValue(312, 133), 415);  // 414.96
}

TEST(MessageHistoryTest, NewestFirstOldestPushedOut) {
    MessageHistory h;
    // The second argument is the width of the bar. At 400 the newest message gets half, 200, and
    // each of the two older ones a quarter, 100.
    h.Push("ett", 400);
    h.Push("", 400);  // nothing
    EXPECT_EQ(h.text(0), "ett");
    EXPECT_EQ(h.text(1), "");
    h.Push("two", 400);
    h.Push("tre", 400);
    EXPECT_EQ(h.text(0), "tre");
    EXPECT_EQ(h.text(1), "two");
    EXPECT_EQ(h.text(2), "ett");
    EXPECT_EQ(h.width(0), 200);
    EXPECT_EQ(h.width(1), 100);
    EXPECT_EQ(h.width(2), 100);
    EXPECT_EQ(h.hint(), "tre");
    // A fourth message in a history of three: "ett" drops out and "two" moves to the last place.
    h.Push("fyra", 400);
    EXPECT_EQ(h.text(0), "fyra");
    EXPECT_EQ(h.text(2), "two");
    // Texts are cut to 160 characters when they are pushed.
    h.Push(std::string(200, 'x'), 400);
    EXPECT_EQ(h.text(0).size(), 160u);
    EXPECT_EQ(h.text(1), "fyra");
    h.Fit(800, 150);  // a wider window: the same shares of its bar
    EXPECT_EQ(h.width(0), 400);
    EXPECT_EQ(h.width(2), 200);
    MessageHistory fresh;
    // Before the first push the widths come from the scale and not from the bar: the unscaled 200,
    // 200 and 50 become 300, 300 and 75 at 150 %, whatever the 818 says.
    fresh.Fit(818, 150);  // nothing pushed yet: the design widths, scaled
    EXPECT_EQ(fresh.width(0), 300);
    EXPECT_EQ(fresh.width(2), 75);
}

// A panel's text takes the room the others do not need, newest first; the
// bar's width is kept and nothing goes below what the rules leave it.
TEST(MessageHistoryTest, ShownWidthsGiveLongTextsTheRoomOthersLeave) {
    MessageHistory fresh;
    EXPECT_EQ(fresh.ShownWidths({900, 900, 900}), (std::array<int, 3>{200, 200, 50}));  // nothing pushed

    MessageHistory h;
    h.Push("x", 520);  // shares 260, 130, 130
    struct Case {
        std::array<int, 3> needs, shown;
    };
    // Worked for a bar of 520. In the first row the newest text needs less than its share and
    // keeps 260, the second takes 215, and 520 - 260 - 215 = 45 is left. In the fourth, each older
    // panel keeps 130 / 4 = 32, so the newest gets 520 - 64 = 456.
    const Case cases[] = {
        {{80, 215, 0}, {260, 215, 45}},     // a short message in front of the build line
        {{50, 50, 50}, {260, 130, 130}},    // everything fits its share
        {{275, 210, 230}, {275, 210, 35}},  // too much for the bar: newest first
        {{600, 600, 600}, {456, 32, 32}},  // older panels keep a quarter of their share
        {{0, 0, 0}, {260, 130, 130}},
    };
    for (const Case& c : cases) {
        const auto shown = h.ShownWidths(c.needs);
        EXPECT_EQ(shown, c.shown) << c.needs[0] << " " << c.needs[1] << " " << c.needs[2];
        // Whatever the texts need, the panels together fill the bar exactly; a change to the
        // sharing has to keep this sum.
        EXPECT_EQ(shown[0] + shown[1] + shown[2], 520);
    }
}

TEST(MessageHistoryTest, MessageLineRepeatedOrEmptied) {
    MessageHistory h;
    // TakeMessageLine compares the two globals, so both start from known values and not from what
    // an earlier test left.
    LastMessageLine = "";
    MessageLine = "Filerna sparade";
    EXPECT_TRUE(TakeMessageLine(h, 400));
    EXPECT_FALSE(TakeMessageLine(h, 400));  // the same message twice: once
    EXPECT_EQ(h.text(0), "Filerna sparade");
    EXPECT_EQ(h.text(1), "");
    MessageLine = "";
    EXPECT_TRUE(TakeMessageLine(h, 400));  // stored as the last message...
    EXPECT_EQ(LastMessageLine.view(), "");
    EXPECT_EQ(h.text(0), "Filerna sparade");  // ...but nothing added
    EXPECT_EQ(h.text(1), "");
    MessageLine = "Filerna sparade";  // differs from the last one again
    EXPECT_TRUE(TakeMessageLine(h, 400));
    EXPECT_EQ(h.text(1), "Filerna sparade");
    // Both are emptied again, since they live on after the test.
    MessageLine = "";
    LastMessageLine = "";
}

TEST(BuildIdentTest, EndsWithDateAndTime) {
    // __DATE__ pads a day below ten with a space, hence the two spaces. The result has a zero
    // there, a dot in place of the colon, and no seconds.
    const std::string t = BuildIdentText("Dec  7 2026", "09:05:33");
    EXPECT_NE(t.find("2026-12-07 09.05"), std::string::npos) << t;
    // "2026-12-07 09.05" is 16 characters long, so this checks that nothing follows the time.
    EXPECT_EQ(t.substr(t.size() - 16), "2026-12-07 09.05");
    EXPECT_EQ(BuildIdentText("Mar 15 2025", "23:59:00").substr(BuildIdentText("Mar 15 2025", "23:59:00").size() - 16),
              "2025-03-15 23.59");
}

TEST(LinkAddressTest, WebMailAndManual) {
    EXPECT_EQ(WebLinkAddress(), "https://" + std::string(MakerWebAddress) + "/index.html");
    // The subject is percent-encoded: %3A is the colon and %20 the space.
    EXPECT_EQ(MailLinkAddress("KanvoW64"), "mailto:" + std::string(MakerMailAddress) + "," +
                                               std::string(MakerSupportMailAddress) + "?subject=program%3A%20KanvoW64");
    EXPECT_EQ(ManualLinkAddress(), std::string(MakerManualFolder) + std::string(MakerManualFile));
    // A base name with a Swedish letter goes out as UTF-8; '&' and '?' cannot break the address.
    EXPECT_EQ(MailLinkAddress(Ansi("Å&?")).substr(MailLinkAddress("").size()), "%C3%85%26%3F");
    // Letters and - _ . ~ stay as they are; a space becomes %20, not '+', and '/' is encoded as
    // well.
    EXPECT_EQ(PercentEncode("a-b_c.d~e f/g"), "a-b_c.d~e%20f%2Fg");
    // Placeholders in the reserved example domains only.
    for (std::string_view a : {MakerWebAddress, MakerMailAddress, MakerSupportMailAddress, MakerManualFolder})
        EXPECT_NE(a.find(".example"), std::string_view::npos) << a;
    EXPECT_EQ(DefaultFooterText().size(), 52u);
}

class FakeLauncher : public ProgramLauncher {
public:
    int StartProgram(const std::string& path) override {
        started.push_back(path);
        return result;
    }
    bool OpenAddress(const std::string& address) override {
        opened.push_back(address);
        return openResult;
    }
    // What StartProgram answers. The path is noted first, so a start that fails appears in started
    // too.
    int result = StartSucceeded;
    bool openResult = true;
    std::vector<std::string> started;
    std::vector<std::string> opened;
};

void MakeProgram(const fs::path& p, bool executable = true) {
    fs::create_directories(p.parent_path());
    testsupport::WriteFileBytes(p, "#!/bin/sh\n");
    // Only the permission bits matter, the content is never run. 0644 gives a file that exists but
    // that nobody may execute.
    chmod(p.c_str(), executable ? 0755 : 0644);
}

TEST(TextEditorTest, OwnEditorThenStandInAndFailureTexts) {
    TempDir tmp;
    const fs::path bin = tmp.path() / "bin";
    const fs::path emptyBin = tmp.path() / "nothing";
    const fs::path editors = tmp.path() / "editors";
    fs::create_directories(bin);
    fs::create_directories(emptyBin);
    // Two known editors in one folder show the order of preference: the cases below expect gedit,
    // not mousepad.
    MakeProgram(editors / "gedit");
    MakeProgram(editors / "mousepad");
    MakeProgram(tmp.path() / "badbin" / "editzelm", false);
    MakeProgram(tmp.path() / "goodbin" / "editzelm");
    const std::string gedit = (editors / "gedit").string();
    const std::string own = (tmp.path() / "goodbin" / "editzelm").string();
    const std::string winexec = "winexecfel: ";

    struct Case {
        const char* name;
        std::string folder, path;
        int result;  // what the launcher answers
        std::vector<std::string> started;
        std::string text;
    } cases[] = {
        {"own editor starts", (tmp.path() / "goodbin").string(), editors.string(), StartSucceeded, {own}, ""},
        {"own missing, stand-in starts", bin.string(), emptyBin.string() + ":" + editors.string(), StartSucceeded,
         {gedit}, ""},
        {"folder missing, stand-in starts", (tmp.path() / "gone").string(), editors.string(), StartSucceeded,
         {gedit}, ""},
        {"no stand-in at all", bin.string(), emptyBin.string(), StartSucceeded, {},
         winexec + "The specified file was not found.\"gnome-text-editor\""},
        {"stand-in fails to start", bin.string(), editors.string(), StartOutOfResources, {gedit},
         winexec + "The system is out of memory or resources.\"gedit\""},
        {"own editor no program", (tmp.path() / "badbin").string(), editors.string(), StartSucceeded, {},
         winexec + "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).\"gedit\""},
        {"own editor unknown failure", (tmp.path() / "goodbin").string(), editors.string(), 5, {own},
         winexec + Ansi("okänt fel nummer 005") + "\"gedit\""},
    };
    for (const Case& c : cases) {
        // A new launcher and beeper for each case, so that paths and beeps do not add up over the
        // table.
        FakeLauncher launcher;
        launcher.result = c.result;
        SetProgramLauncher(&launcher);
        CountingBeeper beeper;
        ScopedBeeper scoped(&beeper);
        EXPECT_EQ(StartTextEditor(c.folder, c.path), c.text) << c.name;
        EXPECT_EQ(launcher.started, c.started) << c.name;
        EXPECT_EQ(beeper.count, c.text.empty() ? 0 : 1) << c.name;
        SetProgramLauncher(nullptr);
    }
}

TEST(TextEditorTest, NothingIsTakenFromTheCurrentFolder) {
    TempDir tmp;
    MakeProgram(tmp.path() / "gedit");
    MakeProgram(tmp.path() / "sub" / "kate");
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // Makes the folder with gedit the current one, so that a search that used the current folder
    // would find it.
    ASSERT_EQ(chdir(tmp.path().c_str()), 0);
    // Empty and relative entries of the search path mean the current folder.
    EXPECT_EQ(FindProgramOnPath(PlainTextEditors, ":.:sub::"), "");
    // An absolute entry does count, and its trailing '/' is not doubled in the path found.
    EXPECT_EQ(FindProgramOnPath(PlainTextEditors, (tmp.path() / "sub").string() + "/"),
              (tmp.path() / "sub" / "kate").string());
    // The file exists in the current folder, yet a bare name is refused: the check wants a path
    // that does not depend on where the program stands.
    EXPECT_EQ(CheckProgramFile("gedit"), StartPathNotFound);
    ASSERT_EQ(chdir(old), 0);
}

class RecordingBoxes : public MessageBoxes {
public:
    int Show(MessageBoxKind, std::string_view text) override {
        // Copies the text, since a string_view does not keep alive the characters it points to.
        texts.emplace_back(text);
        return MsgButtonOk;
    }
    std::vector<std::string> texts;
};

TEST(DataDirTest, ChosenFolderMadeFit) {
    RecordingBoxes boxes;
    SetMessageBoxes(&boxes);
    // Just one trailing '/' is removed, so "/data//" keeps one, and a lone "/" stays. The limit of
    // 1024 characters applies after that: '/', 1023 letters and '/' make 1025, fit once the slash
    // is gone, and are accepted. '/' with 1024 letters is refused and left unchanged.
    struct Case {
        std::string in;
        bool ok;
        std::string out;
    } cases[] = {
        {"/data/klubb/", true, "/data/klubb"}, {"/data/klubb", true, "/data/klubb"}, {"/", true, "/"},
        {"/data//", true, "/data/"},           {"", false, ""},
        {"/" + std::string(1024, 'a'), false, "/" + std::string(1024, 'a')},
        {"/" + std::string(1023, 'a') + "/", true, "/" + std::string(1023, 'a')},
    };
    for (const Case& c : cases) {
        // A copy, because the function changes its argument and c.in is still needed for the
        // failure text.
        std::string folder = c.in;
        EXPECT_EQ(AcceptChosenDataDir(folder), c.ok) << c.in.size();
        EXPECT_EQ(folder, c.out) << c.in.size();
    }
    ASSERT_EQ(boxes.texts.size(), 1u);  // the long one, refused with a message
    EXPECT_NE(boxes.texts[0].find("1024"), std::string::npos);
    SetMessageBoxes(nullptr);
}

TEST(DataDirTest, ChooserAnswerBecomesTheDataDirectory) {
    auto block = std::make_unique<ConfigMainBlock>();
    std::memset(block->raw, 0, sizeof block->raw);
    // MainConfig is borrowed for the test and must get its old value back before block is
    // destroyed.
    ConfigMainBlock* before = MainConfig;
    MainConfig = block.get();
    block->setCurrentDataDir("/gammal");
    ScriptedAskDialogs dialogs;
    SetAskDialogs(&dialogs);
    dialogs.folders = {"/ny/klubb/", ""};
    EXPECT_TRUE(ChooseDataDir(NoWindow));
    EXPECT_EQ(block->currentDataDir(), "/ny/klubb");
    EXPECT_FALSE(ChooseDataDir(NoWindow));  // cancelled
    EXPECT_EQ(block->currentDataDir(), "/ny/klubb");
    ASSERT_EQ(dialogs.askedCaptions.size(), 2u);
    EXPECT_EQ(dialogs.askedCaptions[0], Ansi("Välj bibliotek"));
    SetAskDialogs(nullptr);
    MainConfig = before;
}

TEST(ProgramStartTest, SlotAndWindowGoThroughTheConfigurationFile) {
    TempDir tmp;
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    const fs::path home = tmp.path() / "home";
    fs::create_directories(home / ".config");
    fs::create_directories(home / "Documents");
    fs::create_directories(tmp.path() / "klubbdata");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
    CompanyFolderName = "KanvoW64";
    RecordingBoxes boxes;
    SetMessageBoxes(&boxes);

    // Width and height are passed as 0 and come back as 545 and 312, the size at 100 %; the
    // position is taken as given.
    ProgramInitState(OwnAppSlot, {40, 30, 0, 0});
    ASSERT_NE(MainConfig, nullptr);
    EXPECT_EQ(CurrentAppSlot, OwnAppSlot);
    const WindowPlace first = StoredWindowPlace();
    EXPECT_EQ(first.left, 40);
    EXPECT_EQ(first.top, 30);
    EXPECT_EQ(first.width, 545);
    EXPECT_EQ(first.height, 312);
    MainConfig->setCurrentDataDir((tmp.path() / "klubbdata").string());
    MainConfig->setClubNumber(3);
    // Writes the scale, the window place and the values set above to the file, and leaves
    // MainConfig null.
    ProgramExitState(150, {12, 34, 818, 468});
    EXPECT_EQ(MainConfig, nullptr);

    const std::string file = ReadFileBytes(home / ".config" / "KanvoW64" / "KanvoW64.P64");
    ASSERT_EQ(file.size(), ConfigFileSize);
    // Puts n little-endian bytes together from the highest down: 818 is 0x0332 and stands in the
    // file as 32 03 00 00.
    auto le = [&](std::size_t off, int n) {
        long v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(file[off + i]);
        return v;
    };
    EXPECT_EQ(le(60224, 2), 150);
    EXPECT_EQ(le(60228, 4), 12);
    EXPECT_EQ(le(60232, 4), 34);
    EXPECT_EQ(le(60236, 4), 818);
    EXPECT_EQ(le(60240, 4), 468);
    // The club number and the data directory are kept per program slot, 4 bytes and 1025 bytes
    // apart. 1025 is a path of 1024 characters, the longest AcceptChosenDataDir lets through, and
    // its closing zero.
    EXPECT_EQ(le(7220 + 4 * OwnAppSlot, 4), 3);
    // Built from a char pointer, so the text ends at the first zero byte of the field.
    EXPECT_EQ(std::string(file.c_str() + 7344 + 1025 * OwnAppSlot), (tmp.path() / "klubbdata").string());

    // The next start takes them back; a stored place is not replaced.
    MessageLine = "";
    // Given the same place as at the first start, but the file now holds one, so left stays 12 and
    // does not become 40.
    ProgramInitState(OwnAppSlot, {40, 30, 0, 0});
    EXPECT_EQ(MainConfig->clubNumber(), 3);
    EXPECT_EQ(MainConfig->currentDataDir(), (tmp.path() / "klubbdata").string());
    EXPECT_EQ(MainConfig->formScale(), 150);
    EXPECT_EQ(StoredWindowPlace().left, 12);
    EXPECT_EQ(StoredWindowPlace().width, 818);
    EXPECT_NE(std::string(MessageLine.view()).find("medlemszelm"), std::string::npos);
    ExitConfig();
    SetMessageBoxes(nullptr);
    // Leaves the temporary folder tree before tmp is destroyed at the end of the test.
    ASSERT_EQ(chdir(old), 0);
}

} // namespace
