// Giro forms: the register files with their keys and limits, and the box
// logs of the five printed layouts on a recording canvas.
#include "print/giro.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "base/messages.h"
#include "print/register_file.h"
#include "storage/isam.h"
#include "storage/isam_status.h"
#include "tests/print/label_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks the giro register files first and the printed slips after them. File tests work through
// CurGiro: a form is filled in there, StoreGiro writes it with its key, and SelectGiro loads a
// form it finds into the same buffer, so a lookup replaces what the buffer held. Some kinds share
// a file, where a key may stand only once. Layout tests fill the buffer, print one kind and
// compare the recorded boxes, in printing order, with the expected ones. Outcomes of the file
// calls are read from globals such as IsamSuccess and MessageLine.
class GiroFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(InitIsam(0, 64), 8);
        // The message line is global and outlives a test, so text left by an earlier one is
        // cleared.
        MessageLine = "";
    }
    void TearDown() override {
        // The file is closed while the ISAM layer still runs, and before the temporary directory
        // goes with the fixture.
        CloseGiroFile();
        IsamCloseAtProgramEnd();
    }
    // A new form of the payee and littera, stored; its record number.
    std::int32_t Add(const std::string& payee, const std::string& littera = "") {
        NewGiroRec();
        CurGiro.Mottagare = payee;
        CurGiro.Lnr = littera;
        CurGiro.AttBetala = "100";
        std::int32_t rec = 0;
        StoreGiro(true, rec);
        return IsamSuccess ? rec : 0;
    }
    // Returns 0 when no form has the key. A hit also loads the form into CurGiro, which tests read
    // afterwards.
    std::int32_t Find(const std::string& key) {
        std::int32_t rec = 0;
        bool exists = false, end = false;
        SelectGiro(FindRtn, key, rec, exists, end);
        return exists ? rec : 0;
    }
    std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        std::int32_t rec = 0;
        bool exists = false, end = false;
        // ClearRtn puts the position before the first key, so the NextRtn calls walk the index
        // from its start until a step finds no form.
        SelectGiro(ClearRtn, "", rec, exists, end);
        for (SelectGiro(NextRtn, "", rec, exists, end); exists; SelectGiro(NextRtn, "", rec, exists, end))
            keys.push_back(GiroKey(CurGiro));
        return keys;
    }

    testsupport::TempDir dir;
};

TEST(GiroKey, PayeeAndLitteraCutToThirty) {
    TGiroRec g{};
    g.Mottagare = "OK Skogen";
    EXPECT_EQ(GiroKey(g), "OK Skogen");
    g.Lnr = "A";
    EXPECT_EQ(GiroKey(g), "OK Skogen_A");
    // 30 characters of payee and 3 of "_AB" make 33. The cut drops the last three, so forms with
    // so long a payee share one key whatever their littera.
    g.Mottagare = std::string(30, 'p');
    g.Lnr = "AB";
    EXPECT_EQ(GiroKey(g), std::string(30, 'p'));  // the underscore and the littera fall beyond 30
    EXPECT_EQ(GiroFileBase(plusgiro), "giroP");
    EXPECT_EQ(GiroFileBase(postgiro1), "giroP");
    EXPECT_EQ(GiroFileBase(bankgiro), "giroB");
    EXPECT_EQ(GiroFileBase(bankgiro1), "giroB");
}

TEST_F(GiroFileTest, KindsShareTheirFileAndAnEmptyPayeeIsStoredAsXXX) {
    OpenGiroFile(plusgiro, dir.str());
    ASSERT_TRUE(GiroFileOpen);
    const std::int32_t rec = Add("");
    ASSERT_NE(rec, 0) << IsamError;
    EXPECT_EQ(CurGiro.Mottagare.view(), "XXX");
    CloseGiroFile();
    EXPECT_FALSE(GiroFileOpen);

    OpenGiroFile(postgiro1, dir.str());
    ASSERT_TRUE(GiroFileOpen);
    EXPECT_EQ(CurGiro.Mottagare.view(), "");  // cleared when the file is opened
    // The record number from the plusgiro run is found again through postgiro1, so both kinds lead
    // to the same file.
    EXPECT_EQ(Find("XXX"), rec);
    EXPECT_EQ(CurGiro.Mottagare.view(), "XXX");
    EXPECT_EQ(CurGiro.AttBetala.view(), "100");
    CloseGiroFile();

    OpenGiroFile(bankgiro1, dir.str());
    ASSERT_TRUE(GiroFileOpen);
    // The bankgiro kinds have a file of their own, created by the opening above, and the form
    // stored under plusgiro isn't in it.
    EXPECT_EQ(Find("XXX"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("giroP.DAT")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("giroB.DAT")));
}

