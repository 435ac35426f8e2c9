/*
 * Keeps the e-mail dialog's values in f and moves them between the provider presets, the settings
 * file and the sender object. The constructor fills f from preset 0, LoadConfiguration overlays
 * what the settings file holds, and SaveConfiguration writes f back with the password protected.
 * LoadSettings carries f over into a sender. MailPickedMembers runs the whole chain for members:
 * the pick, LoadSettings, AddPickedMembers reading the shared MedlPick, then one Send.
 * LoadSettings begins by clearing the sender, so recipients have to be added after it.
 */
#include "exchange/mail_form.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "base/codepage.h"
#include "base/config.h"
#include "club/club_data.h"
#include "exchange/mail_ini.h"
#include "exchange/mail_mime.h"
#include "exchange/mail_secret.h"
#include "registers/pick_lists.h"

// The last number is an index into EncryptionItems and lands in f.encrypted: 3 makes LoadSettings
// switch on both SSL and TLS, 2 gives TLS alone, 0 neither. A row's position is the index
// ApplySmtpPreset takes.
const SmtpPreset SmtpPresets[SmtpPresetCount] = {
    {"Gmail", "smtp.gmail.com", 465, 3},
    {"Outlook/Office 365", "smtp.office365.com", 587, 2},
    {"Hotmail", "smtp-mail.outlook.com", 587, 2},
    {"Yahoo", "smtp.mail.yahoo.com", 587, 2},
    {"SendGrid", "smtp.sendgrid.net", 465, 2},
    {"LocalWeb", "email-ssl.com.br", 465, 2},
    {"SparkPost", "smtp.sparkpostmail.com", 587, 2},
    {"Elastic Email", "smtp.elasticemail.com", 587, 0},
    {"Mail", "smtp.mail.com", 465, 2},
};
// In this list and the three after it the position is what the settings file stores, so reordering
// items would change the meaning of files already saved. The array sizes must match the counts
// given to ReadIndex.
const char* const EncryptionItems[4] = {"None", "SSL", "TSL", "SSL/TLS"};
const char* const AuthItems[2] = {"No", "Yes"};
const char* const LogModeItems[4] = {"tComponent", "tLib", "tAll", "None"};
const char* const PriorityItems[5] = {"mpHighest", "mpHigh", "mpNormal", "mpLow", "mpLowest"};

namespace {

constexpr const char* Conf = "CONFIGURATION";
constexpr const char* Rcpt = "RECIPIENT";
constexpr const char* KeyringKey = "smtp_password";

// Leading blanks are skipped and text after the digits is ignored, so " 12x" gives 12. Without a
// number at the front, or with one too large for int, it returns false and leaves v alone.
bool ToInt(const std::string& s, int& v) {
    const char* b = s.data();
    while (b < s.data() + s.size() && *b == ' ') ++b;
    int x = 0;
    const auto r = std::from_chars(b, s.data() + s.size(), x);
    if (r.ec != std::errc() || r.ptr == b) return false;
    v = x;
    return true;
}

// Takes a list index from the file only when it lies in 0..count-1. With count 4, a stored "4" or
// "abc" leaves the field at its earlier value, so an edited file cannot select an item that does
// not exist.
void ReadIndex(const MailIni& ini, const char* sec, const char* key, int count, int& field) {
    std::string v;
    int x = 0;
    if (ini.Get(sec, key, v) && ToInt(v, x) && x >= 0 && x < count) field = x;
}

} // namespace

// Stricter than ToInt, since the number must fill the whole text: "465" gives 465, but "465 ", "
// 465" and an empty text give 587.
int PortOf(std::string_view text) {
    int p = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), p);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty()) return 587;
    return p;
}

std::string MailLogLine(const ClockReading& n, std::string_view text, char ds, char ts) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d%c%02d%c%04d %02d%c%02d%c%02d ", n.day, ds, n.month, ds, n.year, n.hour, ts,
                  n.minute, ts, n.second);
    return buf + std::string(text);
}

std::string MailSettingsPath() {
    return ConfigHomeFolder() + "/" + AnsiToUtf8(CompanyFolderName.view()) + "/sendemail.ini";
}

// The key file lies beside the settings file it belongs to, so a settings file in another folder
// has a key of its own there.
std::string MailKeyFilePath(const std::string& settingsPath) {
    return (std::filesystem::path(settingsPath).parent_path() / "sendemail.key").string();
}

SendEmailForm::SendEmailForm() { ApplySmtpPreset(0); }

