// The storage engine against SQLite, on the same folder: member adds (record
// and name key), warm finds with the record read, a walk in key order and
// deletes, durable and (for the adds) with flushing off; and bare fsyncs of a
// small file in that folder, the floor under every durable change.
//
//   engine_bench [--dir=FOLDER] [Google Benchmark flags]
//
// The folder defaults to a new one under the current folder, removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "bench/bench_folder.h"
#include "base/text.h"
#include "storage/file_layer.h"
#include "storage/isam.h"

namespace {

// Times the same member workloads on the ISAM engine and on SQLite, then prints how they compare.
// main sets the folder, installs the counting layer and starts the engine before the benchmarks
// run; a workload builds its data, returns the seconds of its timed part to TimeRuns, and Record
// stores the mean in `seconds`. Report reads that map once the engine is down, so the key strings
// in Register, in the benchmarks and in Report must agree. The benchmarks share `folder`, `layer`
// and the fsync totals, and reuse the same file names, so they depend on running one at a time.
constexpr int Members = 1599;
constexpr int RecLen = 1124;
// The key declaration in Create, the padding in MakeMembers and the blob length bound for SQLite
// all use this, so both sides index the same 30 bytes.
constexpr int KeyLen = 30;

std::string folder;
// Keys put the side first, as in "engine/find" or "wal/walk". A benchmark that did not run leaves
// its key out, and Report tests for that.
std::map<std::string, double> seconds;  // workload/side -> seconds per run
// Each durable-add run overwrites this, so the last one counts; 0 means none ran, and Report then
// leaves out the limit figure.
double flushesPerAdd = 0;

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// --- the members ---

struct Member {
    std::string key;     // 30 bytes, Windows-1252
    std::string record;  // 1124 bytes, a live record (status 0)
};

std::vector<Member> MakeMembers() {
    const char* surnames[] = {"Andersson", "Johansson", "Karlsson", "Nilsson", "Eriksson", "Larsson", "Olsson",
                              "Persson", "Svensson", "Gustafsson", "Pettersson", "Jonsson", "Jansson", "Hansson",
                              "Bengtsson", "Jönsson", "Lindberg", "Jakobsson", "Magnusson", "Olofsson",
                              "Lindström", "Lindqvist", "Lindgren", "Berglund", "Axelsson", "Bergström",
                              "Lundberg", "Lundgren", "Åberg", "Öberg", "Sjöberg", "Ström", "Håkansson",
                              "Löfgren", "Ängström", "Björk", "Dahlgren", "Ekström", "Forsberg", "Holmström"};
    const char* firstNames[] = {"Anna", "Eva", "Maria", "Karin", "Sara", "Åsa", "Lena", "Kerstin", "Ingrid",
                                "Märta", "Lars", "Mikael", "Anders", "Johan", "Per", "Erik", "Karl", "Peter",
                                "Jan", "Björn", "Göran", "Örjan", "Håkan", "Stefan", "Nils", "Ola", "Sören",
                                "Ulf", "Åke", "Bengt"};
    std::vector<Member> out;
    // A fixed seed keeps the data set the same from run to run, so that timings can be compared.
    std::uint32_t seed = 12345;
    // The unsigned arithmetic wraps at 32 bits by definition. The shift drops the low bits, which
    // repeat with short periods in such a generator and would show through `% 40` and `% 30`. From
    // 12345 the seed becomes 3554416254, which gives 13884438 as the first value.
    auto next = [&seed] { seed = seed * 1103515245u + 12345u; return (seed >> 8) & 0xFFFFFF; };
    for (int i = 0; i < Members; ++i) {
        // 1200 names for 1599 members: plenty of duplicates.
        const std::string name = Ansi(surnames[next() % 40]) + " " + Ansi(firstNames[next() % 30]);
        Member m;
        // SQLite binds KeyLen bytes straight from this string, so it must not be shorter than
        // that. The longest possible name has 18 characters, so substr cuts off no letters here.
        m.key = PadBlanks(UpCaseStr(name), KeyLen).substr(0, KeyLen);
        m.record.assign(RecLen, '\0');
        // Starts at 4 to leave the zero status bytes alone. The letters shift with the member:
        // byte 4 is 'E' for member 0 and 'F' for member 1.
        for (int b = 4; b < RecLen; ++b) m.record[static_cast<std::size_t>(b)] = static_cast<char>('A' + (b + i) % 26);
        // Comes after the filler, so the name overwrites it from byte 4; no terminator is written,
        // and filler letters follow the name directly.
        std::memcpy(m.record.data() + 4, name.data(), std::min<std::size_t>(name.size(), 40));
        out.push_back(std::move(m));
    }
    return out;
}

// Built on the first call and kept until the program ends. SqliteRun relies on that: it binds
// pointers into these strings without having them copied.
const std::vector<Member>& TheMembers() {
    static const std::vector<Member> members = MakeMembers();
    return members;
}

// --- our engine ---

// The POSIX layer, counting flushes; with `sync` false it leaves them out.
class BenchLayer : public PosixFileLayer {
public:
    // Workloads turn this off while they build data and must turn it on again before a durable
    // part is timed.
    bool sync = true;
    // File and folder flushes in one total, counted whether or not they are carried out.
    long flushes = 0;
    int Flush(int handle) override {
        ++flushes;
        // A flush left out reports 0, the same as success, so the engine carries on as if the data
        // were on disk.
        return sync ? PosixFileLayer::Flush(handle) : 0;
    }
    int SyncFolder(const std::string& name) override {
        ++flushes;
        return sync ? PosixFileLayer::SyncFolder(name) : 0;
    }
};
// main gives the engine this object's address, and the benchmarks switch it directly, so it has to
// be the same object for both.
BenchLayer layer;

// One file block with one key. Create comes first, then AddAll, and only then FindAll, Walk or
// DeleteAll, which expect all members to be present. Every run uses the same file name, so one
// must be destroyed before the next is created.
struct EngineRun {
    // Taken from `folder` when the object is made, so main must have set that before.
    std::string name = folder + "/MEMBERS";
    FileBlockPtr fb = nullptr;
    // refs[i] is the record number of TheMembers()[i]; DeleteAll pairs the two by index.
    std::vector<std::int32_t> refs;

