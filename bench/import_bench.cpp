// The exchange import of a full-size club: the generator's club (1599
// members, one season of 199 competitions with their entries) is exported
// as the three exchange files and imported into a fresh data folder, once
// with the engine's flushes left out (as the generator builds) and once with
// them, counting the flushes; then as many bare fsyncs of a small file in the
// same folder, the floor under the flushing run.
//
//   import_bench [FOLDER]
//
// The folder defaults to a new one under the temporary folder, removed at the end.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/ixport.h"
#include "club/club_data.h"
#include "club/file_care.h"
#include "exchange/exchange_export.h"
#include "exchange/exchange_import.h"
#include "storage/isam.h"
#include "tests/club/club_generator.h"
#include "tests/exchange/import_fixture.h"
#include "tests/support/counting_file_layer.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
// Measures the import of a generated club from its exchange files, without and with flushing,
// against the cost of the same number of bare fsyncs. main builds the source club, exports three
// files and calls ImportInto twice, each time into its own new folder. The counting layer, reached
// through `layer_`, is shared by both runs and must be set and reset before each. The member,
// competition and entry counts of the two imports are compared at the end and decide the exit
// code.
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "import_bench: %s (IsamError %d)\n", what.c_str(), IsamError);
    std::exit(1);
}

// Opens a club on its own data folder and closes it again when it goes out of scope, so the block
// around a Context decides when its files are closed.
struct Context {
    LocalClubServices svc;
    std::unique_ptr<ClubData> club;
    explicit Context(const std::string& dir) {
        fs::create_directories(dir);
        svc.dataDir = dir;
        svc.clock = [] { return ClockReading{2025, 4, 7, 12, 0, 0, 0, 1}; };
        club = std::make_unique<ClubData>(svc);
        if (!club->AllocateRecordBuffers()) Fail("record buffers");
    }
    ~Context() {
        // The files are closed while the ClubData that manages them still exists.
        club->CloseDatabaseFiles();
        club.reset();
    }
};

struct Counts {
    int members = 0, competitions = 0, entries = 0, teamRows = 0;
};

Counts CountSeason(ClubData& club) {
    Counts c;
    c.members = UsedRecs(club.MedlFile);
    importtest::ForEachCompetition(club, [&] {
        ++c.competitions;
        // A competition with team rows adds those and returns, so its persAnm entries are not
        // counted as well.
        if (club.CurLag->L[0].antal > 0) {
            c.teamRows += club.CurLag->L[0].antal;
            return;
        }
        // persAnm is counted from 1; slots whose prec is not above 0 are taken as empty.
        for (int i = 1; i <= MaxEntries; ++i)
            if (club.CurAnm->persAnm[i].prec > 0) ++c.entries;
    });
    return c;
}

// Set by main before the first import; ImportInto reads the flush count through it.
testsupport::CountingFileLayer* layer_ = nullptr;

// main exports and ImportInto imports in this order, and the export functions in main are matched
// to the names by index.
const char* const Files[] = {"klubb.mdl", "medlemmar.mdl", "tavlingar.mdl"};

// Imports the three files into a fresh data folder; the seconds it took.
double ImportInto(const std::string& dataDir, const std::string& files, Counts& counts) {
    Context to(dataDir);
    // A new folder has no club file, and the import is only started once one is present.
    CreateClubFile(*to.club);
    if (!to.club->InfoFilePresent) Fail("club file");
    const auto t = Clock::now();
    ExchangeImport batch(*to.club);
    std::string split;
    for (int i = 0; i < 3; ++i) {
        const auto f = Clock::now();
        // The layer's count keeps running through the whole import, so each file's share is the
        // difference: 120 before and 200 after means 80 flushes.
        const long before = layer_->Syncs();
        batch.ImportFile(NoWindow, Files[i], files, i + 1, 3);
        char part[96];
        std::snprintf(part, sizeof part, "  %s %.2f s / %ld flushes", Files[i], Since(f), layer_->Syncs() - before);
        split += part;
    }
    // Stopped before the printing and the counting, so neither is part of the import time.
    const double s = Since(t);
    std::printf("   by file:%s\n", split.c_str());
    counts = CountSeason(*to.club);
    return s;
}

// Does `n` rounds of a small write and an fsync in the same folder. With n at 0 it does no writes
// and returns almost nothing, which the ratio in main allows for.
double BareFlushes(const std::string& folder, long n) {
    const std::string name = folder + "/fsync.probe";
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0) Fail("probe file");
    const auto t = Clock::now();
    for (long i = 0; i < n; ++i) {
        // Writes the loop counter over the same bytes each time, so every fsync has a changed page
        // to write while the file stays the same size.
        if (::pwrite(fd, &i, sizeof i, 0) != static_cast<ssize_t>(sizeof i)) Fail("probe write");
        ::fsync(fd);
    }
    const double s = Since(t);
    ::close(fd);
    ::unlink(name.c_str());
    return s;
}

} // namespace