TEST_F(GiroFileTest, AFileSetThatExistsButDoesNotOpenIsNotCreatedAfresh) {
    OpenGiroFile(plusgiro, dir.str());
    ASSERT_NE(Add("OK Skogen"), 0);
    CloseGiroFile();
    const std::string before = testsupport::ReadFileBytes(dir.file("giroP.DAT"));
    std::filesystem::remove(dir.file("giroP.IX"));  // an index lost
    OpenGiroFile(postgiro, dir.str());
    EXPECT_FALSE(GiroFileOpen);
    // Creating a new set because the index is gone would wipe the forms in the data file, so the
    // open has to fail and leave no file behind the pointer.
    EXPECT_EQ(GiroFile, nullptr);
    EXPECT_EQ(testsupport::ReadFileBytes(dir.file("giroP.DAT")), before);  // the forms are still there
}

TEST_F(GiroFileTest, AKeyAlreadyInTheIndexIsRefusedOnAddAndNothingIsStored) {
    OpenGiroFile(postgiro, dir.str());
    ASSERT_NE(Add(""), 0);
    ASSERT_NE(Add("OK Skogen", "A"), 0);
    ASSERT_NE(Add("OK Skogen", "B"), 0);
    struct Case {
        std::string payee, littera;
    } taken[] = {{"", ""}, {"XXX", ""}, {"OK Skogen", "A"}};
    // An empty payee and a typed "XXX" make the same key, so both collide with the first form
    // stored.
    for (const Case& c : taken) {
        // Cleared in each round, so that the text found below comes from this refusal and not from
        // the one before.
        MessageLine = "";
        EXPECT_EQ(Add(c.payee, c.littera), 0) << c.payee;
        EXPECT_EQ(IsamError, RegisterKeyTaken);
        EXPECT_NE(MessageLine.str().find("finns redan"), std::string::npos) << MessageLine.str();
    }
    EXPECT_EQ(UsedRecs(GiroFile), 3);
    // The walk follows the keys and not the order of storing, in which "XXX" came first.
    EXPECT_EQ(Keys(), (std::vector<std::string>{"OK Skogen_A", "OK Skogen_B", "XXX"}));
}

TEST_F(GiroFileTest, AChangeToAKeyThatAnotherFormHoldsIsRefusedAndTheFormKeepsItsOwnKey) {
    OpenGiroFile(plusgiro, dir.str());
    const std::int32_t skogen = Add("OK Skogen");
    const std::int32_t other = Add("IFK Byn");
    ASSERT_NE(other, 0);

    // The register takes the key out before the edit and stores after it.
    DeleteGiro(RcRtn, "", other, false);
    // The false took only the key out: the record stays under its number, as the store back to it
    // below relies on.
    ASSERT_TRUE(IsamSuccess);
    EXPECT_EQ(Find("IFK Byn"), 0);
    CurGiro.Mottagare = "OK Skogen";
    std::int32_t rec = other;
    // A refusal must not cost the form its place in the index. StoreGiro puts back the key of the
    // form as stored, not the one tried from CurGiro.
    StoreGiro(false, rec);
    EXPECT_FALSE(IsamSuccess);
    EXPECT_EQ(Find("IFK Byn"), other);  // reachable again, as it was stored
    EXPECT_EQ(Find("OK Skogen"), skogen);
    // The lookup just above loaded this form, so the line reads OK Skogen back from the file and
    // not the refused edit left in the buffer.
    EXPECT_EQ(CurGiro.Mottagare.view(), "OK Skogen");

    // An empty payee becomes "XXX" before the key is tested.
    ASSERT_NE(Add("XXX"), 0);
    DeleteGiro(RcRtn, "", other, false);
    // Empties the buffer, so the store below has no payee and tries "XXX", which the form just
    // added holds.
    NewGiroRec();
    StoreGiro(false, rec);
    EXPECT_FALSE(IsamSuccess);
    EXPECT_EQ(Find("IFK Byn"), other);

    // A free key and the form's own key are taken.
    DeleteGiro(RcRtn, "", other, false);
    CurGiro.Mottagare = "IFK Byn";
    CurGiro.Lnr = "2";
    StoreGiro(false, rec);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    EXPECT_EQ(Find("IFK Byn"), 0);
    EXPECT_EQ(Find("IFK Byn_2"), other);
    DeleteGiro(RcRtn, "", other, false);
    // Only the amount changes, so the form goes back under the very key that was just taken out.
    CurGiro.AttBetala = "250";
    StoreGiro(false, rec);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    EXPECT_EQ(Find("IFK Byn_2"), other);
    EXPECT_EQ(CurGiro.AttBetala.view(), "250");
    // A change reuses its record: OK Skogen, the form changed here and "XXX" are still three.
    EXPECT_EQ(UsedRecs(GiroFile), 3);
}

