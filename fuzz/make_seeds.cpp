// Writes the seed inputs of the fuzz targets from files the program itself
// writes: a small club made by the club layer (its record, index and save
// files, its records, and its three exports), and the default configuration
// with a stored printer. Usage: make_seeds FOLDER (one subfolder per target).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "base/clock.h"
#include "base/config.h"
#include "base/ixport.h"
#include "base/messages.h"
#include "club/club_data.h"
#include "club/records.h"
#include "exchange/exchange_export.h"
#include "fuzz/fuzz_support.h"
#include "storage/isam.h"
#include "tests/club/club_generator.h"

namespace fs = std::filesystem;
using fuzzsupport::PartSeparator;
using fuzzsupport::ReadBytes;
using fuzzsupport::WriteBytes;

namespace {

// Checks that have failed so far. One failure does not end the run: the remaining seeds are still
// written, and main turns a count above zero into exit status 1.
int failures = 0;
// Reports and counts, but returns to the caller either way. Code that cannot go on after a failed
// check has to test the condition again itself, as the size test in ConfigSeeds does.
void Check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "make_seeds: %s\n", what.c_str());
    ++failures;
}

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// a plain char holds for letters above 127 where char is signed.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The club's files: each block as one input, and a few records of each kind.
void ClubSeeds(const fs::path& out, const fs::path& scratch) {
    const fs::path data = scratch / "club";
    fs::create_directories(data);
    LocalClubServices svc;
    svc.dataDir = data.string();
    svc.startIsam = [] { return InitIsam(0, 64) >= 8; };
    svc.exitIsam = [] { ::ExitIsam(); };
    // A fixed reading, so anything the club layer derives from this clock is the same in every
    // run.
    svc.clock = [] { return ClockReading{2025, 4, 7, 12, 0, 0, 0, 1}; };
    auto club = std::make_unique<ClubData>(svc);
    Check(club->AllocateRecordBuffers(), "no record buffers");
    clubgen::Options o;
    o.members = 70;  // more keys than one index page holds
    o.seasons = 1;
    o.competitions = 3;
    o.maxEntries = 12;
    clubgen::Generate(*club, o);
    // Generate gives no result here, so its outcome is taken from the index layer's global status.
    Check(IsamSuccess, "the club was not made: " + std::to_string(IsamError));

    // The three exports, through the channel as the menu writes them.
    const fs::path text = out / "text_channel";
    fs::create_directories(text);
    SetIxportCaption("KanvoW64.2024 240416 test");
    using Export = ExportOutcome (*)(ClubData&, WindowHandle);
    const std::pair<const char*, Export> exports[] = {
        {"klubb.mdl", &ExportBas}, {"medlemmar.mdl", &ExportPersoner}, {"tavlingar.mdl", &ExportTavlingar}};
    for (const auto& [name, run] : exports) {
        const std::string path = (text / name).string();
        // The export asks for its file name through the file dialog, and this runner answers in
        // the user's place. It holds its own copy of path because it stays installed after the
        // loop round, and with it path, has ended.
        SetFileDialogRunner([path](const FileDialogRequest&, std::string& chosen) {
            chosen = path;
            return true;
        });
        Check(run(*club, NoWindow).closedOk, std::string("export ") + name);
    }
    // Takes away the last runner, which would otherwise go on answering with the path of
    // tavlingar.mdl.
    SetFileDialogRunner({});
    // The club goes first, then the index layer is closed, and only then are the files read back
    // from disk below. Reading them while the club still had them open could miss data not yet
    // written.
    club.reset();
    IsamCloseAtProgramEnd();

    const fs::path engine = out / "engine_files";
    const fs::path records = out / "club_records";
    fs::create_directories(engine);
    fs::create_directories(records);
    // Maps a record length to the kind byte put before each record seed. The four lengths must
    // differ: a map keeps only the first of two equal keys.
    const std::map<std::size_t, char> kinds = {{InfoRecLen, 0}, {MedlRecLen, 1}, {AnmRecLen, 2}, {LagRecLen, 3}};
    for (const auto& entry : fs::directory_iterator(data)) {
        if (Upper(entry.path().extension().string()) != ".DAT") continue;
        const std::string stem = entry.path().stem().string();
        const std::string dat = ReadBytes(entry.path());
        // Either part stays empty when the club has no such file. Both separators are written even
        // then, so an engine seed has three parts in a fixed order.
        std::string ix, dia;
        for (const auto& other : fs::directory_iterator(data)) {
            if (other.path().stem().string() != stem) continue;
            const std::string ext = Upper(other.path().extension().string());
            if (ext == ".IX") ix = ReadBytes(other.path());
            if (ext == ".DIA") dia = ReadBytes(other.path());
        }
        std::string joined = dat;
        joined.append(PartSeparator).append(ix).append(PartSeparator).append(dia);
        WriteBytes(engine / stem, joined);

        std::int32_t len = 0;
        // The record length is taken from bytes 12 to 15 of the data file. A shorter file leaves
        // len at 0, which matches no kind, so it gives an engine seed but no record seeds.
        if (dat.size() >= 16) std::memcpy(&len, dat.data() + 12, 4);
        const auto kind = kinds.find(static_cast<std::size_t>(len));
        if (kind == kinds.end()) continue;
        // Record 0 is passed over, and at most records 1, 6 and 11 are taken, each only if it lies
        // wholly in the file. With len 100 and 1150 bytes, records 1 and 6 fit, while record 11
        // would need 1200 and ends the loop.
        for (std::size_t r = 1, n = 0; (r + 1) * static_cast<std::size_t>(len) <= dat.size() && n < 3; r += 5, ++n)
            WriteBytes(records / (stem + "-" + std::to_string(r)),
                       std::string(1, kind->second) + dat.substr(r * static_cast<std::size_t>(len), static_cast<std::size_t>(len)));
    }
    Check(!fs::is_empty(engine) && !fs::is_empty(records), "no club files");
}

