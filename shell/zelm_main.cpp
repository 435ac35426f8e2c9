/*
 * Does the window-free work behind the main window: form scale, message history, start and end
 * state, data directory choice, editor start and link addresses. ProgramInitState must run first,
 * because it starts the configuration that the place, exit and directory functions reach through
 * MainConfig; they do nothing while it is null. The slot's club number and data directory are
 * copied into the main block at start and back into the slot at exit. Status text travels through
 * the global MessageLine, which TakeMessageLine compares with LastMessageLine before it pushes the
 * text into a MessageHistory.
 */
#include "shell/zelm_main.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "base/ask_dialogs.h"
#include "base/beep.h"
#include "base/clock.h"
#include "base/codepage.h"
#include "base/config.h"
#include "base/messages.h"
#include "base/text.h"
#include "shell/launcher.h"

// --- the form scale ---

int ScaleValue(int value, int percent) {
    // With the default rounding mode a tie goes to the even number: 1 at 250 percent is 2.5 and
    // gives 2, while 3 gives 7.5 and so 8.
    return static_cast<int>(std::nearbyint(static_cast<double>(value) * percent / 100.0));
}

int ComputeFormScale(int screenWidth, int screenHeight, int storedScale) {
    if (storedScale >= MinFormScale && storedScale <= MaxFormScale) return storedScale;
    // Whole design windows are counted, and the tighter direction decides: 3840 x 2160 holds 7
    // across and 6 down, so 6 / 3 gives 200; 2560 x 1440 holds 4 and 4 and gives 133.
    const int w = std::max(0, screenWidth) / DesignClientWidth;
    const int h = std::max(0, screenHeight) / DesignClientHeight;
    const double steps = std::max(std::min(w, h) / 3.0, 1.0);
    return static_cast<int>(std::nearbyint(steps * 100.0));
}

// --- random choices ---

namespace {
std::mt19937& Generator() {
    // Until ReseedRandomPick has run, this generator follows the fixed sequence of its default
    // seed.
    static std::mt19937 g;
    return g;
}
std::function<int(int)>& InstalledPick() {
    static std::function<int(int)> pick;
    return pick;
}
} // namespace

void ReseedRandomPick() {
    const ClockReading c = ClockNow();
    const auto ticks = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Mixes the milliseconds since midnight, at most 86399999 and so within an int, with the
    // steady clock's ticks.
    Generator().seed(ticks ^ static_cast<unsigned>(((c.hour * 60 + c.minute) * 60 + c.second) * 1000 + c.millisecond));
}

void SetRandomPick(std::function<int(int)> pick) { InstalledPick() = std::move(pick); }

int RandomPick(int n) {
    // Must come before the distribution, whose upper bound may not lie below its lower one.
    if (n <= 1) return 0;
    // An installed pick may return anything; the clamp keeps the result usable as an index below
    // n.
    if (InstalledPick()) return std::clamp(InstalledPick()(n), 0, n - 1);
    return std::uniform_int_distribution<int>(0, n - 1)(Generator());
}

// --- the message history ---

void MessageHistory::Push(std::string_view text, int barWidth) {
    if (text.size() > MessageTextMax) text = text.substr(0, MessageTextMax);
    if (text.empty()) return;
    // A bar of 400 gives a = 100 and widths 200, 100 and 100; the remainder of the division by
    // four stays unused.
    const int a = std::max(0, barWidth) / (Panels + 1);
    // Runs from the oldest panel down, so a text is copied onward before its newer neighbour
    // overwrites it.
    for (int i = Panels - 1; i >= 1; --i) {
        texts_[static_cast<std::size_t>(i)] = texts_[static_cast<std::size_t>(i - 1)];
        widths_[static_cast<std::size_t>(i)] = a;
    }
    texts_[0] = std::string(text);
    widths_[0] = 2 * a;
    hint_ = texts_[0];
    pushed_ = true;
}

void MessageHistory::Fit(int barWidth, int percent) {
    if (!pushed_) {
        for (int i = 0; i < Panels; ++i)
            widths_[static_cast<std::size_t>(i)] = ScaleValue(DesignWidths[static_cast<std::size_t>(i)], percent);
        return;
    }
    const int a = std::max(0, barWidth) / (Panels + 1);
    widths_ = {2 * a, a, a};
}

