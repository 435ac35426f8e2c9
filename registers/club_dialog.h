#pragma once
// The club dialog ("klubb/förening"): adds a club or changes the current one
// in the current club record of the club data, in place, with a copy for
// Cancel. The controller holds what the controls show and does the checks,
// the address and giro-text edits, OK and Cancel; the Qt view
// (registers/ui/club_dialog_view.h) is thin. Texts are Windows-1252.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "base/window_base.h"
#include "club/records.h"
#include "registers/dialog_views.h"

class ClubData;
struct AdressDialogModel;

// --- amounts ---

// A decimal number as the fee edits read it: blanks before it, a sign,
// digits with one decimal point and an exponent; the first comma counts as
// the point. An empty text is 0.
struct AmountReading {
    bool ok = true;
    double value = 0;
    std::size_t failAt = 0;  // 0-based position of the first character that does not fit
};
AmountReading ReadAmount(std::string_view text);
// An invalid amount repaired as the edits repair it: the character where
// reading failed becomes '0' (in a text that ends too early, its last
// character), again until the text reads; its length stays. A valid text is
// returned as it is.
std::string RepairAmount(std::string text);

// --- the badge tables of the box, in its order ---
struct BadgeTable {
    int code;          // BadgeTableCode
    const char* text;  // UTF-8 source text
};
inline constexpr int BadgeTableCount = 8;
extern const BadgeTable BadgeTables[BadgeTableCount];
// The line of a code in the box, -1 when no line has it.
int BadgeTableLine(int code);

// --- the giro text, edited by the giro dialog ---

// What the club dialog hands the giro dialog (text-only mode) and takes back:
// lines separated by '\n'. The giro layer installs the view of this model
// (registers/dialog_views.h: SetDialogView<ClubGiroText>); until it does,
// the giro button is disabled.
struct ClubGiroText {
    Tgirotyp kind = plusgiro;   // bankgiro when the bankgiro is used, else plusgiro
    std::string tillG;          // the club's giro number that is used (empty when neither)
    std::string mottagare;      // the club's name, 30 characters
    std::string message;        // the nine message lines, empty lines at the end left out
    std::string payer;          // lines 1-4 of the treasurer's address, the same way
};

// The four addresses of the club record.
enum class ClubAddress : int { Club = 0, StartList = 1, ResultList = 2, Treasurer = 3 };

// The ten amount edits: the five category fees, then the default fees.
enum class AmountEdit : int {
    Fee1 = 0, Fee2, Fee3, Fee4, Fee5,
    Elite, Youth, Other, StartList, ResultList,
};
constexpr int AmountEditCount = 10;

class ClubDialogController {
public:
    // The controls filled from the club data's current club record, and the
    // copy for Cancel taken.
    ClubDialogController(ClubData& club, bool adding);
    ClubDialogController(const ClubDialogController&) = delete;
    ClubDialogController& operator=(const ClubDialogController&) = delete;

    // --- what the controls show (the view keeps them in step) ---
    std::string klubb;                                     // 30
    std::array<std::string, MaxFeeCategories> categoryName;  // 2 each
    std::array<std::string, AmountEditCount> amount;       // 10 each
    std::string postgiro, bankgiro;                        // 14 each
    bool usePostgiro = false, useBankgiro = false;
    bool licens = false;
    int badgeLine = -1;                                    // line of the badge-table box, -1 none

    bool adding() const { return adding_; }
    InfoRec& info();

    // An amount edit changed to `text`. An invalid text is repaired (the
    // result is in `amount` and returned) and `repaired` set; a valid
    // category fee sets the category's sum (fee x members) and moves the
    // total by the change.
    struct AmountCheck {
        bool repaired = false;
        std::string text;
    };
    AmountCheck AmountChanged(AmountEdit edit, std::string_view text);

    // The giro radio buttons exclude each other.
    void UsePostgiro(bool on);
    void UseBankgiro(bool on);

    // The address editor on one address of the record; the first line of an
    // address for its read-only edit.
    TAdress& Address(ClubAddress which);
    std::string AddressLine(ClubAddress which);
    bool EditAddress(WindowHandle owner, ClubAddress which);
    bool EditAddress(WindowHandle owner, ClubAddress which, const DialogViewShow<AdressDialogModel>& view);

    // The giro text: whether a giro dialog is there, what it gets, what it
    // gives back (the record's giro text cleared, then lines 1..9 of the
    // text, each cut to 30, the last line with one trailing blank unless it
    // has one).
    static bool GiroTextEditable();
    ClubGiroText GiroText();
    void TakeGiroText(std::string_view message);
    bool EditGiroText(WindowHandle owner);

    // OK: the controls into the record, the record written, the member file
    // created (a new club) or opened (none open). False, with the message in
    // `message` and no member file touched, when the record could not be
    // written; the dialog then stays open.
    bool Ok(std::string& message);
    // Cancel: the copy back; with no member file open, the remembered club
    // opened again.
    void Cancel();
    // Whether Ok succeeded.
    bool written() const { return written_; }

private:
    ClubData& club_;
    bool adding_;
    bool written_ = false;
    std::unique_ptr<InfoRec> tmpInfo_;
};

// The club dialog for "&ny" (add) and "&ändra" (change), through the
// installed view of ClubDialogController (or the one given): nothing without
// a club file (the current club number then 0); a ninth club refused with
// "Max antal klubbar uppnått kan ej addera flera!" on the message line; for
// an add the open club closed and a new record begun. The view runs the
// dialog modally, calls Ok on its OK button and ends with Accepted only when
// Ok succeeded; every other end is a Cancel. True when it ended with OK.
bool ShowInfoDialog(ClubData& club, WindowHandle owner, bool add);
using ClubDialogShow = DialogViewShow<ClubDialogController>;
bool ShowInfoDialog(ClubData& club, WindowHandle owner, bool add, const ClubDialogShow& view);
// The same on the installed club data (false when there is none).
bool ShowInfoDialog(WindowHandle owner, bool add, const ClubDialogShow& view);

inline constexpr const char* ClubDialogCaption = "klubb/förening";
