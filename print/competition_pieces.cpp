/*
 * Builds the result texts, entry lists, letter rows, fee accountings and giro messages of
 * competitions, and prints them at the cursor of the running job. The functions take their data
 * from the installed club's current competition, member and team records, so a caller has to load
 * these first; without a club they print nothing. Line-based pieces ask for room before they
 * print, and pair each pushed font with a pop. An entry list is laid out twice by the same code,
 * once to count its lines and once to print them. The giro functions fill the shared CurGiro and
 * leave its payee as the caller set it.
 */
#include "print/competition_pieces.h"

#include <cstring>

#include "base/codepage.h"
#include "base/datetext.h"
#include "base/report.h"
#include "base/text.h"
#include "print/giro.h"
#include "print/print_pieces.h"

namespace {

constexpr int FirstCell = 10;        // where the cells of an entry list start
// Width of a name cell. Texts are padded or cut to exactly this, so the result after it starts in
// the same column on each line.
constexpr std::size_t NameWidth = 32;
constexpr std::size_t ResultWidth = 46;

// Codes from LowestResultCode up to 0 stand for a state with a word of its own. A positive number
// is a placing.
bool IsResultState(int plats) { return plats <= 0 && plats >= LowestResultCode; }

std::string Money(double v, int width) { return BlankPadReal2(v, width); }

// The placing right-aligned in 3, then " [starters]" when there are any.
std::string PlacingText(int plats, int startande) {
    // PlacingText(4, 27) gives "  4 [ 27]". With 0 starters the bracket is left out.
    std::string r = BlankPadInt(plats, 3);
    if (startande > 0) r += " [" + BlankPadInt(startande, 3) + "]";
    return r;
}

// The result parts of a result list, cut to the list's result column.
std::string ResultColumn(std::string text) {
    if (text.size() > ResultWidth) text.resize(ResultWidth);
    return text;
}
std::string EntryResultPart(const persanmRec& e) { return ResultColumn(EntryResultText(e)); }
std::string TeamResultPart(const laganmRec& row) { return ResultColumn(TeamResultText(row, false, 4)); }

// Lays out the cells of an entry list along the line, breaking when the
// next cell would not fit in the column.
class CellRow {
public:
    // With printing false, the same steps only count lines, which lets a caller reserve room
    // first. resultWidth is 0 for a list without results.
    CellRow(bool printing, int resultWidth) : printing_(printing), w_(resultWidth) {}

