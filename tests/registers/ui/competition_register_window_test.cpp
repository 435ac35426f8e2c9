// The competition register's windows, offscreen, on a real season: the
// register opens on the season's competitions, "&Ny" opens the competition
// dialog, the date button opens the date picker, typing and OK store the
// competition and its line shows in the list; Esc and the window's close
// button restore a changed competition; the dialog's controls do not
// overlap at 100 % and 150 %. With DIALOG_SHOTS set to a folder the windows
// are saved there as PNG pictures.
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "base/ui/dialog_runner.h"
#include "base/ui/kit.h"
#include "registers/competition_register.h"
#include "registers/ui/competition_dialog_view.h"
#include "registers/ui/competition_register_window.h"
#include "registers/ui/date_dialog_view.h"
#include "registers/ui/dialog_views_qt.h"
#include "registers/ui/reg_form_view.h"
#include "tests/registers/competition_fixture.h"
#include "tests/support/dialog_shots.h"
#include "tests/support/typing.h"

// gtest finds PrintTo by argument-dependent lookup, so it has to stand in QString's own namespace,
// which these macros open when Qt is built with one. With it a failed EXPECT_EQ on two strings
// prints readable text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// The window saved as a PNG under DIALOG_SHOTS, its name with the form scale.
void Shot(QWidget& w, const QString& name) {
    // The temporary byte array lives until the end of this full expression, so the pointer from
    // constData() is valid during the call but must not be kept. At 150 % "competition_register"
    // becomes "competition_register_150".
    testsupport::Shot(w, (name + "_" + QString::number(FormScalePercent)).toUtf8().constData());
}

using testsupport::ListLines;
using testsupport::TypeInto;

// Sends a key press without a release. sendEvent is synchronous, so whatever the key sets off,
// even closing the dialog, has happened when this returns.
void Key(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Visible controls that overlap one another, and labels or buttons too
// narrow for their text.
QStringList LayoutFaults(QDialog& d) {
    // Shown, fitted to its contents and given its pending layout events before anything is
    // measured; without these steps the controls could still have provisional sizes.
    d.show();
    d.adjustSize();
    QApplication::processEvents();
    QList<QWidget*> controls;
    for (QWidget* w : d.findChildren<QWidget*>()) {
        // Controls that are hidden on purpose may share a place with others, so they are left out.
        if (!w->isVisibleTo(&d)) continue;
        if (qobject_cast<QLabel*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w) ||
            qobject_cast<QComboBox*>(w))
            controls << w;
    }
    QStringList faults;
    // Positions are relative to each control's own parent. Mapped to the dialog, controls from
    // different group boxes can be compared.
    auto rect = [&d](QWidget* w) { return QRect(w->mapTo(&d, QPoint(0, 0)), w->size()); };
    for (int i = 0; i < controls.size(); ++i) {
        QWidget* a = controls[i];
        // A control narrower than its minimum size hint is reported as "cut", by object name and
        // text.
        if (rect(a).width() < a->minimumSizeHint().width())
            faults << a->objectName() + "/" + a->property("text").toString() + " cut";
        // Starting at i + 1 compares each pair once and no control with itself.
        for (int j = i + 1; j < controls.size(); ++j) {
            QWidget* b = controls[j];
            // A control inside another, such as the edit of an editable combo box, lies over it by
            // design.
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            // Touching edges are no fault: one control at x 0 and 10 wide and its neighbour
            // starting at x 10 share no pixel.
            if (rect(a).intersects(rect(b)))
                faults << a->objectName() + a->property("text").toString() + " over " + b->objectName() +
                              b->property("text").toString();
        }
    }
    return faults;
}

// Runs the windows on the season of CompetitionFixture. A test queues its steps in the runner
// before it opens a window; each dialog that opens takes the next step, so the steps stand in the
// order the dialogs open, nested ones included.
class CompetitionRegisterWindow : public comptest::CompetitionFixture {
protected:
    void SetUp() override {
        CompetitionFixture::SetUp();
        InstallRegisterDialogViews();
        // DIALOG_SCALE sets the scale before a test builds its windows. When it is unset the scale
        // stays as it was.
        if (const char* scale = std::getenv("DIALOG_SCALE")) FormScalePercent = static_cast<std::int16_t>(std::atoi(scale));
        mainWindow.setWindowTitle(QStringLiteral("medlemszelm w64 240416"));
    }
    void TearDown() override {
        // The scale is shared by all forms in the process, so it is put back here; otherwise a
        // test that ended at 150 % would pass that on to the next one.
        FormScalePercent = 100;
        CompetitionFixture::TearDown();
    }

