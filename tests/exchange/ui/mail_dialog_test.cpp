// The e-mail dialog offscreen: presets, Save and Load through the controls,
// the attachment list, typing, and the asynchronous send's outcome box.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/messages.h"
#include "base/window_base.h"
#include "exchange/mail_secret.h"
#include "exchange/ui/mail_dialog.h"
#include "tests/exchange/smtp_test_server.h"
#include "tests/support/dialog_shots.h"
#include "tests/support/temp_dir.h"

namespace {

// Stands in for the real message boxes: it keeps each box's kind and its text as UTF-8, so that
// tests can compare against plain literals, and answers OK at once so that no modal box blocks the
// run.
struct Boxes : MessageBoxes {
    int Show(MessageBoxKind kind, std::string_view text) override {
        shown.push_back({kind, AnsiToUtf8(text)});
        return MsgButtonOk;
    }
    std::vector<std::pair<MessageBoxKind, std::string>> shown;
};

// The tests build their dialogs as locals of the test body, so a dialog is gone before the boxes
// and the temporary folder it uses.
class MailDialog : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxes(&boxes);
        SetKeyringBackend(nullptr);  // the key file, never a real keyring
    }
    // The boxes die with the fixture, so the pointer installed by SetUp must be withdrawn here or
    // it would dangle.
    void TearDown() override { SetMessageBoxes(nullptr); }
    // Call this before Save or Load is clicked. Two dialogs given the same fixture share one
    // settings file, which is how a saved setup reaches a second dialog.
    void UseTempSettings(TFormSendEmail& d) { d.form.settingsPath = dir.file("cfg/sendemail.ini"); }
    // Sends one key press per character instead of calling setText, so the field's handling of
    // typed input runs. The key code is 0 and the character travels as the event's text. sendEvent
    // delivers synchronously, so an event on the stack is enough.
    static void Type(QLineEdit* e, const QString& text) {
        e->setFocus();
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(e, &press);
        }
    }
    // Runs the event loop in slices of up to 50 ms until at least count boxes have been shown, or
    // gives up after 30 seconds. The count covers everything since the list was last cleared, so a
    // box already shown makes it return true at once.
    bool WaitForBox(std::size_t count) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (boxes.shown.size() < count && std::chrono::steady_clock::now() < until)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        return boxes.shown.size() >= count;
    }
    Boxes boxes;
    testsupport::TempDir dir;
};

TEST_F(MailDialog, ANewDialogShowsTheFirstPresetAndPresetsSetTheServer) {
    TFormSendEmail d;
    EXPECT_EQ(d.windowTitle(), "SendEmail");
    EXPECT_EQ(d.PageControlSendEmail->currentWidget(), d.tabConfiguration);
    EXPECT_EQ(d.edtHost->text(), "smtp.gmail.com");
    EXPECT_EQ(d.edtPort->text(), "465");
    EXPECT_EQ(d.cmbEncrypted->currentText(), "SSL/TLS");
    EXPECT_EQ(d.cmbAuth->currentText(), "Yes");
    EXPECT_EQ(d.cmbLogMode->currentText(), "tLib");
    EXPECT_EQ(d.cmbPriority->currentText(), "mpNormal");
    EXPECT_TRUE(d.presetButtons[0]->isChecked());
    EXPECT_EQ(d.mmMessage->toPlainText(), "Plain Text\n\n<h1>Text with HTML</h1>\n\ntstrings\n");
    // The dialog has not been shown, so isVisible would be false for any child. isVisibleTo asks
    // instead whether the button would appear if the dialog did.
    EXPECT_FALSE(d.lagspelprogramBtn->isVisibleTo(&d));
    EXPECT_EQ(d.maillistBtn->toolTip(), "skicka email-message till medlemmar med email");

    struct Case {
        int index;
        const char* host;
        const char* port;
        const char* encryption;
    };
    // Port 587 occurs with two different encryptions, so a preset has to set both fields; neither
    // follows from the other.
    const Case cases[] = {
        {7, "smtp.elasticemail.com", "587", "None"},
        {4, "smtp.sendgrid.net", "465", "TSL"},
        {1, "smtp.office365.com", "587", "TSL"},
    };
    for (const Case& c : cases) {
        // Index 0 is "No". Without this reset the "Yes" expected below could be left over from the
        // preceding preset rather than set by the click.
        d.cmbAuth->setCurrentIndex(0);
        d.presetButtons[c.index]->click();
        EXPECT_EQ(d.edtHost->text(), c.host);
        EXPECT_EQ(d.edtPort->text(), c.port);
        EXPECT_EQ(d.cmbEncrypted->currentText(), c.encryption);
        EXPECT_EQ(d.cmbAuth->currentText(), "Yes");
    }
    testsupport::Shot(d, "mail_configuration");
    d.PageControlSendEmail->setCurrentWidget(d.tabRecipient);
    testsupport::Shot(d, "mail_recipient");
    d.PageControlSendEmail->setCurrentWidget(d.tabLog);
    // Gives the log page a line to show in its picture; nothing is sent in this test.
    d.memoLog->appendPlainText("27/12/2026 10:00:00 S: 220 smtp.test ready");
    testsupport::Shot(d, "mail_log");
}

