// The label and giro batches on club files, drawn on a recording canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/counter.h"
#include "base/messages.h"
#include "print/batches.h"
#include "print/giro.h"
#include "tests/print/batch_fixture.h"

namespace {

using batchtest::BatchTest;
using Strings = std::vector<std::string>;
using batchtest::Entry;

// --- member labels ---

TEST_F(BatchTest, MemberLabelsHeadEveryMemberAndCloseWithTheCount) {
    // The default choice is everyone. The second row passes {1}, the zero-based position of Ek in
    // the member list, and expects her label alone between the heading and the closing count. In
    // the expected strings a "|" stands for a line break within one box.
    club->CurInfo->Category[1].filter = true;  // the filter dialog sets SE and JU
    AddMember("Berg", "Olle", "Storgatan 1", "Byn");
    AddMember("Ek", "Eva", "Lillgatan 2", "Staden", "JU");
    struct Case {
        const char* what;
        std::vector<int> rows;
        Strings labels;
    };
    const Case cases[] = {
        {"everyone: no \" Urval.\" and an empty last line", {},
         {"Adresser. ..|OK Test |SE JU |", "Berg Olle|Storgatan 1|123 45 Byn", "Ek Eva|Lillgatan 2|123 45 Staden",
          "Utskrivna etiketter:  2 [  2]||"}},
        {"a choice says so first and last", {1},
         {"Adresser. .. Urval.|OK Test |SE JU |", "Ek Eva|Lillgatan 2|123 45 Staden",
          "Utskrivna etiketter:  1 [  1]|Urval.|"}},
    };
    for (const Case& c : cases) {
        memberRows = c.rows;
        // Each run needs a fresh canvas. Boxes() reads everything drawn so far, so the second case
        // would otherwise also see the labels of the first.
        drawn = RecordingCanvas();
        MemberLabels(NoWindow);
        EXPECT_EQ(Boxes(), c.labels) << c.what;
        EXPECT_FALSE(MedlPick) << "the pick is freed";
    }
    // Captions gather over both runs. The first one is enough to show which dialog the batch
    // opened.
    EXPECT_EQ(captions[0], Ansi("Välj medlem(mar)"));
}

TEST_F(BatchTest, ACancelledMemberPickPrintsNothing) {
    AddMember("Berg", "Olle", "Storgatan 1", "Byn");
    memberOk = false;
    MemberLabels(NoWindow);
    MemberFeeGiroForms(NoWindow);
    EXPECT_EQ(jobs, 0);
    EXPECT_TRUE(Boxes().empty());
}

// --- competition labels ---

TEST_F(BatchTest, CompetitionLabelsGiveOneLabelPerHousehold) {
    InfoRec& info = *club->CurInfo;
    // The three own addresses get a label each, in the order S, R, K, under the club's name.
    // Giving every one a different first line shows in the expected list that none is mixed up or
    // dropped.
    info.adressS[1] = "Start 1";
    info.adressR[1] = "Resultat 1";
    info.adressK[1] = Ansi("Kassör 1");
    const std::int32_t olle = AddMember("Berg", "Olle", "Storgatan 1", "Byn");
    const std::int32_t anna = AddMember("Berg", "Anna", "Storgatan 1", "Byn");  // same household
    const std::int32_t eva = AddMember("Ek", "Eva", "Lillgatan 2", "Staden");
    const std::int32_t per = AddMember("Al", "Per", "", "");  // no address: never a household
    const std::int32_t pia = AddMember("Al", "Pia", "", "");
    // Anna is left out because Olle, of the same household, comes before her. Olle is left out of
    // the second competition because the comparison runs over the whole batch and not per
    // competition. Per and Pia share an empty address and still get a label each.
    AddCompetition("26-05-01", "OK Norr", {{olle}, {anna}, {per}});
    AddCompetition("26-06-01", "OK Syd", {{eva}, {olle}, {pia}});
    CompetitionLabels(NoWindow);
    // After the heading, the competitions' label and the club's own three addresses, each
    // competition gives its organiser's label followed by those of its entrants who are not yet
    // covered.
    const Strings expected = {
        "Adresser. ..|OK Test |Anmälning|",
        "OK Norr 26-05-01|OK Syd 26-06-01|",
        "OK Test|Start 1|||",
        "OK Test|Resultat 1|||",
        "OK Test|Kassör 1|||",
        "OK Norr|Skogsvägen 1|111 22 Byn|",
        "Berg Olle|Storgatan 1|123 45 Byn",
        "Al Per||123 45 ",
        "OK Syd|Skogsvägen 1|111 22 Byn|",
        "Ek Eva|Lillgatan 2|123 45 Staden",
        "Al Pia||123 45 ",
    };
    EXPECT_EQ(Boxes(), expected);
    EXPECT_EQ(captions, Strings{Ansi("Välj tävling(ar)")});
    EXPECT_FALSE(AnmPick);
}

TEST_F(BatchTest, TheCompetitionsLabelHoldsAtMostFour) {
    const std::int32_t olle = AddMember("Berg", "Olle", "Storgatan 1", "Byn");
    // Five competitions are one more than a label holds, so the fifth must open a second label.
    // All have the same entrant, which keeps the address labels out of the way.
    for (const char* d : {"26-05-01", "26-05-02", "26-05-03", "26-05-04", "26-05-05"})
        AddCompetition(d, "OK", {{olle}});
    CompetitionLabels(NoWindow);
    const Strings labels = Boxes();
    // The two checks below index the labels directly, so a shorter result has to end the test
    // here.
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels[1], "OK 26-05-01|OK 26-05-02|OK 26-05-03|OK 26-05-04|");
    EXPECT_EQ(labels[2], "OK 26-05-05|");
}

