// The mail pieces without a server: message text, trace masking, the
// settings file and the protected password.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "exchange/mail_form.h"
#include "exchange/mail_ini.h"
#include "exchange/mail_mime.h"
#include "exchange/mail_secret.h"
#include "exchange/mail_sender.h"
#include "exchange/mail_trace.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// A fixed date, message id and boundary stem let the tests compare whole header lines. The stem
// "=_b" returns in the nesting test with one ending per level: _m, _r and _a.
MimeStamp Stamp() { return {"Sun, 27 Dec 2026 10:00:00 +0100", "abc.1@klubben.test", "=_b"}; }

// A failed build is recorded with EXPECT, which does not stop the test, so the caller goes on with
// whatever out holds and may report further mismatches.
std::string Build(const MailMessage& m) {
    std::string out, error;
    EXPECT_TRUE(BuildMime(m, Stamp(), out, error)) << error;
    return out;
}

TEST(MailMime, HeadersAreEncodedAndCannotBeInjected) {
    MailMessage m;
    m.from = {"kansli@klubben.test", "Kansliet, OK Åsen"};
    m.to = {{"a@b.test", "Per \"Pelle\" Berg"}, {"c@d.test", ""}};
    m.bcc = {{"hemlig@d.test", "Hemlig"}};
    m.subject = "Årsmöte\r\nBcc: ond@x.test";
    // The field counts from 0 while the header counts from 1, so 0 must come out as "1 (Highest)".
    m.priority = 0;
    m.receiptTo = m.from;
    // The first empty line ends the headers. Adding 2 keeps the line ending of the last header, so
    // the checks below can match any header line together with its CRLF.
    const std::string h = Build(m).substr(0, Build(m).find("\r\n\r\n") + 2);
    // One non-ASCII letter turns the whole display name into an encoded word, while the address
    // stays readable outside it.
    EXPECT_NE(h.find("From: =?UTF-8?B?" + Base64Encode("Kansliet, OK Åsen") + "?= <kansli@klubben.test>\r\n"),
              std::string::npos) << h;
    // An ASCII name is quoted, with a backslash before each inner quote. An empty name leaves the
    // bare address, and the next recipient goes on a folded line that starts with a space.
    EXPECT_NE(h.find("To: \"Per \\\"Pelle\\\" Berg\" <a@b.test>,\r\n <c@d.test>\r\n"), std::string::npos) << h;
    // The CR and LF are dropped, not replaced by a space, so "Årsmöte" and "Bcc:" run together
    // inside one encoded subject.
    EXPECT_NE(h.find("Subject: =?UTF-8?B?" + Base64Encode("ÅrsmöteBcc: ond@x.test") + "?=\r\n"), std::string::npos)
        << h;
    // The leading newline makes this look for a header line of that name, whether it came from the
    // subject or from the message's own bcc list.
    EXPECT_EQ(h.find("\nBcc:"), std::string::npos);
    EXPECT_EQ(h.find("hemlig@"), std::string::npos) << "blind recipients stay in the envelope";
    EXPECT_NE(h.find("Date: Sun, 27 Dec 2026 10:00:00 +0100\r\nMessage-ID: <abc.1@klubben.test>\r\n"),
              std::string::npos);
    EXPECT_NE(h.find("X-Priority: 1 (Highest)\r\n"), std::string::npos);
    EXPECT_NE(h.find("Disposition-Notification-To: "), std::string::npos);

    // A long non-ASCII subject is split into words without cutting a letter.
    const std::string longSubject(40, 'x');
    // The text is 40 + 25 = 65 bytes in UTF-8, which is 88 characters of base64 and 100 with the
    // =?UTF-8?B? frame. An encoded word may hold at most 75, so the subject must be split and
    // folded.
    const std::string enc = EncodeHeaderText(longSubject + "åäöÅÄÖ åäöÅÄÖ");
    EXPECT_NE(enc.find("?=\r\n =?UTF-8?B?"), std::string::npos) << enc;
    EXPECT_EQ(EncodeHeaderText("plain text"), "plain text");
}

