#pragma once
// The plain part of the base main window: what does not need a window.
// The window itself is shell/ui/zelm_main_form.h.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/counted.h"
#include "base/shared_types.h"
#include "base/window_base.h"

// The application title on the task bar and in the about box; not Qt's
// application display name, which Qt would append to every caption.
inline constexpr std::string_view ApplicationTitle = "medlemszelm w64";

// The window's client size at scale 100.
inline constexpr int DesignClientWidth = 545;
inline constexpr int DesignClientHeight = 312;
inline constexpr int MinFormScale = 100;
inline constexpr int MaxFormScale = 300;

// --- the form scale ---
// The scale in percent for a screen of the given logical size: one step of
// 100 for every three design windows that fit across and down, at least 100;
// a stored scale in 100..300 is used instead.
int ComputeFormScale(int screenWidth, int screenHeight, int storedScale);
// A design value at the scale (rounded, ties to even).
int ScaleValue(int value, int percent);

// --- random choices ---
// A number in 0..n-1 from the installed generator (the clock-seeded one
// unless a test installs its own).
int RandomPick(int n);
void SetRandomPick(std::function<int(int)> pick);  // empty: the clock-seeded one
// Seeds the clock-seeded generator from the clock again.
void ReseedRandomPick();

// --- the message history: three panels, the newest first ---
class MessageHistory {
public:
    static constexpr int Panels = 3;
    // Puts a text (cut to 160 characters) in front; an empty text changes
    // nothing. The panels get their widths from the bar's width: the first
    // half of it, the others a quarter each.
    void Push(std::string_view text, int barWidth);
    // The widths for a window scaled to `percent` with a bar of `barWidth`:
    // the design widths at the scale until a text was pushed, then the
    // widths a push gives.
    void Fit(int barWidth, int percent);
    const std::string& text(int panel) const { return texts_[static_cast<std::size_t>(panel)]; }
    int width(int panel) const { return widths_[static_cast<std::size_t>(panel)]; }
    // The widths the panels are shown with, given the width each text needs:
    // the same bar, but a panel whose text is wider than its share takes room
    // the older panels do not need, newest first (each older panel keeps its
    // text's width up to a quarter of its share); the last panel takes what is left.
    // So a short text in front leaves room for the whole build line behind
    // it. The first panel, which also shows the controls' hints, never gets
    // less than its share.
    std::array<int, Panels> ShownWidths(const std::array<int, Panels>& needs) const;
    // The bar's hint: the newest text.
    const std::string& hint() const { return hint_; }

private:
    std::array<std::string, Panels> texts_{};
    static constexpr std::array<int, Panels> DesignWidths{200, 200, 50};
    std::array<int, Panels> widths_ = DesignWidths;
    std::string hint_;
    bool pushed_ = false;
};

// When MessageLine differs from LastMessageLine it becomes the last message
// and is pushed into the history (where an empty one adds nothing). True
// when LastMessageLine changed.
bool TakeMessageLine(MessageHistory& history, int barWidth);

// The build identification put into the message line at start, from the
// compiler's __DATE__ ("Dec 27 2026") and __TIME__ ("00:15:07"): it ends with
// the date as year-month-day and the time as hours.minutes.
std::string BuildIdentText(std::string_view compileDate, std::string_view compileTime);

// --- start and end of the base window ---
struct WindowPlace {
    int left = 0, top = 0, width = 0, height = 0;
};
// Slot, build text, configuration start (initdefprini), window defaults
// (a left or top of 0 becomes `current`'s, a width of 0 545, a height of 0
// 312), the slot's club number and data directory into the main block.
void ProgramInitState(AppSlot slot, WindowPlace current);
// The window as the main block holds it (zeros before ProgramInitState).
WindowPlace StoredWindowPlace();
// Data directory and club back into the slot, the scale and the window
// into the main block, then the configuration end (ExitConfig) writes the file.
void ProgramExitState(int scale, WindowPlace place);

// --- the data directory ---
// A folder the chooser returned, made fit to be the data directory: one
// trailing '/' removed (the root stays "/"). False when it is empty or longer
// than 1024 bytes; a long one is refused with a message, never cut.
bool AcceptChosenDataDir(std::string& folder);
// Asks for the data directory ("Välj bibliotek") and makes the answer the
// main block's data directory in use; false when nothing changed.
bool ChooseDataDir(WindowHandle owner);

// --- the text editor ---
// The desktop's plain-text editors, in the order they are looked for.
inline constexpr std::array<std::string_view, 10> PlainTextEditors = {
    "gnome-text-editor", "gedit", "kwrite", "kate", "mousepad", "pluma", "xed", "featherpad", "leafpad", "xedit"};
// The program's own editor, beside its binary.
inline constexpr std::string_view OwnEditorName = "editzelm";
// The failure text of a start result ("okänt fel nummer 005" for one
// without its own text). 2 and 3 only come from the second start.
std::string StartFailureReason(int result);
// Starts "editzelm" from `programFolder`, and when it is not there the first
// plain-text editor on `searchPath`. Empty when one of them started; else
// the text for the history ("winexecfel: ", the reason, the stand-in's name
// in double quotes), after an error beep.
std::string StartTextEditor(const std::string& programFolder, std::string_view searchPath);

// --- link addresses ---
// RFC 3986 percent-encoding of everything but the unreserved characters.
std::string PercentEncode(std::string_view utf8);
std::string WebLinkAddress();
// mailto: with both support addresses and the subject "program: " + base name.
std::string MailLinkAddress(std::string_view baseName);
std::string ManualLinkAddress();
// Opens an address; a failure only beeps. False on failure.
bool OpenLink(const std::string& address);
