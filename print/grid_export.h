#pragma once
// The grid viewer's outputs: printing through the report engine, an HTML
// page, and an XML file with an XSL stylesheet beside it that renders it as
// HTML tables. Each command asks for its file in the save dialog, starting in
// the configuration's last import/export folder, and writes through the text
// channel (lines of at most 255 characters ending in CR LF, Windows-1252).
// The PDF export: print/grid_pdf.h.
#include <string>
#include <string_view>

#include "base/window_base.h"
#include "print/grid_view.h"

// The buttons "skriv", "htm" and "xml/xslt". Each returns whether its file
// was written (printing: whether a job could be opened).
bool PrintGrid(const GridModel& grid, WindowHandle owner);
bool ExportGridHtml(const GridModel& grid, WindowHandle owner);
bool ExportGridXml(const GridModel& grid, WindowHandle owner);

// The lines of each file, written through the open channel.
void WriteGridHtml(const GridModel& grid);
// stylesheet: the name the XML refers to (file-system bytes, without folder).
void WriteGridXml(const GridModel& grid, std::string_view stylesheet);
void WriteGridXsl(const GridModel& grid);

// --- the markup rules, shared with the other writers of the grid ---
// A cell or caption as HTML: & < > " escaped, then the Swedish letters as entities.
std::string GridHtmlText(std::string_view text);
// The same for the XML file, which declares iso-8859-1: & < > " escaped,
// Windows-1252 characters 0x80-0x9F as numeric references to their Unicode
// code points, bytes without a character (the five unused ones and control
// characters) as '?'.
std::string GridXmlText(std::string_view text);
// prefix + text + suffix cut to at most `limit` characters by shortening the
// text only, never inside an entity (every '&' of the text starts one).
std::string FitMarkupLine(std::string_view prefix, std::string_view text, std::string_view suffix,
                          std::size_t limit = 255);

// Opens the export file through the save dialog with the configuration's
// import/export folder, which the chosen folder becomes; path gets the file.
// The channel must be closed either way.
bool OpenGridExportFile(WindowHandle owner, std::string_view filter, std::string_view defaultExtension,
                        std::string& path);
// Closes the channel after OpenGridExportFile (opened: what it returned);
// true when the file was written without an error.
bool CloseGridExportFile(bool opened = true);