TEST(MailMime, PartsNestAttachmentsAndInlineFiles) {
    testsupport::TempDir dir;
    WriteFileBytes(dir.file("logga.png"), std::string("\x89PNG\r\n\x1a\n", 8));
    WriteFileBytes(dir.file("stadgar för klubben.pdf"), "%PDF-1.4");
    MailMessage m;
    m.from = {"a@b.test", ""};
    m.to = {{"c@d.test", ""}};
    m.body = "<h1>Hej</h1><p>Se &amp; läs</p><img src=\"cid:logga.png\">";
    // The disposition decides the level: the inline picture goes beside the HTML that refers to it
    // by cid, the PDF in the outermost part.
    m.attachments = {{dir.file("logga.png"), TAttachmentDisposition::adInline},
                     {dir.file("stadgar för klubben.pdf"), TAttachmentDisposition::adAttachment}};
    const std::string s = Build(m);
    // The pieces run from the outermost part inwards and back out: mixed holds related, related
    // holds alternative, and a boundary followed by "--" closes its level. The plain text is
    // derived from the HTML body: tags go, the heading and paragraph each end a line, and &amp;
    // becomes &. A non-ASCII file name is percent-encoded by its UTF-8 bytes, so ö gives %C3%B6.
    const std::vector<std::string> inOrder = {
        "Content-Type: multipart/mixed; boundary=\"=_b_m\"",
        "--=_b_m\r\nContent-Type: multipart/related; boundary=\"=_b_r\"",
        "--=_b_r\r\nContent-Type: multipart/alternative; boundary=\"=_b_a\"",
        "--=_b_a\r\nContent-Type: text/plain; charset=\"UTF-8\"",
        "\r\n" + Base64Encode("Hej\r\nSe & läs\r\n") + "\r\n",
        "--=_b_a\r\nContent-Type: text/html; charset=\"UTF-8\"",
        "--=_b_a--",
        "--=_b_r\r\nContent-Type: image/png; name=\"logga.png\"",
        "Content-Disposition: inline; filename=\"logga.png\"\r\nContent-ID: <logga.png>",
        "--=_b_r--",
        "--=_b_m\r\nContent-Type: application/pdf; name*=UTF-8''stadgar%20f%C3%B6r%20klubben.pdf",
        "Content-Disposition: attachment; filename*=UTF-8''stadgar%20f%C3%B6r%20klubben.pdf",
        Base64Encode("%PDF-1.4"),
        "--=_b_m--",
    };
    // Each search starts where the last match ended, so a piece that is present but too early also
    // fails.
    std::size_t at = 0;
    for (const std::string& piece : inOrder) {
        const std::size_t found = s.find(piece, at);
        // This must stop the test: going on with npos would wrap the start of the next search.
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << piece << "\n" << s;
        at = found + piece.size();
    }
    // No bare LF: every line ends in CRLF.
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == '\n') {
            // The test on i keeps s[i - 1] within the string when the very first byte is a line
            // feed.
            ASSERT_TRUE(i > 0 && s[i - 1] == '\r') << i;
        }

    // One attachment that does not exist fails the whole build even though the other two can be
    // read, and the error must name the file.
    m.attachments.push_back({dir.file("saknas.txt"), TAttachmentDisposition::adAttachment});
    std::string out, error;
    EXPECT_FALSE(BuildMime(m, Stamp(), out, error));
    EXPECT_NE(error.find("saknas.txt"), std::string::npos);
}

TEST(MailMime, TheAddressInAMembersField) {
    // Each field text is paired with the address expected from it. Phone numbers, angle brackets
    // and a trailing comma are stripped away. In "@ nej@" neither word has text on both sides of
    // the @, so the answer is empty, as it is for a field without any address.
    const std::map<std::string, std::string> cases = {
        {"per@klubben.se", "per@klubben.se"},
        {"0701234567 per@klubben.se", "per@klubben.se"},
        {"<per@klubben.se>, 070-123", "per@klubben.se"},
        {"0701234567", ""},
        {"@ nej@", ""},
        {"", ""},
    };
    for (const auto& [text, address] : cases) EXPECT_EQ(MailAddressIn(text), address) << text;
}

