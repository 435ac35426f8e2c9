// The sender and the dialog's mailing against a local SMTP server.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "exchange/mail_form.h"
#include "exchange/mail_mime.h"
#include "exchange/mail_sender.h"
#include "registers/dialog_views.h"
#include "registers/filter_dialog.h"
#include "registers/pick.h"
#include "registers/pick_lists.h"
#include "tests/club/club_fixture.h"
#include "tests/exchange/smtp_test_server.h"

namespace {

using smtptest::Mode;

// A form set up for the test server; log lines are collected.
struct Sending {
    // Every test starts the server before it builds a Sending, because port() is read here. User
    // and password are copied from the server's own options, so a login succeeds unless a test
    // overwrites form.f afterwards.
    explicit Sending(const smtptest::Server& srv, int encrypted, bool auth) {
        form.f.from = "kansli@klubben.test";
        form.f.fromName = "Klubbens kansli";
        form.f.to = "ordf@klubben.test";
        form.f.subject = "Kallelse till årsmöte";
        form.f.message = "<p>Välkomna!</p>";
        form.f.host = "127.0.0.1";
        form.f.port = std::to_string(srv.port());
        form.f.encrypted = encrypted;
        form.f.auth = auth ? 1 : 0;
        form.f.user = srv.options().user;
        form.f.password = srv.options().password;
        form.f.logMode = 2;  // the full trace
        form.caFile = srv.certFile();
        form.connectTimeout = 10;
        form.idleTimeout = 20;
        // The three callbacks hold a pointer to this object. A Sending therefore has to stay where
        // it was built: a copy would carry callbacks that still write into the original's log and
        // counters.
        sinks.log = [this](const std::string& line) { log += line + "\n"; };
        sinks.begin = [this](std::int64_t total) { workTotal = total; };
        sinks.end = [this] { workEnded = true; };
    }
    // The settings are loaded on each call, not in the constructor, so a test can change form.f
    // between building and sending. Both calls to New() must give the same sender, or Send would
    // run without the settings just loaded.
    bool Send(std::string& error) {
        form.LoadSettings(TSendEmail::New(), sinks);
        return TSendEmail::New().Send(true, error);
    }
    SendEmailForm form;
    SendEmailForm::Sinks sinks;
    std::string log;
    // Stays 0 until the begin callback runs, so a value above 0 shows that progress was announced
    // and with a real size.
    std::int64_t workTotal = 0;
    bool workEnded = false;
};

// Sends one message per connection type and checks both ends: the envelope and headers the server
// received, and the progress and trace the sender reported.
TEST(MailSend, DeliversPlainStartTlsAndImplicitTls) {
    struct Case {
        const char* what;
        Mode mode;
        int encrypted;  // "None", "SSL", "TSL", "SSL/TLS"
        bool auth;
    };
    // The encrypted number has to fit the server's mode: 2 upgrades a plain connection by
    // STARTTLS, while 1 and 3 both start with TLS at once and so share Mode::Tls.
    const Case cases[] = {
        {"plain, no login", Mode::Plain, 0, false},
        {"STARTTLS with login", Mode::StartTls, 2, true},
        {"implicit TLS with login (SSL)", Mode::Tls, 1, true},
        {"implicit TLS with login (SSL/TLS)", Mode::Tls, 3, true},
    };
    // A fresh server per case keeps the message list apart, so exactly one message is expected
    // each time rather than a growing count.
    for (const Case& c : cases) {
        smtptest::Server srv(c.mode);
        ASSERT_TRUE(srv.Start()) << c.what;
        Sending s(srv, c.encrypted, c.auth);
        std::string error;
        // A failed send is only recorded here, with the trace printed. The size check below is the
        // one that stops the test before msgs[0] is read from an empty list.
        EXPECT_TRUE(s.Send(error)) << c.what << ": " << error << "\n" << s.log;
        const auto msgs = srv.Messages();
        ASSERT_EQ(msgs.size(), 1u) << c.what;
        EXPECT_EQ(msgs[0].mailFrom, "kansli@klubben.test") << c.what;
        EXPECT_EQ(msgs[0].rcpts, std::vector<std::string>{"ordf@klubben.test"}) << c.what;
        const std::string h = smtptest::HeadersOf(msgs[0].data);
        // A header with non-ASCII letters travels as a Base64 encoded word. This subject is 23
        // bytes in UTF-8, which gives 32 Base64 characters and 44 with the frame around them. That
        // is below the limit of 75 for one encoded word; a subject long enough to be split would
        // not match this search.
        EXPECT_NE(h.find("Subject: =?UTF-8?B?" + Base64Encode("Kallelse till årsmöte") + "?="), std::string::npos)
            << c.what << "\n" << h;
        EXPECT_NE(h.find("Message-ID: <"), std::string::npos) << c.what;
        EXPECT_NE(h.find("Date: "), std::string::npos) << c.what;
        EXPECT_GT(s.workTotal, 0) << c.what;
        EXPECT_TRUE(s.workEnded) << c.what;
        // 235 is the SMTP reply to a successful login, so it is looked for only where a login
        // takes place.
        if (c.auth) {
            EXPECT_NE(s.log.find("S: 235"), std::string::npos) << c.what << "\n" << s.log;
        }
    }
}

// Three independent failures, each in its own block so that its server is gone before the next one
// starts. In each, Send has to return false and hand back a text that tells the user why.
TEST(MailSend, ReportsAWrongPasswordAndARefusedRecipient) {
    {
        smtptest::Server srv(Mode::StartTls);
        ASSERT_TRUE(srv.Start());
        Sending s(srv, 2, true);
        // Replaces only the form's password; the server still expects the one in its options and
        // answers 535, which must show up in the error text.
        s.form.f.password = "fel-lösenord";
        std::string error;
        EXPECT_FALSE(s.Send(error));
        EXPECT_NE(error.find("535"), std::string::npos) << error;
        EXPECT_TRUE(srv.Messages().empty());
    }
    {
        // The second argument lists the addresses this server refuses with 550.
        smtptest::Server srv(Mode::Plain, {"ingen@klubben.test"});
        ASSERT_TRUE(srv.Start());
        Sending s(srv, 0, false);
        // The To address from the constructor is still accepted, so the message has one good and
        // one bad recipient. That is what makes the empty message list below meaningful.
        s.form.f.cc = "ingen@klubben.test";
        std::string error;
        EXPECT_FALSE(s.Send(error));
        EXPECT_NE(error.find("550"), std::string::npos) << error;
        EXPECT_TRUE(srv.Messages().empty()) << "one refused recipient stops the message";
    }
    {
        // Nobody listens: the connection error comes back, no hang.
        smtptest::Server srv(Mode::Plain);
        // Started first so that the form gets a port number that was really in use, and stopped
        // before the send so that nothing answers on it.
        ASSERT_TRUE(srv.Start());
        Sending s(srv, 0, false);
        srv.Stop();
        std::string error;
        EXPECT_FALSE(s.Send(error));
        EXPECT_FALSE(error.empty());
    }
}

// The trace is meant to be shown to users, so it must hold the login exchange without the
// credentials. The test runs once for each login mechanism, since each encodes the password
// differently.
TEST(MailSend, TheFullTraceNeverHoldsThePassword) {
    struct Case {
        const char* mechanism;
        std::vector<std::string> exclude;
    };
    // Leaving out one mechanism forces the sender to use the other, whatever it would prefer when
    // offered both.
    const Case cases[] = {{"PLAIN", {"LOGIN"}}, {"LOGIN", {"PLAIN"}}};
    for (const Case& c : cases) {
        smtptest::Server srv(Mode::StartTls, {}, c.exclude);
        ASSERT_TRUE(srv.Start());
        Sending s(srv, 2, true);
        std::string error;
        // The send has to succeed here; after a failed connection the log would lack the password
        // for the wrong reason and the checks below would prove nothing.
        ASSERT_TRUE(s.Send(error)) << c.mechanism << ": " << error << "\n" << s.log;
        const std::string& user = srv.options().user;
        const std::string& pw = srv.options().password;
        // Makes sure the intended mechanism was really used, so that the search below covers its
        // encoding.
        EXPECT_NE(s.log.find(std::string("C: AUTH ") + c.mechanism), std::string::npos) << s.log;
        EXPECT_NE(s.log.find("S: 235"), std::string::npos) << s.log;
        // Four forms are searched: the password itself, its Base64 as LOGIN sends it, and the
        // PLAIN response without and with an authorization identity. The parts of PLAIN are
        // separated by NUL bytes, which is why they are joined as characters: a string literal
        // would end at the first NUL.
        for (const std::string& secret :
             {pw, Base64Encode(pw), Base64Encode(std::string(1, '\0') + user + '\0' + pw),
              Base64Encode(user + '\0' + user + '\0' + pw)})
            EXPECT_EQ(s.log.find(secret), std::string::npos) << c.mechanism << " leaks " << secret << "\n" << s.log;
        // The trace itself is there: the exchange after the login is logged again.
        EXPECT_NE(s.log.find("C: MAIL FROM:<kansli@klubben.test>"), std::string::npos) << s.log;
    }
}

// Runs an accepted and a refused send one after the other against the same server, and checks that
// the callback brings the result and that the sender is free again afterwards.
TEST(MailSend, TheAsynchronousSendReportsItsOutcome) {
    smtptest::Server srv(Mode::Plain, {"ingen@klubben.test"});
    ASSERT_TRUE(srv.Start());
    struct Case {
        const char* to;
        // In the callback true means failure, the opposite of what the synchronous Send returns.
        bool error;
    };
    for (const Case c : {Case{"ordf@klubben.test", false}, Case{"ingen@klubben.test", true}}) {
        Sending s(srv, 0, false);
        s.form.f.to = c.to;
        s.form.LoadSettings(TSendEmail::New(), s.sinks);
        // A promise takes one value only, so a callback that ran twice for one send would throw at
        // the second set_value.
        std::promise<std::pair<bool, std::string>> outcome;
        TSendEmail::New().SendAsync([&](bool error, const std::string& text) { outcome.set_value({error, text}); },
                                    true);
        // Fetching the future after the start is fine even if the callback has already run,
        // because the promise keeps the value.
        auto f = outcome.get_future();
        // The time limit turns a callback that does not come into a test failure instead of a test
        // run that hangs.
        ASSERT_EQ(f.wait_for(std::chrono::seconds(30)), std::future_status::ready) << c.to;
        // The callback may run while the worker is still finishing, so Busy() is asked only after
        // Wait() has returned.
        TSendEmail::New().Wait();
        EXPECT_FALSE(TSendEmail::New().Busy());
        const auto [error, text] = f.get();
        EXPECT_EQ(error, c.error) << c.to << ": " << text;
        // The text is empty exactly when the send succeeded.
        EXPECT_EQ(text.empty(), !c.error) << text;
    }
    // Counted over both sends: the accepted one arrived, the refused one left nothing behind.
    EXPECT_EQ(srv.Messages().size(), 1u);
}

// The missing file is found out by Send, whose error names the path. The server is running and
// would take the message, so the empty list comes from the sender giving up.
TEST(MailSend, AMissingAttachmentStopsTheSendBeforeConnecting) {
    smtptest::Server srv(Mode::Plain);
    ASSERT_TRUE(srv.Start());
    Sending s(srv, 0, false);
    s.form.AddFiles({"/nonexistent/stadgar.pdf"}, false);
    std::string error;
    EXPECT_FALSE(s.Send(error));
    EXPECT_NE(error.find("/nonexistent/stadgar.pdf"), std::string::npos) << error;
    EXPECT_TRUE(srv.Messages().empty());
}

// --- mailing picked members ---

class MemberMailingTest : public clubtest::ClubTest {
protected:
    // Replaces the two dialogs by scripted answers, so that MailPickedMembers runs through filter
    // and pick without a window.
    void SetUp() override {
        ClubTest::SetUp();
        MakeTestClub();
        // The sort fields are numbered from 1, so the loop includes SortFieldCount itself.
        for (int k = 1; k <= SortFieldCount; ++k) club->CurInfo->SortOrdn[k] = 0;
        // The filter dialog lets every category through; the pick chooses all.
        filter = std::make_unique<ScopedDialogView<FilterDialogModel>>([](WindowHandle, FilterDialogModel& m) {
            m.choice = FilterChoice::Categories;
            m.categoryChecked = {true, true, true, true, true};
            return true;
        });
        // Records how the dialog was opened before answering it. pickAnswer is read at the moment
        // of the call, so a test can change it between two mailings.
        pick = std::make_unique<ScopedDialogView<PickDialogModel>>([this](WindowHandle, PickDialogModel& m) {
            pickCaption = m.caption();
            pickMulti = m.multi();
            m.AllButton();
            return pickAnswer;
        });
    }
    void TearDown() override {
        // The scripted views are removed in the reverse order of their installation, and before
        // the base class takes down the club.
        pick.reset();
        filter.reset();
        ClubTest::TearDown();
    }
    // Names go through Ansi because they may hold Swedish letters, which the club stores in one
    // byte each; number and address are plain ASCII.
    void AddMember(const char* last, const char* first, const char* lnr, const char* email) {
        club->NewMedlRec();
        club->CurMedl->lastname = Ansi(last);
        club->CurMedl->firstname = Ansi(first);
        club->CurMedl->Lnr = lnr;
        club->CurMedl->avgkod = "SE";
        club->CurMedl->emailadr = email;
        std::int32_t rec = 0;
        club->AddMember(true, rec);
        // A failed assertion leaves only this helper. The calling test goes on, with the failure
        // already recorded.
        ASSERT_TRUE(IsamSuccess) << IsamError;
    }
    std::unique_ptr<ScopedDialogView<FilterDialogModel>> filter;
    std::unique_ptr<ScopedDialogView<PickDialogModel>> pick;
    bool pickAnswer = true;
    std::string pickCaption;
    bool pickMulti = false;
};

// Four members are picked and three can be reached. They must get the message without seeing each
// other's addresses, so they stand in the envelope only.
TEST_F(MemberMailingTest, PickedMembersGetOneMessageAsBlindRecipients) {
    AddMember("Andersson", "Per", "0001", "per@klubben.test");
    // The field holds a phone number and an address together; only the address may become a
    // recipient.
    AddMember("Berg", "Olle", "0002", "0701234567 olle@klubben.test");
    AddMember("Åkesson", "Stina", "0003", "stina@klubben.test");
    AddMember("Ek", "Eva", "0004", "0709876543");  // a mobile number only

    smtptest::Server srv(Mode::Plain);
    ASSERT_TRUE(srv.Start());
    Sending s(srv, 0, false);
    // With no To address of its own, the message is addressed to the sender.
    s.form.f.to.clear();
    std::string error;
    EXPECT_EQ(MailPickedMembers(NoWindow, *club, s.form, TSendEmail::New(), s.sinks, error), MemberMailing::Sent)
        << error << "\n" << s.log;
    EXPECT_EQ(pickCaption, "Emaila medlem(mar)");
    EXPECT_TRUE(pickMulti);
    EXPECT_EQ(MedlPick, nullptr) << "the pick is freed";

    const auto msgs = srv.Messages();
    ASSERT_EQ(msgs.size(), 1u);
    // The sender comes first as the visible recipient, then the picked members.
    EXPECT_EQ(msgs[0].rcpts, (std::vector<std::string>{"kansli@klubben.test", "per@klubben.test",
                                                       "olle@klubben.test", "stina@klubben.test"}));
    const std::string h = smtptest::HeadersOf(msgs[0].data);
    EXPECT_NE(h.find("To: \"Klubbens kansli\" <kansli@klubben.test>\r\n"), std::string::npos) << h;
    // The leading line break ties the search to the start of a header line, so the letters inside
    // another header or text do not count.
    for (const char* bcc : {"\nBcc:", "\nbcc:", "\nBCC:"}) EXPECT_EQ(h.find(bcc), std::string::npos) << h;
    // The whole message is searched, body included, and the phone numbers too. The member without
    // an address is reported in the sender's own log instead, and the mailing still counts as
    // sent.
    for (const char* addr : {"per@", "olle@", "stina@", "0701234567", "0709876543"})
        EXPECT_EQ(msgs[0].data.find(addr), std::string::npos) << addr << " in\n" << h;
    EXPECT_NE(s.log.find("Ingen e-postadress: Eva Ek"), std::string::npos) << s.log;
}

// The second half repeats the call with the same form and sender after a cancelled pick, to show
// that cancelling leaves both usable.
TEST_F(MemberMailingTest, ACancelledPickSendsNothing) {
    AddMember("Andersson", "Per", "0001", "per@klubben.test");
    pickAnswer = false;
    smtptest::Server srv(Mode::Plain);
    ASSERT_TRUE(srv.Start());
    Sending s(srv, 0, false);
    std::string error;
    EXPECT_EQ(MailPickedMembers(NoWindow, *club, s.form, TSendEmail::New(), s.sinks, error),
              MemberMailing::Cancelled);
    EXPECT_EQ(MedlPick, nullptr);
    EXPECT_TRUE(srv.Messages().empty());

    pickAnswer = true;
    EXPECT_EQ(MailPickedMembers(NoWindow, *club, s.form, TSendEmail::New(), s.sinks, error), MemberMailing::Sent)
        << error;
    ASSERT_EQ(srv.Messages().size(), 1u);
    // Only the last recipient is compared, as the form's own To address is still set in this test.
    EXPECT_EQ(srv.Messages()[0].rcpts.back(), "per@klubben.test");
}

// When nobody picked has an address, the result is Failed with a text, not Cancelled and not an
// empty mailing. The log quotes what the address field held, so the user can see why the member
// was passed over.
TEST_F(MemberMailingTest, PickedMembersWithoutAnyAddressSendNothing) {
    AddMember("Ek", "Eva", "0004", "0709876543");
    smtptest::Server srv(Mode::Plain);
    ASSERT_TRUE(srv.Start());
    Sending s(srv, 0, false);
    std::string error;
    EXPECT_EQ(MailPickedMembers(NoWindow, *club, s.form, TSendEmail::New(), s.sinks, error), MemberMailing::Failed);
    EXPECT_FALSE(error.empty());
    EXPECT_NE(s.log.find("Ingen e-postadress: Eva Ek (0709876543)"), std::string::npos) << s.log;
    EXPECT_TRUE(srv.Messages().empty());
}

} // namespace
