// The club dialog's controller and its flow on a real club file in a
// temporary data folder, through scripted views.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "registers/address_dialog.h"
#include "registers/club_dialog.h"
#include "registers/dialog_views.h"
#include "tests/club/club_fixture.h"

namespace {

// --- amounts ---

TEST(ClubAmounts, ReadingAndRepairOfFeeTexts) {
    struct Case {
        const char* text;
        bool ok;
        double value;          // of the text, or of its repair
        const char* repaired;  // what the edit shows afterwards
    };
    // A character that cannot stand where it is becomes the digit 0, and the reading goes on
    // behind it: "1.5.3" has its second point replaced and gives 1.503, "1e+" becomes 1e0 and
    // gives 1, and "9e99999999", whose exponent is out of range, loses its e and gives 9099999999.
    // A blank is accepted in front but not at the end, so "7 " turns into 70.
    const Case cases[] = {
        {"", true, 0, ""},  // an empty edit counts as 0, nothing is put into it
        {"25,50", true, 25.5, "25,50"},
        {"25.50", true, 25.5, "25.50"},
        {" 7", true, 7, " 7"},
        {"+12.5", true, 12.5, "+12.5"},
        {"-3", true, -3, "-3"},
        {"1e3", true, 1000, "1e3"},
        {"5.", true, 5, "5."},
        {"12a", false, 120, "120"},
        {"abc", false, 0, "000"},
        {"1.5.3", false, 1.503, "1.503"},
        {"1,5,0", false, 1.5, "1,500"},
        {"7 ", false, 70, "70"},
        {"-", false, 0, "0"},   // ends too early: never read past the text
        {"1e", false, 10, "10"},
        {"1e+", false, 1, "1e0"},
        {"9e99999999", false, 9099999999.0, "9099999999"},
    };
    for (const Case& c : cases) {
        const AmountReading r = ReadAmount(c.text);
        EXPECT_EQ(r.ok, c.ok) << c.text;
        const std::string repaired = RepairAmount(c.text);
        EXPECT_EQ(repaired, c.repaired) << c.text;
        EXPECT_TRUE(ReadAmount(repaired).ok) << c.text;
        // The value is read from the repaired text; for an accepted text that is the text itself,
        // so the same check covers both kinds.
        EXPECT_DOUBLE_EQ(ReadAmount(repaired).value, c.value) << c.text;
    }
}

TEST(ClubAmounts, BadgeTableLines) {
    EXPECT_EQ(BadgeTableLine(0), 0);
    EXPECT_EQ(BadgeTableLine(14), 4);
    EXPECT_EQ(BadgeTableLine(23), 7);
    EXPECT_EQ(BadgeTableLine(15), -1);
}

// --- the dialog on a club file ---

class ClubDialogTest : public clubtest::ClubTest {
protected:
    void SetUp() override {
        ClubTest::SetUp();
        MakeClubFile();
    }
    void TearDown() override {
        // GiroTextEditable depends on whether a view is installed, so one left behind would change
        // the answer in later tests.
        SetDialogView<ClubGiroText>({});
        ClubTest::TearDown();
    }

    // The stored record of club n, read into a buffer of its own.
    InfoRec Stored(int n) {
        // ReadInfoRec reads into the club's current record, so that record and its state are set
        // aside first and put back once the stored one has been copied. Without this a check after
        // the dialog would overwrite the very data the test goes on to look at.
        InfoRec saved = *club->CurInfo;
        const StateBlock state = club->InfoState;
        std::int32_t r = n;
        bool found = false, end = true;
        club->ReadInfoRec(RcRtn, "", r, found, end);
        EXPECT_TRUE(found);
        InfoRec stored = *club->CurInfo;
        *club->CurInfo = saved;
        club->InfoState = state;
        return stored;
    }

