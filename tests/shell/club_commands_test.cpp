// The main window's club and season commands on clubs made through the club
// layer in a temporary data folder: selecting and deleting clubs (the
// current club kept), seasons, the ninth club refused, "skapa nya" asked
// before data are lost (a box that fails counts as No), the data directory
// changed with a club open, and commands run by their object name.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/messages.h"
#include "club/file_care.h"
#include "shell/club_commands.h"
#include "tests/club/club_fixture.h"

namespace {

namespace fs = std::filesystem;

// Boxes that answer with scripted buttons and log what they showed.
class ScriptedBoxes : public MessageBoxes {
public:
    int Show(MessageBoxKind kind, std::string_view text) override {
        shown.push_back({kind, std::string(text)});
        if (buttons.empty()) return MsgButtonFailed;
        const int b = buttons.front();
        buttons.erase(buttons.begin());
        return b;
    }
    struct Box {
        MessageBoxKind kind;
        std::string text;
    };
    std::vector<Box> shown;
    std::vector<int> buttons;
};

class NoFolders : public FileCareServices {
public:
    std::string ChooseFolder(void*, std::string_view, const std::string&) override { return {}; }
    std::int64_t AvailVirtualMem() override { return std::int64_t(1) << 32; }
};

class ClubCommandsTest : public clubtest::ClubTest {
protected:
    // Club n's name as the club file holds it ("" when it is no live club).
    std::string StoredName(int n) {
        auto probe = std::make_unique<ClubData>(svc);
        probe->CurrentDataDir = club->CurrentDataDir;
        probe->CurInfo = std::make_unique<InfoRec>();
        probe->InfoSaved = std::make_unique<InfoRec>();
        std::int32_t r = n;
        bool found = false, end = true;
        probe->ReadInfoRec(RcRtn, "", r, found, end);
        return found ? probe->CurInfo->Klubb.str() : std::string();
    }
    // Three clubs, club 2 selected.
    void ThreeClubs() {
        MakeClubFile();
        AddClub("Ett");
        AddClub("Two");
        AddClub("Tre");
        ::SelectDatabase(*club, 2);
        ASSERT_EQ(club->CurrentClub(), 2);
    }
};

TEST_F(ClubCommandsTest, SelectDatabaseWritesTheOldClubBackAndRemembersTheNewOne) {
    ThreeClubs();
    club->CurInfo->Klubb = "Tva";
    ::SelectDatabase(*club, 3);
    EXPECT_EQ(club->CurrentClub(), 3);
    EXPECT_TRUE(club->MedlFileOpen);
    EXPECT_EQ(club->CurInfo->Klubb.str(), "Tre");
    EXPECT_EQ(svc.rememberedClub, 3);
    EXPECT_EQ(StoredName(2), "Tva");

    // A club number past the file opens nothing and is not remembered.
    ::SelectDatabase(*club, 6);
    EXPECT_FALSE(club->MedlFileOpen);
    EXPECT_EQ(svc.rememberedClub, 0);
}

TEST_F(ClubCommandsTest, DeleteDatabaseKeepsTheClubSelectedBeforeUnlessItWentAway) {
    struct Case {
        const char* what;
        int selected;  // 0: none
        int deleted;
        bool yes;
        int selectedAfter;
        bool gone;
    } cases[] = {
        {"another club", 2, 3, true, 2, true},
        {"the current club", 2, 2, true, 0, true},
        {"the current club, No", 2, 2, false, 2, false},
        {"another club, No", 2, 1, false, 2, false},
        {"no club selected", 0, 1, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir d;
        club->CloseDatabaseFiles();
        club->CurrentDataDir = d.str();
        club->OpenInfoFile();
        CreateFileBlock(d.file("MedlZelm"), static_cast<int>(sizeof(InfoRec)), 0, club->InfoKeys);
        club->OpenInfoFile();
        AddClub("Ett");
        AddClub("Two");
        AddClub("Tre");
        if (c.selected)
            ::SelectDatabase(*club, c.selected);
        else
            club->CloseDatabaseFiles(), club->NewInfoRec();
        svc.answers = {c.yes};
        DeleteDatabase(*club, c.deleted);
        EXPECT_EQ(club->CurrentClub(), c.selectedAfter);
        EXPECT_EQ(club->MedlFileOpen, c.selectedAfter != 0);
        EXPECT_EQ(svc.rememberedClub, c.selectedAfter);
        EXPECT_EQ(StoredName(c.deleted).empty(), c.gone);
        EXPECT_EQ(fs::exists(d.file("Medl0" + std::to_string(c.deleted) + ".DAT")), !c.gone);
        if (c.selectedAfter) {
            EXPECT_EQ(club->CurInfo->Lnr.str(), "0" + std::to_string(c.selectedAfter));
        }
        club->CloseDatabaseFiles();
    }
}

TEST_F(ClubCommandsTest, DeleteDatabasePastTheFileChangesNothing) {
    ThreeClubs();
    svc.questionsAsked = 0;
    DeleteDatabase(*club, 4);
    EXPECT_EQ(svc.questionsAsked, 0);
    EXPECT_EQ(club->CurrentClub(), 2);
    EXPECT_TRUE(club->MedlFileOpen);
}

TEST_F(ClubCommandsTest, SelectSeasonCreatesItsFilesOnceAndTheSameSeasonDoesNothing) {
    MakeClubFile();
    AddClub("Ett");
    EXPECT_TRUE(::SelectSeason(*club, 3));
    EXPECT_TRUE(club->SeasonFilesOpen);
    EXPECT_TRUE(Exists("Anm0301.DAT"));
    EXPECT_TRUE(Exists("Lag0301.DAT"));
    FileBlockPtr before = club->AnmFile;
    EXPECT_FALSE(::SelectSeason(*club, 3));
    EXPECT_EQ(club->AnmFile, before);
    EXPECT_TRUE(::SelectSeason(*club, 10));
    EXPECT_EQ(club->CurInfo->anmval, 10);
    EXPECT_TRUE(Exists("Anm1001.DAT"));
    // The season is the club's: it is there again after reselecting the club.
    ::SelectDatabase(*club, 1);
    EXPECT_EQ(club->CurInfo->anmval, 10);
    EXPECT_TRUE(club->SeasonFilesOpen);
}

TEST_F(ClubCommandsTest, InputInfoSteps) {
    CountingBeeper beeper;
    ScopedBeeper scope(&beeper);
    std::vector<std::string> history;
    auto push = [&](std::string_view t) { history.emplace_back(t); };

    club->OpenInfoFile();
    club->InfoState[1] = 3;
    EXPECT_EQ(StartInputInfo(*club, true, push), InputInfoStep::Nothing);
    EXPECT_EQ(club->CurrentClub(), 0);

    MakeClubFile();
    for (int i = 1; i <= 7; ++i) AddClub("Klubb " + std::to_string(i));
    EXPECT_EQ(StartInputInfo(*club, true, push), InputInfoStep::OpenDialog);
    AddClub("Klubb 8");
    EXPECT_EQ(StartInputInfo(*club, false, push), InputInfoStep::OpenDialog);
    EXPECT_TRUE(history.empty());
    EXPECT_EQ(beeper.count, 0);
    EXPECT_EQ(StartInputInfo(*club, true, push), InputInfoStep::MaxReached);
    EXPECT_EQ(history, std::vector<std::string>{Ansi("Max antal föreningar uppnått!")});
    EXPECT_EQ(beeper.count, 1);
    EXPECT_EQ(club->CurrentClub(), 8);
}

TEST_F(ClubCommandsTest, CreateNewClubFileAsksOnlyWhenDataAreAtStake) {
    // No club file: made at once.
    EXPECT_TRUE(CreateNewClubFile(*club));
    EXPECT_EQ(svc.questionsAsked, 0);
    EXPECT_TRUE(club->InfoFilePresent);

    // An empty club file: replaced at once.
    EXPECT_TRUE(CreateNewClubFile(*club));
    EXPECT_EQ(svc.questionsAsked, 0);

    // Clubs in it: No keeps every club and the one selected.
    AddClub("Ett");
    svc.msgText = [](int n) { return n == 504 ? MsgText(504) : "msg " + std::to_string(n); };
    svc.answers = {false};
    EXPECT_FALSE(CreateNewClubFile(*club));
    EXPECT_EQ(svc.questionsAsked, 1);
    EXPECT_EQ(svc.shown.back().code, 101);
    EXPECT_EQ(svc.shown.back().text, Ansi("Befintliga datafiler kommer att förstöras. OK?"));
    EXPECT_EQ(club->CurrentClub(), 1);
    EXPECT_TRUE(club->MedlFileOpen);
    EXPECT_EQ(StoredName(1), "Ett");

    // Yes: an empty club file, no club selected.
    svc.answers = {true};
    EXPECT_TRUE(CreateNewClubFile(*club));
    EXPECT_EQ(svc.questionsAsked, 2);
    EXPECT_TRUE(club->InfoFilePresent);
    EXPECT_FALSE(club->MedlFileOpen);
    EXPECT_EQ(club->CurrentClub(), 0);
    EXPECT_EQ(club->InfoUsedRecs, 0);
    EXPECT_EQ(StoredName(1), "");
}

TEST_F(ClubCommandsTest, CreateNewClubFileAsksAboutAClubFileThatDoesNotOpen) {
    // A damaged club file is not counted, but making a new one replaces it.
    testsupport::WriteFileBytes(File("MedlZelm.DAT"), std::string(100, 'x'));
    club->OpenInfoFile();
    ASSERT_FALSE(club->InfoFilePresent);
    svc.answers = {false};
    EXPECT_FALSE(CreateNewClubFile(*club));
    EXPECT_EQ(svc.questionsAsked, 1);
    EXPECT_EQ(Bytes("MedlZelm.DAT"), std::string(100, 'x'));
}

// The message routine's own questions, through the message boxes.
class RoutedServices : public LocalClubServices {
public:
    bool ShowMessageLine(int code) override {
        shown.push_back({code, messageLine});
        MessageLine = messageLine;
        const bool r = ::ShowMessageLine(code);
        messageLine = MessageLine.str();
        return r;
    }
};

class FailedBoxTest : public ClubCommandsTest {
protected:
    void SetUp() override {
        ClubCommandsTest::SetUp();
        club.reset();
        routed.dataDir = dir.str();
        routed.startIsam = [] { return true; };
        routed.clock = svc.clock;
        routed.msgText = [](int n) { return MsgText(n); };
        club = std::make_unique<ClubData>(routed);
        ASSERT_TRUE(club->AllocateRecordBuffers());
        SetMessageBoxes(&boxes);
    }
    void TearDown() override {
        SetMessageBoxes(nullptr);
        ClubCommandsTest::TearDown();
    }
    RoutedServices routed;
    ScriptedBoxes boxes;
};

TEST_F(FailedBoxTest, AQuestionThatCannotBeShownDestroysNothing) {
    MakeClubFile();
    AddClub("Ett");
    AddClub("Two");
    // No buttons scripted: every box fails to show.
    EXPECT_FALSE(CreateNewClubFile(*club));
    DeleteDatabase(*club, 1);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].kind, MessageBoxKind::Question);
    EXPECT_EQ(boxes.shown[0].text, Ansi("Befintliga datafiler kommer att förstöras. OK?"));
    EXPECT_EQ(boxes.shown[1].text, "ZLDataBas: Ett raderas ");
    EXPECT_EQ(StoredName(1), "Ett");
    EXPECT_EQ(StoredName(2), "Two");
    EXPECT_TRUE(Exists("Medl01.DAT"));
    EXPECT_EQ(club->CurrentClub(), 2);

