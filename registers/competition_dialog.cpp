/*
 * Edits one competition in the current record, with its dates, fees, giro numbers and entries. The
 * constructor copies the competition, the team record and the chosen season's category totals,
 * then fills the edits; Ok stores the texts and Cancel restores the copies. Entry totals depend on
 * the fees, so they are taken out with the old fees and put back with the new, and totalsOut_
 * tells which state they are in. Entry, address and web page calls write to the record while the
 * dialog is open, and Cancel undoes those changes too.
 */
#include "registers/competition_dialog.h"

#include <charconv>
#include <cmath>

#include "base/beep.h"
#include "base/codepage.h"
#include "base/text.h"
#include "club/competition_file.h"
#include "club/rules.h"
#include "registers/address_dialog.h"
#include "registers/club_dialog.h"
#include "registers/date_dialog.h"
#include "storage/isam.h"
#include "storage/isam_status.h"

namespace {

constexpr const char* FeeHint = "anmälningsavgif";

// SpecOf indexes this table with the field's enum value, so the lines must keep the order of
// TvlField. A line moved here alone would give fields another field's length limit and menu.
const std::array<TvlFieldSpec, TvlFieldCount> Specs = {{
    {"edTvl", "tävling", "tävlingens distrikt, namn, typ av tävling mm,", 30, false, true},
    {"edArr", "arrangör", "tävlingsarrangör(er)", 30, false, true},
    {"edTvlDag", "tävlingsdag", "tävlingsdag", 7, true, false},
    {"edTvlDatum", "tävlingsdatum", "tävlingsdatum", 18, false, true},
    {"edaDag", "anmälningsdag", "", 7, true, false},
    {"edaDatum", "anmälningsdatum", "sista dagen för anmälan hos arrangören", 18, false, true},
    {"edlDag", "dag lokalt", "", 7, true, false},
    {"edlDatum", "lokalt datum", "sista dagen för anmälan till klubben", 18, false, true},
    {"edeDag", "eft.anm.dag", "", 7, true, false},
    {"edeDatum", "eft.anälningsdatum", "sista dagen för efteranmälning", 18, false, true},
    {"edElit", "elit", FeeHint, 5, false, false},
    {"edungd", "ungdom", FeeHint, 5, false, false},
    {"edother", "övriga", FeeHint, 5, false, false},
    {"edefaktor", "eftanm.faktor", FeeHint, 4, false, false},
    {"edstartl", "startlista", FeeHint, 5, false, false},
    {"edresultat", "resultatlista", FeeHint, 5, false, false},
    {"edxavg1", "xavg1", FeeHint, 5, false, false},
    {"edxavg2", "xavg2", FeeHint, 5, false, false},
    {"edxavg3", "xavg3", FeeHint, 5, false, false},
    {"edPostgiro", "postgiro", "arrangörens postgiro", 14, false, true},
    {"edBankgiro", "bankgiro", "arrangörens bankgiro", 14, false, true},
    {"edAdress", "adress", "adress", 30, true, false},
    {"edArrurl", "arrangörens hemsida", "arrangörens hemsida", 120, false, true},
}};

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// A fee of 0 shows as an empty edit, and StoreFeeFields takes an empty edit as no change. To set a
// fee to 0, a "0" has to be typed.
std::string FeeText(double v) { return v == 0 ? std::string() : ZeroPadReal0(v, 0); }

// The fee edits in the order they are checked, with the field each fills.
struct FeeSlot {
    TvlField edit;
    RecReal AnmRec::*field;  // or one of the extra fees
    int extra;               // 1..3 for logi[extra], 0 for `field`
};
constexpr FeeSlot FeeSlots[] = {
    {TvlField::Elit, &AnmRec::avge, 0},          {TvlField::Ungd, &AnmRec::avgu, 0},
    {TvlField::Other, &AnmRec::avgo, 0},         {TvlField::Startl, &AnmRec::startlista, 0},
    {TvlField::Resultat, &AnmRec::resultatlista, 0}, {TvlField::Xavg1, nullptr, 1},
    {TvlField::Xavg2, nullptr, 2},               {TvlField::Xavg3, nullptr, 3},
};
// The extra fees have a null member pointer in their slot, so `extra` must be tested before
// `field` is used.
RecReal& FeeOf(AnmRec& a, const FeeSlot& s) { return s.extra ? a.logi[s.extra] : a.*(s.field); }
// The list-fee edits are not part of the entries' totals.
bool CountsInTotals(TvlField f) { return f != TvlField::Startl && f != TvlField::Resultat; }

} // namespace

