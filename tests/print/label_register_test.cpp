// The label register: its record file, keys and limit, the register binding
// (lines, full register, printing on label sheets) and the label dialog's
// logic (text, key check, Cancel, picture chooser, printing).
#include "print/label_register.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/messages.h"
#include "print/memo_lines.h"
#include "print/register_file.h"
#include "registers/reg_form.h"
#include "storage/isam.h"
#include "storage/file_layer_double.h"
#include "storage/isam_status.h"
#include "tests/print/label_fixture.h"
#include "tests/support/scripted_file_dialog.h"
#include "tests/support/temp_dir.h"

namespace {

// A label register in a temporary data directory, with label jobs on the
// recording canvas of the label fixture.
class LabelRegisterTest : public labeltest::LabelTest {
protected:
    void SetUp() override {
        LabelTest::SetUp();
        ASSERT_GE(InitIsam(0, 64), 8);
        SetBeeper(&beeper);
        OpenEtikettFile(dir.str());
        ASSERT_TRUE(EtikettFileOpen);
    }
    void TearDown() override {
        CloseEtikettFile();
        IsamCloseAtProgramEnd();
        SetBeeper(nullptr);
        LabelTest::TearDown();
    }
    std::int32_t Add(const std::string& text) {
        NewEtikettRec();
        CurEtikett.Etk = text;
        std::int32_t rec = 0;
        StoreEtikett(true, rec);
        return IsamSuccess ? rec : 0;
    }
    std::vector<std::string> Lines() {
        TEEtikettRegForm binding;
        TERegFormDlg form(binding, LabelRegisterCaption());
        form.FormCreate();
        std::vector<std::string> out;
        for (const RegLine& l : form.Lines()) out.push_back(l.text);
        return out;
    }

