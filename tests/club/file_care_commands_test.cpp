// The three file-care commands on a club in a temporary data folder: the
// backup (its files with and without a season, the copy into the data folder
// refused, failures), the index rebuild (renumbering with holes, team links,
// stale moved-aside files, failures part-way put back) and the new club file.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "base/config.h"
#include "base/messages.h"
#include "base/text.h"
#include "club/file_care.h"
#include "storage/file_layer.h"
#include "tests/club/club_fixture.h"
#include "tests/club/club_generator.h"

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

class ScriptedCare : public FileCareServices {
public:
    std::string ChooseFolder(void*, std::string_view caption, const std::string& start) override {
        captions.emplace_back(caption);
        starts.push_back(start);
        if (folders.empty()) return {};
        std::string f = folders.front();
        folders.erase(folders.begin());
        return f;
    }
    std::int64_t AvailVirtualMem() override { return virtualMem; }
    std::vector<std::string> folders, captions, starts;
    std::int64_t virtualMem = std::int64_t(1) << 32;
};

// The POSIX layer that fails the nth write into files whose name holds `part`.
class FailWritesTo : public PosixFileLayer {
public:
    std::string part;
    int failAt = 0;  // 0: never
    int seen = 0;
    std::map<int, std::string> names;
    int Open(const std::string& n, int& h) override {
        const int rc = PosixFileLayer::Open(n, h);
        if (!rc) names[h] = n;
        return rc;
    }
    int Create(const std::string& n, int& h) override {
        const int rc = PosixFileLayer::Create(n, h);
        if (!rc) names[h] = n;
        return rc;
    }
    int WriteAt(int h, std::int64_t off, const void* b, std::size_t c, std::size_t& done) override {
        if (failAt > 0 && names[h].find(part) != std::string::npos && ++seen == failAt) {
            done = 0;
            return WinDiskFull;
        }
        return PosixFileLayer::WriteAt(h, off, b, c, done);
    }
};

// The POSIX layer without flushes, for tests that write much.
class NoSyncLayer : public PosixFileLayer {
public:
    int Flush(int) override { return 0; }
    int SyncFolder(const std::string&) override { return 0; }
};

struct LayerScope {
    explicit LayerScope(FileLayer* l) : previous(&CurrentFileLayer()) { SetFileLayer(l); }
    ~LayerScope() { SetFileLayer(previous); }
    FileLayer* previous;
};

std::map<std::string, std::string> FolderBytes(const std::string& folder) {
    std::map<std::string, std::string> r;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) r[e.path().filename().string()] = ReadFileBytes(e.path());
    return r;
}

// The names of the files whose bytes differ between two states of a folder.
std::vector<std::string> Changed(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
    std::set<std::string> names;
    for (const auto& [n, x] : a) names.insert(n);
    for (const auto& [n, x] : b) names.insert(n);
    std::vector<std::string> r;
    for (const auto& n : names) {
        const auto i = a.find(n), j = b.find(n);
        if (i == a.end() || j == b.end() || i->second != j->second) r.push_back(n);
    }
    return r;
}

class FileCareTest : public clubtest::ClubTest {
protected:
    void SetUp() override {
        // The data need not survive a power cut here: no flushing.
        SetFileLayer(&fast_);
        clubtest::ClubTest::SetUp();
        svc.msgText = [](int n) { return MsgText(n); };
        club->CurrentDataDir = dir.str();
    }

    // The club of the generator, small, left selected on `season`.
    clubgen::Generated Small(int season = 1, int seasons = 2) {
        clubgen::Options o;
        o.seasons = seasons;
        o.selectedSeason = season;
        auto g = clubgen::Generate(*club, o);
        svc.shown.clear();
        return g;
    }

    std::int32_t AddMember(const std::string& last, const std::string& first, const std::string& code) {
        club->NewMedlRec();
        club->CurMedl->lastname = last;
        club->CurMedl->firstname = first;
        club->CurMedl->avgkod = code;
        club->CurMedl->Lnr = last.substr(0, 4);
        std::int32_t rec = 0;
        club->AddMember(true, rec);
        EXPECT_TRUE(IsamSuccess);
        return rec;
    }

