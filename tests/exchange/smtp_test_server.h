/*
 * Runs a real mail server as a child process and lets a test read back what it accepted. Start
 * puts the script, a certificate and a JSON configuration in a temporary folder, forks Python and
 * waits for the port. The two processes talk through files in that folder: the configuration goes
 * in, and the ready file, the log and the messages come out. Call Start first, connect to port(),
 * and read Messages() once the client has its reply to the data. Stop, which the destructor also
 * calls, ends and reaps the child.
 */
#pragma once
// A local SMTP server for the mail tests: aiosmtpd under /usr/bin/python3 on
// 127.0.0.1 and a free port, in plain, STARTTLS or implicit-TLS mode, with a
// self-signed certificate made here by openssl. Every delivered message is
// kept as msgN.eml (the data) and msgN.env (MAIL FROM, then each RCPT TO).
// The server ends by itself after its lifetime, and when the object goes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

namespace smtptest {

// Port 0 lets the system choose, and the number is written to a .tmp file and then renamed, so the
// waiting parent never reads half a number. Each message's .eml is written before its .env, and
// both before the 250 reply.
inline const char* ServerScript = R"PY(
import asyncio, json, os, ssl, sys
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

cfg = json.load(open(sys.argv[1], encoding='utf-8'))

class Handler:
    def __init__(self):
        self.n = 0
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in cfg['refuse']:
            return '550 5.1.1 Mailbox unavailable'
        envelope.rcpt_tos.append(address)
        return '250 OK'
    async def handle_DATA(self, server, session, envelope):
        self.n += 1
        base = os.path.join(cfg['out'], 'msg%d' % self.n)
        with open(base + '.eml', 'wb') as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + '.env', 'w') as f:
            f.write(envelope.mail_from + '\n' + ''.join(r + '\n' for r in envelope.rcpt_tos))
        return '250 Message accepted'

def authenticator(server, session, envelope, mechanism, data):
    ok = (isinstance(data, LoginPassword) and data.login.decode() == cfg['user']
          and data.password.decode() == cfg['password'])
    return AuthResult(success=ok, handled=False)

async def main():
    loop = asyncio.get_running_loop()
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cfg['cert'], cfg['key'])
    handler = Handler()
    kw = dict(hostname='smtp.test', authenticator=authenticator, auth_require_tls=False,
              auth_exclude_mechanism=cfg['exclude'])
    if cfg['mode'] == 'starttls':
        kw.update(tls_context=ctx, require_starttls=True, auth_require_tls=True)
    srv = await loop.create_server(lambda: SMTP(handler, **kw), '127.0.0.1', 0,
                                   ssl=ctx if cfg['mode'] == 'tls' else None)
    port = srv.sockets[0].getsockname()[1]
    with open(cfg['ready'] + '.tmp', 'w') as f:
        f.write(str(port))
    os.rename(cfg['ready'] + '.tmp', cfg['ready'])
    await asyncio.sleep(cfg['lifetime'])

asyncio.run(main())
)PY";

// StartTls refuses mail and AUTH until the client has upgraded the connection, while Tls encrypts
// from the first byte.
enum class Mode { Plain, StartTls, Tls };

// The texts are put into the JSON as they stand, so they must hold no double quote, backslash or
// control character. They must be UTF-8, since the script decodes both the file and the login that
// way.
struct Options {
    Mode mode = Mode::Plain;
    std::string user = "klubb", password = "hemligt-Lösen1";
    std::vector<std::string> refuse;   // recipients answered with 550
    std::vector<std::string> exclude;  // AUTH mechanisms not offered
    // Counted from when the server listens; it bounds the child's life if the test process dies
    // before Stop.
    int lifetimeSeconds = 60;
};

// rcpts holds just the accepted recipients, in the order given: one answered with 550 is never
// added to the envelope.
struct Delivered {
    std::string data;
    std::string mailFrom;
    std::vector<std::string> rcpts;
};

