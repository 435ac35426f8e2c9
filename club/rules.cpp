/*
 * Judges class designations mainly by searching them for letter and digit pieces, and from that
 * derives age checks, entry fees and result badges. The order of those tests matters, because one
 * designation can match several pieces and the first match decides. A second group keeps the
 * counts and sums of the fee categories in the club record in step with its totals in slot 0. The
 * rest splits date texts, places two-digit birth years in a century and walks the competitions to
 * collect each member's best badge.
 */
#include "club/rules.h"

#include <charconv>
#include <initializer_list>

#include "base/codepage.h"
#include "club/club_data.h"

namespace {
constexpr std::size_t ClassLen = 8;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool Contains(std::string_view s, std::string_view piece) { return s.find(piece) != std::string_view::npos; }

bool ContainsAny(std::string_view s, std::initializer_list<std::string_view> pieces) {
    for (auto p : pieces)
        if (Contains(s, p)) return true;
    return false;
}

// A substring test, so a longer number such as U10 or U16 matches through its U1.
bool HasBeginnerMark(std::string_view k) { return ContainsAny(k, {"U1", "U2", "U3", "U4", "U5"}); }

// Windows-1252 forms of the letters the rules look for.
const std::string& Oe() { static const std::string s = Ansi("Ö"); return s; }
const std::string& Latt() { static const std::string s = Ansi("LÄTT"); return s; }

bool IsOpenClass(std::string_view k) { return Contains(k, "O") || Contains(k, Oe()); }

// A number text of the late-entry rule, 0 when it is none. A decimal comma,
// as a Swedish user types it ("*1,5"), reads as the point.
double ReadNumber(std::string_view text) {
    std::string t(text);
    for (char& c : t)
        if (c == ',') c = '.';
    // from_chars accepts no leading blanks and the end check below rejects trailing ones, so both
    // are trimmed first. A text that is not wholly a number, such as "12x", reads as 0.
    const auto first = t.find_first_not_of(' ');
    if (first == std::string::npos) return 0;
    t = t.substr(first, t.find_last_not_of(' ') - first + 1);
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size()) return 0;
    return v;
}

// A star makes the text a factor, otherwise it is an amount to add. With a fee of 100, "*1,5"
// gives 150, "25" gives 125, and a bare "*" or "*12" falls back to doubling, 200. Text before the
// star is ignored, and an amount outside the range leaves the fee unchanged.
double LateFee(std::string_view efaktor, double fee) {
    const auto star = efaktor.find('*');
    if (star != std::string_view::npos) {
        const double x = ReadNumber(efaktor.substr(star + 1));
        return (x > 0 && x < 10) ? fee * x : fee * 2;
    }
    const double a = ReadNumber(efaktor);
    return (a > 0 && a < 1000) ? fee + a : fee;
}

// Seconds up to the next whole minute: 3601 becomes 3660, while 3600 stays.
std::int64_t RoundUpMinute(std::int64_t s) { return (s + 59) / 60 * 60; }

// Thresholds in percent of the winner's time; 0 = the badge cannot be earned.
struct YouthRow { int uM, uE, uG, uS, uB, uJ; };
struct AdultRow { int gold, silver, bronze; };
} // namespace

