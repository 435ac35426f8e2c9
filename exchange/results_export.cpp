/*
 * Turns the competitions picked in a dialog into a Ventura text or an HTML page. Both exports hand
 * their own pieces to RunResultsExport, which first counts a competition's results and writes it
 * only when there are some. Counting and writing go through the same ForEachResult walk over
 * PublishedRows, so they agree on the rows. The pieces take no competition as an argument but work
 * on the club's CurAnm and CurLag, and they share lastLineWritten, which carries the outcome of a
 * write to the progress count.
 */
#include "exchange/results_export.h"

#include <memory>

#include "base/codepage.h"
#include "base/counter.h"
#include "base/datetext.h"
#include "base/ixport.h"
#include "base/text.h"
#include "club/member_lookup.h"
#include "exchange/exchange_format.h"
#include "exchange/publish_text.h"
#include "registers/pick_lists.h"

namespace {

constexpr char Tab = '\t';
constexpr int ProgressLines = 5;

// The two result codes are negative (-5 and -11), so they need their own tests beside the one for
// a placing; 0 and the other negative codes stay unpublished.
bool IsPublishedCode(int plats) { return plats > 0 || plats == rcGodkand || plats == rcFullfoljt; }

// "godkänd", "fullföljt" or the placing's digits.
std::string ResultText(int plats) {
    return plats > 0 ? ZeroPadInt(plats, 0) : ResultWord(static_cast<TResultCode>(plats));
}

// The match may sit anywhere in the class name and in either case, so "Pre" and "Lpre A" both
// count; HtmlEntryText then shows times in whole minutes.
bool IsPreClass(std::string_view klass) { return UpCaseStr(klass).find("PRE") != std::string::npos; }

// Whether the last line of the file in hand was written: the progress
// count of each competition takes it.
bool lastLineWritten = true;

// The assignment is also the return value, so lastLineWritten holds the outcome of the latest line
// and not of the whole file.
bool WriteLine(std::string_view line) { return lastLineWritten = WriteIxportLine(line); }

std::string Today() {
    NowText();
    return DateTimeText(19);
}

// Picks the competitions, opens the file and walks the pick: the frame both
// results exports share. head writes what comes before the first
// competition, count tells how many results a competition publishes,
// competition writes one that publishes any, tail ends the file.
template <typename Head, typename Count, typename Competition, typename Tail>
ExportOutcome RunResultsExport(ClubData& club, WindowHandle owner, std::string_view filter, std::string_view ext,
                               Head head, Count count, Competition competition, Tail tail) {
    if (!ExportFilesReady(club, true)) return {};
    AnmPick = std::make_unique<TAnmPick>(club);
    AnmPick->InitA(owner, Ansi("Välj tävling(ar)"), true, false, true, 5);
    // AnmPick outlives this function, so the guard frees it on each return below, the cancelled
    // pick and the failed open included.
    struct Free {
        ~Free() { AnmPick.reset(); }
    } free;
    if (!AnmPick->OkExec()) return {};
    const int n = AnmPick->Antal();
    ExchangeWriter writer(';');
    // A file that did not open still goes through CloseExport, with false, because the writer
    // exists by now; the earlier returns have nothing to close.
    if (!OpenExportFile(owner, ';', ProgressLines, filter, ext)) return CloseExport(writer, false);
    // The flag is shared by both exports and may still be false from an earlier file, so it starts
    // over before head writes.
    lastLineWritten = true;
    head();
    for (int i = 0; AnmPick->GetPickData(i) >= 0; ++i) {
        // The count pass runs the writing functions with write false. A competition without
        // results is passed over uncounted, so the progress count can end below n.
        if (count() > 0) {
            const AnmRec& anm = *club.CurAnm;
            // Counted before the competition is written, so the 1 or 0 tells of the line before
            // it: the head's last line for the first competition, the previous competition's last
            // line after that.
            CountExportRecord(anm.Tvl.str() + " " + anm.Arr.str(), lastLineWritten ? 1 : 0, n);
            competition();
        }
        // Tested between competitions, so a cancel leaves none half written, and tail still runs
        // and gives a cancelled page its closing tags.
        if (CounterAborted()) break;
    }
    tail();
    return CloseExport(writer, true);
}

} // namespace

// Row 0 of the team record decides which table is read, and the rows themselves count from 1 in
// both. With L[0].antal at 3, team rows placed 1, 2 and -5 give two results, since a result code
// publishes an individual entry but not a team. With L[0].antal at 0 the team rows are not looked
// at.
std::vector<PublishedRow> PublishedRows(const AnmRec& anm, const LagRec& lag) {
    std::vector<PublishedRow> rows;
    if (lag.L[0].antal < 1) {
        for (int i = 1; i <= MaxEntries; ++i) {
            const persanmRec& e = anm.persAnm[i];
            if (e.prec > 0 && IsPublishedCode(e.plats)) rows.push_back({false, i});
        }
    } else {
        for (int r = 1; r <= MaxTeamRows; ++r) {
            const laganmRec& t = lag.L[r];
            if (t.antal > 0 && t.plats > 0) rows.push_back({true, r});
        }
    }
    return rows;
}

