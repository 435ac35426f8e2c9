// The settings dialog's model on a temporary configuration file: tabs save
// the setting left and read the one chosen, pages keep their choices, closing
// saves both settings and the page, and the end-picture choice.
#include "print/print_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/config.h"
#include "base/messages.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// The dialog's controls as plain values.
class FakeView : public KonfigView {
public:
    // Keeps the page in report, which TakeReportPage hands back. A test acts as the user by
    // changing view_.report or view_.label before it calls the model. The counter shows whether
    // the model filled the page again.
    void PutReportPage(const ReportPageValues& v) override {
        report = v;
        ++reportPuts;
    }
    void PutLabelPage(const LabelPageValues& v) override {
        label = v;
        ++labelPuts;
    }
    ReportPageValues TakeReportPage() override { return report; }
    LabelPageValues TakeLabelPage() override { return label; }
    // The path is recorded even when the load is set to fail, and pictureLoads decides the answer
    // for all five pictures alike.
    bool ShowPictureFile(int k, const std::string& path) override {
        pictures[k] = path;
        return pictureLoads;
    }
    void ShowPictureResource(int k) override { pictures[k] = "resource" + std::to_string(k); }
    void ShowNewMessage(std::string_view ansi) override { messages.emplace_back(ansi); }
    // An unset fontFace plays the cancelled dialog: false is returned and rec is left as it was.
    bool ChooseFont(FontRec& rec) override {
        if (!fontFace) return false;
        rec.setFaceName(*fontFace);
        rec.setSize(fontSize);
        return true;
    }
    // Counts the dialog even when an empty printerDevice makes it a cancel. Otherwise the
    // description is read from the block, only its device replaced, and written back, so the rest
    // of the description goes through unchanged.
    bool ChoosePrinter(PrinterInfoBlock& rec) override {
        ++printerDialogs;
        if (printerDevice.empty()) return false;
        PrinterDescription d = ReadPrinterDescription(rec);
        d.device = printerDevice;
        WritePrinterDescription(d, rec);
        return true;
    }
    // Notes the path offered, then gives the scripted answers in order. An empty queue counts as
    // cancel, just as a queued nullopt does, so a model that opens the chooser again after a
    // refused file comes to an end.
    std::optional<std::string> ChoosePictureFile(const std::string& current) override {
        offered.push_back(current);
        if (answers.empty()) return std::nullopt;
        std::optional<std::string> a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<std::string> PictureFormats() override { return {"bmp", "jpeg", "jpg", "png"}; }

    ReportPageValues report;
    LabelPageValues label;
    int reportPuts = 0, labelPuts = 0, printerDialogs = 0;
    bool pictureLoads = true;
    std::string pictures[5];
    std::vector<std::string> messages;
    std::optional<std::string> fontFace;
    int fontSize = 0;
    std::string printerDevice;
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> offered;
};

// Answers OK at once and keeps the text, so that a test can count the boxes without waiting for a
// user.
class NoBoxes : public MessageBoxes {
public:
    int Show(MessageBoxKind, std::string_view text) override {
        texts.emplace_back(text);
        return MsgButtonOk;
    }
    std::vector<std::string> texts;
};

class KonfigModelTest : public ::testing::Test {
protected:
    // Builds a private home folder for each test. The environment, the folder names and the
    // message sinks must be in place before initdefprini, because that call creates the
    // configuration file the tests read.
    void SetUp() override {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        oldCwd_ = buf;
        home_ = tmp_.path() / "home";
        fs::create_directories(home_ / ".config");
        fs::create_directories(home_ / "Documents");
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (home_ / "Documents").c_str(), 1);
        SetDocumentsFolder("");
        CompanyFolderName = "KanvoW64";
        SetMessageBoxes(&boxes_);
        SetBeeper(&beeper_);
        // Both are globals that outlive a test, so a text left by an earlier one is cleared here.
        MessageLine = "";
        LastMessageLine = "";
        initdefprini(OwnAppSlot, true, "MEDL");
        // The helpers below copy at fixed offsets, so a file of any other size ends the test here.
        ASSERT_EQ(File().size(), ConfigFileSize);
    }
    // ExitConfig runs first, while the message sinks and the temporary folder still exist. tmp_ is
    // a member and goes only after TearDown, when the working directory is back at the saved one.
    void TearDown() override {
        if (MainConfig) ExitConfig();
        SetBeeper(nullptr);
        SetMessageBoxes(nullptr);
        SetDocumentsFolder("");
        ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    }

