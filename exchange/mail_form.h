#pragma once
// The e-mail dialog's state and rules without any window: the fields of its
// three tabs (UTF-8 texts), the provider presets, Load and Save of the
// settings file, the attachment list, building the message in the sender,
// and mailing picked members.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/window_base.h"
#include "exchange/mail_sender.h"

class ClubData;

struct SmtpPreset {
    const char* caption;
    const char* host;
    int port;
    int encryption;  // index of the encryption list
};
constexpr int SmtpPresetCount = 9;
extern const SmtpPreset SmtpPresets[SmtpPresetCount];

// The lists' items, in their index order.
extern const char* const EncryptionItems[4];  // "None", "SSL", "TSL", "SSL/TLS"
extern const char* const AuthItems[2];
extern const char* const LogModeItems[4];
extern const char* const PriorityItems[5];

struct SendEmailFields {
    // Configuration
    std::string from, fromName;
    int encrypted = 0;
    std::string host, port;
    int auth = 0;
    std::string user, password;
    bool readConfirmation = false;
    int logMode = 1;  // "tLib"
    int preset = 0;
    // Recipient
    std::string to, toName, cc, ccName, bcc, bccName, subject;
    int priority = 2;  // "mpNormal"
    std::vector<std::string> attachments;  // "ATTACHMENTS=path" or "INLINE=path"
    std::string message = "Plain Text\n\n<h1>Text with HTML</h1>\n\ntstrings\n";
};

// The port as a number; 587 when the text is not one.
int PortOf(std::string_view text);
// A log line: "dd/mm/yyyy hh:mm:ss " and the text as received.
std::string MailLogLine(const ClockReading& now, std::string_view text, char dateSep = '/', char timeSep = ':');
// The settings file and the password's key file in the user's configuration folder.
std::string MailSettingsPath();
std::string MailKeyFilePath(const std::string& settingsPath);

class SendEmailForm {
public:
    SendEmailForm();  // the first preset

    void ApplySmtpPreset(int index);
    // A missing file or key leaves the fields as they were. False with the
    // reason when the file is there but cannot be read, or the password
    // cannot be given back (the other fields are still taken).
    bool LoadConfiguration(std::string& error);
    bool SaveConfiguration(std::string& error);
    void AddFiles(const std::vector<std::string>& paths, bool isInline);
    void RemoveAttachment(int index);  // nothing outside the list

    // Builds the message in the sender (Clear first). Log lines and
    // progress go to the callbacks, on the thread that sends.
    struct Sinks {
        std::function<void(const std::string&)> log;  // the text as received
        TSendEmail::WorkBeginFn begin;
        TSendEmail::WorkFn work;
        TSendEmail::WorkEndFn end;
    };
    void LoadSettings(TSendEmail& s, const Sinks& sinks) const;

    SendEmailFields f;
    std::string settingsPath;  // empty: MailSettingsPath()
    // Read when the settings file is not there yet: a file kept beside the
    // program by an earlier installation. Saving always writes settingsPath.
    std::string legacySettingsPath;
    std::string caFile;        // extra trusted certificates; empty: the system's
    int connectTimeout = 30, idleTimeout = 120;

private:
    std::string Path() const { return settingsPath.empty() ? MailSettingsPath() : settingsPath; }
};

// The mailing to picked members: the pick "Emaila medlem(mar)" (e-mail
// only, several, sorted, filtered), then one message built from the form
// whose To holds the sender, with every picked member's address as a blind
// recipient (so members never see each other's addresses), sent once.
// Members whose field holds no address are named in the log.
enum class MemberMailing { Cancelled, Sent, Failed };
// confirmed is called once the user has confirmed the pick, before the send.
MemberMailing MailPickedMembers(WindowHandle owner, ClubData& club, const SendEmailForm& form, TSendEmail& s,
                                const SendEmailForm::Sinks& sinks, std::string& error,
                                const std::function<void()>& confirmed = {});
// The members of the current pick added to the sender; the number added.
int AddPickedMembers(ClubData& club, TSendEmail& s, const std::function<void(const std::string&)>& log);