TEST_F(BatchTest, TheAddressListComparesHouseholdsBeyondItsFirstEntriesAndStopsAtItsLimit) {
    // 80 competitions, each with a member of its own, then one more with a
    // member of the first household: far past the first 75 list entries.
    std::vector<std::int32_t> solo;
    // Every member gets a street of their own, so no two of these 80 form a household.
    for (int i = 0; i < 80; ++i) {
        const std::string n = std::to_string(i);
        solo.push_back(AddMember(("M" + n).c_str(), "X", ("Gata " + n).c_str(), "Byn"));
    }
    // The street and town are those of member M0, whose entry stands almost at the start of the
    // list when the twin is compared, with some 160 entries between them.
    const std::int32_t twin = AddMember("Twin", "Y", "Gata 0", "Byn");
    for (int i = 0; i < 80; ++i) {
        char d[16];
        // Counting 28 days to a month keeps the dates valid and distinct: i = 0 gives 26-01-01 and
        // i = 79 gives 26-03-24. The twin's competition on 26-12-31 therefore comes last.
        std::snprintf(d, sizeof d, "26-%02d-%02d", 1 + i / 28, 1 + i % 28);
        AddCompetition(d, "OK", {{solo[static_cast<std::size_t>(i)]}});
    }
    AddCompetition("26-12-31", "OK Sist", {{twin}});
    // GatherAddressList takes the chosen competitions from the global AnmPick, which the batch
    // normally fills first. A test that calls it directly has to open the pick itself.
    AnmPick = std::make_unique<TAnmPick>(*club);
    AnmPick->InitA(NoWindow, "x", true, false, true, 0);
    ASSERT_EQ(AnmPick->Antal(), 81);
    std::vector<std::int32_t> list;
    ASSERT_TRUE(GatherAddressList(NoWindow, list));
    // The 81 competitions take one entry each and the 80 members one each, which makes 161.
    EXPECT_EQ(list.size(), 161u) << "the twin of the first household is left out";
    EXPECT_EQ(std::count(list.begin(), list.end(), twin), 0);
    // An empty message line shows that the default limit was not reached, so the twin is missing
    // as a duplicate and not because the list was full.
    EXPECT_EQ(MessageLine.str(), "");
}

TEST_F(BatchTest, AFullAddressListStopsWithAMessage) {
    const std::int32_t olle = AddMember("Berg", "Olle", "Storgatan 1", "Byn");
    const std::int32_t eva = AddMember("Ek", "Eva", "Lillgatan 2", "Staden");
    const std::int32_t per = AddMember("Al", "Per", "Torget 3", "Byn");
    // The record numbers are kept because the list holds a competition as its negated number,
    // ahead of its entrants, and a member as a positive one.
    const std::int32_t a = AddCompetition("26-05-01", "OK Norr", {{olle}, {eva}});
    const std::int32_t b = AddCompetition("26-06-01", "OK Syd", {{per}});
    AnmPick = std::make_unique<TAnmPick>(*club);
    AnmPick->InitA(NoWindow, "x", true, false, true, 0);
    struct Case {
        int limit;
        std::vector<std::int32_t> list;
        bool message;
    };
    // The complete list has five entries. A limit of exactly five therefore fits without a
    // message, while four drops Per and two cuts within the first competition.
    const Case cases[] = {
        {5, {-a, olle, eva, -b, per}, false},
        {4, {-a, olle, eva, -b}, true},
        {2, {-a, olle}, true},
    };
    for (const Case& c : cases) {
        // The message is cleared for each case, since the one left by a full list would otherwise
        // be taken for the next case's.
        MessageLine = "";
        std::vector<std::int32_t> list;
        // A full list still returns true. What tells the caller's user about the cut is the
        // message alone.
        EXPECT_TRUE(GatherAddressList(NoWindow, list, c.limit)) << c.limit;
        EXPECT_EQ(list, c.list) << c.limit;
        EXPECT_EQ(!MessageLine.str().empty(), c.message) << c.limit << " " << MessageLine.str();
    }
}

