#pragma once
// A fresh data folder that receives an import: its own services and club data
// context, with an empty club file made as the "skapa nya" command makes it.
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "club/club_data.h"
#include "club/file_care.h"
#include "exchange/exchange_import.h"
#include "storage/isam.h"
#include "tests/support/temp_dir.h"

namespace importtest {

struct Receiver {
    testsupport::TempDir dir;
    LocalClubServices svc;
    std::unique_ptr<ClubData> club;

    explicit Receiver(bool withClubFile = true) {
        svc.dataDir = dir.str();
        svc.clock = [] { return ClockReading{2031, 4, 2, 19, 20, 5, 0, 3}; };
        club = std::make_unique<ClubData>(svc);
        club->AllocateRecordBuffers();
        if (withClubFile) CreateClubFile(*club);
    }
    ~Receiver() {
        club->CloseDatabaseFiles();
        club.reset();
    }

    // Writes a file into the folder of imported files and imports it as
    // file `number` of `count` of one batch.
    void Import(ExchangeImport& batch, const testsupport::TempDir& files, const std::string& name,
                const std::string& bytes, int number = 1, int count = 1) {
        testsupport::WriteFileBytes(files.file(name), bytes);
        batch.ImportFile(NoWindow, name, files.str(), number, count);
    }

    // The names in the data folder.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename().string());
        return names;
    }
};

// Calls visit for every competition of the open season in key order, with
// the competition in CurAnm and its team record in CurLag.
template <typename Visit>
void ForEachCompetition(ClubData& club, Visit visit) {
    std::int32_t rec = 0;
    bool found = false, fileEnd = false;
    club.FindCompetition(ClearRtn, "", rec, found, fileEnd);
    for (;;) {
        club.FindCompetition(NextRtn, "", rec, found, fileEnd);
        if (!found) break;
        visit();
    }
}

// Every live record of the member file and of the open season's competition
// file is in its index once, and the index names no other record.
inline std::string IndexProblem(ClubData& club) {
    auto walk = [](FileBlockPtr fb, int used) -> std::string {
        std::set<std::int32_t> seen;
        ClearKey(fb, 1);
        IsamKeyStr key;
        key.clear();
        for (;;) {
            std::int32_t ref = 0;
            NextKey(fb, 1, ref, key);
            if (!IsamSuccess) break;
            if (!seen.insert(ref).second) return "a record twice in the index";
        }
        if (static_cast<int>(seen.size()) != used)
            return "index holds " + std::to_string(seen.size()) + " of " + std::to_string(used);
        return {};
    };
    if (club.MedlFileOpen) {
        const std::string m = walk(club.MedlFile, UsedRecs(club.MedlFile));
        if (!m.empty()) return "members: " + m;
    }
    if (club.SeasonFilesOpen) {
        const std::string a = walk(club.AnmFile, UsedRecs(club.AnmFile));
        if (!a.empty()) return "competitions: " + a;
    }
    return {};
}

} // namespace importtest
