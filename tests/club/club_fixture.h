#pragma once
// A club data context on real files in a temporary data folder, with the
// in-memory services, and helpers that set up clubs and seasons.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "club/club_data.h"
#include "club/defaults.h"
#include "storage/file_block.h"
#include "storage/isam_status.h"
#include "tests/support/temp_dir.h"


namespace clubtest {

// The start ended on a memory shortage: exit code 8 after an information box
// with the text.
inline void ExpectStartEnded(const LocalClubServices& s, const std::string& text) {
    ASSERT_EQ(s.exitCodes.size(), 1u);
    EXPECT_EQ(s.exitCodes[0], 8);
    ASSERT_FALSE(s.shown.empty());
    EXPECT_EQ(s.shown.back().code, 201);
    EXPECT_EQ(s.shown.back().text, text);
}

// Another process holding a file: an open file description of its own with
// an exclusive flock, as the engine takes for every file it opens.
class HeldFile {
public:
    explicit HeldFile(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~HeldFile() { Release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const { return fd_ >= 0; }
    void Release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

class ClubTest : public ::testing::Test {
protected:
    void SetUp() override {
        svc.dataDir = dir.str();
        svc.startIsam = [] { return InitIsam(0, 64) >= 8; };
        svc.exitIsam = [] { ::ExitIsam(); };
        svc.clock = [] { return ClockReading{2025, 4, 7, 12, 0, 0, 0, 1}; };
        club = std::make_unique<ClubData>(svc);
        ASSERT_TRUE(club->AllocateRecordBuffers());
    }
    void TearDown() override {
        club.reset();
        IsamCloseAtProgramEnd();
    }

    std::string File(const std::string& name) const { return dir.file(name); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }
    std::string Bytes(const std::string& name) const { return testsupport::ReadFileBytes(dir.file(name)); }

    // A new club file, counted as the program does at start.
    void MakeClubFile() {
        CreateFileBlock(File("MedlZelm"), static_cast<int>(sizeof(InfoRec)), 0, club->InfoKeys);
        ASSERT_TRUE(IsamSuccess) << IsamError;
        club->OpenInfoFile();
        ASSERT_TRUE(club->InfoFilePresent);
    }

    // Adds a club as the club dialog does (the current one closed first);
    // returns its number, with its member file open.
    int AddClub(const std::string& name) {
        club->CloseDatabaseFiles();
        club->NewInfoRec();
        club->CurInfo->Klubb = name;
        std::int32_t n = 0;
        club->WriteInfoRec(true, n);
        EXPECT_TRUE(IsamSuccess) << IsamError;
        club->CreateMemberFile();
        EXPECT_TRUE(club->MedlFileOpen);
        return n;
    }

    // A club file with the club "OK Test" open, fee categories 1 and 2
    // named "SE" and "JU".
    void MakeTestClub() {
        MakeClubFile();
        AddClub("OK Test");
        club->CurInfo->Category[1].Name = "SE";
        club->CurInfo->Category[2].Name = "JU";
    }

    // Selects a season as the main window does.
    void SelectSeason(int s) {
        club->CloseSeasonFiles();
        club->CurInfo->anmval = static_cast<std::int16_t>(s);
        club->OpenSeasonFiles(true);
    }

    testsupport::TempDir dir;
    LocalClubServices svc;
    std::unique_ptr<ClubData> club;
};

} // namespace clubtest