TEST_F(BatchTest, ACancelledGatheringPrintsNoCompetitionLabel) {
    const std::int32_t olle = AddMember("Berg", "Olle", "Storgatan 1", "Byn");
    AddCompetition("26-05-01", "OK Norr", {{olle}});
    RecordingCounterWindows windows;
    ScopedCounterWindows scoped(&windows);
    // The hook plays the user: while events are processed it presses cancel in the newest counter
    // window. The open check keeps it from cancelling a window that has already been closed.
    windows.onProcessEvents = [&] {
        if (!windows.windows.empty() && windows.windows.back()->open) windows.windows.back()->spec.cancel();
    };
    CompetitionLabels(RecordingCounterWindows::Owner());
    ASSERT_FALSE(windows.windows.empty());
    EXPECT_TRUE(windows.windows.back()->spec.withCancel);
    // The addresses are gathered before the print job starts, so a cancel at that stage leaves no
    // job behind.
    EXPECT_EQ(jobs, 0);
    EXPECT_EQ(Counters().depth(), 0) << "the counter is closed";
}

// --- giro forms ---

class GiroBatchTest : public BatchTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the label setting and the two members are put into
        // the club it prepares.
        BatchTest::SetUp();
        UseLabelSetting(10);  // "Giroblanketter": forms on sheets
        olle = AddMember("Berg", "Olle", "Storgatan 1", "Byn");
        eva = AddMember("Ek", "Eva", "Lillgatan 2", "Staden");
    }
    // The payee's giro number boxes drawn, in order: one per form printed.
    std::vector<const CanvasOp*> GiroNumberBoxes(const char* number) const { return BoxesOf(number); }
    // Record numbers of the two members, used as entrants by the tests. SetUp fills them anew for
    // each test.
    std::int32_t olle = 0, eva = 0;
};

TEST_F(GiroBatchTest, EveryGiroBatchTakesThePayeeOfTheClubsKind) {
    AddCompetition("26-05-01", "OK Norr", {{olle}, {eva}});
    // The three batches have the same signature, so a function pointer lets one table run them all
    // through the same checks.
    struct Case {
        const char* what;
        void (*batch)(WindowHandle);
        Tgirotyp kind;
        const char* giro;
        int forms;
    };
    // The kind postgiro1 is the one that the batches treat differently: entrant forms go to the
    // bankgiro number, member totals to the postgiro number. Member totals print three forms for
    // two members, the last one being the grand totals.
    const Case cases[] = {
        {"entrants, plusgiro", CompetitionGiroForms, plusgiro, "12345-6", 2},
        {"entrants, postgiro1 pays to the bankgiro", CompetitionGiroForms, postgiro1, "987-6543", 2},
        {"entrants, bankgiro", CompetitionGiroForms, bankgiro, "987-6543", 2},
        {"member totals, postgiro1 pays to the postgiro", MemberCompetitionGiro, postgiro1, "12345-6", 3},
        {"member totals, bankgiro", MemberCompetitionGiro, bankgiro, "987-6543", 3},
        {"member fees, plusgiro", MemberFeeGiroForms, plusgiro, "12345-6", 2},
        {"member fees, bankgiro", MemberFeeGiroForms, bankgiro, "987-6543", 2},
    };
    for (const Case& c : cases) {
        club->CurInfo->postgiromode = c.kind;
        drawn = RecordingCanvas();
        c.batch(NoWindow);
        EXPECT_EQ(GiroNumberBoxes(c.giro).size(), static_cast<std::size_t>(c.forms)) << c.what;
        EXPECT_EQ(BoxesOf("OK Test").size(), static_cast<std::size_t>(c.forms)) << c.what << ": the payee";
        // With a complete payee there is nothing to ask, so no message box may appear.
        EXPECT_TRUE(boxes.shown.empty()) << c.what;
        EXPECT_FALSE(MedlPick || AnmPick) << c.what;
    }
}