    testsupport::TempDir dir;
    CountingBeeper beeper;
};

// A register dialog that edits the label buffer as a user would through TEtikettDlg.
class ScriptedLabelDialog : public RegEditDialog {
public:
    ScriptedLabelDialog(std::string memo, bool ok) : memo_(std::move(memo)), ok_(ok) {}
    int Run() override {
        if (!ok_) {
            dlg_.Cancel();
            return RegDialogCancel;
        }
        std::string message;
        refused = !dlg_.Ok(memo_, message);
        if (refused) dlg_.Cancel();
        return refused ? RegDialogCancel : RegDialogOk;
    }
    void RestoreBuffer() override { dlg_.Cancel(); }
    inline static bool refused = false;

private:
    TEtikettDlg dlg_;
    std::string memo_;
    bool ok_;
};

TEST(LabelRecord, LayoutAndKeys) {
    EXPECT_EQ(LabelKey(""), "XXX");
    EXPECT_EQ(LabelKey("OK Skogen\r\nBox 12\r\n"), "OK Skogen");
    EXPECT_EQ(LabelKey(std::string(35, 'a') + "\r\nrad 2"), std::string(30, 'a'));
    EXPECT_EQ(LabelKey("en rad\rmed ensamt CR"), "en rad\rmed ensamt CR");  // no CR LF: one first line
    EXPECT_EQ(LabelRegisterCaption(), "etikettegister");
}

TEST(LabelMemo, StoredTextAndMemoText) {
    struct Case {
        const char* memo;
        const char* stored;
    } cases[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\nb", "a\r\nb\r\n"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"\n", "\r\n"},  // one empty line: the memo shows it as no text
        {"a\r\nb", "a\r\nb\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MemoToStored(c.memo), c.stored) << c.memo;
        if (std::string_view(c.memo) != "\n") {
            EXPECT_EQ(MemoToStored(StoredToMemo(c.stored)), c.stored) << c.memo;
        }
    }
    EXPECT_EQ(StoredToMemo("a\r\nb\r\n"), "a\nb");
    EXPECT_EQ(StoredToMemo("a\rb"), "a\nb");
}

TEST_F(LabelRegisterTest, GoldenRecordBytes) {
    const std::int32_t rec = Add("OK Skogen\r\nBox 12\r\n");
    ASSERT_EQ(rec, 1);
    CloseEtikettFile();
    const std::string bytes = testsupport::ReadFileBytes(dir.file("Etikett.DAT"));
    ASSERT_GE(bytes.size(), 2u * 248);
    std::string expected(248, '\0');
    const std::string text = "OK Skogen\r\nBox 12\r\n";
    expected[4] = static_cast<char>(text.size());
    std::memcpy(&expected[5], text.data(), text.size());
    EXPECT_EQ(bytes.substr(248, 248), expected);
}

TEST_F(LabelRegisterTest, LinesKeysEmptyTextAndDeleteMessage) {
    Add(std::string(35, 'L') + "\r\nrad 2\r\n");
    const std::int32_t empty = Add("");
    ASSERT_NE(empty, 0);
    EXPECT_EQ(CurEtikett.Etk.view(), "XXX");  // the stored text, not only the key
    const std::int32_t five = Add("Kalle\r\nGatan 1\r\n");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Kalle", std::string(30, 'L'), "XXX"}));

    // A second label with the same first line is refused, and nothing is stored.
    const std::int32_t used = EtikettUsed();
    EXPECT_EQ(Add("Kalle\r\nannan rad\r\n"), 0);
    EXPECT_EQ(IsamError, RegisterKeyTaken);
    EXPECT_EQ(MessageLine.view(), "Etiketten \"Kalle\" finns redan, sparas ej!");
    EXPECT_EQ(EtikettUsed(), used);

    DeleteEtikett(RcRtn, "", five, true);
    EXPECT_TRUE(IsamSuccess);
    EXPECT_EQ(MessageLine.view(), "Etikett \"Kalle\r\nGatan 1\r\n\", raderad...");
    EXPECT_EQ(Lines(), (std::vector<std::string>{std::string(30, 'L'), "XXX"}));
    DeleteEtikett(RcRtn, "", 99, true);
    EXPECT_FALSE(IsamSuccess);
}

TEST_F(LabelRegisterTest, TheThreeHundredthLabelIsRefused) {
    for (int i = 1; i <= MaxLabels; ++i) ASSERT_NE(Add("etikett " + std::to_string(i)), 0) << i;
    TEEtikettRegForm binding;
    TERegFormDlg form(binding, LabelRegisterCaption());
    form.FormCreate();
    EXPECT_EQ(form.Count(), MaxLabels);
    binding.makeDialog = [](bool) { return std::make_unique<ScriptedLabelDialog>("en till", true); };
    form.EditEntry(true);
    EXPECT_EQ(form.StatusText(), Ansi("maxantalet uppnått kan ej addera registerpost!"));
    EXPECT_EQ(form.Count(), MaxLabels);
    EXPECT_EQ(EtikettUsed(), MaxLabels);
}

TEST_F(LabelRegisterTest, OkChecksTheKeyAsItWillBeStored) {
    Add("Kalle\r\n");
    Add("");  // "XXX"
    TEEtikettRegForm binding;
    TERegFormDlg form(binding, LabelRegisterCaption());
    form.FormCreate();
    struct Case {
        std::string memo;
        bool refused;
    } cases[] = {
        {"Kalle\nannan rad", true},
        {"", true},  // stored as "XXX"
        {"XXX", true},
        {std::string(30, 'K') + "x", false},  // fine the first time ...
        {std::string(30, 'K') + "y", true},   // ... the same 30 characters the next
        {"Nisse", false},
    };
    for (const Case& c : cases) {
        const std::string memo = c.memo;
        binding.makeDialog = [memo](bool) { return std::make_unique<ScriptedLabelDialog>(memo, true); };
        const int before = form.Count();
        form.EditEntry(true);
        EXPECT_EQ(ScriptedLabelDialog::refused, c.refused) << memo;
        EXPECT_EQ(form.Count(), before + (c.refused ? 0 : 1)) << memo;
    }
    TEtikettDlg dlg;
    std::string message;
    EXPECT_FALSE(dlg.Ok("Kalle", message));
    EXPECT_EQ(message, Ansi("Etiketten \"Kalle\" finns redan registrerad. Måste vara unik."));
    EXPECT_EQ(EtikettUsed(), 4);

    // A change meets no collision with its own key: the register took it out.
    const int kalle = 0;
    ASSERT_EQ(form.Line(kalle).text, "Kalle");
    form.SelectOnly(kalle);
    binding.makeDialog = [](bool) { return std::make_unique<ScriptedLabelDialog>("Kalle\nny rad", true); };
    form.EditEntry(false);
    EXPECT_FALSE(ScriptedLabelDialog::refused);
    std::int32_t rec = 0;
    bool exists = false, end = false;
    SelectEtikett(FindRtn, "Kalle", rec, exists, end);
    ASSERT_TRUE(exists);
    EXPECT_EQ(CurEtikett.Etk.view(), "Kalle\r\nny rad\r\n");
}

TEST_F(LabelRegisterTest, CancelRestoresTheLabelAndItsKey) {
    const std::int32_t rec = Add("Kalle\r\nGatan 1\r\n");
    TEEtikettRegForm binding;
    TERegFormDlg form(binding, LabelRegisterCaption());
    form.FormCreate();
    form.SelectOnly(0);
    binding.makeDialog = [](bool) { return std::make_unique<ScriptedLabelDialog>("", false); };
    form.EditEntry(false);
    EXPECT_EQ(EtikettKeyHolder("Kalle"), rec);
    TEtikettDlg dlg;  // copies CurEtikett
    dlg.TakeEtikettText("helt annat");
    dlg.Cancel();
    EXPECT_EQ(CurEtikett.Etk.view(), "Kalle\r\nGatan 1\r\n");
}

TEST_F(LabelRegisterTest, PrintingFromTheDialogFillsCopiesTimesSettingCells) {
    Geometry(0, 0, 700, 370, 700, 370, 3, 8, 3);
    NewEtikettRec();
    TEtikettDlg dlg;
    struct Case {
        const char* copies;
        int cells;
    } cases[] = {{"2", 6}, {"0", 0}, {"", 0}, {"x1", 0}, {"1a", 3}};
    for (const Case& c : cases) {
        drawn = RecordingCanvas();
        dlg.copiesText = c.copies;
        dlg.Print(NoWindow, "Kalle\nGatan 1");
        EXPECT_EQ(static_cast<int>(TextBoxes().size()), c.cells) << c.copies;
    }
    EXPECT_EQ(CurEtikett.Etk.view(), "Kalle\r\nGatan 1\r\n");  // the text was taken
    EXPECT_EQ(LabelJob().column, 3);  // the last job: 1 x 3 cells, a row of three
}

TEST_F(LabelRegisterTest, RegisterPrintsTheSelectedLabelsOnSheets) {
    Geometry(0, 0, 700, 370, 700, 370, 2, 8, 1);
    Add("Anna\r\n");
    Add("Bertil\r\n");
    Add("Cesar\r\n");
    TEEtikettRegForm binding;
    TERegFormDlg form(binding, LabelRegisterCaption());
    form.FormCreate();
    form.SetSelected(0, true);
    form.SetSelected(2, true);
    form.PrintSelectedEntries();
    const auto boxes = TextBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0]->text, "Anna\r\n");
    EXPECT_EQ(boxes[1]->text, "Cesar\r\n");
    EXPECT_EQ(LabelJob().labelCount, 2);
}

