/*
 * Supplies the about boxes with a random choice of box, the memory figures and the fixed texts and
 * links. CurrentMemoryStatus gathers the process limit and two /proc texts for MemoryStatusFrom,
 * which does the arithmetic, and MemorySummary formats the outcome.
 */
#include "shell/about.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "base/codepage.h"
#include "base/config.h"
#include "base/text.h"
#include "base/version.h"
#include "shell/zelm_main.h"

AboutBoxKind ChooseAboutBox() {
    ReseedRandomPick();
    return RandomPick(2) == 0 ? AboutBoxKind::Plain : AboutBoxKind::ProductFamily;
}

MemoryStatus MemoryStatusFrom(std::string_view meminfo, std::string_view selfStatus, std::int64_t addressLimit) {
    auto field = [&](std::string_view text, std::string_view name) {
        // Negative results become 0, so a figure without a usable value adds nothing to the sums
        // below.
        return std::max<std::int64_t>(0, MemInfoBytes(text, name));
    };
    MemoryStatus m;
    m.totalPhys = field(meminfo, "MemTotal");
    // Read without the clamp, because a negative result must stay distinct from a real 0: only
    // then does MemFree stand in.
    std::int64_t avail = MemInfoBytes(meminfo, "MemAvailable");
    if (avail < 0) avail = field(meminfo, "MemFree");
    // With 8000 in total and 2000 available this gives 6000 * 100 / 8000 = 75. The min keeps the
    // part in use from going negative, and a total of 0 leaves the load at 0 instead of dividing
    // by it.
    if (m.totalPhys > 0)
        m.loadPercent = static_cast<int>(std::clamp<std::int64_t>(
            (m.totalPhys - std::min(avail, m.totalPhys)) * 100 / m.totalPhys, 0, 100));
    m.totalSwap = field(meminfo, "SwapTotal");
    m.availSwap = std::min(field(meminfo, "SwapFree"), m.totalSwap);
    const std::int64_t machine = m.totalPhys + m.totalSwap;
    const std::int64_t used = addressLimit >= 0 ? field(selfStatus, "VmSize") : 0;
    // With 8 GiB of memory and 2 GiB of swap, a limit of 4 GiB gives 4 GiB, and no limit gives 10
    // GiB.
    m.totalVirtual = addressLimit >= 0 ? std::min(addressLimit, machine) : machine;
    // Capped at the total so that UsedPercent cannot fall below 0.
    m.availVirtual = std::min(VirtualRoom(addressLimit, used, machine), m.totalVirtual);
    return m;
}

namespace {
std::string ReadText(const char* path) {
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double UsedPercent(std::int64_t avail, std::int64_t total) {
    if (total <= 0) return 0.0;
    return (1.0 - static_cast<double>(avail) / static_cast<double>(total)) * 100.0;
}

// The shift divides by 1048576 and drops the remainder: 1572864 bytes give 1. The long long result
// matches %lld in MemorySummary.
long long MiB(std::int64_t bytes) { return static_cast<long long>(bytes >> 20); }
} // namespace

MemoryStatus CurrentMemoryStatus() {
    std::int64_t limit = -1;
    rlimit rl{};
    // rlim_t is unsigned on Linux, so a value above INT64_MAX would not fit the signed limit; it
    // stays at -1 then, which means no limit.
    if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur <= static_cast<rlim_t>(INT64_MAX))
        limit = static_cast<std::int64_t>(rl.rlim_cur);
    return MemoryStatusFrom(ReadText("/proc/meminfo"), ReadText("/proc/self/status"), limit);
}

std::string MemorySummary(const MemoryStatus& m, std::int64_t lowPhys, std::int64_t lowVirtual) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "system %d%% av totalt %lldmb\r\npagefile %2.0f%% av totalt %lldmb\r\nvirtual %2.0f%% av totalt "
                  "%lldmb\r\nsystemleft %2.0fmb\r\ntotalleft %2.0fmb",
                  m.loadPercent, MiB(m.totalPhys), UsedPercent(m.availSwap, m.totalSwap), MiB(m.totalSwap),
                  UsedPercent(m.availVirtual, m.totalVirtual), MiB(m.totalVirtual),
                  static_cast<double>(lowPhys) / 1048576.0, static_cast<double>(lowVirtual) / 1048576.0);
    return buf;
}

std::string AboutVersionText() { return "ver " + std::string(VersionYearText); }

std::string AboutMakerText() { return Ansi("för orienteringsklubbar") + std::string(VersionDateText); }

std::array<AboutLink, 4> AboutLinks(std::string_view baseName) {
    // The base name becomes UTF-8 before it is percent-encoded, so the escapes in the mail address
    // stand for UTF-8 bytes.
    const std::string subject = "?subject=" + PercentEncode("program: " + AnsiToUtf8(baseName));
    const std::string web(MakerWebAddress);
    return {{{std::string(MakerMailAddress), "mailto:" + std::string(MakerMailAddress) + subject},
             {std::string(MakerSupportMailAddress), "mailto:" + std::string(MakerSupportMailAddress) + subject},
             {web, "https://" + web + "/index.html"},
             {web + "/program", "https://" + web + "/program/index.html"}}};
}

std::array<std::string, 8> AboutProducts() {
    return {Ansi("klubbzelm  - klubbens kassabok"),
            Ansi("medlemszelm w64  - medlemmar, tävlingar och avgifter"),
            Ansi("banzelm  - banläggning och kontroller"),
            Ansi("resultatzelm  - resultat på plats"),
            Ansi("kartzelm  - kartförråd och tryck"),
            Ansi("stafettzelm  - lag och sträckor"),
            Ansi("etikettzelm  - adressetiketter"),
            Ansi("lägerzelm  - läger och resor")};
}
