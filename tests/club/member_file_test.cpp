// The member file layer: the key, navigation, add / change / delete with the
// index and the fee counts in step, the limit, emptying the file, the list
// filter and the class order key.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "base/codepage.h"
#include "club/member_file.h"
#include "club/member_lookup.h"
#include "club/rules.h"
#include "storage/isam.h"
#include "storage/file_layer_double.h"
#include "tests/club/club_fixture.h"

using clubtest::ClubTest;

namespace {

// Each test starts with one club and no members, so the first Add gets record 1. Add writes
// through AddMember, Walk reads back through the index and Count looks at the fee counts in
// CurInfo, which lets a test see whether record, index and counts still agree.
class MemberTest : public ClubTest {
protected:
    void SetUp() override {
        ClubTest::SetUp();
        MakeClubFile();
        AddClub("OK Alfa");
    }
    // A new member in CurMedl, added; returns its record number.
    std::int32_t Add(const std::string& last, const std::string& first, const std::string& code = "ZZ",
                     const std::string& adress = "", const std::string& persnr = "") {
        // NewMedlRec resets the shared buffer CurMedl, so it has to come before the fields are
        // filled in.
        club->NewMedlRec();
        club->CurMedl->lastname = last;
        club->CurMedl->firstname = first;
        club->CurMedl->avgkod = code;
        club->CurMedl->adress = adress;
        club->CurMedl->persnr = persnr;
        std::int32_t rec = 0;
        // With true the member gets a new record and its number comes back in rec. With false, as
        // in the change test below, the member goes back to the record number passed in.
        club->AddMember(true, rec);
        // EXPECT and not ASSERT, since the ASSERT macros can only be used in functions that return
        // void.
        EXPECT_TRUE(IsamSuccess) << IsamError;
        return rec;
    }
    // The members in key order, as the register lists them.
    std::vector<std::string> Walk() {
        std::vector<std::string> names;
        std::int32_t rec = 0;
        bool found = false, fileEnd = false;
        // ClearRtn puts the index position before the first key. Without it NextRtn would go on
        // from wherever an earlier search had stopped.
        club->FindMember(ClearRtn, "", rec, found, fileEnd);
        for (;;) {
            club->FindMember(NextRtn, "", rec, found, fileEnd);
            // Tested before CurMedl is read, because the step that reaches the end brings no
            // further member.
            if (fileEnd) break;
            names.push_back(club->CurMedl->firstname.str() + " " + club->CurMedl->lastname.str());
        }
        return names;
    }
    // Index 0 is the total of the club, 1 to 5 are the fee categories. An add therefore raises two
    // counts.
    int Count(int c) const { return club->CurInfo->Category[c].Count; }
};

TEST_F(MemberTest, KeyIsBuiltFromTheCapitalisedNames) {
    const std::int32_t rec = Add("svensson-berg", "anna-lena", "ZZ", "storgatan 3", "651203-1234");
    ASSERT_EQ(rec, 1);
    EXPECT_EQ(club->CurMedl->lastname.view(), "Svensson-Berg");
    EXPECT_EQ(club->CurMedl->firstname.view(), "Anna-Lena");
    EXPECT_EQ(club->CurMedl->adress.view(), "Storgatan 3");
    // 18 characters of last name, 5 of first name, 5 of address and the first 2 of persnr make 30:
    // "Svensson-Berg" plus 5 blanks, "Anna-", "Storg", "65".
    const std::string key = "Svensson-Berg     Anna-Storg65";
    ASSERT_EQ(key.size(), 30u);
    EXPECT_EQ(club->CurMedl->SortOrdn.view(), key);
    EXPECT_EQ(club->CurMedl->iLnr, 1);
    // MedlState[1] is 1 after a successful add. The limit test and the entry test expect 0 after a
    // refused add and a failed search.
    EXPECT_EQ(club->MedlState[1], 1);

    // Stored so, and found by its key.
    club->NewMedlRec();
    std::int32_t r = 0;
    // The flags start as the opposite of what is expected, so a call that left them untouched
    // would fail the test.
    bool found = false, fileEnd = true;
    club->FindMember(FindRtn, key, r, found, fileEnd);
    EXPECT_TRUE(found);
    EXPECT_FALSE(fileEnd);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(club->CurMedl->firstname.view(), "Anna-Lena");
    // FindRtn wants the whole 30-character key, so the start of a last name is a miss. SearchRtn
    // with the same text does reach the member.
    club->FindMember(FindRtn, "Svensson", r, found, fileEnd);
    EXPECT_FALSE(found);
    EXPECT_TRUE(fileEnd);
    club->FindMember(SearchRtn, "Svensson", r, found, fileEnd);
    EXPECT_TRUE(found);
    EXPECT_EQ(r, 1);

    // Short fields are padded with blanks.
    EXPECT_EQ(MemberKeyOf(*club->CurMedl), key);
    MedlRec m{};
    m.lastname = "Ek";
    m.persnr = "7";
    // The 26 blanks are 16 to fill up the last name, 5 for the empty first name and 5 for the
    // empty address. The persnr "7" is padded to two characters.
    EXPECT_EQ(MemberKeyOf(m), "Ek" + std::string(26, ' ') + "7 ");
}

TEST_F(MemberTest, WalkGivesKeyOrderAndKeepsDuplicates) {
    Add("Berg", "Olle");
    Add("Andersson", "Eva");
    // Same names and no address or persnr give exactly the same key as the first Olle Berg. The
    // index has to hold both entries, each leading to its own record.
    Add("Berg", "Olle");
    Add("Cederlund", "Per");
    EXPECT_EQ(Walk(), (std::vector<std::string>{"Eva Andersson", "Olle Berg", "Olle Berg", "Per Cederlund"}));
    EXPECT_EQ(UsedRecs(club->MedlFile), 4);
}

TEST_F(MemberTest, DeletedOrOutOfRangeRecordsAreNotFound) {
    const std::int32_t a = Add("Berg", "Olle");
    Add("Ek", "Ann");
    club->DeleteMember(RcRtn, "", a, true);
    ASSERT_TRUE(IsamSuccess);
    EXPECT_EQ(svc.messageLine, "Medlemmen \"Berg              Olle        \", raderad...");
    // In turn: the slot just freed, the first number after the two records made, and two numbers
    // below the first member record. The flags again start opposite to the expected result.
    for (std::int32_t rec : {a, std::int32_t{3}, std::int32_t{0}, std::int32_t{-1}}) {
        std::int32_t r = rec;
        bool found = true, fileEnd = false;
        club->FindMember(RcRtn, "", r, found, fileEnd);
        EXPECT_FALSE(found) << rec;
        EXPECT_TRUE(fileEnd) << rec;
    }
    EXPECT_EQ(Walk(), (std::vector<std::string>{"Ann Ek"}));
}

TEST_F(MemberTest, FeeCountsFollowAddChangeAndDelete) {
    InfoRec& info = *club->CurInfo;
    info.Category[1].Name = "A";
    info.Category[1].medlavg = 200.0;
    info.Category[2].Name = "B";
    info.Category[2].medlavg = 100.0;
    const std::int32_t a = Add("Berg", "Olle", "A");
    Add("Ek", "Ann", "A");
    EXPECT_EQ(Count(1), 2);
    EXPECT_EQ(Count(0), 2);
    // Two members at 200.0 each.
    EXPECT_EQ(info.Category[1].sumavg, 400.0);

    // A change as the register makes it: old key and count out, new ones in.
    club->DeleteMember(RcRtn, "", a, false);
    ASSERT_TRUE(IsamSuccess);
    EXPECT_EQ(Count(1), 1);
    // The delete with false took out key and count but left Olle in CurMedl, so only the changed
    // fields are set. The first name survives, as the walk below shows. Category 1 goes from 2 to
    // 1, category 2 from 0 to 1, and the total drops to 1 and returns to 2.
    club->CurMedl->avgkod = "B";
    club->CurMedl->lastname = "Asp";
    std::int32_t rec = a;
    club->AddMember(false, rec);
    ASSERT_TRUE(IsamSuccess);
    EXPECT_EQ(Count(1), 1);
    EXPECT_EQ(Count(2), 1);
    EXPECT_EQ(Count(0), 2);
    EXPECT_EQ(Walk(), (std::vector<std::string>{"Olle Asp", "Ann Ek"}));

    // A delete by key frees the record and counts it out.
    club->DeleteMember(FindRtn, "Ek                Ann            ", 0, true);
    ASSERT_TRUE(IsamSuccess);
    EXPECT_EQ(Count(1), 0);
    EXPECT_EQ(Count(0), 1);
    EXPECT_EQ(UsedRecs(club->MedlFile), 1);

    // Unknown key or record: nothing deleted, nothing counted.
    club->DeleteMember(FindRtn, "Nobody", 0, true);
    EXPECT_FALSE(IsamSuccess);
    club->DeleteMember(RcRtn, "", 9, true);
    EXPECT_FALSE(IsamSuccess);
    club->DeleteMember(RcRtn, "", 2, true);  // the freed slot
    EXPECT_FALSE(IsamSuccess);
    // Only Olle Asp in category 2 is left. If one of the three misses had been counted out, the
    // total or his category would no longer be 1.
    EXPECT_EQ(Count(0), 1);
    EXPECT_EQ(Count(2), 1);
}

TEST_F(MemberTest, UnknownFeeCodeWithAllCategoriesNamedCountsInTheFifth) {
    InfoRec& info = *club->CurInfo;
    const char* names[5] = {"A", "B", "C", "D", "ZZ"};
    // With all five names taken there is no free category to give to code "Q", so its member falls
    // into the fifth although that one is named "ZZ".
    for (int c = 1; c <= 5; ++c) info.Category[c].Name = names[c - 1];
    Add("Berg", "Olle", "Q");
    EXPECT_EQ(Count(5), 1);
    EXPECT_EQ(Count(0), 1);
    // With a free category the code gets one of its own.
    info.Category[3].Name = "";
    Add("Ek", "Ann", "Q");
    EXPECT_EQ(info.Category[3].Name.view(), "Q");
    // The count is for Ann alone: naming the category does not move Olle, who was counted in the
    // fifth earlier.
    EXPECT_EQ(Count(3), 1);
}

TEST_F(MemberTest, PutMemberKeepsTheIndex) {
    const std::int32_t a = Add("Berg", "Olle");
    // Lnr is not part of the key, so the record can be rewritten in place. The walk below still
    // finds one entry, not two.
    club->CurMedl->Lnr = "0042";
    club->PutMember(a);
    ASSERT_TRUE(IsamSuccess);
    std::int32_t r = a;
    bool found = false, fileEnd = true;
    club->FindMember(RcRtn, "", r, found, fileEnd);
    ASSERT_TRUE(found);
    EXPECT_EQ(club->CurMedl->Lnr.view(), "0042");
    EXPECT_EQ(Walk().size(), 1u);
    // A freed slot is never rewritten.
    club->DeleteMember(RcRtn, "", a, true);
    club->NewMedlRec();
    club->PutMember(a);
    // Writing here would make the slot look occupied while it could still be handed out to the
    // next new member.
    EXPECT_FALSE(IsamSuccess);
    std::int32_t added = 0;
    club->CurMedl->lastname = "Ny";
    club->AddMember(true, added);
    EXPECT_EQ(added, a);  // the slot was still free to be handed out again
}

TEST_F(MemberTest, DeleteAllMembersAsksAndEmptiesTheFile) {
    // Nothing to delete: no question.
    club->DeleteAllMembers(nullptr);
    EXPECT_EQ(svc.questionsAsked, 0);

    InfoRec& info = *club->CurInfo;
    info.Category[1].Name = "A";
    info.Category[1].medlavg = 150.0;
    Add("Berg", "Olle", "A");
    Add("Ek", "Ann", "ZZ");
    info.CategoryAnm[1][0].AnmCount = 3;  // changed since the club was opened

    // One scripted no, for the first call only. The second call finds it used up and goes through
    // with the deletion.
    svc.answers = {false};
    club->DeleteAllMembers(nullptr);
    EXPECT_EQ(svc.questionsAsked, 1);
    EXPECT_EQ(svc.shown.back().text, Ansi("Alla medlemsdata, inkl. anmälda medlemmar, kommer att raderas Ok!"));
    EXPECT_EQ(UsedRecs(club->MedlFile), 2);

    club->DeleteAllMembers(nullptr);
    EXPECT_EQ(svc.questionsAsked, 2);
    EXPECT_TRUE(club->MedlFileOpen);
    EXPECT_EQ(UsedRecs(club->MedlFile), 0);
    EXPECT_TRUE(Walk().empty());
    for (int c = 0; c <= 5; ++c) {
        EXPECT_EQ(Count(c), 0);
        EXPECT_EQ(info.Category[c].sumavg, 0.0);
    }
    // Only counts and sums are cleared; the names and fees of the categories are settings and
    // stay.
    EXPECT_EQ(info.Category[1].Name.view(), "A");
    EXPECT_EQ(info.Category[1].medlavg, 150.0);
    EXPECT_EQ(svc.countersOpen, 0);
    // One counter window in all: the refused call and the call on the empty file opened none.
    EXPECT_EQ(svc.countersOpened, 1);
    ASSERT_FALSE(svc.counterLines.empty());
    EXPECT_EQ(svc.counterLines[0], (std::pair<int, std::string>{2, "Skapar nya medlemsfiler"}));

    // The club file holds the cleared counts and this session's statistics.
    club->CloseDatabaseFiles();
    club->SwitchDatabase(1);
    // Read after the club was closed and selected again, so both the cleared count and the 3 that
    // was set only in memory must have reached the club file.
    EXPECT_EQ(club->CurInfo->Category[0].Count, 0);
    EXPECT_EQ(club->CurInfo->CategoryAnm[1][0].AnmCount, 3);
}

TEST(MemberFilterTest, FilterCases) {
    InfoRec info{};
    MedlRec m{};
    m.avgkod = "A";
    m.persnr = "651203-1234";
    EXPECT_TRUE(MemberPassesFilter(info, m, false));
    EXPECT_FALSE(MemberPassesFilter(info, m, true));  // no filter set: nobody passes

    info.Category[2].Name = "A";
    info.Category[2].filter = true;
    EXPECT_TRUE(MemberPassesFilter(info, m, true));
    m.avgkod = "AB";  // same start is not enough
    EXPECT_FALSE(MemberPassesFilter(info, m, true));

    // The code is still "AB", which matches no marked category. Whether the member passes now
    // depends on aktiv alone, which shows that one matching condition is enough.
    info.xfilter[1] = true;
    EXPECT_FALSE(MemberPassesFilter(info, m, true));
    m.aktiv = "H21";
    EXPECT_TRUE(MemberPassesFilter(info, m, true));
    m.aktiv = "";
    info.xfilter[1] = false;
    info.xfilter[2] = true;
    m.funkt = "K";
    EXPECT_TRUE(MemberPassesFilter(info, m, true));
    m.funkt = "";
    info.xfilter[2] = false;

    struct Case {
        const char* filter;
        const char* persnr;
        bool passes;
    };
    // The first two digits of persnr are compared as a plain number without century, so "00" is
    // below 50. The limit itself passes neither "<50" nor ">50", and a bare "50" means the same as
    // "=50". An empty or non-numeric value on either side never passes.
    const Case cases[] = {
        {"<50", "000101-1111", true},  {"<50", "491231-1111", true},  {"<50", "500101-1111", false},
        {"<50", "990101-1111", false}, {">50", "510101-1111", true},  {">50", "990101-1111", true},
        {">50", "500101-1111", false}, {">50", "490101-1111", false}, {"50", "500101-1111", true},
        {"50", "510101-1111", false},  {"=50", "500101-1111", true},  {"=50", "490101-1111", false},
        {"<50", "", false},            {"<50", "x0", false},          {"=5x", "50", false},
    };
    for (const Case& c : cases) {
        info.persfilter = c.filter;
        m.persnr = c.persnr;
        EXPECT_EQ(MemberPassesFilter(info, m, true), c.passes) << c.filter << " " << c.persnr;
    }
}

TEST(ClassOrderKeyTest, Examples) {
    // In a numbered class the group digit and the letter's digit are followed by 100 minus the
    // number in three digits, so high numbers sort first: H21 gives 079 and D10 gives 090. For
    // H12AL and H12AK the last letters are exchanged in the key, which puts AL before AK.
    const std::pair<const char*, const char*> cases[] = {
        {"H21E", "00079EH2"}, {"H21", "100790H2"}, {"D10", "110900D1"}, {"H12AL", "10088AKH"},
        {"H12AK", "10088ALH"}, {"DIR", "3DIRDIR"}, {"", "9zzzzzzz"},   {"Inskol", "9InskolI"},
        {"N", "9NN"},          {"ÖM35", "140650ÖM"},
    };
    for (const auto& [klass, key] : cases) EXPECT_EQ(ClassOrderKey(Ansi(klass)), Ansi(key)) << klass;

    // Ascending keys: E classes, then numbered ones (H, D, N, others; high
    // numbers first), DIR classes, classes without a digit.
    const char* ordered[] = {"H21E", "D21E", "H21", "H10", "D16", "N12", "U14", "DIR", "Inskol"};
    // Comparing neighbours is enough, since the order of strings is transitive.
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i)
        EXPECT_LT(ClassOrderKey(ordered[i]), ClassOrderKey(ordered[i + 1])) << ordered[i];
}