const TvlFieldSpec& SpecOf(TvlField f) { return Specs[static_cast<std::size_t>(f)]; }

// Together with DateFieldOf this ties a date to its two edits, weekday and date. A value outside
// the enum falls back to the competition's own pair.
TvlField DayFieldOf(TvlDate d) {
    switch (d) {
        case TvlDate::Competition: return TvlField::TvlDag;
        case TvlDate::Entry: return TvlField::ADag;
        case TvlDate::Local: return TvlField::LDag;
        case TvlDate::Late: return TvlField::EDag;
    }
    return TvlField::TvlDag;
}

TvlField DateFieldOf(TvlDate d) {
    switch (d) {
        case TvlDate::Competition: return TvlField::TvlDatum;
        case TvlDate::Entry: return TvlField::ADatum;
        case TvlDate::Local: return TvlField::LDatum;
        case TvlDate::Late: return TvlField::EDatum;
    }
    return TvlField::TvlDatum;
}

// Stricter than ReadAmount: a comma or an empty text is refused. On failure `value` is left as it
// was, which StoreFeeFields needs, since its variable then still holds the stored fee.
bool ParseFee(std::string_view text, double& value) {
    std::string_view s = Trimmed(text);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // from_chars takes no plus, so the sign is dropped first; without this test "+-5" would
        // then read as -5.
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) return false;
    }
    if (s.empty()) return false;
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // The whole text must be used up, and the finite test is needed because from_chars also
    // accepts "inf" and "nan".
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// Stored dates have a two-digit year: a first digit of 8 or 9 means 19, so "97" shows as 1997 and
// "04" as 2004. An empty date gets "20".
std::string CenturyOf(std::string_view tDatum) {
    const char c = tDatum.empty() ? '\0' : tDatum.front();
    return c == '9' || c == '8' ? "19" : "20";
}

// --- the dialog ---

TtvlDlg::TtvlDlg(ClubData& c, bool add)
    : club(c), adding(add), tmpAnm_(std::make_unique<AnmRec>(*c.CurAnm)), tmpLag_(std::make_unique<LagRec>(*c.CurLag)) {
    const int s = club.CurInfo->anmval;
    // anmval is used as an index, so it is tested first. The totals are copied here, before a fee
    // edit can take the entries out of them.
    if (s >= 1 && s <= MaxSeasons) {
        tmpSeason_ = s;
        tmpcat_ = club.CurInfo->CategoryAnm[s];
    }
    ShowCompetitionFields();
    UpdateEntryButtons();
}

// Cuts to the field's limit, one byte a character in this code page, so a text from the record, a
// menu or the date picker obeys the same limit.
void TtvlDlg::SetText(TvlField f, std::string_view ansi) {
    const std::size_t max = static_cast<std::size_t>(SpecOf(f).maxLength);
    text_[Index(f)] = std::string(ansi.substr(0, std::min(ansi.size(), max)));
}

void TtvlDlg::SetStatus(std::string_view message) {
    status_ = std::string(message);
    // The count goes up even when the text is unchanged, so a repeated message can be told from
    // the one already set.
    ++statusSerial_;
}

void TtvlDlg::Fail(TvlField f, std::string_view message) {
    ErrorBeep();
    SetStatus(message);
    focus_ = static_cast<int>(f);
}