    fs::path ConfigPath() const { return home_ / ".config" / "KanvoW64" / "KanvoW64.P64"; }
    // Reads the file anew at each call, so it shows what has reached the disk and not what the
    // blocks in memory hold.
    std::string File() const { return ReadFileBytes(ConfigPath()); }
    // n counts from 1, as the selected setting in MainConfig does, while the model's tabs count
    // from 0: tab 4 is slot 5. The result is a copy, which later saves do not change. The file
    // must reach to the end of the slot, as memcpy checks nothing.
    std::unique_ptr<PrintSettingBlock> PrintSlot(int n) const {
        auto b = std::make_unique<PrintSettingBlock>();
        std::memcpy(b.get(), File().data() + PrintSettingOffset(n), PrintSettingBlock::Size);
        return b;
    }
    std::unique_ptr<LabelSettingBlock> LabelSlot(int n) const {
        auto b = std::make_unique<LabelSettingBlock>();
        std::memcpy(b.get(), File().data() + LabelSettingOffset(n), LabelSettingBlock::Size);
        return b;
    }

    TempDir tmp_;
    fs::path home_;
    std::string oldCwd_;
    NoBoxes boxes_;
    CountingBeeper beeper_;
    FakeView view_;
};

TEST(FontDescriptionTest, SizeInParenthesesThenTheFaceInQuotes) {
    struct Case {
        int size;
        const char* face;
        const char* text;
    } cases[] = {{14, "Arial", "(14) \"Arial\""}, {8, "Courier New", "(8) \"Courier New\""}, {0, "", "(0) \"\""}};
    // The last case shows that an empty face still gets its pair of quotes and a size of 0 is
    // still written.
    for (const Case& c : cases) {
        FontRec rec{};
        rec.setSize(c.size);
        rec.setFaceName(c.face);
        EXPECT_EQ(FontDescription(rec), c.text);
    }
}

TEST(PictureExtensionTest, OnlyTheListedFormatsInAnyCase) {
    const std::vector<std::string> formats = {"bmp", "jpg", "png"};
    struct Case {
        const char* path;
        bool ok;
    } cases[] = {{"/a/b.jpg", true},  {"/a/b.BMP", true},   {"b.png", true},     {"/a/b.txt", false},
                 {"/a/b", false},     {"/a.png/b", false},  {"/a/b.", false},    {"/a/b.jpg.gz", false}};
    // Only what follows the last dot of the file name counts: "/a.png/b" has its dot in the
    // folder, "/a/b." has nothing after it, and "/a/b.jpg.gz" ends in gz.
    for (const Case& c : cases) EXPECT_EQ(HasPictureExtension(c.path, formats), c.ok) << c.path;
}

TEST_F(KonfigModelTest, CreationShowsTheSelectedSettingsAndTheirNamesOnTheTabs) {
    // The stored selections count from 1 and the tabs from 0, so settings 3 and 4 must come up as
    // tabs 2 and 3. The stored page 2 is the label page.
    MainConfig->setSelectedPrintSetting(3);
    MainConfig->setSelectedLabelSetting(4);
    MainConfig->setSettingsPage(2);
    KonfigModel model(view_);
    model.Create();
    EXPECT_EQ(model.reportTab(), 2);
    EXPECT_EQ(model.labelTab(), 3);
    EXPECT_EQ(model.page(), KonfigModel::LabelPage);
    EXPECT_EQ(model.ReportTabText(2), Ansi("Courier.stående"));
    EXPECT_EQ(model.LabelTabText(3), Ansi("Löpande 2x12 I"));
    EXPECT_EQ(view_.report.name, Ansi("Courier.stående"));
    EXPECT_EQ(view_.report.fontText[0], "(16) \"Courier New\"");
    EXPECT_EQ(view_.report.footer, DefaultFooterText());
    EXPECT_EQ(view_.label.name, Ansi("Löpande 2x12 I"));
    EXPECT_EQ(view_.label.rows, 11);
    EXPECT_EQ(view_.label.left, -50);
    // With no picture file in the setting, each of the five places falls back to its own resource.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(view_.pictures[k], "resource" + std::to_string(k));
}