TEST(MailTrace, MasksEveryClientLineFromAuthUntilTheFinalReply) {
    // One line of the dialogue: server tells who sent it, and shown is what the trace may contain.
    struct Step {
        bool server;
        const char* line;
        const char* shown;
    };
    // Masking ends at a server line that is neither a 334 nor a continuation with a hyphen after
    // the code. In the third exchange "454-4.7.0" therefore keeps it on and "454 4.7.0" ends it,
    // so RSET is shown again. Credentials on the AUTH line itself are masked after the mechanism
    // name, and the command is recognised in lower case too.
    const std::vector<std::vector<Step>> exchanges = {
        // AUTH LOGIN: user and password after 334 replies
        {{false, "EHLO vm", "EHLO vm"},
         {false, "AUTH LOGIN", "AUTH LOGIN"},
         {true, "334 VXNlcm5hbWU6", "334 VXNlcm5hbWU6"},
         {false, "a2x1YmI=", "********"},
         {true, "334 UGFzc3dvcmQ6", "334 UGFzc3dvcmQ6"},
         {false, "aGVtbGlndA==", "********"},
         {true, "235 2.7.0 Authentication successful", "235 2.7.0 Authentication successful"},
         {false, "MAIL FROM:<a@b>", "MAIL FROM:<a@b>"}},
        // AUTH PLAIN with the credentials on the AUTH line, refused
        {{false, "auth plain AGtsdWJiAGhlbWxpZ3Q=", "auth plain ********"},
         {true, "535 5.7.8 Authentication credentials invalid", "535 5.7.8 Authentication credentials invalid"},
         {false, "QUIT", "QUIT"}},
        // A multi-line reply only ends the masking at its last line
        {{false, "AUTH PLAIN", "AUTH PLAIN"},
         {true, "334-more", "334-more"},
         {false, "AGtsdWJi", "********"},
         {true, "454-4.7.0 temporary", "454-4.7.0 temporary"},
         {false, "AGtsdWJi", "********"},
         {true, "454 4.7.0 temporary", "454 4.7.0 temporary"},
         {false, "RSET", "RSET"}},
    };
    for (const auto& steps : exchanges) {
        // The redactor remembers between lines whether a login is going on, so each exchange needs
        // its own, fed in order.
        TraceRedactor r;
        for (const Step& s : steps)
            EXPECT_EQ(s.server ? r.ServerLine(s.line) : r.ClientLine(s.line), s.shown) << s.line;
    }
}

TEST(MailSender, PlansTlsAndNeverLogsInWithoutIt) {
    // The first five members are the request, the last two the plan expected for it.
    struct Case {
        const char* host;
        int port;
        bool ssl, tls, auth;
        bool implicitTls, startTls;
    };
    // Every row on port 465 expects TLS from the start, even when only tls is set. On 587 a login
    // brings STARTTLS although neither ssl nor tls is set, while the same host on port 25 without
    // a login gets neither. The loopback hosts may log in without encryption.
    const Case cases[] = {
        {"smtp.gmail.com", 465, true, true, true, true, false},        // "SSL/TLS"
        {"smtp.office365.com", 587, false, true, true, false, true},   // "TSL"
        {"smtp.sendgrid.net", 465, false, true, true, true, false},    // "TSL" on 465
        {"smtp.elasticemail.com", 587, false, false, true, false, true},  // a login over "None"
        {"smtp.elasticemail.com", 25, false, false, false, false, false}, // no login: as asked
        {"127.0.0.1", 2525, false, false, true, false, false},         // loopback
        {"localhost", 2525, false, false, true, false, false},
        {"smtp.x.test", 465, true, false, false, true, false},         // "SSL"
    };
    for (const Case& c : cases) {
        const SmtpConnectionPlan p = PlanSmtpConnection(c.host, c.port, c.ssl, c.tls, c.auth);
        EXPECT_EQ(p.implicitTls, c.implicitTls) << c.host << ":" << c.port;
        EXPECT_EQ(p.startTls, c.startTls) << c.host << ":" << c.port;
    }
}

TEST(MailSender, RefusesHostsAndAddressesThatWouldChangeTheRequest) {
    // The host must be a bare name: a path or a port in it is refused, even ":25", which agrees
    // with Port(25) below. An address fails if it has line breaks or lacks an @.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"smtp.x.test/evil", "a@b.test"},
        {"smtp.x.test:25", "a@b.test"},
        {"", "a@b.test"},
        {"smtp.x.test", "a@b.test>\r\nRCPT TO:<c@d.test"},
        {"smtp.x.test", "ingen-adress"},
    };
    for (const auto& [host, to] : cases) {
        TSendEmail s;
        s.From("kansli@klubben.test").AddTo(to).Host(host).Port(25).Message("x", false);
        std::string error;
        EXPECT_FALSE(s.Send(true, error)) << host << " " << to;
        EXPECT_FALSE(error.empty());
    }
}