TEST_F(GiroFileTest, DeletingSaysWhichFormWentAndARecordOutsideTheFileChangesNothing) {
    OpenGiroFile(bankgiro, dir.str());
    const std::int32_t rec = Add("OK Skogen");
    ASSERT_NE(Add("OK Skogen", "B"), 0);
    DeleteGiro(FindRtn, "OK Skogen", 0, true);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    // The message joins payee and littera with an underscore even when the littera is empty,
    // unlike the key, which is then plain "OK Skogen".
    EXPECT_EQ(MessageLine.str(), "Girot \"OK Skogen_\", raderad...");
    EXPECT_EQ(Find("OK Skogen"), 0);
    EXPECT_EQ(UsedRecs(GiroFile), 1);

    DeleteGiro(FindRtn, "OK Skogen_B", 0, true);
    EXPECT_EQ(MessageLine.str(), "Girot \"OK Skogen_B\", raderad...");

    MessageLine = "";
    // The last argument asks for a message, yet a delete that fails must write none, so
    // MessageLine is still empty at the end. 0 and -1 lie before the first record and 99 beyond
    // the last.
    for (std::int32_t bad : {0, rec, 99, -1}) {  // rec is a free slot now
        DeleteGiro(RcRtn, "", bad, true);
        EXPECT_FALSE(IsamSuccess) << bad;
    }
    DeleteGiro(FindRtn, "Finns inte", 0, true);
    EXPECT_FALSE(IsamSuccess);
    EXPECT_EQ(MessageLine.str(), "");
}

TEST_F(GiroFileTest, TheRegisterIsFullAt199Forms) {
    OpenGiroFile(plusgiro, dir.str());
    // Stores 198 forms, one short of the limit, so the test sees both sides of it: not full at
    // 198, full at 199.
    for (int i = 1; i < MaxGiroForms; ++i) ASSERT_NE(Add("Form " + std::to_string(i)), 0) << i;
    EXPECT_FALSE(GiroFileFull());
    ASSERT_NE(Add("Form 199"), 0);
    EXPECT_TRUE(GiroFileFull());
}

TEST(GiroRecord, TextsStayInsideTheirFields) {
    TGiroRec g{};
    g.setMessage(std::string(2000, 'm'));
    g.setPayer(std::string(500, 'p'));
    // 2000 characters are cut to 1185, and the 500 of the payer to 316. The byte at index 1185 is
    // still zero, so the cut leaves room for the end of the text.
    EXPECT_EQ(g.message().size(), 1185u);
    EXPECT_EQ(g.payer().size(), 316u);
    EXPECT_EQ(g.gtxt[1185], '\0');
    // A damaged field without its terminating zero is read to its end only.
    std::memset(g.gadrtxt, 'x', sizeof g.gadrtxt);
    // The field is all 'x' now, so reading must stop by its size; searching for a zero would run
    // on into whatever follows.
    EXPECT_EQ(g.payer().size(), 316u);
}

