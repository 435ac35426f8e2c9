#pragma once
// The competition dialog's logic ("tävlingsregister"): the edits of one
// competition, its dates with their weekdays, its fees with the fee totals
// kept current, the badge table, the organiser's giro numbers, address and
// web page, and the doors to the individual and team entries. It edits
// CurAnm and CurLag of the club in place and keeps copies of everything it
// may change (the competition with its entries and sums, the team record and
// the season's fee-category statistics of the club record) to put back on
// Cancel. The Qt dialog (registers/ui/competition_dialog_view.h) mirrors the
// edit texts here and shows the status text and the focus a failed check
// leaves.
//
// The entries dialogs are reached through two installable views
// (registers/dialog_views.h), installed by the entries layer:
//   SetDialogView<IndividualEntriesCall>([](WindowHandle owner, IndividualEntriesCall& c) { ... });
//   SetDialogView<TeamEntriesCall>([](WindowHandle owner, TeamEntriesCall& c) { ... });
// Until they are, the two entries buttons stay disabled.
//
// Texts are Windows-1252.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "club/club_data.h"
#include "registers/dialog_views.h"
#include "registers/web_page.h"

struct AdressDialogModel;

// "anmäl": the individual entries dialog on club.CurAnm (it takes the
// entries out of the sums when it opens and counts them in when it closes).
struct IndividualEntriesCall {
    ClubData* club = nullptr;
};
// "laganmäl": the team entries dialog on club.CurLag; it leaves row 0 of
// CurLag recomputed (RecountTeamTotals) when it closes, also after Cancel.
struct TeamEntriesCall {
    ClubData* club = nullptr;
};

enum class TvlField : int {
    Tvl,
    Arr,
    TvlDag,
    TvlDatum,
    ADag,
    ADatum,
    LDag,
    LDatum,
    EDag,
    EDatum,
    Elit,
    Ungd,
    Other,
    Efaktor,
    Startl,
    Resultat,
    Xavg1,
    Xavg2,
    Xavg3,
    Postgiro,
    Bankgiro,
    Adress,
    Arrurl,
};
constexpr int TvlFieldCount = 23;

struct TvlFieldSpec {
    const char* name;   // the edit's object name
    const char* label;  // UTF-8
    const char* hint;   // UTF-8; empty: the window's hint
    int maxLength;
    bool readOnly;
    bool menu;          // a right-click menu of recent values
};
const TvlFieldSpec& SpecOf(TvlField f);

// The four dates with their weekdays and date buttons.
enum class TvlDate : int { Competition, Entry, Local, Late };
TvlField DayFieldOf(TvlDate d);
TvlField DateFieldOf(TvlDate d);

// A fee as the fee edits read it: the whole text (blanks around it allowed)
// a decimal number with "." as the point that is finite; false otherwise
// ("12,75", "12x", "inf", "nan", a number beyond the double range).
bool ParseFee(std::string_view text, double& value);

// The century shown in front of a stored short date: "19" for a date from
// 80 to 99, else "20".
std::string CenturyOf(std::string_view tDatum);

// One item of a right-click menu: its caption, the text it puts into the
// edit, and for a date edit the weekday it puts into the day edit.
struct TvlPopupItem {
    std::string caption;
    std::string text;
    bool setsDay = false;
    std::string day;
};

class TtvlDlg {
public:
    // Copies CurAnm, CurLag and the season's statistics, fills the edits
    // and sets the entries buttons.
    TtvlDlg(ClubData& club, bool add);
    TtvlDlg(const TtvlDlg&) = delete;
    TtvlDlg& operator=(const TtvlDlg&) = delete;

    ClubData& club;
    const bool adding;  // kept; the dialog works the same for both

    // --- what the controls show (the view keeps them in step) ---
    const std::string& Text(TvlField f) const { return text_[Index(f)]; }
    // What the edit holds after typing: cut to the edit's length.
    void SetText(TvlField f, std::string_view ansi);
    bool licens = false;
    bool vakthund = false;
    bool useBankgiro = false;  // "bankgiro" chosen in the giro group
    int badgeLine = -1;        // the badge-table box's line, -1 none

    // --- the entries buttons and the entries picture ---
    struct EntryButtons {
        bool anmal = true;
        bool badgeTable = true;
        bool laganmal = true;
        bool entriesPicture = false;
    };
    const EntryButtons& Buttons() const { return buttons_; }
    void UpdateEntryButtons();
    // Whether the entries layer installed its dialogs.
    static bool IndividualEntriesAvailable();
    static bool TeamEntriesAvailable();

