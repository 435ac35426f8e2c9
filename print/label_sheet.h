#pragma once
// The label-sheet engine: prints pieces of text or pictures into the equal
// cells of a sheet (sticky labels, or a sheet of giro forms), laid out as a
// grid by the current label setting (*LabelConfig), cell by cell and sheet by
// sheet, through a callback per cell. It runs on the report print engine
// (base/report.h), which owns the job, the fonts and the progress window.
//
// Lengths are tenths of a millimetre, in a system whose origin is the top-left
// corner of the printable region, x to the right and y upward: every point of
// the sheet has y <= 0. The engine converts them to device units itself (a
// flipped painter would mirror the text).
//
// A job:  if (StartLabelSheet(title, owner)) { RunLabelSheet(...) ... }  StopLabelSheet();
// StopLabelSheet is called whatever the start returned. One job at a time.
// Texts are Windows-1252 bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/canvas.h"
#include "base/counted.h"
#include "base/shared_types.h"
#include "base/window_base.h"

// A cell or box: left < right, top > bottom (y upward), in 0.1 mm.
struct LabelCell {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const LabelCell&, const LabelCell&) = default;
};

// The text of a label as the label register keeps it: at most 240
// characters, lines separated by CR LF (or, in an address label made from a
// record, by a lone CR).
using TEtikett = CountedStr<240>;

// Called for each cell: the caller's data, the cell, the text given to
// RunLabelSheet (its copy) and the caller's number.
using LabelCellCallback = void (*)(void* data, const LabelCell& cell, const allStrng& text, int n);

// Opens the job on the label setting's printer with its three fonts (B, N, S);
// the first 64 characters of the title are used. A setting whose copies are
// below 1 asks "Antal kopior:" first. False when no job could be opened.
bool StartLabelSheet(std::string_view title, WindowHandle owner);
// Lays out `copies` consecutive cells, going on where the last run stopped,
// and calls the callback for each; text is cut to 255 characters.
void RunLabelSheet(LabelCellCallback callback, void* data, std::string_view text, int n);
// Ends the job and puts the label setting back as it was at the start (its
// copies raised to 1 when below).
void StopLabelSheet();

// The label callback: data points to a std::string with the label text (lines
// separated by CR LF or a lone CR); text and n are not used. A picture label
// ("BITMAP" in its first line) prints its picture stretched into the cell;
// any other label is drawn in the largest of the fonts B N S b n s in which
// it fits, centred as a block.
void PrintLabel(void* data, const LabelCell& cell, const allStrng& text, int n);

// The first line of a label text (up to the first CR LF, at most 255
// characters) and the same cut to 30 characters as a register key.
void FirstLabelLine(IsamKeyStr& key, std::string_view text, std::string& line);
// True when the label is a picture label: the first line, upper-cased, holds
// "BITMAP"; file then gets what follows the word (as written, a blank behind
// the word included). Otherwise file gets the first line.
bool PictureLabelFile(std::string_view text, std::string& file);
// One more label: "Antal :" and the count in status line 3 of the progress window.
void CountLabel();
// The edges of row r and column c (1-based) of the current setting.
void LabelRowEdges(int row, std::int32_t& top, std::int32_t& bottom);
void LabelColumnEdges(int column, std::int32_t& left, std::int32_t& right);
// The picture (a Windows-1252 path, as label texts hold it) stretched into
// the cell; false, with a message-line text, when it cannot be loaded.
bool PrintLabelPicture(const LabelCell& cell, std::string_view file);

// Prints a text in a box in the largest of the fonts B N S b n s in which it
// fits (each try measures in the rectangle the one before measured), the
// block centred in the box; a text that fits in none is drawn from the box's
// top-left corner in s. flags: CanvasTextFlag. With watchAbort, a cancelled
// job measures and draws nothing. An empty text prints nothing.
void FitLabelText(const LabelCell& box, std::string_view text, unsigned flags, bool watchAbort);

// The job state, for tests and for the pieces that print on labels.
struct LabelJobState {
    bool started = false;
    std::int32_t labelCount = 0;
    std::int32_t sheetNumber = 1;
    std::int32_t copies = 1;
    std::int32_t column = 0;
    std::int32_t row = 1;
};
const LabelJobState& LabelJob();

// Conversions between 0.1 mm (y upward) and the device units of the running
// job (y downward). Without a job the device unit is taken as 0.1 mm.
CanvasRect LabelToDevice(const LabelCell& cell);
LabelCell LabelFromDevice(const CanvasRect& rect);
