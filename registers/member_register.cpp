/*
 * Connects a general register form to the member data of a club: it formats the list lines and
 * passes searches, changes, additions and deletions on to ClubData. The storage calls report
 * through the shared IsamSuccess flag, which is read directly after each one, before another call
 * can change it.
 */
#include "registers/member_register.h"

#include <algorithm>

#include "base/codepage.h"
#include "base/text.h"
#include "storage/isam.h"
#include "storage/isam_status.h"

namespace {
std::string_view First(std::string_view s, std::size_t n) { return s.substr(0, std::min(s.size(), n)); }
} // namespace

std::string MemberRegLine(const MedlRec& medl) {
    std::string line;
    line.reserve(42);
    // Cuts or fills to a fixed width: "Andersson" in 20 places gets 11 dots.
    auto column = [&line](std::string_view text, std::size_t width, char fill) {
        text = First(text, width);
        line += text;
        line.append(width - text.size(), fill);
    };
    column(medl.lastname.view(), 20, '.');
    line += ' ';
    column(medl.firstname.view(), 12, '.');
    line += ' ';
    line += medl.aktiv.view();
    // The two name columns and their blanks take 34 places, leaving 8 for the class; a longer
    // class would not be cut.
    if (line.size() < 42) line.append(42 - line.size(), ' ');
    return line;
}

std::string MemberRegisterCaption() { return "medlemsregister"; }

TzlMedlRegForm::TzlMedlRegForm(ClubData& c) : club(c) {}

std::string TzlMedlRegForm::FormRegStr() { return MemberRegLine(*club.CurMedl); }

bool TzlMedlRegForm::CheckBeforeAdding() {
    club.NewMedlRec();
    // True means that adding is refused, which happens as soon as the count reaches
    // MemberRegisterLimit.
    const std::int32_t used = UsedRecs(club.MedlFile);
    // A file that cannot be counted takes no new member either.
    return !IsamSuccess || used > MemberRegisterLimit - 1;
}

int TzlMedlRegForm::DoTheDialog(TERegFormDlg& form, bool add, int ix, std::int32_t rec) {
    return form.RunEditDialog(add, ix, rec, makeDialog);
}

void TzlMedlRegForm::FixtSelect(FixtRtnTypes rtn, std::string_view key, std::int32_t& rc, bool& exists,
                                bool& fileEnd) {
    // The key is cut to MaxKeyLen, as in DelRecSelect, so both pass the same key for the same
    // text.
    club.FindMember(rtn, First(key, MaxKeyLen), rc, exists, fileEnd);
}

bool TzlMedlRegForm::PutRecSelect(std::int32_t rec) {
    club.PutMember(rec);
    return IsamSuccess;
}

bool TzlMedlRegForm::AddRecSelect(bool recs, std::int32_t& rec) {
    club.AddMember(recs, rec);
    return IsamSuccess;
}

bool TzlMedlRegForm::DelRecSelect(FixtRtnTypes rtn, std::string_view key, std::int32_t rec, bool recs) {
    club.DeleteMember(rtn, First(key, MaxKeyLen), rec, recs);
    return IsamSuccess;
}

std::string TzlMedlRegForm::MessageLineText() { return club.services.MessageLineText(); }