TEST(MailIniText, EscapesKeepEveryMessage) {
    // The texts mix real line breaks with a backslash followed by the letter n. The two must stay
    // apart, which is why the backslash itself has to be escaped, also when it comes last.
    for (const std::string text : {"rad 1\nrad 2\n", "C:\\mapp\\ny\\n", "\\\\n\n\\", "", "slut med \\"})
        EXPECT_EQ(UnescapeIniText(EscapeIniText(text)), text) << text;
    // The CR is dropped, so CRLF text would come back with LF alone; the round trip above holds
    // for text without CR.
    EXPECT_EQ(EscapeIniText("a\r\nb\\c"), "a\\nb\\\\c");
}

// --- the settings file and the password ---

class FakeKeyring : public KeyringBackend {
public:
    // While up is false nothing is stored and the failure is returned; this is what makes a save
    // turn to the key file.
    bool Write(const std::string& key, const std::string& secret) override {
        if (!up) return false;
        store[key] = secret;
        return true;
    }
    bool Read(const std::string& key, std::string& secret) override {
        // Asking count first matters, since store[key] would add an empty entry for a missing key.
        if (!up || !store.count(key)) return false;
        secret = store[key];
        return true;
    }
    // Clearing this in the middle of a test plays a keyring that stops answering, with its store
    // intact.
    bool up = true;
    std::map<std::string, std::string> store;
};

class MailSettings : public ::testing::Test {
protected:
    // A test registers the address of a keyring that lives in its own body. Clearing it here keeps
    // later tests from reaching an object that is gone.
    void TearDown() override { SetKeyringBackend(nullptr); }
    // Each call gives a new form on the same path, so what one form loads can only come from what
    // another saved.
    SendEmailForm Form() {
        SendEmailForm f;
        f.settingsPath = dir.file("KanvoW64/sendemail.ini");
        return f;
    }
    // Port 2525, encrypted 2 and auth 0 differ from the defaults 465, 3 and 1, so a value that was
    // not saved shows up after loading. Several texts hold characters with a meaning in a settings
    // file: = ; [ ] and line breaks.
    static void FillEveryField(SendEmailForm& form) {
        SendEmailFields& f = form.f;
        f.from = "kansli@klubben.test";
        f.fromName = "Kansliet, OK Åsen";
        f.encrypted = 2;
        f.host = "smtp.klubben.test";
        f.port = "2525";
        f.auth = 0;
        f.user = "Kansliet";
        f.password = "hemligt=Lösen;1";
        f.readConfirmation = true;
        f.logMode = 3;
        f.to = "ordf@klubben.test";
        f.toName = "Ordförande";
        f.cc = "kassor@klubben.test";
        f.ccName = "Kassör";
        f.bcc = "arkiv@klubben.test";
        f.bccName = "Arkiv";
        f.subject = "Möte, [viktigt] = ja";
        f.priority = 4;
        f.message = "Hej!\n\nC:\\mapp\\ny\n<b>slut</b>\n";
    }
    // A field added to the form has to be added both here and in FillEveryField, or the round trip
    // does not cover it. Attachments are not compared.
    static void ExpectSameFields(const SendEmailFields& a, const SendEmailFields& b) {
        EXPECT_EQ(a.from, b.from);
        EXPECT_EQ(a.fromName, b.fromName);
        EXPECT_EQ(a.encrypted, b.encrypted);
        EXPECT_EQ(a.host, b.host);
        EXPECT_EQ(a.port, b.port);
        EXPECT_EQ(a.auth, b.auth);
        EXPECT_EQ(a.user, b.user);
        EXPECT_EQ(a.password, b.password);
        EXPECT_EQ(a.readConfirmation, b.readConfirmation);
        EXPECT_EQ(a.logMode, b.logMode);
        EXPECT_EQ(a.to, b.to);
        EXPECT_EQ(a.toName, b.toName);
        EXPECT_EQ(a.cc, b.cc);
        EXPECT_EQ(a.ccName, b.ccName);
        EXPECT_EQ(a.bcc, b.bcc);
        EXPECT_EQ(a.bccName, b.bccName);
        EXPECT_EQ(a.subject, b.subject);
        EXPECT_EQ(a.priority, b.priority);
        EXPECT_EQ(a.message, b.message);
    }
    // A file that cannot be examined gives 0, which never equals the expected 0600, so a missing
    // file fails the check.
    static mode_t ModeOf(const std::string& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
    }
    testsupport::TempDir dir;
};