    void Fail(const char* what) {
        std::fprintf(stderr, "engine: %s failed, IsamError %d, IsamDosError %d\n", what, IsamError, IsamDosError);
        // std::exit does not unwind the stack, so neither ~EngineRun nor the folder removal in
        // main runs, and the data files stay on disk.
        std::exit(1);
    }
    void Create() {
        // Clears away what an interrupted run may have left in a folder given with --dir. The
        // result is not tested, because there is usually nothing to delete.
        DeleteFileBlock(name);
        KeyPathSpecs specs{};
        // The key gets number 1, the number that the add, find, walk and delete calls pass.
        specs.forPath(1) = {KeyLen, 1};
        CreateFileBlock(name, RecLen, 1, specs);
        if (!IsamSuccess) Fail("CreateFileBlock");
        OpenFileBlock(fb, name);
        if (!IsamSuccess) Fail("OpenFileBlock");
    }
    // `pause` runs untimed after every 100 members (the caller stops its clock).
    void AddAll(const std::function<void()>& pause = {}) {
        refs.clear();
        for (const Member& m : TheMembers()) {
            // refs.size() is the number of members already added, so the pause comes at 100, 200
            // and so on up to 1500: 15 times for 1599 members, and never before the first.
            if (pause && !refs.empty() && refs.size() % 100 == 0) pause();
            std::int32_t ref = 0;
            // The record goes in first because AddRec sets the `ref` that AddKey then stores with
            // the name.
            AddRec(fb, ref, m.record.data());
            if (!IsamSuccess) Fail("AddRec");
            AddKey(fb, 1, ref, m.key);
            if (!IsamSuccess) Fail("AddKey");
            refs.push_back(ref);
        }
    }
    void FindAll() {
        std::string buf(RecLen, '\0');
        for (const Member& m : TheMembers()) {
            std::int32_t ref = 0;
            FindKey(fb, 1, ref, m.key);
            if (!IsamSuccess) Fail("FindKey");
            // The record is read as well as the key, to match the SQLite query, which also fetches
            // the data column.
            GetRec(fb, ref, buf.data());
            if (!IsamSuccess) Fail("GetRec");
            benchmark::DoNotOptimize(buf.data());
        }
    }
    int Walk() {
        int n = 0;
        // Puts the key position back at the start, so that each pass walks the whole key again.
        ClearKey(fb, 1);
        IsamKeyStr key;
        key.clear();
        std::int32_t ref = 0;
        for (;;) {
            NextKey(fb, 1, ref, key);
            // The end of the key and a real error both leave the loop here; the count check below
            // tells them apart, since a walk cut short has not seen all 1599.
            if (!IsamSuccess) break;
            ++n;
        }
        if (n != Members) Fail("walk");
        return n;
    }
    void DeleteAll() {
        const auto& members = TheMembers();
        for (std::size_t i = 0; i < members.size(); ++i) {
            // Many members share a name, so the record number is needed to say which key entry
            // goes. The key is removed before its record, so no entry is left pointing at a
            // deleted record.
            DeleteKey(fb, 1, refs[i], members[i].key);
            if (!IsamSuccess) Fail("DeleteKey");
            DeleteRec(fb, refs[i]);
            if (!IsamSuccess) Fail("DeleteRec");
        }
    }
    ~EngineRun() {
        // `fb` is still null if Create was never reached. The block is closed before its files are
        // deleted.
        if (fb) CloseFileBlock(fb);
        DeleteFileBlock(name);
    }
};

// --- SQLite ---

struct SqliteRun {
    std::string file;
    sqlite3* db = nullptr;
    // The four statements are prepared once by the constructor and reset after each use, which
    // keeps SQL parsing out of the timed parts.
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* walk = nullptr;
    sqlite3_stmt* del = nullptr;
    // Row ids in the order of TheMembers(), filled by AddAll and used by DeleteAll.
    std::vector<sqlite3_int64> ids;