    // A competition whose entry rows hold the given member references (0 = empty row).
    std::int32_t AddCompetition(const std::string& date, const std::vector<int>& precs, int teamRows = 0) {
        club->NewAnmRec();
        club->CurAnm->tDatum = date;
        for (std::size_t j = 0; j < precs.size(); ++j) {
            persanmRec& r = club->CurAnm->persAnm[static_cast<int>(j) + 1];
            r.prec = static_cast<std::int16_t>(precs[j]);
            if (precs[j] > 0) {
                std::int32_t m = precs[j];
                bool found = false, fileEnd = false;
                club->FindMember(RcRtn, "", m, found, fileEnd);
                r.lastname = club->CurMedl->lastname.view();
                r.firstname = club->CurMedl->firstname.view();
                r.avgflag = 1;
            }
        }
        for (int t = 1; t <= teamRows; ++t) {
            club->CurLag->L[t].antal = 1;
            club->CurLag->L[t].namn = "Lag " + std::to_string(t);
            club->CurLag->L[t].avgift = 100.0;
        }
        if (teamRows) club->RecountTeamTotals();
        club->AddEntryTotals(+1);
        std::int32_t rec = 0;
        club->AddCompetition(true, rec);
        EXPECT_TRUE(IsamSuccess);
        return rec;
    }

    // The member references of the competition at `date` of season s, in row order (0 for empty rows up to the last entry).
    std::vector<int> Precs(int s, const std::string& date) {
        SelectSeason(s);
        std::int32_t rec = 0;
        bool found = false, fileEnd = false;
        club->FindCompetition(FindRtn, date, rec, found, fileEnd);
        EXPECT_TRUE(found) << date;
        std::vector<int> r;
        int last = 0;
        for (int j = 1; j <= MaxEntries; ++j)
            if (club->CurAnm->persAnm[j].prec != 0) last = j;
        for (int j = 1; j <= last; ++j) r.push_back(club->CurAnm->persAnm[j].prec);
        return r;
    }

    void TearDown() override {
        clubtest::ClubTest::TearDown();
        SetFileLayer(nullptr);
    }

    std::vector<std::string> Shown(int code) const { return svc.TextsShown(code); }

    // Rebuilds club 1 with the `at`th write into files whose name holds
    // `part` failing; returns the data folder's files as they were before.
    std::map<std::string, std::string> RebuildFailingWrite(const std::string& part, int at, int* seen = nullptr) {
        club->CloseDatabaseFiles();
        auto before = FolderBytes(dir.str());
        club->SwitchDatabase(1);
        FailWritesTo layer;
        layer.part = part;
        layer.failAt = at;
        {
            LayerScope scope(&layer);
            RebuildIndexes(*club, care, nullptr);
        }
        if (seen) *seen = layer.seen;
        return before;
    }

    NoSyncLayer fast_;

    ScriptedCare care;
};

// --- backup ---

TEST_F(FileCareTest, BackupWithoutSeasonCopiesClubAndMemberFilesOnly) {
    Small();
    club->CloseSeasonFiles();
    club->CurInfo->anmval = 0;
    TempDir target;
    care.folders = {target.str() + "/"};
    BackupDatabase(*club, care, nullptr);

    std::set<std::string> names;
    for (const auto& [n, b] : FolderBytes(target.str())) names.insert(n);
    EXPECT_EQ(names, (std::set<std::string>{"MedlZelm.DAT", "Medl01.DAT", "Medl01.IX"}));
    for (const auto& n : names) EXPECT_EQ(ReadFileBytes(target.file(n)), Bytes(n)) << n;
    EXPECT_EQ(care.captions, std::vector<std::string>{"kopiera till..."});
    EXPECT_EQ(svc.messageLine, "OlDataBas nr.01 kopierad till " + target.str() + " ..lyckad kopiering!!");
    // Selected again, and the folder remembered in the club record.
    EXPECT_TRUE(club->MedlFileOpen);
    EXPECT_EQ(club->CurrentClub(), 1);
    EXPECT_EQ(club->CurInfo->BackupPath.view(), target.str());
    EXPECT_EQ(svc.countersOpen, 0);
}