std::array<int, MessageHistory::Panels> MessageHistory::ShownWidths(const std::array<int, Panels>& needs) const {
    if (!pushed_) return widths_;
    int left = 0;
    for (int w : widths_) left += w;
    // Example with shares 200, 100, 100 and needs 320, 60, 10: the older panels keep 25 + 10, so
    // the first may use 365 and takes 320. Of the 80 left the second must leave 10 and gets 70,
    // and the last gets 10.
    std::array<int, Panels> shown{};
    for (std::size_t i = 0; i < Panels; ++i) {
        if (i + 1 == Panels) {
            shown[i] = std::max(0, left);
            break;
        }
        // What the older panels keep: their text, up to a quarter of their share.
        int kept = 0;
        for (std::size_t j = i + 1; j < Panels; ++j) kept += std::min(std::max(0, needs[j]), widths_[j] / 4);
        const int room = std::max(0, left - kept);
        // The first panel also shows the controls' hints: never below its share.
        shown[i] = i == 0 ? std::max(widths_[i], std::min(needs[i], room))
                          : std::min(std::max(widths_[i], needs[i]), room);
        left -= shown[i];
    }
    return shown;
}

bool TakeMessageLine(MessageHistory& history, int barWidth) {
    if (MessageLine.view() == LastMessageLine.view()) return false;
    // An empty line is remembered too, so a text that is shown, cleared and set again counts as
    // new and is pushed a second time.
    LastMessageLine = MessageLine.view();
    history.Push(LastMessageLine.view(), barWidth);
    return true;
}

std::string BuildIdentText(std::string_view compileDate, std::string_view compileTime) {
    static constexpr std::string_view months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Stays 0 when no month name matches.
    int month = 0;
    for (int i = 0; i < 12; ++i)
        if (compileDate.substr(0, 3) == months[i]) month = i + 1;
    std::string day = compileDate.size() >= 6 ? std::string(compileDate.substr(4, 2)) : "00";
    // The compiler pads a one-digit day with a space, so " 7" becomes "07".
    if (!day.empty() && day[0] == ' ') day[0] = '0';
    const std::string year = compileDate.size() >= 11 ? std::string(compileDate.substr(7, 4)) : "0000";
    const std::string hh = compileTime.size() >= 5 ? std::string(compileTime.substr(0, 2)) : "00";
    const std::string mm = compileTime.size() >= 5 ? std::string(compileTime.substr(3, 2)) : "00";
    return "medlemszelm w64, bygge " + year + "-" + ZeroPadInt(month, 2) + "-" + day + " " + hh + "." + mm;
}

// --- start and end ---

void ProgramInitState(AppSlot slot, WindowPlace current) {
    CurrentAppSlot = slot;
    MessageLine = BuildIdentText(__DATE__, __TIME__);
    // Must precede the dereference of MainConfig below, and needs the slot already chosen.
    initdefprini(slot, true, "MEDL");
    ConfigMainBlock& m = *MainConfig;
    if (m.windowLeft() == 0) m.setWindowLeft(current.left);
    if (m.windowTop() == 0) m.setWindowTop(current.top);
    if (m.windowWidth() == 0) m.setWindowWidth(DesignClientWidth);
    if (m.windowHeight() == 0) m.setWindowHeight(DesignClientHeight);
    // The main block now works on copies of the slot's values; ProgramExitState carries them back.
    m.setClubNumber(m.slotClubNumber(CurrentAppSlot));
    m.setCurrentDataDir(m.slotDataDir(CurrentAppSlot));
}

WindowPlace StoredWindowPlace() {
    if (!MainConfig) return {};
    return {MainConfig->windowLeft(), MainConfig->windowTop(), MainConfig->windowWidth(), MainConfig->windowHeight()};
}