    static void Check(int rc, sqlite3* db, const char* what) {
        // sqlite3_step answers DONE or ROW when it succeeds, so these pass along with OK. Callers
        // that find a wrong result pass SQLITE_ERROR themselves to end the run.
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
            std::fprintf(stderr, "sqlite: %s: %s\n", what, db ? sqlite3_errmsg(db) : "?");
            std::exit(1);
        }
    }
    void Exec(const char* sql) { Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }

    SqliteRun(const std::string& journal, const std::string& sync) {
        file = folder + "/members.sqlite";
        std::filesystem::remove(file);
        // The side files go too: a journal or write-ahead log left by an interrupted run belongs
        // to the old database and must not meet a new one of the same name.
        std::filesystem::remove(file + "-journal");
        std::filesystem::remove(file + "-wal");
        std::filesystem::remove(file + "-shm");
        Check(sqlite3_open(file.c_str(), &db), db, "open");
        // Set before any table exists and outside a transaction, since SQLite cannot change to or
        // from WAL inside one.
        Exec(("PRAGMA journal_mode=" + journal).c_str());
        Exec(("PRAGMA synchronous=" + sync).c_str());
        Exec("CREATE TABLE members(id INTEGER PRIMARY KEY, name BLOB NOT NULL, data BLOB NOT NULL)");
        // The counterpart of the engine's key. SQLite keeps equal names in id order within the
        // index, so the walk query can be answered from the index alone, without a sort and
        // without reading the data column.
        Exec("CREATE INDEX members_name ON members(name)");
        Check(sqlite3_prepare_v2(db, "INSERT INTO members(name, data) VALUES(?1, ?2)", -1, &insert, nullptr), db, "prepare");
        // With duplicate names this takes the lowest id, so each find returns exactly one row.
        Check(sqlite3_prepare_v2(db, "SELECT id, data FROM members WHERE name = ?1 ORDER BY id LIMIT 1", -1, &find, nullptr),
              db, "prepare");
        Check(sqlite3_prepare_v2(db, "SELECT name, id FROM members ORDER BY name, id", -1, &walk, nullptr), db, "prepare");
        Check(sqlite3_prepare_v2(db, "DELETE FROM members WHERE id = ?1", -1, &del, nullptr), db, "prepare");
    }
    // One transaction per member (autocommit).
    void AddAll() {
        ids.clear();
        for (const Member& m : TheMembers()) {
            // SQLITE_STATIC tells SQLite not to copy the bytes, which is allowed because the
            // member list outlives every statement.
            sqlite3_bind_blob(insert, 1, m.key.data(), KeyLen, SQLITE_STATIC);
            sqlite3_bind_blob(insert, 2, m.record.data(), RecLen, SQLITE_STATIC);
            // Outside an explicit transaction the commit, with any sync it needs, happens inside
            // this step, so its cost falls within the timing.
            Check(sqlite3_step(insert), db, "insert");
            sqlite3_reset(insert);
            ids.push_back(sqlite3_last_insert_rowid(db));
        }
    }
    void FindAll() {
        for (const Member& m : TheMembers()) {
            sqlite3_bind_blob(find, 1, m.key.data(), KeyLen, SQLITE_STATIC);
            // A missing name gives SQLITE_DONE, which Check would accept, so anything but a row is
            // turned into an error.
            if (sqlite3_step(find) != SQLITE_ROW) Check(SQLITE_ERROR, db, "find");
            const void* data = sqlite3_column_blob(find, 1);
            // Must come before the reset, because the column pointer is valid only until then.
            benchmark::DoNotOptimize(data);
            sqlite3_reset(find);
        }
    }
    int Walk() {
        int n = 0;
        while (sqlite3_step(walk) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_blob(walk, 0));
            ++n;
        }
        sqlite3_reset(walk);
        if (n != Members) Check(SQLITE_ERROR, db, "walk");
        return n;
    }
    void DeleteAll() {
        for (sqlite3_int64 id : ids) {
            // SQLite removes the index entry along with the row, so this one statement does the
            // work of DeleteKey and DeleteRec together.
            sqlite3_bind_int64(del, 1, id);
            Check(sqlite3_step(del), db, "delete");
            sqlite3_reset(del);
        }
    }
    ~SqliteRun() {
        // Statements are finalized first, as sqlite3_close refuses to close a connection that
        // still has any. The files are removed only after the close.
        sqlite3_finalize(insert);
        sqlite3_finalize(find);
        sqlite3_finalize(walk);
        sqlite3_finalize(del);
        sqlite3_close(db);
        std::filesystem::remove(file);
        std::filesystem::remove(file + "-journal");
        std::filesystem::remove(file + "-wal");
        std::filesystem::remove(file + "-shm");
    }
};

