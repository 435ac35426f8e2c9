#pragma once
// A recording canvas that hands what a job drew to the test when the report
// engine lets go of it at the end of the job: into one canvas, or appended
// to a list of jobs (the print jobs of a test in order).
#include <vector>

#include "base/canvas_recording.h"

namespace testsupport {

class KeptCanvas : public RecordingCanvas {
public:
    KeptCanvas(const RecordingCanvas& proto, RecordingCanvas* keep) : RecordingCanvas(proto), keep_(keep) {}
    explicit KeptCanvas(std::vector<RecordingCanvas>* jobs) : jobs_(jobs) {}
    ~KeptCanvas() override {
        if (keep_) *keep_ = *this;
        if (jobs_) jobs_->push_back(*this);
    }

private:
    RecordingCanvas* keep_ = nullptr;
    std::vector<RecordingCanvas>* jobs_ = nullptr;
};

} // namespace testsupport