    // A Yes does go on.
    boxes.buttons = {MsgButtonYes};
    DeleteDatabase(*club, 1);
    EXPECT_EQ(StoredName(1), "");
    EXPECT_FALSE(Exists("Medl01.DAT"));
    EXPECT_EQ(club->CurrentClub(), 2);
}

TEST_F(ClubCommandsTest, ChangingTheDataDirectoryWithAClubOpen) {
    // The other folder has a club file of its own with a club 1.
    testsupport::TempDir other;
    club->CurrentDataDir = other.str();
    CreateFileBlock(other.file("MedlZelm"), static_cast<int>(sizeof(InfoRec)), 0, club->InfoKeys);
    club->OpenInfoFile();
    AddClub("Borta");
    LeaveDataDir(*club);
    club->CurrentDataDir = dir.str();

    MakeClubFile();
    AddClub("Hemma");
    ::SelectSeason(*club, 2);
    club->CurInfo->Klubb = "Hemma ny";

    LeaveDataDir(*club);
    EXPECT_FALSE(club->MedlFileOpen);
    EXPECT_FALSE(club->SeasonFilesOpen);
    EXPECT_EQ(svc.messageLine, Ansi("Filerna stängda.."));
    EnterDataDir(*club, other.str());
    EXPECT_TRUE(club->InfoFilePresent);
    EXPECT_EQ(club->CurrentClub(), 0);
    EXPECT_EQ(DataStatusLine(*club), Ansi("<förening ej vald/inmatad>"));

    // The club record went into the folder it came from, not the new one.
    EXPECT_EQ(StoredName(1), "Borta");
    club->CurrentDataDir = dir.str();
    EXPECT_EQ(StoredName(1), "Hemma ny");
    club->CurrentDataDir = other.str();

    // The end stores the new folder.
    club->EndClubData();
    EXPECT_EQ(svc.dataDir, other.str());
}

