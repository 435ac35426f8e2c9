// The kit: the Windows-1252 boundary, hints and checks in the status bar, the
// input guard on edits, scaling, the cursor stack and the dialog runner.
#include "base/ui/kit.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTextCursor>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/ui/cursor_stack.h"
#include "base/ui/dialog_runner.h"
#include "base/ui/field_edit.h"

namespace {

TEST(KitText, EveryWindows1252ByteCrossesTheBoundaryBothWays) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const QString q = ToQt(all);
    // Each byte becomes exactly one QChar, so a position in the Qt text equals the byte value; the
    // next check uses that to find Å at 0xC5.
    EXPECT_EQ(q.size(), 256);
    EXPECT_EQ(q.mid(0xC5, 1), QString::fromUtf8("Å"));
    std::string back;
    ASSERT_TRUE(FromQt(q, back));
    // The way back must also restore the few byte values to which Windows-1252 gives no character,
    // such as 0x81.
    EXPECT_EQ(back, all);
}

// FromQt converts the whole text or nothing: on failure it returns false and leaves the output as
// it was. FromQtLossy never refuses but puts a question mark for each character that has no form,
// one also for an emoji that takes two QChars.
TEST(KitText, TextWithoutWindows1252FormIsRefused) {
    std::string out = "kept";
    EXPECT_FALSE(FromQt(QString::fromUtf8("Łódź"), out));
    EXPECT_EQ(out, "kept");
    EXPECT_FALSE(FromQt(QString::fromUtf8("a\xF0\x9F\x98\x80"), out));
    EXPECT_EQ(FromQtLossy(QString::fromUtf8("Łó\xF0\x9F\x98\x80")), Ansi("?ó?"));
}

// A small edit dialog as later windows build them.
struct EditDialog {
    // Declared first, so that it exists when the widgets below take it as parent. It owns them and
    // deletes them with itself.
    QDialog dialog;
    QLineEdit* name = new QLineEdit(&dialog);
    QLineEdit* mail = new QLineEdit(&dialog);
    QStatusBar* bar = new QStatusBar(&dialog);
    EditDialog() {
        auto* l = new QVBoxLayout(&dialog);
        l->addWidget(name);
        l->addWidget(mail);
        l->addWidget(bar);
        // Ties the bar to the window, so hints and refusals from either field end up in it.
        AttachStatusBar(&dialog, bar);
        // The name field gets the default, stricter kind of guard, while the mail field takes any
        // Windows-1252 character. The tests compare the two.
        BindFieldEdit(name, 20);
        BindFieldEdit(mail, 60, InputKind::AnsiText);
        dialog.show();
    }
};

