// The log list on recording canvases: one job per page.
#include "base/report_loglist.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/canvas_recording.h"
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

TEST_F(LogListTest, EveryPageIsAJobOfItsOwn) {
    LogListBegin("import");
    for (int i = 1; i <= 100; ++i) LogListLine("rad " + std::to_string(i));
    LogListEnd();
    EXPECT_FALSE(LogListStarted());
    // Courier New 10 points: 100 units high, so a line takes 120 and a page
    // of 5600 holds the lines from 240 down to 5360: 43 of them.
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].title, "import");
    EXPECT_EQ(jobs[1].title, ". forts...");
    EXPECT_EQ(jobs[2].title, ". forts...");
    EXPECT_EQ(jobs[0].Texts().size(), 43u);
    EXPECT_EQ(jobs[2].Texts().size(), 14u);
    for (const auto& j : jobs) EXPECT_TRUE(j.ended);
    const CanvasOp& first = jobs[0].ops.front();
    EXPECT_EQ(first.x, 6 * 50);  // the width of "WWWWWW"
    EXPECT_EQ(first.y, 240);
    EXPECT_EQ(first.font.face, "Courier New");
    EXPECT_TRUE(first.font.bold);
    EXPECT_EQ(jobs[1].ops.front().text, "rad 44");
    EXPECT_EQ(devices.front(), "");  // the default printer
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
