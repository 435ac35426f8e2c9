// The pick dialog's window, wired to its model: member and competition picks
// run from plain code through the installed views, the window driven by
// mouse clicks inside the dialog runner. With DIALOG_SHOTS set to a folder
// each window is also saved there as a PNG, to be looked at.
#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "tests/club/club_fixture.h"
#include "tests/support/dialog_shots.h"

#include "base/codepage.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/kit.h"
#include "registers/pick_lists.h"
#include "registers/ui/dialog_views_qt.h"
#include "registers/ui/pick_view.h"

namespace {

using testsupport::Find;
using testsupport::Shot;

// Sends one left-button event straight to the list's viewport, aimed at the middle of the row's
// rectangle. sendEvent delivers it before returning, so the caller can check the list at once and
// the event may live on the stack.
void Mouse(QListWidget* list, int row, QEvent::Type type, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const QPoint at = list->visualItemRect(list->item(row)).center();
    // Qt's held buttons describe the state after the event: on a release nothing is down, although
    // the left button still caused it.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, held, mods);
    QApplication::sendEvent(list->viewport(), &e);
}

void ClickRow(QListWidget* list, int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Mouse(list, row, QEvent::MouseButtonPress, mods);
    Mouse(list, row, QEvent::MouseButtonRelease, mods);
}

// Follows the order Qt itself delivers for a double click: press, release, double click, release.
void DoubleClickRow(QListWidget* list, int row) {
    ClickRow(list, row);
    Mouse(list, row, QEvent::MouseButtonDblClick);
    Mouse(list, row, QEvent::MouseButtonRelease);
}

QString Status(QDialog& d) { return Find<QStatusBar>(d, "StatusBar1")->currentMessage(); }

// Gives each test a club with five members. A test queues a step on the runner first, and the
// pick's Init call then opens the dialog that the step drives.
class PickWindow : public clubtest::ClubTest {
protected:
    void SetUp() override {
        ClubTest::SetUp();
        InstallRegisterDialogViews();
        if (const char* scale = std::getenv("DIALOG_SCALE")) FormScalePercent = static_cast<std::int16_t>(std::atoi(scale));
        MakeClubFile();
        AddClub("OK Test");
        // Entries 1 to 10 are cleared so that a test can set a sort order of its own.
        for (int k = 1; k <= 10; ++k) club->CurInfo->SortOrdn[k] = 0;
        const char* names[][3] = {{"Andersson", "Per", "0002"}, {"Berg", "Olle", "0001"},
                                  {"Ek", "Eva", "0003"},        {"Åkesson-Lindqvist", "Märta", "0014"},
                                  {"Öberg", "Göran", "0021"}};
        for (const auto& n : names) {
            club->NewMedlRec();
            // Names are kept in the ANSI code page while the source text is UTF-8, so they are
            // converted here and again wherever a test compares them.
            club->CurMedl->lastname = Ansi(n[0]);
            club->CurMedl->firstname = Ansi(n[1]);
            club->CurMedl->Lnr = n[2];
            club->CurMedl->avgkod = "SE";
            std::int32_t rec = 0;
            club->AddMember(true, rec);
            // A fatal failure here ends SetUp and gtest then skips the test body, so no test runs
            // on a half-filled register.
            ASSERT_TRUE(IsamSuccess);
        }
    }
    // The form scale is global and must go back to 100 for the next test. The picks were built on
    // the club, so they are released before the base class takes the club down.
    void TearDown() override {
        FormScalePercent = 100;
        MedlPick.reset();
        AnmPick.reset();
        ClubTest::TearDown();
    }
    ScriptedDialogRunner runner;
};

TEST_F(PickWindow, AllTwiceClicksAndTheStatusTexts) {
    runner.Then([](QDialog& d) {
        Shot(d, "pick_multi");
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("välj medlemmar"));
        auto* list = Find<QListWidget>(d, "EPickListBox");
        auto* all = Find<QPushButton>(d, "allbtn");
        ASSERT_EQ(list->count(), 5);
        EXPECT_EQ(list->item(0)->text(), "Andersson Per");
        EXPECT_TRUE(all->isEnabled());
        // The total stands in brackets, three wide. The number of chosen lines goes before it in
        // the same width, as in "  5 [  5]", and is left out when it is zero.
        EXPECT_EQ(Status(d), " [  5]");

        all->click();
        EXPECT_EQ(list->selectedItems().size(), 5);
        // The button works as a toggle: once all lines are chosen its text offers none, and the
        // next click clears them.
        EXPECT_EQ(all->text(), "&Ingen");
        EXPECT_EQ(Status(d), "  5 [  5]");
        all->click();
        EXPECT_EQ(list->selectedItems().size(), 0);
        EXPECT_EQ(all->text(), "&Alla");
        EXPECT_EQ(Status(d), " [  5]");

        // Clicks choose lines but leave the status text as it was.
        ClickRow(list, 1);
        // Ctrl adds row 3 to the choice; a plain click would have dropped row 1.
        ClickRow(list, 3, Qt::ControlModifier);
        EXPECT_EQ(list->selectedItems().size(), 2);
        EXPECT_EQ(Status(d), " [  5]");
        Shot(d, "pick_multi_chosen");
        Find<QPushButton>(d, "okBtn")->click();
    });
    MedlPick = std::make_unique<TMedlPick>(*club);
    MedlPick->InitM(NoWindow, Ansi("välj medlemmar"), false, true, false, false, false, false, false);
    // InitM runs the dialog to its end before returning, so the queued step is already used up
    // here.
    EXPECT_EQ(runner.pending(), 0u);
    ASSERT_TRUE(MedlPick->OkExec());
    std::vector<std::string> names;
    // GetPickData also loads the picked member into CurMedl, so the name may be read only after
    // the call. A negative result marks the end of the picks.
    for (int i = 0; MedlPick->GetPickData(i) >= 0; ++i) names.push_back(club->CurMedl->lastname.str());
    EXPECT_EQ(names, (std::vector<std::string>{"Berg", Ansi("Åkesson-Lindqvist")}));
}

