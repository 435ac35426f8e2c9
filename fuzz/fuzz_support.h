#pragma once
// What the fuzz targets share: quiet message boxes, a home folder and a
// scratch folder of their own (in memory when
// /dev/shm is there, so that flushes cost nothing), whole-file writes and
// reads, the split of one input into several files, and the check that ends
// a run with a report when an expectation fails.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/config.h"
#include "base/messages.h"

namespace fuzzsupport {

// Message boxes that nobody sees: every box is answered with OK.
class QuietBoxes : public MessageBoxes {
public:
    int Show(MessageBoxKind, std::string_view) override { return MsgButtonOk; }
};

// Installs quiet message boxes for the rest of the process.
inline void QuietMessages() {
    static QuietBoxes boxes;
    SetMessageBoxes(&boxes);
}

// A home folder of its own (emptied): the configuration and documents
// folders below it, found through the environment as at a real start.
inline void UseHome(const std::filesystem::path& home) {
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    std::filesystem::create_directories(home / ".config");
    std::filesystem::create_directories(home / "Documents");
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
    SetDocumentsFolder("");
    CompanyFolderName = "KanvoW64";
}

// Separates the files of one input; the seed maker joins files with it.
inline constexpr std::string_view PartSeparator = "\n--8<--\n";

// A folder of this process, removed when it ends.
inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path();
        std::filesystem::path d = base / ("klubb-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(d, ec);
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code e;
            std::filesystem::remove_all(ScratchDir(), e);
        });
        return d;
    }();
    return dir;
}

// An empty folder below the scratch folder (emptied when it exists).
inline std::filesystem::path FreshDir(const std::string& name) {
    const std::filesystem::path d = ScratchDir() / name;
    std::error_code ec;
    std::filesystem::remove_all(d, ec);
    std::filesystem::create_directories(d);
    return d;
}

inline void WriteBytes(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The input split at PartSeparator into at most maxParts parts (the last one
// takes the rest); fewer parts when the input holds fewer separators.
inline std::vector<std::string_view> SplitParts(const std::uint8_t* data, std::size_t size, std::size_t maxParts) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < maxParts) {
        const std::size_t at = rest.find(PartSeparator);
        if (at == std::string_view::npos) break;
        parts.push_back(rest.substr(0, at));
        rest.remove_prefix(at + PartSeparator.size());
    }
    parts.push_back(rest);
    return parts;
}

// The faults of a check in one line.
inline std::string Faults(const std::vector<std::string>& faults) {
    std::string s;
    for (const std::string& f : faults) s += f + "; ";
    return s;
}

// Ends the run with the reason when an expectation fails: libFuzzer keeps the
// input that did it.
inline void Expect(bool ok, const char* what, const std::string& detail = {}) {
    if (ok) return;
    std::fprintf(stderr, "expectation failed: %s %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace fuzzsupport