TEST_F(KonfigModelTest, ChangingReportTabTwoToFiveWritesSlotTwoAndReadsSlotFive) {
    MainConfig->setSelectedPrintSetting(2);
    KonfigModel model(view_);
    model.Create();
    const std::string before = File();
    // A copy of setting 2 taken before the edits. The same edits are made to it by hand further
    // down, so the byte comparison also catches a save that touches a field the test did not
    // change.
    auto expected = std::make_unique<PrintSettingBlock>(*PrintConfig);

    view_.report.name = "mina listor";
    view_.report.footer = "klubbens fot";
    view_.report.columns = 3;
    view_.report.active[2] = true;
    view_.report.divisor[2] = 7;
    view_.report.divisor[4] = 12;  // beyond the spin's range: held to 9
    model.ChangeReportTab(4);

    // The name is left out of the expected block, since it is kept in MainConfig and not in the
    // slot.
    expected->setFottext("klubbens fot");
    expected->printer.setColumnCount(3);
    expected->setPictureActive(2, true);
    expected->setPictureDivisor(2, 7);
    expected->setPictureDivisor(4, 9);
    const std::string after = File();
    EXPECT_EQ(after.compare(PrintSettingOffset(2), PrintSettingBlock::Size,
                            std::string(reinterpret_cast<const char*>(expected->bytes()), PrintSettingBlock::Size)),
              0);
    // Only slot 2 changed in the file; the names reach it at the program's end.
    EXPECT_EQ(after.substr(0, PrintSettingOffset(2)), before.substr(0, PrintSettingOffset(2)));
    EXPECT_EQ(after.substr(PrintSettingOffset(3)), before.substr(PrintSettingOffset(3)));
    EXPECT_EQ(MainConfig->printSettingName(2), "mina listor");

    EXPECT_EQ(model.reportTab(), 4);
    EXPECT_EQ(MainConfig->selectedPrintSetting(), 5);
    EXPECT_EQ(view_.report.name, Ansi("Arial.stående"));
    EXPECT_EQ(view_.report.footer, DefaultFooterText());
    EXPECT_EQ(view_.report.columns, 1);

    // Back to 2: the file's slot 2 is read again.
    model.ChangeReportTab(1);
    EXPECT_EQ(view_.report.footer, "klubbens fot");
    EXPECT_EQ(view_.report.divisor[2], 7);
}

TEST_F(KonfigModelTest, ChangingLabelTabWritesEveryFieldAndRefusesNegativeSizes) {
    KonfigModel model(view_);
    model.Create();
    // Starts from the values shown, so fields not set below go back to the model unchanged.
    LabelPageValues v = view_.label;
    v.name = "egna etiketter";
    v.across = 4;
    v.copies = 2;
    v.rows = 9;
    v.top = -35;
    v.left = -120;
    v.height = -5;  // unsigned field: never below 0
    v.width = 640;
    v.rowPitch = 370;
    v.columnPitch = 655;
    view_.label = v;
    model.ChangeLabelTab(6);

    // The label setting selected at the start was 1, so the edits belong in slot 1, while tab 6
    // selects setting 7. Fields with Y hold the vertical values and those with X the horizontal
    // ones. The margins keep their sign, unlike the height.
    auto slot = LabelSlot(1);
    EXPECT_EQ(slot->EtXn(), 4);
    EXPECT_EQ(slot->Etcopies(), 2);
    EXPECT_EQ(slot->EtYn(), 9);
    EXPECT_EQ(slot->EtYmarg(), -35);
    EXPECT_EQ(slot->EtXmarg(), -120);
    EXPECT_EQ(slot->EtYh(), 0);
    EXPECT_EQ(slot->EtXw(), 640);
    EXPECT_EQ(slot->EtYdeln(), 370);
    EXPECT_EQ(slot->EtXdeln(), 655);
    EXPECT_EQ(MainConfig->labelSettingName(1), "egna etiketter");
    EXPECT_EQ(MainConfig->selectedLabelSetting(), 7);
    EXPECT_EQ(view_.label.name, Ansi("Löpande 1x8"));
}