TEST_F(GiroBatchTest, AClubOfKind3PrintsBankgiroFormsFromAllThreeBatches) {
    AddCompetition("26-05-01", "OK Norr", {{olle}});
    club->CurInfo->postgiromode = bankgiro;
    // Where each layout puts the payee's giro number, from the cell's left edge.
    LabelCell cell;
    // The edges of the first label column give the origin. Subtracting its left edge from a box's
    // x leaves the offset within the form, which is what differs between the layouts.
    LabelColumnEdges(1, cell.left, cell.right);
    for (void (*batch)(WindowHandle) : {CompetitionGiroForms, MemberCompetitionGiro, MemberFeeGiroForms}) {
        drawn = RecordingCanvas();
        batch(NoWindow);
        const std::vector<const CanvasOp*> giro = GiroNumberBoxes("987-6543");
        ASSERT_FALSE(giro.empty());
        for (const CanvasOp* op : giro) EXPECT_GE(op->x - cell.left, 1180) << "the bankgiro layout's number box";
        // The message box of an entrant form names both numbers, as "PG:12345-6, BG:987-6543". The
        // check still holds because BoxesOf compares the whole text of a box.
        EXPECT_TRUE(BoxesOf("12345-6").empty());
    }
}

TEST_F(GiroBatchTest, AFormLeftFromTheGiroRegisterLendsTheBatchesNothing) {
    AddCompetition("26-05-01", "OK Norr", {{olle}});
    struct Case {
        const char* what;
        void (*batch)(WindowHandle);
        Tgirotyp kind;  // postgiro prints the reference too
    };
    const Case cases[] = {
        {"entrants, postgiro", CompetitionGiroForms, postgiro},
        {"entrants, bankgiro", CompetitionGiroForms, bankgiro},
        {"member totals, postgiro", MemberCompetitionGiro, postgiro},
        {"member totals, bankgiro", MemberCompetitionGiro, bankgiro},
        {"member fees, postgiro", MemberFeeGiroForms, postgiro},
        {"member fees, bankgiro", MemberFeeGiroForms, bankgiro},
    };
    for (const Case& c : cases) {
        club->CurInfo->postgiromode = c.kind;
        // The form the giro register's dialog had last.
        CurGiro.EgetKonto = "902-0033";
        // CurGiro is one global form shared by the register and the batches, so a field that a
        // batch neither fills nor clears would be printed with its old value. The values are set
        // again for each case because a run changes them.
        CurGiro.Referens = "777";
        CurGiro.Lnr = "B";
        drawn = RecordingCanvas();
        c.batch(NoWindow);
        // Without printed forms the two searches below would find nothing in any case and prove
        // nothing.
        ASSERT_FALSE(BoxesOf("OK Test").empty()) << c.what << ": forms were printed";
        EXPECT_TRUE(BoxesOf("902-0033").empty()) << c.what << ": another payer's account";
        // The search is for a single 7, the digit that the reference 777 is made of, as the whole
        // text of a box.
        EXPECT_TRUE(BoxesOf("7").empty()) << c.what << ": another form's reference";
        EXPECT_EQ(CurGiro.Lnr.str(), "") << c.what;
    }
}

TEST_F(GiroBatchTest, AMissingPayeeAsksAndYesPrintsNothing) {
    AddCompetition("26-05-01", "OK Norr", {{olle}});
    // The club's preset kind pays to EgetPG, so emptying that one number is enough to bring up the
    // question.
    club->CurInfo->EgetPG = "";
    for (void (*batch)(WindowHandle) : {CompetitionGiroForms, MemberCompetitionGiro, MemberFeeGiroForms}) {
        boxes.shown.clear();
        // One answer is laid out per run, and the boxes shown are cleared, so the count below
        // proves that each batch asks exactly once.
        boxes.answers = {MsgButtonYes};
        jobs = 0;
        batch(NoWindow);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0], "Betalningsmottagare/GiroNr ej angivna. Avbryta ");
        EXPECT_EQ(jobs, 0);
        EXPECT_FALSE(MedlPick || AnmPick);
    }
    // No goes on with the empty number.
    boxes.answers = {MsgButtonNo};
    drawn = RecordingCanvas();
    MemberFeeGiroForms(NoWindow);
    // Both members still get a form with the payee's name on it; answering No only accepts that
    // the number is empty.
    EXPECT_EQ(BoxesOf("OK Test").size(), 2u);
}