    // The parent of the windows under test. It is never shown.
    QWidget mainWindow;
    ScriptedDialogRunner runner;
};

// Three dialogs nest here: register, competition dialog, date picker. The steps copy what they see
// into locals captured by reference, and the checks on them follow once the register has closed.
TEST_F(CompetitionRegisterWindow, AddsACompetitionThroughTheDialogAndShowsItsLine) {
    Store("15-05-01", "Vårsprinten", "OK Ek");
    QStringList before, after, selected;
    QString title, refusal, dialogTitle, dayShown, deadlineShown;
    runner
        .Then([&](QDialog& d) {
            auto& view = dynamic_cast<RegFormView&>(d);
            title = view.windowTitle();
            before = ListLines(view.list());
            view.newButton()->click();  // the competition dialog takes the next step
            // The click above returns when the competition dialog has closed, so the list read
            // here already holds the new line.
            after = ListLines(view.list());
            for (const QModelIndex& i : view.list()->selectionModel()->selectedRows()) selected << i.data().toString();
            Shot(view, "competition_register");
            view.closeButton()->click();
        })
        .Then([&](QDialog& d) {
            auto& dlg = dynamic_cast<TtvlDlgView&>(d);
            dialogTitle = dlg.windowTitle();
            TypeInto(dlg.edit(TvlField::Tvl), QString::fromUtf8("Smålandskavlen"));
            TypeInto(dlg.edit(TvlField::Arr), QStringLiteral("OK Gynge"));
            dlg.dateButton(TvlDate::Competition)->click();  // the date picker takes the next step
            // Picking 13 June 2015, a Saturday, also fills the weekday field, whose text ends with
            // a space, and the entry deadline, which gets the same date.
            dayShown = dlg.edit(TvlField::TvlDag)->text();
            deadlineShown = dlg.edit(TvlField::EDatum)->text();
            // The fee takes a decimal point: "12,75" is refused and "12.75" further down is
            // accepted.
            TypeInto(dlg.edit(TvlField::Elit), QStringLiteral("12,75"));
            dlg.okButton()->click();  // refused: the dialog stays open
            refusal = dlg.statusBar()->currentMessage();
            // A refusal leaves the focus on the field at fault, so the user can correct it at
            // once.
            EXPECT_EQ(dlg.focusWidget(), dlg.edit(TvlField::Elit));
            Shot(dlg, "competition_dialog");
            TypeInto(dlg.edit(TvlField::Elit), QStringLiteral("12.75"));
            Key(dlg.edit(TvlField::Elit), Qt::Key_Return);  // Enter is OK
        })
        .Then([&](QDialog& d) {
            auto* cal = d.findChild<QCalendarWidget*>(QStringLiteral("MonthCalendar1"));
            // ASSERT_NE returns from this step alone, not from the test.
            ASSERT_NE(cal, nullptr);
            cal->setSelectedDate(QDate(2015, 6, 13));
            d.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        });
    // Runs the register modally: the queued steps are carried out inside this call, and it returns
    // after the first step has clicked the close button.
    ShowCompetitionRegister(*club, &mainWindow);

    // Both counters must be zero: no dialog opened without a step, and no queued step was left
    // over.
    EXPECT_EQ(runner.unexpected, 0);
    EXPECT_EQ(runner.unfinished, 0);
    EXPECT_EQ(title, QString::fromUtf8("tävlingsregister"));
    EXPECT_EQ(dialogTitle, QString::fromUtf8("tävlingsregister"));
    EXPECT_EQ(before.size(), 1);
    EXPECT_EQ(dayShown, QString::fromUtf8("Lördag "));
    EXPECT_EQ(deadlineShown, QStringLiteral("2015-06-13"));
    EXPECT_EQ(refusal, QString::fromUtf8("fel på avgiften, endast numeriskt värde"));
    // The line is the date, three spaces, the name filled with dots to 20 characters, a space and
    // the organiser filled to 20. "Smålandskavlen" has 14 letters and so gets 6 dots; "OK Gynge"
    // has 8 and gets 12.
    const QString line = QString::fromUtf8("15-06-13   Smålandskavlen...... OK Gynge............");
    // ASSERT, since last() on an empty list is not allowed.
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after.last(), line);
    EXPECT_EQ(selected, QStringList{line});
    EXPECT_EQ(UsedRecs(club->AnmFile), 2);
    std::int32_t rec = 0;
    // Looks the competition up by its date as text and puts the record number in rec. IsamSuccess
    // tells how that went and is read before the next file call; without a hit rec could not be
    // used below.
    FindKey(club->AnmFile, 1, rec, "15-06-13");
    ASSERT_TRUE(IsamSuccess);
    auto stored = std::make_unique<AnmRec>();
    GetRec(club->AnmFile, rec, stored.get());
    // An exact comparison works because 12.75 is 51/4, which a double holds without rounding.
    EXPECT_EQ(stored->avge, 12.75);
}