// The buttons grow with the window's scale, as the text in them does.
TEST_F(PickWindow, TheButtonsFollowTheScale) {
    std::map<int, QSize> sizes;
    for (const int scale : {100, 150}) {
        FormScalePercent = static_cast<std::int16_t>(scale);
        runner.Then([&sizes, scale](QDialog& d) {
            Shot(d, scale == 100 ? "pick_buttons_100" : "pick_buttons_150");
            // boundedTo takes the smaller width and the smaller height separately, so the result
            // can combine two buttons. The start value is Qt's largest widget size, which the
            // first button replaces.
            QSize least(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            for (const char* name : {"okBtn", "allbtn", "cancelBtn"}) {
                auto* b = Find<QPushButton>(d, name);
                least = least.boundedTo(b->size());
                // The button must be at least 12 pixels wider than its text, or the caption would
                // sit too tight.
                EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 12) << name;
            }
            sizes[scale] = least;
            Find<QPushButton>(d, "cancelBtn")->click();
        });
        MedlPick = std::make_unique<TMedlPick>(*club);
        MedlPick->InitM(NoWindow, Ansi("välj medlemmar"), false, true, false, false, false, false, false);
        EXPECT_FALSE(MedlPick->OkExec());
    }
    // The base size is 75 by 25. Integer division makes the limits 112 and 37 at 150 percent.
    EXPECT_GE(sizes[150].width(), 75 * 3 / 2);
    EXPECT_GE(sizes[150].height(), 25 * 3 / 2);
    // Checks growth by at least 1.35 times without fractions: a button 80 wide at 100 percent must
    // reach 108.
    EXPECT_GE(sizes[150].width() * 100, sizes[100].width() * 135) << sizes[100].width() << " " << sizes[150].width();
}