// --- layouts ---

// A box as the layout gave it, by its right and bottom edges from the cell's
// top-left corner (the fit moves only the left and top edges).
struct Logged {
    std::string text;
    int right, bottom;
    unsigned format;
    // Lets a test compare whole logs: all four values of each box, and the order of the boxes.
    friend bool operator==(const Logged&, const Logged&) = default;
};
// GoogleTest prints a log that differs through this, in the shape of the expected lists.
std::ostream& operator<<(std::ostream& o, const Logged& l) {
    return o << "{\"" << l.text << "\", " << l.right << ", " << l.bottom << ", " << l.format << "}";
}
using Log = std::vector<Logged>;

constexpr unsigned L = TextAlignLeft, R = TextAlignRight;

class GiroLayoutTest : public labeltest::LabelTest {
protected:
    void SetUp() override {
        LabelTest::SetUp();
        ConfigMainBlock main{};
        LabelSettingDefaultsInto(10, *LabelConfig, main);  // "Giroblanketter": one form a sheet
        // Zeroed first, so that nothing from an earlier test remains in a field that isn't filled
        // below.
        std::memset(&CurGiro, 0, sizeof CurGiro);
        CurGiro.setMessage("Medlemsavgift 2026\r\nSenior");
        CurGiro.setPayer("Anna Andersson\r\nStorgatan 1\r\n123 45 Byn");
        CurGiro.TillG = "12345-6";
        CurGiro.EgetKonto = "9876-5";
        CurGiro.AttBetala = "125";
        CurGiro.Mottagare = "OK Skogen";
        CurGiro.Referens = "4711";
        CurGiro.Lnr = "A";
    }
    Log Print(Tgirotyp kind) {
        // A test may print several slips; a fresh canvas keeps the boxes of the former ones out of
        // this log.
        drawn = RecordingCanvas();
        if (!StartGiroPrint("giro", NoWindow)) return {};
        PrintGiroSlip(kind);
        StopGiroPrint();
        std::int32_t left = 0, right = 0, top = 0, bottom = 0;
        LabelColumnEdges(1, left, right);
        LabelRowEdges(1, top, bottom);
        Log log;
        // The cell's left edge is subtracted to get a distance from it. Heights run negative
        // downwards in the layout but positive on the canvas, so the cell's top edge is added
        // instead.
        for (const CanvasOp* op : TextBoxes()) log.push_back({op->text, op->x2 - left, op->y2 + top, op->flags});
        return log;
    }
    // Only the amount's boxes (the last ones a layout prints).
    Log Tail(const Log& log, std::size_t n) { return Log(log.end() - static_cast<long>(std::min(n, log.size())), log.end()); }
};

TEST_F(GiroLayoutTest, PlusgiroBoxesWithTheAmountOneCharacterABoxAndItsPointCounted) {
    const std::string message = CurGiro.message(), payer = CurGiro.payer();
    EXPECT_EQ(Print(plusgiro), (Log{{message, 1050, 610, L},
                                    {payer, 1800, 580, L},
                                    {"12345-6", 1470, 150, L},
                                    {"OK Skogen", 1650, 325, L},
                                    {"9876-5", 1920, 680, L},
                                    // 125: boxes 36 apart, the 1 a further 4 off.
                                    {"0", 1190, 830, L},
                                    {"0", 1154, 830, L},
                                    {".", 1118, 830, L},
                                    {"5", 1082, 830, L},
                                    {"2", 1046, 830, L},
                                    {"1", 1006, 830, L}}));
    // With the point counted as a box, the further 4 comes after the 5th and the 8th box: 1046 to
    // 1006 and 934 to 894 are both 40 instead of 36.
    CurGiro.AttBetala = "1234567";
    EXPECT_EQ(Tail(Print(plusgiro), 10), (Log{{"0", 1190, 830, L},
                                              {"0", 1154, 830, L},
                                              {".", 1118, 830, L},
                                              {"7", 1082, 830, L},
                                              {"6", 1046, 830, L},
                                              {"5", 1006, 830, L},
                                              {"4", 970, 830, L},
                                              {"3", 934, 830, L},
                                              {"2", 894, 830, L},
                                              {"1", 858, 830, L}}));
    // An empty amount still prints its two zeros and the point. The account number ahead of them
    // shows that the tail holds the whole amount.
    CurGiro.AttBetala = "";
    EXPECT_EQ(Tail(Print(plusgiro), 4),
              (Log{{"9876-5", 1920, 680, L}, {"0", 1190, 830, L}, {"0", 1154, 830, L}, {".", 1118, 830, L}}));
}

