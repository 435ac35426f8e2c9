// The club data context: file sets, start, club file, club menus, club
// removal, season selection, rings and list filters, on real files.
#include <gtest/gtest.h>

#include <cstring>

#include "base/codepage.h"
#include "base/text.h"
#include "tests/club/club_fixture.h"

using clubtest::ClubTest;
using clubtest::HeldFile;

namespace {

// Compares records as raw memory, so a difference in any field shows, padding included. Two
// records are equal here only if one was copied whole from the other or restored byte for byte.
std::string BytesOf(const InfoRec& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }

// With no club file the start must not fail: the user gets a message, no club is current, and all
// places in both menus are disabled.
TEST_F(ClubTest, NoClubFileShowsVacantMenus) {
    club->OpenInfoFile();
    EXPECT_FALSE(club->InfoFilePresent);
    EXPECT_EQ(svc.messageLine, "Datafiler saknas/ ej i aktuellt bibliotek");
    EXPECT_EQ(svc.shown.back().code, 7);
    EXPECT_EQ(club->CurrentClub(), 0);
    DatabaseMenu sel, del;
    club->FillDatabaseMenus(sel, del);
    for (int i = 0; i < MaxClubs; ++i) {
        EXPECT_EQ(sel[i].caption, "vakant");
        EXPECT_FALSE(sel[i].enabled);
        EXPECT_EQ(del[i].caption, "vakant");
        EXPECT_FALSE(del[i].enabled);
    }
}

TEST_F(ClubTest, FileSetNamesJoinTheDataFolderWithSlash) {
    club->CurrentDataDir = "/data/klubb";
    EXPECT_EQ(club->FileSetName("MedlZelm"), "/data/klubb/MedlZelm");
    // A folder that already ends in a slash must not get a second one.
    club->CurrentDataDir = "/data/klubb/";
    EXPECT_EQ(club->FileSetName("Medl01"), "/data/klubb/Medl01");
    // The two digits in file names come from InfoState[1] for the club and from anmval for the
    // season, padded with a zero: 3 gives "03" and 7 gives "07".
    club->InfoState[1] = 3;
    club->CurInfo->anmval = 7;
    EXPECT_EQ(club->ClubDigits(), "03");
    EXPECT_EQ(club->SeasonDigits(), "07");
}

TEST_F(ClubTest, ClubFileOpensAndCountsClubs) {
    MakeClubFile();
    EXPECT_EQ(svc.messageLine, Ansi("Filerna öppna...."));
    const int a = AddClub("OK Alfa");
    const int b = AddClub("IK Beta");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(club->CurrentClub(), 2);
    // The length is one more than the number of clubs: two clubs give a length of 3 and two used
    // records.
    EXPECT_EQ(club->InfoFileLen, 3);
    EXPECT_EQ(club->InfoUsedRecs, 2);
    EXPECT_EQ(club->CurInfo->Lnr.view(), "02");
    EXPECT_TRUE(Exists("Medl01.DAT"));
    EXPECT_TRUE(Exists("Medl02.IX"));
    EXPECT_EQ(svc.rememberedClub, 2);

    std::int32_t n = 0;
    // The flags start with the opposite of what is expected, so a call that leaves them untouched
    // fails the test.
    bool found = false, fileEnd = true;
    club->ReadInfoRec(FindRtn, "01", n, found, fileEnd);
    EXPECT_TRUE(found);
    EXPECT_FALSE(fileEnd);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(club->CurInfo->Klubb.view(), "OK Alfa");
    // A successful read also refreshes InfoSaved, the copy that shows whether the record has
    // changed since.
    EXPECT_EQ(BytesOf(*club->InfoSaved), BytesOf(*club->CurInfo));
    // NextRtn needs no key: it goes on from the record found last, from 01 to 02.
    club->ReadInfoRec(NextRtn, "", n, found, fileEnd);
    EXPECT_TRUE(found);
    EXPECT_EQ(n, 2);
    // Stepping past the last record sets the end flag and puts the record number back to 0.
    club->ReadInfoRec(NextRtn, "", n, found, fileEnd);
    EXPECT_FALSE(found);
    EXPECT_TRUE(fileEnd);
    EXPECT_EQ(n, 0);
    club->ReadInfoRec(FindRtn, "x1", n, found, fileEnd);
    EXPECT_FALSE(found);
}

TEST_F(ClubTest, MenusShowNamesDeletedAndVacantClubs) {
    MakeClubFile();
    AddClub("OK Alfa");
    AddClub("IK Beta");
    AddClub("SK Gamma");
    // The files are closed before a club is removed, as in the other removal tests. Afterwards no
    // club is current, even though club 3 was and only club 2 went.
    club->CloseDatabaseFiles();
    club->RemoveDatabase(2, true);
    EXPECT_EQ(club->CurrentClub(), 0);

    // Club 3 selected again.
    club->SwitchDatabase(3);
    ASSERT_EQ(club->CurrentClub(), 3);
    DatabaseMenu sel, del;
    club->FillDatabaseMenus(sel, del);
    // Slot 2 stays in its place as "raderad", so club 3 keeps its position and number. Places
    // never used read "vakant", and neither kind can be selected.
    const char* captions[8] = {"OK Alfa", "raderad", "SK Gamma", "vakant", "vakant", "vakant", "vakant", "vakant"};
    const bool enabled[8] = {true, false, true, false, false, false, false, false};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(sel[i].caption, captions[i]) << i;
        EXPECT_EQ(del[i].caption, captions[i]) << i;
        EXPECT_EQ(sel[i].enabled, enabled[i]) << i;
        // The index is one less than the club number, so club 3 is ticked at i == 2.
        EXPECT_EQ(sel[i].checked, i == 2) << i;
        EXPECT_EQ(del[i].checked, i == 2) << i;
    }
    // The current club record is still club 3's.
    EXPECT_EQ(club->CurInfo->Klubb.view(), "SK Gamma");
    EXPECT_EQ(club->CurrentClub(), 3);
}