TEST_F(ClubCommandsTest, TheSameDataDirectoryAgainKeepsTheClubOpen) {
    // A cancelled folder choice leaves the directory as it was: the club and
    // its season are open again afterwards, as before the command.
    MakeClubFile();
    AddClub("Ett");
    AddClub("Hemma");
    ::SelectSeason(*club, 3);
    ASSERT_EQ(club->CurrentClub(), 2);
    LeaveDataDir(*club);
    EnterDataDir(*club, dir.str());
    EXPECT_EQ(club->CurrentClub(), 2);
    EXPECT_TRUE(club->MedlFileOpen);
    EXPECT_TRUE(club->SeasonFilesOpen);
    EXPECT_EQ(club->CurInfo->Klubb.view(), "Hemma");
    EXPECT_EQ(club->CurInfo->anmval, 3);
}

TEST_F(ClubCommandsTest, ADataDirectoryWithoutClubFile) {
    MakeClubFile();
    AddClub("Hemma");
    testsupport::TempDir empty;
    LeaveDataDir(*club);
    EnterDataDir(*club, empty.str());
    EXPECT_FALSE(club->InfoFilePresent);
    EXPECT_EQ(DataStatusLine(*club), "<datafiler saknas>");
    EXPECT_TRUE(fs::is_empty(empty.path()));
}

