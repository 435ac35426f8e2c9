/*
 * Holds the small steps that reports share: finding the club, asking or telling the user, opening
 * the job, and formatting names, counts and figures. ReportMessage and OpenReportJob return a bool
 * the caller can act on, and the printing helpers write at the cursor of the job already open.
 */
#include "print/report_pattern.h"

#include <algorithm>

#include "base/config.h"
#include "base/datetext.h"
#include "base/report.h"
#include "base/text.h"
#include "print/print_pieces.h"

ClubData* ReportClub() { return PieceClub(); }

bool ReportMessage(ClubData& club, int code, std::string_view text) {
    club.services.SetMessageLine(text);
    return club.services.ShowMessageLine(code);
}

bool OpenReportJob(std::string_view title, WindowHandle owner) {
    // Without a print setting there is no printer to open a job on.
    if (!PrintConfig) return false;
    return printerinit(0, title, PrintConfig->printer, owner);
}

void PrintReportHeading(std::string_view title) {
    PushFont('B');
    NeedLines("", 1);
    PrintLine(title);
    PopFont();
    // The empty line follows the pop, so it is set in the caller's font.
    NeedLines("", 1);
    PrintLine("");
}

std::string ReportYear() { return DateTimeText(19).substr(0, 4); }

// With width 3, 7 of 42 gives "  7 [ 42]".
std::string CountOfTotal(int count, int total, int width) {
    return BlankPadInt(count, width) + " [" + BlankPadInt(total, width) + "]";
}

std::string MemberName(const MedlRec& medl) { return medl.firstname.str() + " " + medl.lastname.str(); }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

void PrintLabelledFigure(std::string_view label, std::string_view value) {
    const ReportState& s = PrintState();
    const int cw = std::max(1, s.metrics.avgCharWidth);
    const int column = PrintColumnStart(s.currentColumn);
    // Rounds the cursor to the nearest character column: 20 units in with cw 8 gives (20 + 4) / 8
    // = 3.
    const int start = (s.cursorX - column + cw / 2) / cw;
    const std::size_t colon = label.rfind(':');
    if (colon == std::string_view::npos) {
        PrintText(label);
    } else {
        PrintText(TrimTrailingBlanks(label.substr(0, colon)));
        // The colon right after a label that reaches its place.
        PrintTabUnits(std::max((start + static_cast<int>(colon)) * cw, s.cursorX - column));
        PrintText(label.substr(colon));
    }
    const std::size_t first = value.find_first_not_of(' ');
    if (first == std::string_view::npos) return;
    const std::string_view digits = value.substr(first);
    const int end = (start + static_cast<int>(label.size() + value.size())) * cw;
    // The figure ends at its fixed-pitch place, but starts at least one blank after the label if
    // that is too wide.
    const int x = std::max(end - PrintTextWidth(digits), s.cursorX - column + PrintTextWidth(" "));
    PrintTabUnits(x);
    PrintText(digits);
}