TEST_F(LabelRegisterTest, PictureChooserAndPicturePaths) {
    testsupport::ScriptedFileDialog files;
    files.Install();
    NewEtikettRec();
    CurEtikett.Etk = "Kalle\r\n";
    TEtikettDlg dlg;
    dlg.pictureFormats = {"bmp", "jpg", "png"};
    std::string message;

    // Cancel chooses nothing; a text label offers no file name.
    EXPECT_FALSE(dlg.ChoosePicture(NoWindow, message));
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].name, "");
    EXPECT_EQ(files.requests[0].filter, "bilder|*.bmp;*.jpg;*.png");
    EXPECT_EQ(CurEtikett.Etk.view(), "Kalle\r\n");

    // Any listed format is taken at once, with no second question.
    const std::string picture = dir.file("bild.jpg");
    testsupport::WriteFileBytes(picture, "no picture at all");
    files.answer = picture;
    EXPECT_TRUE(dlg.ChoosePicture(NoWindow, message));
    EXPECT_EQ(files.requests.size(), 2u);
    EXPECT_EQ(CurEtikett.Etk.str(), "BITMAP" + picture);
    std::string path;
    EXPECT_EQ(dlg.ShowEtikettPicture(path, message), LabelPicture::Present);
    EXPECT_EQ(path, picture);
    // The next time the chooser starts from the picture.
    files.answer.clear();
    dlg.ChoosePicture(NoWindow, message);
    EXPECT_EQ(files.requests.back().folder + files.requests.back().name, picture);

    // Paths that the label cannot hold as they are are refused, never cut.
    const std::string before = CurEtikett.Etk.str();
    struct Case {
        std::string path;
        bool taken;
    } cases[] = {
        {"/bilder/" + std::string(234 - 8 - 4, 'b') + ".png", true},  // "BITMAP" + 234 = 240
        {"/bilder/" + std::string(235 - 8 - 4, 'b') + ".png", false},
        {"/bilder/\xe6\x97\xa5.png", false},                          // no Windows-1252 form
        {"/bilder/\xc3\xa5ker.png", true},                            // å has one
        {"/bilder/rad\nbryt.png", false},
    };
    for (const Case& c : cases) {
        CurEtikett.Etk = before;
        message.clear();
        const int beeps = beeper.count;
        EXPECT_EQ(dlg.TakePicture(c.path, message), c.taken) << c.path;
        if (c.taken) {
            EXPECT_EQ(CurEtikett.Etk.str(), "BITMAP" + Utf8ToAnsi(c.path));
        } else {
            EXPECT_EQ(CurEtikett.Etk.str(), before) << c.path;
            EXPECT_FALSE(message.empty());
            EXPECT_EQ(beeper.count, beeps + 1);
        }
    }

    // A picture label whose file is gone: beep and the status text.
    CurEtikett.Etk = "BITMAP/finns/inte.png";
    message.clear();
    const int beeps = beeper.count;
    EXPECT_EQ(dlg.ShowEtikettPicture(path, message), LabelPicture::Missing);
    EXPECT_EQ(message, "kan ej ladda filen \"/finns/inte.png\"");
    EXPECT_EQ(beeper.count, beeps + 1);
    CurEtikett.Etk = "Kalle";
    EXPECT_EQ(dlg.ShowEtikettPicture(path, message), LabelPicture::None);
}

