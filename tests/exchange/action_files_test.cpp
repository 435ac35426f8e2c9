// The batch file chooser without its window: the order codes of the files'
// first tag lines, the once-only rule, the filters and the folder, and the
// callback once per chosen file in list order.
#include "exchange/action_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "base/beep.h"
#include "base/codepage.h"
#include "exchange/exchange_import.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::TempDir;
using testsupport::WriteFileBytes;

// Searches the files shown under the current filter, so a name the filter hides counts as missing.
// A miss adds a test failure and returns -1, and the test goes on with that index.
int IndexOf(const ActionFilesChooser& c, const std::string& name) {
    for (std::size_t i = 0; i < c.files().size(); ++i)
        if (c.files()[i] == name) return static_cast<int>(i);
    ADD_FAILURE() << "no file " << name;
    return -1;
}

class ActionFilesTest : public ::testing::Test {
protected:
    // The runner is shared by the whole program, and the tests install lambdas that refer to their
    // own locals. It is cleared before and after each test so that no later test can call one
    // whose locals are gone.
    void SetUp() override { SetActionFilesRunner({}); }
    void TearDown() override { SetActionFilesRunner({}); }
    void File(const std::string& name, const std::string& bytes) { WriteFileBytes(dir.file(name), bytes); }
    // The chooser lists what is in the folder, so the tests write their files before they call
    // this.
    ActionFilesChooser Chooser(std::string_view sorter = ImportSorter) {
        return ActionFilesChooser("Import", ImportNotAllowed, sorter, ImportFilter, dir.str());
    }
    // The index counts in files(), not in chosen(). It is looked up anew for each name because a
    // change of filter or folder changes the list.
    void Add(ActionFilesChooser& c, const std::string& name) { c.AddChosenFiles({IndexOf(c, name)}); }

    TempDir dir;
    CountingBeeper beeper;
    // Declared after beeper because it holds a pointer to it: members are destroyed in reverse
    // order, so this one goes first.
    ScopedBeeper beeps{&beeper};
};

TEST_F(ActionFilesTest, TheFirstTagLineGivesTheCode) {
    // Each row gives the file's bytes, then the expected code and tag. The same tag comes in as
    // Windows-1252, as DOS code (\x84 is ä) and as UTF-8, and must come out in Windows-1252 each
    // time.
    const std::tuple<const char*, std::string, std::string, std::string> cases[] = {
        {"club", "; KanvoW64\r\n; header\r\n*Bas\r\nx\r\n", "01", "*Bas"},
        {"members with more after =", "*Personer=alla\r\n", "02", "*Personer"},
        {"season in lower case", "*anmval\r\n1\r\n", "04", "*anmval"},
        {"competitions, text after a blank", Ansi("*Tävling 2031\r\n"), "05", Ansi("*Tävling")},
        {"DOS-coded tag", "*T\x84vling\r\n", "05", Ansi("*Tävling")},
        {"UTF-8 tag", "*Tävling\n", "05", Ansi("*Tävling")},
        {"LF only, entries", "\n\n*MedlAnm\n", "07", "*MedlAnm"},
        {"unknown tag", "*Okand\r\n", "99", "*Okand"},
        {"no tag line", "bara text\r\n", "99", Ansi("ingen importfil, ta bort")},
        {"empty file", "", "99", Ansi("ingen importfil, ta bort")},
    };
    for (const auto& [what, bytes, code, tag] : cases) {
        SCOPED_TRACE(what);
        // Each round overwrites the same file, so a new chooser reads it every time.
        File("f.txt", bytes);
        const ChosenFile c = Chooser().ChosenFileLine("f.txt");
        EXPECT_EQ(c.code, code);
        EXPECT_EQ(c.tag, tag);
        EXPECT_EQ(c.name, "f.txt");
    }
    // A tag found in the first two characters of the order list has no code before it.
    File("g.txt", "*X\r\n");
    // The code is the two characters before the tag in the order list. Here *X stands at position
    // 0 with nothing before it, so the file counts as unknown.
    EXPECT_EQ(Chooser("*X01*Bas").ChosenFileLine("g.txt").code, "99");
    // Position 1 leaves one character, still too few for a code.
    EXPECT_EQ(Chooser("1*X01*Bas").ChosenFileLine("g.txt").code, "99");
    // Position 2 is the first that leaves room, and "01" is read from positions 0 and 1.
    EXPECT_EQ(Chooser("01*X").ChosenFileLine("g.txt").code, "01");
}