TEST_F(FileCareTest, BackupWithSeasonThreeCopiesItsFilesAndTheSaveFiles) {
    Small(3, 3);
    ASSERT_TRUE(club->SeasonFilesOpen);
    TempDir target;
    care.folders = {target.str()};
    BackupDatabase(*club, care, nullptr);
    std::set<std::string> names;
    for (const auto& [n, b] : FolderBytes(target.str())) names.insert(n);
    EXPECT_EQ(names, (std::set<std::string>{"MedlZelm.DAT", "Medl01.DAT", "Medl01.IX", "Anm0301.DAT", "Anm0301.IX",
                                            "Lag0301.DAT", "MedlZelm.DIA", "Medl01.DIA",
                                            "Anm0301.DIA", "Lag0301.DIA"}));
    for (const auto& n : names) EXPECT_EQ(ReadFileBytes(target.file(n)), Bytes(n)) << n;
    EXPECT_TRUE(club->SeasonFilesOpen);
    EXPECT_EQ(club->CurInfo->anmval, 3);

    // A team file has no index file: its place in the list is skipped.
    EXPECT_FALSE(Exists("Lag0301.IX"));
    // The next backup starts where this one went.
    care.folders.clear();
    BackupDatabase(*club, care, nullptr);
    EXPECT_EQ(care.starts.back(), target.str());
}

TEST_F(FileCareTest, BackupFolderIsKeptAsFileSystemBytesAndShownInWindows1252) {
    Small();
    TempDir target;
    const std::string folder = target.file("S\xC3\xA4kerhet \xC3\x84ldre \xC5\xBD");  // Säkerhet Äldre Ž
    fs::create_directory(folder);
    care.folders = {folder};
    BackupDatabase(*club, care, nullptr);
    ASSERT_TRUE(fs::exists(folder + "/Medl01.DAT"));
    EXPECT_EQ(club->CurInfo->BackupPath.view(), folder);
    ASSERT_FALSE(svc.shown.empty());
    EXPECT_EQ(svc.shown.back().text, "OlDataBas nr.01 kopierad till " + PathForDisplay(folder) + " ..lyckad kopiering!!");
    EXPECT_TRUE(svc.shown.back().plain);
    ASSERT_FALSE(svc.plainCounterLines.empty());
    const std::string line = svc.counterLines[svc.plainCounterLines.back()].second;
    EXPECT_EQ(line.rfind(PathForDisplay(folder) + "/", 0), 0u) << line;
    // Stored and read back through the club file unchanged: the code-page
    // conversion of the club record leaves the path alone.
    club->CloseDatabaseFiles();
    club->SwitchDatabase(1);
    EXPECT_EQ(club->CurInfo->BackupPath.view(), folder);

    // A remembered folder that is no UTF-8 is not offered as the start.
    club->CurInfo->BackupPath.assign("C:\\S\xE4kerhet");
    care.folders.clear();
    BackupDatabase(*club, care, nullptr);
    EXPECT_EQ(care.starts.back(), "");
}

TEST_F(FileCareTest, BackupIntoTheDataFolderIsRefused) {
    Small();
    const auto before = FolderBytes(dir.str());
    for (const std::string& f : {dir.str(), dir.str() + "/", dir.str() + "/./"}) {
        care.folders = {f};
        svc.shown.clear();
        BackupDatabase(*club, care, nullptr);
        ASSERT_EQ(Shown(201).size(), 1u) << f;
        EXPECT_NE(Shown(201)[0].find(Ansi("databiblioteket självt")), std::string::npos);
    }
    EXPECT_EQ(Changed(FolderBytes(dir.str()), before), std::vector<std::string>{});
    EXPECT_EQ(club->CurInfo->BackupPath.view(), "");
    EXPECT_TRUE(club->MedlFileOpen);
    EXPECT_EQ(svc.countersOpened, 0);
}

TEST_F(FileCareTest, BackupCancelledOrShortOfMemoryDoesNothing) {
    Small();
    BackupDatabase(*club, care, nullptr);  // no folder: Cancel
    EXPECT_TRUE(svc.shown.empty());
    care.virtualMem = 2048;
    BackupDatabase(*club, care, nullptr);
    EXPECT_EQ(svc.messageLine, Ansi("Otillräckligt minne .Vid kopiering "));
    EXPECT_EQ(care.captions.size(), 1u);
    EXPECT_TRUE(club->MedlFileOpen);
}

TEST_F(FileCareTest, AFailedBackupIsReportedAndTheClubSelectedAgain) {
    Small(1);
    TempDir target;
    FailWritesTo layer;
    layer.part = target.str();
    layer.failAt = 3;
    {
        LayerScope scope(&layer);
        care.folders = {target.str()};
        BackupDatabase(*club, care, nullptr);
    }
    ASSERT_EQ(Shown(201).size(), 1u);
    EXPECT_EQ(Shown(201)[0], "Fel vid kopiering!!112");
    EXPECT_TRUE(club->MedlFileOpen);
    EXPECT_TRUE(club->SeasonFilesOpen);
    // The file being copied is not left cut off, and nothing after it was copied.
    const auto copied = FolderBytes(target.str());
    for (const auto& [n, b] : copied) EXPECT_EQ(b, Bytes(n)) << n;
    EXPECT_LT(copied.size(), 3u);

    care.folders = {target.str() + "/no/such/folder"};
    BackupDatabase(*club, care, nullptr);
    EXPECT_EQ(Shown(201).back(), "Fel vid kopiering!!003");
}