// User name and password stay as they are, while authentication is switched on for every preset.
// An index outside the table changes nothing.
void SendEmailForm::ApplySmtpPreset(int index) {
    if (index < 0 || index >= SmtpPresetCount) return;
    const SmtpPreset& p = SmtpPresets[index];
    f.preset = index;
    f.host = p.host;
    f.port = std::to_string(p.port);
    f.encrypted = p.encryption;
    f.auth = 1;
}

// Each key found overwrites its field and each key missing leaves it, so values from the preset
// survive a partial file. The preset index and the attachments are not part of the file.
bool SendEmailForm::LoadConfiguration(std::string& error) {
    std::string path = Path();
    if (!std::filesystem::exists(path)) path = legacySettingsPath;
    if (path.empty() || !std::filesystem::exists(path)) return true;
    MailIni ini;
    if (!ini.Load(path)) {
        error = "Kan inte läsa " + path;
        return false;
    }
    auto text = [&](const char* sec, const char* key, std::string& field) {
        std::string v;
        if (ini.Get(sec, key, v)) field = v;
    };
    text(Conf, "from", f.from);
    text(Conf, "from_name", f.fromName);
    ReadIndex(ini, Conf, "encrypted", 4, f.encrypted);
    text(Conf, "smtp_host", f.host);
    text(Conf, "smtp_port", f.port);
    ReadIndex(ini, Conf, "smtp_auth", 2, f.auth);
    text(Conf, "smtp_user", f.user);
    std::string v;
    bool ok = true;
    if (ini.Get(Conf, "smtp_password", v)) {
        std::string pw;
        // path is the file actually read, which may be the legacy one, so its key is looked for
        // beside that file. A failure is only remembered in ok: the remaining keys are still read,
        // and f.password keeps its old value.
        ok = UnprotectPassword(v, MailKeyFilePath(path), pw, error);
        if (ok) f.password = pw;
    }
    int b = 0;
    if (ini.Get(Conf, "read_confirmation", v) && ToInt(v, b)) f.readConfirmation = b != 0;
    ReadIndex(ini, Conf, "type_log", 4, f.logMode);
    text(Rcpt, "to", f.to);
    text(Rcpt, "to_name", f.toName);
    text(Rcpt, "cc", f.cc);
    text(Rcpt, "cc_name", f.ccName);
    text(Rcpt, "bcc", f.bcc);
    text(Rcpt, "bcc_name", f.bccName);
    text(Rcpt, "subject", f.subject);
    ReadIndex(ini, Rcpt, "priority", 5, f.priority);
    if (ini.Get(Rcpt, "message", v)) f.message = UnescapeIniText(v);
    return ok;
}

bool SendEmailForm::SaveConfiguration(std::string& error) {
    const std::string path = Path();
    // The folder comes first because both the settings file and the password's key file have their
    // place in it.
    if (!MakePrivateFolder(std::filesystem::path(path).parent_path().string())) {
        error = "Kan inte skapa mappen för " + path;
        return false;
    }
    std::string protectedPw;
    // Done before anything is written to the settings file, so a password that cannot be protected
    // leaves the stored settings as they were.
    if (!ProtectPassword(f.password, KeyringKey, MailKeyFilePath(path), protectedPw, error)) return false;
    MailIni ini;
    // The result is not needed: when there is no file yet, the list is empty and the Set calls
    // below build it up.
    ini.Load(path);  // keys of others are kept
    ini.Set(Conf, "from", f.from);
    ini.Set(Conf, "from_name", f.fromName);
    ini.Set(Conf, "encrypted", std::to_string(f.encrypted));
    ini.Set(Conf, "smtp_host", f.host);
    ini.Set(Conf, "smtp_port", f.port);
    ini.Set(Conf, "smtp_auth", std::to_string(f.auth));
    ini.Set(Conf, "smtp_user", f.user);
    ini.Set(Conf, "smtp_password", protectedPw);
    ini.Set(Conf, "read_confirmation", f.readConfirmation ? "1" : "0");
    ini.Set(Conf, "type_log", std::to_string(f.logMode));
    ini.Set(Rcpt, "to", f.to);
    ini.Set(Rcpt, "to_name", f.toName);
    ini.Set(Rcpt, "cc", f.cc);
    ini.Set(Rcpt, "cc_name", f.ccName);
    ini.Set(Rcpt, "bcc", f.bcc);
    ini.Set(Rcpt, "bcc_name", f.bccName);
    ini.Set(Rcpt, "subject", f.subject);
    ini.Set(Rcpt, "priority", std::to_string(f.priority));
    ini.Set(Rcpt, "message", EscapeIniText(f.message));
    return ini.Save(path, error);
}

void SendEmailForm::AddFiles(const std::vector<std::string>& paths, bool isInline) {
    for (const std::string& p : paths) f.attachments.push_back((isInline ? "INLINE=" : "ATTACHMENTS=") + p);
}