TEST_F(ActionFilesTest, LinesAreSortedByCodeAndKeepTheirFileNames) {
    File("c tavlingar.mdl", Ansi("*Tävling\r\n"));
    File("b medlemmar.TXT", "*Personer\r\n");
    File("a klubb.mdl", "*Bas med blanka\r\n");
    ActionFilesChooser c = Chooser();
    // Added as 05, 01, 02, so the order checked below must come from sorting and not from the
    // order of adding.
    Add(c, "c tavlingar.mdl");
    Add(c, "a klubb.mdl");
    Add(c, "b medlemmar.TXT");
    ASSERT_EQ(c.chosen().size(), 3u);
    // The tag ends at the first blank and is filled with dots to 12 characters: *Bas takes 8 dots,
    // *Personer 3 and *Tävling 4. The file name follows whole, blanks included.
    EXPECT_EQ(c.chosen()[0].line, "01 *Bas........ a klubb.mdl");
    EXPECT_EQ(c.chosen()[1].line, "02 *Personer... b medlemmar.TXT");
    EXPECT_EQ(c.chosen()[2].line, Ansi("05 *Tävling.... c tavlingar.mdl"));

    // The callback gets them in that order, the names whole, and the folder.
    std::vector<std::string> calls;
    // The runner stands in for the window: it gets the chooser ready made, chooses files in it and
    // returns true as the OK button would.
    SetActionFilesRunner([&](WindowHandle, ActionFilesChooser& shown) {
        EXPECT_EQ(shown.caption(), "Import");
        for (const char* n : {"c tavlingar.mdl", "a klubb.mdl", "b medlemmar.TXT"}) Add(shown, n);
        return true;
    });
    TLongPathName folder{};
    folder.assign(dir.str());
    // The callback's last two arguments are the file's place, counted from 1, and the number of
    // chosen files, hence 1/3 to 3/3 below.
    EXPECT_TRUE(SelectActionFiles(NoWindow, "Import", ImportNotAllowed, ImportSorter, ImportFilter, folder,
                                  [&](WindowHandle, const std::string& name, const std::string& in, int i, int n) {
                                      EXPECT_EQ(in, dir.str());
                                      calls.push_back(name + "|" + std::to_string(i) + "/" + std::to_string(n));
                                  }));
    EXPECT_EQ(calls, (std::vector<std::string>{"a klubb.mdl|1/3", "b medlemmar.TXT|2/3", "c tavlingar.mdl|3/3"}));
    EXPECT_EQ(folder.view(), dir.str());
}

TEST_F(ActionFilesTest, OnceOnlyCodes) {
    File("k1.mdl", "*Bas\r\n");
    File("k2.mdl", "*BAS\r\n");
    File("x1.txt", "text\r\n");
    File("x2.txt", "mer text\r\n");
    File("m1.mdl", "*Personer\r\n");
    File("m2.mdl", "*Personer\r\n");
    ActionFilesChooser c = Chooser();
    // Added together, from the last to the first: the later file is kept.
    c.AddChosenFiles({IndexOf(c, "k1.mdl"), IndexOf(c, "k2.mdl")});
    // Both files have code 01, since *BAS matches in any case. k2 is taken first, then k1 is
    // refused with one beep and the status text.
    ASSERT_EQ(c.chosen().size(), 1u);
    EXPECT_EQ(c.chosen()[0].name, "k2.mdl");
    EXPECT_EQ(c.status(), Ansi("endast en förekomst tillåten"));
    EXPECT_EQ(beeper.count, 1);
    // Files without a known tag, once; members as often as wanted.
    Add(c, "x1.txt");
    // The second file with code 99 is refused, which gives the second beep. Code 02 may repeat, so
    // k2, x1, m1 and m2 make the four lines.
    Add(c, "x2.txt");
    Add(c, "m1.mdl");
    Add(c, "m2.mdl");
    EXPECT_EQ(c.chosen().size(), 4u);
    EXPECT_EQ(beeper.count, 2);
    EXPECT_EQ(c.status(), "");  // each add clears the status first
    EXPECT_EQ(c.chosen().back().line, "99 " + Ansi("ingen importfil, ta bort") + " x1.txt");
    // Taking lines out and selecting near them.
    EXPECT_EQ(c.DeleteChosenFiles({3}), 2);
    // The list was k2, m1, m2, x1. Taking out index 3 left three lines and moved the selection to
    // 2, the new last one; taking out 0 and 1 leaves m2 at index 0.
    EXPECT_EQ(c.DeleteChosenFiles({0, 1}), 0);
    EXPECT_EQ(c.chosen().size(), 1u);
    // The index is held within the list: below it gives the first line, beyond it the last, and an
    // empty list gives -1 for no selection.
    EXPECT_EQ(ActionFilesChooser::NearIndex(-1, 3), 0);
    EXPECT_EQ(ActionFilesChooser::NearIndex(7, 3), 2);
    EXPECT_EQ(ActionFilesChooser::NearIndex(0, 0), -1);
}