int main(int argc, char** argv) {
    const bool own = argc < 2;
    // The process id in the name keeps runs that overlap in separate folders.
    const std::string root = own ? (fs::temp_directory_path() / ("import_bench." + std::to_string(::getpid()))).string()
                                 : std::string(argv[1]);
    fs::create_directories(root);
    if (InitIsam(0, 200) < 8) Fail("engine start");
    testsupport::CountingFileLayer layer;
    layer_ = &layer;
    SetFileLayer(&layer);

    // The full-size club, built without flushing, and its three files.
    const std::string files = root + "/files";
    fs::create_directories(files);
    {
        // Lives only in this block, so the source club is closed before the first import starts.
        Context from(root + "/source");
        clubgen::Options o;
        o.seed = 2025;
        o.members = MaxMembers;
        o.seasons = 1;
        o.competitions = MaxCompetitions;
        o.maxEntries = MaxEntries;
        o.fullEvery = 4;
        o.teamEvery = 5;
        o.holes = 0;
        o.selectedSeason = 1;
        const auto t = Clock::now();
        clubgen::Generate(*from.club, o);
        std::printf("generated:        %7.2f s\n", Since(t));
        const Counts c = CountSeason(*from.club);
        std::printf("source club:      %d members, %d competitions, %d entries, %d team rows\n", c.members,
                    c.competitions, c.entries, c.teamRows);
        std::string chosen;
        // Answers the export's file dialog with whatever `chosen` holds, so the loop below must
        // set it before each export.
        SetFileDialogRunner([&chosen](const FileDialogRequest&, std::string& path) {
            path = chosen;
            return true;
        });
        using Export = ExportOutcome (*)(ClubData&, WindowHandle);
        // Same order as Files: the first function writes Files[0], and so on.
        const Export exports[] = {&ExportBas, &ExportPersoner, &ExportTavlingar};
        for (int i = 0; i < 3; ++i) {
            chosen = files + "/" + Files[i];
            if (!exports[i](*from.club, NoWindow).closedOk) Fail(std::string("export of ") + Files[i]);
        }
        SetFileDialogRunner({});
        std::printf("exchange files:   %ju + %ju + %ju bytes\n", static_cast<std::uintmax_t>(fs::file_size(files + "/" + Files[0])),
                    static_cast<std::uintmax_t>(fs::file_size(files + "/" + Files[1])),
                    static_cast<std::uintmax_t>(fs::file_size(files + "/" + Files[2])));
    }

    Counts plain, durable;
    layer.sync = false;
    // Clears the count from generating the club, so that `skipped` covers the import alone.
    layer.Reset();
    const double fast = ImportInto(root + "/import-noflush", files, plain);
    const long skipped = layer.Syncs();
    layer.sync = true;
    layer.Reset();
    const double slow = ImportInto(root + "/import-flush", files, durable);
    const long flushes = layer.Syncs();
    // As many fsyncs as the flushing import asked for, in the same root folder, so the two times
    // can be compared.
    const double bare = BareFlushes(root, flushes);

    std::printf("imported club:    %d members, %d competitions, %d entries, %d team rows\n", durable.members,
                durable.competitions, durable.entries, durable.teamRows);
    std::printf("import, no flush: %7.2f s   (%ld flushes left out)\n", fast, skipped);
    std::printf("import, flushing: %7.2f s   (%ld flushes: %ld of files, %ld of folders)\n", slow, flushes,
                layer.flushes, layer.folderSyncs);
    std::printf("bare flushes:     %7.2f s   (%ld fsyncs of a small file in the folder)\n", bare, flushes);
    // With 30 s for the import and 24 s for the bare flushes this prints 1.25. Without a bare time
    // it prints 0 and avoids the division.
    std::printf("ratio:            %7.2f     (flushing import / bare flushes; aim <= 1.5)\n", bare > 0 ? slow / bare : 0.0);
    std::printf("aim without flushing < 2 s: %s\n", fast < 2.0 ? "met" : "missed");

    SetFileLayer(nullptr);
    // The engine is closed before the folder with its files is removed.
    IsamCloseAtProgramEnd();
    if (own) fs::remove_all(root);
    // Flushing may change the time but not the result: if the counts of the two imports differ,
    // the program returns 1.
    const bool same = plain.members == durable.members && plain.competitions == durable.competitions &&
                      plain.entries == durable.entries && plain.teamRows == durable.teamRows;
    return same ? 0 : 1;
}