TEST_F(ClubTest, RemovingAClubDeletesItsSetsAndListsThem) {
    MakeClubFile();
    AddClub("OK Alfa");
    // Seasons 1 and 3 get files while season 2 stays without, so that the removal has a gap to
    // pass over.
    SelectSeason(1);
    SelectSeason(3);
    ASSERT_TRUE(club->SeasonFilesOpen);
    club->CloseDatabaseFiles();

    // No: nothing is deleted.
    svc.answers = {false};
    // The queued answer is no, so the confirmation is shown but the files must stay.
    club->RemoveDatabase(1, true);
    EXPECT_TRUE(Exists("Medl01.DAT"));
    EXPECT_TRUE(Exists("Anm0301.DAT"));
    EXPECT_EQ(svc.shown.back().code, 101);
    EXPECT_EQ(svc.shown.back().text, "ZLDataBas: OK Alfa raderas ");

    club->RemoveDatabase(1, true);
    // Sets are named in the order of their deletion: members first, then competitions and teams
    // season by season. Seasons without files are not named.
    EXPECT_EQ(svc.messageLine, "\"Medl01\" \"Anm0101\" \"Lag0101\" \"Anm0301\" \"Lag0301\" ");
    for (const char* f : {"Medl01.DAT", "Medl01.IX", "Medl01.DIA", "Anm0101.DAT", "Anm0101.IX", "Lag0101.DAT",
                          "Anm0301.DAT", "Lag0301.DAT"})
        EXPECT_FALSE(Exists(f)) << f;
    EXPECT_EQ(club->CurrentClub(), 0);
    EXPECT_EQ(club->InfoUsedRecs, 0);
    std::int32_t n = 1;
    // Again the opposite of the expected result, so that found must really be set to false by the
    // read.
    bool found = true, fileEnd = false;
    // RcRtn reads by record number instead of by key; record 1 still has its place in the file but
    // holds no live club.
    club->ReadInfoRec(RcRtn, "", n, found, fileEnd);
    EXPECT_FALSE(found);
}

