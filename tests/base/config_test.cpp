/*
 * Checks the configuration file from start to exit: its default contents byte by byte, the loading
 * and writing back of the selected slots, and what happens with damaged, missing or unusable
 * files, folders and printers. A test usually prepares the file, calls initdefprini to fill the
 * global blocks MainConfig, LabelConfig and PrintConfig, changes them, and calls ExitConfig to
 * write them back and release them. The file is then compared with the blocks or with an earlier
 * copy. Because those blocks, the message line, the environment and the working directory belong
 * to the whole process, the fixture sets them up and puts the working directory back around each
 * test.
 */
#include "base/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/messages.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Takes the place of real message boxes: each call is answered with Ok at once, and its kind and
// text are kept at the same index of the two lists.
class RecordingBoxes : public MessageBoxes {
public:
    int Show(MessageBoxKind kind, std::string_view text) override {
        kinds.push_back(kind);
        texts.emplace_back(text);
        return MsgButtonOk;
    }
    std::vector<MessageBoxKind> kinds;
    std::vector<std::string> texts;
};

// Gives the four bytes of a value with the lowest first, as the file stores it. The shift is done
// on the unsigned value, so -50 becomes CE FF FF FF.
std::string LE32(std::int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}
// The same for two bytes: 320 is 0x0140 and becomes 40 01.
std::string LE16(std::int16_t v) {
    std::string s(2, '\0');
    s[0] = static_cast<char>(v & 0xFF);
    s[1] = static_cast<char>((v >> 8) & 0xFF);
    return s;
}
// Puts the length in one byte before the text, so the text must be at most 255 bytes long.
std::string Counted(const std::string& text) { return std::string(1, static_cast<char>(text.size())) + text; }
// Fills a text up to its field size with zero bytes. A text longer than the field would be cut by
// the same resize.
std::string Z(const std::string& text, std::size_t field) {
    std::string s = text;
    s.resize(field, '\0');
    return s;
}

// Gives each test its own home folder inside a temporary directory, so the configuration and
// documents folders of the real user are not touched.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        // Kept because a start changes into the data directory, which lies in the temporary
        // directory.
        oldCwd_ = buf;
        home_ = tmp_.path() / "home";
        fs::create_directories(home_ / ".config");
        fs::create_directories(home_ / "Documents");
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (home_ / "Documents").c_str(), 1);
        // Drops a folder set by an earlier test, so that XDG_DOCUMENTS_DIR decides.
        SetDocumentsFolder("");
        CompanyFolderName = "KanvoW64";
        SetMessageBoxes(&boxes_);
        MessageLine = "";
    }
    void TearDown() override {
        // A test that ended early may still have its blocks loaded. ExitConfig leaves MainConfig
        // null, so it is called only when a start has not been closed.
        if (MainConfig) ExitConfig();
        SetMessageBoxes(nullptr);
        SetPrinterSystem(nullptr);
        SetDocumentsFolder("");
        // Leaves the temporary directory before tmp_ is destroyed.
        ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    }

    fs::path ConfigPath() const { return home_ / ".config" / "KanvoW64" / "KanvoW64.P64"; }
    fs::path DataDir() const { return home_ / "Documents" / "KanvoW64" / "data"; }
    std::string File() const { return ReadFileBytes(ConfigPath()); }
    // An offset beyond the end of the file throws, and a range that runs over the end gives fewer
    // bytes and so fails the comparison.
    static std::string At(const std::string& file, std::size_t off, std::size_t n) { return file.substr(off, n); }
    // The bytes of a block as they lie in memory. They can be compared directly with the file,
    // since a block is stored in the same form.
    static std::string Raw(const void* p, std::size_t n) { return std::string(static_cast<const char*>(p), n); }

    // A fresh file written and closed again.
    std::string FreshFile() {
        // The returned bytes are the defaults with label slot 1 and print slot 1 selected, and no
        // blocks remain loaded. Tests edit this copy and write it back before they start again.
        initdefprini(OwnAppSlot, true, "MEDL");
        ExitConfig();
        return File();
    }

    TempDir tmp_;
    fs::path home_;
    std::string oldCwd_;
    RecordingBoxes boxes_;
};

