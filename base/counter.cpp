/*
 * Keeps a stack of nested progress counters and sends every text to the one on top. The free
 * functions share a single stack, whose windows come from the installed CounterWindows. Open takes
 * the slot of the new depth; SetLine writes to that slot's window and then handles events, which
 * is when a cancel press can reach PressCancel and raise the flag callers poll. Only the depth
 * count pairs an Open with its Close. The recording classes store what a window is given in
 * memory.
 */
#include "base/counter.h"

#include "base/codepage.h"
#include "base/messages.h"
#include "base/text.h"

int CounterBarOfLine(int line) {
    // Truncating remainder: it takes the sign of line - 2.
    const long long k = (static_cast<long long>(line) - 2) % CounterBarCount + 1;
    return (k >= 1 && k <= CounterBarCount) ? static_cast<int>(k) : 1;
}

int CounterLinesOfSize(int size) {
    // Returning here first also keeps size - 2 from overflowing; size 5 gives 3 lines, size 12 is
    // held to 8.
    if (size < 2) return 0;
    return size - 2 > CounterBarCount ? CounterBarCount : size - 2;
}

CounterStack::~CounterStack() { Reset(); }

void CounterStack::Open(WindowHandle owner, int size, std::string_view caption, bool withCancel) {
    // Counted even past the limit, so that the matching Close takes back this level and not one
    // below it.
    ++depth_;
    if (depth_ > MaxCounterDepth) return;
    // A cancel belongs to the run it was pressed in; a new run starts clean
    // even when it shows no window.
    if (depth_ == 1) cancelled_ = false;
    Slot& slot = slots_[depth_ - 1];
    slot.window.reset();
    slot.pressed = false;
    if (!owner || !windows_) return;

    CounterWindowSpec spec;
    spec.owner = owner;
    spec.withCancel = withCancel;
    spec.lines = CounterLinesOfSize(size);
    spec.depth = depth_;
    spec.outermost = true;
    // Only windows count here: above a counter that shows none, a nested one is still outermost.
    for (int d = 1; d < depth_; ++d)
        if (slots_[d - 1].window) spec.outermost = false;
    spec.caption = std::string(caption.substr(0, 255));
    // The callback needs the depth at opening, as depth_ moves on when counters nest or close.
    const int depth = depth_;
    spec.cancel = [this, depth] { PressCancel(depth); };

    slot.window = windows_->Open(spec);
    if (slot.window)
        cancelled_ = false;
    else
        ShowMessageCode(1, Ansi("Kan ej skapa dialog"));
}

namespace {
bool HoldsDosLetter(std::string_view text) {
    for (char ch : text) {
        switch (static_cast<unsigned char>(ch)) {
        case 0x8F: case 0x8E: case 0x99: case 0x86: case 0x84: case 0x94: return true;
        default: break;
        }
    }
    return false;
}
} // namespace

void CounterStack::SetLine(int line, std::string_view text, bool plain) {
    // After a cancel, events are no longer handled here either.
    if (cancelled_ || depth_ > MaxCounterDepth) return;
    if (depth_ >= 1) {
        Slot& slot = slots_[depth_ - 1];
        if (slot.window) {
            text = text.substr(0, 255);
            std::string shown;
            if (!plain && HoldsDosLetter(text))
                shown = DosToAnsi(text).substr(0, 255);
            else
                shown = std::string(text);
            slot.window->SetBarText(CounterBarOfLine(line), shown);
        }
    }
    // Runs with no counter open too, and comes last because handlers may change the stack.
    if (windows_) windows_->ProcessEvents();
}

// A nested window clears the shared flag when it opens, but a press stays in its own slot until
// that counter closes.
bool CounterStack::AbortedAt(int depth) const {
    if (depth >= 1 && depth <= MaxCounterDepth && slots_[depth - 1].pressed) return true;
    return cancelled_;
}

void CounterStack::Close() {
    // A close without an open is a caller error; the depth never goes below 0,
    // so the next open is again the outermost.
    if (depth_ <= 0) return;
    if (depth_ <= MaxCounterDepth) {
        Slot& slot = slots_[depth_ - 1];
        slot.window.reset();
        slot.pressed = false;
    }
    // cancelled_ is left alone, so CounterAborted still answers after the close.
    --depth_;
}

void CounterStack::PressCancel(int depth) {
    if (depth >= 1 && depth <= MaxCounterDepth) slots_[depth - 1].pressed = true;
    cancelled_ = true;
}

bool CounterStack::HasWindow(int depth) const {
    return depth >= 1 && depth <= MaxCounterDepth && depth <= depth_ && slots_[depth - 1].window != nullptr;
}

void CounterStack::Reset() {
    while (depth_ > 0) Close();
    cancelled_ = false;
}

CounterStack& Counters() {
    static CounterStack stack;
    return stack;
}

void InstallCounterWindows(CounterWindows* windows) { Counters().SetWindows(windows); }

void OpenCounter(WindowHandle owner, int size, std::string_view caption) {
    Counters().Open(owner, size, caption, false);
}
void OpenCounterCancel(WindowHandle owner, int size, std::string_view caption) {
    Counters().Open(owner, size, caption, true);
}
void SetCounterLine(int line, std::string_view text) { Counters().SetLine(line, text); }
void SetCounterLinePlain(int line, std::string_view text) { Counters().SetLine(line, text, true); }
bool CounterAborted() { return Counters().Aborted(); }
void CloseCounter() { Counters().Close(); }

// --- windows kept in memory ---

namespace {
class RecordingWindow : public CounterWindow {
public:
    explicit RecordingWindow(std::shared_ptr<RecordingCounterWindows::Record> r) : record_(std::move(r)) {}
    // The record is shared with the windows list, so it stays readable after the window is gone.
    ~RecordingWindow() override { record_->open = false; }
    void SetBarText(int bar, std::string_view text) override {
        if (bar >= 1 && bar <= CounterBarCount) record_->bars[bar - 1] = std::string(text);
    }

private:
    std::shared_ptr<RecordingCounterWindows::Record> record_;
};
int ownerTag = 0;
} // namespace

std::unique_ptr<CounterWindow> RecordingCounterWindows::Open(const CounterWindowSpec& spec) {
    if (failOpen) return nullptr;
    auto record = std::make_shared<Record>();
    record->spec = spec;
    windows.push_back(record);
    return std::make_unique<RecordingWindow>(record);
}

void RecordingCounterWindows::ProcessEvents() {
    ++eventsProcessed;
    if (onProcessEvents) onProcessEvents();
}

WindowHandle RecordingCounterWindows::Owner() { return WindowHandle{&ownerTag}; }

// previous_ is read before SetWindows replaces it, and open counters are closed while their own
// maker is still installed.
ScopedCounterWindows::ScopedCounterWindows(CounterWindows* windows) : previous_(Counters().windows()) {
    Counters().Reset();
    Counters().SetWindows(windows);
}

ScopedCounterWindows::~ScopedCounterWindows() {
    Counters().Reset();
    Counters().SetWindows(previous_);
}
