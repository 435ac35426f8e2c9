/*
 * Gathers members or competitions that pass the chosen filters and puts them in order before the
 * generic dialog shows them. Each list adds its accepted records during the walk and then passes
 * item positions with text keys to the system's sort; the positions that come back rearrange the
 * items. Members are sorted first by their line and then, if asked, by the club's sort order,
 * which also rewrites the lines. Competitions get a single sort by dates. Keys are built from the
 * current record, so each item must be read again before its key is made.
 */
#include "registers/pick_lists.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/codepage.h"
#include "base/sort.h"
#include "base/text.h"
#include "club/rules.h"
#include "club/member_file.h"
#include "registers/filter_dialog.h"
#include "storage/isam.h"

std::unique_ptr<TMedlPick> MedlPick;
std::unique_ptr<TAnmPick> AnmPick;

namespace {

constexpr std::size_t PickKeyLen = 30;  // what the pick lists keep of a navigation key
constexpr std::size_t SortKeyLen = 40;  // what the sort keeps of a key

std::string Cut(std::string s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

// Cut to the width and padded with blanks to exactly that width.
std::string Fit(std::string_view s, int width) {
    return PadBlanks(s.substr(0, std::min<std::size_t>(s.size(), static_cast<std::size_t>(width))), width);
}

std::string Sub(std::string_view s, std::size_t from, std::size_t n = std::string_view::npos) {
    // The test is needed because substr throws when the start lies beyond the end; short or empty
    // dates reach this.
    return from < s.size() ? std::string(s.substr(from, n)) : std::string();
}

std::string ProgressLine(int n, int of) { return "Antal " + BlankPadInt(n, 3) + " [" + BlankPadInt(of, 3) + "]"; }

// One run of the system's sort over the positions of a list: the order of
// equal keys is the sort's own. A sort that cannot start sorts nothing.
class PositionSort {
public:
    explicit PositionSort(int count) : count_(count), ok_(StartSort(count)) {}
    // EndSort belongs to the object's lifetime, so a block around a PositionSort decides when its
    // run is over.
    ~PositionSort() { EndSort(); }
    PositionSort(const PositionSort&) = delete;
    PositionSort& operator=(const PositionSort&) = delete;

    bool ok() const { return ok_; }
    void Add(int position, std::string_view key) {
        SortItem item;
        item.ref = position;
        item.key = key;
        SortAddItem(item);
    }
    // The positions in ascending key order.
    std::vector<int> Run() {
        // Takes back as many items as the constructor was told, so Add must have been called
        // exactly that often. Reorder checks the result before using it.
        DoSort();
        std::vector<int> order;
        order.reserve(static_cast<std::size_t>(count_));
        for (int i = 0; i < count_; ++i) {
            SortItem item;
            SortNextItem(item);
            order.push_back(item.ref);
        }
        return order;
    }

private:
    int count_;
    bool ok_;
};

// The items in the order of the positions; the list stays as it was when
// the order is not a permutation of it (the sort lost an item).
void Reorder(std::vector<PickItem>& items, const std::vector<int>& order) {
    // Order 2, 0, 1 turns A, B, C into C, A, B, while 2, 0, 0 changes nothing. The whole order is
    // checked before the first move, because a move that had to be abandoned halfway would leave
    // emptied items behind.
    if (order.size() != items.size()) return;
    std::vector<bool> seen(items.size(), false);
    for (int p : order) {
        if (p < 0 || static_cast<std::size_t>(p) >= items.size() || seen[static_cast<std::size_t>(p)]) return;
        seen[static_cast<std::size_t>(p)] = true;
    }
    std::vector<PickItem> sorted;
    sorted.reserve(items.size());
    for (int p : order) sorted.push_back(std::move(items[static_cast<std::size_t>(p)]));
    items = std::move(sorted);
}

// The fields of a sort order that take part, by priority and then field.
std::vector<int> OrderFields(const SortOrder& order) {
    // The absolute value is the priority, the sign the direction, and 0 leaves the field out. With
    // order[1] = 2 and order[4] = -1 the result is 4, 1. Fields that share a priority follow each
    // other by number.
    std::vector<int> fields;
    for (int p = 1; p <= SortFieldCount; ++p)
        for (int k = 1; k <= SortFieldCount; ++k)
            if (std::abs(static_cast<int>(order[k])) == p) fields.push_back(k);
    return fields;
}

// Each piece has a fixed width, so that joined keys compare field against field. Codes and numbers
// are right-aligned first: " 2" sorts before "10", where "2" would sort after it. Blanks inside
// postnr are dropped, so that spacing does not affect the order.
std::string KeyPiece(const MedlRec& m, int field) {
    switch (field) {
        case 1: return Fit(m.lastname.view(), 8);
        case 2: return Fit(m.firstname.view(), 2);
        case 3: return Fit(m.adress.view(), 20);
        case 4: return Fit(RemoveBlanks(m.postnr.view()), 7);
        case 5: return Fit(m.persnr.view(), 2);
        case 6: return Fit(PadLeft(m.Utdkod.view(), ' ', 2), 2);
        case 7: return Fit(PadLeft(m.avgkod.view(), ' ', 2), 2);
        case 8: return Fit(PadLeft(m.funkt.view(), ' ', 8), 8);
        case 9: return Fit(ClassOrderKey(m.aktiv.view()), 8);
        default: return Fit(PadLeft(m.Lnr.view(), ' ', 4), 4);
    }
}

// The widths here differ from those in KeyPiece, so the line can show more than the sort compared:
// last names alike in their first 8 characters count as equal there, though the line shows them in
// full.
std::string LinePiece(const MedlRec& m, int field, int lastWidth) {
    switch (field) {
        case 1: return Fit(m.lastname.view(), lastWidth);
        case 2: return Fit(m.firstname.view(), 10);
        case 3: return Fit(m.adress.view(), 14);
        case 4: return Fit(m.postnr.view(), 6);
        case 5: return Fit(m.persnr.view(), 6);
        case 6: return Fit(m.Utdkod.view(), 2);
        case 7: return Fit(m.avgkod.view(), 2);
        case 8: return Fit(m.funkt.view(), 8);
        case 9: return Fit(m.aktiv.view(), 8);
        default: return Fit(m.Lnr.view(), 4);
    }
}

std::string NamesLine(const MedlRec& m) { return m.lastname.str() + " " + m.firstname.str(); }

} // namespace

// --- members ---

std::string MemberPickLine(const MedlRec& medl, bool nrforce) {
    return (nrforce ? medl.Lnr.str() + " " : std::string()) + NamesLine(medl);
}

std::string MemberOrderKey(const MedlRec& medl, const SortOrder& order) {
    const std::vector<int> fields = OrderFields(order);
    if (fields.empty()) return medl.SortOrdn.str();
    std::string key;
    for (int k : fields) {
        std::string piece = KeyPiece(medl, k);
        // Complementing turns the ascending byte order round: A (65) becomes 190 and B (66)
        // becomes 189, so B comes first. The padding must already be in place: a blank becomes
        // 223, which puts Berg after Bergman as a descending order requires.
        if (order[k] < 0)
            for (char& c : piece) c = static_cast<char>(255 - static_cast<unsigned char>(c));
        key += piece;
        // Fields 3, 1, 9 and 4 give 20 + 8 + 8 + 7 = 43 characters, cut to 40. Fields of lower
        // priority beyond that point have no influence on the order.
        if (key.size() >= SortKeyLen) break;
    }
    return Cut(std::move(key), SortKeyLen);
}

std::string MemberOrderLine(const MedlRec& medl, const SortOrder& order, int lastWidth, bool nrforce) {
    const std::vector<int> fields = OrderFields(order);
    std::string line;
    for (int k : fields) line += LinePiece(medl, k, lastWidth) + " ";
    if (fields.empty()) line = NamesLine(medl);
    // Field 10 is the member number, which falls to the default branch of LinePiece; the test
    // keeps it from appearing twice.
    if (nrforce && std::find(fields.begin(), fields.end(), 10) == fields.end()) line = medl.Lnr.str() + " " + line;
    return Cut(std::move(line), 255);
}

void TMedlPick::InitM(WindowHandle aowner, std::string_view name, bool aemailonly, bool amulti, bool asorter,
                      bool asforce, bool afilter, bool afforce, bool anrforce) {
    // The flags must be set before Init, which runs the whole pick before it returns. Init gets
    // false for sorting because the dialog must keep the order made here.
    emailonly = aemailonly;
    sorter = asorter;
    sforce = asforce;
    filter = afilter;
    fforce = afforce;
    nrforce = anrforce;
    Init(aowner, name, 0, amulti, false);
}

void TMedlPick::FixtSelect(FixtRtnTypes mode, std::string_view key, std::int32_t& rc, bool& exst, bool& fileEnd) {
    club_.FindMember(mode, key.substr(0, std::min(key.size(), PickKeyLen)), rc, exst, fileEnd);
}

std::string TMedlPick::FormPickStr() { return MemberPickLine(*club_.CurMedl, nrforce); }

void TMedlPick::InitTheListData() {
    nitems = 0;
    // Both dialogs come before the busy scope, while the owner window is still enabled. If either
    // returns false the list stays empty with nitems 0, so no dialog follows and OkExec() is
    // false. Without filter or sorter, fforce and sforce have no effect.
    if (filter && fforce && !RunFilterDialog(owner, *club_.CurInfo)) return;
    if (sorter && sforce && !RunSortDialog(owner, *club_.CurInfo)) return;
    if (!club_.MedlFileOpen) return;

    PickBusyScope busy(owner);
    ClubServices& cs = club_.services;
    cs.OpenCounter(nullptr, 3, Ansi("Vänta medlemslista...!!"));
    const int used = UsedRecs(club_.MedlFile);
    WalkRecords([&](std::int32_t rc, bool exst) {
        // Counts accepted members, not records walked, so the progress can end below the number of
        // records in the file.
        const int accepted = Antal();
        if (accepted % 25 == 0) cs.SetCounterLine(2, ProgressLine(accepted + 1, used));
        // The record must have been found before the filter looks at CurMedl, since otherwise the
        // buffer does not hold this member.
        if (exst && club_.MemberPassesFilter(filter) && (!emailonly || !club_.CurMedl->emailadr.empty()))
            AddItem(Cut(FormPickStr(), SortKeyLen), rc);
    });
    nitems = Antal();
    {
        // Alphabetical by the line; a sort that cannot start leaves the
        // order of the member file's key.
        PositionSort byLine(Antal());
        if (byLine.ok()) {
            for (int i = 0; i < Antal(); ++i) byLine.Add(i, eitems[static_cast<std::size_t>(i)].text);
            Reorder(eitems, byLine.Run());
        }
    }
    cs.CloseCounter();
    // By now the first sort run and its counter are closed, and SortPickByOrder can start its own.
    // When it returns early the alphabetical order stands.
    SortPickByOrder();
}

void TMedlPick::SortPickByOrder() {
    if (!sorter || eitems.empty()) return;
    const SortOrder order = club_.CurInfo->SortOrdn;
    PositionSort byOrder(Antal());
    if (!byOrder.ok()) return;
    ClubServices& cs = club_.services;
    cs.OpenCounter(nullptr, 3, Ansi("vänta sorterar .."));
    // The last-name column is at least 20 wide and grows to the longest name read, so a name of 24
    // characters makes it 24 on all rewritten lines. The width is known only after the first pass,
    // which is why the lines are written in a second one.
    int lastWidth = 20;
    for (int i = 0; i < Antal(); ++i) {
        // A member that cannot be read sorts last and keeps its line.
        std::string key(SortKeyLen, '\xff');
        if (GetPickData(i) >= 0) {
            lastWidth = std::max(lastWidth, static_cast<int>(club_.CurMedl->lastname.size()));
            key = MemberOrderKey(*club_.CurMedl, order);
        }
        byOrder.Add(i, key);
    }
    Reorder(eitems, byOrder.Run());
    for (int i = 1; i <= Antal(); ++i) {
        PickItem& item = eitems[static_cast<std::size_t>(i - 1)];
        std::int32_t rc = item.rec;
        bool found = false, fileEnd = false;
        // The line is formed from CurMedl, which after the first pass holds some other member, so
        // the record is read again.
        club_.FindMember(RcRtn, "", rc, found, fileEnd);
        if (!found) continue;
        if (i % 25 == 0) cs.SetCounterLine(2, ProgressLine(i, Antal()));
        item.text = MemberOrderLine(*club_.CurMedl, order, lastWidth, nrforce);
    }
    cs.CloseCounter();
}

// --- competitions ---

namespace {

// A date field: the weekday, blanks, then YYYY-MM-DD. A new record pads the
// weekday to 8 characters, the competition dialog stores it with one blank;
// the date is found after the first blanks either way.
std::string DatePart(std::string_view field) {
    std::string day, date;
    SplitDayDate(false, field, day, date);
    return date;
}

// The date of a date field without its weekday and century: YY-MM-DD.
std::string ShortDate(std::string_view field) { return Sub(DatePart(field), 2, 8); }
// For the date 2024-05-11 this gives "20" and ShortDate gives "24-05-11"; without a date both are
// empty.
std::string Century(std::string_view field) { return Sub(DatePart(field), 0, 2); }

// "ab12" becomes "12". Text without a digit keeps just its last character, so "abc" becomes "c".
std::string FromFirstDigit(std::string key) {
    const std::size_t d = key.find_first_of("0123456789");
    if (d == std::string::npos) return key.empty() ? key : key.substr(key.size() - 1);
    return key.substr(d);
}

} // namespace

std::string PickToday(ClubData& club) {
    const ClockReading now = club.services.Now();
    // Zero padding makes text comparison agree with date order: unpadded, 2024-5-3 would come
    // after 2024-12-01.
    return ZeroPadInt(now.year, 4) + "-" + ZeroPadInt(now.month, 2) + "-" + ZeroPadInt(now.day, 2);
}

// An eDatum of 2024-04-30 and a tDatum of "24-05-11" give "2024-05-11".
std::string CompetitionFullDate(const AnmRec& anm) { return Century(anm.eDatum.view()) + anm.tDatum.str(); }

bool CompetitionPassesDate(const AnmRec& anm, bool datum, int skod, std::string_view today) {
    // The cut drops a letter after the date: "2024-05-11B" would otherwise compare as later than
    // 2024-05-11 and fail the skod 4 test on its own day. With skod 4, datum is ignored.
    const std::string date = Cut(CompetitionFullDate(anm), 10);
    if (skod == 4) return date <= today;
    return !datum || date >= today;
}

std::string CompetitionPickLine(const AnmRec& anm, bool hasEntries) {
    // The date and its blank take 11 characters and get four full stops; a letter after the date
    // takes the place of one of them.
    return Cut(PadRight(CompetitionFullDate(anm) + " ", '.', 15) + " " + (hasEntries ? "X " : "  ") + anm.Arr.str(),
               255);
}

std::string CompetitionDateKey(const AnmRec& anm, int skod, std::string_view today) {
    const std::string t = anm.tDatum.str();
    const std::string a = ShortDate(anm.aDatum.view());
    const std::string i = ShortDate(anm.iDatum.view());
    const std::string e = ShortDate(anm.eDatum.view());
    // Unlike i, a and e, this date carries a century, taken from aDatum.
    const std::string d = Cut(Century(anm.aDatum.view()) + t, 20);
    std::string key;
    switch (skod) {
        // Equal first dates are ordered by tDatum. Where the first date is empty the key is tDatum
        // alone, so the competition is placed by that.
        case 1: key = Cut(i + t, 20); break;
        case 2: key = Cut(a + t, 20); break;
        case 3: key = Cut(e + t, 20); break;
        // With today 2024-06-01, a tDatum of 24-05-11 and an i of 24-04-20 give
        // "2024-05-1124-04-20". A d after today puts i first, as in "24-06-102024-07-01", which
        // sorts after the former because 20 comes before 24.
        case 4: key = Cut(today >= d ? d + i : i + d, SortKeyLen); break;
        case 5: key = Cut(d + a, SortKeyLen); break;
        default: return {};
    }
    return FromFirstDigit(std::move(key));
}

void TAnmPick::InitA(WindowHandle aowner, std::string_view name, bool amulti, bool adatum, bool axonly, int askod) {
    datum = adatum;
    xonly = axonly;
    skod = askod;
    Init(aowner, name, 0, amulti, false);
}

void TAnmPick::FixtSelect(FixtRtnTypes mode, std::string_view key, std::int32_t& rc, bool& exst, bool& fileEnd) {
    club_.FindCompetition(mode, key.substr(0, std::min(key.size(), PickKeyLen)), rc, exst, fileEnd);
}

std::string TAnmPick::FormPickStr() { return CompetitionPickLine(*club_.CurAnm, club_.HasEntries()); }

void TAnmPick::InitTheListData() {
    // Read once before the walk, so all records are tested against the same day even if midnight
    // passes meanwhile.
    const std::string today = PickToday(club_);
    nitems = 0;
    if (!club_.SeasonFilesOpen) return;

    PickBusyScope busy(owner);
    ClubServices& cs = club_.services;
    cs.OpenCounter(nullptr, 3, Ansi("Vänta listar...!!"));
    const int used = UsedRecs(club_.AnmFile);
    WalkRecords([&](std::int32_t rc, bool exst) {
        if (nitems % 25 == 0) cs.SetCounterLine(2, ProgressLine(nitems + 1, used));
        // HasEntries is asked last, and for the filter only when xonly is set, after the record is
        // known to be in CurAnm.
        if (exst && CompetitionPassesDate(*club_.CurAnm, datum, skod, today) && (!xonly || club_.HasEntries())) {
            AddItem(FormPickStr(), rc);
            ++nitems;
        }
    });
    cs.CloseCounter();
    SortPickByDates();
}

void TAnmPick::SortPickByDates() {
    // For other skod values the list stays in file order, as it does when the sort cannot start.
    if (skod < 1 || skod > 5 || eitems.empty()) return;
    const std::string today = PickToday(club_);
    PositionSort byDate(Antal());
    if (!byDate.ok()) return;
    ClubServices& cs = club_.services;
    cs.OpenCounter(nullptr, 3, "");
    // Kept in the DOS code page, as the counter expects of this line.
    cs.SetCounterLine(2, "V\x84nta sorterar...!!");
    for (int i = 0; i < Antal(); ++i) {
        // A competition that cannot be read sorts last.
        std::string key(17, 'z');
        // A key that contains a digit starts with one, and digits sort below the z used for
        // unreadable records.
        if (GetPickData(i) >= 0) key = CompetitionDateKey(*club_.CurAnm, skod, today);
        byDate.Add(i, key);
    }
    // The key pass leaves CurAnm at whatever was read last, so a command must call GetPickData
    // before using an item. The lines need no rewriting, since their text does not depend on skod.
    Reorder(eitems, byDate.Run());
    cs.CloseCounter();
}