void TtvlDlg::ShowCompetitionFields() {
    const AnmRec& a = *club.CurAnm;
    SetText(TvlField::Tvl, a.Tvl.view());
    SetText(TvlField::Arr, a.Arr.view());
    SetText(TvlField::Arrurl, a.arrurl.view());
    SetText(TvlField::TvlDag, a.Dag.view());
    // Without blanks after it, so that a letter typed at its end is stored.
    SetText(TvlField::TvlDatum, CenturyOf(a.tDatum.view()) + a.tDatum.str());
    const std::pair<TvlDate, const Strng18*> deadlines[] = {
        {TvlDate::Entry, &a.aDatum}, {TvlDate::Local, &a.iDatum}, {TvlDate::Late, &a.eDatum}};
    // A deadline is stored as one text with weekday and date; it is split here over two edits and
    // joined again in StoreCompetitionFields.
    for (const auto& [d, text] : deadlines) {
        std::string day, date;
        SplitDayDate(false, text->view(), day, date);
        SetText(DayFieldOf(d), day);
        SetText(DateFieldOf(d), date);
    }
    badgeLine = BadgeTableLine(a.mtabell);
    licens = a.licens;
    vakthund = a.vakthund;
    SetText(TvlField::Postgiro, a.pgiro.view());
    SetText(TvlField::Bankgiro, a.bgiro.view());
    useBankgiro = a.postgiromode == bankgiro;
    AnmRec& m = *club.CurAnm;
    for (const FeeSlot& s : FeeSlots) SetText(s.edit, FeeText(FeeOf(m, s)));
    SetText(TvlField::Efaktor, a.efaktor.view());
}

// Row 0 of the team record holds the totals of the team entries, so a count of 0 there means that
// there are none.
bool TtvlDlg::HasTeamRows() const { return club.CurLag->L[0].antal != 0; }

bool TtvlDlg::HasIndividualEntries() const {
    const SumRec& s = club.CurAnm->Sum;
    return s.ne + s.nu + s.no + s.nee + s.neu + s.neo != 0;
}

void TtvlDlg::UpdateEntryButtons() {
    // Starts from the defaults, which stand when there are no entries. Individual entries are
    // looked at last, so they decide should both kinds exist.
    buttons_ = EntryButtons{};
    if (HasTeamRows()) {
        buttons_.anmal = false;
        buttons_.badgeTable = false;
        buttons_.laganmal = true;
    }
    if (HasIndividualEntries()) {
        buttons_.anmal = true;
        buttons_.badgeTable = true;
        buttons_.laganmal = false;
    }
    buttons_.entriesPicture = club.HasEntries();
}

bool TtvlDlg::IndividualEntriesAvailable() { return HasDialogView<IndividualEntriesCall>(); }
bool TtvlDlg::TeamEntriesAvailable() { return HasDialogView<TeamEntriesCall>(); }

// -1 tells the callers to leave the stored table as it is.
int TtvlDlg::SelectedBadgeTable() const {
    return badgeLine >= 0 && badgeLine < BadgeTableCount ? BadgeTables[badgeLine].code : -1;
}

// --- fees and their totals ---

bool TtvlDlg::IsFeeEdit(TvlField f) {
    return f == TvlField::Elit || f == TvlField::Ungd || f == TvlField::Other || f == TvlField::Xavg1 ||
           f == TvlField::Xavg2 || f == TvlField::Xavg3;
}

// Takes this competition's entries out of the totals, counted with the fees now in the record, so
// it must run before those fees change. The flag makes a second call harmless and keeps each -1
// paired with one +1.
void TtvlDlg::TakeTotalsOut() {
    if (totalsOut_) return;
    club.AddEntryTotals(-1);
    totalsOut_ = true;
}

void TtvlDlg::PutTotalsBack() {
    if (!totalsOut_) return;
    club.AddEntryTotals(+1);
    totalsOut_ = false;
}

// Works in two passes: the first reads the edits into `fee` without touching the record, the
// second stores. That leaves room between them to take the totals out while the old fees are still
// in force.
bool TtvlDlg::StoreFeeFields() {
    AnmRec& a = *club.CurAnm;
    bool ok = true;
    double fee[std::size(FeeSlots)];
    bool totalsChange = false;
    for (std::size_t i = 0; i < std::size(FeeSlots); ++i) {
        const FeeSlot& s = FeeSlots[i];
        fee[i] = FeeOf(a, s);
        const std::string& t = Text(s.edit);
        // An untouched edit keeps the stored number itself, not what its text would read back as.
        if (t.empty() || t == FeeText(fee[i])) continue;
        if (!ParseFee(t, fee[i])) {
            Fail(s.edit, Ansi("fel på avgiften, endast numeriskt värde"));
            ok = false;
            // The loop goes on after a bad edit, so with several of them the last one gets the
            // focus and the message. Its old fee stays in `fee`, and the good edits are still
            // stored.
            continue;
        }
        if (CountsInTotals(s.edit) && fee[i] != FeeOf(a, s)) totalsChange = true;
    }
    const Strng4 efaktor(Text(TvlField::Efaktor));
    if (!(efaktor == a.efaktor)) totalsChange = true;
    // The totals are counted with the fees in force: a change while they
    // are in takes them out with the old fees and in with the new ones.
    const bool recount = totalsChange && !totalsOut_;
    if (recount) TakeTotalsOut();
    for (std::size_t i = 0; i < std::size(FeeSlots); ++i) FeeOf(a, FeeSlots[i]) = fee[i];
    a.efaktor = efaktor;
    if (recount) PutTotalsBack();
    return ok;
}