    void Add(const std::string& name, const std::string* result) {
        // In an 80-character column without results, cells start at 10 and 42. A third would need
        // 74 + 32 = 106 characters, so it moves to the next line. The counters change whether or
        // not anything is printed, which keeps both passes equal.
        if (PrintColumnChars() < x_ + static_cast<int>(NameWidth) + w_) {
            if (printing_) PrintLine("");
            x_ = FirstCell;
            ++lines_;
        }
        if (printing_) PrintAt(x_, name);
        x_ += static_cast<int>(NameWidth);
        if (result) {
            if (printing_) PrintAt(x_, *result);
            x_ += static_cast<int>(ResultWidth);
        }
    }
    // Ends a line that has been begun and gives the height of the list. The extra line is the
    // blank one printed before the list: five names at two a line make three lines, so 4 is
    // returned. A list without cells gives 0.
    int Finish() {
        if (x_ > FirstCell) {
            if (printing_) PrintLine("");
            ++lines_;
        }
        return lines_ > 0 ? lines_ + 1 : 0;
    }

private:
    bool printing_;
    int w_;
    // Where the next cell starts, in characters. Beyond FirstCell it also means that the current
    // line holds at least one cell.
    int x_ = FirstCell;
    int lines_ = 0;
};

std::string NamePart(std::string text) {
    // Padding alone would leave a long name too wide, and cutting alone a short one too narrow.
    text = PadBlanks(text, static_cast<int>(NameWidth));
    text.resize(NameWidth);
    return text;
}

// The payment line of a letter's fee accounting.
std::string PaymentText(const AnmRec& anm) {
    // The form kind picks which giro number is named; kinds outside the four listed are called
    // plusgiro and use the pgiro number.
    std::string text;
    switch (anm.postgiromode) {
        case postgiro:
        case postgiro1: text = "postgiro \"" + anm.pgiro.str() + "\""; break;
        case bankgiro:
        case bankgiro1: text = "bankgiro \"" + anm.bgiro.str() + "\""; break;
        default: text = "plusgiro \"" + anm.pgiro.str() + "\""; break;
    }
    // An organiser may have written a word such as "Faktureras" in place of a number. The search
    // ignores case and sees only the number the form kind chose. Two empty numbers also mean an
    // invoice.
    if (UpCaseStr(text).find("FAKTUR") != std::string::npos || (anm.pgiro.empty() && anm.bgiro.empty()))
        return "Avgiften faktureras klubbadressen";
    return "Avgiften betalas till " + text;
}

// "=====" across the column with " SLUT " over its characters 8 to 13, as
// many characters as the column holds from the cursor in this font.
std::string EndOfListLine() {
    std::string line = FillStr('=', PrintColumnChars());
    const ReportState& s = PrintState();
    // What is left from the cursor to the right edge of the current column. The line begins with
    // one sign per character position and is shortened until its real width in this font fits.
    const int room = PrintColumnStart(s.currentColumn) + PrintColumnWidth() - s.cursorX;
    while (line.size() > 13 && PrintTextWidth(line) > room) line.pop_back();
    // Indexes 7 to 12 are replaced, so the line needs at least 13 signs. The shortening stops
    // there for the same reason, and a column narrower than that gets a plain line.
    if (line.size() >= 13) line.replace(7, 6, " SLUT ");
    return line;
}

// Both fee accountings of the entry letter: the frame around the fee block
// of the letter's kind, which prints its lines and gives the amount to pay.
template <typename FeeBlock>
void PrintLetterAccounting(const std::string& note, FeeBlock feeBlock) {
    // Dereferenced without a test: both callers have already returned when no club is installed.
    ClubData& club = *PieceClub();
    const AnmRec& anm = *club.CurAnm;
    PushFont('N');
    if (!note.empty()) {
        NeedLines("", 1);
        PrintLine(note);
    }
    NeedLines("", 1);
    PrintLine(EndOfListLine());
    RoomForLines(true, 15);
    NeedLines("", 2);
    PrintLine("Redovisning: \"" + club.CurInfo->Klubb.str() + "\"");
    PrintLine("");
    // The block runs here because it prints its lines in the middle of the frame. Its result
    // starts the sum, and listFee adds to it: 450 in fees and 20 for the start list make 470 to
    // pay.
    double total = feeBlock();
    auto listFee = [&](double fee, std::string_view label) {
        NeedLines("", 1);
        // A fee of 0 leaves an empty line, so the accounting keeps the same height with or without
        // list fees.
        if (fee != 0) {
            PrintAt(40, label);
            // "Resultatlista/klubbutdrag" is longer than its column.
            PrintAtOrAfter(58, Money(fee, 10));
            total += fee;
        }
        PrintLine("");
    };
    listFee(anm.startlista, "Startlista/utdrag");
    listFee(anm.resultatlista, "Resultatlista/klubbutdrag");
    NeedLines("", 3);
    PrintLine("");
    PrintAt(5, PaymentText(anm));
    PrintLine("");
    PrintTab(40);
    // The underline runs from this mark to the cursor, so it covers both the words and the bold
    // amount. It has to be drawn before PrintLine moves the cursor away.
    MarkUnderlineStart();
    PrintText("Att betala");
    PrintTab(58);
    PushFont('B');
    PrintText(Money(total, 10));
    PopFont();
    UnderlineFromMark();
    PrintLine("");
    NeedLines("", 1);
    PrintLine("");
    PrintRule();
    PopFont();
}

// A line of the fee block: the word, the count and the amount of one group.
void PrintFeeGroup(int pos, std::string_view word, int count, double fee) {
    PrintAt(pos, word);
    // With pos 40 the count starts at 47, straight below the heading "Antal". The amount has a
    // fixed column, whatever pos is.
    PrintAt(pos + 7, BlankPadInt(count, 5));
    PrintAt(58, Money(fee, 10));
}

} // namespace

// The factor 100 / 6 is 1000 / 60: with ltid in seconds and bansize in metres the result is
// minutes per kilometre, so 3000 and 5000 give 10. bansize must not be 0, which the callers test
// first.
double KmTime(std::int32_t ltid, std::uint32_t bansize) {
    return static_cast<double>(ltid) * 100.0 / 6.0 / static_cast<double>(bansize);
}
// The winner's time as a percentage of the entrant's own: 2400 against 3000 gives 80, and the
// winner gets 100. ltid must not be 0.
double Performance(std::int32_t segrtid, std::int32_t ltid) {
    return static_cast<double>(segrtid) / static_cast<double>(ltid) * 100.0;
}

std::string EntryResultText(const persanmRec& e) {
    const int plats = e.plats;
    const std::int32_t ltid = e.ltid, segrtid = e.segrtid;
    const std::uint32_t bansize = e.bansize;
    const bool pre = IsPreClass(e.klass.view());
    std::string r = IsResultState(plats) ? ResultWord(static_cast<TResultCode>(plats)) : PlacingText(plats, e.startande);
    // Classes that IsPreClass accepts show whole minutes, with the rest dropped: 2750 becomes 45.
    // They get neither the time behind the winner nor the percentage.
    if (ltid > 0) r += " " + (pre ? BlankPadInt(ltid / 60, 3) : TimeText(4, ltid));
    if (pre && segrtid >= 1) {
        r += " [" + BlankPadInt(segrtid / 60, 3) + "]";
    } else if (segrtid > 0) {
        r += " [" + TimeText(4, segrtid) + "]";
        // The time behind the winner is left out when it is 0 or less, so the winner's own line
        // has none. A time of 3000 against 2400 shows 600 as a time after "[!".
        if (ltid - segrtid > 0) r += " [!" + TimeText(4, ltid - segrtid) + "]";
    }
    if (bansize != 0) r += " " + BlankPadInt(bansize, 3);
    if (bansize != 0 && ltid > 0) r += " " + Money(KmTime(ltid, bansize), 2);
    if (!pre && ltid > 0) r += " P" + Money(Performance(segrtid, ltid), 4);
    return r;
}

// Unlike EntryResultText, a team with a result state gets the word alone, with no times after it.
// teamWords goes to ResultWord and selects its wording; timeFormat applies to all three times.
std::string TeamResultText(const laganmRec& row, bool teamWords, int timeFormat) {
    const int plats = row.plats;
    const std::int32_t ltid = row.ltid, segrtid = row.segrtid;
    if (IsResultState(plats)) return ResultWord(static_cast<TResultCode>(plats), teamWords);
    std::string r = PlacingText(plats, row.startande);
    if (ltid > 0) r += " " + TimeText(timeFormat, ltid);
    if (segrtid > 0) {
        r += " [" + TimeText(timeFormat, segrtid) + "]";
        if (ltid - segrtid > 0) r += "[!" + TimeText(timeFormat, ltid - segrtid) + "]";
    }
    if (ltid > 0) r += " P" + Money(Performance(segrtid, ltid), 4);
    return r;
}

void OrganiserAddressText(TEtikett& label) {
    const ClubData* club = PieceClub();
    // Without a club the label is still filled, with an empty text, so the caller does not print
    // what it held before.
    if (!club) return FillLabel(label, "");
    const AnmRec& a = *club->CurAnm;
    FillLabel(label, a.Arr.str() + "\r" + a.adress[1].str() + "\r" + a.adress[2].str() + "\r" + a.adress[3].str());
}