// Needs at least one run, which the fixed iteration counts in Register provide. A total of 16 s
// over 2 runs stores 8 s, and shows 8000 ms per run and about 5003 us per member.
void Record(benchmark::State& state, const std::string& name, double total, int runs) {
    seconds[name] = total / runs;
    state.counters["ms_per_run"] = total / runs * 1e3;
    state.counters["us_per_member"] = total / runs / Members * 1e6;
}

// --- workloads; each benchmark builds what it needs outside the timed part ---

// Passes of the read workloads, to time them above the clock's grain.
constexpr int FindPasses = 20;
// A walk reads keys but no records, so it takes more passes than the finds to fill a measurable
// time.
constexpr int WalkPasses = 200;

// One timed write-and-fsync of a small file, as the engine flushes.
class BareFsyncFile {
public:
    BareFsyncFile() : name_(folder + "/fsync.tmp"), fd_(::open(name_.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0644)) {}
    ~BareFsyncFile() {
        if (fd_ >= 0) ::close(fd_);
        ::unlink(name_.c_str());
    }
    bool ok() const { return fd_ >= 0; }
    // Seconds of one pwrite + fsync, negative on failure.
    double Once() {
        // Changes the byte before the clock starts, so that each write carries new content.
        ++byte_;
        const auto t = Clock::now();
        // Writes at offset 0 each time, so the file stays one byte long after the first write. If
        // the write fails, fsync is not tried.
        if (::pwrite(fd_, &byte_, 1, 0) != 1 || ::fsync(fd_) != 0) return -1;
        return Since(t);
    }

private:
    // Declared before fd_ because members are initialized in this order and the open needs the
    // finished name.
    std::string name_;
    int fd_;
    char byte_ = 0;
};