TEST_F(ClubTest, ASetThatCannotBeDeletedIsNamedAndTheRestStillGoes) {
    MakeClubFile();
    AddClub("OK Alfa");
    SelectSeason(2);
    club->CloseDatabaseFiles();
    // The open handle makes this one set impossible to delete for as long as the object lives.
    HeldFile held(File("Anm0201.DAT"));
    ASSERT_TRUE(held.held());
    club->RemoveDatabase(1, true);
    // The set that stayed is named first with the failure text, then those that were deleted.
    EXPECT_EQ(svc.messageLine, "Filerna \"Anm0201\" kunde inta raderas! \"Medl01\" \"Lag0201\" ");
    EXPECT_TRUE(Exists("Anm0201.DAT"));
    EXPECT_FALSE(Exists("Medl01.DAT"));
    EXPECT_FALSE(Exists("Lag0201.DAT"));
    // The club's own record goes even though one of its files remained.
    EXPECT_EQ(club->InfoUsedRecs, 0);
}

TEST_F(ClubTest, FirstSelectionOfASeasonCreatesItAndClearsItsStatistics) {
    MakeClubFile();
    AddClub("OK Alfa");
    // Figures are put in seasons 3 and 4 so that the test can tell clearing one season from
    // clearing them all.
    club->CurInfo->CategoryAnm[3][2].AnmCount = 7;
    club->CurInfo->CategoryAnm[3][0].sumAnmavg = 99.5;
    club->CurInfo->CategoryAnm[4][2].AnmCount = 5;
    SelectSeason(3);
    ASSERT_TRUE(club->SeasonFilesOpen);
    EXPECT_EQ(club->CurInfo->anmval, 3);
    EXPECT_TRUE(Exists("Anm0301.DAT"));
    EXPECT_TRUE(Exists("Anm0301.IX"));
    EXPECT_TRUE(Exists("Lag0301.DAT"));
    // The team set is a data file without an index, so no .IX is made for it.
    EXPECT_FALSE(Exists("Lag0301.IX"));
    EXPECT_EQ(club->CurInfo->CategoryAnm[3][2].AnmCount, 0);
    EXPECT_EQ(club->CurInfo->CategoryAnm[3][0].sumAnmavg, 0.0);
    EXPECT_EQ(club->CurInfo->CategoryAnm[4][2].AnmCount, 5);
    // A new competition of the season's year is current.
    EXPECT_EQ(club->CurAnm->tDatum.view(), "25-00-00");

    // Season 3 now has files, so coming back to it only opens them. The count of 4 must survive,
    // unlike the 7 that was cleared when the season was created.
    club->CurInfo->CategoryAnm[3][2].AnmCount = 4;
    SelectSeason(1);
    SelectSeason(3);
    ASSERT_TRUE(club->SeasonFilesOpen);
    EXPECT_EQ(club->CurInfo->CategoryAnm[3][2].AnmCount, 4);
}

