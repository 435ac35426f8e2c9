// The about boxes' plain part: which box, the memory summary, the links.
#include "shell/about.h"

#include <gtest/gtest.h>

#include <string>

#include "base/config.h"
#include "shell/zelm_main.h"

namespace {

constexpr std::int64_t MiB = 1 << 20;

// Counts line breaks and adds one, so text without a break, even an empty one, is one line.
int Lines(const std::string& s) {
    int n = 1;
    for (std::size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at + 2)) ++n;
    return n;
}

TEST(MemorySummaryTest, FiguresFromProcFiles) {
    const std::string meminfo =
        "MemTotal:        8388608 kB\nMemFree:          100000 kB\nMemAvailable:    2097152 kB\n"
        "SwapTotal:       4194304 kB\nSwapFree:        1048576 kB\n";
    // The figures are in kB, and -1 stands for no address-space limit. The load is (8388608 -
    // 2097152) / 8388608, or 75 percent; MemAvailable is used, not MemFree.
    const MemoryStatus m = MemoryStatusFrom(meminfo, "VmSize:  1048576 kB\n", -1);
    EXPECT_EQ(m.loadPercent, 75);
    const std::string s = MemorySummary(m, 1536 * MiB, 3 * 1024 * MiB + MiB / 2);
    // Swap use is (4194304 - 1048576) / 4194304, again 75 percent. Without a limit the virtual
    // total is memory plus swap: 8192 + 4096 = 12288.
    EXPECT_EQ(s,
              "system 75% av totalt 8192mb\r\npagefile 75% av totalt 4096mb\r\nvirtual  0% av totalt 12288mb\r\n"
              "systemleft 1536mb\r\ntotalleft 3072mb");  // 3072.5 goes to the even neighbour
    EXPECT_EQ(Lines(s), 5);

    // An address-space limit: the virtual space is the limit, less what the process uses.
    const MemoryStatus limited = MemoryStatusFrom(meminfo, "VmSize:  1048576 kB\n", 4096 * MiB);
    // The process uses 1024 of 4096 mb, hence 25 percent.
    EXPECT_EQ(MemorySummary(limited, 0, 0).substr(MemorySummary(limited, 0, 0).find("virtual")),
              "virtual 25% av totalt 4096mb\r\nsystemleft  0mb\r\ntotalleft  0mb");
}

TEST(MemorySummaryTest, NoSwapAndEmptyFilesDivideByNothing) {
    const MemoryStatus noSwap = MemoryStatusFrom("MemTotal: 1048576 kB\nMemFree: 524288 kB\nSwapTotal: 0 kB\n", "", -1);
    EXPECT_EQ(noSwap.loadPercent, 50);  // MemFree where MemAvailable is missing
    // A total of zero must give 0 percent and not a division by zero.
    EXPECT_NE(MemorySummary(noSwap, 0, 0).find("pagefile  0% av totalt 0mb"), std::string::npos);
    const std::string empty = MemorySummary(MemoryStatusFrom("", "", -1), 0, 0);
    EXPECT_EQ(empty, "system 0% av totalt 0mb\r\npagefile  0% av totalt 0mb\r\nvirtual  0% av totalt 0mb\r\n"
                     "systemleft  0mb\r\ntotalleft  0mb");
    // This machine: five lines, whatever it has.
    EXPECT_EQ(Lines(MemorySummary(CurrentMemoryStatus(), 0, 0)), 5);
}

TEST(AboutBoxTest, ChoiceAndTexts) {
    SetRandomPick([](int) { return 0; });
    EXPECT_EQ(ChooseAboutBox(), AboutBoxKind::Plain);
    SetRandomPick([](int) { return 1; });
    EXPECT_EQ(ChooseAboutBox(), AboutBoxKind::ProductFamily);
    // An empty function brings the ordinary random choice back, which the count below relies on.
    SetRandomPick({});
    int plain = 0;
    for (int i = 0; i < 1000; ++i) plain += ChooseAboutBox() == AboutBoxKind::Plain;
    // An even choice gives about 500 in 1000 with a spread near 16, so these limits should
    // practically never fail by chance.
    EXPECT_GT(plain, 400);
    EXPECT_LT(plain, 600);

    EXPECT_EQ(AboutVersionText(), "ver  2024");
    EXPECT_EQ(AboutMakerText().substr(AboutMakerText().size() - 7), " 240416");
    const auto links = AboutLinks("KanvoW64");
    int mails = 0;
    for (const AboutLink& l : links) {
        // rfind from position 0 matches only at the start, so it tests for a prefix.
        if (l.address.rfind("mailto:", 0) == 0) {
            ++mails;
            // The subject is percent-encoded: the colon becomes %3A and the blank %20.
            EXPECT_EQ(l.address.substr(l.address.find('?')), "?subject=program%3A%20KanvoW64");
        } else {
            EXPECT_EQ(l.address.rfind("https://" + std::string(MakerWebAddress), 0), 0u) << l.address;
        }
    }
    EXPECT_EQ(mails, 2);
    EXPECT_NE(AboutProducts()[1].find("medlemszelm"), std::string::npos);
}

} // namespace