TEST_F(KonfigModelTest, AFontChosenSurvivesLeavingThePageAndReachesTheSlot) {
    KonfigModel model(view_);
    model.Create();
    view_.report.footer = "typad fottext";
    view_.fontFace = "Courier New";
    view_.fontSize = 20;
    model.ReportFontButton(0);
    EXPECT_EQ(view_.report.fontText[0], "(20) \"Courier New\"");

    // Counted after the font button, which may itself have filled the page, so only the two page
    // changes are measured.
    const int puts = view_.reportPuts;
    model.ChangePage(KonfigModel::LabelPage);
    model.ChangePage(KonfigModel::ReportPage);
    // The page shown again is not read back from the file.
    EXPECT_EQ(view_.reportPuts, puts);
    EXPECT_EQ(view_.report.fontText[0], "(20) \"Courier New\"");
    // Checked in memory and in the file: leaving the page without a tab change must be enough for
    // the font and the typed footer to be in both.
    EXPECT_EQ(PrintConfig->printer.bigFont().faceName(), "Courier New");
    EXPECT_EQ(PrintSlot(1)->printer.bigFont().size(), 20);
    EXPECT_EQ(PrintSlot(1)->fottext(), "typad fottext");

    // A cancelled font dialog changes nothing.
    view_.fontFace.reset();
    model.ReportFontButton(2);
    EXPECT_EQ(view_.report.fontText[2], "(8) \"Arial\"");
}

TEST_F(KonfigModelTest, PrinterButtonsSaveChooseAndShow) {
    KonfigModel model(view_);
    model.Create();
    view_.report.footer = Ansi("före skrivaren");
    view_.printerDevice = "Kontoret";
    model.ReportPrinterButton();
    EXPECT_EQ(view_.report.printer, "Kontoret");
    EXPECT_EQ(PrintConfig->printer.deviceName(), "Kontoret");
    // No tab or page was changed before this, so the footer can only have reached the file through
    // the button.
    EXPECT_EQ(PrintSlot(1)->fottext(), Ansi("före skrivaren"));  // saved before the dialog

    view_.printerDevice = "Etiketter";
    model.LabelPrinterButton();
    EXPECT_EQ(view_.label.printer, "Etiketter");
    EXPECT_EQ(LabelConfig->printer.deviceName(), "Etiketter");
    EXPECT_EQ(view_.printerDialogs, 2);
}

TEST_F(KonfigModelTest, ClosingSavesBothSettingsThePageAndTheComputerName) {
    {
        KonfigModel model(view_);
        model.Create();
        model.ChangeReportTab(5);
        model.ChangeLabelTab(8);
        model.ChangePage(KonfigModel::LabelPage);
        // Typed while the label page is in front. Close must therefore take both pages, not just
        // the visible one.
        view_.report.footer = "sist";
        view_.label.copies = 3;
        model.Close("klubbdatorn-med-ett-alldeles-for-langt-namn");
    }
    EXPECT_EQ(PrintSlot(6)->fottext(), "sist");
    EXPECT_EQ(LabelSlot(9)->Etcopies(), 3);
    EXPECT_EQ(MainConfig->settingsPage(), 2);
    // The name given has 43 characters, of which the first 31 are kept.
    EXPECT_EQ(MainConfig->computerName(), "klubbdatorn-med-ett-alldeles-fo");
    EXPECT_EQ(MainConfig->selectedPrintSetting(), 6);
    EXPECT_EQ(MainConfig->selectedLabelSetting(), 9);

    // The next opening starts on the label page with the same settings.
    FakeView again;
    KonfigModel next(again);
    next.Create();
    EXPECT_EQ(next.page(), KonfigModel::LabelPage);
    EXPECT_EQ(next.reportTab(), 5);
    EXPECT_EQ(again.report.footer, "sist");
}