    // --- showing and storing ---
    void ShowCompetitionFields();
    // The fee edits into CurAnm (an empty edit keeps its fee, and so does
    // one that still shows the fee as it was shown: the edits show whole
    // kronor, and a fee with öre must not be rounded by an OK), efaktor as
    // typed. False after an invalid fee: its message and the focus on the
    // last invalid edit. When the fees or efaktor change while the totals
    // are counted in, the totals are taken out with the old values and put
    // back with the new ones.
    bool StoreFeeFields();
    bool StoreCompetitionFields();

    // --- the fee edits ---
    // Entering a fee edit takes the competition's entries out of the fee
    // totals; leaving it counts them in again with the fees then in force.
    // The totals are out at most once and always back before OK, the
    // entries dialogs and closing.
    // After OK or Cancel they do nothing (the edits lose the focus as the
    // window closes). FeeEditLeft: false after an invalid fee.
    void FeeEditEntered();
    bool FeeEditLeft();
    static bool IsFeeEdit(TvlField f);
    bool TotalsOut() const { return totalsOut_; }

    // --- buttons ---
    // A date button: the date picker on the day and date edits; after the
    // competition date, the unset deadlines take it. True on OK.
    bool PickDateOf(WindowHandle owner, TvlDate d);
    // Each deadline whose day is 00 gets the competition's weekday and date.
    void FillUnsetDeadlines();
    // A date typed into a date edit: once it is a whole date of the
    // calendar, its day edit shows that date's weekday, as after a pick.
    void DateTyped(TvlDate d);
    // The date whose edit `f` is; false for the other edits.
    static bool IsDateEdit(TvlField f, TvlDate& d);
    // "anmäl" and "laganmäl"; true when the entries dialog ran.
    bool IndividualEntries(WindowHandle owner);
    bool TeamEntries(WindowHandle owner);
    // The address editor on the organiser's address; the address edit then
    // shows its first line. True on OK.
    bool EditAddress(WindowHandle owner, const DialogViewShow<AdressDialogModel>& view);
    bool EditAddress(WindowHandle owner);
    // "www": the web page stored and opened (see registers/web_page.h).
    bool OpenOrganiserPage(const WebPageOpener& open);

    // --- OK and Cancel ---
    // OK: true when the competition was accepted into CurAnm (the dialog
    // closes); otherwise StatusText and Focus tell why. A date that another
    // competition has gets the next letter in its edit.
    bool Ok();
    // Cancel (also Esc and the window's close button): everything as it was.
    void Cancel();
    int modalResult = 0;

    // --- right-click menus ---
    std::vector<TvlPopupItem> PopupItems(TvlField f) const;
    void ChoosePopupItem(TvlField f, const TvlPopupItem& item);

    const std::string& StatusText() const { return status_; }
    // Rises with every status text, so that the view shows each one once.
    int StatusSerial() const { return statusSerial_; }
    // The edit a failed check moved the focus to; -1 when none.
    int Focus() const { return focus_; }

private:
    static std::size_t Index(TvlField f) { return static_cast<std::size_t>(f); }
    void Fail(TvlField f, std::string_view message);
    void SetStatus(std::string_view message);
    // The text the competition date will be stored as: characters 3 to 11
    // of its edit without trailing blanks.
    std::string StoredDateText() const;
    void TakeTotalsOut();
    void PutTotalsBack();
    int SelectedBadgeTable() const;
    bool HasIndividualEntries() const;
    bool HasTeamRows() const;

    std::array<std::string, TvlFieldCount> text_;
    EntryButtons buttons_;
    std::string status_;
    int statusSerial_ = 0;
    int focus_ = -1;
    bool totalsOut_ = false;
    bool closed_ = false;  // after a successful OK or a Cancel

    // The copies for Cancel.
    std::unique_ptr<AnmRec> tmpAnm_;  // with its entries and sums
    std::unique_ptr<LagRec> tmpLag_;
    int tmpSeason_ = 0;               // CurInfo.anmval; 0 when out of range
    CategoryAnmSeason tmpcat_{};
};

inline constexpr const char* CompetitionDialogCaption = "tävlingsregister";
inline constexpr const char* CompetitionDialogHint =
    "högerklicka med musen i aktuellt fält för att kopiera in fält från föregående inmatningsformulär";