// Bare fsyncs taken between the durable adds (every 100 members), so that
// both see the same disk: a shared machine's fsync times drift a lot.
double interleavedBare = 0;
// Both totals run on over all durable-add runs and are never set back, so Report gets the mean of
// every sample.
long interleavedBareCount = 0;

// Runs `once` for every iteration (it returns the seconds of its timed part)
// and records the mean under `name`.
template <typename Once>
void TimeRuns(benchmark::State& state, const std::string& name, Once once) {
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const double s = once();
        // The benchmarks are registered with manual time, so only this figure counts; what `once`
        // does before its clock starts or after it stops is left out.
        state.SetIterationTime(s);
        total += s;
        ++runs;
    }
    Record(state, name, total, runs);
}

void BM_Engine_Add(benchmark::State& state, bool sync) {
    TimeRuns(state, sync ? "engine/durable-add" : "engine/nosync-add", [&] {
        EngineRun run;
        run.Create();
        layer.sync = sync;
        // Set to zero after Create, so the flushes of making the file are not charged to the adds.
        layer.flushes = 0;
        BareFsyncFile bare;
        double paused = 0;
        auto pause = [&] {
            const auto p = Clock::now();
            const long flushes = layer.flushes;
            // Up to 10 samples per pause, so a full run of 15 pauses gives 150. A failed write or
            // fsync ends this pause's sampling and adds nothing to the totals.
            for (int i = 0; i < 10 && bare.ok(); ++i) {
                const double b = bare.Once();
                if (b < 0) break;
                interleavedBare += b;
                ++interleavedBareCount;
            }
            layer.flushes = flushes;
            // The whole pause is measured, not just its fsyncs, so that it can be taken off in
            // full.
            paused += Since(p);
        };
        const auto t = Clock::now();
        if (sync) run.AddAll(pause);
        else run.AddAll();
        // If the clock shows 8.4 s and the pauses took 0.4 s, the adds took 8.0 s. It is read
        // before `run` is destroyed, so closing and deleting the file is not timed.
        const double s = Since(t) - paused;
        // With 3198 flushes for the 1599 members this would be 2.00 per add.
        if (sync) flushesPerAdd = static_cast<double>(layer.flushes) / Members;
        // Back to flushing, which later benchmarks expect.
        layer.sync = true;
        return s;
    });
}

// One timed pass over the read workload, averaged over its passes.
template <typename Run>
double ReadPasses(Run& run, bool walk) {
    const int passes = walk ? WalkPasses : FindPasses;
    const auto t = Clock::now();
    // Both branches of ?: must have the same type, so the int from Walk is cast to void to match
    // FindAll.
    for (int p = 0; p < passes; ++p) walk ? (void)run.Walk() : run.FindAll();
    return Since(t) / passes;
}

void BM_Engine_Reads(benchmark::State& state, bool walk) {
    // One data set serves all iterations, since reading does not change it.
    EngineRun run;
    run.Create();
    layer.sync = false;  // building the data only
    run.AddAll();
    layer.sync = true;
    // An untimed pass first, so that the timed ones do not pay for the first access to the data.
    run.FindAll();  // warm
    TimeRuns(state, walk ? "engine/walk" : "engine/find", [&] { return ReadPasses(run, walk); });
}

void BM_Engine_Delete(benchmark::State& state) {
    TimeRuns(state, "engine/durable-delete", [&] {
        // Built anew for each iteration, because DeleteAll leaves the file empty.
        EngineRun run;
        run.Create();
        layer.sync = false;
        run.AddAll();
        layer.sync = true;
        const auto t = Clock::now();
        run.DeleteAll();
        return Since(t);
    });
}

void BM_Sqlite_Add(benchmark::State& state, std::string journal, std::string sync, std::string name) {
    TimeRuns(state, name, [&] {
        SqliteRun run(journal, sync);
        const auto t = Clock::now();
        run.AddAll();
        return Since(t);
    });
}

