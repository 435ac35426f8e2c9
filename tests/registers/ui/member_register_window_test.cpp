// The member register's windows, offscreen, on a club made through the club
// layer: the register opens on the club's members, "&Ny" opens the member
// dialog, typing and OK store the member and its line shows in the list.
// Each test also saves pictures of the windows under /tmp for a look.
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/kit.h"
#include "registers/member_register.h"
#include "registers/reg_form.h"
#include "registers/ui/member_dialog_view.h"
#include "registers/ui/member_register_window.h"
#include "registers/ui/reg_form_view.h"
#include "tests/club/club_fixture.h"
#include "tests/club/club_generator.h"
#include "tests/support/typing.h"

namespace {

using testsupport::ListLines;
using testsupport::TypeInto;

// Renders the window into a picture file. adjustSize changes the window's size, so a test that
// measures widths has to do so before it saves.
void Save(QWidget& w, const char* name) {
    w.adjustSize();
    w.grab().save(QStringLiteral("/tmp/i19_%1.png").arg(QLatin1String(name)));
}

// Tests the member register on a club that each test makes for itself. Dialogs take the runner's
// steps in the order they open, as the register is opened last, after the steps are queued.
class MemberRegisterWindow : public clubtest::ClubTest {
protected:
    void SetUp() override {
        ClubTest::SetUp();
        // Beeps go to a counter that belongs to this fixture, so no sound is made.
        SetBeeper(&beeper);
        mainWindow.setWindowTitle(QStringLiteral("medlemszelm w64 240416"));
    }
    void TearDown() override {
        // Taken away before the fixture's members are destroyed; otherwise the beeper setting
        // would point to an object that no longer exists.
        SetBeeper(nullptr);
        ClubTest::TearDown();
    }

