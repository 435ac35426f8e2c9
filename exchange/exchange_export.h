#pragma once
// The three exports of the tagged exchange format, as the main window's
// "exportera" menu runs them: "föreningen" (ExportBas), "medlemmar"
// (ExportPersoner) and "tävlingar" (ExportTavlingar). Each asks for the file
// in the save dialog (starting in the configuration's last import/export
// folder, which the chosen folder becomes), writes it through the text
// channel with its progress window and closes it; the channel's summary and
// the number of fields fitted to the format end on the message line. The
// club data is read only.
//
// The pieces are open for the other writers of the format: the SQL script's
// data part writes the competition sections with "#" as its comment
// character through WriteCompetitionSections.
#include <cstdint>
#include <string_view>

#include "base/window_base.h"
#include "club/club_data.h"

// What one export did.
struct ExportOutcome {
    bool opened = false;         // a file was chosen and created
    bool closedOk = false;       // written and closed without an I/O error
    std::int32_t records = 0;    // records written
    int changedFields = 0;       // text fields fitted to the format
};

// The commands; the club data is the installed one (InstalledClubData).
ExportOutcome ExportPersoner(WindowHandle owner);
ExportOutcome ExportBas(WindowHandle owner);
ExportOutcome ExportTavlingar(WindowHandle owner);

// The same on a given club data context.
ExportOutcome ExportPersoner(ClubData& club, WindowHandle owner);
ExportOutcome ExportBas(ClubData& club, WindowHandle owner);
ExportOutcome ExportTavlingar(ClubData& club, WindowHandle owner);

// The club data of the main window's export commands; without one, message
// 39 ("Databas ej vald/ datafiler saknas!") on the line and nullptr.
ClubData* InstalledExportClub();
// Whether the files an export reads are open (the club with its member
// file; with season also the season's files); if not, message 39 on the
// line.
bool ExportFilesReady(const ClubData& club, bool season);

// Writes the lines of the format through the open channel and counts the
// fields that were fitted.
class ExchangeWriter {
public:
    explicit ExchangeWriter(char commentChar) : commentChar_(commentChar) {}
    char commentChar() const { return commentChar_; }
    // The tally of fitted fields, raised by the line builders.
    int& changedFields() { return changedFields_; }
    int changedFieldCount() const { return changedFields_; }
    // One line through the channel; true when it was written.
    bool Write(std::string_view line);

private:
    char commentChar_;
    int changedFields_ = 0;
};

// Opens the export file through the save dialog (filter and default
// extension as the channel takes them), with the configuration's last
// import/export folder, which the chosen folder becomes. False when nothing
// was chosen or the file could not be made (the channel said why); the
// channel must be closed either way (CloseExport).
bool OpenExportFile(WindowHandle owner, char commentChar, int counterSize, std::string_view filter,
                    std::string_view defaultExtension);
// Closes the channel, also after an open that failed or was cancelled
// (opened false): the channel's summary stays on the message line, followed
// by the number of fitted fields when there were any; after a failed open
// the channel's reason stays there instead, after a cancel the line as it
// was.
ExportOutcome CloseExport(const ExchangeWriter& writer, bool opened);

// The names of an entry's member as the member file has them (the shared
// lookup), or the placeholder names with the first name spelt as the file
// being written spells it.
void EntryMemberNames(ClubData& club, const persanmRec& entry, std::string_view unknownFirst, std::string& first,
                      std::string& last);

// The "*Laganm" or "*MedlAnm" records of the current competition (CurAnm
// with its team record CurLag): the team rows when the totals row counts
// any, else the individual entries, each under its own tag line, with the
// names of the member as the member file has them. The number written.
std::int32_t WriteLagMedlAnm(ClubData& club, ExchangeWriter& writer);

// The competition sections of the current season after a file's first line:
// the two header lines, "*AnmVal" with the season, "*Tävling" and each
// competition in key order with its entries, progress and cancel after each
// competition. The number of competitions written.
std::int32_t WriteCompetitionSections(ClubData& club, ExchangeWriter& writer);