// Fills the message and the payer but not the payee, which SetGiroPayee must have set. The
// competition and the entrant's member record have to be current when it is called.
void EntrantGiroFill(const persanmRec& entry, double fee) {
    ClubData* club = PieceClub();
    if (!club) return;
    const AnmRec& a = *club->CurAnm;
    const std::string crlf = "\r\n";
    std::string t = "\"" + a.Arr.str() + "\"/ " + a.Tvl.str() + " " + a.tDatum.str() + crlf;
    t += OwnGiroNumbersLine(*club->CurInfo) + crlf;
    t += crlf;
    t += "Klass : \"" + entry.klass.str() + "\"" + crlf;
    t += "Anmavg: " + Money(fee, 7) + crlf;
    for (int k = 1; k <= 3; ++k) {
        // The line end is added whether or not the extra was chosen, so the lines below keep their
        // places on the form.
        if (entry.logi[k]) t += "Extra" + std::to_string(k) + " :" + Money(a.logi[k], 7);
        t += crlf;
    }
    t += "Extra4 :" + crlf;
    if (entry.eavgflag != 0) t += Ansi("Efteranmäld");
    t += crlf;
    CurGiro.setMessage(t);
    // The amount field is left empty; the fee appears only in the message.
    CurGiro.AttBetala = "";
    CurGiro.setPayer(GiroPayerText(*club->CurMedl));
}

void EntrantGiroText(const persanmRec& entry, double fee) {
    ClubData* club = PieceClub();
    if (!club) return;
    EntrantGiroFill(entry, fee);
    PrintGiroSlip(club->CurInfo->postgiromode);
}

void CompetitionGiroFill(const EntryTotals& all, const EntryTotals& notStarted, const EntryTotals& late) {
    ClubData* club = PieceClub();
    if (!club) return;
    const InfoRec& info = *club->CurInfo;
    const std::string crlf = "\r\n";
    // Clears the whole message field before the new text is set, so that nothing of a longer
    // earlier message can remain behind a shorter one.
    std::memset(CurGiro.gtxt, 0, sizeof CurGiro.gtxt);
    std::string t = "\"" + info.Klubb.str() + "\"" + crlf + OwnGiroNumbersLine(info) + crlf;
    // The form kinds up to postgiro1 get three blocks of lines under each other. The others get a
    // table with one row per group, which needs fewer lines but more width.
    if (info.postgiromode <= postgiro1) {
        auto block = [&](const std::string& countLabel, const EntryTotals& g) {
            t += crlf;
            t += countLabel + BlankPadInt(g.count, 4) + crlf;
            t += Ansi("Anmälningsavgift  : ") + Money(g.fees, 7) + crlf;
            t += "Logi mm           : " + Money(g.extras, 7) + crlf;
        };
        block(Ansi("Antal anmälningar : "), all);
        block("Antal \"ej start\"  : ", notStarted);
        block("Antal efteranm... : ", late);
    } else {
        auto line = [&](const std::array<std::string, 4>& cells, char fill) {
            std::string l;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                if (i > 0) l += " ";
                // Four cells of 17 with three blanks between them make 71 characters, inside the
                // 78 a line is cut to. The first cell is padded with blanks even in the heading
                // row, where the others are filled with dots.
                l += PadRight(cells[i], i == 0 ? ' ' : fill, 17);
            }
            t += l.substr(0, 78) + crlf;
        };
        line({"", "antal", "avgift", "logi"}, '.');
        auto row = [&](const std::string& label, const EntryTotals& g) {
            line({label, BlankPadInt(g.count, 4), Money(g.fees, 7), Money(g.extras, 7)}, ' ');
        };
        row(Ansi("anmälningar"), all);
        row("\"ej start\"", notStarted);
        row(Ansi("efteranmäln."), late);
    }
    CurGiro.setMessage(t);
    CurGiro.AttBetala = "";
    CurGiro.setPayer(GiroPayerText(*club->CurMedl));
}

