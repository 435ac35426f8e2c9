/*
 * Prints a grid through the report engine, or writes it line by line to the text channel as an
 * HTML page or as XML with an XSL stylesheet. The file exports share one path: OpenGridExportFile
 * asks for the file, a Write function sends the lines, and CloseGridExportFile ends the channel
 * and gives the result, also after an open that failed. Grid text is escaped first and fitted to
 * the line length afterwards, because the cut recognises an unfinished entity by its last '&'.
 * Printing and HTML take row 0 as the column heads, while the XML treats it like the other rows.
 */
#include "print/grid_export.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/codepage.h"
#include "base/config.h"
#include "base/ixport.h"
#include "base/messages.h"
#include "base/report.h"
#include "base/text.h"

namespace {

constexpr std::size_t kLine = 255;

// The cut here pays no regard to entities or closing tags, so lines that carry grid text are
// fitted by FitMarkupLine before they come here.
void Line(std::string_view text) { WriteIxportLine(text.substr(0, kLine)); }

// The file name of a path, without its folder.
std::string FileNameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The path with its extension (the part after the last dot of the file name) replaced.
std::string WithExtension(std::string_view path, std::string_view extension) {
    // The dot counts only when it stands after the last slash: "a.b/list" with ".xsl" gives
    // "a.b/list.xsl", not "a.xsl". The extension brings its own dot.
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    std::string p(path);
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) p.resize(dot);
    return p + std::string(extension);
}

// A file name as the href of a URI reference: every byte outside the
// unreserved characters percent-encoded, so the UTF-8 name survives the
// iso-8859-1 file and no quote can end the attribute.
std::string HrefOf(std::string_view name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : name) {
        // A char above 0x7F can be negative; the cast keeps both hex digits within 0 to 15, so the
        // byte 0xE5 becomes %E5.
        const auto u = static_cast<unsigned char>(ch);
        const bool plain = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                           u == '-' || u == '.' || u == '_' || u == '~';
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out;
}

// An XML comment may hold no "--".
std::string CommentText(std::string text) {
    // The search resumes at the same place, not behind the inserted space, so runs of hyphens are
    // split fully: "---" becomes "- --" and then "- - -".
    for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at)) text.insert(at + 1, " ");
    return text;
}

// A markup text without the entity that a cut left unfinished at its end.
std::string_view WithoutCutEntity(std::string_view t) {
    // An '&' with no ';' behind it marks the cut entity: "A &am" becomes "A ". This holds only for
    // escaped text, since a bare '&' would take the rest of the text with it.
    const std::size_t amp = t.find_last_of('&');
    if (amp != std::string_view::npos && t.find(';', amp) == std::string_view::npos) return t.substr(0, amp);
    return t;
}

} // namespace

// HtmlEscape has to run before HtmlEntities; the other way round it would escape the '&' of the
// entities just made.
std::string GridHtmlText(std::string_view text) {
    // The entities cut their result at 255 characters; an entity cut in two goes.
    return std::string(WithoutCutEntity(HtmlEntities(HtmlEscape(text))));
}

std::string GridXmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (const char ch : text) {
        const auto u = static_cast<unsigned char>(ch);
        // The continue statements go on with the next character, so the range tests below see only
        // characters that need no escape.
        switch (ch) {
            case '&': out += "&amp;"; continue;
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            case '"': out += "&quot;"; continue;
            default: break;
        }
        // XML 1.0 forbids most control characters, and a line end inside a cell would break the
        // line in the channel. The tab is allowed and stays.
        if (u < 0x20 && u != '\t') {
            out += '?';
        } else if (u >= 0x80 && u <= 0x9F) {
            // ISO-8859-1 has only control codes at these bytes, so the character goes out by
            // number: 0x80, the euro sign, becomes &#8364;. From 0xA0 up both code pages agree and
            // the byte is written as it is.
            const char32_t c = AnsiToUnicode(u);
            if (c == u) out += '?';  // no character at this byte
            else out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
        } else {
            out += ch;
        }
    }
    return out;
}

std::string FitMarkupLine(std::string_view prefix, std::string_view text, std::string_view suffix,
                          std::size_t limit) {
    // With "<title> " and "</title>" the frame takes 16 characters, which leaves 239 of 255 for
    // the text. A frame as long as the limit or longer leaves no room for text but is itself
    // written whole, so the markup stays balanced.
    const std::size_t frame = prefix.size() + suffix.size();
    const std::size_t room = frame >= limit ? 0 : limit - frame;
    std::string_view t = text;
    if (t.size() > room) t = WithoutCutEntity(t.substr(0, room));
    std::string out(prefix);
    out += t;
    out += suffix;
    return out;
}