void CheckClassAge(int year, int birthYear, std::string_view klass, std::string& msg) {
    // The cut to eight characters also keeps the number built below within an int.
    klass = klass.substr(0, ClassLen);
    const int age = year - birthYear;
    if (klass == "**") {
        msg = "Default klass angiven";
        return;
    }
    std::string_view rest = klass;
    // Drops at most one leading character, so "D12" is read from its 12. Unlike ClassNumber, the
    // loop below stops at the first non-digit.
    if (!rest.empty() && !IsDigit(rest.front())) rest.remove_prefix(1);
    int n = 0;
    std::size_t digits = 0;
    while (digits < rest.size() && IsDigit(rest[digits])) n = n * 10 + (rest[digits++] - '0');
    if (digits == 0 || n == 0) {
        msg = Ansi("Fel klassbetecking! Ingen åldersgrupp angiven");
        return;
    }
    if (age < 6) {
        msg = Ansi(" åldern mindre än sex år");
        return;
    }
    // These two exemptions skip the group test, but come after the check for under six, which
    // still applies to them.
    if ((rest == "17N" && age >= 17) || (!klass.empty() && klass.front() == 'N' && age <= 17)) return;

    // Group 12 admits ages 11 and 12, group 21 admits 21 to 34, and group 40 admits 40 to 44.
    bool fits;
    if (n <= 5) fits = true;                          // beginner groups: any age from six
    else if (n <= 20) fits = age == n - 1 || age == n;
    else if (n <= 34) fits = age >= n && age <= 34;   // the open senior classes run to 34
    else fits = age >= n && age <= n + 4;             // veterans by five-year groups
    if (!fits) msg = Ansi("Fel ålder i klassbeteckningen");
}

int ClassNumber(std::string_view klass) {
    klass = klass.substr(0, ClassLen);
    std::size_t i = 0;
    while (i + 1 < klass.size() && !IsDigit(klass[i])) ++i;
    int n = 0;
    // The search above stops on the last character even when it is no digit, so each character is
    // tested again here. Without digits the result stays 0.
    for (; i < klass.size(); ++i)
        if (IsDigit(klass[i])) n = n * 10 + (klass[i] - '0');
    return n;
}

double ClassFee(const AnmRec& anm, char kind, std::string_view klass, std::string_view altKlass,
                std::uint8_t& feeGroup) {
    // Set first because the beginner return and the 1 to 16 branch below rely on it.
    feeGroup = fgYouth;
    // Returns before the late-entry step, so these classes pay the plain youth fee even when kind
    // is 'E'.
    if (ContainsAny(klass, {"INSK", "HU", "DU"}) || HasBeginnerMark(klass)) return anm.avgu;
    if (IsOpenClass(klass)) {
        // An open class costs what its alternative class costs; an open
        // alternative counts as no class, which costs the other-group fee.
        const std::string_view alt = IsOpenClass(altKlass) ? std::string_view(" ") : altKlass;
        // Recurses only once, since the class passed on is never open. A blank class has number 0
        // and so ends at avgo with fgOther. kind goes along, so the late fee is applied inside
        // that call and not a second time here.
        return ClassFee(anm, kind, alt, " ", feeGroup);
    }
    double fee;
    // Tested before the number, so H16E is charged as elite although 16 lies in the youth range.
    if (Contains(klass, "E")) {
        fee = anm.avge;
        feeGroup = fgElite;
    } else if (const int n = ClassNumber(klass); n >= 1 && n <= 16) {
        fee = anm.avgu;
    } else {
        fee = anm.avgo;
        feeGroup = fgOther;
    }
    if (kind == 'E' || kind == 'e') fee = LateFee(anm.efaktor.view(), fee);
    return fee;
}