std::string VenturaEntryText(const persanmRec& e, std::string_view firstname, std::string_view lastname) {
    std::string t = e.klass.str();
    t += Tab;
    t += firstname;
    t += ' ';
    t += lastname;
    t += Tab;
    t += ResultText(e.plats);
    t += Tab;
    t += BadgeCodeText(e.mark);
    return t;
}

std::string VenturaTeamText(const laganmRec& row) {
    // The doubled tab leaves the name column of an entry empty, so that a team's placing falls in
    // the third column, where VenturaEntryText has its result.
    return row.namn.str() + Tab + Tab + ZeroPadInt(row.plats, 0);
}

namespace {

std::string PlacingAndStarters(int plats, int startande) {
    // Both forms take six characters while the starters fit three digits, so what follows stays
    // aligned: placing 2 of 14 gives "  2 ( 14)", and a count of 0 gives "  2" and six blanks.
    return BlankPadInt(plats, 3) + (startande != 0 ? " (" + BlankPadInt(startande, 3) + ")" : std::string(6, ' '));
}

} // namespace

std::string HtmlEntryText(const persanmRec& e, std::string_view firstname, std::string_view lastname) {
    const std::string klass = e.klass.str();
    std::string r = PadRight(klass, '.', 9) + " " + PadRight(ShortMemberName(firstname, lastname), '.', 30);
    if (e.plats == rcGodkand || e.plats == rcFullfoljt) r += ResultText(e.plats);
    else r += PlacingAndStarters(e.plats, e.startande);
    const bool pre = IsPreClass(klass);
    // With own 3725 and winner 3600, a PRE class shows 62 and [ 60], the remainder of the division
    // by 60 being dropped, while other classes show the own time and the gap of 125 after a plus
    // sign. The winner's own entry has a gap of 0 and gets no bracket. Without an own time the gap
    // is negative and left out too, but a PRE class still shows the winner's time.
    const std::int32_t own = e.ltid, winner = e.segrtid;
    if (own > 0) r += " " + (pre ? BlankPadInt(own / 60, 3) : TimeText(4, own));
    if (pre && winner > 0) r += " [" + BlankPadInt(winner / 60, 3) + "]";
    else if (winner > 0 && own - winner > 0) r += " [+" + TimeText(4, own - winner) + "]";
    return r;
}

std::string HtmlTeamText(const laganmRec& row) {
    return PadRight(row.namn.str(), '.', 38) + PlacingAndStarters(row.plats, row.startande);
}

namespace {

// A record text as page text: markup characters escaped, then the Swedish
// letters as entities; never cut.
std::string PageText(std::string_view text) { return HtmlEntitiesUncut(HtmlEscape(text)); }

bool IsSchemeChar(char c, bool first) {
    // Compared by ranges and not with isalpha, so the locale has no say and bytes above 127 are
    // never letters.
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) return letter;
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The scheme of an address ("https" of "https://..."), lower-cased; empty
// when the address names none. A host with a port ("example.se:8080")
// names none.
std::string SchemeOf(std::string_view url) {
    std::size_t i = 0;
    while (i < url.size() && IsSchemeChar(url[i], i == 0)) ++i;
    if (i == 0 || i >= url.size() || url[i] != ':') return {};
    if (i + 1 < url.size() && url[i + 1] >= '0' && url[i + 1] <= '9') return {};
    std::string scheme(url.substr(0, i));
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return scheme;
}

} // namespace

bool WebPageHref(std::string_view url, std::string& href) {
    // Cleared before the tests, so a caller that gets false finds no old address in href.
    href.clear();
    if (url.find_first_not_of(' ') == std::string_view::npos) return false;
    const std::string scheme = SchemeOf(url);
    if (scheme.empty()) href = "http://" + std::string(url);
    else if (scheme == "http" || scheme == "https") href = std::string(url);
    else return false;
    return true;
}

std::string HtmlResultLine(std::string_view text, bool winner) {
    // PageText escapes before it makes entities; the other way round, the ampersands of the
    // entities would be escaped again.
    const std::string body = PageText(text);
    return "<PRE>" + (winner ? "<B>" + body + "</B>" : body) + "</PRE>";
}

std::string HtmlCompetitionLine(const AnmRec& anm) {
    const std::string url = anm.arrurl.str();
    std::string organiser = PageText(anm.Arr.view());
    std::string href;
    if (WebPageHref(url, href)) {
        organiser = "<A href=\"" + PageText(href) + "\" target=\"blank\">" + organiser + "</A>";
    } else if (!url.empty() && url.find_first_not_of(' ') != std::string::npos) {
        organiser += " (" + PageText(url) + ")";
    }
    return "<B>" + PageText(anm.tDatum.view()) + " .. " + organiser + ", " + PageText(anm.Tvl.view()) + "</B>";
}