// --- new club file ---

TEST_F(FileCareTest, CreateClubFileReplacesTheClubFile) {
    Small();
    club->CloseDatabaseFiles();
    club->ConfirmFilesClosed();
    CreateClubFile(*club);
    EXPECT_TRUE(club->InfoFilePresent);
    EXPECT_EQ(club->InfoFileLen, 1);
    EXPECT_EQ(club->InfoUsedRecs, 0);
    EXPECT_EQ(club->CurrentClub(), 0);
}

// --- rebuild ---

TEST_F(FileCareTest, RebuildRenumbersEntriesPastHolesAndEmptyRows) {
    MakeClubFile();
    AddClub("OK Hål");
    club->CurInfo->Category[1].Name = "SE";
    club->CurInfo->Category[1].medlavg = 300.0;
    std::vector<std::int32_t> m;
    for (const char* n : {"Adam", "Bert", "Cesar", "David", "Erik", "Filip", "Gustav"})
        m.push_back(AddMember(n, Ansi("Åsa"), n[0] < 'D' ? "SE" : "ZZ"));
    ASSERT_EQ(m, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7}));
    club->DeleteMember(RcRtn, "", 2, true);
    club->DeleteMember(RcRtn, "", 5, true);
    SelectSeason(1);
    // A damaged row past the table's end and a negative one are kept as they are.
    AddCompetition("25-04-01", {1, 3, 0, 4, 6, 0, 0, 7, 5000, -3});
    SelectSeason(10);
    AddCompetition("25-05-01", {7, 6, 4, 3});
    AddCompetition("25-05-02", {});
    SelectSeason(4);  // the season selected
    const InfoRec before = *club->CurInfo;

    RebuildIndexes(*club, care, nullptr);
    ASSERT_TRUE(Shown(201).empty()) << Shown(201)[0];
    EXPECT_EQ(club->CurInfo->anmval, 4);
    EXPECT_TRUE(club->SeasonFilesOpen);
    EXPECT_EQ(FileLen(club->MedlFile), 6);
    EXPECT_EQ(UsedRecs(club->MedlFile), 5);
    // Old 3, 4, 6, 7 are now 2, 3, 4, 5; the rows after the empty one too.
    EXPECT_EQ(Precs(1, "25-04-01"), (std::vector<int>{1, 2, 0, 3, 4, 0, 0, 5, 5000, -3}));
    EXPECT_EQ(Precs(10, "25-05-01"), (std::vector<int>{5, 4, 3, 2}));
    EXPECT_TRUE(Precs(10, "25-05-02").empty());
    SelectSeason(4);
    // The members in key order, with their own numbers.
    std::vector<std::string> names;
    bool found = false, fileEnd = false;
    std::int32_t rec = 0;
    club->FindMember(ClearRtn, "", rec, found, fileEnd);
    for (;;) {
        club->FindMember(NextRtn, "", rec, found, fileEnd);
        if (fileEnd) break;
        names.push_back(std::string(club->CurMedl->lastname.view()) + std::to_string(rec) + "/" +
                        std::to_string(club->CurMedl->iLnr));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Adam1/1", "Cesar2/2", "David3/3", "Filip4/4", "Gustav5/5"}));
    // Counts afresh from the members, fees unchanged, season statistics untouched.
    EXPECT_EQ(clubgen::CheckCategories(*club), "");
    EXPECT_EQ(club->CurInfo->Category[1].Count, 2);
    EXPECT_EQ(club->CurInfo->Category[5].Count, 3);
    EXPECT_EQ(club->CurInfo->Category[0].Count, 5);
    EXPECT_EQ(club->CurInfo->Category[1].medlavg, 300.0);
    EXPECT_EQ(std::memcmp(&club->CurInfo->CategoryAnm, &before.CategoryAnm, sizeof before.CategoryAnm), 0);
    EXPECT_EQ(clubgen::CheckSums(*club), "");
    EXPECT_TRUE(StaleTempFiles(dir.str()).empty());
    EXPECT_EQ(svc.messageLine, Ansi(" indexerar fil: Anm1001.Dat Recs:0002 ...klart!!"));
    EXPECT_EQ(svc.countersOpen, 0);
}