// An SQLite table of all members, added in one transaction outside the timing.
void FillSqlite(SqliteRun& run) {
    // Puts all of AddAll's inserts in one transaction, so there is a single commit instead of
    // 1599. AddAll still fills `ids`, which the delete workload needs.
    run.Exec("BEGIN");
    run.AddAll();
    run.Exec("COMMIT");
}

void BM_Sqlite_Reads(benchmark::State& state, std::string journal, bool walk, std::string name) {
    SqliteRun run(journal, "FULL");
    FillSqlite(run);
    run.FindAll();  // warm
    TimeRuns(state, name, [&] { return ReadPasses(run, walk); });
}

void BM_Sqlite_Delete(benchmark::State& state, std::string journal, std::string name) {
    TimeRuns(state, name, [&] {
        SqliteRun run(journal, "FULL");
        FillSqlite(run);
        const auto t = Clock::now();
        run.DeleteAll();
        return Since(t);
    });
}

// Bare fsyncs on their own, right before and right after the durable adds.
std::vector<double> bareFsyncs;
void BM_BareFsync(benchmark::State& state) {
    BareFsyncFile file;
    if (!file.ok()) {
        state.SkipWithError("cannot create the fsync file");
        return;
    }
    double total = 0;
    long n = 0;
    for (auto _ : state) {
        const double s = file.Once();
        if (s < 0) {
            state.SkipWithError("write or fsync failed");
            // SkipWithError only marks the benchmark; the loop has to be left by hand.
            break;
        }
        state.SetIterationTime(s);
        total += s;
        ++n;
    }
    if (n) {
        // This benchmark is registered twice, and each run adds its mean here; the stored figure
        // is the mean of those. With 500 us before the adds and 700 us after, it is 600 us.
        bareFsyncs.push_back(total / static_cast<double>(n));
        double sum = 0;
        for (double b : bareFsyncs) sum += b;
        seconds["bare-fsync"] = sum / static_cast<double>(bareFsyncs.size());
    }
}

void Register() {
    using benchmark::RegisterBenchmark;
    auto setup = [](benchmark::internal::Benchmark* b, int iterations) {
        // Fixed iteration counts stop the library from choosing its own, which would repeat the
        // slow durable workloads more often.
        b->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMillisecond);
    };
    // Benchmarks run in the order they are registered, which is what puts the bare fsyncs on
    // either side of the engine's durable adds.
    setup(RegisterBenchmark("BareFsync/before", BM_BareFsync), 500);
    setup(RegisterBenchmark("Engine/durable-add", BM_Engine_Add, true), 2);
    setup(RegisterBenchmark("BareFsync/after", BM_BareFsync), 500);
    setup(RegisterBenchmark("Sqlite/rollback-full/durable-add", BM_Sqlite_Add, std::string("DELETE"), std::string("FULL"),
                            std::string("rollback/durable-add")), 2);
    setup(RegisterBenchmark("Sqlite/wal-full/durable-add", BM_Sqlite_Add, std::string("WAL"), std::string("FULL"),
                            std::string("wal/durable-add")), 2);
    setup(RegisterBenchmark("Engine/find", BM_Engine_Reads, false), 5);
    setup(RegisterBenchmark("Sqlite/rollback-full/find", BM_Sqlite_Reads, std::string("DELETE"), false,
                            std::string("rollback/find")), 5);
    setup(RegisterBenchmark("Sqlite/wal-full/find", BM_Sqlite_Reads, std::string("WAL"), false, std::string("wal/find")), 5);
    setup(RegisterBenchmark("Engine/walk", BM_Engine_Reads, true), 5);
    setup(RegisterBenchmark("Sqlite/rollback-full/walk", BM_Sqlite_Reads, std::string("DELETE"), true,
                            std::string("rollback/walk")), 5);
    setup(RegisterBenchmark("Sqlite/wal-full/walk", BM_Sqlite_Reads, std::string("WAL"), true, std::string("wal/walk")), 5);
    setup(RegisterBenchmark("Engine/durable-delete", BM_Engine_Delete), 2);
    setup(RegisterBenchmark("Sqlite/rollback-full/durable-delete", BM_Sqlite_Delete, std::string("DELETE"),
                            std::string("rollback/durable-delete")), 2);
    setup(RegisterBenchmark("Sqlite/wal-full/durable-delete", BM_Sqlite_Delete, std::string("WAL"),
                            std::string("wal/durable-delete")), 2);
    setup(RegisterBenchmark("Engine/nosync-add", BM_Engine_Add, false), 5);
    setup(RegisterBenchmark("Sqlite/rollback-off/nosync-add", BM_Sqlite_Add, std::string("DELETE"), std::string("OFF"),
                            std::string("rollback/nosync-add")), 5);
}

