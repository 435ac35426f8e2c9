#pragma once
// The SMTP sender, on libcurl with OpenSSL. One process-wide object whose
// setters chain; every send rebuilds its message from what was set since the
// last Clear. Errors come back as status and text, never as exceptions.
//
// TLS: SSL means TLS from the connect on (smtps), TLS alone means STARTTLS,
// except on port 465 where only implicit TLS works. Certificates are always
// checked. A login is never sent over a connection without TLS, except to a
// loopback server: a login over an unencrypted setting requires STARTTLS.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "exchange/mail_mime.h"
#include "exchange/mail_trace.h"

// How a send connects: TLS from the connect on, or STARTTLS required.
struct SmtpConnectionPlan {
    bool implicitTls = false;
    bool startTls = false;
};
SmtpConnectionPlan PlanSmtpConnection(const std::string& host, int port, bool ssl, bool tls, bool auth);

enum class TLogMode { lmComponent, lmLib, lmAll, lmNone };

class TSendEmail {
public:
    using LogFn = std::function<void(const std::string&)>;
    using WorkBeginFn = std::function<void(std::int64_t total)>;
    using WorkFn = std::function<void(std::int64_t done)>;
    using WorkEndFn = std::function<void()>;
    using DoneFn = std::function<void(bool error, const std::string& text)>;

    TSendEmail();
    ~TSendEmail();  // waits for a running send
    TSendEmail(const TSendEmail&) = delete;
    TSendEmail& operator=(const TSendEmail&) = delete;

    // The one sender of the process.
    static TSendEmail& New();

    // Forgets recipients, texts, attachments, callbacks and server settings.
    // Waits for a running send first: the worker reads them.
    TSendEmail& Clear();
    TSendEmail& OnLog(LogFn fn, TLogMode mode);
    TSendEmail& OnWorkBegin(WorkBeginFn fn);
    TSendEmail& OnWork(WorkFn fn);
    TSendEmail& OnWorkEnd(WorkEndFn fn);

    TSendEmail& From(const std::string& address, const std::string& name = {});
    // Empty addresses are ignored, so an empty field adds nobody.
    TSendEmail& AddTo(const std::string& address, const std::string& name = {});
    TSendEmail& AddCC(const std::string& address, const std::string& name = {});
    TSendEmail& AddBCC(const std::string& address, const std::string& name = {});
    TSendEmail& AddReceiptRecipient(const std::string& address, const std::string& name = {});
    TSendEmail& Priority(int p);
    TSendEmail& Subject(const std::string& text);
    TSendEmail& Message(const std::string& text, bool isBodyHtml);
    TSendEmail& AddAttachment(const std::string& path, TAttachmentDisposition d);

    TSendEmail& Host(const std::string& host);
    TSendEmail& Port(int port);
    TSendEmail& Auth(bool on);
    TSendEmail& UserName(const std::string& user);
    TSendEmail& Password(const std::string& password);
    TSendEmail& SSL(bool on);
    TSendEmail& TLS(bool on);
    // Certificates to trust besides the system's (a club's own server); empty: the system's only.
    TSendEmail& CAFile(const std::string& path);
    // Seconds to connect, and of silence before a send is given up.
    TSendEmail& Timeouts(int connectSeconds, int idleSeconds);

    // Sends on the calling thread. False with the readable reason in error.
    bool Send(bool disconnect, std::string& error);
    // Sends on a worker thread (one send at a time: waits for a running one
    // first); done is called on the worker with the outcome.
    void SendAsync(DoneFn done, bool disconnect);
    bool Busy() const { return busy_; }
    // Waits until a running asynchronous send has ended.
    void Wait();

    const MailMessage& message() const { return msg_; }

    // The program's end waits here for a running send.
    static void WaitForAll() { New().Wait(); }

private:
    struct Settings {
        std::string host, user, password, caFile;
        int port = 587;
        bool auth = false, ssl = false, tls = false;
        int connectTimeout = 30, idleTimeout = 120;
    };
    bool Run(std::string& error);
    void Log(const std::string& line) const;
    void Component(const std::string& line) const;
    void TraceLines(bool fromServer, const char* data, std::size_t size);
    struct Hooks;  // the libcurl callbacks

    MailMessage msg_;
    Settings s_;
    LogFn log_;
    TLogMode logMode_ = TLogMode::lmNone;
    WorkBeginFn workBegin_;
    WorkFn work_;
    WorkEndFn workEnd_;

    std::thread worker_;
    std::atomic<bool> busy_{false};
    std::mutex run_;  // one transfer at a time
    std::string lastReply_;
    std::string pendingIn_, pendingOut_;
    TraceRedactor redactor_;
    std::string upload_;
    std::size_t uploaded_ = 0;
};
