#pragma once
// The counter service: progress windows of up to eight lines that long
// operations (import and export, file care, sorting, printing batches) show,
// optionally with the cancel button "avbryt". Counters nest up to four deep;
// the operation never holds its window, it talks to the top of the stack
// through five plain operations:
//
//   OpenCounter(owner, size, caption)         // or OpenCounterCancel
//   SetCounterLine(line, text) ... CounterAborted() ...
//   CloseCounter();                           // exactly once, always
//
// Callers pass sizes 3 to 5 and use the lines 2 to size - 1; a counter of
// size s shows s - 2 lines (at most 8). An owner of NoWindow shows nothing:
// its lines only let pending window events be handled. Opens beyond the
// fourth are counted but show nothing and their lines are ignored.
//
// The windows come from the installed CounterWindows: the program installs
// the Qt view (base/ui/counter_dialog.h: InstallQtCounterWindows); plain
// tests install a RecordingCounterWindows; with none installed every counter
// runs without a window.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/window_base.h"

constexpr int MaxCounterDepth = 4;
constexpr int CounterBarCount = 8;

// What a counter window is made from.
struct CounterWindowSpec {
    WindowHandle owner;    // never NoWindow
    bool withCancel = false;  // shows "avbryt"; without it the cursor is the hourglass
    int lines = 1;         // progress lines shown, 0..8
    int depth = 1;         // the stack depth it was opened at, 1..4
    // No other counter window is open: this one disables its owner and saves
    // the screen cursor, and gives both back when it closes.
    bool outermost = true;
    std::string caption;   // Windows-1252
    std::function<void()> cancel;  // what the cancel button calls
};

// One open counter window; destroying it closes it.
class CounterWindow {
public:
    virtual ~CounterWindow() = default;
    // Shows a Windows-1252 text in progress bar 1..8.
    virtual void SetBarText(int bar, std::string_view text) = 0;
};

// Makes counter windows and handles pending window events.
class CounterWindows {
public:
    virtual ~CounterWindows() = default;
    // The window of a counter, or nullptr when none could be made.
    virtual std::unique_ptr<CounterWindow> Open(const CounterWindowSpec& spec) = 0;
    virtual void ProcessEvents() = 0;
};

// The bar (1..8) that a counter line goes to: lines 2 to 9 to the bars 1 to
// 8, line 10 to bar 1 again, every line below 2 to bar 1.
int CounterBarOfLine(int line);
// The progress lines a counter of the size shows: size - 2, within 0..8.
int CounterLinesOfSize(int size);

// The stack of counters. The program has one (Counters()); tests may make
// their own.
class CounterStack {
public:
    explicit CounterStack(CounterWindows* windows = nullptr) : windows_(windows) {}
    ~CounterStack();
    CounterStack(const CounterStack&) = delete;
    CounterStack& operator=(const CounterStack&) = delete;

    void SetWindows(CounterWindows* windows) { windows_ = windows; }
    CounterWindows* windows() const { return windows_; }

    void Open(WindowHandle owner, int size, std::string_view caption, bool withCancel);
    // plain: the text is shown as it is, without the DOS code-page test (a
    // line that carries a path, already made fit with PathForDisplay).
    void SetLine(int line, std::string_view text, bool plain = false);
    // The cancel flag: set by the cancel button of any counter window; cleared
    // when a counter window is made and when an outermost counter opens.
    bool Aborted() const { return cancelled_; }
    // The cancel button of the window at the depth was pressed, or the flag is set.
    bool AbortedAt(int depth) const;
    void Close();

    // What a window's cancel button does.
    void PressCancel(int depth);

    // Counters opened and not closed, also those beyond the fourth.
    int depth() const { return depth_; }
    bool HasWindow(int depth) const;
    // Closes every counter (for tests that end in the middle of a run).
    void Reset();

private:
    struct Slot {
        std::unique_ptr<CounterWindow> window;
        bool pressed = false;
    };
    CounterWindows* windows_;
    int depth_ = 0;
    std::array<Slot, MaxCounterDepth> slots_;
    bool cancelled_ = false;
};

// The program's counter stack and its windows (not owned; nullptr: none).
CounterStack& Counters();
void InstallCounterWindows(CounterWindows* windows);

// The five operations on the program's stack.
void OpenCounter(WindowHandle owner, int size, std::string_view caption);
void OpenCounterCancel(WindowHandle owner, int size, std::string_view caption);
// Texts holding a DOS letter of Å Ä Ö å ä ö are read as code page 850.
void SetCounterLine(int line, std::string_view text);
// As SetCounterLine, without the DOS code-page test: for lines that carry a path.
void SetCounterLinePlain(int line, std::string_view text);
bool CounterAborted();
void CloseCounter();

// Counter windows kept in memory, for tests of the code that uses counters:
// every window opened, its bars and whether it is still open. Pass Owner()
// (any non-null handle) to get windows.
class RecordingCounterWindows : public CounterWindows {
public:
    struct Record {
        CounterWindowSpec spec;
        std::array<std::string, CounterBarCount> bars;  // bars 1..8 at 0..7
        bool open = true;
    };
    std::unique_ptr<CounterWindow> Open(const CounterWindowSpec& spec) override;
    void ProcessEvents() override;

    static WindowHandle Owner();
    // Presses the cancel button of the window opened as number i (0 first).
    void PressCancel(std::size_t i) { windows.at(i)->spec.cancel(); }

    std::vector<std::shared_ptr<Record>> windows;
    int eventsProcessed = 0;
    bool failOpen = false;                  // Open makes no window
    std::function<void()> onProcessEvents;  // runs inside ProcessEvents
};

// Installs counter windows for the life of a scope; closes every counter
// still open and puts the earlier windows back at its end.
class ScopedCounterWindows {
public:
    explicit ScopedCounterWindows(CounterWindows* windows);
    ~ScopedCounterWindows();
    ScopedCounterWindows(const ScopedCounterWindows&) = delete;
    ScopedCounterWindows& operator=(const ScopedCounterWindows&) = delete;

private:
    CounterWindows* previous_;
};
