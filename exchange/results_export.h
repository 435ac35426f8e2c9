#pragma once
// The results of picked competitions for a desktop publishing program
// (Ventura tagged text, "resultatbörs" > "venturaformat") and for the web (an
// HTML page, "resultatbörs" > "htmlformat"). Both pick competitions of the
// season that have entries, ask for the file in the save dialog and write it
// through the text channel with its progress window; the club data is only
// read.
//
// A competition publishes its placed rows: the team rows with a placing when
// its team record counts entries, else the individual entries with a placing
// or the result "godkänd" (-5) or "fullföljt" (-11), all in row order. A
// competition without such rows is left out.
//
// The page is meant for the web: every text from the records is escaped
// before markup is built around it, and the organiser's web page becomes a
// link only as http or https ("http://" in front of an address without a
// scheme; an address of any other scheme stands as text after the name).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/window_base.h"
#include "club/club_data.h"
#include "exchange/exchange_export.h"

// --- the commands (the installed club data, and the same on a given one) ---
ExportOutcome ExportResultsVentura(WindowHandle owner);
ExportOutcome ExportResultsHtml(WindowHandle owner);
ExportOutcome ExportResultsVentura(ClubData& club, WindowHandle owner);
ExportOutcome ExportResultsHtml(ClubData& club, WindowHandle owner);

// The published results of the current competition (CurAnm with CurLag):
// with write false only counted, with write true written through the open
// channel. The number of results.
int WriteVenturaResultLines(ClubData& club, bool write);
int WriteHtmlResultBlock(ClubData& club, bool write);

// --- the pieces ---

// One published row: a team row or an individual entry, by row number.
struct PublishedRow {
    bool team = false;
    int row = 0;
};
std::vector<PublishedRow> PublishedRows(const AnmRec& anm, const LagRec& lag);

// The placeholder first name of the Ventura file, in the DOS code page
// ("Ok" + byte 132 + "nd"), which the recoding writes as "Ok<132>nd".
inline constexpr std::string_view VenturaUnknownFirstName = "Ok\x84nd";

// The text of a result paragraph (tabs between the columns).
std::string VenturaEntryText(const persanmRec& entry, std::string_view firstname, std::string_view lastname);
std::string VenturaTeamText(const laganmRec& row);

// The padded result text of the page, before any escaping.
std::string HtmlEntryText(const persanmRec& entry, std::string_view firstname, std::string_view lastname);
std::string HtmlTeamText(const laganmRec& row);
// The page's line of one result: "<PRE>", the text escaped (bold for a
// winner), "</PRE>".
std::string HtmlResultLine(std::string_view text, bool winner);

// The href of an organiser's web page, or false when the address is not one
// to link: empty, or of another scheme than http and https.
bool WebPageHref(std::string_view url, std::string& href);
// The page's competition line: "<B>" date " .. " organiser (linked when it
// can be) ", " competition name "</B>", every record text escaped.
std::string HtmlCompetitionLine(const AnmRec& anm);
// The page's lines up to and with the heading, for a club and today's date.
std::vector<std::string> HtmlPageHead(std::string_view klubb, std::string_view today);
