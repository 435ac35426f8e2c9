// The giro dialogs' logic (fields, amount rules per kind, checks, Cancel,
// printing), EditGiroRec and the club dialog's giro text, and the giro
// register binding (lines, limit, adding through the dialog's checks).
#include "print/giro_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/messages.h"
#include "print/giro_register.h"
#include "registers/club_dialog.h"
#include "registers/dialog_views.h"
#include "storage/isam.h"
#include "tests/print/label_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// Drives the giro dialogs without a window. A test fills the shared buffer CurGiro, builds a
// TGiroDlg that reads its fields from there, edits them and calls Ok, Print or Cancel. Ok checks
// first and writes to the buffer only if the checks pass; Cancel puts back what the dialog was
// opened on. Register tests open a giro file in the temporary directory, and others go through an
// installed view. The ISAM layer must be running before a file is opened; on the way down the file
// closes first, then the layer ends, and the fixture's beeper is detached before it dies.
class GiroDialogTest : public labeltest::LabelTest {
protected:
    void SetUp() override {
        LabelTest::SetUp();
        ASSERT_GE(InitIsam(0, 64), 8);
        SetBeeper(&beeper);
        NewGiroRec();
    }
    void TearDown() override {
        CloseGiroFile();
        IsamCloseAtProgramEnd();
        SetBeeper(nullptr);
        LabelTest::TearDown();
    }
    void Open(Tgirotyp kind) {
        OpenGiroFile(kind, dir.str());
        // ASSERT_TRUE returns from this helper only; the calling test runs on after a failure.
        ASSERT_TRUE(GiroFileOpen);
    }
    std::int32_t Add(const std::string& payee, const std::string& littera = "") {
        NewGiroRec();
        CurGiro.Mottagare = payee;
        CurGiro.Lnr = littera;
        std::int32_t rec = 0;
        StoreGiro(true, rec);
        // StoreGiro reports through the global IsamSuccess, so a refused form, such as one whose
        // key is taken, comes back as 0.
        return IsamSuccess ? rec : 0;
    }
    // The texts of the text boxes drawn with `text`.
    int Drawn(const std::string& text) const {
        int n = 0;
        // Each comparison adds 1 or 0, and only a box whose whole text matches counts.
        for (const CanvasOp* op : TextBoxes()) n += op->text == text;
        return n;
    }

    testsupport::TempDir dir;
    CountingBeeper beeper;
};

// A register dialog that fills the form in the kind's dialog and presses OK.
class ScriptedGiroDialog : public RegEditDialog {
public:
    // dlg_ reads CurGiro while it is constructed, so the buffer must hold the record to edit
    // before this object is made.
    ScriptedGiroDialog(Tgirotyp kind, std::string payee, std::string littera)
        : dlg_(kind), payee_(std::move(payee)), littera_(std::move(littera)) {}
    int Run() override {
        dlg_.mottagare = payee_;
        dlg_.lnr = littera_;
        // This number passes the check, so only a key already in use can make Ok refuse the form.
        dlg_.tillG = "5050-1055";
        GiroField fault;
        if (dlg_.Ok(message, fault)) return RegDialogOk;
        // The script has no second try, so a refusal ends in Cancel, which restores the buffer
        // before the register form goes on.
        dlg_.Cancel();
        return RegDialogCancel;
    }
    void RestoreBuffer() override { dlg_.Cancel(); }
    // The dialog is handed over in a unique_ptr and the test keeps no object to ask; a static
    // keeps the last message readable.
    inline static std::string message;

private:
    TGiroDlg dlg_;
    std::string payee_, littera_;
};

