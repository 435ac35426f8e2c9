// The log list on recording canvases: one job of as many pages as the lines need.
#include "base/report_loglist.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/canvas_recording.h"
#include "base/codepage.h"
#include "base/messages.h"
#include "base/report.h"
#include "tests/support/kept_canvas.h"

namespace {

using testsupport::KeptCanvas;

class LogListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReportServices s;
        s.makeCanvas = [this](const ReportPrinter& p, const ReportJobInfo&) -> std::unique_ptr<PrintCanvas> {
            devices.push_back(p.device);
            return std::make_unique<KeptCanvas>(&jobs);
        };
        SetReportServices(std::move(s));
    }
    void TearDown() override {
        LogListEnd();
        SetReportServices({});
    }
    std::vector<RecordingCanvas> jobs;
    std::vector<std::string> devices;
};

TEST_F(LogListTest, FullPagesGoOnInTheSameJob) {
    LogListBegin("import");
    for (int i = 1; i <= 100; ++i) LogListLine("rad " + std::to_string(i));
    LogListEnd();
    EXPECT_FALSE(LogListStarted());
    // Courier New 10 points: 100 units high, so a line takes 120 and a page
    // of 5600 holds the lines from 240 down to 5360: 43 of them.
    ASSERT_EQ(jobs.size(), 1u);
    const RecordingCanvas& job = jobs[0];
    EXPECT_EQ(job.title, "import");
    EXPECT_TRUE(job.ended);
    EXPECT_EQ(job.pages, 3);
    EXPECT_EQ(job.Texts(1).size(), 43u);
    EXPECT_EQ(job.Texts(2).size(), 43u);
    EXPECT_EQ(job.Texts(3).size(), 14u);
    const CanvasOp& first = job.ops.front();
    EXPECT_EQ(first.x, 6 * 50);  // the width of "WWWWWW"
    EXPECT_EQ(first.y, 240);
    EXPECT_EQ(first.font.face, "Courier New");
    EXPECT_TRUE(first.font.bold);
    // Each new page starts at the top margin with the next line, in the same font.
    for (int page = 2; page <= 3; ++page) {
        const CanvasOp* top = job.FindText("rad " + std::to_string(43 * (page - 1) + 1));
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->page, page);
        EXPECT_EQ(top->y, 240);
        EXPECT_EQ(top->font.face, "Courier New");
    }
    EXPECT_EQ(devices, std::vector<std::string>{""});  // the default printer, once
}

TEST_F(LogListTest, ANewPageThatFailsEndsTheListWithoutOutput) {
    struct NoNewPage : KeptCanvas {
        using KeptCanvas::KeptCanvas;
        bool NewPage() override { return false; }
    };
    ReportServices s;
    s.makeCanvas = [this](const ReportPrinter&, const ReportJobInfo&) -> std::unique_ptr<PrintCanvas> {
        return std::make_unique<NoNewPage>(&jobs);
    };
    SetReportServices(std::move(s));
    struct Boxes : MessageBoxes {
        std::vector<std::string> list;
        int Show(MessageBoxKind, std::string_view text) override {
            list.emplace_back(text);
            return MsgButtonOk;
        }
    } boxes;
    SetMessageBoxes(&boxes);
    LogListBegin("import");
    for (int i = 1; i <= 50; ++i) LogListLine("rad " + std::to_string(i));
    SetMessageBoxes(nullptr);
    EXPECT_FALSE(LogListStarted());
    ASSERT_EQ(boxes.list.size(), 1u);
    EXPECT_EQ(boxes.list[0], Ansi("Utskriften av logglistan kunde inte fortsätta på en ny sida"));
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].aborted);
    EXPECT_EQ(jobs[0].Texts().size(), 43u);  // nothing drawn after the failure
}

TEST_F(LogListTest, EnsureStartsOnceAndLinesWithoutAListAreDropped) {
    LogListLine("ingen lista");
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(LogListEnsure("text"), "text");
    EXPECT_TRUE(LogListStarted());
    LogListEnsure("igen");
    LogListEnd();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, "logglista");
    EXPECT_TRUE(jobs[0].ops.empty());
}

}  // namespace
