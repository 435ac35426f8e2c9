// The SQL script loaded into a real MariaDB server that the test starts for
// itself: its own data folder made by mariadb-install-db, a socket in a
// temporary folder and no network, the server's character set as a stock
// Debian server has it, and the client's own default character set, so that
// only the script's SET NAMES tells the server how to read its bytes. The
// server is stopped at the end. Skipped only when the server is not
// installed.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <map>
#include <thread>

#include "exchange/sql_export.h"
#include "tests/exchange/exchange_fixture.h"
#include "tests/print/grid_fixture.h"

extern char** environ;

namespace {

using gridtest::Quote;
using gridtest::Tool;
using testsupport::ReadFileBytes;

std::string FirstExisting(std::initializer_list<const char*> paths) {
    for (const char* p : paths)
        if (::access(p, X_OK) == 0) return p;
    return {};
}

// A server of the test's own.
class MariaDb {
public:
    static std::string ServerBinary() { return FirstExisting({"/usr/sbin/mariadbd", "/usr/sbin/mysqld", "/usr/bin/mariadbd"}); }

    explicit MariaDb(std::string folder) : dir_(std::move(folder)), socket_(dir_ + "/s") {}
    ~MariaDb() { Stop(); }

    // Makes the data folder and starts the server; false with the reason.
    bool Start(std::string& why) {
        const std::string install = FirstExisting({"/usr/bin/mariadb-install-db", "/usr/bin/mysql_install_db"});
        client_ = FirstExisting({"/usr/bin/mariadb", "/usr/bin/mysql"});
        admin_ = FirstExisting({"/usr/bin/mariadb-admin", "/usr/bin/mysqladmin"});
        if (install.empty() || client_.empty() || admin_.empty()) {
            why = "mariadb-install-db, the client or mariadb-admin missing";
            return false;
        }
        const std::string user = ::getuid() == 0 ? " --user=root" : "";
        const auto made = Tool(install + " --no-defaults --datadir=" + Quote(dir_ + "/data") +
                               " --auth-root-authentication-method=normal --skip-test-db" + user);
        if (made.rc != 0) {
            why = "mariadb-install-db: " + made.out;
            return false;
        }
        std::vector<std::string> args = {
            ServerBinary(), "--no-defaults", "--datadir=" + dir_ + "/data", "--socket=" + socket_, "--skip-networking",
            "--pid-file=" + dir_ + "/pid", "--log-error=" + dir_ + "/error.log", "--innodb-buffer-pool-size=16M",
            // As Debian's stock server is configured.
            "--character-set-server=utf8mb4", "--collation-server=utf8mb4_general_ci",
        };
        if (::getuid() == 0) args.push_back("--user=root");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
            why = "the server could not be started";
            return false;
        }
        for (int i = 0; i < 240; ++i) {
            if (Tool(admin_ + " --no-defaults --socket=" + Quote(socket_) + " -u root ping").rc == 0) return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        why = "the server did not answer: " + ReadFileBytes(dir_ + "/error.log");
        return false;
    }

    void Stop() {
        if (pid_ <= 0) return;
        Tool(admin_ + " --no-defaults --socket=" + Quote(socket_) + " -u root shutdown");
        for (int i = 0; i < 240; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    // The client with its compiled-in defaults (no option files), on a database.
    gridtest::ToolResult Client(const std::string& database, const std::string& options, const std::string& input) {
        return Tool(client_ + " --no-defaults --socket=" + Quote(socket_) + " -u root " + options + " " + database +
                    " < " + Quote(input));
    }
    gridtest::ToolResult Query(const std::string& database, const std::string& sql) {
        const std::string file = dir_ + "/query.sql";
        testsupport::WriteFileBytes(file, sql);
        return Client(database, "--batch --skip-column-names", file);
    }

private:
    std::string dir_, socket_, client_, admin_;
    pid_t pid_ = -1;
};

std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        out += digits[u >> 4];
        out += digits[u & 15];
    }
    return out;
}

// What a CHAR column gives back: its trailing blanks are the server's padding.
std::string CharColumn(std::string_view value) {
    const std::size_t end = value.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view() : value.substr(0, end + 1));
}

// What a server that takes the backslash as a plain character makes of a literal.
std::string WithoutBackslashEscapes(std::string_view value) {
    std::string literal = SqlString(value);
    literal = literal.substr(1, literal.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        out += literal[i];
        if (literal[i] == '\'') ++i;  // '' is one quote
    }
    return out;
}