// The buttons grow with the form scale as their captions do.
TEST_F(MailDialog, TheButtonsFollowTheScale) {
    std::map<int, int> narrowest;
    for (const int scale : {100, 150}) {
        // The scale is a global, so it is set before the dialog is built, and each scale gets a
        // dialog of its own.
        FormScalePercent = static_cast<std::int16_t>(scale);
        TFormSendEmail d;
        d.show();
        QApplication::processEvents();
        // Starts at Qt's upper limit for a widget's size, so the first button's width replaces it.
        int least = QWIDGETSIZE_MAX;
        for (QPushButton* b : {d.btnLoadConfiguration, d.btnSaveConfiguration, d.Button1, d.btnSend})
            least = std::min(least, b->width());
        narrowest[scale] = least;
        // Integer arithmetic: 25 at scale 100, and 25 * 150 / 100 = 37 at scale 150.
        EXPECT_GE(d.btnSend->height(), 25 * scale / 100) << scale;
    }
    // Put back before the remaining checks, since the global outlives this test and would change
    // the dialogs of later ones.
    FormScalePercent = 100;
    EXPECT_GE(narrowest[150], 75 * 3 / 2);
    // Cross-multiplied to stay in integers: the width must grow by at least 1.35. A narrowest
    // button of 80 at scale 100 needs 108 at 150, as 108 * 100 = 80 * 135.
    EXPECT_GE(narrowest[150] * 100, narrowest[100] * 135) << narrowest[100] << " " << narrowest[150];
}

// The first dialog lives in an inner scope and is destroyed before the second is built, so the
// values read back have to come from the settings file. Combo boxes are set by index and checked
// by text, which also pins the order of their items.
TEST_F(MailDialog, SaveThenLoadInANewDialogGivesEveryFieldBack) {
    {
        TFormSendEmail d;
        UseTempSettings(d);
        d.edtFrom->setText("kansli@klubben.test");
        d.edtFromName->setText("Kansliet, OK Åsen");
        d.cmbEncrypted->setCurrentIndex(1);
        d.edtHost->setText("smtp.klubben.test");
        d.edtPort->setText("2525");
        d.cmbAuth->setCurrentIndex(0);
        d.edtUser->setText("Kansliet");
        // The equals sign, the semicolon and the non-ASCII letter could each upset a key=value
        // file, so the password must come back whole.
        d.edtPassword->setText("hemligt=Lösen;1");
        d.chkReceiptRecipient->setChecked(true);
        d.cmbLogMode->setCurrentIndex(2);
        d.edtTo->setText("ordf@klubben.test");
        d.edtToName->setText("Ordförande");
        d.edtCc->setText("kassor@klubben.test");
        d.edtCcName->setText("Kassör");
        d.edtBcc->setText("arkiv@klubben.test");
        d.edtBccName->setText("Arkiv");
        d.edtSubject->setText("Möte, [viktigt] = ja");
        d.cmbPriority->setCurrentIndex(0);
        // The path holds a backslash followed by n. If backslashes were not kept apart from line
        // breaks in the file, "\ny" would come back as a new line and a "y".
        d.mmMessage->setPlainText("Hej!\n\nC:\\mapp\\ny\n<b>slut</b>");
        d.btnSaveConfiguration->click();
        EXPECT_TRUE(boxes.shown.empty());
    }
    const std::string file = testsupport::ReadFileBytes(dir.file("cfg/sendemail.ini"));
    // Looks for a fragment between the separators, so a password stored in readable pieces would
    // be noticed too.
    EXPECT_EQ(file.find("Lösen"), std::string::npos) << file;

    TFormSendEmail d;
    UseTempSettings(d);
    d.btnLoadConfiguration->click();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(d.edtFrom->text(), "kansli@klubben.test");
    EXPECT_EQ(d.edtFromName->text(), "Kansliet, OK Åsen");
    EXPECT_EQ(d.cmbEncrypted->currentText(), "SSL");
    EXPECT_EQ(d.edtHost->text(), "smtp.klubben.test");
    EXPECT_EQ(d.edtPort->text(), "2525");
    EXPECT_EQ(d.cmbAuth->currentText(), "No");
    EXPECT_EQ(d.edtUser->text(), "Kansliet");
    EXPECT_EQ(d.edtPassword->text(), "hemligt=Lösen;1");
    EXPECT_TRUE(d.chkReceiptRecipient->isChecked());
    EXPECT_EQ(d.cmbLogMode->currentText(), "tAll");
    EXPECT_EQ(d.edtTo->text(), "ordf@klubben.test");
    EXPECT_EQ(d.edtToName->text(), "Ordförande");
    EXPECT_EQ(d.edtCc->text(), "kassor@klubben.test");
    EXPECT_EQ(d.edtCcName->text(), "Kassör");
    EXPECT_EQ(d.edtBcc->text(), "arkiv@klubben.test");
    EXPECT_EQ(d.edtBccName->text(), "Arkiv");
    EXPECT_EQ(d.edtSubject->text(), "Möte, [viktigt] = ja");
    EXPECT_EQ(d.cmbPriority->currentText(), "mpHighest");
    EXPECT_EQ(d.mmMessage->toPlainText(), "Hej!\n\nC:\\mapp\\ny\n<b>slut</b>");
}