void TtvlDlg::FeeEditEntered() {
    // A focus change while the dialog closes can still arrive here; after Ok or Cancel it must not
    // move the totals again.
    if (closed_) return;
    TakeTotalsOut();
}

bool TtvlDlg::FeeEditLeft() {
    if (closed_) return true;
    // Stored before the totals go back, so that they are counted with the new fee.
    const bool ok = StoreFeeFields();
    PutTotalsBack();
    return ok;
}

// --- storing ---

std::string TtvlDlg::StoredDateText() const {
    const std::string t = TrimTrailingBlanks(Text(TvlField::TvlDatum));
    // Drops the century and keeps at most nine characters, the date and one letter: "2004-05-01A"
    // becomes "04-05-01A". Two characters or fewer give an empty date.
    return t.size() > 2 ? TrimTrailingBlanks(std::string_view(t).substr(2, 9)) : std::string();
}

bool TtvlDlg::StoreCompetitionFields() {
    AnmRec& a = *club.CurAnm;
    a.Tvl = Text(TvlField::Tvl);
    a.Arr = Text(TvlField::Arr);
    a.arrurl = Text(TvlField::Arrurl);
    a.Dag = Text(TvlField::TvlDag);
    a.tDatum = StoredDateText();
    auto deadline = [this](TvlDate d) {
        // Weekday, one blank and date share an 18-character field, so a longer text loses its end.
        const std::string t = TrimTrailingBlanks(Text(DayFieldOf(d))) + " " + Text(DateFieldOf(d));
        return t.substr(0, 18);
    };
    a.aDatum = deadline(TvlDate::Entry);
    a.iDatum = deadline(TvlDate::Local);
    a.eDatum = deadline(TvlDate::Late);
    // With no line of the box chosen, the stored table stays.
    if (const int code = SelectedBadgeTable(); code >= 0) a.mtabell = static_cast<std::int16_t>(code);
    a.licens = licens;
    a.vakthund = vakthund;
    a.pgiro = Text(TvlField::Postgiro);
    a.bgiro = Text(TvlField::Bankgiro);
    a.postgiromode = useBankgiro ? bankgiro : plusgiro;
    // The fees come last, so a bad fee finds the other fields already stored. The false result
    // keeps the dialog open, and a later Cancel still restores them.
    return StoreFeeFields();
}

bool TtvlDlg::Ok() {
    modalResult = 0;
    focus_ = -1;
    // The key looked up is the text that will be stored.
    const std::string key = AnsiToDos(StoredDateText());
    std::int32_t rec = 0;
    // A hit on this key means that the date is taken. Dates are the unique key, and a letter after
    // the date tells apart competitions on the same day.
    FindKey(club.AnmFile, 1, rec, key);
    const bool taken = IsamSuccess;
    // Not finding the key is the good case here, so its error must not stay behind for later
    // status checks.
    ClearIsamStatus();
    if (taken) {
        const std::string typed = UpCaseStr(TrimTrailingBlanks(Text(TvlField::TvlDatum)));
        // With no letter yet, the one before 'A' is used, so adding 1 below suggests 'A';
        // "2004-05-01A" leads to "2004-05-01B".
        const char letter = typed.size() >= 11 ? typed.back() : static_cast<char>('A' - 1);
        std::string text = Ansi("Tävlingsdatumet finns redan registrerad. \"");
        std::string shown = DosToAnsi(key);
        // Limits the opening words and the key together to 72 characters. The inner min keeps the
        // unsigned subtraction from going below zero.
        shown.resize(std::min(shown.size(), 72 - std::min<std::size_t>(72, text.size())));
        text += shown + Ansi("\" Måste vara unik, lägg till littera.");
        SetText(TvlField::TvlDatum, TrimTrailingBlanks(std::string_view(typed).substr(0, 10)) +
                                        static_cast<char>(letter + 1));
        Fail(TvlField::TvlDatum, text.substr(0, 109));
    } else if (StoreCompetitionFields()) {
        modalResult = 1;
    }
    // Needed on both paths: a fee edit that had the focus may have taken the totals out, and a
    // refused date skips the storing of fees.
    PutTotalsBack();
    club.AnmState[1] = 0;
    if (modalResult == 1) closed_ = true;
    return modalResult == 1;
}