// Every write of an add fails in turn: whatever the add reports, no label is
// left in the file without the key that reaches it, and an add that reports
// success is found by its key.
TEST(LabelFileFaults, AFailedAddLeavesNoLabelWithoutItsKey) {
    FileLayerDouble fs;
    SetFileLayer(&fs);
    ASSERT_GE(InitIsam(0, 64), 8);
    int failedAdds = 0;
    for (int n = 1; n <= 30; ++n) {
        SCOPED_TRACE("failing write " + std::to_string(n));
        fs.ClearFailures();
        OpenEtikettFile("/data" + std::to_string(n));
        ASSERT_TRUE(EtikettFileOpen);
        NewEtikettRec();
        CurEtikett.Etk = "Anna\r\n";
        std::int32_t rec = 0;
        StoreEtikett(true, rec);
        ASSERT_TRUE(IsamSuccess);
        fs.FailCall(FileOp::WriteAt, n);
        NewEtikettRec();
        CurEtikett.Etk = "Bertil\r\n";
        rec = 0;
        StoreEtikett(true, rec);
        const bool stored = IsamSuccess;
        failedAdds += !stored;
        fs.ClearFailures();
        if (stored) {
            EXPECT_EQ(EtikettKeyHolder("Bertil"), rec);
        }
        CloseEtikettFile();
        OpenEtikettFile("/data" + std::to_string(n));  // a change cut off is undone on opening
        ASSERT_TRUE(EtikettFileOpen);
        const std::int32_t slots = FileLen(EtikettFile);
        for (std::int32_t r = 1; r < slots; ++r) {
            TEtikettRec label{};
            GetRec(EtikettFile, r, &label);
            if (!IsamSuccess || label.DataStatus != 0) continue;
            EXPECT_EQ(EtikettKeyHolder(LabelKey(label.Etk.view())), r) << label.Etk.str();
        }
        ClearIsamStatus();
        CloseEtikettFile();
    }
    EXPECT_GT(failedAdds, 0);
    IsamCloseAtProgramEnd();
    SetFileLayer(nullptr);
}

} // namespace
