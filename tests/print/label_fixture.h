#pragma once
// Label jobs on a recording canvas at 254 dots per inch, so that one device
// unit is 0.1 mm (device y = -label y), with a label setting of the test's
// own, a recording progress window and scripted number questions. No message
// box is expected: one would show on stderr.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ask_dialogs.h"
#include "base/canvas_recording.h"
#include "base/config.h"
#include "base/messages.h"
#include "base/report.h"
#include "print/label_sheet.h"
#include "tests/support/kept_canvas.h"

namespace labeltest {

struct ProgressLog {
    std::string status[6];
    std::vector<std::string> sheets;  // every "Ark nr:" shown
};

class RecordingProgress : public ReportProgress {
public:
    explicit RecordingProgress(ProgressLog* log) : log_(log) {}
    void SetDevice(std::string_view) override {}
    void SetJob(std::string_view) override {}
    void SetSheets(std::string_view) override {}
    void SetCount(std::string_view, std::string_view, int) override {}
    void SetStatus(int line, std::string_view t) override {
        log_->status[line] = t;
        if (line == 2) log_->sheets.emplace_back(t);
    }
    void ProcessEvents() override {}

private:
    ProgressLog* log_;
};

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        main_ = std::make_unique<ConfigMainBlock>();
        setting_ = std::make_unique<LabelSettingBlock>();
        LabelSettingDefaultsInto(1, *setting_, *main_);
        savedLabelConfig_ = LabelConfig;
        LabelConfig = setting_.get();
        proto = RecordingCanvas(2100, 2970, 254);  // A4, 0.1 mm per unit
        ReportServices s;
        s.makeCanvas = [this](const ReportPrinter&, const ReportJobInfo&) -> std::unique_ptr<PrintCanvas> {
            if (noPrinter) return nullptr;
            return std::make_unique<testsupport::KeptCanvas>(proto, &drawn);
        };
        s.makeProgress = [this](WindowHandle) -> std::unique_ptr<ReportProgress> {
            return std::make_unique<RecordingProgress>(&progress);
        };
        s.pageSettings = [] { return ReportPageSettings{}; };
        s.programName = [] { return std::string("KanvoW64"); };
        SetReportServices(s);
        SetAskDialogs(&ask);
        MessageLine = "";
    }
    void TearDown() override {
        printerexit(true);
        SetReportServices({});
        SetAskDialogs(nullptr);
        LabelConfig = savedLabelConfig_;
    }

    // The geometry of the test's setting.
    void Geometry(int left, int top, int width, int height, int colPitch, int rowPitch, int across, int rows,
                  int copies) {
        LabelConfig->setEtXmarg(left);
        LabelConfig->setEtYmarg(top);
        LabelConfig->setEtXw(static_cast<std::uint16_t>(width));
        LabelConfig->setEtYh(static_cast<std::uint16_t>(height));
        LabelConfig->setEtXdeln(static_cast<std::uint16_t>(colPitch));
        LabelConfig->setEtYdeln(static_cast<std::uint16_t>(rowPitch));
        LabelConfig->setEtXn(static_cast<std::uint16_t>(across));
        LabelConfig->setEtYn(static_cast<std::uint16_t>(rows));
        LabelConfig->setEtcopies(copies);
    }

    // The text boxes drawn, in order.
    std::vector<const CanvasOp*> TextBoxes() const {
        std::vector<const CanvasOp*> out;
        for (const CanvasOp& op : drawn.ops)
            if (op.kind == CanvasOp::TextBox) out.push_back(&op);
        return out;
    }

    RecordingCanvas proto, drawn;
    ProgressLog progress;
    ScriptedAskDialogs ask;
    bool noPrinter = false;

private:
    std::unique_ptr<ConfigMainBlock> main_;
    std::unique_ptr<LabelSettingBlock> setting_;
    LabelSettingBlock* savedLabelConfig_ = nullptr;
};

} // namespace labeltest