void SendEmailForm::RemoveAttachment(int index) {
    if (index < 0 || index >= static_cast<int>(f.attachments.size())) return;
    f.attachments.erase(f.attachments.begin() + index);
}

void SendEmailForm::LoadSettings(TSendEmail& s, const Sinks& k) const {
    static const TLogMode modes[4] = {TLogMode::lmComponent, TLogMode::lmLib, TLogMode::lmAll, TLogMode::lmNone};
    s.Clear();
    // An index outside the list falls back to 1, lmLib, which is also the default of the field.
    s.OnLog(k.log, modes[f.logMode >= 0 && f.logMode < 4 ? f.logMode : 1]);
    s.OnWorkBegin(k.begin).OnWork(k.work).OnWorkEnd(k.end);
    s.From(f.from, f.fromName).AddTo(f.to, f.toName).AddCC(f.cc, f.ccName).AddBCC(f.bcc, f.bccName);
    s.Priority(f.priority).Subject(f.subject).Message(f.message, true);
    if (f.readConfirmation) s.AddReceiptRecipient(f.from, f.fromName);
    for (const std::string& line : f.attachments) {
        // The split is at the first "=", which ends the kind, so a path may itself hold "=":
        // "INLINE=/a=b.png" gives the path "/a=b.png".
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string kind = line.substr(0, eq);
        s.AddAttachment(line.substr(eq + 1),
                        kind == "INLINE" ? TAttachmentDisposition::adInline : TAttachmentDisposition::adAttachment);
    }
    s.Host(f.host).Port(PortOf(f.port)).Auth(f.auth == 1).UserName(f.user).Password(f.password);
    // The two flags are set apart from one list index: 1 gives SSL, 2 TLS, 3 both and 0 neither.
    s.SSL(f.encrypted == 1 || f.encrypted == 3).TLS(f.encrypted == 2 || f.encrypted == 3);
    s.CAFile(caFile).Timeouts(connectTimeout, idleTimeout);
}

// Needs the pick that MailPickedMembers leaves in MedlPick; without one it returns 0. Members
// without a usable address are logged and not counted.
int AddPickedMembers(ClubData& club, TSendEmail& s, const std::function<void(const std::string&)>& log) {
    int added = 0;
    if (!MedlPick) return 0;
    // A negative result ends the picked rows. The member is read from club.CurMedl after the call,
    // so GetPickData has to come first in each round.
    for (int i = 0; MedlPick->GetPickData(i) >= 0; ++i) {
        const MedlRec& m = *club.CurMedl;
        std::string name = m.firstname.str() + " " + m.lastname.str();
        // Cut while the name is still Windows-1252, where one byte is one character; after the
        // conversion to UTF-8 a cut could fall inside a character.
        if (name.size() > 45) name.resize(45);
        name = AnsiToUtf8(name);
        const std::string address = MailAddressIn(AnsiToUtf8(m.emailadr.str()));
        if (address.empty()) {
            if (log) log("Ingen e-postadress: " + name + " (" + AnsiToUtf8(m.emailadr.str()) + ")");
            continue;
        }
        s.AddBCC(address, name);
        ++added;
    }
    return added;
}

MemberMailing MailPickedMembers(WindowHandle owner, ClubData& club, const SendEmailForm& form, TSendEmail& s,
                                const SendEmailForm::Sinks& sinks, std::string& error,
                                const std::function<void()>& confirmed) {
    // Drops the shared pick on every way out of the function, including a cancelled pick and a
    // failed send.
    struct Free {
        ~Free() { MedlPick.reset(); }
    } freePick;
    MedlPick = std::make_unique<TMedlPick>(club);
    MedlPick->InitM(owner, Ansi("Emaila medlem(mar)"), true, true, true, false, true, true, false);
    if (!MedlPick->OkExec()) return MemberMailing::Cancelled;
    if (confirmed) confirmed();
    form.LoadSettings(s, sinks);
    // The sender heads To, so the members, all blind recipients, see only it.
    bool senderInTo = false;
    // Compares the addresses exactly, so a sender already entered in the To field is not listed
    // twice.
    for (const MailAddress& a : s.message().to) senderInTo = senderInTo || a.address == form.f.from;
    if (!senderInTo) s.AddTo(form.f.from, form.f.fromName);
    // Counts picked members only: recipients typed into the form do not make up for a pick without
    // addresses, and nothing is sent then.
    if (AddPickedMembers(club, s, sinks.log) == 0) {
        error = "Ingen av de valda medlemmarna har en e-postadress";
        return MemberMailing::Failed;
    }
    return s.Send(true, error) ? MemberMailing::Sent : MemberMailing::Failed;
}
