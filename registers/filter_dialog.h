#pragma once
// The member filter dialog ("filter "): which fee categories, members with a
// class, officials and a birth year the member lists pass. The model holds
// the dialog's state; the Qt view (registers/ui/filter_dialog_view.h) shows
// it. Texts are Windows-1252.
#include <array>
#include <string>

#include "base/window_base.h"
#include "club/records.h"

// The items of the radio group, in their order.
enum class FilterChoice : int {
    Categories = 0,   // "kategorier"
    ClassMembers = 1, // "aktiva medlemmar"
    Officials = 2,    // "funktionärer"
    BirthYear = 3,    // "personnummer"
};

class FilterDialogModel {
public:
    // The dialog as it opens on the club record: the category names and
    // their marks, the birth-year text, and the radio item chosen by the
    // stored filters (a later one overriding an earlier one: categories,
    // class members, officials, birth year; class members when none is set).
    explicit FilterDialogModel(const InfoRec& info);

    // OK: the category marks, the two flags from the radio item and the
    // birth-year text (cut to 3 characters) into the club record.
    void Store(InfoRec& info) const;

    std::array<std::string, MaxFeeCategories> categoryNames;  // captions of the five boxes
    std::array<bool, MaxFeeCategories> categoryChecked{};
    FilterChoice choice = FilterChoice::ClassMembers;
    std::string birthYear;  // "55", "=55", "<55" or ">55"
};

// Runs the filter dialog on the club record through the installed view
// (registers/dialog_views.h); true when it ended with OK, the filters then
// stored in `info`. Cancel stores nothing.
bool RunFilterDialog(WindowHandle owner, InfoRec& info);
// The same on the current club record of the installed club data.
bool RunFilterDialog(WindowHandle owner);

// Texts of the dialog.
inline constexpr const char* FilterDialogCaption = "filter ";
std::string BirthYearHint();  // the hint of the birth-year edit