TEST_F(ConfigTest, FirstStartWritesTheDefaultFile) {
    initdefprini(OwnAppSlot, true, "MEDL");
    const std::string f = File();
    ASSERT_EQ(f.size(), ConfigFileSize);
    EXPECT_TRUE(boxes_.texts.empty());
    EXPECT_EQ(std::string(DataRootDir.view()), DataDir().string());
    EXPECT_TRUE(fs::is_directory(DataDir()));
    EXPECT_TRUE(fs::is_directory(home_ / "Documents" / "KanvoW64" / "text"));
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    EXPECT_EQ(std::string(buf), DataDir().string());

    // Main block.
    EXPECT_EQ(At(f, 0, 10), std::string("\0\0\0\0\0\0\0\0\x01\x01", 10));
    // Bytes 8 and 9 are the selected label and print slots, both 1 here. The explicit length 10 is
    // needed because the literal begins with zero bytes.
    EXPECT_EQ(At(f, 10, 1025), Z("c:\\windows\\command\\system32", 1025));
    EXPECT_EQ(At(f, 1035, 1025), Z("", 1025));
    EXPECT_EQ(At(f, 2060, 1025), Z("*.*", 1025));
    EXPECT_EQ(At(f, 3085, 32), Z(Counted("vremlodator.DatorID.ejdef"), 32));
    EXPECT_EQ(At(f, 5167, 1025), Z(DataDir().string(), 1025));
    EXPECT_EQ(At(f, 6192, 1025), Z("", 1025));
    EXPECT_EQ(At(f, 7217, 3), std::string("\x01\0\0", 3));
    EXPECT_EQ(At(f, 7344 + 1025 * 6, 1025), Z("", 1025));
    EXPECT_EQ(At(f, 14519, 1025), Z(DataDir().string(), 1025));
    // Names replace longer placeholders; the placeholders' tails stay behind
    // the new length, as every counted string keeps them.
    EXPECT_EQ(At(f, 59359, 41), Z("\x0d" "Com3:96,n,8,1" + Ansi("sinställning default"), 41));
    EXPECT_EQ(At(f, 59400, 41), Z("\x09" "Laser 3x8" + Ansi("ställning01 default"), 41));
    // Names are 41-byte fields. The label name of slot n starts at 59359 + 41 * n, so slot 4 is at
    // 59523; print names follow the same rule from 59769.
    EXPECT_EQ(At(f, 59359 + 41 * 4, 41), Z(Counted(Ansi("Löpande 2x12 I")) + Ansi("ning04 default"), 41));
    EXPECT_EQ(At(f, 59810, 41), Z(Counted(Ansi("arial.stående")) + Ansi("ällning01 default"), 41));
    EXPECT_EQ(At(f, 59769 + 41 * 7, 41), Z(Counted("Proprinter.A3.40,36,16") + " default", 41));
    EXPECT_EQ(At(f, 60220, 132), LE32(1) + LE16(1) + std::string(126, '\0'));

    // Label setting 1 and 3.
    const std::size_t l1 = 60352;
    EXPECT_EQ(At(f, l1, 40), LE32(-50) + LE16(320) + LE16(360) + LE16(703) + LE16(600) + LE32(-20) +
                                 LE16(30) + LE16(3) + LE16(8) + LE16(0) + LE32(10) + LE32(10) +
                                 std::string(8, '\0'));
    // A font record takes 100 bytes: four 32-bit values (16), the counted face name (81) and three
    // single bytes.
    const std::string courierBold16 = LE32(0) + LE32(0) + LE32(16) + LE32(16) + Z(Counted("Courier New"), 81) +
                                      std::string("\0\x01\0", 3);
    EXPECT_EQ(At(f, l1 + 40 + 244, 100), courierBold16);
    EXPECT_EQ(At(f, l1 + 40 + 8968 + 60, 16), LE32(0) + LE32(0) + LE32(0) + LE32(0));
    EXPECT_EQ(At(f, l1 + 40 + 9592, 4), LE32(1));
    EXPECT_EQ(At(f, l1 + 9640, 5), LE32(1) + "\x01");
    // Label slots are 9776 bytes apart, so slot 3 starts at 60352 + 2 * 9776 = 79904.
    const std::size_t l3 = 79904;
    EXPECT_EQ(At(f, l3, 22), LE32(-30) + LE16(300) + LE16(356) + LE16(1060) + LE16(900) + LE32(-10) +
                                 LE16(30) + LE16(2) + LE16(8));

    // Print setting 1 and 7.
    for (std::size_t p : {std::size_t(158112), std::size_t(254208)}) {
        // Print slots follow the ten label slots, so slot 1 is at 60352 + 10 * 9776 = 158112. They
        // are 16016 bytes apart, which puts slot 7 at 158112 + 6 * 16016 = 254208.
        EXPECT_EQ(At(f, p + 1026, 65), Z(Counted(DefaultFooterText()), 65));
        const std::size_t pi = p + 1096;
        EXPECT_EQ(At(f, pi + 244, 100), LE32(0) + LE32(0) + LE32(14) + LE32(14) + Z(Counted("Arial"), 81) +
                                            std::string("\0\x01\0", 3));
        // 444 is 244 + 2 * 100, the font record two places after the one checked above; the offset
        // 8 skips its first two values.
        EXPECT_EQ(At(f, pi + 444 + 8, 8), LE32(8) + LE32(8));
        EXPECT_EQ(At(f, pi + 552 + 76, 2), LE16(1));
        EXPECT_EQ(At(f, pi + 8968 + 32, 4), LE32(8));
        EXPECT_EQ(At(f, pi + 8968 + 60, 16), LE32(500) + LE32(500) + LE32(100) + LE32(0));
        EXPECT_EQ(At(f, pi + 9592, 4), LE32(1));
        EXPECT_EQ(At(f, p + 10696, 24), std::string("\0\x01", 2) + std::string(22, '\0'));
        // These records repeat every 1032 bytes. The first, second and fifth are checked, and
        // their values differ (6, 4 and 5), so a wrong step would show.
        EXPECT_EQ(At(f, p + 11745, 7), std::string("\x01\0\0", 3) + LE32(6));
        EXPECT_EQ(At(f, p + 11745 + 1032, 7), std::string(3, '\0') + LE32(4));
        EXPECT_EQ(At(f, p + 11745 + 1032 * 4, 7), std::string(3, '\0') + LE32(5));
    }
    // With its length byte the footer takes 53 of the field's 65 bytes, so it is stored whole.
    EXPECT_EQ(DefaultFooterText().size(), 52u);

    // The current blocks are those two settings.
    EXPECT_EQ(Raw(LabelConfig, LabelSettingBlock::Size), At(f, l1, LabelSettingBlock::Size));
    EXPECT_EQ(Raw(PrintConfig, PrintSettingBlock::Size), At(f, 158112, PrintSettingBlock::Size));
    EXPECT_EQ(Raw(MainConfig, ConfigMainBlock::Size), At(f, 0, ConfigMainBlock::Size));
}