std::vector<std::string> HtmlPageHead(std::string_view klubb, std::string_view today) {
    const std::string title = PageText(Ansi("Resultatbörs: ") + std::string(klubb) + "  " + std::string(today));
    return {
        "<HTML>",
        "<HEAD>",
        // The page's bytes are Windows-1252: said so, a browser shows every letter as written.
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">",
        "<title> " + title + "</title>",
        "<meta name=\"generator\" content=\"medlemszelm\">",
        Ansi("<meta name=\"description\" content=\"medlemszelm publikation till internet för idrottstävlingar mm\">"),
        "</HEAD>",
        "<BODY>",
        "<H1> " + title + "</H1>",
    };
}

namespace {

// Each published result of the current competition as its text, in row
// order, and whether it is a winner's; the number of results.
template <typename TeamText, typename EntryText, typename Use>
int ForEachResult(ClubData& club, std::string_view unknownFirst, TeamText teamText, EntryText entryText, Use use) {
    int count = 0;
    // The list holds row numbers, not copies, so CurAnm and CurLag must stay on the same
    // competition until the walk is done.
    for (const PublishedRow& p : PublishedRows(*club.CurAnm, *club.CurLag)) {
        if (p.team) {
            const laganmRec& row = club.CurLag->L[p.row];
            use(teamText(row), row.plats == 1);
        } else {
            const persanmRec& e = club.CurAnm->persAnm[p.row];
            std::string first, last;
            EntryMemberNames(club, e, unknownFirst, first, last);
            use(entryText(e, first, last), e.plats == 1);
        }
        ++count;
    }
    return count;
}

} // namespace

int WriteVenturaResultLines(ClubData& club, bool write) {
    // The placeholder is in the DOS code page, as are the bytes \x94 and \x84 in this export's
    // fixed texts, because VenturaParagraphLine recodes the whole paragraph.
    return ForEachResult(club, VenturaUnknownFirstName, VenturaTeamText, VenturaEntryText,
                         [&](const std::string& text, bool winner) {
                             if (write) {
                                 WriteLine(VenturaParagraphLine("Resultat_entr", text, winner));
                                 SetCounterLine(4, PublishProgress("@Resultat_entr = " + text));
                             } else {
                                 // The count pass shows its results too, so the progress window
                                 // moves while a competition is only being counted.
                                 SetCounterLine(4, PublishProgress(text));
                             }
                         });
}

int WriteHtmlResultBlock(ClubData& club, bool write) {
    return ForEachResult(club, UnknownFirstName, HtmlTeamText, HtmlEntryText,
                         [&](const std::string& text, bool winner) {
                             if (write) WriteLine(HtmlResultLine(text, winner));
                             SetCounterLine(4, PublishProgress(text));
                         });
}

ExportOutcome ExportResultsVentura(ClubData& club, WindowHandle owner) {
    return RunResultsExport(
        club, owner, ";*.mdl", "mdl",
        [&] { WriteLine(VenturaParagraphLine("Resultat_huvu", "Resultatb\x94rs " + Today())); },
        [&] { return WriteVenturaResultLines(club, false); },
        [&] {
            const AnmRec& anm = *club.CurAnm;
            const std::string text = anm.Arr.str() + Tab + anm.tDatum.str();
            SetCounterLine(3, PublishProgress(text));
            WriteLine(VenturaParagraphLine("Resultat_t\x84vl", text));
            WriteVenturaResultLines(club, true);
        },
        [] {});
}

ExportOutcome ExportResultsHtml(ClubData& club, WindowHandle owner) {
    return RunResultsExport(
        club, owner, "*.htm;*.html", "htm",
        [&] {
            for (const std::string& line : HtmlPageHead(club.CurInfo->Klubb.view(), Today())) WriteLine(line);
        },
        [&] { return WriteHtmlResultBlock(club, false); },
        [&] {
            const AnmRec& anm = *club.CurAnm;
            WriteLine("<HR><P>");
            SetCounterLine(3, PublishProgress(anm.tDatum.str() + " .. " + anm.Arr.str() + ", " + anm.Tvl.str()));
            WriteLine(HtmlCompetitionLine(anm));
            WriteLine("</P></HR>");
            WriteHtmlResultBlock(club, true);
            WriteLine("<PRE></PRE>");
        },
        [&] {
            WriteLine("<br/><hr/>");
            WriteLine("</BODY>");
            WriteLine("</HTML>");
        });
}

ExportOutcome ExportResultsVentura(WindowHandle owner) {
    ClubData* club = InstalledExportClub();
    // Without an installed club no dialog opens and the default outcome comes back.
    return club ? ExportResultsVentura(*club, owner) : ExportOutcome{};
}

ExportOutcome ExportResultsHtml(WindowHandle owner) {
    ClubData* club = InstalledExportClub();
    return club ? ExportResultsHtml(*club, owner) : ExportOutcome{};
}
