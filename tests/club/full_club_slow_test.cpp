// A club at the limits of the data model: 1599 members, 10 seasons of 199
// competitions with up to 200 entries each. It is built without flushing
// (the data only have to be right, not safe against a power cut), then its
// indexes are rebuilt and it is backed up, and every record, link and sum is
// checked afterwards. The rebuild is timed without and with flushing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/messages.h"
#include "base/text.h"
#include "club/file_care.h"
#include "storage/file_layer.h"
#include "storage/isam.h"
#include "tests/club/club_generator.h"
#include "tests/support/counting_file_layer.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempDir;

namespace {

using CountingLayer = testsupport::CountingFileLayer;
using LayerScope = testsupport::FileLayerScope;

class NoFolders : public FileCareServices {
public:
    std::string folder;
    std::string ChooseFolder(void*, std::string_view, const std::string&) override { return folder; }
    std::int64_t AvailVirtualMem() override { return std::int64_t(1) << 32; }
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The cost of one fsync of a small file in the folder, on average.
double FsyncCost(const std::string& folder) {
    const std::string name = folder + "/fsync.probe";
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0) return 0.0;
    const auto t = std::chrono::steady_clock::now();
    constexpr int n = 200;
    for (int i = 0; i < n; ++i) {
        if (::pwrite(fd, &i, sizeof i, 0) != static_cast<ssize_t>(sizeof i)) break;
        ::fsync(fd);
    }
    const double s = Seconds(t) / n;
    ::close(fd);
    ::unlink(name.c_str());
    return s;
}

class FullClub : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dataDir);
        svc.dataDir = dataDir;
        svc.msgText = [](int n) { return MsgText(n); };
        svc.startIsam = [] { return InitIsam(0, 200) >= 8; };
        svc.exitIsam = [] { ::ExitIsam(); };
        svc.clock = [] { return ClockReading{2025, 4, 7, 12, 0, 0, 0, 1}; };
        club = std::make_unique<ClubData>(svc);
        ASSERT_TRUE(club->AllocateRecordBuffers());
    }
    void TearDown() override {
        club.reset();
        IsamCloseAtProgramEnd();
    }

    // Rebuilds and checks that nothing was lost; the seconds it took.
    double RebuildAndCheck(const clubgen::Digest& before, int selected, std::size_t members) {
        svc.shown.clear();
        const auto t = std::chrono::steady_clock::now();
        RebuildIndexes(*club, care, nullptr);
        const double s = Seconds(t);
        EXPECT_TRUE(svc.TextsShown(201).empty()) << svc.TextsShown(201)[0];
        EXPECT_TRUE(club->SeasonFilesOpen);
        EXPECT_EQ(club->CurInfo->anmval, selected);
        EXPECT_EQ(static_cast<std::size_t>(UsedRecs(club->MedlFile)), members);
        EXPECT_EQ(static_cast<std::size_t>(FileLen(club->MedlFile)), members + 1);  // no holes left
        EXPECT_TRUE(clubgen::TakeDigest(*club) == before);
        EXPECT_EQ(clubgen::CheckSums(*club), "");
        EXPECT_EQ(clubgen::CheckCategories(*club), "");
        EXPECT_TRUE(StaleTempFiles(dataDir).empty());
        return s;
    }

    TempDir root;
    std::string dataDir = root.file("data");
    LocalClubServices svc;
    std::unique_ptr<ClubData> club;
    NoFolders care;
    CountingLayer layer;
};