// The current member becomes the payer, so a caller that has read other members in between has to
// put the right one back first.
void CompetitionGiroTotals(const EntryTotals& all, const EntryTotals& notStarted, const EntryTotals& late) {
    ClubData* club = PieceClub();
    if (!club) return;
    CompetitionGiroFill(all, notStarted, late);
    PrintGiroSlip(club->CurInfo->postgiromode);
}

// lines works both ways. Passed as 0, the body is only measured; any other value prints it. On
// return it holds the number of lines, or 0 when there is nothing to list, so the result of the
// first call can be passed straight to the second.
void PrintEntryResultBody(int mode, int& lines) {
    ClubData* club = PieceClub();
    if (!club) {
        lines = 0;
        return;
    }
    const bool printing = lines != 0;
    if (printing) {
        PrintLine("");
        PrintAt(1, Ansi("Anmälda:"));
    }
    const bool results = mode == 2;
    CellRow cells(printing, results ? static_cast<int>(ResultWidth) : 0);
    const LagRec& lag = *club->CurLag;
    // The count in row 0 decides the kind of list: below 1 the individual entries are shown,
    // otherwise the team rows.
    if (lag.L[0].antal < 1) {
        for (int i = 1; i <= MaxEntries; ++i) {
            // A copy: looking the member up reads into the current buffers.
            const persanmRec e = club->CurAnm->persAnm[i];
            // Rows without a member may lie between filled ones, so they are skipped and do not
            // end the loop.
            if (e.prec <= 0) continue;
            // The name comes from CurMedl, so the member must be loaded before the cell text is
            // put together.
            LoadEntrantMember(*club, e);
            std::string name = e.klass.str();
            if (e.stid >= 1) name += " " + TimeText(1, e.stid);
            name += " " + club->CurMedl->firstname.str() + " " + club->CurMedl->lastname.str();
            const std::string result = results ? EntryResultPart(e) : std::string();
            cells.Add(NamePart(name), results ? &result : nullptr);
        }
    } else {
        for (int i = 1; i <= MaxTeamRows; ++i) {
            const laganmRec& row = lag.L[i];
            if (row.antal <= 0) continue;
            // Cut like an entrant's name, so that a long team name cannot run into the next cell.
            const std::string name = NamePart(std::to_string(row.antal) + " st " + row.namn.str());
            const std::string result = results ? TeamResultPart(row) : std::string();
            cells.Add(name, results ? &result : nullptr);
        }
    }
    lines = cells.Finish();
}