TEST_F(MailDialog, TypingAttachmentsAndTheLink) {
    TFormSendEmail d;
    d.show();
    // The sender's address is turned to lower case as it is typed; the user name on the next line
    // is the counterexample.
    Type(d.edtFrom, "Kansli@Klubben.SE");
    Type(d.edtUser, "Kansliet");
    EXPECT_EQ(d.edtFrom->text(), "kansli@klubben.se");
    EXPECT_EQ(d.edtUser->text(), "Kansliet") << "the user name keeps its case";

    // Replaces the file chooser, so no dialog opens. The paths are plain strings here; the test
    // creates no such files.
    d.chooseFiles = [](QWidget*) { return QStringList{"/a/x.pdf", "/b/y.png"}; };
    d.btnAttachment->click();
    d.chooseFiles = [](QWidget*) { return QStringList{"/c/logga.png"}; };
    d.btnInline->click();
    ASSERT_EQ(d.lbAttachment->count(), 3);
    EXPECT_EQ(d.lbAttachment->item(2)->text(), "INLINE=/c/logga.png");
    d.Remover1Click();  // nothing selected
    EXPECT_EQ(d.lbAttachment->count(), 3);
    // Removing row 0 moves the second attachment up, which is why "/b/y.png" is expected at row 0
    // below.
    d.lbAttachment->setCurrentRow(0);
    d.Remover1Click();
    ASSERT_EQ(d.lbAttachment->count(), 2);
    EXPECT_EQ(d.lbAttachment->item(0)->text(), "ATTACHMENTS=/b/y.png");

    QString opened;
    // Catches the address instead of opening it.
    d.openLink = [&](const QString& a) { opened = a; };
    d.pnlInfoClick();
    EXPECT_TRUE(opened.startsWith("https://"));
}

// One server serves three sends, each from a new dialog: one accepted, one with a refused
// recipient, and one accepted while the dialog is being closed.
TEST_F(MailDialog, TheAsynchronousSendShowsItsOutcomeAndClosingWaitsForIt) {
    smtptest::Server srv(smtptest::Mode::Plain, {"ingen@klubben.test"});
    ASSERT_TRUE(srv.Start());
    struct Case {
        const char* to;
        MessageBoxKind kind;
        const char* text;  // a part of the box's text
        bool closeAtOnce;
    };
    const Case cases[] = {
        {"ordf@klubben.test", MessageBoxKind::Info, "Message sent!", false},
        {"ingen@klubben.test", MessageBoxKind::Error, "550", false},
        {"ordf@klubben.test", MessageBoxKind::Info, "Message sent!", true},
    };
    for (const Case& c : cases) {
        // The boxes are shared by the cases, and the checks below read entry 0, so the previous
        // outcome must go first.
        boxes.shown.clear();
        TFormSendEmail d;
        d.form.connectTimeout = 10;
        d.form.idleTimeout = 20;
        d.edtFrom->setText("kansli@klubben.test");
        d.edtTo->setText(c.to);
        d.edtHost->setText("127.0.0.1");
        d.edtPort->setText(QString::number(srv.port()));
        // No encryption and no login, to match the server's plain mode.
        d.cmbEncrypted->setCurrentIndex(0);
        d.cmbAuth->setCurrentIndex(0);
        d.show();
        d.btnSendAsync->click();
        EXPECT_EQ(d.PageControlSendEmail->currentWidget(), d.tabLog);
        EXPECT_FALSE(d.btnSend->isEnabled()) << "no second send while one runs";
        if (c.closeAtOnce) {
            d.Button2->click();  // "Done" waits for the send
            // Checked straight after the click without running the event loop here: by the time
            // the click returns, the send has ended and its box has been shown.
            EXPECT_FALSE(TSendEmail::New().Busy());
            ASSERT_EQ(boxes.shown.size(), 1u) << "the outcome was applied before the window went";
        } else {
            // Fatal on timeout, because the lines below index the first box.
            ASSERT_TRUE(WaitForBox(1)) << c.to;
        }
        EXPECT_EQ(boxes.shown[0].first, c.kind) << c.to;
        EXPECT_NE(boxes.shown[0].second.find(c.text), std::string::npos) << boxes.shown[0].second;
        EXPECT_TRUE(d.btnSend->isEnabled());
        // The server's greeting must be in the log for the refused send as well, which shows that
        // the error came from the conversation and not from a failed connection.
        EXPECT_NE(d.memoLog->toPlainText().indexOf("S: 220"), -1) << d.memoLog->toPlainText().toStdString();
        if (c.kind == MessageBoxKind::Info) {
            EXPECT_EQ(d.ProgressBar->value(), d.ProgressBar->maximum());
        }
    }
    // Three sends but two messages: the refused recipient's mail was never accepted.
    EXPECT_EQ(srv.Messages().size(), 2u);
}

} // namespace
