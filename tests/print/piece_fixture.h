#pragma once
// The print pieces on a report job on a recording canvas with fixed metrics
// and a club data context installed, and a golden text of what a page shows:
// every text placed at its character position in the font of the row's first
// text, a rule as a row of dashes, a thin horizontal line as a row of
// tildes over the characters it spans. Texts that run into each other on a
// row are listed apart, so that a layout fault shows up in the model too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/canvas_recording.h"
#include "base/clock.h"
#include "base/codepage.h"
#include "base/config.h"
#include "base/report.h"
#include "club/club_data.h"
#include "tests/club/club_fixture.h"
#include "tests/support/kept_canvas.h"

namespace piecetest {

inline CanvasFont Font(int points) {
    CanvasFont f;
    f.face = "Arial";
    f.pointSize = points;
    return f;
}

// Character width of a font of p points on the recording canvas.
inline int CharWidth(const CanvasFont& f) { return 5 * (f.platformDefault ? 10 : f.pointSize); }

// Characters of a text as a canvas measures it whose "W" is three characters wide.
inline int WideUnits(std::string_view text, bool wide) {
    int n = 0;
    for (char ch : text) n += wide && ch == 'W' ? 3 : 1;
    return n;
}

// A recording canvas with a proportional touch: "W" is three characters wide.
class WideCanvas : public testsupport::KeptCanvas {
public:
    using KeptCanvas::KeptCanvas;
    int TextWidth(std::string_view text) const override {
        return WideUnits(text, true) * RecordingCanvas::TextWidth("x");
    }
};

struct PageText {
    std::string text;                   // UTF-8, rows joined by '\n'
    std::vector<std::string> overlaps;  // "A|B": text B starts inside text A on one row
};

// What page `page` of the canvas shows. Lines other than horizontal ones
// (a cross) are left out. unit: the character width that places thin lines.
// wide: the canvas was a WideCanvas (only the overlap check measures by it).
inline PageText RenderPage(const RecordingCanvas& c, int page = 1, int unit = 25, bool wide = false) {
    struct Item {
        int x, x2;
        std::string text;
        int cw;
        char fill;  // 0 text, '-' rule, '~' thin line
    };
    std::map<int, std::vector<Item>> rows;
    for (const CanvasOp& op : c.ops) {
        if (op.page != page) continue;
        if (op.kind == CanvasOp::Text) {
            if (op.text.find_first_not_of(' ') == std::string::npos) continue;
            const int cw = CharWidth(op.font);
            rows[op.y].push_back({op.x, op.x + static_cast<int>(op.text.size()) * cw, op.text, cw, 0});
        } else if (op.kind == CanvasOp::Line && op.y == op.y2) {
            rows[op.y].push_back({std::min(op.x, op.x2), std::max(op.x, op.x2), "", unit, op.width >= 2 ? '-' : '~'});
        }
    }
    PageText out;
    // Empty lines show as the room they leave: the advance of a text row is
    // its font's line step, that of a rule the small font's descent.
    int lastY = 0, lastAdvance = -1, lastStep = 55;
    for (auto& [y, items] : rows) {
        if (lastAdvance >= 0) {
            const int gap = y - lastY - lastAdvance;
            for (int k = (gap + lastStep / 2) / lastStep; k > 0; --k) out.text += "\n";
        }
        lastY = y;
        if (items.front().fill == '-') {
            lastAdvance = 8;
        } else {
            lastStep = items.front().cw / 5 * 11;
            lastAdvance = lastStep;
        }
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.x < b.x; });
        std::string row;
        if (items.front().fill == '-') {
            row = "----------";
        } else {
            const int cw = items.front().cw;
            for (std::size_t i = 0; i < items.size(); ++i) {
                const Item& it = items[i];
                const std::size_t col = static_cast<std::size_t>(it.x / cw);
                std::string piece = it.fill ? std::string(static_cast<std::size_t>((it.x2 - it.x) / cw), it.fill)
                                            : it.text;
                if (row.size() < col + piece.size()) row.resize(col + piece.size(), ' ');
                row.replace(col, piece.size(), piece);
                if (i > 0 && !it.fill && !items[i - 1].fill) {
                    // The end of the previous text without its trailing blanks.
                    const Item& prev = items[i - 1];
                    const std::size_t used = prev.text.find_last_not_of(' ') + 1;
                    if (it.x < prev.x + WideUnits(prev.text.substr(0, used), wide) * prev.cw)
                        out.overlaps.push_back(AnsiToUtf8(prev.text) + "|" + AnsiToUtf8(it.text));
                }
            }
            const auto last = row.find_last_not_of(' ');
            row = last == std::string::npos ? std::string() : row.substr(0, last + 1);
        }
        out.text += AnsiToUtf8(row) + "\n";
    }
    return out;
}