TEST_F(KonfigModelTest, EndPictureChooserTakesListedFormatsAndCancelEmptiesThePath) {
    const fs::path bmp = tmp_.path() / "bild.bmp";
    WriteFileBytes(bmp, "BM");
    KonfigModel model(view_);
    model.Create();

    // A listed format other than jpg is taken at once.
    view_.answers = {bmp.string()};
    model.EndPictureClick(2);
    EXPECT_EQ(PrintConfig->pictureFile(2), bmp.string());
    EXPECT_EQ(view_.pictures[2], bmp.string());

    // An unlisted one opens the chooser again; cancel then takes the picture away.
    view_.answers = {std::string("/tmp/lista.txt"), std::nullopt};
    view_.offered.clear();
    model.EndPictureClick(2);
    // The same path is offered twice: the refused text file did not replace the picture already
    // chosen.
    EXPECT_EQ(view_.offered, (std::vector<std::string>{bmp.string(), bmp.string()}));
    EXPECT_EQ(PrintConfig->pictureFile(2), "");
    EXPECT_EQ(view_.pictures[2], "resource2");

    // A path that does not fit the field is refused, the old one kept.
    view_.answers = {bmp.string()};
    model.EndPictureClick(3);
    // The path is 1035 characters long and ends in a listed format, so its length alone stops it.
    // The queue is then empty: had the chooser opened again, the cancel would have emptied the
    // path instead of keeping the old one.
    view_.answers = {"/" + std::string(1030, 'x') + ".png"};
    model.EndPictureClick(3);
    EXPECT_EQ(PrintConfig->pictureFile(3), bmp.string());
    // The single box belongs to the path that was too long. The unlisted format was turned down
    // without one.
    EXPECT_EQ(boxes_.texts.size(), 1u);
}

TEST_F(KonfigModelTest, APictureThatDoesNotLoadIsToldOnceWithABeep) {
    const fs::path bad = tmp_.path() / "trasig.png";
    WriteFileBytes(bad, "no picture");
    // The path is set in memory only, so the setting is shown directly. Create would read the
    // selected setting from the file.
    PrintConfig->setPictureFile(1, bad.string());
    view_.pictureLoads = false;
    KonfigModel model(view_);
    model.ShowReportSetting();
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0], "kan ej ladda filen \"" + bad.string() + "\"");
    EXPECT_EQ(beeper_.count, 1);
    model.ShowReportSetting();  // the same message again is not new
    EXPECT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(beeper_.count, 1);
}

TEST_F(KonfigModelTest, WithoutTheFileTabsStayOnTheSettingShown) {
    KonfigModel model(view_);
    model.Create();
    fs::remove(ConfigPath());
    view_.report.footer = "bara i minnet";
    // Neither the save nor the read can succeed now. The tab and the selected setting must stay
    // together on the old one, yet the typed footer is still taken into PrintConfig.
    model.ChangeReportTab(4);
    EXPECT_EQ(model.reportTab(), 0);
    EXPECT_EQ(MainConfig->selectedPrintSetting(), 1);
    EXPECT_EQ(PrintConfig->fottext(), "bara i minnet");
    // A failed save must not leave a new file behind.
    EXPECT_FALSE(fs::exists(ConfigPath()));

    // Opening the dialog without the file shows the settings in memory.
    FakeView again;
    KonfigModel next(again);
    next.Create();
    EXPECT_EQ(again.report.footer, "bara i minnet");
    EXPECT_EQ(again.label.name, Ansi("Laser 3x8"));
}

} // namespace
