/*
 * Turns the member filters kept in a club record into the state of a dialog and back.
 * RunFilterDialog builds the model from the record, lets the view edit it, and stores it only when
 * the view returns true, so a cancelled dialog leaves the record untouched.
 */
#include "registers/filter_dialog.h"

#include "base/codepage.h"
#include "club/club_data.h"
#include "registers/dialog_views.h"

FilterDialogModel::FilterDialogModel(const InfoRec& info) {
    bool anyCategory = false;
    for (int c = 1; c <= MaxFeeCategories; ++c) {
        categoryNames[static_cast<std::size_t>(c - 1)] = info.Category[c].Name.str();
        categoryChecked[static_cast<std::size_t>(c - 1)] = info.Category[c].filter;
        anyCategory = anyCategory || info.Category[c].filter;
    }
    choice = FilterChoice::ClassMembers;
    // Each test overwrites the one before, so their order is the precedence: marked categories
    // with xfilter[2] set and an empty persfilter open on Officials.
    if (anyCategory) choice = FilterChoice::Categories;
    if (info.xfilter[1]) choice = FilterChoice::ClassMembers;
    if (info.xfilter[2]) choice = FilterChoice::Officials;
    if (!info.persfilter.empty()) choice = FilterChoice::BirthYear;
    birthYear = info.persfilter.str();
}

void FilterDialogModel::Store(InfoRec& info) const {
    for (int c = 1; c <= MaxFeeCategories; ++c) info.Category[c].filter = categoryChecked[static_cast<std::size_t>(c - 1)];
    // At most one of the two flags ends up true; Categories and BirthYear clear both.
    info.xfilter[1] = choice == FilterChoice::ClassMembers;
    info.xfilter[2] = choice == FilterChoice::Officials;
    info.persfilter = birthYear;  // cut to the field's 3 characters
}

bool RunFilterDialog(WindowHandle owner, InfoRec& info) {
    FilterDialogModel model(info);
    if (!ShowDialogView(owner, model)) return false;
    model.Store(info);
    return true;
}

bool RunFilterDialog(WindowHandle owner) {
    ClubData* club = InstalledClubData();
    if (!club || !club->CurInfo) return false;
    return RunFilterDialog(owner, *club->CurInfo);
}

std::string BirthYearHint() {
    return Ansi("de två första siffrorna i personnumret att filtrera på, ex >55, <55, =55");
}