// --- on the file-layer double: no fsync, and failures on demand ---

class MemberDoubleTest : public ClubTest {
protected:
    void SetUp() override {
        // The double must be in place before the base set-up, so that no file work goes past it.
        SetFileLayer(&fs);
        ClubTest::SetUp();
        club->CurrentDataDir = "/data";
        CreateFileBlock("/data/MedlZelm", static_cast<int>(sizeof(InfoRec)), 0, club->InfoKeys);
        ASSERT_TRUE(IsamSuccess);
        club->OpenInfoFile();
        club->NewInfoRec();
        club->CurInfo->Klubb = "OK Alfa";
        club->CurInfo->Category[1].Name = "A";
        club->CurInfo->Category[2].Name = "B";
        std::int32_t n = 0;
        club->WriteInfoRec(true, n);
        club->CreateMemberFile();
        ASSERT_TRUE(club->MedlFileOpen) << IsamError << " " << IsamDosError << " " << svc.messageLine;
    }
    void TearDown() override {
        // The reverse of SetUp: the base may still use files while it closes down, and fs must not
        // be left installed once the fixture is destroyed.
        ClubTest::TearDown();
        SetFileLayer(nullptr);
    }
    std::int32_t Add(const std::string& last, const std::string& code) {
        club->NewMedlRec();
        club->CurMedl->lastname = last;
        club->CurMedl->avgkod = code;
        std::int32_t rec = 0;
        club->AddMember(true, rec);
        return rec;
    }
    // The fee counts as the stored members give them.
    std::map<int, int> StoredCounts() {
        std::map<int, int> counts;
        const std::int32_t slots = FileLen(club->MedlFile);
        // Slot 0 holds no member but is included in FileLen, so the last member is at slots - 1.
        for (std::int32_t r = 1; r < slots; ++r) {
            MedlRec m{};
            GetRec(club->MedlFile, r, &m);
            // A DataStatus other than 0 marks a freed slot, which must not be counted.
            if (!IsamSuccess || m.DataStatus != 0) continue;
            int c = FindFeeCategory(*club->CurInfo, m);
            // A code that matches no category counts in the fifth, the same rule that AddMember
            // follows when no category is free.
            ++counts[c == 0 ? 5 : c];
            ++counts[0];
        }
        return counts;
    }
    std::map<int, int> Counts() {
        std::map<int, int> counts;
        // Zero counts are left out because StoredCounts has no entry for a category without
        // members. The two maps could not be equal otherwise.
        for (int c = 0; c <= 5; ++c)
            if (club->CurInfo->Category[c].Count != 0) counts[c] = club->CurInfo->Category[c].Count;
        return counts;
    }
    FileLayerDouble fs;
};