TEST_F(ActionFilesTest, FiltersAndFolders) {
    File("LISTA.TXT", "");
    File("data.Mdl", "");
    File("README", "");
    File("bild.png", "");
    std::filesystem::create_directory(dir.path() / "Under Mapp");
    ActionFilesChooser c = Chooser();
    ASSERT_EQ(c.filters().size(), 2u);
    EXPECT_EQ(c.filters()[0].text, "import/export");
    EXPECT_EQ(c.filters()[1].text, "Alla filer (*.*)");
    // Extensions match in any case. README and the picture are left out.
    EXPECT_EQ(c.files(), (std::vector<std::string>{"LISTA.TXT", "data.Mdl"}));
    c.SetFilter(1);
    // Capitals sort before small letters, so README comes before bild.png. The subfolder is not
    // listed as a file.
    EXPECT_EQ(c.files(), (std::vector<std::string>{"LISTA.TXT", "README", "bild.png", "data.Mdl"}));

    // README is listed under the second filter but not under the first, so this must come after
    // SetFilter(1).
    Add(c, "README");
    ASSERT_EQ(c.chosen().size(), 1u);
    // Another folder empties the chosen list; its name keeps its case.
    const std::string sub = (dir.path() / "Under Mapp").string();
    EXPECT_TRUE(c.SetFolder(sub));
    EXPECT_EQ(c.folder(), sub);
    EXPECT_TRUE(c.chosen().empty());
    EXPECT_TRUE(c.files().empty());
    EXPECT_FALSE(c.IncludeEnabled());
    // The folder edit: a text that is no folder keeps the folder shown.
    EXPECT_EQ(c.EnterFolderText(dir.file("saknas")), sub);
    EXPECT_EQ(c.EnterFolderText(dir.str()), dir.str());
    // The path exists but is a file, so it is refused as a folder.
    EXPECT_FALSE(c.SetFolder(dir.file("LISTA.TXT")));

    // A folder that does not exist gives the current one.
    ActionFilesChooser missing("Import", ImportNotAllowed, ImportSorter, ImportFilter, dir.file("borta"));
    EXPECT_EQ(missing.folder(), std::filesystem::current_path().string());
}

TEST_F(ActionFilesTest, CancelCallsNothing) {
    File("k.mdl", "*Bas\r\n");
    int calls = 0;
    auto count = [&](WindowHandle, const std::string&, const std::string&, int, int) { ++calls; };
    TLongPathName folder{};
    folder.assign(dir.str());
    // SetUp cleared the runner, and without one the call returns false as a cancel does.
    EXPECT_FALSE(SelectActionFiles(NoWindow, "Import", "01*", ImportSorter, "", folder, count));  // no window installed
    // A file is already chosen when the runner returns false, so the zero count below shows that a
    // cancel drops the chosen list.
    SetActionFilesRunner([&](WindowHandle, ActionFilesChooser& c) {
        Add(c, "k.mdl");
        return false;
    });
    EXPECT_FALSE(SelectActionFiles(NoWindow, "Import", "01*", ImportSorter, "", folder, count));
    EXPECT_EQ(calls, 0);
}

TEST(Utf8Text, OnlyValidUtf8BeyondAsciiCounts) {
    EXPECT_TRUE(IsUtf8Text("Öberg"));
    EXPECT_FALSE(IsUtf8Text("plain"));
    // Ö is the single byte D6 here, which in UTF-8 would need a continuation byte after it, but
    // "b" follows.
    EXPECT_FALSE(IsUtf8Text(Ansi("Öberg")));  // Windows-1252
    // The literal is split because "b" and "e" are hex digits and would otherwise be read as part
    // of the escape.
    EXPECT_FALSE(IsUtf8Text("\x99" "berg"));    // DOS
    EXPECT_FALSE(IsUtf8Text("\xC3"));           // cut short
    // The three bytes EF BB BF are the UTF-8 byte order mark, which must not end up in the text.
    EXPECT_EQ(ExchangeLineText("\xEF\xBB\xBF" "Åsa", true), Ansi("Åsa"));
    EXPECT_EQ(ExchangeLineText("\x8f" "sa", false), Ansi("Åsa"));
}

} // namespace