TEST_F(FileCareTest, RebuildKeepsEveryRecordAndLink) {
    clubgen::Options o;
    o.members = 60;
    o.seasons = 3;
    o.competitions = 8;
    o.holes = 6;
    o.selectedSeason = 2;
    const auto g = clubgen::Generate(*club, o);
    ASSERT_EQ(g.deleted.size(), 6u);
    const clubgen::Digest before = clubgen::TakeDigest(*club);
    ASSERT_EQ(before.competitions, 24);
    for (bool fallback : {false, true}) {
        SCOPED_TRACE(fallback);
        SetRenameNoReplaceUnsupported(fallback);
        RebuildIndexes(*club, care, nullptr);
        SetRenameNoReplaceUnsupported(false);
        ASSERT_TRUE(Shown(201).empty()) << Shown(201)[0];
        EXPECT_EQ(club->CurInfo->anmval, 2);
        EXPECT_EQ(clubgen::TakeDigest(*club), before);
        EXPECT_EQ(clubgen::CheckSums(*club), "");
        EXPECT_EQ(clubgen::CheckCategories(*club), "");
        EXPECT_EQ(UsedRecs(club->MedlFile), 54);
        EXPECT_EQ(FileLen(club->MedlFile), 55);
    }
}

TEST_F(FileCareTest, RebuildDropsDanglingTeamLinksAndFreesEmptyTeamRecords) {
    MakeClubFile();
    AddClub("OK Lag");
    AddMember("Adam", "Bo", "ZZ");
    SelectSeason(1);
    AddCompetition("25-06-01", {1}, 2);  // team record 1
    AddCompetition("25-06-02", {1}, 1);  // team record 2, emptied below
    AddCompetition("25-06-03", {1}, 1);  // team record 3, freed below
    // Record 2 loses its rows behind the layer's back; record 3 is freed.
    std::int32_t t = 2;
    bool found = false, fileEnd = false;
    club->ReadTeamRecord(RcRtn, "", t, found, fileEnd);
    ASSERT_TRUE(found);
    club->CurLag->L[1].antal = 0;
    club->CurLag->L[0].antal = 0;
    club->PutTeamRecord(false, t);
    DeleteRec(club->LagFile, 3);
    ASSERT_TRUE(IsamSuccess);

    // A rebuild that fails once the season's competitions are stored (at the
    // club record's write) puts the set back: the team records its
    // competitions link are all still there, none freed under them.
    const auto files = RebuildFailingWrite("/MedlZelm.", 3);
    ASSERT_EQ(Shown(201).size(), 1u);
    EXPECT_NE(Shown(201)[0].find("Anm0101"), std::string::npos) << Shown(201)[0];
    EXPECT_TRUE(Bytes("Anm0101.DAT") == files.at("Anm0101.DAT"));
    EXPECT_TRUE(Bytes("Lag0101.DAT") == files.at("Lag0101.DAT"));
    svc.shown.clear();

    RebuildIndexes(*club, care, nullptr);
    ASSERT_TRUE(Shown(201).empty());
    SelectSeason(1);
    std::int32_t rec = 0;
    club->FindCompetition(FindRtn, "25-06-01", rec, found, fileEnd);
    ASSERT_TRUE(found);
    EXPECT_EQ(club->CurAnm->laganm, 1);
    EXPECT_EQ(club->CurLag->L[0].antal, 2);
    for (const char* d : {"25-06-02", "25-06-03"}) {
        club->FindCompetition(FindRtn, d, rec, found, fileEnd);
        ASSERT_TRUE(found);
        EXPECT_EQ(club->CurAnm->laganm, 0) << d;
        GetRec(club->AnmFile, rec, club->CurAnm.get());
        EXPECT_EQ(club->CurAnm->laganm, 0) << "stored " << d;
    }
    EXPECT_EQ(UsedRecs(club->LagFile), 1);
}

