// The member register on a full club: opening the club and filling the
// register's list (the controller's lines, sorted as the list sorts them),
// against a bare walk of key path 1 that reads the same records with GetRec
// after opening the member file.
//
//   register_bench [--dir=FOLDER] [Google Benchmark flags]
//
// The folder defaults to a new one under the current folder, removed at the
// end. The club is made once by the test generator: 1599 members, no seasons.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "club/club_data.h"
#include "registers/member_register.h"
#include "registers/reg_form.h"
#include "storage/isam.h"
#include "storage/isam_status.h"
#include "tests/club/club_generator.h"

namespace {

using Clock = std::chrono::steady_clock;
// Elapsed seconds on the steady clock, which never runs backwards, so a change of the system time
// cannot spoil a run.
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// ClubData keeps a reference to its services, so they are declared before the club and outlive it
// at program end.
LocalClubServices services;
std::unique_ptr<ClubData> club;
std::map<std::string, std::vector<double>> times;  // workload -> seconds of each run
int lines = 0, walked = 0;

// Works on a copy, so the stored runs keep their order. With 30 runs it averages v[14] and v[15].
// An empty list gives 0, as when a benchmark filter leaves a workload out.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

void BM_OpenAndFill(benchmark::State& state) {
    for (auto _ : state) {
        const auto t = Clock::now();
        club->SwitchDatabase(1);
        // A lap inside the fill time: the clock from t runs on, so "fill" includes "open".
        times["open"].push_back(Since(t));
        TzlMedlRegForm binding(*club);
        TERegFormDlg form(binding, MemberRegisterCaption());
        form.FormCreate();
        const double s = Since(t);
        state.SetIterationTime(s);
        times["fill"].push_back(s);
        lines = form.Count();
        // Closed after the time is taken. Left open, the club would be closed by the next
        // SwitchDatabase, inside that run's measured time.
        club->CloseDatabaseFiles();
    }
}

void BM_BareWalk(benchmark::State& state) {
    const std::string name = club->FileSetName("Medl01");
    auto buffer = std::make_unique<MedlRec>();
    for (auto _ : state) {
        const auto t = Clock::now();
        FileBlockPtr fb = nullptr;
        OpenFileBlock(fb, name, static_cast<int>(MedlRecLen));
        if (!IsamSuccess) {
            // A run that cannot open the file records no time and ends the benchmark; leaving the
            // function is needed because SkipWithError does not leave the loop.
            state.SkipWithError("cannot open the member file");
            return;
        }
        int n = 0;
        std::int32_t ref = 0;
        IsamKeyStr key("");
        // Sets the position on path 1 back to the start, so that the first NextKey gives the
        // lowest key.
        ClearKey(fb, 1);
        for (;;) {
            NextKey(fb, 1, ref, key);
            if (!IsamSuccess) break;
            GetRec(fb, ref, buffer.get());
            // Only records really read are counted, so the printed figure can be held against the
            // member count.
            if (IsamSuccess) ++n;
        }
        const double s = Since(t);
        state.SetIterationTime(s);
        times["bare-walk"].push_back(s);
        walked = n;
        CloseFileBlock(fb);
    }
}

} // namespace

int main(int argc, char** argv) {
    BenchFolder dir(argc, argv, "register_bench_data");
    if (!dir.ok) return 1;
    const std::string& folder = dir.path;
    std::vector<char*>& args = dir.rest;
    // Filled in before AllocateRecordBuffers, which asks the services for the data folder and has
    // them start the engine.
    services.dataDir = folder;
    services.startIsam = [] { return InitIsam(0, 200) >= 8; };
    services.exitIsam = [] { ExitIsam(); };
    club = std::make_unique<ClubData>(services);
    if (!club->AllocateRecordBuffers()) {
        std::fprintf(stderr, "the club data could not start\n");
        return 1;
    }
    clubgen::Options o;
    o.members = MaxMembers;
    o.holes = 0;
    o.seasons = 0;
    std::printf("making the club: %d members in %s\n", o.members, folder.c_str());
    clubgen::Generate(*club, o);
    // Both workloads open the files themselves, so the generated club is closed before the first
    // of them.
    club->CloseDatabaseFiles();

    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    auto setup = [](benchmark::internal::Benchmark* b) {
        // Manual time makes the library use the value given to SetIterationTime, which leaves the
        // closing out.
        b->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
    };
    setup(benchmark::RegisterBenchmark("BareWalk", BM_BareWalk));
    setup(benchmark::RegisterBenchmark("MemberRegister/open-and-fill", BM_OpenAndFill));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double fill = Median(times["fill"]), bare = Median(times["bare-walk"]);
    std::printf("\nmembers %d, list lines %d, records walked %d (medians of %zu runs)\n", MaxMembers, lines, walked,
                times["fill"].size());
    std::printf("open-and-fill-ms %.3f\n", fill * 1e3);
    std::printf("bare-walk-ms %.3f\n", bare * 1e3);
    std::printf("of which opening the club-ms %.3f\n", Median(times["open"]) * 1e3);
    // The bare median is 0 when that workload did not run, and then there is no ratio to print.
    if (bare > 0) std::printf("fill-vs-bare-walk %.2f\n", fill / bare);

    // Ending the club closes its files and needs the engine, so the engine and the folder go
    // afterwards.
    club->EndClubData();
    club.reset();
    IsamCloseAtProgramEnd();
    ExitIsam();
    dir.RemoveOwn();
    return 0;
}