TEST_F(MailSettings, SaveThenLoadGivesEveryFieldBackWithThePasswordEncrypted) {
    SendEmailForm saved = Form();
    FillEveryField(saved);
    std::string error;
    ASSERT_TRUE(saved.SaveConfiguration(error)) << error;
    const std::string file = ReadFileBytes(saved.settingsPath);
    EXPECT_EQ(file.find("Lösen"), std::string::npos) << file;
    EXPECT_NE(file.find("smtp_password=enc1:"), std::string::npos) << file;
    // Line breaks and backslashes are escaped so that the message stays on one line; only the last
    // \n here is a real line end.
    EXPECT_NE(file.find("message=Hej!\\n\\nC:\\\\mapp\\\\ny\\n<b>slut</b>\\n\n"), std::string::npos) << file;
    // Only the owner may read or write the settings file, and the same goes for the key file.
    EXPECT_EQ(ModeOf(saved.settingsPath), 0600u);
    EXPECT_EQ(ModeOf(MailKeyFilePath(saved.settingsPath)), 0600u);

    SendEmailForm loaded = Form();
    ASSERT_TRUE(loaded.LoadConfiguration(error)) << error;
    ExpectSameFields(loaded.f, saved.f);

    // Without its key the password cannot be read back: the other fields still are.
    std::filesystem::remove(MailKeyFilePath(saved.settingsPath));
    SendEmailForm noKey = Form();
    // False here does not mean that nothing was loaded: the password is left empty and the rest is
    // filled in.
    EXPECT_FALSE(noKey.LoadConfiguration(error));
    EXPECT_TRUE(noKey.f.password.empty());
    EXPECT_EQ(noKey.f.subject, saved.f.subject);
}

TEST_F(MailSettings, TheKeyringKeepsThePasswordWhenOneAnswers) {
    FakeKeyring keyring;
    SetKeyringBackend(&keyring);
    SendEmailForm saved = Form();
    FillEveryField(saved);
    std::string error;
    ASSERT_TRUE(saved.SaveConfiguration(error)) << error;
    const std::string file = ReadFileBytes(saved.settingsPath);
    // The file holds only a reference, the name of the keyring entry, and no key file is made.
    EXPECT_NE(file.find("smtp_password=keyring:smtp_password\n"), std::string::npos) << file;
    EXPECT_EQ(keyring.store["smtp_password"], saved.f.password);
    EXPECT_FALSE(std::filesystem::exists(MailKeyFilePath(saved.settingsPath)));

    SendEmailForm loaded = Form();
    ASSERT_TRUE(loaded.LoadConfiguration(error)) << error;
    EXPECT_EQ(loaded.f.password, saved.f.password);

    // A keyring that stops answering: the save falls back to the key file.
    keyring.up = false;
    SendEmailForm again = Form();
    EXPECT_FALSE(again.LoadConfiguration(error)) << "the keyring cannot give the password back";
    again.f.password = "nytt";
    // The keyring refuses the write, so the entry in the file changes from the keyring: form to
    // the enc1: form.
    ASSERT_TRUE(again.SaveConfiguration(error)) << error;
    EXPECT_NE(ReadFileBytes(saved.settingsPath).find("smtp_password=enc1:"), std::string::npos);
}