TEST_F(MemberDoubleTest, MemberLimitIs1599WithAMessageNaming1600) {
    for (int i = 1; i <= MaxMembers; ++i) {
        const std::int32_t rec = Add("Medlem" + std::to_string(i), "A");
        // A new file has no freed slots to reuse, so the record numbers run from 1 without gaps.
        ASSERT_EQ(rec, i) << IsamError;
    }
    EXPECT_EQ(UsedRecs(club->MedlFile), 1599);
    EXPECT_EQ(club->CurInfo->Category[1].Count, 1599);
    club->NewMedlRec();
    club->CurMedl->lastname = "En till";
    // A byte copy of the whole record, to show that the refused add changes nothing in the buffer,
    // not even the capitals of the name or the key.
    const std::string before(reinterpret_cast<const char*>(club->CurMedl.get()), sizeof(MedlRec));
    // Any value but 0, so that the reset by the refused add can be seen.
    std::int32_t rec = 77;
    club->AddMember(true, rec);
    EXPECT_FALSE(IsamSuccess);
    EXPECT_EQ(rec, 0);
    EXPECT_EQ(club->MedlState[1], 0);
    EXPECT_EQ(svc.messageLine, Ansi("Maxantalet [1600] uppnått. Kan ej addera!"));
    EXPECT_EQ(svc.shown.back().code, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(club->CurMedl.get()), sizeof(MedlRec)), before);
    EXPECT_EQ(UsedRecs(club->MedlFile), 1599);
    EXPECT_EQ(club->CurInfo->Category[1].Count, 1599);
}