TEST_F(GiroBatchTest, AnEmptySeasonStopsTheCompetitionBatches) {
    CompetitionGiroForms(NoWindow);
    EXPECT_EQ(MessageLine.str(), Ansi("Inga tävlingsinbjudningar inmatade!"));
    // The line is cleared so that the next check sees what the second batch writes. That batch
    // stops without a message.
    MessageLine = "";
    MemberCompetitionGiro(NoWindow);
    EXPECT_EQ(MessageLine.str(), "");
    EXPECT_TRUE(captions.empty()) << "no pick before the season is known to hold competitions";
    EXPECT_EQ(jobs, 0);
}

TEST_F(GiroBatchTest, EntrantFormsCarryTheFeeOrTheDefaultFeeOfTheGroup) {
    club->CurInfo->postgiromode = bankgiro;
    // The second value is the entry's own fee. Olle's 150 is used as it stands, and Eva's 0 counts
    // as no fee.
    AddCompetition("26-05-01", "OK Norr", {{olle, 150}, {eva, 0}});
    CompetitionGiroForms(NoWindow);
    // An entry of the other group without a fee of its own costs the competition's 80.
    const Strings b = Boxes();
    // A form takes four boxes, so the second form begins at b[4] with its message and b[5] is its
    // payer.
    ASSERT_EQ(b.size(), 8u) << "two forms of message, payer, giro number and payee";
    EXPECT_EQ(b[0], "\"OK Norr\"/  26-05-01|PG:12345-6, BG:987-6543||Klass : \"H21\"|Anmavg:  150.00||||Extra4 :||");
    // The payer is written first name first, unlike the member labels, which start with the last
    // name.
    EXPECT_EQ(b[1], "Olle Berg|Storgatan 1|123 45 Byn|");
    EXPECT_NE(b[4].find("Anmavg:   80.00"), std::string::npos) << b[4];
    EXPECT_EQ(b[5], "Eva Ek|Lillgatan 2|123 45 Staden|");
}

TEST_F(GiroBatchTest, MemberTotalsSkipAMemberWithoutEntriesAndEndWithSammanlagt) {
    club->CurInfo->postgiromode = bankgiro;
    // Per is in the member file and thus among those picked, but enters nothing.
    const std::int32_t per = AddMember("Al", "Per", "Torget 3", "Byn");
    AddCompetition("26-05-01", "OK Norr", {{olle, 100}, {eva, 50}});
    // The third value marks a late entry. It makes Olle's figures 2 entries and 130.00 in all,
    // with 1 and 30.00 of that repeated on the late line.
    AddCompetition("26-06-01", "OK Syd", {{olle, 30, true}});
    (void)per;
    MemberCompetitionGiro(NoWindow);
    // Al (no entries) gets no form; Berg, Ek and the grand totals do.
    EXPECT_EQ(GiroNumberBoxes("987-6543").size(), 3u);
    const Strings b = Boxes();
    auto payerOf = [&](const std::string& name) {
        return std::count_if(b.begin(), b.end(), [&](const std::string& t) { return t.find(name) != std::string::npos; });
    };
    EXPECT_EQ(payerOf("Per Al"), 0);
    ASSERT_EQ(b.size(), 12u);
    // The message is the first of a form's four boxes, so form n has it at b[4 * n]: 0, 4 and 8.
    auto line = [&](int form, const std::string& row) { return b[4 * form].find(row) != std::string::npos; };
    EXPECT_TRUE(line(0, "|anmälningar          2               130.00")) << b[0];
    EXPECT_TRUE(line(0, "|efteranmäln.         1                30.00")) << b[0];
    EXPECT_TRUE(line(1, "|anmälningar          1                50.00")) << b[4];
    EXPECT_EQ(b[9], "Sammanlagt || |");
    // The grand totals add Olle's 2 entries of 130.00 and Eva's 1 of 50.00, giving 3 and 180.00.
    EXPECT_TRUE(line(2, "|anmälningar          3               180.00")) << "everyone's: " << b[8];
    EXPECT_TRUE(line(2, "|efteranmäln.         1                30.00")) << b[8];
    EXPECT_EQ(captions, (Strings{Ansi("Välj medlem(mar)"), Ansi("Välj tävling(ar)")}));
}

} // namespace