TEST_F(GiroLayoutTest, PostgiroCharacterBoxesStepToEvenEdgesAndThePointOnlyWidensItsGap) {
    // The cell's left edge is 25: the first reference box's right edge (1115)
    // is odd and steps 63, then 64; the giro number's (1860) steps 64.
    const std::string message = CurGiro.message(), payer = CurGiro.payer();
    // Characters are printed from right to left, so "4711" is logged as 1, 1, 7, 4. The amount
    // starts at 1910 + 25 = 1935, which is odd, so the first step is 63, to 1847, and the steps
    // after it start from even edges. The point gets no box of its own.
    EXPECT_EQ(Print(postgiro), (Log{{"1", 1090, 220, L},
                                    {"1", 1027, 220, L},
                                    {"7", 963, 220, L},
                                    {"4", 899, 220, L},
                                    {message, 1090, 580, L},
                                    {payer, 2050, 580, L},
                                    {"OK Skogen", 2050, 335, L},
                                    {"9876-5", 800, 755, L},
                                    {"6", 1835, 220, L},
                                    {"-", 1771, 220, L},
                                    {"5", 1707, 220, L},
                                    {"4", 1643, 220, L},
                                    {"3", 1579, 220, L},
                                    {"2", 1515, 220, L},
                                    {"1", 1451, 220, L},
                                    {"0", 1910, 750, L},
                                    {"0", 1847, 750, L},
                                    {"5", 1749, 750, L},  // 64 + 34 for the point
                                    {"2", 1685, 750, L},
                                    {"1", 1621, 750, L}}));
    // The point isn't counted here, so the further gap follows the 5th digit, zeros included: 1621
    // - 64 - 7 = 1550.
    CurGiro.AttBetala = "1234";
    EXPECT_EQ(Tail(Print(postgiro), 6), (Log{{"0", 1910, 750, L},
                                             {"0", 1847, 750, L},
                                             {"4", 1749, 750, L},
                                             {"3", 1685, 750, L},
                                             {"2", 1621, 750, L},
                                             {"1", 1550, 750, L}}));  // a further 7 off
    CurGiro.AttBetala = "1234567";
    const Log big = Tail(Print(postgiro), 9);
    ASSERT_EQ(big.size(), 9u);
    EXPECT_EQ(big[5], (Logged{"4", 1550, 750, L}));  // after the 5th digit
    EXPECT_EQ(big[6], (Logged{"3", 1487, 750, L}));  // 1575 is odd: 63
    // The box between isn't checked by itself: 1487 - 64 = 1423, and from there 1423 - 64 - 7 =
    // 1352.
    EXPECT_EQ(big[8], (Logged{"1", 1352, 750, L}));  // after the 8th digit
    // The two zeros remain without an amount. The "1" ahead of them is the last box of the giro
    // number.
    CurGiro.AttBetala = "";
    EXPECT_EQ(Tail(Print(postgiro), 3),
              (Log{{"1", 1451, 220, L}, {"0", 1910, 750, L}, {"0", 1847, 750, L}}));

    // From an even left edge every step is 64.
    LabelConfig->setEtXmarg(24);
    // 24 + 1090 = 1114 is even, and taking 64 from an even edge leaves it even, so the shorter
    // step never comes.
    const Log even = Print(postgiro);
    ASSERT_GE(even.size(), 4u);
    EXPECT_EQ((std::vector<int>{even[0].right, even[1].right, even[2].right, even[3].right}),
              (std::vector<int>{1090, 1026, 962, 898}));
}