bool OpenGridExportFile(WindowHandle owner, std::string_view filter, std::string_view defaultExtension,
                        std::string& path) {
    TLongPathName folder{}, chosen{};
    // Without a configuration the folder starts empty. Afterwards the folder goes back to the
    // configuration whether or not a file was opened, while path is emptied when none was.
    folder.assign(MainConfig ? MainConfig->exchangeFolder() : std::string());
    const bool open = OpenIxport(owner, ' ', 'C', 1, filter, defaultExtension, folder, chosen);
    if (MainConfig) MainConfig->setExchangeFolder(folder.view());
    path = open ? std::string(chosen.view()) : std::string();
    return open;
}

bool CloseGridExportFile(bool opened) {
    // A failed open keeps the channel's message on the line, where the
    // closing summary would hide it; a cancelled one leaves the line as it was.
    const MyMsgStrng before = MessageLine;
    std::int32_t added = 0, changed = 0, lines = 0;
    // The channel is closed even when the open failed, and the result is then false whatever
    // CloseIxport returns.
    const bool ok = CloseIxport(added, changed, lines);
    if (!opened) MessageLine = before;
    return ok && opened;
}

// --- printing ---

bool PrintGrid(const GridModel& grid, WindowHandle owner) {
    const std::string title = grid.caption.substr(0, 255);
    static const PrinterInfoBlock none{};  // no configuration: the default printer
    const bool open = printerinit(0, title, PrintConfig ? PrintConfig->printer : none, owner);
    if (open) {
        ShowPrintStatus1(title);
        PushFont('B');
        NeedLines("", 1);
        PrintLine(title);
        PopFont();
        NeedLines("", 1);
        PrintLine("");
        PrintRule();

        const int columns = std::min(grid.ColumnCount(), 1025);
        const int rows = grid.RowCount();
        // The widest text of each column over all rows, measured in the same 'S' font that prints
        // the cells, so that the columns line up from row to row. This needs a full pass over the
        // grid before the first row is printed.
        std::vector<int> width(static_cast<std::size_t>(columns), 0);
        PushFont('S');
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                width[static_cast<std::size_t>(c)] =
                    std::max(width[static_cast<std::size_t>(c)], PrintTextWidth(grid.Cell(c, r)));
        PopFont();

        // An abort ends the loops through their conditions and not by a jump out, so the PopFont
        // that matches each PushFont is still reached.
        for (int r = 0; r < rows && !PrintAborted(); ++r) {
            ShowPrintProgress(r + 1, rows);
            PushFont('S');
            NeedLines("", 1);
            int x = 0;
            for (int c = 0; c < columns && !PrintAborted(); ++c) {
                // A row wider than the print area continues on a new line from the left edge. With
                // widths 40, 50 and 30 and an area of 100, the third column would reach 120 and
                // wraps; reaching exactly 100 wraps too.
                if (x + width[static_cast<std::size_t>(c)] >= PrintAreaWidth()) {
                    PrintLine("");
                    NeedLines("", 1);
                    x = 0;
                }
                PrintTabUnits(x);
                PrintText(grid.Cell(c, r));
                x += width[static_cast<std::size_t>(c)];
            }
            PrintLine("");
            PrintRule();
            // A second rule below row 0 sets the column heads off from the data.
            if (r == 0) {
                PrintLine("");
                PrintRule();
                NeedLines("", 1);
            }
            PopFont();
        }
        PrintReportPictures();
    }
    // Runs also when printerinit failed.
    printerexit(false, 0);
    return open;
}

// --- HTML ---

void WriteGridHtml(const GridModel& grid) {
    const std::string title = GridHtmlText(grid.caption);
    Line("<HTML>");
    Line("<HEAD>");
    Line(FitMarkupLine("<title> ", title, "</title>"));
    Line("<meta name=\"generator\" content=\"zelmxxxVisa\">");
    Line(Ansi("<meta name=\"description\" content=\"zelm publikation till internet för idrottstävlingar mm\">"));
    Line("</HEAD>");
    Line("<body alink=\"#ff00ff\" text=\"#000000\" link=\"#0000ff\" vlink=\"#008000\" bgcolor=\"#ffffff\">");
    Line("<h1><b><font color=\"#000000\" face=\"Arial\">");
    Line(FitMarkupLine("", title, ""));
    Line("</font></b></h1>");
    Line("<table width=\"100%\" bgcolor=\"#ccccc0\" border=\"2\">");
    Line("<tr>");
    const int columns = grid.ColumnCount();
    for (int c = 0; c < columns; ++c) {
        // The tags stand on lines of their own, so the cell text between them has the full 255
        // characters.
        Line("<td bgcolor=\"#707070\" width=\"700*\"><font size=\"+1\" color=\"#FFFFFF\" face=\"Arial\"><b>");
        Line(FitMarkupLine("", GridHtmlText(grid.Cell(c, 0)), ""));
        Line("</b></font></td>");
    }
    Line("</tr>");
    for (int r = 1; r < grid.RowCount(); ++r) {
        Line("<tr>");
        for (int c = 0; c < columns; ++c) {
            Line("<td>");
            Line(FitMarkupLine("", GridHtmlText(grid.Cell(c, r)), ""));
            Line("</td>");
        }
        Line("</tr>");
    }
    Line("</table>");
    Line("<p>");
    Line("<font size=\"-2\" face=\"Verdana, Tahoma, Arial\">");
    Line("<hr size=\"0\" width=\"137\" align=\"left\">");
    Line("<font size=\"-2\" face=\"Verdana, Tahoma, Arial\">");
    Line("<hr size=\"0\" width=\"137\" align=\"left\">");
    Line("</font>");
    Line("</body>");
    Line("</html>");
}