TEST_F(ClubTest, SeasonFileHeldElsewhereIsReportedAndLeftIntact) {
    MakeClubFile();
    AddClub("OK Alfa");
    SelectSeason(2);
    // Going over to season 1 closes the files of season 2, so their bytes can be read and the
    // files held from outside.
    SelectSeason(1);
    const std::string anmBefore = Bytes("Anm0201.DAT");
    const std::string lagBefore = Bytes("Lag0201.DAT");
    // A mark that would be lost if the failed opening were taken for a season that does not exist
    // yet.
    club->CurInfo->CategoryAnm[2][1].AnmCount = 3;

    {
        HeldFile held(File("Anm0201.DAT"));
        ASSERT_TRUE(held.held());
        // Emptied so that the last message shown is sure to come from the selection below.
        svc.shown.clear();
        SelectSeason(2);
        EXPECT_FALSE(club->SeasonFilesOpen);
        EXPECT_EQ(club->CurInfo->anmval, 0);
        ASSERT_FALSE(svc.shown.empty());
        EXPECT_EQ(svc.shown.back().code, 201);
        // rfind from position 0 asks only whether the message begins with this text; what follows
        // it may vary.
        EXPECT_EQ(svc.shown.back().text.rfind(Ansi("Filerna \"Anm0201\" kan ej öppnas! "), 0), 0u)
            << svc.shown.back().text;
        // Statistics are not cleared, nothing is created anew.
        EXPECT_EQ(club->CurInfo->CategoryAnm[2][1].AnmCount, 3);
    }
    EXPECT_EQ(Bytes("Anm0201.DAT"), anmBefore);

    {
        // The team file held: the competition file is closed again.
        HeldFile held(File("Lag0201.DAT"));
        ASSERT_TRUE(held.held());
        SelectSeason(2);
        EXPECT_FALSE(club->SeasonFilesOpen);
        EXPECT_EQ(club->CurInfo->anmval, 0);
        // The competition file was opened before the team file failed. It must not stay open
        // alone, since a season counts as open only with both.
        EXPECT_EQ(club->AnmFile, nullptr);
        EXPECT_EQ(svc.shown.back().code, 201);
    }
    EXPECT_EQ(Bytes("Anm0201.DAT"), anmBefore);
    EXPECT_EQ(Bytes("Lag0201.DAT"), lagBefore);

    // Released: the season opens afresh.
    SelectSeason(2);
    EXPECT_TRUE(club->SeasonFilesOpen);
    EXPECT_EQ(club->CurInfo->anmval, 2);
    // The figure set before the two failed attempts is still there, so opening an existing season
    // never cleared it.
    EXPECT_EQ(club->CurInfo->CategoryAnm[2][1].AnmCount, 3);
}

TEST_F(ClubTest, TeamFileThatCannotBeCreatedDeselectsTheSeason) {
    MakeClubFile();
    AddClub("OK Alfa");
    // A folder in the team file's place: neither opened nor created.
    std::filesystem::create_directory(File("Lag0401.DAT"));
    SelectSeason(4);
    EXPECT_FALSE(club->SeasonFilesOpen);
    EXPECT_EQ(club->CurInfo->anmval, 0);
    EXPECT_EQ(club->AnmFile, nullptr);
    std::filesystem::remove(File("Lag0401.DAT"));
    // With the obstacle gone the same season opens, so the failed attempt has left nothing behind
    // that blocks a new one.
    SelectSeason(4);
    EXPECT_TRUE(club->SeasonFilesOpen);
}

TEST_F(ClubTest, NoSeasonOpensWithoutASelectedClub) {
    // The season menu is always enabled; without a club nothing is made.
    SelectSeason(2);
    EXPECT_FALSE(club->SeasonFilesOpen);
    EXPECT_EQ(club->CurInfo->anmval, 0);
    MakeClubFile();
    AddClub("OK Alfa");
    club->CloseDatabaseFiles();
    // An empty club record after the files are closed is the second way to have no club, besides
    // having no club file at all.
    club->NewInfoRec();
    SelectSeason(2);
    EXPECT_FALSE(club->SeasonFilesOpen);
    EXPECT_EQ(club->CurInfo->anmval, 0);
    for (const auto& entry : std::filesystem::directory_iterator(dir.str())) {
        const std::string name = entry.path().filename().string();
        // Neither prefix may occur anywhere in the folder, so not even a half-made season set is
        // accepted.
        EXPECT_TRUE(name.rfind("Anm", 0) != 0 && name.rfind("Lag", 0) != 0) << name;
    }
}