TEST(GiroDialogKinds, OneTableRowPerKindWithADialog) {
    struct Case {
        Tgirotyp kind;
        const char* caption;
        const char* amountName;
        bool reference;
        int amountMax;
    } cases[] = {
        {plusgiro, "plusgiroblankett", "SpinEdit2", false, 999999},
        {postgiro, "postgiroblankett", "SpinEdit2", true, 9999},
        {bankgiro, "bankgiro", "attbetala", false, 999999},
    };
    for (const Case& c : cases) {
        const GiroDialogKind* k = GiroDialogKindOf(c.kind);
        // The row is dereferenced below, so a missing one has to end the test here.
        ASSERT_NE(k, nullptr);
        EXPECT_STREQ(k->caption, c.caption);
        EXPECT_STREQ(k->names[static_cast<int>(GiroField::Amount)], c.amountName);
        // A null name marks a field that the kind's dialog lacks.
        EXPECT_EQ(k->names[static_cast<int>(GiroField::Referens)] != nullptr, c.reference);
        EXPECT_EQ(k->amountMax, c.amountMax);
    }
    EXPECT_EQ(GiroDialogKindOf(postgiro1), nullptr);
    EXPECT_EQ(GiroDialogKindOf(bankgiro1), nullptr);
}

TEST_F(GiroDialogTest, FieldsInAndOutAndTheAmountRulesPerKind) {
    struct Case {
        Tgirotyp kind;
        const char* stored;  // AttBetala before
        long long shown;
        long long typed;
        const char* taken;   // AttBetala after
    } cases[] = {
        {plusgiro, "125", 125, 0, ""},   {plusgiro, "", 0, 125, "125"},
        {postgiro, "12a", 0, 0, ""},     {postgiro, " 40 ", 40, 9999, "9999"},
        {bankgiro, "", 0, 0, "0"},       {bankgiro, "300", 300, 300, "300"},
    };
    // Text that is no number reads as 0 ("12a"), and blanks around a number are skipped (" 40 "
    // gives 40). On the way back, 0 becomes an empty text for plusgiro and postgiro but "0" for
    // bankgiro.
    for (const Case& c : cases) {
        NewGiroRec();
        CurGiro.AttBetala = c.stored;
        CurGiro.setMessage("rad 1\r\nrad 2\r\n");
        CurGiro.setPayer("Kalle\r\nGatan 1");
        CurGiro.Referens = "4711";
        TGiroDlg dlg(c.kind);
        EXPECT_EQ(dlg.amount, c.shown) << c.stored;
        EXPECT_EQ(dlg.message, "rad 1\nrad 2");
        EXPECT_EQ(dlg.payer, "Kalle\nGatan 1");
        dlg.amount = c.typed;
        // Longer than the record's field: 35 characters come back as 30, just as "ABC" below comes
        // back as "AB".
        dlg.mottagare = std::string(35, 'm');
        dlg.lnr = "ABC";
        dlg.TakeGiroFields();
        EXPECT_EQ(CurGiro.AttBetala.view(), c.taken) << c.kind << " " << c.typed;
        EXPECT_EQ(CurGiro.Mottagare.view(), std::string(30, 'm'));
        EXPECT_EQ(CurGiro.Lnr.view(), "AB");
        EXPECT_EQ(CurGiro.message(), "rad 1\r\nrad 2\r\n");
        // The dialog holds bare line feeds and no closing line end. Taking the fields writes CR LF
        // after every line, the last one included, so the payer gains a line end that it was
        // stored without.
        EXPECT_EQ(CurGiro.payer(), "Kalle\r\nGatan 1\r\n");
        EXPECT_EQ(CurGiro.Referens.view(), "4711");  // kept by the kinds without one, too
    }
}