void TtvlDlg::Cancel() {
    *club.CurAnm = *tmpAnm_;
    *club.CurLag = *tmpLag_;
    if (tmpSeason_ != 0) club.CurInfo->CategoryAnm[tmpSeason_] = tmpcat_;
    // The season's totals were copied while the entries were still in them. The flag is therefore
    // just cleared; PutTotalsBack would add the entries a second time.
    totalsOut_ = false;
    closed_ = true;
}

// --- dates ---

void TtvlDlg::FillUnsetDeadlines() {
    // A deadline takes the date alone: a competition's letter is no part of a day.
    const std::string date = TrimTrailingBlanks(std::string_view(Text(TvlField::TvlDatum)).substr(
        0, std::min<std::size_t>(10, Text(TvlField::TvlDatum).size())));
    for (TvlDate d : {TvlDate::Entry, TvlDate::Local, TvlDate::Late}) {
        const std::string& t = Text(DateFieldOf(d));
        // Day 00 marks a deadline as unset: in "2004-00-00" the characters from position 7 are
        // "-00". A deadline with a real day, or a text too short to tell, is left alone.
        if (t.size() < 10 || t.compare(7, 3, "-00") != 0) continue;
        SetText(DayFieldOf(d), Text(TvlField::TvlDag));
        SetText(DateFieldOf(d), date);
    }
}

void TtvlDlg::DateTyped(TvlDate d) {
    CalendarDate date;
    // A text that is no date yet, as in the middle of typing, leaves the weekday as it was.
    if (ReadDateText(Text(DateFieldOf(d)), date)) SetText(DayFieldOf(d), DatePickModel::DayText(date));
}

// `d` is set only when the answer is true.
bool TtvlDlg::IsDateEdit(TvlField f, TvlDate& d) {
    for (TvlDate each : {TvlDate::Competition, TvlDate::Entry, TvlDate::Local, TvlDate::Late})
        if (DateFieldOf(each) == f) {
            d = each;
            return true;
        }
    return false;
}

bool TtvlDlg::PickDateOf(WindowHandle owner, TvlDate d) {
    std::string day = Text(DayFieldOf(d));
    std::string date = Text(DateFieldOf(d));
    // The picker works on copies of the two texts, so a cancelled choice changes neither edit.
    if (!PickDate(owner, day, date)) return false;
    SetText(DayFieldOf(d), day);
    SetText(DateFieldOf(d), date);
    if (d == TvlDate::Competition) FillUnsetDeadlines();
    return true;
}

// --- entries, address, web page ---

bool TtvlDlg::IndividualEntries(WindowHandle owner) {
    focus_ = -1;
    // A competition has either team or individual entries, so existing team rows block this call.
    if (HasTeamRows() || !IndividualEntriesAvailable()) return false;
    // The entries view works on the record, not on these edits, so table, fees and web address are
    // stored before it opens.
    if (const int code = SelectedBadgeTable(); code >= 0) club.CurAnm->mtabell = static_cast<std::int16_t>(code);
    const bool feesOk = StoreFeeFields();
    // Done before the fee result is tested, so that a refused call also leaves the totals in.
    PutTotalsBack();
    if (!feesOk) return false;
    club.CurAnm->arrurl = Text(TvlField::Arrurl);
    IndividualEntriesCall call{&club};
    ShowDialogView(owner, call);
    UpdateEntryButtons();
    return true;
}

