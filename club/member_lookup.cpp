// The member of an entry: by record number when the names match, else by the
// entry's name key when the names match.
#include "club/member_lookup.h"

#include "base/text.h"

bool ClubData::NamesMatch(const MedlRec& medl, const persanmRec& entry) {
    return UpCaseStr(medl.firstname.view()) == UpCaseStr(entry.firstname.view()) &&
           UpCaseStr(medl.lastname.view()) == UpCaseStr(entry.lastname.view());
}

bool ClubData::SearchEntryMember(const persanmRec& entry, std::int32_t& rec) {
    NewMedlRec();
    CurMedl->firstname = entry.firstname.view();
    CurMedl->lastname = entry.lastname.view();
    const IsamKeyStr key = MemberKey();
    rec = 0;
    bool found = false, fileEnd = true;
    FindMember(SearchRtn, key.view(), rec, found, fileEnd);
    return found;
}

bool ClubData::FindEntryMember(const persanmRec& entry, std::int32_t& rec) {
    std::int32_t r = entry.prec;
    bool found = false, fileEnd = true;
    if (r >= 1) FindMember(RcRtn, "", r, found, fileEnd);
    if (found && NamesMatch(*CurMedl, entry)) {
        rec = r;
        return true;
    }
    if (SearchEntryMember(entry, r) && NamesMatch(*CurMedl, entry)) {
        rec = r;
        return true;
    }
    NewMedlRec();
    rec = 0;
    return false;
}