TEST_F(ConfigTest, SlotDefaultsFollowTheirTable) {
    // Started with false, the blocks are filled in memory but the file is neither made nor
    // written, which the last check of this test confirms.
    initdefprini(OwnAppSlot, false, "MEDL");
    auto label = std::make_unique<LabelSettingBlock>();
    auto print = std::make_unique<PrintSettingBlock>();
    // The defaults go into the block that is passed in, so a slot can be examined without
    // replacing the current LabelConfig.
    LabelSettingDefaultsInto(5, *label, *MainConfig);
    EXPECT_EQ(MainConfig->labelSettingName(5), Ansi("Löpande 2x12 II"));
    EXPECT_EQ(label->EtYn(), 11);
    EXPECT_EQ(label->printer.paperSize(), 40);
    EXPECT_EQ(label->printer.bigFont().faceName(), "Courier 5cpi");
    EXPECT_EQ(label->printer.smallFont().faceName(), "Courier 17cpi");
    EXPECT_EQ(label->printer.smallFont().style(), 0);
    EXPECT_EQ(label->printer.mediumFont().style(), FontRec::Bold);
    for (const FontRec& f : label->printer.fonts) {
        EXPECT_EQ(f.size(), 15);
        EXPECT_EQ(f.pitch(), 2);
    }
    EXPECT_EQ(label->printer.smallFont().height(), 10);
    // The same block is filled again, so values left from slot 5 would show: the medium font must
    // now have size 14 instead of 15.
    LabelSettingDefaultsInto(10, *label, *MainConfig);
    EXPECT_EQ(label->printer.orientation(), 2);
    EXPECT_EQ(label->printer.paperSize(), 27);
    EXPECT_EQ(label->printer.mediumFont().size(), 14);
    EXPECT_EQ(label->printer.mediumFont().height(), 12);
    PrintSettingDefaultsInto(4, *print, *MainConfig);
    EXPECT_EQ(MainConfig->printSettingName(4), "Courier.liggande");
    EXPECT_EQ(print->printer.orientation(), 2);
    EXPECT_EQ(print->printer.smallFont().faceName(), "Courier New");
    EXPECT_EQ(print->printer.smallFont().size(), 10);
    EXPECT_EQ(print->printer.smallFont().height(), 8);
    EXPECT_FALSE(fs::exists(ConfigPath()));  // not used: never written
}

TEST_F(ConfigTest, StartLoadsTheSelectedSlots) {
    std::string f = FreshFile();
    // Selects label slot 3 and print slot 7. The letters put at byte 100 of both slots make them
    // differ from the defaults, so a start that only built defaults would fail.
    f[8] = 3;
    f[9] = 7;
    f[79904 + 100] = 'L';
    f[254208 + 100] = 'P';
    WriteFileBytes(ConfigPath(), f);
    initdefprini(OwnAppSlot, true, "MEDL");
    EXPECT_EQ(Raw(LabelConfig, LabelSettingBlock::Size), At(f, 79904, LabelSettingBlock::Size));
    EXPECT_EQ(Raw(PrintConfig, PrintSettingBlock::Size), At(f, 254208, PrintSettingBlock::Size));
    EXPECT_EQ(MainConfig->selectedLabelSetting(), 3);
    EXPECT_EQ(MainConfig->selectedPrintSetting(), 7);
}