// Mode 1 adds the entries, mode 2 the entries with results, and other modes print the heading
// lines alone. previousKey belongs to the caller and must be kept from one competition to the
// next, since it decides where a new group begins.
void PrintCompetition(int mode, Strng18& previousKey, std::string_view key) {
    ClubData* club = PieceClub();
    if (!club) return;
    int n = 0;
    // A first pass with n at 0 measures the body, so that the room needed is known before the
    // first heading line is printed.
    if (mode == 1 || mode == 2) PrintEntryResultBody(mode, n);
    // A result list leaves out competitions without entries. This comes before the key is stored,
    // so a group's double rule waits for the first competition of it that is really printed.
    if (mode == 2 && n == 0) return;
    const Strng18 thisKey(key);
    // The key is compared in its Strng18 form, the same form in which it is remembered.
    if (!(thisKey == previousKey)) {
        PrintRule();
        PrintRule();
        previousKey = thisKey;
    }
    const AnmRec& a = *club->CurAnm;
    PushFont('N');
    // Asks for the body and the three heading lines together, so that a competition's heading is
    // not parted from its entries.
    NeedLines("", n + 3);
    // Each column starts after the one before it, should a long text in a
    // proportional font reach it.
    PrintAt(1, a.Tvl.view());
    PrintAtOrAfter(32, a.Dag.str() + " " + a.tDatum.str());
    PrintAtOrAfter(52, a.aDatum.view());
    const bool reminder = a.vakthund;
    PrintPoint mark;
    int markWidth = 0;
    if (reminder) {
        PrintTab(71);
        // The pen position on the first heading line is kept for the cross, which can be drawn
        // only when the third line has been reached and its height is known.
        mark = PrintPenPos();
        markWidth = PrintTextWidth("WWW");
    }
    PrintLine("");
    PrintAt(1, a.Arr.view());
    // The empty text only moves the cursor to the column, so the underline begins at the date and
    // not at the end of the organiser's name.
    PrintAtOrAfter(32, "");
    MarkUnderlineStart();
    PrintText(a.iDatum.view());
    UnderlineFromMark();
    PrintAtOrAfter(52, a.eDatum.view());
    PrintLine("");
    PrintAt(1, JoinedFilledAddress(a.adress));
    if (reminder) {
        // A cross over the first lines: the reminder is still to be sent.
        const int y = PrintPenY();
        // Drawing moves the pen up to the first line. Saving and restoring the position lets the
        // next PrintLine end the address line as if nothing had been drawn.
        PushPrintPos();
        PrintMoveTo(mark.x, mark.y);
        PrintLineTo(mark.x + markWidth, y, 1);
        PrintMoveTo(mark.x + markWidth, mark.y);
        PrintLineTo(mark.x, y, 1);
        PopPrintPos();
    }
    PrintLine("");
    // The second pass prints, as n now holds the measured height. When nothing was found, n is
    // still 0 and the call measures once more without output.
    if (mode == 1 || mode == 2) PrintEntryResultBody(mode, n);
    PrintRule();
    PopFont();
}

void PrintLetterTeamRow(int row) {
    ClubData* club = PieceClub();
    // Row 0 holds the count for the whole table and not a team, so it is refused along with
    // numbers past the end.
    if (!club || row < 1 || row > MaxTeamRows) return;
    const laganmRec& r = club->CurLag->L[row];
    PushFont('N');
    NeedLines(club->CurAnm->Arr.view(), 2);
    PrintAt(6, r.namn.view());
    // A count or fee of 0 leaves its column blank.
    if (r.antal != 0) PrintAt(41, BlankPadInt(r.antal, 3));
    if (r.avgift != 0) PrintAt(50, Money(r.avgift, 7));
    PrintLine("");
    PrintLine("");
    PopFont();
}