void Report() {
    auto has = [](const std::string& k) { return seconds.count(k) != 0; };
    std::printf("\n");
    const std::pair<const char*, const char*> pairs[] = {
        {"durable-add", "rollback"}, {"durable-add", "wal"}, {"find", "rollback"}, {"find", "wal"},
        {"walk", "rollback"},        {"walk", "wal"},        {"durable-delete", "rollback"},
        {"durable-delete", "wal"},   {"nosync-add", "rollback"}};
    for (const auto& [work, mode] : pairs) {
        const std::string ours = std::string("engine/") + work;
        const std::string theirs = std::string(mode) + "/" + work;
        if (has(ours) && has(theirs))
            std::printf("vs-sqlite %s-%s %.3f\n", work, mode, seconds[theirs] / seconds[ours]);
    }
    std::printf("fsyncs-per-member-add %.2f\n", flushesPerAdd);
    // The limit: the bare fsyncs taken in between the durable adds (the
    // separate bare-fsync runs when there are none).
    const double bare = interleavedBareCount ? interleavedBare / static_cast<double>(interleavedBareCount)
                                             : (has("bare-fsync") ? seconds["bare-fsync"] : 0);
    if (has("engine/durable-add") && bare > 0 && flushesPerAdd > 0) {
        const double perAdd = seconds["engine/durable-add"] / Members;
        // Time per add over the time its flushes alone would take. With 2 flushes per add at 0.5
        // ms each the floor is 1 ms, so a measured 1.2 ms prints 1.200.
        std::printf("vs-limit durable-add %.3f\n", perAdd / (flushesPerAdd * bare));
    }
    // The figures the targets speak of.
    if (has("bare-fsync")) std::printf("bare-fsync-us %.1f\n", seconds["bare-fsync"] * 1e6);
    if (interleavedBareCount) std::printf("bare-fsync-between-adds-us %.1f\n", bare * 1e6);
    if (has("engine/find")) std::printf("engine-finds-per-second %.0f\n", Members / seconds["engine/find"]);
    if (has("engine/walk")) std::printf("engine-walk-ms %.4f\n", seconds["engine/walk"] * 1e3);
    if (has("engine/nosync-add")) std::printf("engine-nosync-adds-per-second %.0f\n", Members / seconds["engine/nosync-add"]);
    if (has("rollback/nosync-add"))
        std::printf("sqlite-nosync-adds-per-second %.0f\n", Members / seconds["rollback/nosync-add"]);
}

}  // namespace

int main(int argc, char** argv) {
    BenchFolder dir(argc, argv, "engine_bench_data");
    if (!dir.ok) return 1;
    folder = dir.path;
    std::vector<char*>& args = dir.rest;
    // Installed before InitIsam, so that the engine works through the counting layer from the
    // start.
    SetFileLayer(&layer);
    if (InitIsam(0, 200) < 8) {
        std::fprintf(stderr, "InitIsam failed: %d\n", IsamError);
        return 1;
    }
    int n = static_cast<int>(args.size());
    // Takes out the flags the library knows. The program name is still first in `args`, because
    // BenchFolder keeps every argument except --dir=.
    benchmark::Initialize(&n, args.data());
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The engine is shut down while its layer is still installed; only then is the layer taken
    // away.
    ExitIsam();
    SetFileLayer(nullptr);
    Report();
    dir.RemoveOwn();
    return 0;
}