TEST_F(FullClub, RebuildAndBackupKeepEverything) {
    LayerScope scope(&layer);
    clubgen::Options o;
    o.seed = 2025;
    o.members = MaxMembers;
    o.seasons = MaxSeasons;
    o.competitions = MaxCompetitions;
    o.maxEntries = MaxEntries;
    o.fullEvery = 4;
    o.teamEvery = 5;
    o.holes = 24;
    o.selectedSeason = 7;
    o.probeLimit = true;

    auto t = std::chrono::steady_clock::now();
    const clubgen::Generated g = clubgen::Generate(*club, o);
    const double built = Seconds(t);
    EXPECT_TRUE(g.limitRefused);
    EXPECT_EQ(g.limitMessage, Ansi("Maxantalet [1600] uppnått. Kan ej addera!"));
    ASSERT_EQ(g.competitions, MaxSeasons * MaxCompetitions);
    ASSERT_EQ(g.deleted.size(), 24u);

    // The season statistics are large, yet no 16-bit count is at its limit.
    int largest = 0;
    for (int s = 1; s <= MaxSeasons; ++s)
        for (int c = 0; c <= 5; ++c) {
            const CategoryAnmRec& a = club->CurInfo->CategoryAnm[s][c];
            EXPECT_GT(a.AnmCount, 0) << s << "/" << c;
            EXPECT_LT(a.AnmCount, 32000) << s << "/" << c;
            EXPECT_LT(a.EanmCount, 32000) << s << "/" << c;
            largest = std::max(largest, static_cast<int>(a.AnmCount));
        }
    EXPECT_GT(largest, 10000);
    ASSERT_EQ(clubgen::CheckSums(*club), "");

    const clubgen::Digest before = clubgen::TakeDigest(*club);
    ASSERT_EQ(before.competitions, MaxSeasons * MaxCompetitions);
    ASSERT_EQ(before.members.size(), static_cast<std::size_t>(MaxMembers) - 24);

    layer.Reset();
    const double quick = RebuildAndCheck(before, 7, before.members.size());
    const long syncs = layer.Syncs();

    // The backup of the selected season, compared with its source.
    TempDir target;
    care.folder = target.str();
    layer.Reset();
    t = std::chrono::steady_clock::now();
    BackupDatabase(*club, care, nullptr);
    const double backup = Seconds(t);
    EXPECT_TRUE(svc.TextsShown(201).empty());
    EXPECT_NE(svc.messageLine.find("..lyckad kopiering!!"), std::string::npos) << svc.messageLine;
    int files = 0;
    for (const auto& e : fs::directory_iterator(target.path())) {
        const std::string n = e.path().filename().string();
        EXPECT_EQ(ReadFileBytes(e.path()), ReadFileBytes(dataDir + "/" + n)) << n;
        ++files;
    }
    EXPECT_EQ(files, 10);  // no index file of the team file
    EXPECT_TRUE(fs::exists(target.file("Anm0701.DAT")));
    EXPECT_EQ(fs::file_size(target.file("Anm0701.DAT")), fs::file_size(dataDir + "/Anm0701.DAT"));

    // The same rebuild again, now flushing as the program does. Only the
    // rebuild flushes: the check after it runs without.
    double flushed = 0;
    long flushedSyncs = 0;
    {
        const char* env = std::getenv("KLUBB_SLOW_NO_FSYNC");
        if (!env || std::string(env) != "1") {
            layer.Reset();
            layer.sync = true;
            svc.shown.clear();
            t = std::chrono::steady_clock::now();
            RebuildIndexes(*club, care, nullptr);
            flushed = Seconds(t);
            layer.sync = false;
            flushedSyncs = layer.Syncs();
            EXPECT_TRUE(svc.TextsShown(201).empty());
            EXPECT_TRUE(clubgen::TakeDigest(*club) == before);
        }
    }
    const double perSync = FsyncCost(dataDir);

    std::printf("\nfull club: %d members (%zu after %zu holes), %d competitions, %d entries, %d team records\n",
                MaxMembers, before.members.size(), g.deleted.size(), g.competitions, g.entries, g.teamRecords);
    std::printf("  built without flushing:     %7.2f s\n", built);
    std::printf("  rebuild without flushing:   %7.2f s, %ld fsyncs skipped\n", quick, syncs);
    if (flushed > 0)
        std::printf("  rebuild with flushing:      %7.2f s, %ld fsyncs (%.3f ms each alone: %.2f s)\n", flushed,
                    flushedSyncs, perSync * 1000, perSync * static_cast<double>(flushedSyncs));
    std::printf("  backup of season 7:         %7.2f s\n", backup);
    RecordProperty("rebuild_seconds_no_flush", std::to_string(quick));
    RecordProperty("rebuild_seconds_flush", std::to_string(flushed));
    RecordProperty("rebuild_fsyncs", std::to_string(flushedSyncs ? flushedSyncs : syncs));
}

} // namespace
