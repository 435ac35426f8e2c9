// The entries windows offscreen, opened from the competition dialog's
// "anmäl" and "laganmäl": typing into a cell stores it and updates the class,
// Esc in the editor puts the value back, Space changes a badge, a bad number
// keeps the window open on its cell, Cancel and Esc restore, headings and
// cells fit their columns. With DIALOG_SHOTS set to a folder the windows are
// saved there as PNG pictures (DIALOG_SCALE=150 scales them).
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/ui/dialog_runner.h"
#include "base/ui/kit.h"
#include "registers/entries_grid.h"
#include "registers/pick.h"
#include "registers/team_grid.h"
#include "registers/ui/competition_dialog_view.h"
#include "registers/ui/dialog_views_qt.h"
#include "registers/ui/entries_grid_view.h"
#include "tests/registers/competition_fixture.h"
#include "tests/support/dialog_shots.h"
#include "tests/support/typing.h"

using comptest::BytesOf;
using testsupport::TypeInto;

namespace {

void Shot(QWidget& w, const char* name) {
    // The scale is part of the file name, so pictures taken at 100 % and 150 % do not overwrite
    // each other.
    testsupport::Shot(w, (QString::fromLatin1(name) + "_" + QString::number(FormScalePercent)).toUtf8().constData());
}

// Sends press and release. An edit inserts the event's text, not its key code, so a character key
// needs both, as Key_4 with "4"; Return and Esc work without text.
void Key(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    // w must still exist after the press. A cell editor closed by that press does, since Qt
    // deletes editors later, through the event queue.
    QApplication::sendEvent(w, &release);
}

// Headings and cell texts wider than their columns.
QStringList CutTexts(QTableView* table) {
    // Returns a line for each heading or cell that does not fit, so an empty list means that what
    // was measured is shown whole.
    QStringList cut;
    const QFontMetrics fm(table->font());
    // The header can have a font of its own, so headings are measured apart from cells.
    const QFontMetrics hm(table->horizontalHeader()->font());
    QAbstractItemModel* m = table->model();
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString h = m->headerData(c, Qt::Horizontal).toString();
        // 6 pixels are kept for the heading's margins: a text 50 pixels wide needs a column of at
        // least 56.
        if (hm.horizontalAdvance(h) + 6 > table->columnWidth(c)) cut << "heading " + h;
        // The first five rows are enough here, as the tests put their entries at the top; the
        // model must have at least that many.
        for (int r = 0; r < 5; ++r) {
            // The text with the item's margins on both sides.
            const QString t = m->index(r, c).data().toString();
            if (fm.horizontalAdvance(t) + 8 > table->columnWidth(c)) cut << h + ": " + t;
        }
    }
    return cut;
}

// Tests the entries windows on a new competition whose fields are set directly. The windows work
// on club->CurAnm and club->CurLag, so a test can read the records in the middle of a step to see
// what typing has stored.
class EntriesWindowTest : public comptest::CompetitionFixture {
protected:
    void SetUp() override {
        CompetitionFixture::SetUp();
        InstallRegisterDialogViews();
        if (const char* scale = std::getenv("DIALOG_SCALE")) FormScalePercent = static_cast<std::int16_t>(std::atoi(scale));
        club->NewAnmRec();
        club->CurAnm->avgo = 100.0;
        club->CurAnm->mtabell = 1;
        // With a web address set, the individual entries window shows BitBtn3, which the first
        // test checks.
        club->CurAnm->arrurl = "www.okgynge.se";
    }
    void TearDown() override {
        FormScalePercent = 100;
        CompetitionFixture::TearDown();
    }
    // Edits cell (row, kind) of the table by typing, as a user does.
    static void TypeIntoCell(EntryGridDialog& d, EntryGrid& g, int row, int kind, const QString& text) {
        QTableView* t = d.table();
        // Enter ends an open editor first.
        if (auto* open = d.findChild<QLineEdit*>(QStringLiteral("cellEditor"))) Key(open, Qt::Key_Return);
        QApplication::processEvents();
        // processEvents leaves deferred deletions waiting, so they are sent by hand. Otherwise the
        // closed editor would still be found by name below, in place of the new one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Rows and grid columns count from 1, the model from 0. The column is looked up by kind
        // because columns can be moved: row 2 with its kind in column 5 is model index (1, 4).
        const QModelIndex i = t->model()->index(row - 1, g.ColumnOfKind(kind) - 1);
        t->setCurrentIndex(i);
        t->edit(i);
        auto* editor = d.findChild<QLineEdit*>(QStringLiteral("cellEditor"));
        // An ASSERT here ends this helper but not the step that called it.
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(d.findChildren<QLineEdit*>(QStringLiteral("cellEditor")).size(), 1);
        // The typed text then replaces the old value instead of being added to it.
        editor->selectAll();
        // The editor stays open afterwards, so a caller can check what is stored while typing. The
        // next call, or a key sent by the caller, ends it.
        TypeInto(editor, text);
    }