// classDiffers is only ever set here, never cleared. The caller starts it at false, passes it
// through all rows of the letter and then to PrintLetterSummaryByCategory, which prints the
// footnote for the star.
void PrintLetterEntrantRow(const persanmRec& entry, double fee, bool& classDiffers) {
    ClubData* club = PieceClub();
    if (!club) return;
    const AnmRec& a = *club->CurAnm;
    const MedlRec& m = *club->CurMedl;
    const bool licence = a.licens;
    // With licence numbers, the columns after the name move 8 to the right: the class from 57 to
    // 65 and the fee from 70 to 78.
    const int b = licence ? 8 : 0;
    // The number "9999" marks a member without a real one. It is not printed, and a class
    // difference gets no star.
    const bool known = m.Lnr.view() != "9999";
    PushFont('N');
    NeedLines(a.Arr.view(), 2);
    if (known) PrintAt(1, m.Lnr.view());
    // The name (and licence number) end before the next column in any font.
    PrintTab(7);
    if (!licence) {
        PrintTextBefore(33, (m.firstname.str() + " " + m.lastname.str()).substr(0, 26));
        PrintTab(33);
    } else {
        PrintTextBefore(29, (m.lastname.str() + " " + m.firstname.str()).substr(0, 20));
        PrintTab(29);
        PrintTextBefore(41, m.persnr.view());
        PrintTab(41);
    }
    std::string cards;
    if (m.bricknummersi > 0) cards += BlankPadInt(m.bricknummersi, 6) + ",";
    if (m.bricknummerem > 0) cards += BlankPadInt(m.bricknummerem, 6) + ",";
    if (m.ranking > 0) cards += "(" + BlankPadInt(m.ranking, 4) + ")";
    PrintText(cards);
    PrintAt(b + 57, entry.klass.view());
    if (entry.klass.view() != m.aktiv.view() && known) {
        PrintText(" *");
        classDiffers = true;
    }
    PrintAt(b + 70, Money(fee, 6));
    std::string extras;
    for (int k = 1; k <= 3; ++k) {
        // Each extra keeps its own place. With 1 and 3 chosen the text is "1   3", or "1 3" in the
        // tighter licence layout, followed by " X" for a late entry.
        extras += entry.logi[k] ? static_cast<char>('0' + k) : ' ';
        if (!licence && k < 3) extras += ' ';
    }
    extras += entry.eavgflag != 0 ? " X" : "  ";
    PrintAt(licence ? b + 77 : b + 78, extras);
    PrintLine("");
    PrintLine("");
    PopFont();
}

void PrintLetterSummary() {
    ClubData* club = PieceClub();
    if (!club) return;
    const SumRec& sum = club->CurAnm->Sum;
    PrintLetterAccounting("", [&] {
        NeedLines("", 4);
        PrintAt(47, "Antal");
        PrintAt(58, "Avgift....");
        PrintLine("");
        const int n = sum.nord + sum.neft;
        const double fee = sum.ord + sum.eft;
        // The group line is left empty when there are no entries, but "Totalt" is printed even
        // then, with 0.
        if (n != 0) PrintFeeGroup(40, "Avg...", n, fee);
        PrintLine("");
        PrintUnderlineRow(40, 68);
        PrintFeeGroup(40, "Totalt", n, fee);
        PrintLine("");
        // Returned to the accounting as the starting sum, to which the list fees are added.
        return fee;
    });
}

void PrintLetterSummaryByCategory(const std::array<int, 3>& extraCounts, bool classDiffers) {
    ClubData* club = PieceClub();
    if (!club) return;
    const AnmRec& a = *club->CurAnm;
    const SumRec& s = a.Sum;
    const std::string note = classDiffers ? Ansi("* klassbeteckningen annan än enl. soft-listan") : std::string();
    PrintLetterAccounting(note, [&] {
        // The left table appears only when at least one extra was ordered. The right one, with the
        // fee groups, is printed in both cases.
        const bool extras = extraCounts[0] != 0 || extraCounts[1] != 0 || extraCounts[2] != 0;
        NeedLines("", 6);
        if (extras) {
            PrintAt(5, Ansi("Anmärkning"));
            PrintAt(16, "Antal");
            PrintAt(22, "Avgift....");
        }
        PrintAt(47, "Antal");
        PrintAt(58, "Avgift....");
        PrintLine("");
        struct Group {
            std::string word;
            int count;
            double fee;
        };
        // Each group joins two counts and two fees of the stored sums. The order fixes on which of
        // the three lines a group stands.
        const Group groups[3] = {
            {"Elit..", s.ne + s.nee, s.e + s.ee},
            {"Ungdom", s.nu + s.neu, s.u + s.eu},
            {Ansi("Övriga"), s.no + s.neo, s.o + s.eo},
        };
        int extraCount = 0, groupCount = 0;
        double extraTotal = 0, feeTotal = 0;
        // One line carries two unrelated things: extra k on the left and fee group k on the right.
        // The line is ended once for both, even if both halves are empty.
        for (int k = 1; k <= 3; ++k) {
            const int c = extraCounts[static_cast<std::size_t>(k - 1)];
            // The competition's price for the extra times the number ordered: 50 and 3 give 150.
            const double extraFee = a.logi[k] * c;
            if (c != 0) {
                PrintAt(5, std::to_string(k));
                PrintAt(16, BlankPadInt(c, 5));
                PrintAt(22, Money(extraFee, 10));
            }
            const Group& g = groups[k - 1];
            if (g.count != 0) PrintFeeGroup(40, g.word, g.count, g.fee);
            PrintLine("");
            extraCount += c;
            extraTotal += extraFee;
            groupCount += g.count;
            feeTotal += g.fee;
        }
        if (extras) DrawUnderline(5, 32);
        PrintUnderlineRow(40, 68);
        if (extras) {
            PrintAt(5, "Totalt");
            PrintAt(16, BlankPadInt(extraCount, 5));
            PrintAt(22, Money(extraTotal, 10));
        }
        PrintFeeGroup(40, "Totalt", groupCount, feeTotal);
        PrintLine("");
        // The extras are part of the amount to pay, although the right-hand total shows the fees
        // alone.
        return feeTotal + extraTotal;
    });
}