TEST_F(FileCareTest, ASeasonWithoutItsTeamFileKeepsItsLinksAndFollowsTheMembers) {
    MakeClubFile();
    AddClub("OK Lag");
    for (const char* n : {"Adam", "Bert", "Cesar"}) AddMember(n, "Bo", "ZZ");
    club->DeleteMember(RcRtn, "", 1, true);
    SelectSeason(2);
    AddCompetition("25-06-01", {2, 3}, 1);
    club->CloseSeasonFiles();
    club->CurInfo->anmval = 0;
    DeleteFileBlock(File("Lag0201"));
    const std::string keyBefore = Bytes("Anm0201.IX");

    RebuildIndexes(*club, care, nullptr);
    ASSERT_EQ(Shown(201).size(), 1u);
    EXPECT_NE(Shown(201)[0].find("\"Lag0201\""), std::string::npos) << Shown(201)[0];
    EXPECT_EQ(Bytes("Anm0201.IX"), keyBefore);  // not rebuilt
    FileBlockPtr fb = nullptr;
    OpenFileBlock(fb, File("Anm0201"));
    ASSERT_TRUE(IsamSuccess);
    auto a = std::make_unique<AnmRec>();
    GetRec(fb, 1, a.get());
    CloseFileBlock(fb);
    EXPECT_EQ(a->laganm, 1);
    EXPECT_EQ(a->persAnm[1].prec, 1);
    EXPECT_EQ(a->persAnm[2].prec, 2);
}

TEST_F(FileCareTest, RebuildRefusesWhileAnEarlierMovedAsideSetIsThere) {
    Small();
    club->CloseDatabaseFiles();
    club->SwitchDatabase(1);
    WriteFileBytes(File("filetmp.DAT"), "the only copy");
    WriteFileBytes(File("FILETMP.ix"), "of the members");
    const auto before = FolderBytes(dir.str());
    RebuildIndexes(*club, care, nullptr);
    ASSERT_EQ(Shown(201).size(), 1u);
    const std::string text = Shown(201)[0];
    EXPECT_NE(text.find("filetmp.DAT"), std::string::npos) << text;
    EXPECT_NE(text.find("FILETMP.ix"), std::string::npos) << text;
    EXPECT_NE(text.find("enda kopian"), std::string::npos) << text;
    EXPECT_EQ(Changed(FolderBytes(dir.str()), before), std::vector<std::string>{});
    // Whose set they are is not known: no club is opened on what may be a part of it.
    EXPECT_FALSE(club->MedlFileOpen);
    EXPECT_EQ(svc.countersOpen, 0);
    // Once they are moved away the club opens again.
    fs::remove(File("filetmp.DAT"));
    fs::remove(File("FILETMP.ix"));
    club->SwitchDatabase(1);
    EXPECT_TRUE(club->MedlFileOpen);
}

