// The exchange import of one file, as it comes from another installation or
// an editor, into a fresh data folder holding an empty club file (as "skapa
// nya" makes it). Afterwards every file block the import left in the folder
// must open and be sound: index, free chain and records.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/ixport.h"
#include "club/club_data.h"
#include "club/file_care.h"
#include "exchange/exchange_import.h"
#include "fuzz/fuzz_support.h"
#include "storage/isam.h"
#include "tests/storage/isam_crash_support.h"

namespace fs = std::filesystem;
using fuzzsupport::Expect;
using fuzzsupport::Faults;

namespace {

// Every block of the folder opens and is sound.
void CheckFolder(const fs::path& data) {
    for (const auto& entry : fs::directory_iterator(data)) {
        std::string ext = entry.path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (ext != ".DAT") continue;
        const std::string name = (data / entry.path().stem()).string();
        FileBlockPtr fb = nullptr;
        OpenFileBlock(fb, name);
        if (!IsamSuccess) Expect(false, "a file block of the import does not open:", name + " " + std::to_string(IsamError));
        std::vector<std::string> faults = crashsupport::ValidateBlock(fb);
        crashsupport::ReadState(fb, faults);
        if (!faults.empty()) Expect(false, "the import left a damaged file block:", name + ": " + Faults(faults));
        CloseFileBlock(fb);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietMessages();
    SetIxportCaption("KanvoW64.2024 240416 test");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path folder = fuzzsupport::FreshDir("data");
    const fs::path files = fuzzsupport::FreshDir("files");
    fuzzsupport::WriteBytes(files / "in.mdl", std::string_view(reinterpret_cast<const char*>(data), size));
    {
        LocalClubServices svc;
        svc.dataDir = folder.string();
        svc.startIsam = [] { return InitIsam(0, 64) >= 8; };
        svc.exitIsam = [] { ::ExitIsam(); };
        svc.clock = [] { return ClockReading{2031, 4, 2, 19, 20, 5, 0, 3}; };
        auto club = std::make_unique<ClubData>(svc);
        Expect(club->AllocateRecordBuffers(), "no record buffers");
        CreateClubFile(*club);
        ExchangeImport batch(*club);
        batch.ImportFile(NoWindow, "in.mdl", files.string(), 1, 1);
        club->CloseDatabaseFiles();
        club.reset();
        if (!OpenFileBlocks.empty())
            Expect(false, "the club data left a block open:", OpenFileBlocks.front()->datFile.name);
        CheckFolder(folder);
    }
    IsamCloseAtProgramEnd();
    return 0;
}