TEST_F(GiroLayoutTest, TheOtherLayoutsPutTheAmountRightAlignedInOneBox) {
    const std::string m = CurGiro.message(), p = CurGiro.payer();
    struct Case {
        Tgirotyp kind;
        Log log;
    } cases[] = {
        {postgiro1,
         {{m, 1100, 750, L}, {p, 1930, 580, L}, {"12345-6", 1600, 160, L}, {"OK Skogen", 1700, 320, L},
          {"9876-5", 1930, 670, L}, {"125", 1500, 750, R}}},
        {bankgiro,
         {{m, 2040, 370, L}, {p, 1110, 600, L}, {"12345-6", 1620, 725, L}, {"OK Skogen", 2000, 600, L},
          {"9876-5", 550, 725, L}, {"125", 1100, 725, R}}},
        {bankgiro1,
         {{m, 2050, 490, L}, {p, 1100, 760, L}, {"12345-6", 1410, 650, L}, {"OK Skogen", 2020, 650, L},
          {"9876-5", 540, 850, L}, {"125", 2030, 485, R}}},
    };
    for (const Case& c : cases) {
        // Set anew in each round, since the previous one ended with an empty amount.
        CurGiro.AttBetala = "125";
        EXPECT_EQ(Print(c.kind), c.log) << "kind " << int(c.kind);
        // An empty amount prints nothing there.
        CurGiro.AttBetala = "";
        // The amount is the last box in each list, so dropping it gives the log for an empty
        // amount. These layouts print no zeros in its place, as plusgiro and postgiro do.
        Log without = c.log;
        without.pop_back();
        EXPECT_EQ(Print(c.kind), without) << "kind " << int(c.kind);
    }
}

TEST_F(GiroLayoutTest, ATextThatFitsIsCentredInItsBoxAndOneThatFitsNowhereStandsAtTheCorner) {
    // "Giroblanketter": fonts of 16, 14 and 12 points; a character of p points
    // is 5p wide and a line 10p high (no leading on giro boxes).
    LabelConfig->setEtXmarg(0);
    // Without margins the cell's corner is the canvas's origin, so the recorded coordinates are
    // those of the box itself.
    LabelConfig->setEtYmarg(0);
    drawn = RecordingCanvas();
    ASSERT_TRUE(StartGiroPrint("giro", NoWindow));
    FitTextInBox("Skog", {0, 0, 1000, -300}, TextAlignLeft);                 // B: 320 x 160
    // Six lines need 960 at 16 points, 840 at 14 and 720 at 12, and even at 6 points 360, more
    // than the box's 300.
    FitTextInBox("x\r\nx\r\nx\r\nx\r\nx\r\nx", {0, 0, 1000, -300}, TextAlignLeft);  // 6 lines of 60 in s
    FitTextInBox("", {0, 0, 1000, -300}, TextAlignLeft);
    StopGiroPrint();
    const auto boxes = TextBoxes();
    // Three calls leave two boxes, because the empty text draws none.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0]->font.pointSize, 16);
    // (1000 - 320) / 2 = 340 and (300 - 160) / 2 = 70, while the right and bottom edges stay where
    // the box has them.
    EXPECT_EQ(std::make_tuple(boxes[0]->x, boxes[0]->y, boxes[0]->x2, boxes[0]->y2), std::make_tuple(340, 70, 1000, 300));
    EXPECT_EQ(boxes[1]->font.pointSize, 6);
    // Centring 360 in a height of 300 would start the text at -30, above the box, so it stands at
    // the corner instead.
    EXPECT_EQ(std::make_tuple(boxes[1]->x, boxes[1]->y), std::make_tuple(0, 0));
}

TEST_F(GiroLayoutTest, EachSlipTakesTheSettingsCopiesInCellsOfTheSheet) {
    LabelConfig->setEtcopies(2);
    drawn = RecordingCanvas();
    ASSERT_TRUE(StartGiroPrint("giro", NoWindow));
    PrintGiroSlip(bankgiro);
    PrintGiroSlip(bankgiro);
    EXPECT_FALSE(GiroPrintAborted());
    StopGiroPrint();
    // Two slips with two copies each make four forms, and so four sheets.
    EXPECT_EQ(drawn.pages, 4);  // one form a sheet
    EXPECT_EQ(LabelConfig->Etcopies(), 2);
}

} // namespace