TEST_F(FileCareTest, AJournalThatCannotBeWrittenStopsTheRebuildAndTheOpeningTakesItUp) {
    clubgen::Options o;
    o.seasons = 3;
    o.holes = 5;
    clubgen::Generate(*club, o);
    const clubgen::Digest before = clubgen::TakeDigest(*club);
    // The journal is written before each step: members moving, members done,
    // season 1 moving, season 1 done, season 2 moving, ...
    const struct {
        int failAt;
        const char* opening;  // what the opening afterwards says, "" nothing
    } cases[] = {{1, ""}, {2, "\xE4r \xE5ngrat"}, {5, "\xE4r slutf\xF6rt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failAt);
        svc.shown.clear();
        RebuildFailingWrite("/filetmp.JRT", c.failAt);
        const auto said = Shown(201);
        ASSERT_FALSE(said.empty());
        EXPECT_NE(said[0].find("filetmp.JRN"), std::string::npos) << said[0];
        if (*c.opening) {
            EXPECT_NE(said.back().find(c.opening), std::string::npos) << said.back();
        } else {
            EXPECT_EQ(said.size(), 1u) << said.back();
        }
        EXPECT_FALSE(Exists(std::string(RebuildJournalName)));
        EXPECT_TRUE(StaleTempFiles(dir.str()).empty());
        ASSERT_TRUE(club->MedlFileOpen);
        EXPECT_TRUE(clubgen::TakeDigest(*club) == before);
        EXPECT_EQ(clubgen::CheckSums(*club), "");
        EXPECT_EQ(clubgen::CheckCategories(*club), "");
    }
}

TEST_F(FileCareTest, AMoveCutOffAfterItsFirstRenameIsUndoneAtTheNextOpening) {
    Small(1);
    const clubgen::Digest before = clubgen::TakeDigest(*club);
    club->CloseDatabaseFiles();
    const auto files = FolderBytes(dir.str());
    // As a rebuild killed between the renames of the member file's data and index files.
    ASSERT_TRUE(WriteRebuildJournal(dir.str(), RebuildJournal{1, 1, RebuildJournal::MembersMoving, 0, true, {}}));
    fs::rename(File("Medl01.DAT"), File("filetmp.DAT"));
    svc.shown.clear();
    club->OpenInfoFile();
    ASSERT_EQ(Shown(201).size(), 1u);
    EXPECT_EQ(Shown(201)[0], Ansi("Ett avbrutet indexbygge av klubb nr.01 är ångrat: \"Medl01\" är som före indexbygget."));
    EXPECT_EQ(Changed(FolderBytes(dir.str()), files), std::vector<std::string>{});
    club->SwitchDatabase(1);
    ASSERT_TRUE(club->MedlFileOpen);
    EXPECT_TRUE(clubgen::TakeDigest(*club) == before);
}

TEST_F(FileCareTest, AnUnreadableJournalIsNamedAndKeptAndItsClubNotOpened) {
    Small(1);
    club->CloseDatabaseFiles();
    WriteFileBytes(File(std::string(RebuildJournalName)), "KLBIXJ01 cut off");
    const auto files = FolderBytes(dir.str());
    svc.shown.clear();
    club->OpenInfoFile();
    ASSERT_EQ(Shown(201).size(), 1u);
    EXPECT_NE(Shown(201)[0].find("filetmp.JRN"), std::string::npos) << Shown(201)[0];
    club->SwitchDatabase(1);
    EXPECT_FALSE(club->MedlFileOpen);
    RebuildIndexes(*club, care, nullptr);
    EXPECT_FALSE(club->MedlFileOpen);
    EXPECT_EQ(Changed(FolderBytes(dir.str()), files), std::vector<std::string>{});
}

TEST_F(FileCareTest, WithoutASelectedClubNothingIsRebuilt) {
    MakeClubFile();
    RebuildIndexes(*club, care, nullptr);
    EXPECT_EQ(Shown(1).back(), "Kan ej bygga ytterligare index om inte \"OlBas\" vald!");
    club->ConfirmFilesClosed();
    svc.shown.clear();
    RebuildIndexes(*club, care, nullptr);
    EXPECT_EQ(svc.shown.at(0).code, 39);
}

TEST_F(FileCareTest, AMemberSetStuckAsideIsToldEvenWithNoClubToSelect) {
    // A rebuild cut off after moving the member file aside: the club cannot
    // be selected, and the files that hold its members are named.
    Small();
    club->CloseDatabaseFiles();
    for (const char* ext : {".DAT", ".IX", ".DIA"})
        fs::rename(File(std::string("Medl01") + ext), File(std::string("filetmp") + ext));
    club->SwitchDatabase(1);
    ASSERT_FALSE(club->MedlFileOpen);
    svc.shown.clear();
    RebuildIndexes(*club, care, nullptr);
    ASSERT_EQ(Shown(201).size(), 1u);
    EXPECT_NE(Shown(201)[0].find("filetmp.DAT"), std::string::npos) << Shown(201)[0];
    EXPECT_TRUE(fs::exists(File("filetmp.DAT")));
}

TEST_F(FileCareTest, AFailedMemberRebuildPutsTheSetBackAndStops) {
    Small(1);
    int seen = 0;
    const auto before = RebuildFailingWrite("/Medl01.", 40, &seen);
    ASSERT_GE(seen, 40);
    ASSERT_EQ(Shown(201).size(), 1u);
    EXPECT_EQ(Shown(201)[0].rfind("Kan ej \"Rename\" fil Medl01 misslyckad \"indexBuild\" ", 0), 0u) << Shown(201)[0];
    EXPECT_TRUE(StaleTempFiles(dir.str()).empty());
    club->CloseDatabaseFiles();
    // Every file as it was (the club record too: its counts were not written).
    EXPECT_EQ(Changed(FolderBytes(dir.str()), before), std::vector<std::string>{});
}

TEST_F(FileCareTest, AFailedSeasonIsPutBackAndLaterSeasonsAreLeft) {
    clubgen::Options o;
    o.seasons = 3;
    o.holes = 0;  // the members keep their numbers, so the season put back stays right
    clubgen::Generate(*club, o);
    const auto before = RebuildFailingWrite("/Anm0201.", 10);
    ASSERT_EQ(Shown(201).size(), 1u);
    EXPECT_NE(Shown(201)[0].find("Anm0201"), std::string::npos);
    EXPECT_TRUE(StaleTempFiles(dir.str()).empty());
    club->CloseDatabaseFiles();
    auto after = FolderBytes(dir.str());
    for (const char* n : {"Anm0201.DAT", "Anm0201.IX", "Anm0301.DAT", "Anm0301.IX", "Lag0301.DAT"})
        EXPECT_EQ(after[n], before.at(n)) << n;
    EXPECT_NE(after["Anm0101.IX"], "");
}

TEST_F(FileCareTest, SeasonsLeftByAFailedSeasonStillFollowTheRebuiltMembers) {
    clubgen::Options o;
    o.seasons = 3;
    o.holes = 5;
    const auto g = clubgen::Generate(*club, o);
    // Holes before the last members: the rebuild moves them up.
    ASSERT_LT(*std::min_element(g.deleted.begin(), g.deleted.end()), *std::max_element(g.live.begin(), g.live.end()));
    const clubgen::Digest before = clubgen::TakeDigest(*club);
    const auto files = RebuildFailingWrite("/Anm0201.", 10);
    ASSERT_EQ(Shown(201).size(), 1u) << Shown(201).back();
    EXPECT_NE(Shown(201)[0].find("Anm0201"), std::string::npos);
    EXPECT_TRUE(StaleTempFiles(dir.str()).empty());
    // Seasons 2 and 3 keep their indexes, and their entries name the same members.
    EXPECT_TRUE(Bytes("Anm0201.IX") == files.at("Anm0201.IX"));
    EXPECT_TRUE(Bytes("Anm0301.IX") == files.at("Anm0301.IX"));
    EXPECT_TRUE(Bytes("Anm0301.DAT") != files.at("Anm0301.DAT")) << "season 3 not renumbered";
    EXPECT_TRUE(clubgen::TakeDigest(*club) == before);
    EXPECT_EQ(clubgen::CheckSums(*club), "");
}

TEST_F(FileCareTest, MembersBeyondTheLimitStopTheRebuildRatherThanBeingLost) {
    MakeClubFile();
    AddClub("OK Full");
    AddMember("Adam", "Bo", "ZZ");
    // An older file may hold more members than the limit lets in.
    MedlRec copy = *club->CurMedl;
    for (int i = 0; i < MaxMembers; ++i) {
        std::int32_t ref = 0;
        AddRec(club->MedlFile, ref, &copy);
        ASSERT_TRUE(IsamSuccess);
    }
    ASSERT_EQ(UsedRecs(club->MedlFile), MaxMembers + 1);
    club->CloseDatabaseFiles();
    const auto before = FolderBytes(dir.str());
    club->SwitchDatabase(1);

    RebuildIndexes(*club, care, nullptr);
    ASSERT_EQ(Shown(201).size(), 1u);
    EXPECT_NE(Shown(201)[0].find("Medl01"), std::string::npos);
    EXPECT_EQ(svc.messageLine, Shown(201)[0]);  // still there once the club is selected again
    EXPECT_TRUE(StaleTempFiles(dir.str()).empty());
    EXPECT_EQ(UsedRecs(club->MedlFile), MaxMembers + 1);
    club->CloseDatabaseFiles();
    EXPECT_EQ(Changed(FolderBytes(dir.str()), before), std::vector<std::string>{});
}

TEST_F(FileCareTest, AMoveAsideThatFailsHalfwayRenamesBack) {
    Small(1);
    club->CloseDatabaseFiles();
    const auto before = FolderBytes(dir.str());
    club->SwitchDatabase(1);
    club->CloseDatabaseFiles();
    clubtest::HeldFile held(File("Medl01.IX"));
    ASSERT_TRUE(held.held());
    TempFileSet tmp(*club);
    EXPECT_FALSE(tmp.MoveToTempFileSet("Medl01", static_cast<int>(MedlRecLen)));
    EXPECT_EQ(Shown(201).back(), "Kan ej \"Rename\" fil Medl01 misslyckad \"indexBuild\" ");
    held.Release();
    EXPECT_TRUE(StaleTempFiles(dir.str()).empty());
    EXPECT_EQ(Changed(FolderBytes(dir.str()), before), std::vector<std::string>{});
    // A set that is not there: nothing happens, no message.
    svc.shown.clear();
    EXPECT_FALSE(tmp.MoveToTempFileSet("Anm0901", static_cast<int>(AnmRecLen)));
    EXPECT_TRUE(svc.shown.empty());
}

} // namespace
