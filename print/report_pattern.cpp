#include "print/report_pattern.h"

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
    NeedLines("", 1);
    PrintLine("");
}

std::string ReportYear() { return DateTimeText(19).substr(0, 4); }

std::string CountOfTotal(int count, int total, int width) {
    return BlankPadInt(count, width) + " [" + BlankPadInt(total, width) + "]";
}

std::string MemberName(const MedlRec& medl) { return medl.firstname.str() + " " + medl.lastname.str(); }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }
