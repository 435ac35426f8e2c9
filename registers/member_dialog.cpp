/*
 * Moves one member between the club's current record and a set of edit texts, checking the texts
 * on the way back. The constructor saves a copy of the record and fills the edits; from then on
 * the record is changed in place, and Cancel puts the copy back. Ok first rebuilds the sort key,
 * then looks it up in the member file, and only a free key lets the remaining edits be stored.
 * Each refusal goes through Fail, which leaves a message and a field to focus.
 */
#include "registers/member_dialog.h"

#include <limits>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/text.h"
#include "club/member_file.h"
#include "storage/isam.h"
#include "storage/isam_status.h"

namespace {

// SpecOf indexes this table by the enum value, so the rows must stand in the order of MedlField.
const std::array<MedlFieldSpec, MedlFieldCount> Specs = {{
    {"edSoftnr", "softnr", "softnummer", 4, true, false},
    {"edSortordn", "sorteringsordning", "default sorteringsordning", 30, false, false},
    {"edFirstname", "förnamn", "förnamnet för medlemmen", 14, true, false},
    {"edLastname", "efternamn", "efternamnet för medlemmen", 30, true, false},
    {"edPersonnr", "personnummer", "personnummer för medlemmen (yymmdd-xxxx)", 11, false, false},
    {"edAdress", "adress", "utdelningsadress för medlemmen", 22, true, false},
    {"edPostnummer", "postnummer", "postnummer (ex. 712 31)", 7, true, false},
    {"edAdrOrt", "adressort", "adressort för medlemmen", 12, true, false},
    {"edTfn", "telefonnummer", "telefonnummer", 14, true, false},
    {"edMail", "mobilnummer/emailadress", "mobiltelefon och/eller emailadress för medlemmen", 40, true, false},
    {"edFunkt", "funktionär", "intern funktionärskod", 8, true, true},
    {"edKod", "internkod", "intern kod, tex interpostutdelningskod", 2, true, false},
    {"edAvgkod", "avgkod", "avgiftskategori (tex. I,F,H,ZZ Individ, Familj, Hedersmedlem, ZZövrigt)", 2, true, true},
    {"edAktiv", "klass/aktiv", "klasstillhörighet för medlemmen", 8, true, true},
    {"edSportIdNr", "sportidentnr", "sportidentnummer för medlemmen", 8, false, false},
    {"edEmitnr", "emitnummer", "emitnummer för medlemmen", 8, false, false},
    {"edRanking", "rankinnummer", "rankingnummer/sverigelistan mm", 8, false, false},
    {"edRankingPoints", "rankingpoäng", "rankingpoäng ", 8, false, false},
}};

// Only blanks are trimmed, not tabs, and the result is a view into the caller's text.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The sign of a number text, taken off the front.
bool TakeSign(std::string_view& s) {
    // One sign at most is taken: "--5" leaves "-5", which the callers' digit checks then refuse. A
    // plus is removed too but returns false.
    if (s.empty() || (s.front() != '-' && s.front() != '+')) return false;
    const bool negative = s.front() == '-';
    s.remove_prefix(1);
    return negative;
}

bool FitsInt32(long long v) {
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

const MedlFieldSpec& SpecOf(MedlField f) { return Specs[static_cast<std::size_t>(f)]; }

// The output is written only on success, so a refused text leaves the caller's value alone.
bool ParseWholeNumber(std::string_view text, std::int32_t& value) {
    std::string_view s = Trimmed(text);
    const bool negative = TakeSign(s);
    // Ten digits cover the 32-bit range and cannot overflow the 64-bit sum. Leading zeros count,
    // so an eleven-digit text is refused even when its value is small.
    if (s.empty() || s.size() > 10) return false;
    long long v = 0;
    for (char c : s) {
        if (!IsDigit(c)) return false;
        v = v * 10 + (c - '0');
    }
    // The sign is applied before the range check because the negative side reaches one further:
    // -2147483648 passes, 2147483648 does not.
    if (negative) v = -v;
    if (!FitsInt32(v)) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

// Works on the digits as integers, so no binary fraction disturbs the rounding. "12.345" gives
// 1234 with a lone 5 left over and stays at the even 1234; "12.355" goes from 1235 to 1236;
// "12.3451" is above the half and gives 1235.
bool ParseHundredths(std::string_view text, std::int32_t& hundredths) {
    std::string_view s = Trimmed(text);
    const bool negative = TakeSign(s);
    const std::size_t point = s.find('.');
    const std::string_view whole = s.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
    // One side of the point may be missing: ".5" is 50 and "5." is 500, but a lone point is
    // refused.
    if (whole.empty() && fraction.empty()) return false;
    // Twelve digits and the two decimals stay well inside 64 bits; the real limit is the 32-bit
    // check at the end.
    if (whole.size() > 12) return false;
    for (char c : whole)
        if (!IsDigit(c)) return false;
    for (char c : fraction)
        if (!IsDigit(c)) return false;
    long long v = 0;
    for (char c : whole) v = v * 10 + (c - '0');
    // Exactly two decimals are taken, with zeros for absent ones: "7.5" becomes 750.
    for (std::size_t i = 0; i < 2; ++i) v = v * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    // What lies below a hundredth decides the rounding; exactly a half goes
    // to the even neighbour.
    if (fraction.size() > 2) {
        const char first = fraction[2];
        const bool restZero = fraction.find_first_not_of('0', 3) == std::string_view::npos;
        if (first > '5' || (first == '5' && (!restZero || v % 2 == 1))) ++v;
    }
    // Rounding was done on the magnitude, so a negative number mirrors its positive twin:
    // "-12.355" gives -1236.
    if (negative) v = -v;
    if (!FitsInt32(v)) return false;
    hundredths = static_cast<std::int32_t>(v);
    return true;
}

// CurMedl must point to a record here. The copy is taken before any edit can write to the record,
// which is what makes Cancel possible.
TmedlDlg::TmedlDlg(ClubData& c, bool add) : club(c), adding(add), tmpMedl(*c.CurMedl) { ShowMemberFields(); }

void TmedlDlg::SetText(MedlField f, std::string_view ansi) {
    const MedlFieldSpec& spec = SpecOf(f);
    // The cut counts bytes, which are characters in Windows-1252; UTF-8 text would be cut too
    // early.
    std::string t(ansi.substr(0, std::min<std::size_t>(ansi.size(), static_cast<std::size_t>(spec.maxLength))));
    if (spec.upperCase) t = UpCaseStr(t);
    text_[Index(f)] = std::move(t);
}

void TmedlDlg::ShowMemberFields() {
    const MedlRec& m = *club.CurMedl;
    SetText(MedlField::Softnr, m.Lnr.view());
    SetText(MedlField::Sortordn, m.SortOrdn.view());
    SetText(MedlField::Firstname, m.firstname.view());
    SetText(MedlField::Lastname, m.lastname.view());
    SetText(MedlField::Personnr, m.persnr.view());
    SetText(MedlField::Adress, m.adress.view());
    SetText(MedlField::Postnummer, m.postnr.view());
    SetText(MedlField::AdrOrt, m.ort.view());
    SetText(MedlField::Tfn, m.tfn.view());
    SetText(MedlField::Mail, m.emailadr.view());
    SetText(MedlField::Funkt, m.funkt.view());
    SetText(MedlField::Kod, m.Utdkod.view());
    SetText(MedlField::Avgkod, m.avgkod.view());
    SetText(MedlField::Aktiv, m.aktiv.view());
    // Zero is shown as an empty edit, and storing an empty edit leaves the field alone, so an
    // unset number stays zero.
    auto number = [](std::int32_t v) { return v == 0 ? std::string() : std::to_string(v); };
    SetText(MedlField::SportIdNr, number(m.bricknummersi));
    SetText(MedlField::Emitnr, number(m.bricknummerem));
    SetText(MedlField::Ranking, number(m.ranking));
    const std::int32_t points = m.rankingpoints;
    // The record holds hundredths: 1250 is handed on as 12.5. ParseHundredths is the way back.
    SetText(MedlField::RankingPoints, points == 0 ? std::string() : BlankPadReal2(points / 100.0, 0));
}

// These are the four edits that RebuildMemberKey reads; the two lists must agree, or a changed
// edit would leave the shown key stale.
bool TmedlDlg::RebuildsKey(MedlField f) {
    return f == MedlField::Firstname || f == MedlField::Lastname || f == MedlField::Personnr || f == MedlField::Adress;
}

// The edits must reach the record before MemberKey is called, since it takes no arguments and
// works on the club's own data.
void TmedlDlg::RebuildMemberKey() {
    MedlRec& m = *club.CurMedl;
    m.firstname = Text(MedlField::Firstname);
    m.lastname = Text(MedlField::Lastname);
    m.adress = Text(MedlField::Adress);
    m.persnr = Text(MedlField::Personnr);
    // MemberKey capitalises the names and the address word by word.
    m.SortOrdn = club.MemberKey();
    // The edits show what will be stored.
    SetText(MedlField::Firstname, m.firstname.view());
    SetText(MedlField::Lastname, m.lastname.view());
    SetText(MedlField::Adress, m.adress.view());
    SetText(MedlField::Sortordn, m.SortOrdn.view());
}

// Only the latest failure is kept, as each call overwrites the message and the focus.
void TmedlDlg::Fail(MedlField f, std::string_view message) {
    ErrorBeep();
    status_ = std::string(message);
    focus_ = static_cast<int>(f);
}

bool TmedlDlg::Ok() {
    modalResult = 0;
    focus_ = -1;
    // This changes CurMedl even if the member is refused below; the saved copy still allows Cancel
    // afterwards.
    RebuildMemberKey();
    const std::string key = AnsiToDos(Text(MedlField::Sortordn));
    std::int32_t rec = 0;
    FindKey(club.MedlFile, 1, rec, key);
    // The result is read before ClearIsamStatus resets it. Success here means the key was found,
    // which is the refusal case.
    const bool taken = IsamSuccess;
    ClearIsamStatus();
    if (taken) {
        std::string shown = DosToAnsi(key);
        std::string text = Ansi("Sorteringen finns redan registrerad. \"");
        // The opening text is 38 characters, leaving 30 for the key; with the 18 of the closing
        // text the message is exactly the 86 allowed below.
        shown.resize(std::min(shown.size(), 68 - std::min<std::size_t>(68, text.size())));
        text += shown + Ansi("\" Måste vara unik.");
        Fail(MedlField::Firstname, text.substr(0, 86));
    } else if (StoreMemberFields()) {
        modalResult = 1;
    }
    club.MedlState[1] = 0;
    return modalResult == 1;
}

void TmedlDlg::Cancel() { *club.CurMedl = tmpMedl; }

bool TmedlDlg::StoreWhole(MedlField f, RecInt32& field, std::string_view message) {
    // An empty edit is accepted and keeps the number already in the record.
    if (Text(f).empty()) return true;
    std::int32_t v = 0;
    if (!ParseWholeNumber(Text(f), v)) {
        Fail(f, message);
        return false;
    }
    field = v;
    return true;
}

// Names, address and personal number are not stored here; RebuildMemberKey has to run first, as Ok
// does. A bad member number returns before anything is written, while later errors let the
// remaining fields be stored.
bool TmedlDlg::StoreMemberFields() {
    MedlRec& m = *club.CurMedl;
    // The member number is four digits: a number outside 0..9999 would be cut.
    if (!Text(MedlField::Softnr).empty()) {
        std::int32_t n = 0;
        if (!ParseWholeNumber(Text(MedlField::Softnr), n) || n < 0 || n > 9999) {
            Fail(MedlField::Softnr, Ansi("fel på softnumret"));
            return false;
        }
        // Stored with leading zeros, so 42 becomes "0042".
        m.Lnr = ZeroPadInt(n, 4).substr(0, 4);
    }
    bool ok = true;
    m.postnr = Text(MedlField::Postnummer);
    m.ort = CapitalizeWords(UpCaseStr(Text(MedlField::AdrOrt)));
    m.tfn = Text(MedlField::Tfn);
    m.emailadr = Text(MedlField::Mail);
    // StoreWhole stands left of && so that it runs even after an earlier failure; swapped, the
    // later numbers would be neither checked nor stored.
    ok = StoreWhole(MedlField::SportIdNr, m.bricknummersi, Ansi("fel på bricknumret")) && ok;
    ok = StoreWhole(MedlField::Emitnr, m.bricknummerem, Ansi("fel på bricknumret")) && ok;
    m.aktiv = UpCaseStr(Text(MedlField::Aktiv));
    ok = StoreWhole(MedlField::Ranking, m.ranking, Ansi("fel på rankingnumret")) && ok;
    m.funkt = Text(MedlField::Funkt);
    m.Utdkod = Text(MedlField::Kod);
    m.avgkod = Text(MedlField::Avgkod);
    if (!Text(MedlField::RankingPoints).empty()) {
        std::int32_t points = 0;
        if (ParseHundredths(Text(MedlField::RankingPoints), points)) {
            m.rankingpoints = points;
        } else {
            Fail(MedlField::RankingPoints, Ansi("fel på rankingpoängen"));
            ok = false;
        }
    }
    return ok;
}

std::vector<std::string> TmedlDlg::PopupItems(MedlField f) const {
    if (!SpecOf(f).menu) return {};
    // The edit's own text goes in unfiltered, so the first item may be empty; only the added
    // values are tested. Duplicates are kept.
    std::vector<std::string> items{Text(f)};
    auto add = [&](std::string_view v) {
        if (!v.empty()) items.emplace_back(v);
    };
    if (f == MedlField::Avgkod) {
        for (int c = 1; c <= MaxFeeCategories; ++c) add(club.CurInfo->Category[c].Name.view());
        return items;
    }
    for (int slot = 1; slot <= 5; ++slot) {
        const MedlRec& m = (*club.MedlCache)[slot];
        // A further field given a menu in Specs needs a case here, or its menu holds just its own
        // text.
        switch (f) {
            case MedlField::Softnr: add(m.Lnr.view()); break;
            case MedlField::Firstname: add(m.firstname.view()); break;
            case MedlField::Lastname: add(m.lastname.view()); break;
            case MedlField::Adress: add(m.adress.view()); break;
            case MedlField::Postnummer: add(m.postnr.view()); break;
            case MedlField::AdrOrt: add(m.ort.view()); break;
            case MedlField::Tfn: add(m.tfn.view()); break;
            case MedlField::Mail: add(m.emailadr.view()); break;
            case MedlField::Aktiv: add(m.aktiv.view()); break;
            case MedlField::Funkt: add(m.funkt.view()); break;
            case MedlField::Kod: add(m.Utdkod.view()); break;
            default: break;
        }
    }
    return items;
}