    // A view that presses OK and expects it to succeed.
    static bool PressOk(ClubDialogController& d) {
        // The result is what the view returns, so a failed Ok fails the test with its message and
        // also ends the dialog as cancelled.
        std::string message;
        const bool ok = d.Ok(message);
        EXPECT_TRUE(ok) << message;
        return ok;
    }
};

TEST_F(ClubDialogTest, CommaFeeIsAcceptedAndStoredWithTwoDecimals) {
    const int n = AddClub("Skogsluffarna");
    bool viewRan = false;
    ASSERT_TRUE(ShowInfoDialog(*club, NoWindow, false, [&](WindowHandle, ClubDialogController& d) {
        viewRan = true;
        EXPECT_FALSE(d.adding());
        EXPECT_EQ(d.klubb, "Skogsluffarna");
        EXPECT_EQ(d.amount[static_cast<int>(AmountEdit::Elite)], "120.00");
        EXPECT_EQ(d.categoryName[4], "ZZ");
        const auto check = d.AmountChanged(AmountEdit::Fee1, "25,50");
        EXPECT_FALSE(check.repaired);
        // categoryName counts from 0 and Category from 1, so this name ends up in Category[1],
        // beside the fee from Fee1.
        d.categoryName[0] = "SE";
        d.AmountChanged(AmountEdit::StartList, "");
        d.AmountChanged(AmountEdit::Youth, "40");
        d.postgiro = "12345-6";
        d.bankgiro = "987-6543";
        d.UseBankgiro(true);
        d.licens = true;
        d.badgeLine = 3;
        return PressOk(d);
    }));
    ASSERT_TRUE(viewRan);
    // Read back from the file, so the checks cover what was written and not just what is in
    // memory.
    const InfoRec s = Stored(n);
    EXPECT_DOUBLE_EQ(s.Category[1].medlavg, 25.50);
    EXPECT_EQ(s.Category[1].Name.str(), "SE");
    EXPECT_DOUBLE_EQ(s.slistavg, 0);
    EXPECT_DOUBLE_EQ(s.avgu, 40);
    EXPECT_DOUBLE_EQ(s.avge, 120);
    EXPECT_EQ(s.EgetPG.str(), "12345-6");
    EXPECT_EQ(s.EgetBG.str(), "987-6543");
    EXPECT_EQ(s.postgiromode, Tgirotyp::bankgiro);
    EXPECT_TRUE(s.licens);
    EXPECT_EQ(s.mtabell, 13);
    EXPECT_TRUE(club->MedlFileOpen);
    EXPECT_EQ(club->CurrentClub(), n);
}

TEST_F(ClubDialogTest, CategoryFeeChangeMovesTheSumsAndCancelRestoresThem) {
    AddClub("Skogsluffarna");
    // The dialog works on the current record itself, so this reference sees the sums move while
    // the dialog is open.
    InfoRec& info = *club->CurInfo;
    info.Category[1].Name = "SE";
    info.Category[1].Count = 10;
    info.Category[1].medlavg = 100;
    info.Category[1].sumavg = 1000;
    info.Category[2].Count = 4;
    info.Category[2].sumavg = 200;
    // Category[0] holds the totals: 1000 from category 1 and 200 from category 2.
    info.Category[0].sumavg = 1200;
    ASSERT_FALSE(ShowInfoDialog(*club, NoWindow, false, [&](WindowHandle, ClubDialogController& d) {
        d.AmountChanged(AmountEdit::Fee1, "150");
        // 10 members at 150 give 1500, and with the 200 of category 2 the total is 1700.
        EXPECT_DOUBLE_EQ(info.Category[1].sumavg, 1500);
        EXPECT_DOUBLE_EQ(info.Category[0].sumavg, 1700);
        // A letter becomes the digit 0 and the sums follow the repaired fee.
        const auto check = d.AmountChanged(AmountEdit::Fee2, "5a");
        EXPECT_TRUE(check.repaired);
        EXPECT_EQ(check.text, "50");
        EXPECT_EQ(d.amount[1], "50");
        // 4 members at 50 give 200 again, so neither sum moves.
        EXPECT_DOUBLE_EQ(info.Category[2].sumavg, 200);
        EXPECT_DOUBLE_EQ(info.Category[0].sumavg, 1700);
        d.AmountChanged(AmountEdit::Fee2, "");
        // An empty fee counts as 0, which takes the 200 of category 2 out of 1700.
        EXPECT_DOUBLE_EQ(info.Category[0].sumavg, 1500);
        return false;
    }));
    EXPECT_DOUBLE_EQ(info.Category[1].sumavg, 1000);
    EXPECT_DOUBLE_EQ(info.Category[2].sumavg, 200);
    EXPECT_DOUBLE_EQ(info.Category[0].sumavg, 1200);
    EXPECT_DOUBLE_EQ(info.Category[1].medlavg, 100);
}

TEST_F(ClubDialogTest, AddThenCancelReopensThePreviousClubUnchanged) {
    const int first = AddClub("Skogsluffarna");
    club->CurInfo->avge = 99;
    const std::string before(reinterpret_cast<const char*>(club->CurInfo.get()), sizeof(InfoRec));
    ASSERT_FALSE(ShowInfoDialog(*club, NoWindow, true, [&](WindowHandle, ClubDialogController& d) {
        EXPECT_TRUE(d.adding());
        EXPECT_FALSE(club->MedlFileOpen);  // closed before the dialog opened
        // No club is current while a new one is being typed in, so Cancel has to reopen the
        // previous one.
        EXPECT_EQ(club->CurrentClub(), 0);
        EXPECT_EQ(d.klubb, "");
        d.klubb = "Nya klubben";
        return false;
    }));
    EXPECT_EQ(club->CurrentClub(), first);
    EXPECT_TRUE(club->MedlFileOpen);
    EXPECT_EQ(club->CurInfo->Klubb.str(), "Skogsluffarna");
    EXPECT_DOUBLE_EQ(club->CurInfo->avge, 99);  // written back when it was closed
    EXPECT_EQ(club->InfoUsedRecs, 1);
    EXPECT_FALSE(Exists("Medl02.DAT"));
}

TEST_F(ClubDialogTest, AddWritesTheClubAndCreatesItsMemberFiles) {
    const int first = AddClub("Skogsluffarna");
    ASSERT_TRUE(ShowInfoDialog(*club, NoWindow, true, [&](WindowHandle, ClubDialogController& d) {
        // The second record gives club number 02, which also names the member files, Medl02.
        d.klubb = Ansi("Älvdalens OK");
        return PressOk(d);
    }));
    EXPECT_EQ(club->CurrentClub(), 2);
    EXPECT_TRUE(club->MedlFileOpen);
    EXPECT_TRUE(Exists("Medl02.DAT"));
    EXPECT_TRUE(Exists("Medl02.IX"));
    EXPECT_EQ(svc.rememberedClub, 2);
    EXPECT_EQ(club->InfoUsedRecs, 2);
    EXPECT_EQ(Stored(2).Klubb.str(), Ansi("Älvdalens OK"));
    EXPECT_EQ(Stored(2).Lnr.str(), "02");
    EXPECT_EQ(Stored(first).Klubb.str(), "Skogsluffarna");
}

TEST_F(ClubDialogTest, AFailedWriteKeepsTheDialogOpenAndMakesNoMemberFile) {
    AddClub("Skogsluffarna");
    ASSERT_FALSE(ShowInfoDialog(*club, NoWindow, true, [&](WindowHandle, ClubDialogController& d) {
        d.klubb = "Andra";
        std::string message;
        {
            // The block holds the club file for the length of one Ok, which makes the write fail.
            // It is let go before the view returns, as the previous club is reopened after that.
            clubtest::HeldFile held(File("MedlZelm.DAT"));
            EXPECT_TRUE(held.held());
            EXPECT_FALSE(d.Ok(message));
        }
        // rfind from position 0 is a starts-with test; the cause that follows the fixed text is
        // left open.
        EXPECT_EQ(message.rfind("Klubbposten kunde ej sparas! ", 0), 0u) << message;
        EXPECT_FALSE(d.written());
        EXPECT_FALSE(Exists("Medl02.DAT"));
        return false;  // the user gives up
    }));
    EXPECT_FALSE(Exists("Medl02.DAT"));
    EXPECT_EQ(club->CurrentClub(), 1);
    EXPECT_TRUE(club->MedlFileOpen);
}

TEST_F(ClubDialogTest, ANinthClubIsRefusedAndNoClubFileOpensNothing) {
    for (int i = 1; i <= MaxClubs; ++i) AddClub("Klubb " + std::to_string(i));
    ASSERT_EQ(club->InfoUsedRecs, MaxClubs);
    // Stays 0 to the end: both calls are turned down before a view is shown.
    int views = 0;
    auto view = [&](WindowHandle, ClubDialogController&) {
        ++views;
        return false;
    };
    EXPECT_FALSE(ShowInfoDialog(*club, NoWindow, true, view));
    EXPECT_EQ(svc.messageLine, Ansi("Max antal klubbar uppnått kan ej addera flera!"));
    ASSERT_FALSE(svc.shown.empty());
    EXPECT_EQ(svc.shown.back().code, 1);
    EXPECT_EQ(club->CurrentClub(), MaxClubs);
    EXPECT_TRUE(club->MedlFileOpen);

    club->InfoFilePresent = false;
    EXPECT_FALSE(ShowInfoDialog(*club, NoWindow, false, view));
    EXPECT_EQ(club->CurrentClub(), 0);
    EXPECT_EQ(views, 0);
}

TEST_F(ClubDialogTest, WithoutAChosenBadgeTableTheStoredOneStays) {
    const int n = AddClub("Skogsluffarna");
    club->CurInfo->mtabell = 17;  // no line of the box
    ASSERT_TRUE(ShowInfoDialog(*club, NoWindow, false, [&](WindowHandle, ClubDialogController& d) {
        // Line -1 stands for no choice, and Ok then leaves mtabell alone instead of storing a
        // table for it.
        EXPECT_EQ(d.badgeLine, -1);
        return PressOk(d);
    }));
    EXPECT_EQ(Stored(n).mtabell, 17);
}

TEST_F(ClubDialogTest, GiroTextGoesToTheGiroDialogAndElevenLinesComeBackAsNine) {
    AddClub("Skogsluffarna");
    InfoRec& info = *club->CurInfo;
    info.girotext[1] = "Medlemsavgift 2026";
    info.girotext[2] = "";
    info.girotext[3] = "Tack!";
    info.adressK[1] = Ansi("Kassör Karin");
    info.adressK[2] = "Stigen 3";
    info.adressK[5] = "ej med";
    ClubGiroText seen;
    ASSERT_FALSE(ShowInfoDialog(*club, NoWindow, false, [&](WindowHandle, ClubDialogController& d) {
        EXPECT_FALSE(ClubDialogController::GiroTextEditable());
        EXPECT_FALSE(d.EditGiroText(NoWindow));
        SetDialogView<ClubGiroText>([&](WindowHandle, ClubGiroText& g) {
            seen = g;
            g.message = Ansi("1\n2\n3\n4\n5\n6\n7\n8\n9 med en rad som är längre än trettio tecken\n10\n11");
            return true;
        });
        EXPECT_TRUE(ClubDialogController::GiroTextEditable());
        // Typed but not stored yet; the giro text shows it, so it is built from the dialog's
        // fields.
        d.bankgiro = "5555-1234";
        d.UseBankgiro(true);
        EXPECT_TRUE(d.EditGiroText(NoWindow));
        EXPECT_EQ(info.girotext[1].str(), "1");
        EXPECT_EQ(info.girotext[9].str(), Ansi("9 med en rad som är längre än "));
        return false;
    }));
    EXPECT_EQ(seen.kind, Tgirotyp::bankgiro);
    EXPECT_EQ(seen.tillG, "5555-1234");
    EXPECT_EQ(seen.mottagare, "Skogsluffarna");
    // The empty line between two texts is kept, while the unused lines after the last text add
    // nothing.
    EXPECT_EQ(seen.message, "Medlemsavgift 2026\n\nTack!");
    EXPECT_EQ(seen.payer, Ansi("Kassör Karin\nStigen 3"));
    EXPECT_EQ(info.girotext[1].str(), "Medlemsavgift 2026");  // Cancel put it back
}

TEST_F(ClubDialogTest, GiroTextTakenBackPutsABlankAfterItsLastLine) {
    AddClub("Skogsluffarna");
    ASSERT_FALSE(ShowInfoDialog(*club, NoWindow, false, [&](WindowHandle, ClubDialogController& d) {
        // A leftover line below the new text, which must be emptied when the text is taken back.
        d.info().girotext[7] = "gammal rad";
        d.TakeGiroText("Avgift\r\nTack\r\n\r\n");
        std::vector<std::string> lines;
        for (const Strng30& l : d.info().girotext) lines.push_back(l.str());
        // The empty lines at the end do not count, so Tack is the last line and gets the blank.
        EXPECT_EQ(lines, (std::vector<std::string>{"Avgift", "Tack ", "", "", "", "", "", "", ""}));
        d.UsePostgiro(true);
        d.postgiro = "111-2";
        EXPECT_FALSE(d.useBankgiro);
        EXPECT_EQ(d.GiroText().kind, Tgirotyp::plusgiro);
        EXPECT_EQ(d.GiroText().tillG, "111-2");
        // With neither giro chosen there is no number to pay to.
        d.UsePostgiro(false);
        EXPECT_EQ(d.GiroText().tillG, "");
        return false;
    }));
}

TEST_F(ClubDialogTest, AnAddressEditedThroughItsButtonShowsItsFirstLine) {
    AddClub("Skogsluffarna");
    ScopedDialogView<AdressDialogModel> view([](WindowHandle, AdressDialogModel& m) {
        m.adress[1] = "Startlistor AB";
        return true;
    });
    ASSERT_FALSE(ShowInfoDialog(*club, NoWindow, false, [&](WindowHandle, ClubDialogController& d) {
        EXPECT_TRUE(d.EditAddress(NoWindow, ClubAddress::StartList));
        EXPECT_EQ(d.AddressLine(ClubAddress::StartList), "Startlistor AB");
        // The edit goes into the current record at once, so Cancel has to undo it.
        EXPECT_EQ(club->CurInfo->adressS[1].str(), "Startlistor AB");
        EXPECT_EQ(d.AddressLine(ClubAddress::Club), "");
        return false;
    }));
    EXPECT_EQ(club->CurInfo->adressS[1].str(), "");
}

} // namespace
