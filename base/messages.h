#pragma once
// Numbered message texts and the one message routine every part reports
// through. The hundreds of a message code choose how its text is shown:
//   0   (codes 0..99)   the shared message line only, no box
//   1   (100..199)      a question box, "??", Yes / No
//   2   (200..299)      an information box, "info", OK
//   3   (300..399)      an error box, "error", Abort / Retry / Ignore
//   4+  (400 and up)    an error box, "error", OK
// Texts are Windows-1252 bytes. The boxes themselves sit behind
// MessageBoxes, so the plain code runs without a display and tests script
// the answers; base/ui/message_boxes_qt.h has the Qt Widgets boxes.
#include <string>
#include <string_view>

#include "base/counted.h"

// The text the main window shows in its status bar after each command, and
// the copy of what it showed last (the window compares the two).
extern MyMsgStrng MessageLine;
extern MyMsgStrng LastMessageLine;

constexpr std::size_t MsgTextMax = 100;     // MsgText results
constexpr std::size_t MessageTextMax = 160; // texts of the message routine

// The text of a message number (at most 100 characters): the listed text;
// for 9500..10499 "Btree: " and the listed text, or "Btree: errornr=" and the
// number in 6 places; for any other number "Okänt nummer i msgtextanrop= "
// and the number in 6 places.
std::string MsgText(int number);

// The listed text of a number, without any prefix; false when it has none.
bool LookupMsgText(int number, std::string_view& text);

// Button codes a box returns.
constexpr int MsgButtonFailed = 0;  // the box could not be shown
constexpr int MsgButtonOk = 1;
constexpr int MsgButtonCancel = 2;
constexpr int MsgButtonAbort = 3;
constexpr int MsgButtonRetry = 4;
constexpr int MsgButtonIgnore = 5;
constexpr int MsgButtonYes = 6;
constexpr int MsgButtonNo = 7;

enum class MessageBoxKind {
    Question,          // "??": Yes, No; no icon
    Info,              // "info": OK; exclamation icon
    AbortRetryIgnore,  // "error": Abort, Retry, Ignore; no icon
    Error,             // "error": OK; no icon
};

// The kind of box of a message code (code / 100, 1..3, anything else an
// error box). Only meaningful for codes whose hundreds are not 0.
MessageBoxKind MessageBoxKindOf(int code);
// True when the code goes to the message line only (its hundreds are 0).
bool IsMessageLineCode(int code);
// "??", "info" or "error".
const char* MessageBoxCaption(MessageBoxKind kind);

// Shows modal boxes. Show returns the button pressed (MsgButton...), or
// MsgButtonFailed when the box could not be shown.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual int Show(MessageBoxKind kind, std::string_view ansiText) = 0;
};

// Installs the boxes (not owned; nullptr removes them). Without boxes a
// message is written to stderr and counts as a box that failed to show.
void SetMessageBoxes(MessageBoxes* boxes);
MessageBoxes* InstalledMessageBoxes();

// Shows a text under a code. The text is cut to 160 characters; a text that
// holds a DOS code-page letter (Å Ä Ö å ä ö) is converted from code page 850
// first. Codes 0..99 put it into MessageLine and return 1; the others show a
// box and return its button, 0 when the box failed to show.
int ShowMessageCode(int code, std::string_view text);

// As ShowMessageCode, without the DOS code-page conversion.
int ShowMessagePlain(int code, std::string_view text);

// Shows MessageLine under the code, after loading a preset for some codes
// (by code % 100: 7, 31, 33, 36, 39 load texts 324, 325, 326, 329, 330;
// 0 and 34 empty the line). False for Abort, Cancel and No, and for a
// question box that failed to show, so a failed box never answers Yes; true
// otherwise.
bool ShowMessageLine(int code);

// As ShowMessageLine, without the DOS code-page test: for a message line that
// carries a path (made fit with PathForDisplay), whose letters must not be
// read as code page 850.
bool ShowMessageLinePlain(int code);