TEST_F(ConfigTest, ExitWritesOnlyTheMainBlockAndTheSelectedSettings) {
    std::string f = FreshFile();
    // What other programs keep in bytes this system does not use.
    for (std::size_t off : {std::size_t(0), std::size_t(1035), std::size_t(39119), std::size_t(60300)}) f[off] = 'x';
    // The marked bytes above all lie before the first label slot at 60352, in the main block. The
    // marks below lie in the two slots selected here, so exit rewrites all of them and must carry
    // them over.
    f[8] = 2;
    f[9] = 3;
    f[LabelSettingOffset(2) + 16] = 'u';
    f[PrintSettingOffset(3) + 10700] = 'o';
    WriteFileBytes(ConfigPath(), f);

    initdefprini(OwnAppSlot, true, "MEDL");
    MainConfig->setClubNumber(5);
    LabelConfig->setEtXn(4);
    PrintConfig->setFottext("ny fottext");
    // The settings dialog writes another slot in place during the run.
    ASSERT_TRUE(OpenConfigFile());
    // WritePrintSetting stores the current block, so the text for slot 9 is put there for a
    // moment. The copy is then restored, or exit would write "slot nio" into slot 3 as well.
    PrintSettingBlock saved = *PrintConfig;
    PrintConfig->setFottext("slot nio");
    WritePrintSetting(9);
    *PrintConfig = saved;
    CloseConfigFile();
    // Taken after slot 9 is written and before exit, so any difference from the later file comes
    // from ExitConfig alone. The blocks are copied too, since exit releases them.
    const std::string before = File();
    const std::string mainMem = Raw(MainConfig, ConfigMainBlock::Size);
    const std::string labelMem = Raw(LabelConfig, LabelSettingBlock::Size);
    const std::string printMem = Raw(PrintConfig, PrintSettingBlock::Size);
    ExitConfig();
    EXPECT_EQ(MainConfig, nullptr);

    const std::string after = File();
    ASSERT_EQ(after.size(), ConfigFileSize);
    EXPECT_EQ(At(after, 0, ConfigMainBlock::Size), mainMem);
    EXPECT_EQ(At(after, LabelSettingOffset(2), LabelSettingBlock::Size), labelMem);
    EXPECT_EQ(At(after, PrintSettingOffset(3), PrintSettingBlock::Size), printMem);
    EXPECT_EQ(after[0], 'x');
    EXPECT_EQ(after[39119], 'x');
    EXPECT_EQ(after[LabelSettingOffset(2) + 16], 'u');
    EXPECT_EQ(after[PrintSettingOffset(3) + 10700], 'o');
    std::string a = after, b = before;
    for (std::string* s : {&a, &b}) {
        // Covers the three blocks that exit may change with the same filler in both copies, which
        // leaves just the other bytes to compare.
        s->replace(0, ConfigMainBlock::Size, ConfigMainBlock::Size, '-');
        s->replace(LabelSettingOffset(2), LabelSettingBlock::Size, LabelSettingBlock::Size, '-');
        s->replace(PrintSettingOffset(3), PrintSettingBlock::Size, PrintSettingBlock::Size, '-');
    }
    EXPECT_TRUE(a == b) << "bytes outside the three blocks changed";
    EXPECT_NE(before.find("slot nio"), std::string::npos);
    // Exit must not bring back the contents that slot 9 had when the program started.
    EXPECT_NE(after.find("slot nio"), std::string::npos);
    // No temporary file is left behind.
    int entries = 0;
    // The folder should hold the configuration file and nothing else, hence a count of 1.
    for (const auto& e : fs::directory_iterator(ConfigPath().parent_path())) { (void)e; ++entries; }
    EXPECT_EQ(entries, 1);
}