void ProgramExitState(int scale, WindowPlace place) {
    if (!MainConfig) return;
    ConfigMainBlock& m = *MainConfig;
    // The copies go back into the slot before ExitConfig, which writes what the blocks hold at
    // that moment.
    m.setSlotDataDir(CurrentAppSlot, m.currentDataDir());
    m.setSlotClubNumber(CurrentAppSlot, m.clubNumber());
    // The field has 16 bits; the clamp makes an oversized scale stop at the limit where a bare
    // cast would change its value.
    m.setFormScale(static_cast<std::int16_t>(std::clamp(scale, -32768, 32767)));
    m.setWindowLeft(place.left);
    m.setWindowTop(place.top);
    m.setWindowWidth(place.width);
    m.setWindowHeight(place.height);
    ExitConfig();
}

// --- the data directory ---

bool AcceptChosenDataDir(std::string& folder) {
    if (folder.empty()) return false;
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Measured after the slash is gone, so a path of exactly LongPathMax bytes plus its trailing
    // slash still passes.
    if (folder.size() > LongPathMax) {
        ShowPathTooLong(folder);
        return false;
    }
    return true;
}

bool ChooseDataDir(WindowHandle owner) {
    if (!MainConfig) return false;
    // The directory in use goes into the chooser, and the answer comes back in the same string.
    std::string dir = MainConfig->currentDataDir();
    GetDataDir(owner, Ansi("Välj bibliotek"), dir);
    if (!AcceptChosenDataDir(dir)) return false;
    return MainConfig->setCurrentDataDir(dir);
}

// --- the text editor ---

std::string StartFailureReason(int result) {
    switch (result) {
    case StartOutOfResources: return "The system is out of memory or resources.";
    case StartFileNotFound: return "The specified file was not found.";
    case StartPathNotFound: return "The specified path was not found.";
    case StartBadProgram: return "The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).";
    default: return Ansi("okänt fel nummer ") + ZeroPadInt(result, 3);
    }
}

namespace {
// Checked first, so a missing or unusable file gets its own failure number.
int StartChecked(const std::string& path) {
    // Results follow the WinExec convention: 32 and above mean started, smaller numbers name the
    // failure. A failed check returns its number without a start attempt.
    const int check = CheckProgramFile(path);
    return check < 32 ? check : StartProgram(path);
}
} // namespace

std::string StartTextEditor(const std::string& programFolder, std::string_view searchPath) {
    int result = StartChecked(programFolder + "/" + std::string(OwnEditorName));
    if (result >= 32) return {};
    std::string text = "winexecfel: ";
    // Looked up even when the own editor failed for another reason than being missing, because the
    // failure text below names it.
    const std::string standIn = FindProgramOnPath(PlainTextEditors, searchPath);
    if (result == StartFileNotFound || result == StartPathNotFound) {
        result = standIn.empty() ? StartFileNotFound : StartChecked(standIn);
        if (result >= 32) return {};
        text = "winexecfel: ";
    }
    text += StartFailureReason(result);
    const std::string name = standIn.empty() ? std::string(PlainTextEditors[0]) : standIn.substr(standIn.rfind('/') + 1);
    text += "\"" + PathForDisplay(name) + "\"";
    ErrorBeep();
    return text.substr(0, MessageTextMax);
}

// --- link addresses ---

std::string PercentEncode(std::string_view utf8) {
    static const char* hex = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : utf8) {
        // Works on bytes, so a two-byte UTF-8 letter becomes two escapes: "ä" gives "%C3%A4". The
        // unsigned type keeps the shift by 4 within the 16 hex digits.
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            r += static_cast<char>(c);
        } else {
            r += '%';
            r += hex[c >> 4];
            r += hex[c & 15];
        }
    }
    return r;
}

std::string WebLinkAddress() { return "https://" + std::string(MakerWebAddress) + "/index.html"; }

std::string MailLinkAddress(std::string_view baseName) {
    // The whole subject is encoded, its fixed part included: "program: " becomes "program%3A%20".
    return "mailto:" + std::string(MakerMailAddress) + "," + std::string(MakerSupportMailAddress) +
           "?subject=" + PercentEncode("program: " + AnsiToUtf8(baseName));
}

std::string ManualLinkAddress() { return std::string(MakerManualFolder) + std::string(MakerManualFile); }

bool OpenLink(const std::string& address) {
    if (OpenAddress(address)) return true;
    ErrorBeep();
    return false;
}