// The record buffer and the current club number can come apart when a deleted slot is read.
// Closing the files or writing explicitly must then leave the club file byte for byte as it was.
TEST_F(ClubTest, ADeletedClubRecordIsNeverWrittenOverALiveOne) {
    MakeClubFile();
    AddClub("OK Alfa");
    AddClub("IK Beta");
    club->CloseDatabaseFiles();
    club->RemoveDatabase(2, true);
    club->SwitchDatabase(1);
    ASSERT_TRUE(club->MedlFileOpen);
    club->CloseDatabaseFiles();
    // Club 1 is closed and opened once before the snapshot, so whatever that first close writes is
    // already in the bytes compared.
    club->SwitchDatabase(1);
    const std::string before = Bytes("MedlZelm.DAT");

    // Reading the deleted slot leaves its bytes in the buffer while club 1
    // stays current.
    std::int32_t n = 2;
    bool found = true, fileEnd = false;
    // Reading a deleted slot reports nothing found but still fills the buffer, with a DataStatus
    // other than 0.
    club->ReadInfoRec(RcRtn, "", n, found, fileEnd);
    EXPECT_FALSE(found);
    ASSERT_NE(club->CurInfo->DataStatus, 0);
    ASSERT_EQ(club->CurrentClub(), 1);
    // Closing would normally save the current club's record; with the deleted bytes in the buffer
    // it has to skip that.
    club->CloseDatabaseFiles();
    EXPECT_EQ(Bytes("MedlZelm.DAT"), before);

    // An explicit rewrite of it is refused.
    club->SwitchDatabase(1);
    // The assignment yields n itself, so the reference parameter still binds to it and the number
    // is set afresh whatever the last call left there.
    club->ReadInfoRec(RcRtn, "", n = 2, found, fileEnd);
    std::int32_t one = 1;
    // Aims the deleted record in the buffer at the place of live club 1.
    club->WriteInfoRec(false, one);
    EXPECT_FALSE(IsamSuccess);
    EXPECT_EQ(Bytes("MedlZelm.DAT"), before);

    // A live record over the free slot is refused as well.
    club->ReadInfoRec(RcRtn, "", n = 1, found, fileEnd);
    ASSERT_TRUE(found);
    std::int32_t two = 2;
    // The reverse case: live club 1 in the buffer, aimed at the freed place 2.
    club->WriteInfoRec(false, two);
    EXPECT_FALSE(IsamSuccess);
    EXPECT_EQ(Bytes("MedlZelm.DAT"), before);
}

TEST_F(ClubTest, ANewClubDoesNotInheritSeasonFilesOfItsNumber) {
    MakeClubFile();
    AddClub("OK Alfa");
    SelectSeason(1);
    // Seasons 1 and 5 leave sets behind with club number 01 in their names, the number the new
    // club will get.
    SelectSeason(5);
    club->CloseDatabaseFiles();
    club->ConfirmFilesClosed();
    // A new club file over the old data, then a new club 1.
    MakeClubFile();
    // The new club must start without seasons; otherwise selecting season 1 or 5 would open the
    // former club's competitions.
    AddClub("Nya klubben");
    for (const char* f : {"Anm0101.DAT", "Lag0101.DAT", "Anm0501.DAT", "Lag0501.DAT", "Anm0501.IX"})
        EXPECT_FALSE(Exists(f)) << f;
    EXPECT_TRUE(Exists("Medl01.DAT"));
    EXPECT_TRUE(club->MedlFileOpen);
}

TEST_F(ClubTest, RememberedClubIsReopenedWithItsSeason) {
    MakeClubFile();
    AddClub("OK Alfa");
    AddClub("IK Beta");
    SelectSeason(2);
    // Changed in memory only. EndClubData has to write it to the club file for the next start to
    // find it.
    club->CurInfo->CategoryAnm[2][0].AnmCount = 6;
    club->EndClubData();
    EXPECT_EQ(svc.messageLine, Ansi("Filerna stängda.."));
    EXPECT_EQ(svc.dataDir, dir.str());
    EXPECT_EQ(svc.rememberedClub, 2);

    // The new object is built before the old one is destroyed. Both use svc, which carries the
    // data folder and the remembered club over to the new start.
    club = std::make_unique<ClubData>(svc);
    ASSERT_TRUE(club->StartClubData());
    EXPECT_EQ(club->CurrentClub(), 2);
    EXPECT_TRUE(club->MedlFileOpen);
    EXPECT_TRUE(club->SeasonFilesOpen);
    EXPECT_EQ(club->CurInfo->anmval, 2);
    // The statistics reached the club file at the end.
    EXPECT_EQ(club->CurInfo->CategoryAnm[2][0].AnmCount, 6);
    // MedlState[2] is the ring slot used last and MedlState[3] the record number in slot 1. The -1
    // stands for a slot taken without a record number.
    EXPECT_EQ(club->MedlState[2], 1);
    EXPECT_EQ(club->MedlState[3], -1);
    EXPECT_EQ(BytesOf(*club->InfoSaved), BytesOf(*club->CurInfo));

    // A remembered club that was deleted is not selected.
    club->CloseDatabaseFiles();
    club->RemoveDatabase(2, true);
    // Set again by hand, so that the test covers a remembered number whose club has since been
    // deleted.
    svc.rememberedClub = 2;
    club->ReopenLastDatabase();
    EXPECT_EQ(club->CurrentClub(), 0);
    EXPECT_FALSE(club->MedlFileOpen);
    EXPECT_EQ(svc.rememberedClub, 0);
}