// Hostile values and numbers at and beyond the limits of the number column
// the script once had (mediumint unsigned) and of the record's own.
struct Hostile {
    const char* text;
    std::size_t size;
    std::int32_t ranking, si, em;
};
#define TEXT(s) s, sizeof(s) - 1
const Hostile kHostile[] = {
    {TEXT("O'Brien ''x"), 0, 0, 0},
    {TEXT("back\\slash\\"), 16777215, 16777216, -1},
    {TEXT("dq\"x\\\"y"), INT32_MAX, INT32_MIN, 1},
    {TEXT("nul\0nul\0"), -16777216, 99999999, 0},
    {TEXT("cr\rlf\nboth\r\n"), 1, 2, 3},
    {TEXT("\xc5sa \xd6" "berg \xe4\xf6\xe5\xc9\xdc"), 0, 0, 0},
    {TEXT("\x80\x81\x8d\x8f\x90\x9d\xa0\xff"), 0, 0, 0},
    {TEXT("x\\'; drop table canary; #"), 0, 0, 0},
    {TEXT("z\x1az \x01\x1b\ttab"), 0, 0, 0},
    {TEXT("'); drop table canary; --"), 0, 0, 0},
    {TEXT("\\'' or 1=1 --x"), 0, 0, 0},
};
#undef TEXT

const char* const kTextColumns[] = {"lastname", "firstname", "adress", "postnr", "ort", "tfn",
                                    "persnr", "emailadr", "utdkod", "avgkod", "funkt", "aktiv"};

std::vector<std::string> Fields(const MedlRec& m) {
    return {m.lastname.str(), m.firstname.str(), m.adress.str(), m.postnr.str(), m.ort.str(), m.tfn.str(),
            m.persnr.str(),   m.emailadr.str(),  m.Utdkod.str(), m.avgkod.str(), m.funkt.str(), m.aktiv.str()};
}

class SqlServerTest : public exchangetest::ExchangeTest {
protected:
    void BuildHostileClub() {
        MakeClubFile();
        AddClub("OK 'Q'\r\ndrop table canary;#");
        InfoRec& info = *club->CurInfo;
        info.EgetPG = "12'34\\";
        info.EgetBG = "\"5050\"";
        info.adress[1] = "Box 'A'\\";
        info.adress[2] = Ansi("Åby\r\n");
        std::int32_t n = club->CurrentClub();
        club->WriteInfoRec(false, n);
        ASSERT_TRUE(IsamSuccess) << IsamError;
        int id = 0;
        for (const Hostile& h : kHostile) {
            const std::string text(h.text, h.size);
            const std::string tag = "Id" + std::to_string(++id);
            AddMember("Namn" + tag, tag, "00" + std::to_string(id), [&](MedlRec& m) {
                m.adress = text.substr(0, 22);
                m.ort = text.substr(0, 12);
                m.emailadr = text;
                m.funkt = text.substr(0, 8);
                m.ranking = h.ranking;
                m.bricknummersi = h.si;
                m.bricknummerem = h.em;
            });
        }
        // The stored records are what the script must carry.
        std::int32_t rec = 0;
        bool found = false, fileEnd = false;
        club->FindMember(ClearRtn, "", rec, found, fileEnd);
        for (;;) {
            club->FindMember(NextRtn, "", rec, found, fileEnd);
            if (!found) break;
            members.push_back(*club->CurMedl);
        }
        ASSERT_EQ(members.size(), std::size(kHostile));
        bool nul = false;
        for (const MedlRec& m : members) nul |= m.emailadr.str().find('\0') != std::string::npos;
        ASSERT_TRUE(nul) << "a stored value holds a NUL";
    }

    std::string Script(char kind) {
        answer = out.file(std::string("script-") + kind + ".sql");
        EXPECT_TRUE(SqlExport(*club, NoWindow, kind).closedOk);
        return answer;
    }

    std::vector<MedlRec> members;
};

