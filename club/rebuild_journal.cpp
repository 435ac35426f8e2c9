// The rebuild's journal on disk: a small binary file in the data folder,
//   "KLBIXJ01", club, selected season, step, season, had-save byte,
//   table length and entries (int32, little-endian), then a checksum,
// written under a second name and renamed over the first.
#include <cstdio>
#include <cstring>

#include "club/file_care.h"
#include "storage/file_layer.h"

namespace {

constexpr char Magic[8] = {'K', 'L', 'B', 'I', 'X', 'J', '0', '1'};
constexpr std::string_view NewJournalName = "filetmp.JRT";
constexpr std::int32_t MaxTable = 1 << 16;

// An empty folder means the current directory, and the slash is added only when missing.
std::string InFolder(const std::string& folder, std::string_view leaf) {
    std::string r = folder.empty() ? std::string(".") : folder;
    if (r.back() != '/') r += '/';
    r += leaf;
    return r;
}

// Appends the low bytes of v, lowest first, whatever the machine's byte order: 0x0102 in two bytes
// becomes 02 01.
void Put(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Moves at past the number it reads. There is no bounds check, so the caller must have checked the
// length first.
std::uint64_t Get(const std::string& in, std::size_t& at, int bytes) {
    std::uint64_t v = 0;
    // Without the unsigned char step, a byte like 0xFF could sign-extend and overwrite the higher
    // bytes.
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    at += static_cast<std::size_t>(bytes);
    return v;
}

std::uint64_t Checksum(std::string_view bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

// Field order and widths must match Decode. Nothing is range-checked here: a table above MaxTable
// entries would be written but refused on reading.
std::string Encode(const RebuildJournal& j) {
    std::string out(Magic, sizeof Magic);
    Put(out, static_cast<std::uint32_t>(j.club), 4);
    Put(out, static_cast<std::uint16_t>(j.selected), 2);
    Put(out, static_cast<std::uint32_t>(j.step), 4);
    Put(out, static_cast<std::uint32_t>(j.season), 4);
    Put(out, j.hadSave ? 1 : 0, 1);
    Put(out, static_cast<std::uint32_t>(j.table.size()), 4);
    for (std::int32_t v : j.table) Put(out, static_cast<std::uint32_t>(v), 4);
    // The sum is computed before Put appends, so it covers everything from Magic to the last
    // entry.
    Put(out, Checksum(out), 8);
    return out;
}

// Works on a local r, so a refused file leaves the caller's j untouched.
bool Decode(const std::string& in, RebuildJournal& j) {
    constexpr std::size_t Head = sizeof Magic + 4 + 2 + 4 + 4 + 1 + 4;
    if (in.size() < Head + 8 || std::memcmp(in.data(), Magic, sizeof Magic) != 0) return false;
    std::size_t at = sizeof Magic;
    RebuildJournal r;
    r.club = static_cast<std::int32_t>(Get(in, at, 4));
    r.selected = static_cast<std::int16_t>(Get(in, at, 2));
    r.step = static_cast<std::int32_t>(Get(in, at, 4));
    r.season = static_cast<std::int32_t>(Get(in, at, 4));
    r.hadSave = Get(in, at, 1) != 0;
    const auto n = static_cast<std::int32_t>(Get(in, at, 4));
    // Settles the exact length before the loop reads: n = 3 needs 27 + 12 + 8 = 47 bytes. A
    // negative n must go first, as the cast would make it huge.
    if (n < 0 || n > MaxTable || in.size() != Head + 4 * static_cast<std::size_t>(n) + 8) return false;
    for (std::int32_t k = 0; k < n; ++k) r.table.push_back(static_cast<std::int32_t>(Get(in, at, 4)));
    if (Get(in, at, 8) != Checksum(std::string_view(in).substr(0, at - 8))) return false;
    // A state this program does not write is no state to go on from.
    if (r.club < 1 || r.club > 99 || r.step < RebuildJournal::MembersMoving || r.step > RebuildJournal::Done ||
        r.season < 0 || r.season > 10 || (r.step != RebuildJournal::MembersMoving && r.table.empty()))
        return false;
    j = std::move(r);
    return true;
}

} // namespace

// Each step runs only if the earlier ones succeeded, and the flush precedes the rename so that the
// final name is not given to unflushed data. False can also come after the rename, when SyncFolder
// fails.
bool WriteRebuildJournal(const std::string& folder, const RebuildJournal& journal) {
    FileLayer& fl = CurrentFileLayer();
    const std::string fresh = InFolder(folder, NewJournalName);
    const std::string bytes = Encode(journal);
    int h = -1;
    if (fl.Create(fresh, h)) return false;
    std::size_t done = 0;
    int err = fl.WriteAt(h, 0, bytes.data(), bytes.size(), done);
    // A short write without an error code still counts as failure.
    if (!err && done != bytes.size()) err = WinDiskFull;
    if (!err) err = fl.Flush(h);
    // The handle is closed even after an error, but the first error is the one kept.
    const int closeErr = fl.Close(h);
    if (!err) err = closeErr;
    if (!err && std::rename(fresh.c_str(), InFolder(folder, RebuildJournalName).c_str()) != 0) err = WinAccessDenied;
    if (!err) err = fl.SyncFolder(fresh);
    if (err) fl.Delete(fresh);
    return err == 0;
}

JournalState ReadRebuildJournal(const std::string& folder, RebuildJournal& journal) {
    FileLayer& fl = CurrentFileLayer();
    const std::string name = InFolder(folder, RebuildJournalName);
    if (!fl.Exists(name)) return JournalState::Absent;
    int h = -1;
    // A file that vanished between Exists and Open counts as absent, not damaged.
    if (const int err = fl.Open(name, h)) return err == WinFileNotFound ? JournalState::Absent : JournalState::Damaged;
    std::int64_t size = 0;
    std::string bytes;
    // The limit bounds the allocation; the largest journal Decode accepts is 27 + 4 * 65536 + 8 =
    // 262179 bytes.
    bool ok = fl.Size(h, size) == 0 && size >= 0 && size < (1 << 20);
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size));
        std::size_t done = 0;
        ok = fl.ReadAt(h, 0, bytes.data(), bytes.size(), done) == 0 && done == bytes.size();
    }
    fl.Close(h);
    return ok && Decode(bytes, journal) ? JournalState::Valid : JournalState::Damaged;
}

bool DeleteRebuildJournal(const std::string& folder) {
    FileLayer& fl = CurrentFileLayer();
    const std::string name = InFolder(folder, RebuildJournalName);
    fl.Delete(InFolder(folder, NewJournalName));
    // A journal already gone counts as success, so deleting twice is harmless.
    const int err = fl.Exists(name) ? fl.Delete(name) : 0;
    fl.SyncFolder(name);
    return err == 0;
}
