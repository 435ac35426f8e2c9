#pragma once
// The kit every window of the program uses.
//
// Text: stored and system texts are Windows-1252 bytes; they become QString
// only here (ToQt / FromQt). Edits bound to stored fields: field_edit.h.
//
// Edit dialogs: an OK handler sets OK only when every check passed; a failed
// check calls FailCheck(control, message), which beeps, writes the message
// into the dialog's status bar and moves the focus to the control. A dialog
// with a status bar calls AttachStatusBar once; the bar then shows the hint
// (SetHint, the Qt status tip) of the control under the mouse pointer, or the
// window's own hint (SetHint on the window) where a control has none.
//
// Every window calls ScaleWindow(this) at the end of its construction.
// One window opens another modally through RunDialog (dialog_runner.h), so
// tests can script nested windows. The cursor stack: cursor_stack.h.
//
// The program calls InstallKit() once after the QApplication exists.
#include <QString>

#include <string>
#include <string_view>

#include "base/window_base.h"

class QStatusBar;
class QWidget;

// --- Windows-1252 <-> QString ---
QString ToQt(std::string_view ansi);
// False (ansi unchanged) when a character has no Windows-1252 form.
bool FromQt(const QString& text, std::string& ansi);
// Characters without a Windows-1252 form become the replacement.
std::string FromQtLossy(const QString& text, char replacement = '?');

// --- window handles for plain code ---
WindowHandle Handle(QWidget* window);
// The widget of a handle made by Handle (nullptr for NoWindow).
QWidget* WidgetOf(WindowHandle handle);
// The owner stack with widgets.
void PushOwner(QWidget* window);

// --- installation ---
// Installs the beeper (QApplication::beep), the Qt counter windows, the Qt
// folder chooser and number dialog, the Qt message boxes, the sort's event
// processing and the Swedish of Qt's own dialogs (swedish_qt.h) for the whole
// run.
void InstallKit();

// --- scaling ---
// Scales a window by percent / 100 (FormScalePercent unless given): its
// fonts, the positions and sizes of controls placed without a layout, the
// size limits, and the window's size when it was set. A percent of 100, or a
// nonsensical one (below 10), changes nothing.
void ScaleWindow(QWidget* window, int percent = FormScalePercent);
// Drop-down, context and submenus and tool tips are windows of their own and
// take no font from the window they belong to, so ScaleWindow does not reach
// them: this gives them, program-wide, percent / 100 of the fonts they had
// before its first call (100 gives those fonts back). The main window calls
// it once the form scale is known.
void ScalePopupFonts(int percent = FormScalePercent);

// --- status bar, hints and checks ---
// Makes `bar` the status bar of `window`: the hints of its controls and
// ShowStatus go there.
void AttachStatusBar(QWidget* window, QStatusBar* bar);
// The status bar attached to the window of `widget`; nullptr when none.
QStatusBar* StatusBarOf(const QWidget* widget);
// Sets the hint shown in the status bar while the mouse is over the widget.
void SetHint(QWidget* widget, std::string_view ansi);
// Writes a text into the status bar of the widget's window (nothing when the
// window has none).
void ShowStatus(QWidget* widget, const QString& text);
void ShowStatusAnsi(QWidget* widget, std::string_view ansi);
// A failed check: ErrorBeep, the message (Windows-1252) into the status bar,
// the focus to the control.
void FailCheck(QWidget* control, std::string_view ansiMessage);