// Sends a key press that carries only text. It goes straight to the widget, so focus doesn't
// matter, and one call may deliver several characters at once.
void Type(QWidget* w, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

TEST(KitHints, HintOfTheControlUnderTheMouseReachesTheStatusBar) {
    EditDialog d;
    SetHint(d.name, Ansi("efternamn, högst 20 tecken"));
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(d.name, &enter);
    EXPECT_EQ(d.bar->currentMessage(), QString::fromUtf8("efternamn, högst 20 tecken"));
    // A control without a hint of its own still leads to the bar of its window.
    EXPECT_EQ(StatusBarOf(d.mail), d.bar);
}

TEST(KitHints, FailedCheckBeepsWritesTheStatusBarAndFocusesTheControl) {
    CountingBeeper beeper;
    // Puts the counting beeper in place for this scope. Declared after the beeper, it is destroyed
    // first, so the beeper outlives its use.
    ScopedBeeper scope(&beeper);
    EditDialog d;
    d.dialog.activateWindow();
    // Focus starts in the other field, so that the move made by FailCheck can be seen.
    d.mail->setFocus();
    FailCheck(d.name, Ansi("fel på softnumret"));
    EXPECT_EQ(beeper.count, 1);
    EXPECT_EQ(d.bar->currentMessage(), QString::fromUtf8("fel på softnumret"));
    // Asks the dialog which child holds its focus, which holds whether or not the window is the
    // active one.
    EXPECT_EQ(d.dialog.focusWidget(), d.name);
}

TEST(KitInputGuard, TypedQuoteBecomesPlainAndDosLetterIsRefused) {
    CountingBeeper beeper;
    ScopedBeeper scope(&beeper);
    EditDialog d;
    SetFieldText(d.name, "O");
    // Moves the cursor behind the "O", so that what is typed next is added at the end.
    d.name->end(false);
    Type(d.name, QString::fromUtf8("’"));
    EXPECT_EQ(d.name->text(), "O'");
    EXPECT_EQ(beeper.count, 0);

    // This letter does exist in Windows-1252, at 0x9A, yet a record field refuses it. The text
    // stays, one beep sounds and the message names the letter.
    Type(d.name, QString::fromUtf8("š"));
    EXPECT_EQ(d.name->text(), "O'") << "refused";
    EXPECT_EQ(beeper.count, 1);
    EXPECT_TRUE(d.bar->currentMessage().contains(QString::fromUtf8("š"))) << d.bar->currentMessage().toStdString();

    // A refusal leaves the field usable: the next letter goes in as usual.
    Type(d.name, "B");
    EXPECT_EQ(FieldText(d.name), "O'B");
}

TEST(KitInputGuard, PastedTextIsGuardedWhole) {
    CountingBeeper beeper;
    ScopedBeeper scope(&beeper);
    EditDialog d;
    // Low and high typographic quotes become plain ones of the same kind, double to double and
    // single to single, without a beep.
    QApplication::clipboard()->setText(QString::fromUtf8("„Örn” ‚x‘"));
    d.name->paste();
    EXPECT_EQ(FieldText(d.name), Ansi("\"Örn\" 'x'"));

    // One refused character turns away the whole paste, so not even "Tom" gets in, and the beep
    // sounds once.
    QApplication::clipboard()->setText(QString::fromUtf8("Tom™"));
    d.name->paste();
    EXPECT_EQ(FieldText(d.name), Ansi("\"Örn\" 'x'"));
    EXPECT_EQ(beeper.count, 1);
}

TEST(KitInputGuard, OtherEditsOnlyRefuseWhatWindows1252Lacks) {
    CountingBeeper beeper;
    ScopedBeeper scope(&beeper);
    EditDialog d;
    // Both characters have a Windows-1252 form and stay as typed; here the curly quote isn't made
    // plain.
    Type(d.mail, QString::fromUtf8("š’"));
    EXPECT_EQ(d.mail->text(), QString::fromUtf8("š’"));
    Type(d.mail, QString::fromUtf8("ł"));
    EXPECT_EQ(d.mail->text(), QString::fromUtf8("š’"));
    EXPECT_EQ(beeper.count, 1);
    EXPECT_TRUE(d.bar->currentMessage().contains(QString::fromUtf8("ł")));
    // A record field refuses it too, and keeps its length limit.
    Type(d.name, QString::fromUtf8("ł"));
    EXPECT_EQ(d.name->text(), "");
    EXPECT_EQ(d.name->maxLength(), 20);
}

TEST(KitInputGuard, StoredTextLoadsAsItIsWithoutABeep) {
    CountingBeeper beeper;
    ScopedBeeper scope(&beeper);
    EditDialog d;
    SetFieldText(d.name, Ansi("Åsa Öberg"));
    EXPECT_EQ(FieldText(d.name), Ansi("Åsa Öberg"));
    // Loading goes past the guard. The same letter would be refused if typed, but a stored record
    // must show what it holds.
    SetFieldText(d.name, "\x9A");  // š as stored
    EXPECT_EQ(beeper.count, 0);
    EXPECT_EQ(d.name->text(), QString::fromUtf8("š"));
}

TEST(KitFieldMemo, GuardsTypedAndPastedTextAndKeepsTheStoredCapacity) {
    CountingBeeper beeper;
    ScopedBeeper scope(&beeper);
    QDialog dialog;
    // The capacity of 12 counts stored characters, where a line break is two, CR and LF.
    auto* memo = new FieldMemo(&dialog, 12);
    auto* bar = new QStatusBar(&dialog);
    auto* l = new QVBoxLayout(&dialog);
    l->addWidget(memo);
    l->addWidget(bar);
    AttachStatusBar(&dialog, bar);
    dialog.show();

    memo->SetMemoText("Rad 1\r\nA");
    memo->moveCursor(QTextCursor::End);
    // "Rad 1" is 5, the line break 2 and "A" 1, which makes 8.
    EXPECT_EQ(memo->StoredLength(), 8);
    Type(memo, QString::fromUtf8("’"));
    Type(memo, QString::fromUtf8("š"));
    EXPECT_EQ(memo->MemoText(), "Rad 1\r\nA'");
    EXPECT_EQ(beeper.count, 1);
    EXPECT_TRUE(bar->currentMessage().contains(QString::fromUtf8("š")));

    // A paste is cut to the room left (3 characters), a line break taking two.
    QApplication::clipboard()->setText(QString::fromUtf8("\n„xyz"));
    memo->paste();
    // The memo held 9 after the apostrophe. The break takes 2 of the 3 left and the quote, made
    // plain, the last one, so "xyz" is dropped.
    EXPECT_EQ(memo->MemoText(), "Rad 1\r\nA'\r\n\"");
    EXPECT_EQ(memo->StoredLength(), 12);
    // Enter would need two characters and "z" one. Both are ignored without a sound, because a
    // full memo isn't a failed check.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(memo, &enter);
    Type(memo, "z");
    EXPECT_EQ(memo->StoredLength(), 12) << "a full memo takes no more";
    EXPECT_EQ(beeper.count, 1) << "only a refused character beeps";
}

TEST(KitScale, PlacedControlsFontsAndSizeGrowByThePercent) {
    QWidget w;
    w.resize(200, 100);
    QFont f = w.font();
    f.setPixelSize(12);
    w.setFont(f);
    // The label has no font of its own and takes the 12 pixels from the window, while the button
    // below sets its own 20.
    auto* label = new QLabel("x", &w);
    label->setGeometry(10, 20, 100, 30);
    auto* button = new QPushButton("y", &w);
    QFont bf = button->font();
    bf.setPixelSize(20);
    button->setFont(bf);
    button->setGeometry(0, 0, 40, 20);

    ScaleWindow(&w, 100);
    EXPECT_EQ(w.size(), QSize(200, 100));

    ScaleWindow(&w, 150);
    EXPECT_EQ(w.size(), QSize(300, 150));
    EXPECT_EQ(label->geometry(), QRect(15, 30, 150, 45));
    // 12 times 1.5 is 18. Scaling the inherited font once for the window and again for the label
    // would give 27.
    EXPECT_EQ(label->font().pixelSize(), 18);
    EXPECT_EQ(button->font().pixelSize(), 30);
    EXPECT_EQ(button->geometry(), QRect(0, 0, 60, 30));

    ScaleWindow(&w, 0);  // nonsense leaves the window alone
    EXPECT_EQ(w.size(), QSize(300, 150));
}

TEST(KitScale, UsesFormScalePercentByDefault) {
    const auto saved = FormScalePercent;
    FormScalePercent = 200;
    QWidget w;
    w.resize(100, 50);
    ScaleWindow(&w);
    // The setting is global, so it is put back before the check.
    FormScalePercent = saved;
    EXPECT_EQ(w.size(), QSize(200, 100));
}

// A window's menus are windows of their own: ScaleWindow leaves them alone,
// ScalePopupFonts scales them, and the tool tips, for the whole program, also
// a menu made later; 100 gives the first fonts back.
TEST(KitScale, PopupFontsGrowProgramWideAndComeBack) {
    QWidget w;
    // One menu exists before the fonts are scaled and another is made afterwards, since both have
    // to follow.
    auto* early = new QMenu(&w);
    const QFont menu = early->font();
    const QFont tip = QToolTip::font();
    ScaleWindow(&w, 150);
    EXPECT_EQ(early->font(), menu);

    ScalePopupFonts(150);
    auto* later = new QMenu(&w);
    later->ensurePolished();  // as before it shows
    // A font set in pixels has a point size of -1, and the products below would then prove
    // nothing.
    ASSERT_GT(menu.pointSizeF(), 0);
    EXPECT_DOUBLE_EQ(early->font().pointSizeF(), menu.pointSizeF() * 1.5);
    EXPECT_DOUBLE_EQ(later->font().pointSizeF(), menu.pointSizeF() * 1.5);
    EXPECT_DOUBLE_EQ(QToolTip::font().pointSizeF(), tip.pointSizeF() * 1.5);
    ScalePopupFonts(200);  // from the first fonts, not from the last
    // Twice the first size. Counting on from the 150 percent would give three times.
    EXPECT_DOUBLE_EQ(later->font().pointSizeF(), menu.pointSizeF() * 2);

    // Gives the first fonts back, also for the tests that run later in the same program.
    ScalePopupFonts(100);
    EXPECT_EQ(early->font(), menu);
    EXPECT_EQ(QToolTip::font(), tip);
}

// Setting a shape replaces the one override instead of stacking another, so a single restore is
// enough to return to no override at all.
TEST(KitCursor, OneOverrideLevelWhoseShapeChanges) {
    ASSERT_FALSE(ScreenCursor().has_value());
    SaveCursor();
    ShowHourglass();
    SetScreenCursor(QCursor(Qt::CrossCursor));
    EXPECT_EQ(ScreenCursor()->shape(), Qt::CrossCursor);
    RestoreCursor();
    EXPECT_FALSE(ScreenCursor().has_value());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "no override level left behind";
}

TEST(KitCursor, RestoreAfterThirtyFourSavesLeavesTheCursorAndLowersTheDepth) {
    const int start = CursorDepth();
    for (int i = 0; i < 33; ++i) SaveCursor();
    ShowHourglass();
    SaveCursor();  // the 34th is not stored
    SetScreenCursor(QCursor(Qt::CrossCursor));
    // The 34th save only raised the depth, so there is no shape to give back: the cross stays and
    // the depth falls by one. The 33 restores below then return to the state before the first
    // save.
    RestoreCursor();
    EXPECT_EQ(CursorDepth(), start + 33);
    EXPECT_EQ(ScreenCursor()->shape(), Qt::CrossCursor);
    for (int i = 0; i < 33; ++i) RestoreCursor();
    EXPECT_EQ(CursorDepth(), start);
    EXPECT_FALSE(ScreenCursor().has_value());
}

// A window that opens another modally from its button.
struct OuterDialog : QDialog {
    QPushButton* open = new QPushButton("open", this);
    // Neither Accepted nor Rejected, so a test can see whether the inner window ran at all.
    int innerResult = -1;
    QString innerText;
    OuterDialog() {
        setWindowTitle("outer");
        connect(open, &QPushButton::clicked, this, [this] {
            // Lives in the click handler. RunDialog returns only when the window has closed, and
            // the edit, a child of it, can still be read until the handler ends.
            QDialog inner(this);
            inner.setWindowTitle("inner");
            auto* e = new QLineEdit(&inner);
            e->setObjectName("text");
            innerResult = RunDialog(inner);
            innerText = e->text();
        });
    }
};

TEST(KitDialogRunner, ScriptsNestedModalWindows) {
    ScriptedDialogRunner runner;
    bool innerWasModal = false;
    runner
        .Then([](QDialog& d) {
            // This click doesn't return until the inner window has closed. The second step
            // therefore runs in the middle of the first, and only then is the outer window
            // accepted.
            d.findChild<QPushButton*>()->click();
            d.accept();
        })
        .Then([&](QDialog& d) {
            innerWasModal = d.isModal() && QApplication::activeModalWidget() == &d;
            d.findChild<QLineEdit*>("text")->setText("7");
            d.accept();
        });
    OuterDialog outer;
    EXPECT_EQ(RunDialog(outer), QDialog::Accepted);
    EXPECT_EQ(outer.innerResult, QDialog::Accepted);
    EXPECT_EQ(outer.innerText, "7");
    EXPECT_TRUE(innerWasModal);
    // Titles are noted in the order the windows open, not the order they close.
    EXPECT_EQ(runner.titles, QStringList({"outer", "inner"}));
    EXPECT_EQ(runner.unexpected + runner.unfinished, 0);
}

// A step that returns without closing its window, and a window for which no step is left, both end
// as Rejected. A forgotten step thus shows up as a count instead of a test that hangs.
TEST(KitDialogRunner, UnscriptedAndUnfinishedWindowsAreRejectedAndCounted) {
    ScriptedDialogRunner runner;
    runner.Then([](QDialog&) {});
    QDialog a, b;
    EXPECT_EQ(RunDialog(a), QDialog::Rejected);
    EXPECT_EQ(runner.unfinished, 1);
    EXPECT_EQ(RunDialog(b), QDialog::Rejected);
    EXPECT_EQ(runner.unexpected, 1);
}

} // namespace