TEST_F(ConfigTest, BlockTransferOfTheSettingsDialog) {
    std::string f = FreshFile();
    // The marks sit near the ends of the blocks (9700 of 9776 and 15900 of 16016), so a transfer
    // that stops early is noticed.
    f[LabelSettingOffset(4) + 9700] = 'L';
    f[PrintSettingOffset(6) + 15900] = 'P';
    WriteFileBytes(ConfigPath(), f);
    initdefprini(OwnAppSlot, true, "MEDL");

    // With the file open the blocks move to and from their slots.
    ASSERT_TRUE(OpenConfigFile());
    ReadLabelSetting(4);
    ReadPrintSetting(6);
    EXPECT_EQ(Raw(LabelConfig, LabelSettingBlock::Size), At(f, LabelSettingOffset(4), LabelSettingBlock::Size));
    EXPECT_EQ(Raw(PrintConfig, PrintSettingBlock::Size), At(f, PrintSettingOffset(6), PrintSettingBlock::Size));
    LabelConfig->setEtXn(5);
    // The current block came from slot 4 and was then changed. Writing it to slot 8 shows that the
    // number passed in decides the place, whatever slot was read or selected.
    WriteLabelSetting(8);
    CloseConfigFile();
    EXPECT_FALSE(ConfigFileOpen);
    EXPECT_EQ(At(File(), LabelSettingOffset(8), LabelSettingBlock::Size), Raw(LabelConfig, LabelSettingBlock::Size));

    // With the file closed: reads of the print and main blocks give the
    // defaults, a label read keeps the block, a label write loads the slot's
    // defaults, and nothing reaches the file.
    const std::string before = File();
    ReadLabelSetting(2);
    // Still the 5 set above. Slot 2 has 6 by default, so the value tells whether the block was
    // kept or replaced.
    EXPECT_EQ(LabelConfig->EtXn(), 5);
    WriteLabelSetting(2);
    EXPECT_EQ(LabelConfig->EtXn(), 6);  // "Laser 6x8"
    ReadPrintSetting(2);
    EXPECT_EQ(PrintConfig->printer.orientation(), 2);  // "arial.liggande"
    // The mark loaded from slot 6 is gone, so the defaults replace the whole block and not just
    // the fields they set.
    EXPECT_EQ(PrintConfig->bytes()[15900], 0);
    PrintConfig->setFottext("ej sparad");
    WritePrintSetting(2);
    MainConfig->setClubNumber(9);
    WriteMainConfig();
    ReadMainConfig();
    // The 9 was only in memory: the write stored nothing, and the read then put the default 0 in
    // its place.
    EXPECT_EQ(MainConfig->clubNumber(), 0);
    EXPECT_EQ(File(), before);
}

TEST_F(ConfigTest, ExitWritesNothingWhenTheFileIsGone) {
    initdefprini(OwnAppSlot, true, "MEDL");
    // The file disappears while the settings are loaded. Exit updates an existing file and must
    // not create a new one.
    fs::remove(ConfigPath());
    ExitConfig();
    EXPECT_FALSE(fs::exists(ConfigPath()));
}

TEST_F(ConfigTest, FileOfAnotherLengthIsReplacedByDefaults) {
    const std::string fresh = FreshFile();
    // One byte too short, one too long and empty: only the exact length is accepted.
    for (std::size_t size : {ConfigFileSize - 1, ConfigFileSize + 1, std::size_t(0)}) {
        SCOPED_TRACE(size);
        boxes_.texts.clear();
        std::string f = fresh;
        f.resize(size, 'z');
        // Selects print slot 5, so the selection of 1 checked below proves that nothing of the old
        // file was kept. The empty file has no byte 9 to set.
        if (size) f[9] = 5;
        WriteFileBytes(ConfigPath(), f);
        initdefprini(OwnAppSlot, true, "MEDL");
        ASSERT_EQ(boxes_.texts.size(), 1u);
        EXPECT_EQ(boxes_.kinds[0], MessageBoxKind::Info);
        EXPECT_EQ(boxes_.texts[0], "Versionskonflikt av konfigurationsfilen \"" + ConfigPath().string() +
                                       Ansi("\" Nollställer. "));
        EXPECT_EQ(MainConfig->selectedPrintSetting(), 1);
        EXPECT_EQ(File(), fresh);
        // Closes the settings so that the next length meets a new start.
        ExitConfig();
    }
}