// The default configuration, and one with a stored printer in another
// selected setting: each split into its main block and the two settings.
void ConfigSeeds(const fs::path& out, const fs::path& scratch) {
    const fs::path home = scratch / "home";
    fuzzsupport::UseHome(home);
    const fs::path dir = out / "config_file";
    fs::create_directories(dir);

    // Reads the configuration back from disk, so it has to follow ExitConfig. An image of the
    // wrong size is counted as a failure and gives no seed, since the offsets used below hold only
    // for a full file.
    auto write = [&](const std::string& name) {
        const std::string image = ReadBytes(std::string(ConfigFileName.view()));
        Check(image.size() == ConfigFileSize, "no configuration file");
        if (image.size() != ConfigFileSize) return;
        // Points into image, which must stay unchanged until both selected settings have been
        // looked up.
        const auto main = reinterpret_cast<const ConfigMainBlock*>(image.data());
        std::string joined = image.substr(MainConfigOffset, ConfigMainBlock::Size);
        joined.append(PartSeparator)
            .append(image.substr(LabelSettingOffset(main->selectedLabelSetting()), LabelSettingBlock::Size))
            .append(PartSeparator)
            .append(image.substr(PrintSettingOffset(main->selectedPrintSetting()), PrintSettingBlock::Size));
        WriteBytes(dir / name, joined);
    };
    initdefprini(OwnAppSlot, true, "");
    ExitConfig();
    write("default");

    initdefprini(OwnAppSlot, true, "");
    // These selections decide which setting blocks write cuts out, so the second seed carries
    // label setting 3 and print setting 4.
    MainConfig->setSelectedLabelSetting(3);
    MainConfig->setSelectedPrintSetting(4);
    MainConfig->setExchangeFolder((home / "Documents").string());
    PrinterDescription d;
    d.driver = "CUPS";
    d.device = "kontoret";
    d.port = "ipp://kontoret.local/";
    d.orientation = 2;
    d.marginLeft = 1000;
    d.marginTop = 1500;
    WritePrinterDescription(d, PrintConfig->printer);
    // Follows WritePrinterDescription because it works on the printer block just filled and gets
    // no description of its own.
    MakeDevNames(PrintConfig->printer);
    WritePrinterDescription(d, LabelConfig->printer);
    MakeDevNames(LabelConfig->printer);
    PrintConfig->setFottext("Klubbens egen sidfot");
    PrintConfig->setPictureFile(1, (home / "logga.png").string());
    PrintConfig->setPictureActive(1, true);
    PrintConfig->setPictureDivisor(1, 3);
    ExitConfig();
    write("printer");
}

}  // namespace

// Exits with 0 when all checks held, 1 when one failed and 2 on wrong usage.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    const fs::path out = fs::absolute(argv[1]);
    std::error_code ec;
    // Empties the whole target folder, so FOLDER must not hold anything to be kept. A folder that
    // does not exist yet is no error.
    fs::remove_all(out, ec);  // seeds only, nothing a run added
    fs::create_directories(out);
    const fs::path scratch = fuzzsupport::ScratchDir();
    fuzzsupport::QuietMessages();
    ClubSeeds(out, scratch);
    ConfigSeeds(out, scratch);
    return failures == 0 ? 0 : 1;
}
