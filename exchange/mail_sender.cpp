/*
 * Sends a mail over SMTP with libcurl. Chained setters fill msg_ and s_, then Send runs the
 * transfer on the calling thread or SendAsync on worker_; both go through Run under the run_
 * mutex. Run checks the input, builds the message into upload_, picks the TLS mode and hands
 * libcurl the static functions in Hooks, which get the sender back through a user pointer. Apart
 * from Clear, the setters neither wait nor lock, so they belong between sends, after Wait if one
 * was asynchronous.
 */
#include "exchange/mail_sender.h"

#include <curl/curl.h>

#include <cctype>
#include <cstring>

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A host name or address that cannot change what the URL means.
bool HostIsSafe(const std::string& h) {
    // 253 characters is the longest a DNS name can be. Characters such as "/", "@" and ":" are
    // refused because they separate parts of a URL, which also rules out IPv6 literals.
    if (h.empty() || h.size() > 253) return false;
    for (unsigned char c : h)
        if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
    return true;
}

// The address is placed between "<" and ">" in the SMTP envelope, so brackets, blanks and control
// characters are refused; a line break there could begin another command. Bytes above 0x7f pass,
// because c is unsigned.
bool AddressIsSafe(const std::string& a) {
    if (a.find('@') == std::string::npos) return false;
    for (unsigned char c : a)
        if (c <= ' ' || c == '<' || c == '>' || c == 0x7f) return false;
    return true;
}

} // namespace

// At most one of the two flags is set. Port 587 with tls gives STARTTLS, port 465 with tls gives
// implicit TLS, and ssl gives implicit TLS on any port. With neither asked for, auth to a remote
// host still forces STARTTLS, while a loopback host or a send without auth stays unencrypted.
SmtpConnectionPlan PlanSmtpConnection(const std::string& host, int port, bool ssl, bool tls, bool auth) {
    SmtpConnectionPlan p;
    // STARTTLS asked on the implicit-TLS port would wait for a greeting that never comes.
    p.implicitTls = ssl || (tls && port == 465);
    p.startTls = !p.implicitTls && (tls || (auth && !IsLoopbackHost(host)));
    return p;
}

// libcurl takes plain functions with a void pointer; as a nested type these can still reach the
// sender's private members.
struct TSendEmail::Hooks {
    static int Debug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
        auto* self = static_cast<TSendEmail*>(user);
        switch (type) {
        // Protocol lines are passed on in every log mode, because TraceLines also maintains the
        // redactor's state and lastReply_.
        case CURLINFO_HEADER_IN:
            self->TraceLines(true, data, size);
            break;
        case CURLINFO_HEADER_OUT:
            self->TraceLines(false, data, size);
            break;
        case CURLINFO_TEXT:
            if (self->logMode_ == TLogMode::lmAll) {
                std::string t(data, size);
                while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
                // libcurl's own remarks never carry the credentials, but the
                // masking rule holds for them as well.
                if (!self->redactor_.Masking()) self->Log("* " + t);
            }
            break;
        case CURLINFO_DATA_OUT:
            // Of the message itself only the size is logged, not its content.
            if (self->logMode_ == TLogMode::lmAll) self->Log("C: (" + std::to_string(size) + " byte meddelande)");
            break;
        default:
            break;
        }
        return 0;
    }
    // Hands out the next piece of upload_, at most size * n bytes. With 100000 bytes to send and
    // room for 65536, the calls return 65536, 34464 and then 0, which tells libcurl that the
    // message is complete.
    static size_t Read(char* buf, size_t size, size_t n, void* user) {
        auto* self = static_cast<TSendEmail*>(user);
        const size_t room = size * n;
        const size_t left = self->upload_.size() - self->uploaded_;
        const size_t k = left < room ? left : room;
        std::memcpy(buf, self->upload_.data() + self->uploaded_, k);
        self->uploaded_ += k;
        return k;
    }
    static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
        auto* self = static_cast<TSendEmail*>(user);
        if (self->work_) self->work_(static_cast<std::int64_t>(ulnow));
        // Any other value would make libcurl abort the transfer.
        return 0;
    }
};

TSendEmail::TSendEmail() { GlobalInit(); }
// The worker uses this object, and destroying a std::thread that is still joinable ends the
// program.
TSendEmail::~TSendEmail() { Wait(); }

// One sender shared by all callers: settings and recipients from the previous mail remain until
// Clear is called.
TSendEmail& TSendEmail::New() {
    static TSendEmail sender;
    return sender;
}

TSendEmail& TSendEmail::Clear() {
    // A running send reads the fields reset below. The callbacks are reset as well, so OnLog and
    // the OnWork setters must come after Clear.
    Wait();
    msg_ = MailMessage{};
    s_ = Settings{};
    log_ = nullptr;
    logMode_ = TLogMode::lmNone;
    workBegin_ = nullptr;
    work_ = nullptr;
    workEnd_ = nullptr;
    return *this;
}

