/*
 * Connects the generic register to the club's competition file by passing each record operation on
 * to the club object. Storage results come back through the shared IsamSuccess, which is read
 * straight after the call, before another storage call can change it. The register line and the
 * deletion check work on the competition now in the club's buffers, so that record must be loaded
 * first.
 */
#include "registers/competition_register.h"

#include <algorithm>

#include "base/codepage.h"
#include "base/text.h"
#include "club/competition_file.h"
#include "storage/isam.h"
#include "storage/isam_status.h"

namespace {
std::string_view First(std::string_view s, std::size_t n) { return s.substr(0, std::min(s.size(), n)); }
} // namespace

std::string CompetitionRegLine(const ClubData& club) {
    const AnmRec& anm = *club.CurAnm;
    std::string line(anm.tDatum.view());
    line += ' ';
    line += club.HasEntries() ? "X " : "  ";
    // A name of 25 characters is cut to 20 and one of 5 gets 15 full stops, so the column keeps
    // its width.
    line += PadRight(First(anm.Tvl.view(), 20), '.', 20);
    line += ' ';
    line += PadRight(First(anm.Arr.view(), 20), '.', 20);
    return line;
}

std::string CompetitionRegisterCaption() { return Ansi("tävlingsregister"); }

TzlTvlRegForm::TzlTvlRegForm(ClubData& c) : club(c) {}

std::string TzlTvlRegForm::FormRegStr() { return CompetitionRegLine(club); }

bool TzlTvlRegForm::CheckBeforeAdding() {
    // The buffers are reset before the count, so CurAnm and CurLag no longer hold the earlier
    // competition even when the add is refused.
    club.NewAnmRec();
    const std::int32_t used = UsedRecs(club.AnmFile);
    // A file that cannot be counted takes no new competition either.
    return !IsamSuccess || used > CompetitionRegisterLimit - 1;
}

bool TzlTvlRegForm::CheckBeforeDeleting() {
    if (!club.HasEntries()) return true;
    club.services.SetMessageLine(Ansi("Tävlingen har anmälda medlemmar. Raderas"));
    return club.services.ShowMessageLine(101);
}

int TzlTvlRegForm::DoTheDialog(TERegFormDlg& form, bool add, int ix, std::int32_t rec) {
    return form.RunEditDialog(add, ix, rec, makeDialog);
}

void TzlTvlRegForm::FixtSelect(FixtRtnTypes rtn, std::string_view key, std::int32_t& rc, bool& exists,
                               bool& fileEnd) {
    club.FindCompetition(rtn, First(key, MaxKeyLen), rc, exists, fileEnd);
}

bool TzlTvlRegForm::PutRecSelect(std::int32_t rec) {
    club.PutCompetition(rec);
    return IsamSuccess;
}

bool TzlTvlRegForm::AddRecSelect(bool recs, std::int32_t& rec) {
    club.AddCompetition(recs, rec);
    return IsamSuccess;
}

bool TzlTvlRegForm::DelRecSelect(FixtRtnTypes rtn, std::string_view key, std::int32_t rec, bool recs) {
    club.DeleteCompetition(rtn, First(key, MaxKeyLen), rec, recs);
    return IsamSuccess;
}

std::string TzlTvlRegForm::MessageLineText() { return club.services.MessageLineText(); }