bool ExportGridHtml(const GridModel& grid, WindowHandle owner) {
    std::string path;
    const bool open = OpenGridExportFile(owner, "*.htm;*.html", "htm", path);
    if (open) WriteGridHtml(grid);
    return CloseGridExportFile(open);
}

// --- XML and XSL ---

void WriteGridXml(const GridModel& grid, std::string_view stylesheet) {
    const std::string title = GridXmlText(grid.caption);
    Line("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>");
    Line(FitMarkupLine("<?xml-stylesheet href=\"", HrefOf(stylesheet), "\" type=\"text/xsl\" ?>"));
    Line(FitMarkupLine("<!-- ", CommentText(title), " -->"));
    Line("<visa>");
    Line(FitMarkupLine("<huvud>", title, "</huvud>"));
    Line("<tabell>");
    const int columns = grid.ColumnCount();
    for (int r = 0; r < grid.RowCount(); ++r) {
        // The separator row itself is not written, only the section change. If it is the first
        // row, the file starts with an empty section.
        if (grid.Cell(0, r).find(" -- ") != std::string::npos) {
            // The row starts a new table section.
            Line("</tabell>");
            Line("<tabell>");
            continue;
        }
        Line("<rad>");
        for (int c = 0; c < columns; ++c) {
            // The column number becomes part of the element name, kolumn0, kolumn1 and so on.
            // WriteGridXsl builds the same names for its selects, so the two must change together.
            const std::string n = std::to_string(c);
            Line("<kolumn" + n + ">");
            Line(FitMarkupLine("", GridXmlText(grid.Cell(c, r)), " "));
            Line("</kolumn" + n + ">");
        }
        Line("</rad>");
    }
    Line("</tabell>");
    Line("</visa>");
}

// Of the grid only the column count matters here. The select paths visa/huvud, visa/tabell and rad
// repeat the nesting that WriteGridXml writes, and each tabell section becomes an HTML table of
// its own.
void WriteGridXsl(const GridModel& grid) {
    Line("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    Line("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">");
    Line("<xsl:template match=\"/\">");
    Line("<html>");
    Line("<head>");
    Line("<title><xsl:value-of select=\"visa/huvud\"/></title>");
    Line("</head>");
    Line("<body>");
    Line("<h2><xsl:value-of select=\"visa/huvud\"/></h2>");
    Line("<xsl:for-each select=\"visa/tabell\">");
    Line("<br/>");
    Line("<table border=\"2\">");
    Line("<xsl:for-each select=\"rad\">");
    Line("<tr>");
    for (int c = 0; c < grid.ColumnCount(); ++c)
        Line("<td><xsl:value-of select=\"kolumn" + std::to_string(c) + "\"/></td>");
    Line("</tr>");
    Line("</xsl:for-each>");
    Line("</table>");
    Line("</xsl:for-each>");
    Line("<br/><hr/>");
    Line("</body>");
    Line("</html>");
    Line("</xsl:template>");
    Line("</xsl:stylesheet>");
}

bool ExportGridXml(const GridModel& grid, WindowHandle owner) {
    std::string path;
    const bool open = OpenGridExportFile(owner, "*.xml", "xml", path);
    // The XML names its stylesheet without a folder, so the pair can be moved together. The name
    // stays empty when no file was opened.
    const std::string stylesheet = open ? FileNameOf(WithExtension(path, ".xsl")) : std::string();
    if (open) WriteGridXml(grid, stylesheet);
    bool ok = CloseGridExportFile(open);
    // Both files use the same channel, so the XML must be closed before the stylesheet is created.
    // A failed XML skips the stylesheet, and a failed stylesheet makes the result false although
    // the XML is already written.
    if (ok && !stylesheet.empty()) {
        const bool xsl = CreateIxportFile(owner, ' ', WithExtension(path, ".xsl"), 0);
        if (xsl) WriteGridXsl(grid);
        ok = CloseGridExportFile(xsl);
    }
    return ok;
}
