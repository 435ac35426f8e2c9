#pragma once
// The plain part of the about boxes: which box shows, and the memory
// summary of the plain box.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class AboutBoxKind { Plain, ProductFamily };
// Either box with equal chance, through RandomPick (shell/zelm_main.h).
AboutBoxKind ChooseAboutBox();

// The machine's memory as the summary reads it, in bytes.
struct MemoryStatus {
    int loadPercent = 0;            // memory in use, of the physical memory
    std::int64_t totalPhys = 0;
    std::int64_t totalSwap = 0, availSwap = 0;
    std::int64_t totalVirtual = 0, availVirtual = 0;
};
// From the texts of /proc/meminfo and /proc/self/status and the process's
// address-space limit (< 0: none). Without a limit the virtual space is the
// room the memory checks count with: the machine's memory and swap.
MemoryStatus MemoryStatusFrom(std::string_view meminfo, std::string_view selfStatus, std::int64_t addressLimit);
// The same for this machine now.
MemoryStatus CurrentMemoryStatus();

// Five lines, "\r\n" between them: load and total memory, swap (the page
// file) and virtual space in use and their totals, and the smallest margins
// of physical and virtual memory the memory checks have seen. A total of 0
// (no swap) counts as nothing in use.
std::string MemorySummary(const MemoryStatus& m, std::int64_t lowPhys, std::int64_t lowVirtual);

// The texts of the plain box.
std::string AboutVersionText();   // "ver  2024"
std::string AboutMakerText();     // the maker line and the version date

// The four links of the product-family box: caption and address. Two open a
// mail to the maker with the subject "program: " and the base name, two the
// maker's web pages.
struct AboutLink {
    std::string caption;  // Windows-1252
    std::string address;  // percent-encoded
};
std::array<AboutLink, 4> AboutLinks(std::string_view baseName);
// The maker's products as the product-family box lists them; this program
// is the second.
std::array<std::string, 8> AboutProducts();