TEST_F(ClubTest, ShortMemoryEndsTheStartWithExitCodeEight) {
    struct Case {
        std::int64_t failing;
        std::string text;
    };
    // The first field is the size in bytes of the request to refuse, the second the message
    // expected for it.
    const Case cases[] = {
        {279666, "Minnet slut vid allokering av \"AnmRec\" 46611 x3 12345.00"},
        {6744, "Minnet slut vid allokering av \"MedlRec\""},
        {18440, "Minnet slut vid allokering av \"InfoRec\""},
        {8718, "Minnet slut vid allokering av \"LagRec\""},
    };
    for (const Case& c : cases) {
        LocalClubServices s;
        // This figure comes back in the first message as 12345.00.
        s.physMem = 12345;
        // Refuses just the one size, so the other requests succeed and the start ends at a
        // different buffer in each case.
        s.memoryCheck = [&](std::int64_t bytes) { return bytes != c.failing; };
        ClubData d(s);
        EXPECT_FALSE(d.AllocateRecordBuffers());
        clubtest::ExpectStartEnded(s, c.text);
        // Must cope with a start that ended halfway, when only some of the buffers have been
        // allocated.
        d.FreeRecordBuffers();
    }
}

TEST_F(ClubTest, EngineStartFailureIsShownAndTheStartGoesOn) {
    LocalClubServices s;
    s.startIsam = [] {
        // The start hook sets the error number before it returns false, and that number picks the
        // text shown: 10000 gives "text 10000".
        IsamSetError(10000);
        return false;
    };
    s.msgText = [](int n) { return "text " + std::to_string(n); };
    ClubData d(s);
    EXPECT_TRUE(d.AllocateRecordBuffers());
    EXPECT_FALSE(d.IsamStarted);
    ASSERT_FALSE(s.shown.empty());
    EXPECT_EQ(s.shown.front().code, 201);
    EXPECT_EQ(s.shown.front().text, "text 10000");
    // Unlike short memory, a failed engine start ends nothing: no exit code is set and the buffers
    // are there.
    EXPECT_TRUE(s.exitCodes.empty());
    EXPECT_NE(d.CurInfo, nullptr);
}

TEST_F(ClubTest, RingsKeepOneSlotPerRecordAndWrap) {
    // The number is stamped into the record as well, so a ring slot can be recognised by its
    // contents.
    auto read = [&](int n) {
        club->CurMedl->iLnr = n;
        club->CacheMedlRec(n);
    };
    read(10);
    // The same number twice takes no second slot, so the ring stays at slot 1 and slot 2 stays
    // empty.
    read(10);
    EXPECT_EQ(club->MedlState[2], 1);
    EXPECT_EQ(club->MedlState[3], 10);
    EXPECT_EQ(club->MedlState[4], 0);
    // Fills slots 2 to 5. The record number of slot k stands in MedlState[k + 2].
    for (int n : {11, 12, 13, 14}) read(n);
    EXPECT_EQ(club->MedlState[2], 5);
    read(15);  // wraps to slot 1
    EXPECT_EQ(club->MedlState[2], 1);
    EXPECT_EQ(club->MedlState[3], 15);
    EXPECT_EQ((*club->MedlCache)[1].iLnr, 15);
    EXPECT_EQ((*club->MedlCache)[2].iLnr, 11);
    // A record already held is refreshed where it lies, and the last used slot stays 1, so the
    // next new record still goes to slot 2.
    read(13);  // already held in slot 4: refreshed there
    EXPECT_EQ(club->MedlState[2], 1);
    EXPECT_EQ(club->MedlState[6], 13);
    // -1 always takes the next slot.
    club->CacheMedlRec(-1);
    club->CacheMedlRec(-1);
    // The two calls took slots 2 and 3, whose numbers stand in MedlState[4] and [5]; being alike
    // did not make them share a slot.
    EXPECT_EQ(club->MedlState[2], 3);
    EXPECT_EQ(club->MedlState[4], -1);
    EXPECT_EQ(club->MedlState[5], -1);
}