TEST_F(GiroDialogTest, GiroNumbersMustPassTheMod10Check) {
    struct Case {
        const char* tillG;
        const char* egetKonto;
        GiroField fault;
    } cases[] = {
        {"", "", GiroField::None},
        {"5050-1055", "12345-5", GiroField::None},
        {"5050-1054", "", GiroField::TillG},
        {"", "12345-6", GiroField::EgetKonto},
        {"19", "19", GiroField::TillG},
    };
    // From the right, every second digit is doubled and the digits of the products are added; the
    // sum must end in 0. 5050-1055 gives 5+1+0+2+0+1+0+1 = 10, 5050-1054 gives 9 and 12345-6 gives
    // 21. An empty number passes, and when both are wrong TillG is the one reported.
    for (const Case& c : cases) {
        NewGiroRec();
        TGiroDlg dlg(plusgiro);
        dlg.tillG = c.tillG;
        dlg.egetKonto = c.egetKonto;
        std::string message;
        // Starts at a value that no case expects, so a passing Ok must itself set None.
        GiroField fault = GiroField::Copies;
        const int beeps = beeper.count;
        EXPECT_EQ(dlg.Ok(message, fault), c.fault == GiroField::None) << c.tillG << " " << c.egetKonto;
        EXPECT_EQ(fault, c.fault);
        if (c.fault != GiroField::None) {
            EXPECT_EQ(message, Ansi("fel på gironummer"));
            EXPECT_EQ(beeper.count, beeps + 2);  // the error beep and the system's
            EXPECT_TRUE(CurGiro.TillG.empty());  // nothing taken
        }
    }
}

TEST_F(GiroDialogTest, AStoredAmountOutsideTheDialogsRangeIsToldNeverCut) {
    NewGiroRec();
    CurGiro.AttBetala = "50000";  // a plusgiro form, in the file the postgiro register lists too
    TGiroDlg post(postgiro);
    // The 50000 is shown whole although postgiro ends at 9999; cutting it would change the stored
    // amount without a word when OK is pressed.
    EXPECT_EQ(post.amount, 50000);
    std::string message;
    GiroField fault;
    EXPECT_FALSE(post.Ok(message, fault));
    EXPECT_EQ(fault, GiroField::Amount);
    EXPECT_EQ(message, Ansi("fel på beloppet, ange 0 till 9999 kronor på denna blankett"));
    EXPECT_EQ(CurGiro.AttBetala.view(), "50000");
    TGiroDlg plus(plusgiro);
    // Plusgiro goes up to 999999, so the same buffer passes there.
    EXPECT_TRUE(plus.Ok(message, fault));
    EXPECT_EQ(CurGiro.AttBetala.view(), "50000");
    post.amount = -5;
    EXPECT_FALSE(post.Ok(message, fault));
}

TEST_F(GiroDialogTest, PayeeAndLitteraMustBeUniqueInTheOpenFile) {
    Open(postgiro);
    Add("Klubben", "A");
    Add("");  // stored as "XXX"
    struct Case {
        const char* payee;
        const char* littera;
        bool ok;
        const char* key;
    } cases[] = {
        {"Klubben", "B", true, "Klubben_B"},
        {"Klubben", "A", false, "Klubben_A"},
        {"Klubben", "", true, "Klubben"},
        {"", "", false, "XXX"},
        {"XXX", "", false, "XXX"},
    };
    // The key joins payee and littera, so "Klubben" alone is free beside "Klubben_A". An empty
    // payee is tested under the name it would be stored as, "XXX".
    for (const Case& c : cases) {
        NewGiroRec();
        TGiroDlg dlg(postgiro);
        dlg.mottagare = c.payee;
        dlg.lnr = c.littera;
        EXPECT_EQ(dlg.KeyToStore(), c.key);
        std::string message;
        GiroField fault;
        EXPECT_EQ(dlg.Ok(message, fault), c.ok) << c.key;
        if (!c.ok) {
            EXPECT_EQ(message, "Mottagare och littera finns redan registrerad. \"" + std::string(c.key) + "\" " +
                                   Ansi("Måste vara unik."));
            // The fault points to the payee, though the littera is part of the key too.
            EXPECT_EQ(fault, GiroField::Mottagare);
        }
    }
}

