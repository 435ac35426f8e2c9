#pragma once
// The member register: the generic register (registers/reg_form.h) bound to
// the member file of the selected club. Its lines are
//   last name (20, full stops) blank first name (12, full stops) blank class (8)
// so the list is in last-name order, then first-name order.
//
// The edit dialog is the member dialog (registers/member_dialog.h); the
// window that shows it is made by `makeDialog`, which the Qt side fills
// (registers/ui/member_register_window.h: ShowMemberRegister). Without it
// no dialog opens.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "club/club_data.h"
#include "registers/reg_form.h"

// The register line of a member (42 characters).
std::string MemberRegLine(const MedlRec& medl);

// The most members the register adds: it refuses when the file already
// holds more than this less one.
constexpr int MemberRegisterLimit = MaxMembers;

class TzlMedlRegForm : public RegBinding {
public:
    explicit TzlMedlRegForm(ClubData& club);

    ClubData& club;
    // Makes the member dialog of an add (true) or a change on CurMedl.
    std::function<std::unique_ptr<RegEditDialog>(bool add)> makeDialog;

    std::string FormRegStr() override;
    // CurMedl becomes a new member; true (full) when the member file holds
    // 1599 members or cannot be counted.
    bool CheckBeforeAdding() override;
    bool CheckBeforeDeleting() override { return true; }
    int DoTheDialog(TERegFormDlg& form, bool add, int ix, std::int32_t rec) override;
    void FixtSelect(FixtRtnTypes rtn, std::string_view key, std::int32_t& rc, bool& exists, bool& fileEnd) override;
    bool PutRecSelect(std::int32_t rec) override;
    bool AddRecSelect(bool recs, std::int32_t& rec) override;
    bool DelRecSelect(FixtRtnTypes rtn, std::string_view key, std::int32_t rec, bool recs) override;
    std::string MessageLineText() override;
};

// The register's caption.
std::string MemberRegisterCaption();