    // Finds an entry by last name, because OK sorts the rows and an entry may have left the row it
    // was typed in.
    const persanmRec& ByName(const std::string& last) const {
        for (int r = 1; r <= MaxEntries; ++r)
            if (club->CurAnm->persAnm[r].lastname.view() == last) return club->CurAnm->persAnm[r];
        // Static, so the returned reference stays valid after the function ends. A missing name
        // marks the test as failed but lets it run on with an empty entry.
        static const persanmRec none{};
        ADD_FAILURE() << last;
        return none;
    }

    QWidget mainWindow;
    ScriptedDialogRunner runner;
};

// Both entries are in class H21, so a number of starters typed for one has to appear on the other.
TEST_F(EntriesWindowTest, IndividualEntriesFromTheCompetitionDialog) {
    const std::int32_t a = AddMember("Berg", "Olle", "SE");
    const std::int32_t b = AddMember("Ek", "Stina", "SE");
    Entry(1, a, "Berg", "Olle", "H21", fgOther);
    Entry(2, b, "Ek", "Stina", "H21", fgOther);
    // Times and a fee with several digits give the column width check something wide to measure.
    club->CurAnm->persAnm[1].ltid = 3000;
    club->CurAnm->persAnm[1].kmtid = 400;
    club->CurAnm->persAnm[1].eavgift = 1234.5;
    // The entries were written straight into the record, so they are added to the totals here,
    // after the last of their values is set.
    club->AddEntryTotals(+1);
    QString title, help, refusal;
    QStringList cut;
    bool wwwShown = false;
    runner.Then([&](QDialog& d) {
        auto& dlg = dynamic_cast<EntryGridDialog&>(d);
        title = dlg.windowTitle();
        auto* www = dlg.findChild<QPushButton*>(QStringLiteral("BitBtn3"));
        wwwShown = www && www->isVisibleTo(&dlg);
        EXPECT_EQ(dlg.table()->model()->rowCount(), 200);
        EXPECT_EQ(dlg.table()->model()->columnCount(), 17);
        dlg.show();
        QApplication::processEvents();
        cut = CutTexts(dlg.table());
        Shot(dlg, "entries_individual");
        // Built on the same club and used solely to turn kinds into column numbers; the typing
        // goes to the window's own grid.
        TanmDlg1 probe(*club);  // the layout of the grid behind the window
        TypeIntoCell(dlg, probe, 1, 12, QStringLiteral("23"));
        help = dlg.findChild<QLabel*>(QStringLiteral("panel4"))->text();
        // The editor is still open here: the value is stored with each change of the text, not
        // first on Enter.
        EXPECT_EQ(club->CurAnm->persAnm[1].startande, 23);
        EXPECT_EQ(club->CurAnm->persAnm[2].startande, 23) << "the class follows while typing";
        EXPECT_EQ(dlg.table()->model()->index(1, probe.ColumnOfKind(12) - 1).data().toString(), "23");
        // Esc in the editor: the value as it was.
        TypeIntoCell(dlg, probe, 1, 5, QStringLiteral("77"));
        EXPECT_EQ(club->CurAnm->persAnm[1].avgift, 77.0);
        // The focus is in the open cell editor, so Esc goes there and not to the window. The fee
        // goes from 77 back to 0.
        Key(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(club->CurAnm->persAnm[1].avgift, 0.0);
        // Space on the badge.
        dlg.table()->setFocus();
        // Model row 1 is entry 2, so the mark is checked on persAnm[2].
        dlg.table()->setCurrentIndex(dlg.table()->model()->index(1, probe.ColumnOfKind(15) - 1));
        Key(dlg.table(), Qt::Key_Space, QStringLiteral(" "));
        EXPECT_EQ(club->CurAnm->persAnm[2].mark, 1);
        dlg.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    });
    TtvlDlg d(*club, false);
    TtvlDlgView view(d, &mainWindow);
    // Returns when the entries window has closed, so the step above is finished before the checks
    // below.
    view.anmalButton()->click();
    EXPECT_EQ(title, QString::fromUtf8("tävlingsanmälningsregister"));
    EXPECT_TRUE(wwwShown);
    EXPECT_EQ(help, QStringLiteral("antal startande"));
    EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
    EXPECT_EQ(ByName("Berg").startande, 23) << "kept on OK (the rows are sorted after)";
    EXPECT_EQ(ByName("Ek").mark, 1);
    EXPECT_EQ(runner.unexpected, 0);
    view.reject();
}

TEST_F(EntriesWindowTest, ABadNumberKeepsTheWindowOpenAndEscRestores) {
    const std::int32_t a = AddMember("Berg", "Olle", "SE");
    Entry(1, a, "Berg", "Olle", "H21", fgOther);
    club->AddEntryTotals(+1);
    // Copied after the totals are added; taken earlier, the sum would differ even after a complete
    // restore.
    const std::string entries = BytesOf(club->CurAnm->persAnm), sum = BytesOf(club->CurAnm->Sum);
    bool stayed = false;
    int current = -1;
    QString status;
    runner.Then([&](QDialog& d) {
        auto& dlg = dynamic_cast<EntryGridDialog&>(d);
        dlg.show();
        TanmDlg1 probe(*club);
        // The column takes times written with a colon, so "12,5" is refused when OK tries to leave
        // the cell.
        TypeIntoCell(dlg, probe, 1, 6, QStringLiteral("12,5"));
        dlg.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        // Visible alone would not tell whether OK had been accepted, so the result is checked too.
        stayed = dlg.isVisible() && dlg.result() != QDialog::Accepted;
        current = dlg.table()->currentIndex().column() + 1;
        status = dlg.findChild<QLabel*>(QStringLiteral("panel4"))->text();
        EXPECT_EQ(dlg.findChild<QStatusBar*>(QStringLiteral("StatusBar1"))->currentMessage(), status)
            << "the message is not hidden by the window's hint";
        EXPECT_EQ(current, probe.ColumnOfKind(6));
        // Esc works in two stages: the first ends the open editor and keeps the window, the second
        // cancels the window.
        Key(&dlg, Qt::Key_Escape);  // the editor first
        Key(&dlg, Qt::Key_Escape);  // then the window
        // If the window is still open, it is ended here, so the modal call below returns and the
        // checks can report the failure.
        if (dlg.isVisible()) dlg.reject();
    });
    EXPECT_FALSE(ShowIndividualEntries(Handle(&mainWindow), *club));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(status, QStringLiteral("fel i inmatningen, tider (MMM:SS,MM:SS)"));
    // Byte for byte, so a change in any field of any entry counts, not just the one that was
    // typed.
    EXPECT_EQ(BytesOf(club->CurAnm->persAnm), entries);
    EXPECT_EQ(BytesOf(club->CurAnm->Sum), sum);
}

TEST_F(EntriesWindowTest, TeamEntriesFromTheCompetitionDialog) {
    // One team exists beforehand, with a fee of 400. The window should then open on row 2, the
    // first free one.
    club->CurLag->L[1].antal = 1;
    club->CurLag->L[1].namn = "OK Test 1";
    club->CurLag->L[1].avgift = 400.0;
    QString title;
    QStringList cut;
    int cursorRow = 0;
    double typedFee = 0;
    QString message;
    bool helpTwice = true;
    runner.Then([&](QDialog& d) {
        auto& dlg = dynamic_cast<EntryGridDialog&>(d);
        title = dlg.windowTitle();
        dlg.show();
        QApplication::processEvents();
        cursorRow = dlg.table()->currentIndex().row() + 1;
        // The window opens with the editor open: its help text shows once,
        // as the status bar's message, not also in the panel beneath it.
        message = dlg.findChild<QStatusBar*>(QStringLiteral("StatusBar1"))->currentMessage();
        helpTwice = dlg.findChild<QLabel*>(QStringLiteral("panel4"))->isVisible();
        EXPECT_EQ(dlg.findChild<QPushButton*>(QStringLiteral("btnMedlPick")), nullptr);
        cut = CutTexts(dlg.table());
        // The team grid has kinds and columns of its own, so the lookup needs a team grid and not
        // the individual one.
        TlagAnmDlg1 probe(*club);
        // A key on a cell starts its editor with that key in place of the value.
        if (auto* open = dlg.findChild<QLineEdit*>(QStringLiteral("cellEditor"))) Key(open, Qt::Key_Return);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dlg.table()->setCurrentIndex(dlg.table()->model()->index(0, probe.ColumnOfKind(3) - 1));
        // This key goes to the table, which opens an editor holding "4" in place of 400. The next
        // goes to the widget that now has the focus, the editor, and makes it 45.
        Key(dlg.table(), Qt::Key_4, QStringLiteral("4"));
        Key(QApplication::focusWidget(), Qt::Key_5, QStringLiteral("5"));
        // Read before Enter, to show that the fee is stored during typing here as well.
        typedFee = club->CurLag->L[1].avgift;
        Key(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TypeIntoCell(dlg, probe, 2, 2, QStringLiteral("OK Test 2"));
        TypeIntoCell(dlg, probe, 2, 3, QStringLiteral("350"));
        Shot(dlg, "entries_team");
        dlg.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    });
    TtvlDlg d(*club, false);
    TtvlDlgView view(d, &mainWindow);
    view.laganmalButton()->click();
    EXPECT_EQ(title, QString::fromUtf8("lagtävlingsanmälningsregister"));
    EXPECT_EQ(cursorRow, 2);
    EXPECT_EQ(message, QStringLiteral("lagnamn/klass/namn mm"));
    EXPECT_FALSE(helpTwice) << "the panel under the message is hidden";
    EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
    EXPECT_EQ(club->CurLag->L[0].antal, 2);
    EXPECT_DOUBLE_EQ(typedFee, 45.0);
    // Element 0 carries the sums over the teams: two teams, and 45 + 350 = 395. The competition's
    // own sum below has to agree.
    EXPECT_DOUBLE_EQ(club->CurLag->L[0].avgift, 395.0);
    EXPECT_DOUBLE_EQ(club->CurAnm->Sum.ord, 395.0);
    view.reject();
}

TEST_F(EntriesWindowTest, DraggingAColumnMovesItInTheLayout) {
    runner.Then([&](QDialog& d) {
        auto& dlg = dynamic_cast<EntryGridDialog&>(d);
        dlg.show();
        QHeaderView* h = dlg.table()->horizontalHeader();
        // Moves a header section as a drag does. The grid answers by moving its own column and
        // putting the header back, so section numbers and grid columns keep matching.
        h->moveSection(3, 0);  // "klass" to the front
        EXPECT_EQ(h->visualIndex(3), 3) << "the sections stay in order; the grid moved";
        EXPECT_EQ(dlg.table()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("klass"));
        dlg.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    });
    EXPECT_TRUE(ShowIndividualEntries(Handle(&mainWindow), *club));
    // The layout stores column numbers counted from 1: header section 3 is column 4, now in first
    // place. It is kept because the window was left with OK.
    EXPECT_EQ(club->CurInfo->anmFormData1[1], 4);
}

TEST_F(EntriesWindowTest, FetchedMembersOpenTheClassCellOfTheFirstNewRow) {
    club->NewMedlRec();
    club->CurMedl->lastname = "Berg";
    club->CurMedl->firstname = "Olle";
    club->CurMedl->aktiv = "H21";
    club->CurMedl->avgkod = "SE";
    std::int32_t rec = 0;
    // The member must be stored in the file before the window opens, since the pick dialog chooses
    // among stored members.
    club->AddMember(true, rec);
    ASSERT_TRUE(IsamSuccess);
    // Rows 1 and 2 stay empty. The fetched member still goes to row 4, after the last used row,
    // and not into the gap.
    Entry(3, 900, "Gammal", "Rad", "H35", fgOther);  // entries after this one
    // Takes the pick dialog's place for this test: it marks the first member and returns true, as
    // OK would, without opening a window.
    ScopedDialogView<PickDialogModel> pick([](WindowHandle, PickDialogModel& m) {
        m.SetSelected(0, true);
        return true;
    });
    int row = 0, col = 0;
    bool editing = false;
    QString klass;
    runner.Then([&](QDialog& d) {
        auto& dlg = dynamic_cast<EntryGridDialog&>(d);
        dlg.show();
        dlg.findChild<QPushButton*>(QStringLiteral("btnMedlPick"))->click();
        // Gives work queued by the fetch a chance to run before the current cell is read.
        QApplication::processEvents();
        row = dlg.table()->currentIndex().row() + 1;
        col = dlg.table()->currentIndex().column() + 1;
        editing = dlg.findChild<QLineEdit*>(QStringLiteral("cellEditor")) != nullptr;
        // Model row 3 is grid row 4, where the fetched member should be. The class comes from the
        // member's own record.
        klass = dlg.table()->model()->index(3, col - 1).data().toString();
        Shot(dlg, "entries_after_pick");
        dlg.reject();
    });
    EXPECT_FALSE(ShowIndividualEntries(Handle(&mainWindow), *club));
    EXPECT_EQ(row, 4);
    EXPECT_EQ(col, 4) << "the class column";
    EXPECT_TRUE(editing);
    EXPECT_EQ(klass, QStringLiteral("H21"));
    // The row was filled while the window was open, so an empty name shows that Cancel restored
    // the entries.
    EXPECT_TRUE(club->CurAnm->persAnm[4].lastname.empty()) << "Cancel took the fetched member out again";
}

} // namespace