TEST_F(PickWindow, SingleSelectionClosesOnADoubleClick) {
    // The index is the column and the value its place in the order: column 10 comes first, then
    // columns 1, 2 and 3.
    club->CurInfo->SortOrdn[10] = 1;  // by member number, with every column of a wide line
    club->CurInfo->SortOrdn[1] = 2;
    club->CurInfo->SortOrdn[2] = 3;
    club->CurInfo->SortOrdn[3] = 4;
    runner.Then([](QDialog& d) {
        auto* list = Find<QListWidget>(d, "EPickListBox");
        EXPECT_FALSE(Find<QPushButton>(d, "allbtn")->isEnabled());
        ClickRow(list, 2);
        EXPECT_EQ(Status(d), " [  5]");
        Shot(d, "pick_single");
        // The second click accepts the dialog while this step is still running, so the result and
        // the status text can be read afterwards. Only now does the status count the chosen line.
        DoubleClickRow(list, 2);
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(Status(d), "  1 [  5]");
    });
    MedlPick = std::make_unique<TMedlPick>(*club);
    // Compared with the multiple pick, the second flag is off and the third and last are on.
    MedlPick->InitM(NoWindow, Ansi("välj en medlem"), false, false, true, false, false, false, true);
    EXPECT_EQ(runner.unfinished, 0);
    ASSERT_TRUE(MedlPick->OkExec());
    ASSERT_EQ(MedlPick->Antal(), 1);
    EXPECT_EQ(MedlPick->GetPickData(0), MedlPick->eitems[0].rec);
    EXPECT_EQ(club->CurMedl->Lnr.view(), "0003");
}

TEST_F(PickWindow, CompetitionLinesInTheDialog) {
    // The competitions live in the season's files, so a season must be open before any is added.
    SelectSeason(1);
    ASSERT_TRUE(club->SeasonFilesOpen);
    const char* comps[][4] = {{"25-05-10", "OK Ulf", "Fredag  2025-04-25", "1"},
                              {"25-06-01A", "IFK Göteborg Orientering", "Onsdag  2025-05-20", "0"},
                              {"25-04-20", "Skogsmulle OK", "", "1"}};
    for (const auto& c : comps) {
        club->NewAnmRec();
        club->CurAnm->tDatum = c[0];
        club->CurAnm->Arr = Ansi(c[1]);
        club->CurAnm->eDatum = Ansi(c[2]);
        club->CurAnm->Sum.no = c[3][0] == '1' ? 1 : 0;
        std::int32_t rec = 0;
        club->AddCompetition(true, rec);
        ASSERT_TRUE(IsamSuccess);
    }
    runner.Then([](QDialog& d) {
        auto* list = Find<QListWidget>(d, "EPickListBox");
        ASSERT_EQ(list->count(), 3);
        // Lines come by date, not in the order added. The date is filled with dots to 15
        // characters, and X marks a Sum.no of 1. This record has no eDatum and keeps its two-digit
        // year; the others show 2025.
        EXPECT_EQ(list->item(0)->text(), "25-04-20 ...... X Skogsmulle OK");
        EXPECT_EQ(list->item(1)->text(), "2025-05-10 .... X OK Ulf");
        EXPECT_EQ(list->item(2)->text(), QString::fromUtf8("2025-06-01A ...   IFK Göteborg Orientering"));
        Find<QPushButton>(d, "allbtn")->click();
        Shot(d, "pick_competitions");
        Find<QPushButton>(d, "okBtn")->click();
    });
    AnmPick = std::make_unique<TAnmPick>(*club);
    AnmPick->InitA(NoWindow, Ansi("tävlingar"), true, false, false, 0);
    ASSERT_TRUE(AnmPick->OkExec());
    EXPECT_TRUE(AnmPick->Alla());
}

TEST_F(PickWindow, TheOwnerIsDisabledWhileAPickGathers) {
    QWidget owner;
    owner.show();
    bool enabledInside = true;
    {
        // The owner is disabled only while this object lives, so its state is copied out before
        // the block ends.
        PickBusyScope busy(Handle(&owner));
        enabledInside = owner.isEnabled();
    }
    EXPECT_FALSE(enabledInside);
    EXPECT_TRUE(owner.isEnabled());

    // A window that was disabled already stays so.
    owner.setEnabled(false);
    { PickBusyScope busy(Handle(&owner)); }
    EXPECT_FALSE(owner.isEnabled());
}

} // namespace