TSendEmail& TSendEmail::OnLog(LogFn fn, TLogMode mode) {
    log_ = std::move(fn);
    logMode_ = mode;
    return *this;
}
TSendEmail& TSendEmail::OnWorkBegin(WorkBeginFn fn) { return workBegin_ = std::move(fn), *this; }
TSendEmail& TSendEmail::OnWork(WorkFn fn) { return work_ = std::move(fn), *this; }
TSendEmail& TSendEmail::OnWorkEnd(WorkEndFn fn) { return workEnd_ = std::move(fn), *this; }

TSendEmail& TSendEmail::From(const std::string& a, const std::string& n) { return msg_.from = {a, n}, *this; }
// An empty address is skipped, here and for CC and BCC, so optional fields can be passed straight
// in. From does not skip; an empty sender fails in Run.
TSendEmail& TSendEmail::AddTo(const std::string& a, const std::string& n) {
    if (!a.empty()) msg_.to.push_back({a, n});
    return *this;
}
TSendEmail& TSendEmail::AddCC(const std::string& a, const std::string& n) {
    if (!a.empty()) msg_.cc.push_back({a, n});
    return *this;
}
TSendEmail& TSendEmail::AddBCC(const std::string& a, const std::string& n) {
    if (!a.empty()) msg_.bcc.push_back({a, n});
    return *this;
}
TSendEmail& TSendEmail::AddReceiptRecipient(const std::string& a, const std::string& n) {
    return msg_.receiptTo = {a, n}, *this;
}
TSendEmail& TSendEmail::Priority(int p) { return msg_.priority = p, *this; }
TSendEmail& TSendEmail::Subject(const std::string& t) { return msg_.subject = t, *this; }
TSendEmail& TSendEmail::Message(const std::string& t, bool html) {
    msg_.body = t;
    msg_.bodyIsHtml = html;
    return *this;
}
TSendEmail& TSendEmail::AddAttachment(const std::string& p, TAttachmentDisposition d) {
    msg_.attachments.push_back({p, d});
    return *this;
}
TSendEmail& TSendEmail::Host(const std::string& h) { return s_.host = h, *this; }
TSendEmail& TSendEmail::Port(int p) { return s_.port = p, *this; }
TSendEmail& TSendEmail::Auth(bool on) { return s_.auth = on, *this; }
TSendEmail& TSendEmail::UserName(const std::string& u) { return s_.user = u, *this; }
TSendEmail& TSendEmail::Password(const std::string& p) { return s_.password = p, *this; }
TSendEmail& TSendEmail::SSL(bool on) { return s_.ssl = on, *this; }
TSendEmail& TSendEmail::TLS(bool on) { return s_.tls = on, *this; }
TSendEmail& TSendEmail::CAFile(const std::string& p) { return s_.caFile = p, *this; }
TSendEmail& TSendEmail::Timeouts(int c, int i) {
    s_.connectTimeout = c;
    s_.idleTimeout = i;
    return *this;
}

void TSendEmail::Log(const std::string& line) const {
    if (log_) log_(line);
}

// Progress and error remarks of this class, shown in lmComponent and lmAll; lmLib gets only the
// protocol lines from TraceLines.
void TSendEmail::Component(const std::string& line) const {
    if (logMode_ == TLogMode::lmComponent || logMode_ == TLogMode::lmAll) Log(line);
}