std::string DecideBadge(int mtabell, std::string_view current, std::int32_t ownTime,
                        std::int32_t winnerTime, std::string_view klass) {
    std::string badge(current.substr(0, 2));
    if (badge.size() < 2) badge += ' ';
    // Here the current badge is kept, whereas the later exits without a badge return the bcNone
    // text and so replace it.
    if (mtabell == 0 || ownTime <= 0 || winnerTime <= 0 || klass.starts_with(Oe())) return badge;

    // 64 bits leave room for the multiplication by a percentage. A winner's time of 3601 s counts
    // as 3660, and 110 percent of that is 4026, rounded up to a limit of 4080 s.
    const std::int64_t w = RoundUpMinute(winnerTime);
    // ownTime within p percent of the winner's time, both counted in whole minutes.
    const auto within = [&](int p) { return p > 0 && ownTime <= RoundUpMinute(w * p / 100); };
    const std::string none = BadgeCodeTexts[bcNone];

    if (ContainsAny(klass, {"P", "08", "N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9", "HD"}))
        return none;

    const bool youth = ContainsAny(klass, {"16", "14", "12", "10", "INSKOL", "HU", "DU"}) ||
                       HasBeginnerMark(klass);
    if (youth) {
        YouthRow row{};
        if (mtabell == 11) {
            if (ContainsAny(klass, {"A", "B", "L", "M", "C", "INS", "HU", "DU"}) || HasBeginnerMark(klass))
                return none;
            row = {130, 150, 175, 200, 200, 200};
        } else {
            // These classes get a fixed badge whatever the ratio to the winner's time. The longer
            // pieces must be tested before the plain "12" and "14" below, which they also contain.
            if (ContainsAny(klass, {"14B", "12B", "14L", "12L", "INSKOL", "HU", "DU"}) ||
                HasBeginnerMark(klass))
                return BadgeCodeTexts[bcYouthIron];
            if (ContainsAny(klass, {"16B", "16L"})) return BadgeCodeTexts[bcYouthBronze];
            if (Contains(klass, "10")) row = {0, 0, 0, 0, 150, 200};
            else if (Contains(klass, "12")) row = {0, 0, 110, 130, 150, 200};
            else if (Contains(klass, "14")) row = {0, 110, 120, 150, 175, 200};
            else row = {110, 120, 130, 150, 175, 200};
        }
        // Strictest limit first, so the best badge reached is returned. For H14 outside table 11,
        // with a winner's time of 3600 s, 4300 s misses elite (3960) but earns gold (4320).
        if (within(row.uM)) return BadgeCodeTexts[bcYouthMaster];
        if (within(row.uE)) return BadgeCodeTexts[bcYouthElite];
        if (within(row.uG)) return BadgeCodeTexts[bcYouthGold];
        if (within(row.uS)) return BadgeCodeTexts[bcYouthSilver];
        if (within(row.uB)) return BadgeCodeTexts[bcYouthBronze];
        if (within(row.uJ)) return BadgeCodeTexts[bcYouthIron];
        return none;
    }

    // Stays all zero for an unlisted table or an excluded class, and within() refuses 0, so the
    // result is then no badge.
    AdultRow row{};
    switch (mtabell) {
    case 11:
        if (!(ContainsAny(klass, {"A", "B", "M", "C", "INS", "HU", "DU"}) || Contains(klass, Latt()) ||
              HasBeginnerMark(klass)))
            row = {120, 140, 150};
        break;
    case 12:
    case 21:
    case 13:
    case 22:
        if (Contains(klass, "C")) row = {0, 0, 130};
        else if (ContainsAny(klass, {"B", "M"})) row = {0, 120, 150};
        else if (mtabell == 12 || mtabell == 21) row = {110, 140, 150};
        else row = {0, 140, 150};
        break;
    case 14:
    case 23:
        row = {0, 0, 130};
        break;
    default:
        break;
    }
    if (within(row.gold)) return BadgeCodeTexts[bcGold];
    if (within(row.silver)) return BadgeCodeTexts[bcSilver];
    if (within(row.bronze)) return BadgeCodeTexts[bcBronze];
    return none;
}

int FindFeeCategory(const InfoRec& info, const MedlRec& medl) {
    // Slot 0 holds the totals, which leaves 0 free to mean not found.
    for (int c = 1; c <= MaxFeeCategories; ++c)
        if (info.Category[c].Name == medl.avgkod) return c;
    return 0;
}

int FreeFeeCategory(const InfoRec& info) {
    for (int c = 1; c <= MaxFeeCategories; ++c)
        if (info.Category[c].Name.empty()) return c;
    return -1;
}