class Server {
public:
    explicit Server(Mode mode, std::vector<std::string> refuse = {}, std::vector<std::string> exclude = {}) {
        o_.mode = mode;
        o_.refuse = std::move(refuse);
        o_.exclude = std::move(exclude);
    }
    // The body runs before the members are destroyed, so the child is gone before its folder
    // object is. Copying is barred because two objects would own one process.
    ~Server() { Stop(); }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // False (with a test failure) when the server did not come up in time.
    bool Start() {
        const std::string d = dir_.str();
        // The script does not create this folder itself.
        std::filesystem::create_directory(dir_.file("out"));
        std::ofstream(dir_.file("server.py")) << ServerScript;
        const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
                                " -addext subjectAltName=IP:127.0.0.1 -keyout '" + d + "/key.pem' -out '" + d +
                                "/cert.pem' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) {
            ADD_FAILURE() << "openssl could not make the certificate";
            return false;
        }
        std::ostringstream cfg;
        // A JSON array of strings: a and b give ["a","b"], and no items give [].
        auto list = [](const std::vector<std::string>& v) {
            std::string s = "[";
            for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ",\"" : "\"") + v[i] + "\"";
            return s + "]";
        };
        const char* mode = o_.mode == Mode::Plain ? "plain" : o_.mode == Mode::StartTls ? "starttls" : "tls";
        cfg << "{\"mode\":\"" << mode << "\",\"cert\":\"" << d << "/cert.pem\",\"key\":\"" << d
            << "/key.pem\",\"out\":\"" << d << "/out\",\"ready\":\"" << d << "/ready\",\"user\":\"" << o_.user
            << "\",\"password\":\"" << o_.password << "\",\"refuse\":" << list(o_.refuse)
            << ",\"exclude\":" << list(o_.exclude) << ",\"lifetime\":" << o_.lifetimeSeconds << "}";
        std::ofstream(dir_.file("cfg.json")) << cfg.str();

        // The paths are built before the fork, so the child has only system calls left to make
        // before Python replaces it.
        const std::string log = dir_.file("server.log");
        const std::string script = dir_.file("server.py"), conf = dir_.file("cfg.json");
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            ::execl("/usr/bin/python3", "python3", script.c_str(), conf.c_str(), static_cast<char*>(nullptr));
            // Reached only when Python could not be run. _exit skips the exit handlers and stdio
            // buffers copied from the test process, and the parent finds the ended child in its
            // wait loop.
            _exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream r(dir_.file("ready"));
            if (r && (r >> port_)) return true;
            int status = 0;
            // Zero means still running. Once the child is reaped its number may be reused, so pid_
            // is reset to keep Stop from signalling a stranger.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                ADD_FAILURE() << "the SMTP server ended: " << testsupport::ReadFileBytes(dir_.file("server.log"));
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The child may still be running here; pid_ stays set so that Stop ends it.
        ADD_FAILURE() << "the SMTP server did not start in time";
        return false;
    }

    void Stop() {
        // Makes a second call harmless, and keeps kill from getting -1, which would signal every
        // process the user may reach.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    int port() const { return port_; }
    std::string certFile() const { return dir_.file("cert.pem"); }
    const Options& options() const { return o_; }

    // Numbers run from 1 without gaps, so the first missing .env ends the list. The sender has a
    // line of its own even when empty, so recipients never shift into its place.
    std::vector<Delivered> Messages() const {
        std::vector<Delivered> v;
        for (int n = 1;; ++n) {
            const std::string base = dir_.file("out/msg" + std::to_string(n));
            if (!std::filesystem::exists(base + ".env")) break;
            Delivered m;
            m.data = testsupport::ReadFileBytes(base + ".eml");
            std::istringstream env(testsupport::ReadFileBytes(base + ".env"));
            std::getline(env, m.mailFrom);
            for (std::string line; std::getline(env, line);) m.rcpts.push_back(line);
            v.push_back(std::move(m));
        }
        return v;
    }

private:
    Options o_;
    testsupport::TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// The headers of a message: everything before its first empty line.
inline std::string HeadersOf(const std::string& data) {
    // The + 2 keeps the line end of the last header: "A: 1\r\n\r\nbody" gives "A: 1\r\n". Data
    // without an empty line comes back whole.
    const std::size_t end = data.find("\r\n\r\n");
    return end == std::string::npos ? data : data.substr(0, end + 2);
}

} // namespace smtptest