// A club context with a report job on a recording canvas 2500 units wide
// (100 characters of the medium font, 125 of the small one), no margins,
// fonts of 6 (big), 5 (medium) and 4 (small) points.
class PieceTest : public clubtest::ClubTest {
protected:
    void SetUp() override {
        ClubTest::SetUp();
        InstallClubData(club.get());
        club->NewInfoRec();
        club->NewMedlRec();
        club->NewAnmRec();
        SetClock([] { return ClockReading{2026, 12, 27, 10, 30, 0, 0, 7}; });
        proto = RecordingCanvas(2500, 5600, -1);
        printer.big = Font(6);
        printer.medium = Font(5);
        printer.small = Font(4);
        ReportServices s;
        s.makeCanvas = [this](const ReportPrinter&, const ReportJobInfo&) -> std::unique_ptr<PrintCanvas> {
            if (wideCapitals) return std::make_unique<WideCanvas>(proto, &drawn);
            return std::make_unique<testsupport::KeptCanvas>(proto, &drawn);
        };
        s.pageSettings = [] { return ReportPageSettings{}; };
        s.programName = [] { return std::string("KanvoW64"); };
        SetReportServices(std::move(s));
    }
    void TearDown() override {
        printerexit(true);
        if (giroSheets_) LabelConfig = savedLabelConfig_;
        SetReportServices({});
        SetClock({});
        InstallClubData(nullptr);
        ClubTest::TearDown();
    }

    void Start() { ASSERT_TRUE(printerinit(0, "test", printer, NoWindow)); }
    // Ends the job (without footer) and gives what page `page` showed.
    PageText Finish(int page = 1) {
        EXPECT_EQ(PrintFontDepth(), 1) << "a piece left the font stack changed";
        printerexit(true);
        PageText shown = RenderPage(drawn, page, 25, wideCapitals);
        // PIECE_SHOW=1 shows every page a test makes, to check a golden text by eye.
        if (std::getenv("PIECE_SHOW")) std::fprintf(stderr, "----- page %d\n%s", page, shown.text.c_str());
        return shown;
    }
    // Runs a piece on a fresh job and gives page 1.
    template <typename F>
    PageText Printed(F piece) {
        Start();
        piece();
        return Finish();
    }

    // Giro forms print on a label setting of one form a sheet ("Giroblanketter").
    void UseGiroSheets() {
        giroSheets_ = std::make_unique<LabelSettingBlock>();
        LabelSettingDefaultsInto(10, *giroSheets_, giroMain_);
        savedLabelConfig_ = LabelConfig;
        LabelConfig = giroSheets_.get();
    }
    // Whether a text box drawn holds the piece.
    bool Boxed(const std::string& piece) const {
        for (const CanvasOp& op : drawn.ops)
            if (op.kind == CanvasOp::TextBox && op.text.find(piece) != std::string::npos) return true;
        return false;
    }
    // Lines until about three medium lines are left above the footer's reserve.
    void FillPageToItsEnd() {
        PushFont('N');
        while (PrintState().usedHeight + 4 * 55 < PrintState().pageHeight) {
            NeedLines("", 1);
            PrintLine("x");
        }
        PopFont();
    }

    InfoRec& Info() { return *club->CurInfo; }
    MedlRec& Medl() { return *club->CurMedl; }
    AnmRec& Anm() { return *club->CurAnm; }
    LagRec& Lag() { return *club->CurLag; }

    RecordingCanvas proto, drawn;
    ReportPrinter printer;
    bool wideCapitals = false;  // jobs draw on a WideCanvas

private:
    std::unique_ptr<LabelSettingBlock> giroSheets_;
    ConfigMainBlock giroMain_{};
    LabelSettingBlock* savedLabelConfig_ = nullptr;
};

} // namespace piecetest