TEST_F(GiroDialogTest, TextOnlyChecksNoNumbers) {
    NewGiroRec();
    CurGiro.TillG = "123";          // fails the check
    CurGiro.AttBetala = "5000000";  // beyond every range
    // With true, only the message can be edited and taken. Checking the number and amount here
    // would refuse a form over fields the user can't reach.
    TGiroDlg dlg(bankgiro, true);
    EXPECT_TRUE(dlg.Enabled(GiroField::Message));
    for (GiroField f : {GiroField::Payer, GiroField::TillG, GiroField::EgetKonto, GiroField::Mottagare, GiroField::Lnr,
                        GiroField::Amount, GiroField::Copies})
        EXPECT_FALSE(dlg.Enabled(f));
    dlg.message = "ny text";
    std::string message;
    GiroField fault;
    EXPECT_TRUE(dlg.Ok(message, fault)) << message;
    EXPECT_EQ(CurGiro.message(), "ny text\r\n");
    EXPECT_EQ(CurGiro.TillG.view(), "123");
    EXPECT_EQ(CurGiro.AttBetala.view(), "5000000");
}

TEST_F(GiroDialogTest, PrintingNTimesSettingCopiesAndCancelAfterPrintingRestores) {
    Geometry(0, 0, 2100, 990, 2100, 990, 1, 3, 3);
    NewGiroRec();
    CurGiro.Mottagare = "Klubben";
    // Copied before the dialog is built; memcmp below then holds Cancel to every byte of the
    // record, not just to the payee.
    const TGiroRec opened = CurGiro;
    TGiroDlg dlg(plusgiro);
    dlg.mottagare = "Utskriven";
    dlg.copies = 2;
    EXPECT_EQ(dlg.Print(NoWindow), 1);
    // The dialog's 2 copies times the setting's 3 make 6 boxes.
    EXPECT_EQ(Drawn("Utskriven"), 6);
    EXPECT_EQ(progress.status[1], "utskrift av giroblanketter");
    EXPECT_EQ(CurGiro.Mottagare.view(), "Utskriven");  // taken for the print
    dlg.Cancel();
    EXPECT_EQ(std::memcmp(&CurGiro, &opened, sizeof opened), 0);

    dlg.copies = 0;
    // Without a fresh canvas the six boxes of the first print would still be found, hiding that
    // zero copies draw nothing.
    drawn = RecordingCanvas();
    EXPECT_EQ(dlg.Print(NoWindow), 0);
    EXPECT_TRUE(TextBoxes().empty());
}

TEST_F(GiroDialogTest, EditGiroRecThroughTheInstalledView) {
    TGiroRec rec{};
    rec.Mottagare = "Klubben";
    int shown = 0;
    bool answer = true;
    // Stands in for the window: it types a payee and presses OK, or, when answer is false, closes
    // without calling Ok.
    ScopedDialogView<TGiroDlg> view([&](WindowHandle, TGiroDlg& d) {
        ++shown;
        d.mottagare = Ansi("Ändrad");
        std::string message;
        GiroField fault;
        return answer && d.Ok(message, fault);
    });
    // The result tells three outcomes apart: 0 for a kind without a dialog, where no view is
    // shown, 1 for OK and 2 for Cancel.
    EXPECT_EQ(EditGiroRec(NoWindow, postgiro1, false, rec), 0);
    EXPECT_EQ(EditGiroRec(NoWindow, bankgiro1, false, rec), 0);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(EditGiroRec(NoWindow, postgiro, false, rec), 1);
    EXPECT_EQ(rec.Mottagare.view(), Ansi("Ändrad"));
    answer = false;
    rec.Mottagare = "Klubben";
    EXPECT_EQ(EditGiroRec(NoWindow, bankgiro, false, rec), 2);
    // The view typed a new payee this time too, but it stayed in the dialog's own field and never
    // reached the caller's record.
    EXPECT_EQ(rec.Mottagare.view(), "Klubben");
    EXPECT_EQ(shown, 2);
}

