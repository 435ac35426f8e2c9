#pragma once
// The member and competition pick lists (see registers/pick.h for the walk a
// command does). Both read through the club data they are made on, so every
// GetPickData leaves the record in CurMedl or CurAnm (and its team record in
// CurLag). Texts are Windows-1252.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "club/club_data.h"
#include "registers/pick.h"
#include "registers/sort_order_dialog.h"

// --- members ---

// The member line without a sort order: last name, a blank, first name;
// with nrforce the member number and a blank first.
std::string MemberPickLine(const MedlRec& medl, bool nrforce);
// The sort key of a member under the sort order: the key pieces of the
// fields that take part, by priority and then field number, a descending
// field's bytes c turned into 255 - c; at most 40 characters. The member's
// index key when no field takes part.
std::string MemberOrderKey(const MedlRec& medl, const SortOrder& order);
// The member line under the sort order: the line pieces of the fields that
// take part, in the same order, each cut and padded to its width and
// followed by a blank (the last name `lastWidth` wide). Without fields:
// last name, a blank, first name. With nrforce and the member number not
// among the fields, the number and a blank first.
std::string MemberOrderLine(const MedlRec& medl, const SortOrder& order, int lastWidth, bool nrforce);

class TMedlPick : public TEPick {
public:
    explicit TMedlPick(ClubData& club) : club_(club) {}
    // emailonly: only members with an e-mail address; sorter: ordered by the
    // club's sort order (sforce: the sort-order dialog first); filter: the
    // club's member filter (fforce: the filter dialog first); nrforce: the
    // member number heads each line.
    void InitM(WindowHandle owner, std::string_view name, bool emailonly, bool multi, bool sorter, bool sforce,
               bool filter, bool fforce, bool nrforce);

    void InitTheListData() override;
    std::string FormPickStr() override;
    void FixtSelect(FixtRtnTypes mode, std::string_view key, std::int32_t& rc, bool& exst, bool& fileEnd) override;

    bool emailonly = false, sorter = false, sforce = false, filter = false, fforce = false, nrforce = false;

private:
    void SortPickByOrder();
    ClubData& club_;
};

// --- competitions ---

// "YYYY-MM-DD" of the club's clock.
std::string PickToday(ClubData& club);
// The full date of a competition: the century of its late-entry date and
// tDatum (letter included). Only "YY-MM-DD..." when eDatum holds no date.
std::string CompetitionFullDate(const AnmRec& anm);
// The date test: skod 4 passes competitions on or before today; otherwise
// with datum only those today or later.
bool CompetitionPassesDate(const AnmRec& anm, bool datum, int skod, std::string_view today);
// The competition line: the full date and a blank padded with full stops to
// 15, a blank, "X " with entries (else two blanks), the organiser.
std::string CompetitionPickLine(const AnmRec& anm, bool hasEntries);
// The sort key of a competition for skod 1..5 (empty for others), its
// leading characters before the first digit dropped.
std::string CompetitionDateKey(const AnmRec& anm, int skod, std::string_view today);

class TAnmPick : public TEPick {
public:
    explicit TAnmPick(ClubData& club) : club_(club) {}
    // datum: only competitions today or later; xonly: only those with
    // entries; skod 0..5: the date order (0 the file's order; 4 also keeps
    // only competitions on or before today).
    void InitA(WindowHandle owner, std::string_view name, bool multi, bool datum, bool xonly, int skod);

    void InitTheListData() override;
    std::string FormPickStr() override;
    void FixtSelect(FixtRtnTypes mode, std::string_view key, std::int32_t& rc, bool& exst, bool& fileEnd) override;

    bool datum = false, xonly = false;
    int skod = 0;

private:
    void SortPickByDates();
    ClubData& club_;
};

// The pick of the command that runs: made, used and freed by that command.
extern std::unique_ptr<TMedlPick> MedlPick;
extern std::unique_ptr<TAnmPick> AnmPick;