TEST_F(ConfigTest, GarbageLengthsNeverReadPastTheirFields) {
    FreshFile();
    // The length is right, so the file is accepted, and every length byte in it reads as 255, more
    // than any of the counted fields can hold.
    WriteFileBytes(ConfigPath(), std::string(ConfigFileSize, '\xFF'));
    initdefprini(OwnAppSlot, true, "MEDL");
    // The file was read, not rebuilt; the selection bytes count as 1.
    EXPECT_EQ(MainConfig->selectedLabelSetting(), 1);
    EXPECT_EQ(MainConfig->selectedPrintSetting(), 1);
    // A 41-byte name field has room for 40 characters after its length byte. The paths have no
    // closing zero here and stop at 1024 for the same reason.
    EXPECT_EQ(MainConfig->labelSettingName(10).size(), 40u);
    EXPECT_EQ(MainConfig->computerName().size(), 31u);
    EXPECT_EQ(MainConfig->exchangeFolder().size(), 1024u);
    EXPECT_EQ(MainConfig->slotDataDir(30).size(), 1024u);
    EXPECT_EQ(LabelConfig->printer.deviceName().size(), 80u);
    EXPECT_EQ(PrintConfig->printer.smallFont().faceName().size(), 80u);
    EXPECT_EQ(PrintConfig->fottext().size(), 64u);
    EXPECT_EQ(PrintConfig->pictureFile(4).size(), 1024u);
    // A divisor is never given out as the stored value here; it becomes 1, so a caller can divide
    // by it.
    EXPECT_EQ(PrintConfig->pictureDivisor(4), 1);
    EXPECT_EQ(PrintConfig->printer.columnCount(), 1);
    EXPECT_EQ(PrintConfig->printer.driverExtra(), 0u);
    EXPECT_EQ(PrintConfig->printer.devModeDeviceName().size(), 32u);
    std::string drv, dev, port;
    DevNamesToNames(PrintConfig->printer.bytes() + PrinterInfoBlock::DevNamesAt, PrinterInfoBlock::DevNamesSize,
                    drv, dev, port);
    // The stored offsets are all 65535, far outside the 496-byte structure, so each name comes out
    // empty.
    EXPECT_EQ(drv + dev + port, "");
    // The stored printer and data directory cannot be used; both are said.
    EXPECT_NE(MessageLine.str().find("Kan ej byta till biblioteket \"???"), std::string::npos) << MessageLine.str();
    EXPECT_EQ(MessageLine.size(), 160u);
    ExitConfig();
    const std::string f = File();
    EXPECT_EQ(f.size(), ConfigFileSize);
    // Slot 1 was selected and has been written again at exit, yet it is unchanged: the limits
    // apply when a value is read and do not alter the stored bytes.
    EXPECT_EQ(At(f, LabelSettingOffset(1), 9776), std::string(9776, '\xFF'));
    EXPECT_EQ(At(f, PrintSettingOffset(10), 16016), std::string(16016, '\xFF'));
}

TEST_F(ConfigTest, StoredPrinterThatCannotBeSelectedKeepsEverySetting) {
    initdefprini(OwnAppSlot, true, "MEDL");
    // A printer name that the system does not know. It is stored at exit and met again by the
    // second start.
    PrintConfig->printer.setDeviceName("Borta 2000");
    LabelConfig->setEtYn(7);
    ExitConfig();
    const std::string before = File();

    initdefprini(OwnAppSlot, true, "MEDL");
    EXPECT_TRUE(boxes_.texts.empty());
    EXPECT_EQ(PrintConfig->printer.deviceName(), "Borta 2000");
    EXPECT_EQ(LabelConfig->EtYn(), 7);
    EXPECT_EQ(MessageLine.str(), Ansi("Skrivaren \"Borta 2000\" kan inte väljas, utskrift sker på standardskrivaren"));
    // The start reports the printer in the message line but leaves the stored choice in the file,
    // so the setting works again once the printer is back.
    EXPECT_EQ(File(), before);
    ExitConfig();
    EXPECT_EQ(At(File(), PrintSettingOffset(1), 9776), At(before, PrintSettingOffset(1), 9776));
}