TEST_F(GiroDialogTest, TheClubDialogsGiroTextGoesThroughTextOnlyMode) {
    InstallClubGiroText();
    ClubGiroText g;
    g.kind = bankgiro;
    g.tillG = "5050-1055";
    g.mottagare = "OK Skogen";
    g.message = "rad 1\nrad 2";
    g.payer = Ansi("Kassören\nGatan 1");
    TGiroDlg* seen = nullptr;
    ScopedDialogView<TGiroDlg> view([&](WindowHandle, TGiroDlg& d) {
        // Kept only as a sign that the view ran; the pointer isn't followed once the dialog has
        // closed.
        seen = &d;
        EXPECT_TRUE(d.textOnly());
        EXPECT_EQ(d.kind(), bankgiro);
        EXPECT_EQ(d.tillG, "5050-1055");
        EXPECT_EQ(d.mottagare, "OK Skogen");
        EXPECT_EQ(d.message, "rad 1\nrad 2");
        EXPECT_EQ(d.payer, Ansi("Kassören\nGatan 1"));
        d.message = "ny 1\nny 2\nny 3";
        std::string message;
        GiroField fault;
        return d.Ok(message, fault);
    });
    EXPECT_TRUE(ShowDialogView(NoWindow, g));
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(g.message, "ny 1\r\nny 2\r\nny 3\r\n");
    // The view for the club's giro text is installed globally, so it is cleared to keep it out of
    // later tests.
    SetDialogView<ClubGiroText>({});
}

TEST_F(GiroDialogTest, RegisterLinesLimitAndAddsThroughTheDialog) {
    TGiroRec g{};
    g.TillG = "12345-6";
    g.Mottagare = "Klubben";
    g.Lnr = "B";
    // The number is filled up with dots to 16 characters: 7 and 9 dots here, 9 and 7 dots for the
    // lines further down. The 20 digits below are longer than that and are neither cut nor dotted.
    EXPECT_EQ(GiroRegLine(g), "12345-6......... Klubben_B");
    g.Lnr = "";
    g.TillG = std::string(20, '1');
    EXPECT_EQ(GiroRegLine(g), std::string(20, '1') + " Klubben");

    Open(plusgiro);
    TEGiroRegForm binding(plusgiro);
    TERegFormDlg form(binding, GiroRegisterCaption());
    form.FormCreate();
    std::string payee = "Klubben", littera = "A";
    // payee and littera are captured by reference, so changing them between calls changes what the
    // next dialog types.
    binding.makeDialog = [&](Tgirotyp k, bool) { return std::make_unique<ScriptedGiroDialog>(k, payee, littera); };
    form.EditEntry(true);
    littera = "B";
    form.EditEntry(true);
    form.EditEntry(true);  // Klubben_B again: refused by the dialog
    EXPECT_EQ(ScriptedGiroDialog::message,
              "Mottagare och littera finns redan registrerad. \"Klubben_B\" " + Ansi("Måste vara unik."));
    ASSERT_EQ(form.Count(), 2);
    EXPECT_EQ(form.Line(0).text, "5050-1055....... Klubben_A");
    EXPECT_EQ(form.Line(1).text, "5050-1055....... Klubben_B");

    // The postgiro register lists the same file; a kind without a dialog adds nothing.
    CloseGiroFile();
    Open(postgiro);
    TEGiroRegForm post(postgiro);
    TERegFormDlg postForm(post, GiroRegisterCaption());
    postForm.FormCreate();
    EXPECT_EQ(postForm.Count(), 2);
    TEGiroRegForm other(postgiro1);
    TERegFormDlg otherForm(other, GiroRegisterCaption());
    other.makeDialog = binding.makeDialog;
    otherForm.FormCreate();
    otherForm.EditEntry(true);
    EXPECT_EQ(UsedRecs(GiroFile), 2);

    // Two forms are already stored, so counting from 3 fills the register to exactly MaxGiroForms.
    for (int i = 3; i <= MaxGiroForms; ++i) ASSERT_NE(Add("mottagare " + std::to_string(i)), 0);
    // True means that adding is barred; deleting a single form below lifts the bar again.
    EXPECT_TRUE(post.CheckBeforeAdding());
    DeleteGiro(FindRtn, "mottagare 3", 0, true);
    EXPECT_FALSE(post.CheckBeforeAdding());
}

} // namespace
