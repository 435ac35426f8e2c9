#include "print/member_pieces.h"

#include <charconv>
#include <cstring>

#include "base/codepage.h"
#include "base/datetext.h"
#include "base/report.h"
#include "base/text.h"
#include "club/rules.h"
#include "print/giro.h"
#include "print/print_pieces.h"

namespace {

constexpr int GiroLineWidth = 80;        // a padded line: 80 characters and CR LF
constexpr int GiroLineStep = GiroLineWidth + 2;
constexpr int RightHalfOffset = 40;      // where a right-half line starts within its line
constexpr std::size_t RightHalfMax = 39;

std::string Padded(std::string_view text) { return PadBlanks(text, GiroLineWidth) + "\r\n"; }

// A card number of the member list: right-aligned in 6 and a blank, nothing for no card.
std::string ListCardNumber(std::int32_t n) { return n == 0 ? std::string() : BlankPadInt(n, 6) + " "; }

// The member number as a whole number; -1 when it is not one.
int MemberNumber(std::string_view lnr) {
    const auto first = lnr.find_first_not_of(' ');
    if (first == std::string_view::npos) return -1;
    lnr = lnr.substr(first, lnr.find_last_not_of(' ') - first + 1);
    int n = 0;
    const auto [end, ec] = std::from_chars(lnr.data(), lnr.data() + lnr.size(), n);
    if (ec != std::errc() || end != lnr.data() + lnr.size()) return -1;
    return n;
}

} // namespace

void MemberAddressText(TEtikett& label) {
    const ClubData* club = PieceClub();
    if (!club) return FillLabel(label, "");
    const MedlRec& m = *club->CurMedl;
    FillLabel(label, m.lastname.str() + " " + m.firstname.str() + "\r" + m.adress.str() + "\r" + m.postnr.str() + " " +
                         m.ort.str());
}

void MemberFeeGiroText(Tgirotyp kind) {
    ClubData* club = PieceClub();
    if (!club) return;
    const InfoRec& info = *club->CurInfo;
    const MedlRec& m = *club->CurMedl;
    // Kinds 3 and 4 have a narrow message field: the giro message starts
    // below the fee, and what does not fit there goes into the right half
    // of the first lines.
    const bool split = kind == bankgiro || kind == bankgiro1;
    const int leftLines = kind == bankgiro ? 2 : 5;

    NowText();
    const std::string date = DateTimeText(19);
    std::string klubb = info.Klubb.str();
    // A right half written over line 1 would take the date's last digit
    // behind a 30-character club name: the name gives way instead.
    const std::size_t room = RightHalfOffset - 1 - date.size();
    if (split && !info.girotext[leftLines + 1].empty() && klubb.size() > room) klubb.resize(room);
    std::string t = Padded(klubb + " " + date);
    t += Padded(OwnGiroNumbersLine(info));
    const int c = FindFeeCategory(info, m);
    const double fee = c >= 1 ? static_cast<double>(info.Category[c].medlavg) : 0.0;
    t += Padded("");
    t += Padded("Medlavg: " + (c < 1 ? Ansi("Okänd avgiftskategori") : BlankPadReal2(fee, 5)));
    t += Padded("");
    if (!split) {
        for (int i = 1; i <= TGiroText::high; ++i) t += info.girotext[i].str() + "\r\n";
    } else {
        for (int i = 1; i <= leftLines; ++i) t += Padded(info.girotext[i].view());
        for (int j = 0; leftLines + 1 + j <= TGiroText::high; ++j) {
            const std::string_view line = info.girotext[leftLines + 1 + j].view().substr(0, RightHalfMax);
            const std::size_t at = static_cast<std::size_t>(j) * GiroLineStep + RightHalfOffset;
            for (std::size_t k = 0; k < line.size() && at + k < t.size(); ++k) t[at + k] = line[k];
        }
    }
    CurGiro.setMessage(t);
    CurGiro.AttBetala = c >= 1 && fee != 0 ? BlankPadReal2(fee, 5) : std::string();
    CurGiro.setPayer(GiroPayerText(m));
}

void PrintMemberFeeGiro(Tgirotyp kind) {
    if (!PieceClub()) return;
    MemberFeeGiroText(kind);
    PrintGiroSlip(kind);
}

void PrintMemberRow(int mode) {
    ClubData* club = PieceClub();
    if (!club) return;
    const MedlRec& m = *club->CurMedl;
    PushFont(mode == 1 ? 'S' : 'N');
    NeedLines("medlemsrapport", 2);
    if (mode == 1) {
        PrintListCells(MemberListColumns(1, 1), {m.Lnr.str(), m.lastname.str(), m.firstname.str(), m.adress.str(),
                                                 m.postnr.str(), m.ort.str()});
        const std::int32_t r = m.ranking;
        PrintListCells(MemberListColumns(1, 2),
                       {m.tfn.str(), m.persnr.str(), m.Utdkod.str(), m.avgkod.str(), m.funkt.str(),
                        ListCardNumber(m.bricknummersi), ListCardNumber(m.bricknummerem), m.aktiv.str(),
                        r == 0 ? std::string() : "(" + BlankPadInt(r, 5) + ")"});
    } else {
        PrintListCells(MemberListColumns(mode, 1), {m.lastname.str(), m.firstname.str(), m.persnr.str()});
        PrintListCells(MemberListColumns(mode, 2), {m.adress.str(), m.postnr.str(), m.ort.str(), m.tfn.str()});
    }
    PrintRule();
    PopFont();
}

void PrintEntryFormRow(int side) {
    ClubData* club = PieceClub();
    if (!club) return;
    const MedlRec& m = *club->CurMedl;
    const int o = side == 1 ? 0 : PrintColumnChars() / 2;
    PushFont('S');
    const int lnr = MemberNumber(m.Lnr.view());
    if (lnr >= 1 && lnr <= 998) PrintAt(o + 1, BlankPadInt(lnr, 4));
    PrintAt(o + 6, "O  ");
    std::string text;
    if (m.bricknummersi != 0) text += BlankPadInt(m.bricknummersi, 6) + ",";
    if (m.bricknummerem != 0) text += BlankPadInt(m.bricknummerem, 6) + ",";
    text += m.firstname.str() + " " + m.lastname.str();
    // A long name gives way to the ranking rather than run into it.
    PrintTextBefore(o + (m.ranking != 0 ? 43 : 50), text.substr(0, 36));
    if (m.ranking != 0) PrintAt(o + 43, BlankPadInt(m.ranking, 5));
    PrintAt(o + 50, m.aktiv.view());
    PopFont();
}