// Modes 1 and 2 print two lines; any other mode only works out the three results. These are set
// before the club is looked up, so they hold values even when none is installed, with the extras
// then at 0.
void FormatEntrantResult(int mode, const persanmRec& entry, double fee, double& extraSum, bool& late,
                         bool& notStarted) {
    extraSum = 0;
    late = entry.eavgflag != 0;
    notStarted = entry.plats == rcEjStartat;
    ClubData* club = PieceClub();
    if (!club) return;
    const AnmRec& a = *club->CurAnm;
    for (int k = 1; k <= 3; ++k)
        if (entry.logi[k]) extraSum += a.logi[k];
    if (mode != 1 && mode != 2) return;

    const MedlRec& m = *club->CurMedl;
    PushFont('N');
    NeedLines((m.firstname.str() + " " + m.lastname.str()).substr(0, 45), 2);
    PrintText(a.Arr.view().substr(0, 20));
    // A full-length organiser's name from position 1 would reach the weekday.
    PrintAtOrAfter(20, " " + a.Dag.str() + " " + a.tDatum.str());
    std::string figures = std::string(late ? "X " : "  ");
    // An extra that was not chosen gives 7 blanks, as wide as an amount of 6 and its blank, so the
    // later amounts stay in their columns.
    for (int k = 1; k <= 3; ++k) figures += entry.logi[k] ? Money(a.logi[k], 6) + " " : std::string(7, ' ');
    PrintAt(55, Money(fee, 7));
    PrintAt(63, figures);
    PrintLine("");

    std::string r = PadBlanks(entry.klass.view(), 9) + " ";
    if (entry.stid != 0) r += "start " + TimeText(1, entry.stid) + " ";
    const int plats = entry.plats;
    // A result state replaces the placing and all times. The else branch can therefore take plats
    // as a number.
    if (IsResultState(plats)) {
        r += ResultReportWord(static_cast<TResultCode>(plats));
    } else {
        const std::int32_t ltid = entry.ltid;
        const std::uint32_t bansize = entry.bansize;
        r += std::to_string(plats) + " av [" + std::to_string(entry.startande) + "] tid " + TimeText(4, ltid) + " " +
             BadgeCodeText(entry.mark) + " [" + TimeText(4, entry.segrtid) + "]";
        if (bansize != 0) r += " " + BlankPadInt(bansize, 3);
        // Both values are tested because bansize is the divisor in KmTime, and without a time
        // there is no pace to show. The percentage below needs only the time.
        if (bansize != 0 && ltid > 0) r += " " + Money(KmTime(ltid, bansize), 2);
        if (ltid > 0) r += " P " + Money(Performance(entry.segrtid, ltid), 4);
    }
    PrintAt(10, r);
    PrintLine("");
    PopFont();
}