namespace {
void CountMember(InfoRec& info, int c, int delta) {
    CategoryRec& cat = info.Category[c];
    CategoryRec& total = info.Category[0];
    // The category's sum is recomputed from its count, and the total moves by the difference. With
    // medlavg 200 and a count going from 3 to 4, the sum goes from 600 to 800 and the total rises
    // by 200.
    const double before = cat.sumavg;
    cat.Count = AddSaturated(cat.Count, delta);
    cat.sumavg = cat.Count * cat.medlavg;
    total.Count = AddSaturated(total.Count, delta);
    total.sumavg = total.sumavg + (cat.sumavg - before);
}
} // namespace

void AddToFeeCategory(InfoRec& info, const MedlRec& medl) {
    int c = FindFeeCategory(info, medl);
    if (c == 0) {
        c = FreeFeeCategory(info);
        // Only the name is filled in; the sum uses the medlavg already in the slot.
        if (c > 0) info.Category[c].Name = medl.avgkod.view();
        else c = MaxFeeCategories;
    }
    CountMember(info, c, +1);
}

// medl must still carry the fee code it was counted in under, or another category is reduced. The
// category keeps its name at count 0, so it does not become free again.
void RemoveFromFeeCategory(InfoRec& info, const MedlRec& medl) {
    int c = FindFeeCategory(info, medl);
    if (c == 0) c = MaxFeeCategories;
    CountMember(info, c, -1);
}

void SplitDayDate(bool shortDate, std::string_view text, std::string& day, std::string& date) {
    text = text.substr(0, 18);
    const std::size_t blank = text.find(' ');
    // For "Måndag  2025-04-07" b starts at 7, the first blank, and moves to 9, where the date
    // begins. The short form starts two further on and gives "25-04-07". Without a blank the day
    // is empty and the date is read from the start.
    std::size_t b = blank == std::string_view::npos ? 1 : blank + 1;  // 1-based
    day = std::string(text.substr(0, std::min<std::size_t>(b - 1, 7)));
    while (b < text.size() && text[b - 1] == ' ') ++b;
    const std::size_t start = shortDate ? b + 2 : b;
    date = start <= text.size() ? std::string(text.substr(start - 1, 10)) : std::string();
}

// Seen from 2025, 25 gives 2025 and 26 gives 1926.
int BirthYearInWindow(int yy, int currentYear) {
    const int century = currentYear - currentYear % 100;
    return yy <= currentYear % 100 ? century + yy : century - 100 + yy;
}

int PersnrBirthYear(std::string_view persnr, int currentYear) {
    if (persnr.size() < 2 || !IsDigit(persnr[0]) || !IsDigit(persnr[1])) return -1;
    return BirthYearInWindow((persnr[0] - '0') * 10 + (persnr[1] - '0'), currentYear);
}

bool BestBadgeTable::Raise(std::int32_t rec, int mark) {
    if (rec < 1 || rec > Size) return false;
    // A mark out of range still returns true, because false is reserved for a bad record number.
    if (mark < 0 || mark > bcYouthMaster) mark = bcNone;
    if (mark > best_[rec]) best_[rec] = static_cast<std::uint8_t>(mark);
    return true;
}

std::uint8_t BestBadgeTable::Best(std::int32_t rec) const { return rec < 1 || rec > Size ? 0 : best_[rec]; }

int FillBestBadges(ClubData& club, BestBadgeTable& best, const std::function<void(int competition, int row)>& progress) {
    best.Clear();
    int skipped = 0;
    std::int32_t rec = 0;
    bool found = false, fileEnd = false;
    // Precedes the loop, whose NextRtn calls go on until found is false.
    club.FindCompetition(ClearRtn, "", rec, found, fileEnd);
    for (int i = 1;; ++i) {
        club.FindCompetition(NextRtn, "", rec, found, fileEnd);
        if (!found) break;
        for (int j = 1; j <= MaxEntries; ++j) {
            if (progress) progress(i, j);
            const persanmRec& e = club.CurAnm->persAnm[j];
            // Rows with prec 0 or below are passed over without being counted as skipped.
            if (e.prec > 0 && !best.Raise(e.prec, e.mark)) ++skipped;
        }
    }
    return skipped;
}