TEST_F(CompetitionRegisterWindow, EscAndTheCloseButtonRestoreAChangedCompetition) {
    const std::int32_t rec = StoreWithEntries("15-06-13");
    auto stored = [&] { return StoredBytes(rec); };
    // Record and class statistics are copied once, before both passes. The second pass is held to
    // the same bytes, so a trace left by the first would show there too.
    const std::string record = stored();
    const std::string stats = comptest::BytesOf(club->CurInfo->CategoryAnm);

    // Two ways out of the dialog: Esc arrives as a key event, while the window's close button
    // arrives as a close event. Both have to undo the edits.
    for (bool esc : {true, false}) {
        SCOPED_TRACE(esc ? "Esc" : "close button");
        bool pictureShown = false;
        runner
            .Then([&](QDialog& d) {
                auto& view = dynamic_cast<RegFormView&>(d);
                // ClearAndSelect makes the first line the sole selection, whatever was selected
                // when the register opened, so the change button acts on the stored competition.
                view.list()->selectionModel()->select(view.list()->model()->index(0, 0),
                                                      QItemSelectionModel::ClearAndSelect);
                view.changeButton()->click();
                view.closeButton()->click();
            })
            .Then([&](QDialog& d) {
                auto& dlg = dynamic_cast<TtvlDlgView&>(d);
                pictureShown = dlg.entriesPicture()->isVisibleTo(&dlg);
                // Name, fees and factor are all changed, so a restore that misses one of them
                // shows in the byte comparison below.
                TypeInto(dlg.edit(TvlField::Tvl), QStringLiteral("Annat namn"));
                TypeInto(dlg.edit(TvlField::Elit), QStringLiteral("300"));
                TypeInto(dlg.edit(TvlField::Efaktor), QStringLiteral("*3"));
                TypeInto(dlg.edit(TvlField::Ungd), QStringLiteral("90"));  // the totals are out
                if (esc)
                    Key(&dlg, Qt::Key_Escape);
                else
                    dlg.close();
            });
        ShowCompetitionRegister(*club, &mainWindow);
        EXPECT_EQ(runner.unexpected, 0);
        EXPECT_EQ(runner.unfinished, 0);
        EXPECT_TRUE(pictureShown);
        EXPECT_EQ(stored(), record);
        // The statistics are compared as well as the record, because editing fees takes the totals
        // out and leaving the dialog has to bring them back unchanged.
        EXPECT_EQ(comptest::BytesOf(club->CurInfo->CategoryAnm), stats);
    }
}

// The individual entries button depends on two things, a registered entries dialog and the entries
// of the competition. The passes change the first and keep the second.
TEST_F(CompetitionRegisterWindow, EntriesButtonsNeedTheEntriesDialogsAndFollowTheEntries) {
    WithEntries();
    for (bool installed : {false, true}) {
        SCOPED_TRACE(installed);
        // Held by pointers declared outside the if, so the registrations last for the whole pass.
        // They end after view and d, which are declared later and therefore destroyed earlier.
        std::unique_ptr<ScopedDialogView<IndividualEntriesCall>> individual;
        std::unique_ptr<ScopedDialogView<TeamEntriesCall>> team;
        if (installed) {
            individual = std::make_unique<ScopedDialogView<IndividualEntriesCall>>(
                [](WindowHandle, IndividualEntriesCall&) { return true; });
            team = std::make_unique<ScopedDialogView<TeamEntriesCall>>([](WindowHandle, TeamEntriesCall&) { return true; });
        } else {
            // InstallRegisterDialogViews installs the real entries dialogs: take them away.
            individual = std::make_unique<ScopedDialogView<IndividualEntriesCall>>(nullptr);
            team = std::make_unique<ScopedDialogView<TeamEntriesCall>>(nullptr);
        }
        TtvlDlg d(*club, false);
        // The view works on d, so it is declared after it and goes first.
        TtvlDlgView view(d, &mainWindow);
        EXPECT_EQ(view.anmalButton()->isEnabled(), installed);
        // The team button stays off in both passes: with these entries, a registered team dialog
        // is not enough to enable it.
        EXPECT_FALSE(view.laganmalButton()->isEnabled());
        EXPECT_TRUE(view.badgeTableBox()->isEnabled());
        EXPECT_TRUE(view.entriesPicture()->isVisibleTo(&view));
        // Leaves as Cancel does, so the next pass starts from the same competition.
        view.reject();
    }
}