TEST_F(ConfigTest, MissingDataDirectoryIsReportedAndReplaced) {
    struct Case { std::string dir, shown; };
    const Case cases[] = {
        {"/finns/inte", "/finns/inte"},
        {"/finns/inte/\xC3\x85l\xC3\xB6 \xE2\x82\xAC \xE2\x9C\x93", "/finns/inte/" + Ansi("Ålö €") + " ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        initdefprini(OwnAppSlot, true, "MEDL");
        ASSERT_TRUE(MainConfig->setSlotDataDir(OwnAppSlot, c.dir));
        ExitConfig();
        // When the stored directory cannot be entered, the current one takes its place. Moving to
        // the temporary directory first makes that replacement a known path.
        ASSERT_EQ(chdir(tmp_.path().c_str()), 0);
        MessageLine = "";
        initdefprini(OwnAppSlot, true, "MEDL");
        // The path is stored as UTF-8 but shown in single bytes. In the second case Å, ö and €
        // have a byte of their own, while the check mark becomes a question mark.
        EXPECT_EQ(MessageLine.str(), "Kan ej byta till biblioteket \"" + c.shown + "\" 002");
        EXPECT_EQ(MainConfig->slotDataDir(OwnAppSlot), tmp_.str());
        EXPECT_EQ(MainConfig->currentDataDir(), tmp_.str());
        // Puts a usable directory back, so the first start of the next round finds nothing to
        // report.
        MainConfig->setSlotDataDir(OwnAppSlot, DataDir().string());
        ExitConfig();
    }
}

TEST_F(ConfigTest, OverlongPathsAreRefusedNotCut) {
    initdefprini(OwnAppSlot, false, "MEDL");
    const std::string before = MainConfig->slotDataDir(OwnAppSlot);
    // The field holds 1025 bytes including the closing zero, so 1024 is the longest path. A longer
    // one is refused and the old value stays, because a cut path would name another folder.
    EXPECT_FALSE(MainConfig->setSlotDataDir(OwnAppSlot, std::string(1025, 'a')));
    EXPECT_EQ(MainConfig->slotDataDir(OwnAppSlot), before);
    EXPECT_TRUE(MainConfig->setSlotDataDir(OwnAppSlot, std::string(1024, 'a')));
    EXPECT_EQ(MainConfig->slotDataDir(OwnAppSlot).size(), 1024u);
    EXPECT_FALSE(PrintConfig->setPictureFile(0, std::string(1025, 'b')));
    ExitConfig();

    // A documents folder so deep that the data folder would not fit.
    fs::path deep = tmp_.path();
    while (deep.string().size() < 1020) deep /= std::string(100, 'd');
    // The loop stops at 1020 bytes or more, and "/KanvoW64/data" adds 14, which passes the limit
    // of 1024.
    fs::create_directories(deep);
    SetDocumentsFolder(deep.string());
    initdefprini(OwnAppSlot, false, "MEDL");
    // The root is left empty rather than shortened, and the message box tells the user why.
    EXPECT_EQ(std::string(DataRootDir.view()), "");
    ASSERT_EQ(boxes_.texts.size(), 1u);
    EXPECT_EQ(boxes_.texts[0].rfind(Ansi("Sökvägen är för lång"), 0), 0u) << boxes_.texts[0];
}

TEST_F(ConfigTest, DevNamesLayout) {
    PrinterInfoBlock rec{};
    rec.setDriverName("abcdefgh");
    rec.setDeviceName("PR");
    rec.setPortName("port01");
    MakeDevNames(rec);
    const unsigned char* d = rec.bytes() + PrinterInfoBlock::DevNamesAt;
    // Offsets count 16-bit characters from the start, and four words come first, so the driver
    // name is at 4. Its 8 characters and a zero put the device at 13, and "PR" with its zero puts
    // the port at 16. The port name ends at character 21.
    EXPECT_EQ(cfgbytes::GetU16(d + 0), 4);
    EXPECT_EQ(cfgbytes::GetU16(d + 2), 13);
    EXPECT_EQ(cfgbytes::GetU16(d + 4), 16);
    EXPECT_EQ(cfgbytes::GetU16(d + 6), 0);
    EXPECT_EQ(cfgbytes::GetU16(d + 2 * 21), '1');
    EXPECT_EQ(cfgbytes::GetU16(d + 2 * 22), 0);  // character 23, the last, is zero
    std::string drv, dev, port;
    DevNamesToNames(d, PrinterInfoBlock::DevNamesSize, drv, dev, port);
    EXPECT_EQ(drv, "abcdefgh");
    EXPECT_EQ(dev, "PR");
    EXPECT_EQ(port, "port01");
    // A block cut short: names that start outside it are empty, a name that
    // runs to its end stops there.
    DevNamesToNames(d, 28, drv, dev, port);
    // 28 bytes are 14 characters. The device name starts at 13, so one letter of it remains, and
    // the port at 16 lies outside.
    EXPECT_EQ(drv, "abcdefgh");
    EXPECT_EQ(dev, "P");
    EXPECT_EQ(port, "");

    // Longest names: the structure stays inside its 496 bytes.
    const std::string longName = "\xC3\xA5" + std::string(85, 'n');
    rec.setDriverName(longName);
    rec.setDeviceName(longName);
    rec.setPortName(longName);
    // The first letter takes two bytes, so 80 bytes hold it and 78 of the 85 that follow.
    EXPECT_EQ(rec.deviceName().size(), 80u);  // cut at a character boundary
    rec.setColumnCount(3);
    MakeDevNames(rec);
    // Building the longest structure must leave the other fields of the record alone; a changed
    // count would mean that names ran over into it.
    EXPECT_EQ(rec.columnCount(), 3);
    DevNamesToNames(d, PrinterInfoBlock::DevNamesSize, drv, dev, port);
    EXPECT_EQ(port, rec.portName());
}

TEST_F(ConfigTest, DescriptionKeepsDriverDataOfTheSameDeviceOnly) {
    PrinterInfoBlock rec{};
    PrinterDescription d;
    d.device = "kontor";
    d.orientation = 2;
    d.paper = 11;
    d.resolution = 600;
    d.marginLeft = 2000;
    WritePrinterDescription(d, rec);
    // As if a Windows driver had stored private data for this device.
    rec.setDriverExtra(3);
    rec.bytes()[PrinterInfoBlock::DriverDataAt + 2] = 0x5A;
    // The device is the same as before, so this second write must keep the driver's private bytes
    // and their count.
    WritePrinterDescription(d, rec);
    EXPECT_EQ(rec.driverExtra(), 3u);
    EXPECT_EQ(rec.bytes()[PrinterInfoBlock::DriverDataAt + 2], 0x5A);
    const PrinterDescription back = ReadPrinterDescription(rec);
    EXPECT_EQ(back.device, "kontor");
    EXPECT_EQ(back.orientation, 2);
    EXPECT_EQ(back.paper, 11);
    EXPECT_EQ(back.resolution, 600);
    EXPECT_EQ(back.marginLeft, 2000);
    // With these flags the margin of 2000 is read back as it was written. Further down the flags
    // are cleared, and the reader has to convert.
    EXPECT_EQ(rec.pageSetupFlags(), 8u);
    EXPECT_EQ(rec.devModeDeviceName(), u"kontor");
    d.device = "hemma";
    WritePrinterDescription(d, rec);
    // The private data belonged to "kontor" and would mean nothing to the driver of another
    // device, so both the count and the bytes are cleared.
    EXPECT_EQ(rec.driverExtra(), 0u);
    EXPECT_EQ(rec.bytes()[PrinterInfoBlock::DriverDataAt + 2], 0);
    // Margins in thousandths of an inch and a draft quality.
    rec.setPageSetupFlags(0);
    rec.setMargins(1000, 0, 0, 0);
    rec.setPrintQuality(-1);
    // 1000 thousandths are one inch, 25.4 mm, which is 2540 in the hundredths of a millimetre that
    // the description uses.
    EXPECT_EQ(ReadPrinterDescription(rec).marginLeft, 2540);
    // A negative print quality is not a number of dots per inch, so no resolution is reported.
    EXPECT_EQ(ReadPrinterDescription(rec).resolution, 0);
}

TEST_F(ConfigTest, ConfigFolderThatCannotBeMadeLeavesTheSettingsInMemory) {
    // A plain file where the configuration folder should be.
    WriteFileBytes(home_ / "blocked", "x");
    // No folder can be created below a plain file, so the start fails to make its path and goes on
    // with defaults in memory.
    setenv("XDG_CONFIG_HOME", (home_ / "blocked").c_str(), 1);
    initdefprini(OwnAppSlot, true, "MEDL");
    ASSERT_EQ(boxes_.texts.size(), 1u);
    EXPECT_EQ(boxes_.texts[0], "kan inte skapa path \"" + (home_ / "blocked").string() + "\" ");
    EXPECT_EQ(MainConfig->labelSettingName(1), "Laser 3x8");
    EXPECT_EQ(LabelConfig->EtXn(), 3);
    ExitConfig();
    // Exit has nowhere to write and must not damage the file that stands in the way.
    EXPECT_EQ(ReadFileBytes(home_ / "blocked"), "x");
}

TEST_F(ConfigTest, DocumentsFolderFromUserDirs) {
    // The variable would otherwise decide, and user-dirs.dirs would not be consulted.
    unsetenv("XDG_DOCUMENTS_DIR");
    WriteFileBytes(home_ / ".config" / "user-dirs.dirs",
                   "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Skrivbord\"\n"
                   "XDG_DOCUMENTS_DIR=\"$HOME/Dokument\"\n");
    // The desktop line is passed over and $HOME is replaced by the home folder. Without the file,
    // the answer falls back to Documents in the home folder.
    EXPECT_EQ(DocumentsFolder(), (home_ / "Dokument").string());
    fs::remove(home_ / ".config" / "user-dirs.dirs");
    EXPECT_EQ(DocumentsFolder(), (home_ / "Documents").string());
    SetDocumentsFolder("/given/by/qt/");
    // A folder that was set explicitly comes before the other sources, and its closing slash is
    // removed so that names can be joined to it.
    EXPECT_EQ(DocumentsFolder(), "/given/by/qt");
}

TEST_F(ConfigTest, SomethingElseAtTheFileNameIsLeftAlone) {
    for (const char* kind : {"folder", "fifo"}) {
        SCOPED_TRACE(kind);
        fs::create_directories(ConfigPath().parent_path());
        // Opening a FIFO for reading normally waits for a writer, so a start that simply opened
        // the name would hang here.
        if (std::string(kind) == "folder") fs::create_directory(ConfigPath());
        else ASSERT_EQ(mkfifo(ConfigPath().c_str(), 0600), 0);
        initdefprini(OwnAppSlot, true, "MEDL");
        EXPECT_EQ(MainConfig->printSettingName(1), Ansi("arial.stående"));
        EXPECT_FALSE(OpenConfigFile());
        ExitConfig();
        // Neither start nor exit may replace or remove what was found there. It is removed
        // afterwards to free the name for the next kind.
        EXPECT_EQ(fs::is_directory(ConfigPath()), std::string(kind) == "folder");
        EXPECT_EQ(fs::is_fifo(ConfigPath()), std::string(kind) == "fifo");
        fs::remove(ConfigPath());
    }
}

} // namespace
