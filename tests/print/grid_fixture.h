#pragma once
// A small grid as a screen report fills it, and a runner for the command-line
// tools that check the exported files.
#include <array>
#include <cstdio>
#include <string>

#include "base/codepage.h"
#include "print/grid_view.h"

namespace gridtest {

// A viewer window double: its table, its status text and how often it was shown.
struct FakeWindow : GridWindow {
    GridModel model;
    std::string status;
    int shown = 0;
    GridModel& Model() override { return model; }
    void ShowStatus(std::string_view text) override { status = text; }
    void ShowViewer() override { ++shown; }
};

// Every character 6 pixels wide, at 100 %.
inline void Measure(GridModel& g) {
    std::array<double, 256> w{};
    w.fill(6.0);
    g.SetCharWidths(w);
    g.scalePercent = 100;
}

inline void Row(GridModel& g, std::initializer_list<std::string> cells) {
    for (const std::string& c : cells) g.WriteCell(c);
    g.EndLine("");
}

// Heads, members with Swedish letters and markup characters, a row that starts
// a new table section in the XML, a marked heading row, and Windows-1252
// characters outside Latin-1 (the euro, a low quote, an unused byte).
inline GridModel SmallGrid() {
    GridModel g;
    Measure(g);
    g.caption = Ansi("medlemsrapport: Åsa & <co>");
    g.maxx = 2;
    g.maxy = 3;
    Row(g, {"Lnr", "Namn", "Ort"});
    Row(g, {"0001", Ansi("Åsa Öberg"), Ansi("Växjö")});
    Row(g, {"0002", "Per \"P\" & <Co>", Ansi("Ränneslätt")});
    Row(g, {"B -- juniorer", "", ""});
    g.EndLine("");
    g.SetRow(g.yy - 1);
    g.MarkHeading();
    g.SetRow(g.yy + 1);
    Row(g, {"0003", "\x80uro \x82x\x81", "(Kalmar)"});
    return g;
}

struct ToolResult {
    int rc = -1;
    std::string out;
};

// Runs a shell command, stdout and stderr together.
inline ToolResult Tool(const std::string& command) {
    ToolResult r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    std::size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int status = pclose(p);
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline bool HaveTool(const std::string& name) { return Tool("command -v " + name).rc == 0; }

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (const char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

} // namespace gridtest