TEST_F(MemberDoubleTest, AFailedStepNeverLeavesAFeeCountOff) {
    // Every write of a change (and of an add, and of a delete) fails in turn.
    for (int n = 1; n <= 40; ++n) {
        for (const char* op : {"change", "add", "delete"}) {
            SCOPED_TRACE(std::string(op) + " failing write " + std::to_string(n));
            // Cleared first, so that a failure left from the round before cannot hit the new file
            // or the two members added to it.
            fs.ClearFailures();
            club->CloseDatabaseFiles();
            club->CreateMemberFile();
            // The member file was made anew and is empty, so the counts in memory have to start
            // from zero as well.
            for (int c = 0; c <= 5; ++c) club->CurInfo->Category[c].Count = 0;
            const std::int32_t a = Add("Berg", "A");
            Add("Ek", "A");
            ASSERT_TRUE(IsamSuccess);
            // Set after the two adds, so the failure falls in the operation under test. When n is
            // higher than the number of writes the operation makes, it simply succeeds, and the
            // counts must agree then too.
            fs.FailCall(FileOp::WriteAt, n);
            if (std::string(op) == "change") {
                // The result is not looked at and the add follows regardless, so the failing write
                // can lie in either half of the change.
                club->DeleteMember(RcRtn, "", a, false);
                club->CurMedl->avgkod = "B";
                std::int32_t rec = a;
                club->AddMember(false, rec);
            } else if (std::string(op) == "add") {
                Add("Asp", "B");
            } else {
                club->DeleteMember(RcRtn, "", a, true);
            }
            fs.ClearFailures();
            // The counts in memory are compared with a recount of the stored records. The
            // operation may have been carried out or not, as long as both sides tell the same.
            EXPECT_EQ(Counts(), StoredCounts());
        }
    }
}

