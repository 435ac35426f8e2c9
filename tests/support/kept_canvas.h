#pragma once
// A recording canvas that hands what a job drew to the test when the report
// engine lets go of it at the end of the job.
#include "base/canvas_recording.h"

namespace testsupport {

class KeptCanvas : public RecordingCanvas {
public:
    KeptCanvas(const RecordingCanvas& proto, RecordingCanvas* keep) : RecordingCanvas(proto), keep_(keep) {}
    ~KeptCanvas() override { *keep_ = *this; }

private:
    RecordingCanvas* keep_;
};

} // namespace testsupport