TEST_F(ClubCommandsTest, CommandsRunByObjectName) {
    NoFolders care;
    auto run = [&](const char* name) { return RunClubCommand(*club, *FindCommand(name), care, nullptr); };
    EXPECT_TRUE(run("skapanya1"));
    EXPECT_TRUE(club->InfoFilePresent);
    AddClub("Ett");
    AddClub("Two");
    club->CloseDatabaseFiles();
    EXPECT_TRUE(run("v01"));
    EXPECT_EQ(club->CurrentClub(), 2);
    EXPECT_TRUE(run("s0"));
    EXPECT_EQ(club->CurInfo->anmval, 10);
    EXPECT_TRUE(Exists("Anm1002.DAT"));
    svc.answers = {true};
    EXPECT_TRUE(run("r00"));
    EXPECT_EQ(StoredName(1), "");
    EXPECT_EQ(club->CurrentClub(), 2);
    // A cancelled folder choice: the backup copies nothing and the club stays.
    EXPECT_TRUE(run("tbKopiera"));
    EXPECT_EQ(club->CurrentClub(), 2);
    // An export whose file choice is cancelled (no file dialog here) writes nothing.
    const auto before = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
    for (const char* exportCommand : {"freningen1", "medlemmar1", "tvlingar1"}) EXPECT_TRUE(run(exportCommand));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), before);
    // The window's own commands are not run here.
    for (const char* own : {"new", "mnuMedlReg", "avsluta", "skickaEmail", "resultat1"}) EXPECT_FALSE(run(own)) << own;
}

} // namespace