    CountingBeeper beeper;
    QWidget mainWindow;
    ScriptedDialogRunner runner;
};

// The register takes the first step, and its click on "new" opens the member dialog, which takes
// the second. What the steps see is kept in locals and checked after the register has closed.
TEST_F(MemberRegisterWindow, AddsAMemberThroughTheDialogAndShowsItsLine) {
    clubgen::Options o;
    o.members = 30;
    o.seasons = 0;
    clubgen::Generate(*club, o);
    ASSERT_TRUE(club->MedlFileOpen);
    // Counted before the register opens, so the list and the file can both be checked for exactly
    // one more.
    const int before = UsedRecs(club->MedlFile);

    QStringList shownBefore, shownAfter, selected;
    QString status, dialogStatus, title;
    runner
        .Then([&](QDialog& d) {
            auto& view = dynamic_cast<RegFormView&>(d);
            title = view.windowTitle();
            shownBefore = ListLines(view.list());
            Save(view, "register");
            view.newButton()->click();  // the member dialog takes the next step
            // The click has returned, so the member dialog is closed and the list already shows
            // its result.
            shownAfter = ListLines(view.list());
            for (const QModelIndex& i : view.list()->selectionModel()->selectedRows()) selected << i.data().toString();
            status = view.statusBar()->currentMessage();
            Save(view, "register_after_add");
            view.closeButton()->click();
        })
        .Then([&](QDialog& d) {
            auto& dlg = dynamic_cast<TmedlDlgView&>(d);
            // Typed in small letters on purpose: the line shows "Anna-Karin", "Örnsköld" and
            // "D21", with a capital after the hyphen too.
            TypeInto(dlg.edit(MedlField::Firstname), QStringLiteral("anna-karin"));
            TypeInto(dlg.edit(MedlField::Lastname), QString::fromUtf8("örnsköld"));
            TypeInto(dlg.edit(MedlField::Adress), QStringLiteral("Storgatan 1"));
            TypeInto(dlg.edit(MedlField::Personnr), QStringLiteral("850101-1234"));
            TypeInto(dlg.edit(MedlField::Aktiv), QStringLiteral("d21"));
            // A ranking that is not a number makes OK refuse. The focus goes to that field and the
            // other fields keep their text, so correcting it is enough for the second OK.
            TypeInto(dlg.edit(MedlField::Ranking), QStringLiteral("x12"));
            dlg.okButton()->click();  // refused: the dialog stays open
            dialogStatus = dlg.statusBar()->currentMessage();
            EXPECT_EQ(dlg.focusWidget(), dlg.edit(MedlField::Ranking));
            Save(dlg, "member_dialog");
            TypeInto(dlg.edit(MedlField::Ranking), QStringLiteral("12"));
            dlg.okButton()->click();
        });
    ShowMemberRegister(*club, &mainWindow);

    EXPECT_EQ(runner.unexpected, 0);
    EXPECT_EQ(runner.unfinished, 0);
    EXPECT_EQ(title, QStringLiteral("medlemsregister"));
    EXPECT_EQ(shownBefore.size(), before);
    EXPECT_EQ(dialogStatus, QString::fromUtf8("fel på rankingnumret"));
    // Last name filled with dots to 20 characters, first name to 12, class filled with spaces to
    // 8. "Örnsköld" has 8 letters and gets 12 dots; "Anna-Karin" has 10 characters and gets 2.
    const QString line = QString::fromUtf8("Örnsköld............ Anna-Karin.. D21     ");
    EXPECT_EQ(shownAfter.size(), before + 1);
    EXPECT_TRUE(shownAfter.contains(line));
    // The new line is the whole selection, so the user finds the member just added.
    EXPECT_EQ(selected, QStringList{line});
    EXPECT_EQ(UsedRecs(club->MedlFile), before + 1);
    // Ö sorts after every other letter: the new line is the last.
    EXPECT_EQ(shownAfter.last(), line);
}

TEST_F(MemberRegisterWindow, ListClickCountsAndPopupMenuFillsTheEdit) {
    MakeClubFile();
    AddClub("OK Test");
    for (const char* n : {"Berg", "Ek", "Lind"}) {
        club->NewMedlRec();
        club->CurMedl->lastname = n;
        // All three share the place "Lund", which gives the popup menu a place from the register
        // to offer.
        club->CurMedl->ort = "Lund";
        std::int32_t rec = 0;
        club->AddMember(true, rec);
        ASSERT_TRUE(IsamSuccess);
    }
    QString counts;
    QStringList menu;
    QString placeAfter;
    runner
        .Then([&](QDialog& d) {
            auto& view = dynamic_cast<RegFormView&>(d);
            QItemSelectionModel* sel = view.list()->selectionModel();
            sel->select(view.list()->model()->index(0, 0), QItemSelectionModel::Select);
            sel->select(view.list()->model()->index(2, 0), QItemSelectionModel::Select);
            // The status line gives the number of lines and then the selected ones in brackets,
            // each four characters wide: 3 lines with 2 selected is "   3 [   2]".
            counts = view.statusBar()->currentMessage();
            view.changeButton()->click();
            view.closeButton()->click();
        })
        .Then([&](QDialog& d) {
            auto& dlg = dynamic_cast<TmedlDlgView&>(d);
            EXPECT_EQ(dlg.edit(MedlField::Lastname)->text(), QStringLiteral("Berg"));  // the first selected
            TypeInto(dlg.edit(MedlField::AdrOrt), QStringLiteral("Ystad"));
            // The menu is built but not opened, since an open menu would wait for the user. Its
            // actions are read and triggered directly, and the caller deletes it.
            QMenu* m = dlg.MakePopupMenu(MedlField::AdrOrt);
            for (QAction* a : m->actions()) menu << a->text();
            // The text typed in the edit comes first in the menu and the register's place last, so
            // this puts "Lund" over "Ystad".
            m->actions().last()->trigger();
            placeAfter = dlg.edit(MedlField::AdrOrt)->text();
            delete m;
            dlg.cancelButton()->click();
        });
    ShowMemberRegister(*club, &mainWindow);
    EXPECT_EQ(runner.unexpected + runner.unfinished, 0);
    EXPECT_EQ(counts, QStringLiteral("   3 [   2]"));
    // ASSERT, because first() on an empty list is not allowed.
    ASSERT_GE(menu.size(), 2);
    EXPECT_EQ(menu.first(), QStringLiteral("Ystad"));
    EXPECT_EQ(placeAfter, QStringLiteral("Lund"));
}

// Fills the line's columns with long values, since a line that fits at 100 % could still be cut
// when the font grows.
TEST_F(MemberRegisterWindow, LinesAreShownWholeAtEveryFormScale) {
    MakeClubFile();
    AddClub("OK Test");
    club->NewMedlRec();
    club->CurMedl->lastname = "Wallenberg-Mannerheim";  // 20 characters of it reach the line
    club->CurMedl->firstname = "Maximilianus";
    club->CurMedl->aktiv = "H21E";
    std::int32_t rec = 0;
    club->AddMember(true, rec);
    ASSERT_TRUE(IsamSuccess);
    // The scale is shared by all forms, so it is kept here and put back at the end of the test.
    const std::int16_t scale = FormScalePercent;
    // Smallest button size by scale, filled in both passes and compared after the loop.
    std::map<int, QSize> leastButton;
    for (const int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        FormScalePercent = static_cast<std::int16_t>(percent);
        int needed = 0, shown = 0, buttonsRight = 0, windowRight = 0;
        runner.Then([&](QDialog& d) {
            // Starts at the largest size Qt allows. boundedTo takes the smaller width and the
            // smaller height separately, so the result can combine two different buttons.
            QSize least(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            for (const char* name : {"newbtn", "changebtn", "deletebtn", "printbtn", "closebtn"})
                least = least.boundedTo(d.findChild<QPushButton*>(QString::fromLatin1(name))->size());
            leastButton[percent] = least;
            auto& view = dynamic_cast<RegFormView&>(d);
            const QString line = view.list()->model()->index(0, 0).data().toString();
            needed = QFontMetrics(view.list()->font()).horizontalAdvance(line);
            // The viewport is the part of the list that shows text, without frame or scroll bar,
            // so its width can be set against the text's.
            shown = view.list()->viewport()->width();
            // The close button's right edge against the window's: a row of buttons that grows too
            // wide would push it outside.
            buttonsRight = view.closeButton()->geometry().right();
            windowRight = view.rect().right();
            if (percent != 100) Save(view, "register_150");
            view.closeButton()->click();
        });
        ShowMemberRegister(*club, &mainWindow);
        EXPECT_GE(shown, needed);
        EXPECT_LE(buttonsRight, windowRight);
    }
    // The buttons grow with the scale as the texts do.
    EXPECT_GE(leastButton[150].width(), 75 * 3 / 2);
    // Integer arithmetic: 75 * 3 / 2 is 112 for the width above, and 25 * 3 / 2 is 37 here.
    EXPECT_GE(leastButton[150].height(), 25 * 3 / 2);
    // At least 1.35 times as wide as at 100 %, multiplied out to stay in integers: a button of 80
    // pixels must reach 108.
    EXPECT_GE(leastButton[150].width() * 100, leastButton[100].width() * 135)
        << leastButton[100].width() << " " << leastButton[150].width();
    FormScalePercent = scale;
}

// No club file is made and no step is queued, so a window that opened would count as unexpected
// and leave its title in the runner.
TEST_F(MemberRegisterWindow, WithoutAnOpenMemberFileNothingOpens) {
    ShowMemberRegister(*club, &mainWindow);
    EXPECT_EQ(runner.unexpected, 0);
    EXPECT_TRUE(runner.titles.isEmpty());
}

} // namespace
