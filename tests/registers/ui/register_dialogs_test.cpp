// The register dialogs' windows, wired to their models: driven through the
// dialog runner with key and mouse events. With DIALOG_SHOTS set to a folder
// each window is also saved there as a PNG, to be looked at.
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <vector>
#include <cstring>

#include "tests/club/club_fixture.h"
#include "tests/support/dialog_shots.h"

#include "base/beep.h"
#include "base/clock.h"
#include "base/codepage.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/field_edit.h"
#include "base/ui/kit.h"
#include "club/defaults.h"
#include "registers/address_dialog.h"
#include "registers/club_dialog.h"
#include "registers/date_dialog.h"
#include "registers/filter_dialog.h"
#include "registers/sort_order_dialog.h"
#include "registers/ui/club_dialog_view.h"
#include "registers/ui/dialog_views_qt.h"

namespace {

using testsupport::Find;
using testsupport::Shot;

// Sends one key press for each character directly to the widget, with no release. A line break
// goes as Return without text; other characters carry their text and key 0, so code that looks
// only at the key code does not see them.
void Type(QWidget* w, const QString& text) {
    w->setFocus();
    for (QChar c : text) {
        const int key = c == '\n' ? Qt::Key_Return : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, c == '\n' ? QString() : QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// Looks the button up by its common base class, so the same call works for push buttons and radio
// buttons.
void Click(QWidget& d, const char* name) { Find<QAbstractButton>(d, name)->click(); }

// Installs the dialog views but makes no club file; the tests that need a club create it
// themselves.
class RegisterDialogs : public clubtest::ClubTest {
protected:
    void SetUp() override {
        ClubTest::SetUp();
        InstallRegisterDialogViews();
        if (const char* scale = std::getenv("DIALOG_SCALE")) FormScalePercent = static_cast<std::int16_t>(std::atoi(scale));
    }
    void TearDown() override {
        // Some tests leave the scale at 150, and it is global, so it is put back here.
        FormScalePercent = 100;
        ClubTest::TearDown();
    }
    ScriptedDialogRunner runner;
};

TEST_F(RegisterDialogs, FilterDialogShowsAndStoresTheFilters) {
    InfoRec info;
    NewInfoRec(info);
    info.Category[1].Name = "SE";
    info.Category[2].Name = "JU";
    info.Category[1].filter = true;
    runner.Then([](QDialog& d) {
        Shot(d, "filter");
        EXPECT_EQ(d.windowTitle(), "filter ");
        EXPECT_EQ(Find<QCheckBox>(d, "cb2")->text(), "JU");
        EXPECT_TRUE(Find<QCheckBox>(d, "cb1")->isChecked());
        EXPECT_TRUE(Find<QRadioButton>(d, "rbKategorier")->isChecked());
        // Only JU is added; SE was on from the start and must still be on after OK.
        Find<QCheckBox>(d, "cb2")->setChecked(true);
        // Choosing this radio button turns the category choice off, which comes back as xfilter[2]
        // set and xfilter[1] clear.
        Click(d, "rbFunktionarer");
        // Four characters are typed but three are kept: "<601" is stored as "<60".
        Type(Find<QLineEdit>(d, "pnummer"), "<601");
        Click(d, "ok");
    });
    ASSERT_TRUE(RunFilterDialog(NoWindow, info));
    EXPECT_TRUE(info.Category[1].filter);
    EXPECT_TRUE(info.Category[2].filter);
    EXPECT_TRUE(info.xfilter[2]);
    EXPECT_FALSE(info.xfilter[1]);
    EXPECT_EQ(info.persfilter.str(), "<60");
    EXPECT_EQ(runner.unexpected + runner.unfinished, 0);
}

TEST_F(RegisterDialogs, SortDialogRowsMoveByArrowAndDragAndTakeADirection) {
    InfoRec info;
    NewInfoRec(info);
    runner.Then([](QDialog& d) {
        auto* list = Find<QTableWidget>(d, "ValueListEditor1");
        Shot(d, "sort_order");
        EXPECT_EQ(list->item(0, 0)->text(), "efternamn ");
        // Drag "tävl.klass" (row 9) onto the first row.
        const QPoint from = list->visualItemRect(list->item(8, 0)).center();
        const QPoint to = list->visualItemRect(list->item(0, 0)).center();
        // No move event is sent between press and release, so the target row comes from where the
        // button is let go.
        QMouseEvent press(QEvent::MouseButtonPress, from, list->viewport()->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
        // The hand cursor shows that the drag has begun, so it is checked before the release.
        EXPECT_EQ(list->viewport()->cursor().shape(), Qt::PointingHandCursor);
        QMouseEvent release(QEvent::MouseButtonRelease, to, list->viewport()->mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &release);
        EXPECT_EQ(list->item(0, 0)->text(), QString::fromUtf8("tävl.klass"));
        EXPECT_EQ(list->currentRow(), 0);
        auto* box = Find<QComboBox>(d, "direction1");
        box->setCurrentIndex(2);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand to let the dialog see the new direction.
        emit box->activated(2);
        // "anm.nummer" one row up, to row 9.
        list->selectRow(9);
        // The button moves the current row, and the selection goes along with it.
        Click(d, "btnup");
        EXPECT_EQ(list->item(8, 0)->text(), "anm.nummer");
        EXPECT_EQ(list->currentRow(), 8);
        Click(d, "ok");
    });
    ASSERT_TRUE(RunSortDialog(NoWindow, info));
    // Each entry is a column's place in the order, negative for the other direction. The drag
    // gives column 9 place 1 and pushes columns 1 to 8 down to 2 to 9. Moving column 10 up then
    // swaps it with column 8, so they end at 9 and 10. The direction choice makes column 9 -1.
    const std::vector<int> stored(info.SortOrdn.begin(), info.SortOrdn.end());
    EXPECT_EQ(stored, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 10, -1, 9}));
}

// The long hint wraps in the status bar: all of it shows at every scale.
TEST_F(RegisterDialogs, SortDialogHintShowsWholeInTheStatusBar) {
    for (const int scale : {100, 150}) {
        FormScalePercent = static_cast<std::int16_t>(scale);
        InfoRec info;
        NewInfoRec(info);
        runner.Then([scale](QDialog& d) {
            auto* list = Find<QTableWidget>(d, "ValueListEditor1");
            ShowStatusAnsi(list, SortDialogHint());
            // Lets the pending layout work run first; the label's size would otherwise be measured
            // before the text has wrapped.
            QApplication::processEvents();
            Shot(d, scale == 100 ? "sort_order_hint" : "sort_order_hint_150");
            auto* text = Find<QLabel>(d, "hintText");
            ASSERT_TRUE(text);
            EXPECT_EQ(text->text(), ToQt(SortDialogHint()));
            EXPECT_TRUE(text->isVisible());
            // heightForWidth is the height the wrapped text needs at the label's present width, so
            // a smaller label would cut off a line.
            EXPECT_GE(text->height(), text->heightForWidth(text->width())) << scale;
            EXPECT_LE(text->geometry().right(), d.width()) << scale;
            Click(d, "cancel");
        });
        EXPECT_FALSE(RunSortDialog(NoWindow, info));
    }
}

TEST_F(RegisterDialogs, AddressMemoShowsTheLinesAndHoldsAtItsLimit) {
    TAdress adress;
    // Zero bytes make every line empty. The lines used here start at index 1, and the memo shows
    // none of the empty ones after the last filled line.
    std::memset(&adress, 0, sizeof adress);
    adress[1] = "OK Skogen";
    adress[2] = "Box 12";
    runner.Then([](QDialog& d) {
        auto* memo = Find<FieldMemo>(d, "adressMemo");
        EXPECT_EQ(memo->toPlainText(), "OK Skogen\nBox 12");
        // Typing goes in at the cursor, so it is moved to the end to keep the two lines already
        // there.
        memo->moveCursor(QTextCursor::End);
        Type(memo, "\n123 45 Ort\n\n");
        Shot(d, "address");
        Click(d, "ok");
    });
    ASSERT_TRUE(EditAdress(NoWindow, adress));
    // The last filled line comes back with a blank after it, and the extra line break typed after
    // it adds no further line.
    EXPECT_EQ(adress[3].str(), "123 45 Ort ");
    EXPECT_EQ(adress[4].str(), "");

    runner.Then([](QDialog& d) {
        auto* memo = Find<FieldMemo>(d, "adressMemo");
        memo->clear();
        const QString line(22, QLatin1Char('x'));
        // Five lines of 22 characters and four breaks make 114, and "yz" brings the typing to 116.
        // The memo must stop at exactly AdressMemoMax.
        Type(memo, line + "\n" + line + "\n" + line + "\n" + line + "\n" + line + "yz");
        EXPECT_EQ(memo->toPlainText().size(), AdressMemoMax);
        Click(d, "cancel");
    });
    EXPECT_FALSE(EditAdress(NoWindow, adress));
    // The memo was cleared and refilled, but Cancel leaves the caller's address as it was.
    EXPECT_EQ(adress[1].str(), "OK Skogen");
}

TEST_F(RegisterDialogs, DatePickerOpensOnThePresetMondayFirst) {
    // Fixes today's date, because a preset with day 00 takes its day from the clock.
    SetClock([] { return ClockReading{2026, 12, 27, 10, 0, 0, 0, 7}; });
    runner.Then([](QDialog& d) {
              // The two steps serve the two PickDate calls below, in that order.
              auto* cal = Find<QCalendarWidget>(d, "MonthCalendar1");
              EXPECT_EQ(cal->selectedDate(), QDate(2015, 6, 13));
              EXPECT_EQ(cal->firstDayOfWeek(), Qt::Monday);
              Shot(d, "date");
              Click(d, "ok");
          })
        .Then([](QDialog& d) {
            auto* cal = Find<QCalendarWidget>(d, "MonthCalendar1");
            EXPECT_EQ(cal->selectedDate(), QDate(2015, 6, 27));  // 00: today's day
            cal->setSelectedDate(QDate(2015, 6, 1));
            Click(d, "ok");
        });
    std::string day, date = "2015-06-13A";
    ASSERT_TRUE(PickDate(NoWindow, day, date));
    // The preset has a letter after the date. OK without choosing another day hands the text back
    // unchanged, letter included.
    EXPECT_EQ(date, "2015-06-13A");
    date = "2015-06-00";
    ASSERT_TRUE(PickDate(NoWindow, day, date));
    EXPECT_EQ(date, "2015-06-01");
    // The weekday is filled with blanks to eight characters.
    EXPECT_EQ(day, Ansi("Måndag  "));
    // Takes the fixed clock out again, since it would otherwise stay in force for later tests.
    SetClock({});
}

// OK and "Avbryt" of each small dialog grow with the form scale as their texts do.
TEST_F(RegisterDialogs, OkAndCancelGrowWithTheScale) {
    MakeClubFile();
    AddClub("Skogsluffarna");
    // ShowInfoDialog takes no club argument and works on the one installed here. It is a plain
    // pointer, so it is removed again before the fixture lets go of the club.
    InstallClubData(club.get());
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    // Each call starts from fresh data and runs its dialog to the end, so a case can be opened
    // once for each scale.
    const std::vector<Case> cases = {
        {"filter", [] { InfoRec info; NewInfoRec(info); RunFilterDialog(NoWindow, info); }},
        {"sort order", [] { InfoRec info; NewInfoRec(info); RunSortDialog(NoWindow, info); }},
        {"address", [] { TAdress a; std::memset(&a, 0, sizeof a); EditAdress(NoWindow, a); }},
        {"date", [] { std::string day, date = "2015-06-13"; PickDate(NoWindow, day, date); }},
        {"club", [] { ShowInfoDialog(static_cast<QWidget*>(nullptr), false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, QSize> least;
        for (const int scale : {100, 150}) {
            FormScalePercent = static_cast<std::int16_t>(scale);
            runner.Then([&least, scale](QDialog& d) {
                QSize l(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
                // Keeps the smaller width and height of the two buttons, so both must have grown
                // for the checks below to pass.
                for (const char* name : {"ok", "cancel"}) l = l.boundedTo(Find<QPushButton>(d, name)->size());
                least[scale] = l;
                Click(d, "cancel");
            });
            c.open();
        }
        EXPECT_GE(least[150].width(), 75 * 3 / 2);
        EXPECT_GE(least[150].height(), 25 * 3 / 2);
        EXPECT_GE(least[150].width() * 100, least[100].width() * 135) << least[100].width() << " " << least[150].width();
    }
    InstallClubData(nullptr);
    EXPECT_EQ(runner.unexpected + runner.unfinished, 0);
}

TEST_F(RegisterDialogs, ClubDialogRepairsFeesEditsAnAddressAndWritesTheClub) {
    MakeClubFile();
    const int n = AddClub("Skogsluffarna");
    CountingBeeper beeper;
    ScopedBeeper scoped(&beeper);
    InstallClubData(club.get());
    runner.Then([&](QDialog& d) {
              Shot(d, "club");
              EXPECT_EQ(d.windowTitle(), QString::fromUtf8("klubb/förening"));
              EXPECT_EQ(Find<QLineEdit>(d, "edklubb")->text(), "Skogsluffarna");
              // The button needs an installed giro dialog, and this test has none.
              EXPECT_FALSE(Find<QPushButton>(d, "GiroButton")->isEnabled());
              auto* fee = Find<QLineEdit>(d, "edCatAvg1");
              fee->clear();
              Type(fee, "25,50");
              auto* elite = Find<QLineEdit>(d, "edElitavg");
              elite->clear();
              // The letter is replaced by a 0 as it is typed, with one beep and a message, and the
              // focus stays in the field. The fee therefore becomes 120, not 12.
              Type(elite, "12a");
              EXPECT_EQ(elite->text(), "120");
              EXPECT_EQ(beeper.count, 1);
              EXPECT_EQ(Find<QStatusBar>(d, "StatusBar1")->currentMessage(),
                        QString::fromUtf8("fel vid inmatning, endast numerer och punkt tillåtna"));
              EXPECT_EQ(d.focusWidget(), elite);
              Click(d, "klubbadressBtn");  // the address editor, next step
              // The click returns only after the address editor has closed, so the first address
              // line is already in the field.
              EXPECT_EQ(Find<QLineEdit>(d, "edKlubbadress")->text(), "Klubbhuset");
              Click(d, "rbUseBG");
              EXPECT_FALSE(Find<QRadioButton>(d, "rbUsePG")->isChecked());
              Find<QComboBox>(d, "comboMtabell")->setCurrentIndex(2);
              Shot(d, "club_edited");
              Click(d, "ok");
          })
        .Then([](QDialog& d) {
            Type(Find<FieldMemo>(d, "adressMemo"), QString::fromUtf8("Klubbhuset\nStigen 1\nÖstra Vägen 22 lägenh.\n"));
            Click(d, "ok");
        });
    ASSERT_TRUE(ShowInfoDialog(static_cast<QWidget*>(nullptr), false));
    InstallClubData(nullptr);
    EXPECT_EQ(runner.unexpected + runner.unfinished, 0);
    std::int32_t r = n;
    bool found = false, end = true;
    // Reads the club back from the file by its number, so the checks below see what was written
    // and not what the dialog left in memory.
    club->ReadInfoRec(RcRtn, "", r, found, end);
    ASSERT_TRUE(found);
    // The comma typed in "25,50" was taken as the decimal sign.
    EXPECT_DOUBLE_EQ(club->CurInfo->Category[1].medlavg, 25.5);
    EXPECT_DOUBLE_EQ(club->CurInfo->avge, 120);
    EXPECT_EQ(club->CurInfo->adress[2].str(), "Stigen 1");
    // This last line is 22 characters long and comes back without the added blank that a shorter
    // one gets.
    EXPECT_EQ(club->CurInfo->adress[3].str(), Ansi("Östra Vägen 22 lägenh."));
    EXPECT_EQ(club->CurInfo->postgiromode, Tgirotyp::bankgiro);
    EXPECT_EQ(club->CurInfo->mtabell, 12);
}

TEST_F(RegisterDialogs, ClubDialogWithAGiroDialogTakesItsText) {
    MakeClubFile();
    AddClub("Skogsluffarna");
    InstallClubData(club.get());
    // Registers a giro dialog for as long as this object lives, which is what enables the button.
    // It fills in two lines and answers as if OK had been pressed.
    ScopedDialogView<ClubGiroText> giro([](WindowHandle, ClubGiroText& g) {
        g.message = "Rad 1\nRad 2";
        return true;
    });
    runner.Then([&](QDialog& d) {
        auto* button = Find<QPushButton>(d, "GiroButton");
        EXPECT_TRUE(button->isEnabled());
        button->click();
        // The message is split at the line break, and its second line is in the club record while
        // the window is still open.
        EXPECT_EQ(club->CurInfo->girotext[2].str(), "Rad 2 ");
        Click(d, "cancel");
    });
    EXPECT_FALSE(ShowInfoDialog(static_cast<QWidget*>(nullptr), false));
    InstallClubData(nullptr);
    // Cancel has put the old, empty text back, although the giro dialog itself was accepted.
    EXPECT_EQ(club->CurInfo->girotext[2].str(), "");
}

} // namespace