// libcurl may deliver part of a line or several at once, so each direction has its own buffer and
// only finished lines are handled. "250 O" followed by "K\r\n" becomes the single line "250 OK";
// an unfinished rest waits for the next call.
void TSendEmail::TraceLines(bool fromServer, const char* data, std::size_t size) {
    std::string& pending = fromServer ? pendingIn_ : pendingOut_;
    pending.append(data, size);
    std::size_t nl;
    while ((nl = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Every line goes through the redactor, logged or not, so its state
        // follows the exchange.
        const std::string shown = fromServer ? redactor_.ServerLine(line) : redactor_.ClientLine(line);
        // Kept unmasked, so it must pass the redactor before it is shown, as Run does when it
        // reports an error.
        if (fromServer && !line.empty()) lastReply_ = line;
        if (logMode_ == TLogMode::lmLib || logMode_ == TLogMode::lmAll) Log((fromServer ? "S: " : "C: ") + shown);
    }
}

bool TSendEmail::Send(bool disconnect, std::string& error) {
    (void)disconnect;  // every send has a connection of its own
    Wait();
    std::lock_guard<std::mutex> lock(run_);
    return Run(error);
}

void TSendEmail::SendAsync(DoneFn done, bool disconnect) {
    (void)disconnect;
    // Blocks until an earlier asynchronous send has finished: assigning to a std::thread that is
    // still joinable would end the program.
    Wait();
    busy_ = true;
    worker_ = std::thread([this, done = std::move(done)] {
        std::string error;
        bool ok;
        {
            std::lock_guard<std::mutex> lock(run_);
            ok = Run(error);
        }
        // The first argument is true on failure. The callback runs on the worker thread with run_
        // already released, and busy_ stays true until it returns.
        if (done) done(!ok, error);
        busy_ = false;
    });
}

void TSendEmail::Wait() {
    // A thread cannot join itself, so a call from a callback on the worker returns without
    // waiting.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

bool TSendEmail::Run(std::string& error) {
    error.clear();
    // Trace state belongs to one connection; leftovers would join onto the first line of this one
    // or show an old reply in a new error.
    redactor_.Reset();
    lastReply_.clear();
    pendingIn_.clear();
    pendingOut_.clear();
    // Sets the error, logs it and yields false, so that each check can end with "return
    // fail(...)".
    auto fail = [&](const std::string& text) {
        error = text;
        Component("Fel: " + text);
        return false;
    };

    if (!HostIsSafe(s_.host)) return fail("Ogiltig SMTP-server: \"" + s_.host + "\"");
    if (s_.port <= 0 || s_.port > 65535) return fail("Ogiltig port: " + std::to_string(s_.port));
    if (!AddressIsSafe(msg_.from.address)) return fail("Ogiltig avsändaradress: \"" + msg_.from.address + "\"");
    std::vector<std::string> rcpts;
    // All three lists end up in one envelope list. A single bad address stops the whole send
    // before anything is connected.
    for (const auto* list : {&msg_.to, &msg_.cc, &msg_.bcc})
        for (const MailAddress& a : *list) {
            if (!AddressIsSafe(a.address)) return fail("Ogiltig mottagaradress: \"" + a.address + "\"");
            rcpts.push_back("<" + a.address + ">");
        }
    if (rcpts.empty()) return fail("Ingen mottagare angiven");

    std::string buildError;
    if (!BuildMime(msg_, NewMimeStamp(msg_.from.address), upload_, buildError)) return fail(buildError);
    // Read continues from this offset, so it must go back to zero with every newly built message.
    uploaded_ = 0;

    const SmtpConnectionPlan plan = PlanSmtpConnection(s_.host, s_.port, s_.ssl, s_.tls, s_.auth);
    const bool implicitTls = plan.implicitTls, startTls = plan.startTls;
    const std::string url =
        std::string(implicitTls ? "smtps://" : "smtp://") + s_.host + ":" + std::to_string(s_.port);
    Component("Ansluter till " + s_.host + ":" + std::to_string(s_.port) +
              (implicitTls ? " (SSL/TLS)" : startTls ? " (STARTTLS)" : " (okrypterat)"));

    CURL* c = curl_easy_init();
    if (!c) return fail("Kan inte starta e-postöverföringen");
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_slist* rcptList = nullptr;
    // curl_slist_append copies the text, but libcurl does not copy the list, which must live until
    // the transfer is over.
    for (const std::string& r : rcpts) rcptList = curl_slist_append(rcptList, r.c_str());
    const std::string mailFrom = "<" + msg_.from.address + ">";

    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // The handle will speak nothing but SMTP, whatever the URL says.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl from using signals for its timeouts, which do not work well with threads such
    // as the one in SendAsync.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, mailFrom.c_str());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcptList);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &Hooks::Read);
    curl_easy_setopt(c, CURLOPT_READDATA, this);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload_.size()));
    // Despite its name, 0 is what turns the progress callback on.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Hooks::Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    // Without verbose mode the debug callback is not called. It is on even when nothing is logged,
    // because error texts need lastReply_.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &Hooks::Debug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(s_.connectTimeout));
    // Two guards share idleTimeout: one for a server that does not answer a command, one for a
    // transfer that stays below 1 byte per second that long. There is no limit on the total time,
    // so a large attachment on a slow line can finish.
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(s_.idleTimeout));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(s_.idleTimeout));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate carries the host's name; a valid certificate for another host
    // fails.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s_.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, s_.caFile.c_str());
    // CURLUSESSL_ALL makes the send fail when the server offers no STARTTLS, instead of going on
    // unencrypted with the login.
    if (startTls) curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (s_.auth) {
        curl_easy_setopt(c, CURLOPT_USERNAME, s_.user.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, s_.password.c_str());
    }

    if (workBegin_) workBegin_(static_cast<std::int64_t>(upload_.size()));
    const CURLcode rc = curl_easy_perform(c);
    // Called after failure too, so every workBegin_ is paired with an end.
    if (workEnd_) workEnd_();
    curl_slist_free_all(rcptList);
    curl_easy_cleanup(c);
    // The message may hold what the user wants kept private; it is not kept.
    upload_.assign(upload_.size(), '\0');
    upload_.clear();

    if (rc != CURLE_OK) {
        // errbuf holds the detailed reason when libcurl gave one, otherwise the general text for
        // the code is used. The server's last line, such as "550 No such user", is added only if
        // the text does not already contain it.
        std::string text = *errbuf ? errbuf : curl_easy_strerror(rc);
        if (!lastReply_.empty() && text.find(lastReply_) == std::string::npos)
            text += " (servern svarade: " + redactor_.ServerLine(lastReply_) + ")";
        return fail(text);
    }
    // The count covers to, cc and bcc together, with an address given twice counted twice.
    Component("Meddelandet skickat till " + std::to_string(rcpts.size()) + " mottagare");
    return true;
}