bool TtvlDlg::TeamEntries(WindowHandle owner) {
    focus_ = -1;
    if (HasIndividualEntries()) {
        ErrorBeep();
        SetStatus(Ansi("Individuella anmälningar. Radera dessa först"));
        return false;
    }
    if (!TeamEntriesAvailable()) return false;
    // The team dialog must start with the totals in, even if a fee edit had taken them out.
    PutTotalsBack();
    TeamEntriesCall call{&club};
    ShowDialogView(owner, call);
    // The view's answer is not asked for: row 0 is copied as it stands after OK and Cancel alike.
    // With no individual entries, the team fees make up the whole sum.
    SumRec& sum = club.CurAnm->Sum;
    const laganmRec& totals = club.CurLag->L[0];
    sum.ord = totals.avgift;
    sum.nord = totals.antal;
    sum.all = sum.ord;
    UpdateEntryButtons();
    return true;
}

bool TtvlDlg::EditAddress(WindowHandle owner, const DialogViewShow<AdressDialogModel>& view) {
    const bool ok = EditAdress(owner, club.CurAnm->adress, view);
    // Shows the address's first line again; after a Cancel it is the unchanged one.
    SetText(TvlField::Adress, club.CurAnm->adress[1].view());
    return ok;
}

bool TtvlDlg::EditAddress(WindowHandle owner) {
    return EditAddress(owner, DialogView<AdressDialogModel>::installed());
}

bool TtvlDlg::OpenOrganiserPage(const WebPageOpener& open) {
    const std::string& t = Text(TvlField::Arrurl);
    if (t.empty()) return false;
    // Stored even if the page then fails to open; an empty text returns earlier and leaves the
    // record alone.
    club.CurAnm->arrurl = t;
    return OpenWebPage(t, open);
}

// --- right-click menus ---

std::vector<TvlPopupItem> TtvlDlg::PopupItems(TvlField f) const {
    if (!SpecOf(f).menu) return {};
    // The edit's present text comes first, without a day, so the menu has a choice that keeps what
    // is there.
    std::vector<TvlPopupItem> items{{Text(f), Text(f), false, {}}};
    if (f == TvlField::Arrurl) return items;
    // Offers what the cached competitions in slots 1 to 5 hold in this field. Empty values are
    // skipped, but equal ones are not merged, so a value can appear more than once.
    for (int slot = 1; slot <= 5; ++slot) {
        const AnmRec& a = (*club.AnmCache)[slot];
        auto plain = [&](std::string_view v) {
            if (!v.empty()) items.push_back({std::string(v), std::string(v), false, {}});
        };
        // A date goes in as the edit shows it, with its weekday beside it.
        auto deadline = [&](std::string_view v) {
            if (v.empty()) return;
            std::string day, date;
            SplitDayDate(false, v, day, date);
            // The menu shows the whole stored text, while choosing it puts the date in one edit
            // and the weekday in the other.
            items.push_back({std::string(v), date, true, day});
        };
        switch (f) {
            case TvlField::Tvl: plain(a.Tvl.view()); break;
            case TvlField::Arr: plain(a.Arr.view()); break;
            case TvlField::Postgiro: plain(a.pgiro.view()); break;
            case TvlField::Bankgiro: plain(a.bgiro.view()); break;
            case TvlField::TvlDatum:
                if (!a.tDatum.empty()) {
                    // The century is added as in ShowCompetitionFields, so "04-05-01" is offered
                    // as "2004-05-01" and can be stored again by StoredDateText.
                    const std::string shown = CenturyOf(a.tDatum.view()) + a.tDatum.str();
                    items.push_back({shown, shown, true, a.Dag.str()});
                }
                break;
            case TvlField::ADatum: deadline(a.aDatum.view()); break;
            case TvlField::LDatum: deadline(a.iDatum.view()); break;
            case TvlField::EDatum: deadline(a.eDatum.view()); break;
            default: break;
        }
    }
    return items;
}

void TtvlDlg::ChoosePopupItem(TvlField f, const TvlPopupItem& item) {
    SetText(f, item.text);
    // Plain texts stop here; a date goes on to replace the weekday too, so that the two edits keep
    // matching.
    if (!item.setsDay) return;
    for (TvlDate d : {TvlDate::Competition, TvlDate::Entry, TvlDate::Local, TvlDate::Late})
        if (DateFieldOf(d) == f) SetText(DayFieldOf(d), item.day);
}