TEST_F(MailSettings, ALegacyFileIsReadAsItStandsAndProtectedOnTheNextSave) {
    SendEmailForm form = Form();
    // Kept beside the program by an earlier installation, written elsewhere:
    // Windows-1252, CRLF, a plain password with a comma, a partial file.
    form.legacySettingsPath = dir.file("program/sendemail.ini");
    std::filesystem::create_directories(dir.file("program"));
    // The bytes F6 and E5 are ö and å in Windows-1252. The value 9 is no index in the list, x is
    // no number, and host is left out, so each of these must leave its field alone.
    WriteFileBytes(form.legacySettingsPath,
                   "[CONFIGURATION]\r\nfrom=kansli@klubben.test\r\nsmtp_password=gammalt,l\xF6sen\r\n"
                   "encrypted=9\r\ntype_log=x\r\n[RECIPIENT]\r\nsubject=V\xE5rm\xF6te, 2024\r\n");
    // Set before loading, so that a load which cleared missing keys would be noticed.
    form.f.host = "kvar.test";
    std::string error;
    ASSERT_TRUE(form.LoadConfiguration(error)) << error;
    EXPECT_EQ(form.f.password, "gammalt,lösen");
    EXPECT_EQ(form.f.subject, "Vårmöte, 2024");
    EXPECT_EQ(form.f.host, "kvar.test") << "a missing key leaves the field";
    EXPECT_EQ(form.f.encrypted, 3) << "an index outside the list leaves the field";
    EXPECT_EQ(form.f.logMode, 1);

    // The save goes to settingsPath, not to the old file, and writes the text as UTF-8 with plain
    // LF line ends.
    ASSERT_TRUE(form.SaveConfiguration(error)) << error;
    const std::string file = ReadFileBytes(form.settingsPath);
    EXPECT_EQ(file.find("gammalt"), std::string::npos) << file;
    EXPECT_NE(file.find("subject=Vårmöte, 2024\n"), std::string::npos) << file;
    SendEmailForm loaded = Form();
    ASSERT_TRUE(loaded.LoadConfiguration(error)) << error;
    EXPECT_EQ(loaded.f.password, "gammalt,lösen");

    // No file at all leaves every field as it was.
    SendEmailForm none;
    none.settingsPath = dir.file("saknas/sendemail.ini");
    none.f.subject = "orört";
    // A missing file counts as success, unlike a password that cannot be read back.
    EXPECT_TRUE(none.LoadConfiguration(error));
    EXPECT_EQ(none.f.subject, "orört");
}

TEST(MailForm, PresetsPortsAndAttachmentLines) {
    SendEmailForm form;
    EXPECT_EQ(form.f.port, "465");
    EXPECT_EQ(form.f.encrypted, 3);
    EXPECT_EQ(form.f.auth, 1);
    // A preset replaces port and encryption together: 465 and 3 become 587 and 0, while the login
    // stays on.
    form.ApplySmtpPreset(7);
    EXPECT_EQ(form.f.port, "587");
    EXPECT_EQ(form.f.encrypted, 0);
    EXPECT_EQ(form.f.auth, 1);
    for (const auto& [text, port] : std::vector<std::pair<std::string, int>>{
             {"25", 25}, {"", 587}, {"abc", 587}, {"25x", 587}, {"2525", 2525}})
        EXPECT_EQ(PortOf(text), port) << text;

    // The second argument chooses the prefix of each line, INLINE= when true and ATTACHMENTS= when
    // false; LoadSettings later turns the prefix into the disposition.
    form.AddFiles({"/a/x.pdf", "/b/y.png"}, false);
    form.AddFiles({"/c/z.png"}, true);
    // With three lines in the list, 5 and -1 are out of range and change nothing. Index 1 then
    // removes /b/y.png, so the first and third lines remain in order.
    form.RemoveAttachment(5);
    form.RemoveAttachment(-1);
    form.RemoveAttachment(1);
    EXPECT_EQ(form.f.attachments, (std::vector<std::string>{"ATTACHMENTS=/a/x.pdf", "INLINE=/c/z.png"}));
    TSendEmail s;
    form.f.readConfirmation = true;
    form.f.from = "a@b.test";
    form.LoadSettings(s, {});
    // The size must be certain before the lines below use index 1.
    ASSERT_EQ(s.message().attachments.size(), 2u);
    EXPECT_EQ(s.message().attachments[1].disposition, TAttachmentDisposition::adInline);
    EXPECT_EQ(s.message().attachments[1].path, "/c/z.png");
    // Asking for a read confirmation sends the receipt to the sender's own address.
    EXPECT_EQ(s.message().receiptTo.address, "a@b.test");
    EXPECT_TRUE(s.message().bodyIsHtml);

    // The date is written day first with two digits each, so 7 March gives 07/03; the last two
    // values of the reading do not appear.
    EXPECT_EQ(MailLogLine({2026, 3, 7, 9, 5, 4, 0, 6}, "S: 250 OK"), "07/03/2026 09:05:04 S: 250 OK");
}

} // namespace