// --- the member of an entry ---

TEST_F(MemberTest, EntryMemberByNumberThenByNameKeyElseNotFound) {
    const std::int32_t olle = Add("Berg", "Olle");
    const std::int32_t ann = Add("Ek", "Ann");
    persanmRec e{};
    // The case differs from the stored "Olle Berg" on purpose: the names of an entry are compared
    // without regard to it.
    e.firstname = "OLLE";
    e.lastname = "berg";
    e.prec = static_cast<std::int16_t>(olle);
    std::int32_t rec = 0;
    EXPECT_TRUE(club->FindEntryMember(e, rec));
    EXPECT_EQ(rec, olle);
    EXPECT_EQ(club->CurMedl->firstname.view(), "Olle");

    // The number now names another member: found by the name key.
    e.prec = static_cast<std::int16_t>(ann);
    EXPECT_TRUE(club->FindEntryMember(e, rec));
    EXPECT_EQ(rec, olle);

    // Deleted, and no member of the names: not found, the buffer cleared.
    club->DeleteMember(RcRtn, "", olle, true);
    // The entry points at the freed slot again, so the number fails and so does the search by
    // name.
    e.prec = static_cast<std::int16_t>(olle);
    EXPECT_FALSE(club->FindEntryMember(e, rec));
    EXPECT_EQ(rec, 0);
    // A failed search leaves a blank member with Lnr "9999", so the caller cannot mistake the
    // member read last for the one sought.
    EXPECT_EQ(club->CurMedl->Lnr.view(), "9999");
    EXPECT_TRUE(club->CurMedl->lastname.empty());
    EXPECT_EQ(club->MedlState[1], 0);

    // The name key reaches a member of other names: not found either.
    e.firstname = "Anders";
    // "Eb" sorts just before "Ek", so the search by key lands on Ann Ek. Her names differ from the
    // entry's, and she must be rejected.
    e.lastname = "Eb";
    EXPECT_FALSE(club->FindEntryMember(e, rec));
}

} // namespace
