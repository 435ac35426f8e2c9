#pragma once
// What the printed reports share: the club they work on, the no-data
// message, the print job on the current print setting and its heading.
#include <string>
#include <string_view>

#include "base/window_base.h"
#include "club/club_data.h"

// The installed club data with its record buffers, or null.
ClubData* ReportClub();
// Puts a Windows-1252 text into the message line and shows it under code
// (1 message line only, 101 a Yes/No question); true for Yes.
bool ReportMessage(ClubData& club, int code, std::string_view text);
// Opens the job on the current print setting; false when no job opened.
bool OpenReportJob(std::string_view title, WindowHandle owner);
// The title in the big font on one reserved line, then an empty line.
void PrintReportHeading(std::string_view title);
// The current four-digit year of the report clock ("2026").
std::string ReportYear();
// "count [total]", each right-aligned in width.
std::string CountOfTotal(int count, int total, int width = 3);
// "first last" of the current member.
std::string MemberName(const MedlRec& medl);
// A text between two double-quote characters.
std::string Quoted(std::string_view text);
// A label and its figure as one text of fixed-pitch columns ("Antal ... :
// " + a right-aligned number), printed at the cursor so that the colons and
// the figures' last digits line up in a proportional font too: the colon at
// its character position, the figure ending where its text ends. In a
// fixed-pitch font the same as printing label + value.
void PrintLabelledFigure(std::string_view label, std::string_view value);