TEST_F(SqlServerTest, TheScriptLoadsIntoAStrictServerAndKeepsEveryByte) {
    if (MariaDb::ServerBinary().empty()) GTEST_SKIP() << "MariaDB server not installed (Debian mariadb-server)";
    BuildHostileClub();
    const std::string clubScript = Script('K');
    const std::string memberScript = Script('M');

    MariaDb db(out.str() + "/db");
    std::filesystem::create_directories(out.str() + "/db");
    std::string why;
    ASSERT_TRUE(db.Start(why)) << why;
    ASSERT_EQ(db.Query("", "create database klubb; create database nbe; create database utan;").rc, 0);
    const auto mode = db.Query("klubb", "select @@sql_mode, @@character_set_client;");
    EXPECT_NE(mode.out.find("STRICT_TRANS_TABLES"), std::string::npos) << mode.out;
    EXPECT_EQ(mode.out.find("latin1"), std::string::npos) << "the client's own set is not the script's: " << mode.out;

    // Strict mode, twice over (the script drops what it made before).
    for (int pass = 0; pass < 2; ++pass) {
        const auto k = db.Client("klubb", "", clubScript);
        ASSERT_EQ(k.rc, 0) << k.out;
        const auto m = db.Client("klubb", "", memberScript);
        ASSERT_EQ(m.rc, 0) << m.out;
    }

    // Every stored text byte for byte, every number as the record holds it.
    std::string select = "select ";
    for (const char* c : kTextColumns) select += std::string("hex(convert(") + c + " using latin1)), ";
    select += "ranking, bricknummersi, bricknummerem from MedlZelm_medlem;";
    const auto rows = db.Query("klubb", select);
    ASSERT_EQ(rows.rc, 0) << rows.out;
    std::map<std::string, std::string> got;  // by the first name's bytes
    for (std::size_t at = 0; at < rows.out.size();) {
        const std::size_t end = rows.out.find('\n', at);
        const std::string line = rows.out.substr(at, end - at);
        at = end == std::string::npos ? rows.out.size() : end + 1;
        const std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        got[line.substr(t1 + 1, t2 - t1 - 1)] = line;
    }
    ASSERT_EQ(got.size(), members.size()) << rows.out;
    for (const MedlRec& m : members) {
        std::string want;
        for (const std::string& f : Fields(m)) want += Hex(CharColumn(f)) + "\t";
        want += std::to_string(m.ranking) + "\t" + std::to_string(m.bricknummersi) + "\t" +
                std::to_string(m.bricknummerem);
        EXPECT_EQ(got[Hex(m.firstname.str())], want) << m.firstname.str();
    }
    const InfoRec& info = *club->CurInfo;
    std::string address;
    for (int i = 1; i <= 5; ++i) address += info.adress[i].str() + " ";
    const auto clubRow = db.Query("klubb", "select hex(convert(Klubb using latin1)), hex(convert(EgetPG using latin1)), "
                                           "hex(convert(EgetBG using latin1)), hex(convert(adress using latin1)) "
                                           "from MedlZelm_klubb;");
    EXPECT_EQ(clubRow.out, Hex(info.Klubb.str()) + "\t" + Hex(info.EgetPG.str()) + "\t" + Hex(info.EgetBG.str()) +
                               "\t" + Hex(address) + "\n");

    // Without its SET NAMES the same bytes do not arrive as written: the line is what counts.
    std::string bare = ReadFileBytes(memberScript);
    const std::size_t names = bare.find("SET NAMES latin1;\r\n");
    ASSERT_NE(names, std::string::npos);
    bare.erase(names, 19);
    testsupport::WriteFileBytes(out.file("bare.sql"), bare);
    const auto b = db.Client("utan", "", out.file("bare.sql"));
    const auto bareRows = db.Query("utan", "select hex(convert(emailadr using latin1)) from MedlZelm_medlem;");
    EXPECT_TRUE(b.rc != 0 || bareRows.out.find(Hex(members[5].emailadr.str())) == std::string::npos)
        << "the script loaded as written without SET NAMES";

    // Where a backslash is a plain character, every value still stays one
    // value: the canary survives in the strict mode too, where a value that
    // its escapes make too long for its column stops the load.
    for (const char* mode : {"NO_BACKSLASH_ESCAPES", "STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES"}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(db.Query("nbe", "drop table if exists canary; create table canary (x int); "
                                  "insert into canary values (7);").rc, 0);
        const std::string option = "--init-command=" + Quote(std::string("SET SESSION sql_mode='") + mode + "'");
        db.Client("nbe", option, clubScript);
        db.Client("nbe", option, memberScript);
        EXPECT_EQ(db.Query("nbe", "select x from canary;").out, "7\n");
    }
    const std::string plain = "--init-command=" + Quote("SET SESSION sql_mode='NO_BACKSLASH_ESCAPES'");
    const auto nk = db.Client("nbe", plain, clubScript);
    EXPECT_EQ(nk.rc, 0) << nk.out;
    const auto nm = db.Client("nbe", plain, memberScript);
    EXPECT_EQ(nm.rc, 0) << nm.out;
    EXPECT_EQ(db.Query("nbe", "select count(*) from MedlZelm_medlem;").out, std::to_string(members.size()) + "\n");
    EXPECT_EQ(db.Query("nbe", "select count(*) from MedlZelm_klubb;").out, "1\n");
    for (const MedlRec& m : members) {
        const auto e = db.Query("nbe", "select hex(convert(emailadr using latin1)) from MedlZelm_medlem where "
                                       "hex(convert(firstname using latin1)) = '" + Hex(m.firstname.str()) + "';");
        const std::string stored = WithoutBackslashEscapes(m.emailadr.str()).substr(0, sizeof(m.emailadr));
        EXPECT_EQ(e.out, Hex(CharColumn(stored)) + "\n") << m.firstname.str();
    }
    db.Stop();
}

} // namespace