TEST_F(CompetitionRegisterWindow, LeavingARefusedFeeTellsWhyAndGoesBackToIt) {
    WithEntries();
    TtvlDlg d(*club, false);
    TtvlDlgView view(d, &mainWindow);
    view.show();
    // Focus changes reach the fields of an active window, and the rest of the test depends on
    // leaving fields.
    view.activateWindow();
    QApplication::processEvents();
    TypeInto(view.edit(TvlField::Elit), QStringLiteral("1,5"));
    // Typing in a fee takes the entries' totals out until the field is left with an accepted
    // value.
    EXPECT_TRUE(d.TotalsOut());
    view.edit(TvlField::Ungd)->setFocus(Qt::TabFocusReason);
    // Two rounds, so that work queued while the first one runs is also done before the checks.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(view.statusBar()->currentMessage(), QString::fromUtf8("fel på avgiften, endast numeriskt värde"));
    // One refusal gives one beep, even though the focus moves away and back again.
    EXPECT_EQ(beeper.count, 1);
    EXPECT_EQ(view.focusWidget(), view.edit(TvlField::Elit));
    // The totals are back with the fees in force, and out again while the fee is edited.
    EXPECT_TRUE(d.TotalsOut());
    TypeInto(view.edit(TvlField::Elit), QStringLiteral("150"));
    // Leaves by mouse this time, where the refused fee was left by Tab. The fee 150 is accepted
    // and the totals come back.
    view.edit(TvlField::Arr)->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(d.TotalsOut());
    // The sum follows the new fee 150; nothing of the refused "1,5" is in it.
    EXPECT_EQ(club->CurAnm->Sum.e, 150.0);
    // Still one: an accepted fee does not beep.
    EXPECT_EQ(beeper.count, 1);
    view.reject();
}

TEST_F(CompetitionRegisterWindow, DialogAndRegisterHaveNoOverlappingOrCutControls) {
    club->NewAnmRec();
    // A long name and a second address line give the controls real text to hold, so that cut text
    // can show up.
    club->CurAnm->Tvl = Ansi("Smålandskavlen och Götaland");
    club->CurAnm->adress[1] = "Box 123";
    WithEntries();
    for (int scale : {100, 150}) {
        SCOPED_TRACE(scale);
        // Set before the dialog and the register of this pass are built, so both are made at this
        // scale.
        FormScalePercent = static_cast<std::int16_t>(scale);
        TtvlDlg d(*club, false);
        TtvlDlgView view(d, &mainWindow);
        // Compared with an empty list rather than by size, so a failure prints which controls are
        // at fault.
        EXPECT_EQ(LayoutFaults(view), QStringList{});
        // The date edits show a whole date with its letter.
        QLineEdit* date = view.edit(TvlField::TvlDatum);
        // A date of ten characters plus W, one of the widest letters, and 8 pixels to spare for
        // the edit's frame and margins.
        EXPECT_GE(date->width(), date->fontMetrics().horizontalAdvance(QStringLiteral("2015-06-13W")) + 8);
        // The text buttons grow with the scale as their texts do.
        for (const char* name : {"btnAdress", "btnIanm1", "btnLanm", "BitBtn3", "ok", "cancel"}) {
            const QSize size = view.findChild<QPushButton*>(QString::fromLatin1(name))->size();
            // Integer arithmetic: at 100 % a button must be at least 75 by 25 pixels, at 150 % at
            // least 112 by 37.
            EXPECT_GE(size.width(), 75 * scale / 100) << name;
            EXPECT_GE(size.height(), 25 * scale / 100) << name;
        }
        Shot(view, "competition_dialog_full");
        view.reject();

        // Binding, form and window each build on the one before, so this order also ends them
        // correctly: the window first, the binding last.
        TzlTvlRegForm binding(*club);
        TERegFormDlg form(binding, CompetitionRegisterCaption());
        RegFormView reg(form, &mainWindow, CompetitionRegLineChars);
        EXPECT_EQ(LayoutFaults(reg), QStringList{});
        Shot(reg, "competition_register_empty");
    }
}

} // namespace
