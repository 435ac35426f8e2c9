// The engine's three files of one block, as damaged or hostile as they come:
// the input is split into the record file, the index file and the save file
// (a missing separator leaves the later files out). The block is opened with
// a wrong expected record length (refused, nothing left open, no save file
// left behind), then without one; its records and keys are walked, found,
// added and deleted; it is closed and opened again with its own length: it
// must open again, and a block that was sound when it was opened (validator,
// free chain, records) must pass the validator again.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "storage/isam.h"
#include "tests/storage/isam_crash_support.h"

namespace fs = std::filesystem;
using fuzzsupport::Expect;
using fuzzsupport::Faults;

namespace {

// Records longer than this are not read into memory: the program's own are
// far shorter and always opened with their expected length.
constexpr std::int32_t LongestRecordRead = 1 << 16;

// The record file's header fields, for the report of a failed expectation.
std::string HeaderText(const std::string& name) {
    std::ifstream in(name + ".DAT", std::ios::binary);
    std::string dat(21, '\0');
    in.read(dat.data(), 21);
    dat.resize(static_cast<std::size_t>(in.gcount()));
    std::string s = "header";
    for (std::size_t at = 0; at + 4 <= dat.size() && at < 20; at += 4) {
        std::int32_t v = 0;
        std::memcpy(&v, dat.data() + at, 4);
        s += " " + std::to_string(v);
    }
    if (dat.size() > 20) s += " marker " + std::to_string(static_cast<unsigned char>(dat[20]));
    return s;
}

// The index passes the validator, and the record file's free chain and
// records read as they should (checked on small blocks only).
bool Sound(FileBlockPtr fb) {
    if (fb->recLen() > LongestRecordRead || fb->keyPaths[0].allocated > 2000) return false;
    if (!crashsupport::ValidateBlock(fb).empty()) return false;
    std::vector<std::string> faults;
    crashsupport::ReadState(fb, faults);
    return faults.empty();
}

void ExpectNothingOpen(const char* when) {
    Expect(OpenFileBlocks.empty(), "a failed open left a block open", when);
}

// Walks, finds, adds and deletes; stops at a failed repair (the block is
// unusable then, as it would be for the program).
void Exercise(FileBlockPtr fb, const std::uint8_t* data, std::size_t size) {
    (void)UsedRecs(fb);
    (void)FileLen(fb);
    const std::int32_t len = fb->recLen();
    if (len > LongestRecordRead) return;
    std::vector<unsigned char> rec(static_cast<std::size_t>(len));
    const std::int32_t allocated = fb->keyPaths[0].allocated;
    for (std::int32_t r = 0; r <= allocated && r <= 40; ++r) GetRec(fb, r, rec.data());
    GetRec(fb, allocated + 1, rec.data());
    GetRec(fb, -1, rec.data());

    std::vector<std::vector<std::pair<std::string, std::int32_t>>> seen(static_cast<std::size_t>(fb->keyPathCount) + 1);
    for (int p = 1; p <= fb->keyPathCount && p <= 8; ++p) {
        ClearKey(fb, p);
        std::int32_t ref = 0;
        IsamKeyStr key{};
        key.clear();
        for (int step = 0; step < 200; ++step) {
            NextKey(fb, p, ref, key);
            if (!IsamSuccess) break;
            seen[static_cast<std::size_t>(p)].emplace_back(key.str(), ref);
        }
        for (std::size_t i = 0; i < seen[static_cast<std::size_t>(p)].size() && i < 5; ++i) {
            std::int32_t found = 0;
            FindKey(fb, p, found, seen[static_cast<std::size_t>(p)][i].first);
        }
        IsamKeyStr probe{};
        probe = "M";
        SearchKey(fb, p, ref, probe);
        if (IsamError == IsamErrRepairFailed) return;
    }

    // A new record under a key on every path, then both taken out again.
    std::memset(rec.data(), 0, rec.size());
    std::memcpy(rec.data() + 4, data, std::min<std::size_t>(size, rec.size() - 4));
    std::int32_t ref = 0;
    AddRec(fb, ref, rec.data());
    if (IsamError == IsamErrRepairFailed) return;
    if (IsamSuccess) {
        PutRec(fb, ref, rec.data());
        for (int p = 1; p <= fb->keyPathCount && p <= 8; ++p) {
            AddKey(fb, p, ref, "ny post");
            if (IsamError == IsamErrRepairFailed) return;
            std::int32_t found = 0;
            FindKey(fb, p, found, "ny post");
            DeleteKey(fb, p, ref, "ny post");
            if (IsamError == IsamErrRepairFailed) return;
        }
        DeleteRec(fb, ref);
        if (IsamError == IsamErrRepairFailed) return;
    }
    // An existing pair and record taken out, and the pair put back.
    for (int p = 1; p <= fb->keyPathCount && p <= 8; ++p) {
        const auto& pairs = seen[static_cast<std::size_t>(p)];
        if (pairs.empty()) continue;
        const auto& [key, r] = pairs[pairs.size() / 2];
        DeleteKey(fb, p, r, key);
        if (IsamError == IsamErrRepairFailed) return;
        if (IsamSuccess) AddKey(fb, p, r, key);
        if (IsamError == IsamErrRepairFailed) return;
    }
    if (allocated >= 1) DeleteRec(fb, allocated);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitIsam(0, 64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> parts = fuzzsupport::SplitParts(data, size, 3);
    const fs::path dir = fuzzsupport::FreshDir("block");
    const char* const ext[3] = {".DAT", ".IX", ".DIA"};
    for (std::size_t i = 0; i < parts.size(); ++i) fuzzsupport::WriteBytes(dir / ("BLK" + std::string(ext[i])), parts[i]);
    const std::string name = (dir / "BLK").string();
    const fs::path save = dir / "BLK.DIA";
    const bool hadSave = fs::exists(save);

    std::int32_t headerLen = 0;
    if (parts[0].size() >= 16) std::memcpy(&headerLen, parts[0].data() + 12, 4);

    // A wrong expected length is refused whatever else the files hold.
    FileBlockPtr fb = nullptr;
    OpenFileBlock(fb, name, static_cast<int>(static_cast<std::uint32_t>(headerLen) + 1u));
    Expect(!IsamSuccess && fb == nullptr, "an open with a wrong record length succeeded");
    ExpectNothingOpen("with a wrong record length");
    Expect(hadSave || !fs::exists(save), "a refused open left the save file it created");

    OpenFileBlock(fb, name);
    if (!IsamSuccess) {
        Expect(fb == nullptr, "a failed open gave a block");
        ExpectNothingOpen("without a record length");
        Expect(hadSave || !fs::exists(save), "a failed open left the save file it created");
        return 0;
    }
    const std::int32_t len = fb->recLen();
    const bool sound = Sound(fb);
    Exercise(fb, data, size);
    const bool repairFailed = IsamError == IsamErrRepairFailed;
    CloseFileBlock(fb);
    ExpectNothingOpen("after the close");
    if (repairFailed) return 0;

    // Whatever the files held, what opened once opens again.
    OpenFileBlock(fb, name, len);
    if (!IsamSuccess) Expect(false, "a block did not open again", std::to_string(IsamError) + ", " + HeaderText(name));
    if (sound) {
        const std::vector<std::string> faults = crashsupport::ValidateBlock(fb);
        Expect(faults.empty(), "a sound block was left damaged:", Faults(faults));
    }
    if (IsamSuccess) CloseFileBlock(fb);
    ExpectNothingOpen("after the second open");
    return 0;
}
