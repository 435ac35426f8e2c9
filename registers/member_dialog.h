#pragma once
// The member dialog's logic: the edits of one member record, the key rebuilt
// from the names, the checks on OK and the right-click menus. It edits
// CurMedl of the club in place and keeps a copy to put back on Cancel. The
// Qt dialog (registers/ui/member_dialog_view.h) mirrors the edit texts here
// and shows the status text and the focus that a failed check leaves.
//
// Texts are Windows-1252.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "club/club_data.h"

enum class MedlField : int {
    Softnr,
    Sortordn,
    Firstname,
    Lastname,
    Personnr,
    Adress,
    Postnummer,
    AdrOrt,
    Tfn,
    Mail,
    Funkt,
    Kod,
    Avgkod,
    Aktiv,
    SportIdNr,
    Emitnr,
    Ranking,
    RankingPoints,
};
constexpr int MedlFieldCount = 18;

struct MedlFieldSpec {
    const char* name;   // the edit's object name
    const char* label;  // UTF-8
    const char* hint;   // UTF-8
    int maxLength;      // the record field's width
    bool menu;          // a right-click menu of recent values
    bool upperCase;     // typed text becomes upper case
};
const MedlFieldSpec& SpecOf(MedlField f);

// A whole number with an optional sign that a 32-bit number holds, blanks
// around it allowed; false for anything else.
bool ParseWholeNumber(std::string_view text, std::int32_t& value);
// A decimal number with "." as the point, in hundredths rounded to the
// nearest (halves to the even neighbour); false for anything else and for
// hundredths beyond a 32-bit number.
bool ParseHundredths(std::string_view text, std::int32_t& hundredths);

class TmedlDlg {
public:
    // Copies CurMedl and fills the edits from it.
    TmedlDlg(ClubData& club, bool add);

    ClubData& club;
    const bool adding;
    MedlRec tmpMedl;  // CurMedl as it was when the dialog opened

    const std::string& Text(MedlField f) const { return text_[Index(f)]; }
    // What the edit holds after typing: cut to the field, upper case where
    // the edit makes it so.
    void SetText(MedlField f, std::string_view ansi);

    // The edits from CurMedl.
    void ShowMemberFields();
    // Names, address and personal number into CurMedl, capitalised, and the
    // key built from them into SortOrdn and its edit. Runs when one of those
    // edits loses the focus.
    void RebuildMemberKey();
    static bool RebuildsKey(MedlField f);
    // OK: true when the member was accepted and stored into CurMedl (the
    // dialog closes); otherwise StatusText and Focus tell why.
    bool Ok();
    // Cancel: CurMedl as it was.
    void Cancel();
    // The number edits and the rest into CurMedl; false after an invalid
    // number (the later invalid field wins the message and the focus).
    bool StoreMemberFields();

    // The right-click menu of an edit: its own text first, then the same
    // field of the five recent members (the fee categories' names for the
    // fee code), empty values left out. Empty for edits without a menu.
    std::vector<std::string> PopupItems(MedlField f) const;

    const std::string& StatusText() const { return status_; }
    // The edit a failed check moved the focus to; -1 when none.
    int Focus() const { return focus_; }
    int modalResult = 0;

private:
    static std::size_t Index(MedlField f) { return static_cast<std::size_t>(f); }
    void Fail(MedlField f, std::string_view message);
    // A number edit into its field; false after a refusal.
    bool StoreWhole(MedlField f, RecInt32& field, std::string_view message);

    std::array<std::string, MedlFieldCount> text_;
    std::string status_;
    int focus_ = -1;
};