TEST_F(ClubTest, ListFiltersAreSetAsideAndRestoredExactly) {
    // A reference to the live record, so what the save and the restore change is seen here
    // directly.
    InfoRec& info = *club->CurInfo;
    info.Category[2].filter = true;
    info.xfilter[1] = true;
    info.xfilter[4] = true;
    info.persfilter = "<50";
    info.SortOrdn[1] = -2;
    info.SortOrdn[3] = 1;
    info.SortO = false;
    const std::string before = BytesOf(info);

    // Mode 0 clears the filters and sets SortO but leaves the sort order, as the -2 shows.
    club->SaveListFilter(0);
    EXPECT_TRUE(info.SortO);
    EXPECT_TRUE(info.persfilter.empty());
    EXPECT_FALSE(info.Category[2].filter);
    EXPECT_FALSE(info.xfilter[1]);
    EXPECT_FALSE(info.xfilter[4]);
    EXPECT_EQ(info.SortOrdn[1], -2);
    // The report sets filters of its own.
    info.Category[5].filter = true;
    // Changes made between save and restore must be lost, including a sort place that was 0
    // before.
    info.persfilter = "63";
    info.SortOrdn[2] = 4;
    club->RestoreListFilter();
    EXPECT_EQ(BytesOf(info), before);

    // Mode 1 also clears the ten sort places, counted from 1, and the restore must bring them
    // back.
    club->SaveListFilter(1);
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(info.SortOrdn[k], 0);
    club->RestoreListFilter();
    EXPECT_EQ(BytesOf(info), before);
}

} // namespace

// The engine reads records of the length in the file's header: a club, member
// or season file of another length must not open, or a read would run past
// the record buffer.
TEST_F(ClubTest, FilesOfAnotherRecordLengthDoNotOpen) {
    MakeClubFile();
    AddClub("OK Alfa");
    // The selected season is saved with the club, so SwitchDatabase below tries to open season 2
    // without being asked.
    SelectSeason(2);
    ASSERT_TRUE(club->SeasonFilesOpen);
    club->CloseDatabaseFiles();

    KeyPathSpecs one{};
    one.forPath(1) = {30, 1};
    // The sets are replaced from the inside out: season, member, then club file. While one is
    // tested, those that must open before it are still good.
    DeleteFileBlock(File("Anm0201"));
    CreateFileBlock(File("Anm0201"), 50000, 1, one);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    club->SwitchDatabase(1);
    // A bad season set only deselects the season; the club's member file still opens.
    EXPECT_TRUE(club->MedlFileOpen);
    EXPECT_FALSE(club->SeasonFilesOpen);
    EXPECT_EQ(club->CurInfo->anmval, 0);
    EXPECT_TRUE(Exists("Anm0201.DAT"));  // reported, never created anew over it
    // Files must be closed before the next set is deleted and created anew under the same name.
    club->CloseDatabaseFiles();

    DeleteFileBlock(File("Medl01"));
    CreateFileBlock(File("Medl01"), 2000, 1, one);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    club->SwitchDatabase(1);
    EXPECT_FALSE(club->MedlFileOpen);

    DeleteFileBlock(File("MedlZelm"));
    CreateFileBlock(File("MedlZelm"), 10000, 0, one);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    club->OpenInfoFile();
    EXPECT_FALSE(club->InfoFilePresent);
}
