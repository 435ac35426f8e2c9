#pragma once
// The competition register: the generic register (registers/reg_form.h)
// bound to the competition file of the selected season. Its lines are
//   date (tDatum) blank "X " or two blanks, name (20, full stops) blank organiser (20, full stops)
// with "X " for a competition that has entries, so the list is in the order
// of the short dates.
//
// The edit dialog is the competition dialog (registers/competition_dialog.h);
// the window that shows it is made by `makeDialog`, which the Qt side fills
// (registers/ui/competition_register_window.h: ShowCompetitionRegister).
// Without it no dialog opens.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "club/club_data.h"
#include "registers/reg_form.h"

// The register line of the competition in the club's buffers (its entries
// are read from CurAnm and CurLag).
std::string CompetitionRegLine(const ClubData& club);
// The widest line: a date with its letter (9), 1 + 2 + 20 + 1 + 20.
constexpr int CompetitionRegLineChars = 53;

// The register refuses a new competition when the season's file already
// holds more than this less one.
constexpr int CompetitionRegisterLimit = MaxCompetitions;

class TzlTvlRegForm : public RegBinding {
public:
    explicit TzlTvlRegForm(ClubData& club);

    ClubData& club;
    // Makes the competition dialog of an add (true) or a change on CurAnm.
    std::function<std::unique_ptr<RegEditDialog>(bool add)> makeDialog;

    std::string FormRegStr() override;
    // CurAnm and CurLag become a new competition; true (full) when the
    // season holds 199 competitions or its file cannot be counted.
    bool CheckBeforeAdding() override;
    // A competition with entries is deleted only after a Yes (a question
    // that could not be shown counts as No).
    bool CheckBeforeDeleting() override;
    int DoTheDialog(TERegFormDlg& form, bool add, int ix, std::int32_t rec) override;
    void FixtSelect(FixtRtnTypes rtn, std::string_view key, std::int32_t& rc, bool& exists, bool& fileEnd) override;
    bool PutRecSelect(std::int32_t rec) override;
    bool AddRecSelect(bool recs, std::int32_t& rec) override;
    bool DelRecSelect(FixtRtnTypes rtn, std::string_view key, std::int32_t rec, bool recs) override;
    std::string MessageLineText() override;
};

// The register's caption (Windows-1252).
std::string CompetitionRegisterCaption();
