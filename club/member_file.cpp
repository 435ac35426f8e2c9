// The member file MedlNN of the selected club: its key, navigation, adding,
// rewriting and deleting members with the index and the fee counts in step.
#include "club/member_file.h"

#include <cstring>
#include <memory>

#include "base/codepage.h"
#include "base/text.h"
#include "club/convert.h"
#include "club/rules.h"
#include "storage/isam.h"
#include "storage/isam_status.h"

namespace {

std::string Piece(std::string_view text, std::size_t width) {
    return PadRight(text.substr(0, std::min(text.size(), width)), ' ', static_cast<int>(width));
}

// A number of one or two digits; false for anything else.
bool TwoDigitNumber(std::string_view s, int& n) {
    if (s.empty() || s.size() > 2) return false;
    n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    return true;
}

} // namespace

std::string MemberKeyOf(const MedlRec& medl) {
    return Piece(medl.lastname.view(), 18) + Piece(medl.firstname.view(), 5) + Piece(medl.adress.view(), 5) +
           Piece(medl.persnr.view(), 2);
}

IsamKeyStr ClubData::MemberKey() {
    CurMedl->lastname = CapitalizeWords(UpCaseStr(CurMedl->lastname.view()));
    CurMedl->firstname = CapitalizeWords(UpCaseStr(CurMedl->firstname.view()));
    CurMedl->adress = CapitalizeWords(UpCaseStr(CurMedl->adress.view()));
    return IsamKeyStr(MemberKeyOf(*CurMedl));
}

void ClubData::FindMember(FixtRtnTypes mode, std::string_view key, std::int32_t& rec, bool& found, bool& fileEnd) {
    StepToRecord(MedlFile, medlPos_, mode, key, rec, found, fileEnd);
    if (mode == ClearRtn) MedlState[1] = 0;
    if (found) {
        auto read = std::make_unique<MedlRec>();
        GetRec(MedlFile, rec, read.get());
        found = IsamSuccess;
        if (found) {
            *CurMedl = *read;
            MedlRecFromOem(*CurMedl);
            found = CurMedl->DataStatus == 0;
            if (found) {
                MedlState[1] = rec;
                CacheMedlRec(rec);
            }
        }
    }
    fileEnd = !found;
}

void StepToRecord(FileBlockPtr fb, KeyPathPosition& pos, FixtRtnTypes mode, std::string_view key, std::int32_t& rec,
                  bool& found, bool& fileEnd) {
    const std::int32_t last = FileLen(fb) - 1;
    fileEnd = false;
    ClearIsamStatus();
    const std::string_view k = key.substr(0, std::min<std::size_t>(key.size(), MaxKeyLen));
    StepKeyPath(fb, pos, mode, k, rec, fileEnd);
    fileEnd = fileEnd || rec > last;
    found = !fileEnd && IsamSuccess && rec >= 1;
}

void StepKeyPath(FileBlockPtr fb, KeyPathPosition& pos, FixtRtnTypes mode, std::string_view key, std::int32_t& rec,
                 bool& fileEnd) {
    switch (mode) {
        case FindRtn:
            FindKey(fb, 1, rec, key);
            if (IsamSuccess) pos = {rec, IsamKeyStr(key)};
            break;
        case NextRtn: {
            // The position is rebuilt from the last pair returned when the
            // tree changed under it.
            std::int32_t r = pos.ref;
            IsamKeyStr k = pos.key;
            NextKey(fb, 1, r, k);
            if (IsamSuccess) {
                rec = r;
                pos = {r, k};
            } else {
                fileEnd = true;
            }
            break;
        }
        case SearchRtn: {
            IsamKeyStr at(key);
            SearchKey(fb, 1, rec, at);
            if (IsamSuccess) pos = {rec, at};
            break;
        }
        case ClearRtn:
            ClearKey(fb, 1);
            rec = 0;
            pos = KeyPathPosition{};
            break;
        default: break;
    }
}

void ClubData::AddMember(bool add, std::int32_t& rec) {
    // A member taken out for this change is counted back in whatever happens.
    const bool change = !add && changeRec_ != 0 && changeRec_ == rec && changeOld_;
    std::unique_ptr<MedlRec> old = change ? std::move(changeOld_) : nullptr;
    changeRec_ = 0;
    changeOld_.reset();

    if (add) {
        const std::int32_t used = UsedRecs(MedlFile);
        if (!IsamSuccess) {
            rec = 0;
            return;
        }
        if (used >= MaxMembers) {
            IsamSuccess = false;
            rec = 0;
            MedlState[1] = 0;
            Message(1, "Maxantalet [" + BlankPadInt(MaxMembers + 1, 4) + Ansi("] uppnått. Kan ej addera!"));
            return;
        }
    }

    MedlRecToOem(*CurMedl);
    bool stored = false;  // the new version of the member is in its record
    // The counts follow the stored members: an add counts the member once
    // its record is stored, a change counts it back in either way, as the
    // version its record now holds.
    bool ok = true;
    if (add) {
        CurMedl->DataStatus = 0;
        std::int32_t added = 0;
        AddRec(MedlFile, added, CurMedl.get());
        ok = IsamSuccess;
        if (ok) {
            rec = added;
            MedlState[1] = rec;
            CurMedl->iLnr = rec;
            stored = true;
        } else {
            rec = 0;
        }
    } else if (!change || CurMedl->DataStatus != 0 || !SlotIsLive<MedlRec>(MedlFile, rec)) {
        // A rewrite follows the take-out of its old key (DeleteMember without
        // freeing); without one the old key would stay in the index beside
        // the new one, and the counts would count the member twice.
        if (IsamSuccess) IsamSetError(IsamErrPutRecRef);
        ok = false;
    }
    if (ok) {
        CurMedl->SortOrdn = MemberKey();
        PutRec(MedlFile, rec, CurMedl.get());
        ok = IsamSuccess;
        if (ok) stored = true;
    }
    if (ok) {
        AddKey(MedlFile, 1, rec, CurMedl->SortOrdn.view());
        ok = IsamSuccess;
    }
    const IsamStatusSnapshot status = IsamStatusSnapshot::Take();
    MedlRecFromOem(*CurMedl);
    if (ok) {
        AddToFeeCategory(*CurInfo, *CurMedl);
        CacheMedlRec(rec);
    } else if (add && stored) {
        AddToFeeCategory(*CurInfo, *CurMedl);
    } else if (change) {
        // The counts follow what the record now holds.
        AddToFeeCategory(*CurInfo, stored ? *CurMedl : *old);
    }
    status.Restore();
}

void ClubData::PutMember(std::int32_t rec) {
    MedlRecToOem(*CurMedl);
    MedlState[1] = rec;
    CurMedl->SortOrdn = MemberKey();
    if (CurMedl->DataStatus == 0 && SlotIsLive<MedlRec>(MedlFile, rec)) {
        PutRec(MedlFile, rec, CurMedl.get());
    } else if (IsamSuccess) {
        IsamSetError(IsamErrPutRecRef);
    }
    const IsamStatusSnapshot status = IsamStatusSnapshot::Take();
    MedlRecFromOem(*CurMedl);
    if (status.success) CacheMedlRec(rec);
    status.Restore();
}

void ClubData::DeleteMember(FixtRtnTypes mode, std::string_view key, std::int32_t rec, bool freeRecord) {
    changeRec_ = 0;
    changeOld_.reset();
    // A free slot is not taken out: nothing of it is in the index or in the counts.
    const std::unique_ptr<MedlRec> read = ReadRecordToDelete<MedlRec>(MedlFile, mode, key, rec);
    if (!read) return;
    *CurMedl = *read;
    DeleteKey(MedlFile, 1, rec, CurMedl->SortOrdn.view());
    const bool keyOut = IsamSuccess;
    MedlRecFromOem(*CurMedl);
    if (!keyOut) return;
    if (freeRecord) {
        DeleteRec(MedlFile, rec);
        if (!IsamSuccess) return;  // the member is still stored, and still counted
        MedlState[1] = 0;
        Message(1, "Medlemmen \"" + CurMedl->SortOrdn.str() + "\", raderad...");
    }
    RemoveFromFeeCategory(*CurInfo, *CurMedl);
    if (!freeRecord) {
        changeRec_ = rec;
        changeOld_ = std::make_unique<MedlRec>(*CurMedl);
    }
}

void ClubData::DeleteAllMembers(void* owner) {
    const std::int32_t used = UsedRecs(MedlFile);
    if (!IsamSuccess || used <= 0) return;
    if (!Message(101, Ansi("Alla medlemsdata, inkl. anmälda medlemmar, kommer att raderas Ok!"))) return;
    services.OpenCounter(owner, 3, "");
    services.SetCounterLine(2, "Skapar nya medlemsfiler");
    changeRec_ = 0;
    changeOld_.reset();

    CloseFileBlock(MedlFile);
    MedlFile = nullptr;
    MedlFileOpen = false;
    const std::string name = FileSetName("Medl" + ClubDigits());
    CreateFileBlock(name, static_cast<int>(sizeof(MedlRec)), 1, MedlKeys);
    const bool created = IsamSuccess;
    if (!created) {
        const IsamStatusSnapshot keep = IsamStatusSnapshot::Take();
        Message(201, "Medlemsfilen kunde ej skapas! " + services.MsgText(keep.error));
        keep.Restore();
    }
    // Whatever the create did, the club goes on with the member file there is.
    OpenFileBlock(MedlFile, name, static_cast<int>(MedlRecLen));
    MedlFileOpen = IsamSuccess;
    if (!MedlFileOpen) MedlFile = nullptr;

    if (created) {
        // The counts are cleared in the club record in memory, which holds
        // this session's other changes (season statistics) as well.
        for (int c = 0; c <= MaxFeeCategories; ++c) {
            CurInfo->Category[c].Count = 0;
            CurInfo->Category[c].sumavg = 0.0;
        }
        OpenFileBlock(InfoFile, FileSetName(InfoFileBase), static_cast<int>(InfoRecLen));
        if (IsamSuccess) {
            if (!PutInfoChecked(InfoState[1])) {
                const IsamStatusSnapshot keep = IsamStatusSnapshot::Take();
                Message(201, "Klubbposten kunde ej sparas! " + services.MsgText(keep.error));
                keep.Restore();
            }
            const IsamStatusSnapshot keep = IsamStatusSnapshot::Take();
            RefreshInfoCounts();
            CloseFileBlock(InfoFile);
            keep.Restore();
        }
        InfoFile = nullptr;
    }
    if (!MedlFileOpen) {
        // Without a member file the club is closed, as CloseDatabaseFiles would.
        CloseSeasonFiles();
        services.SetRememberedClub(0);
    }
    NewMedlRec();
    services.CloseCounter();
}

bool MemberPassesFilter(const InfoRec& info, const MedlRec& medl, bool apply) {
    if (!apply) return true;
    for (int c = 1; c <= MaxFeeCategories; ++c)
        if (info.Category[c].filter && medl.avgkod.view() == info.Category[c].Name.view()) return true;
    if (info.xfilter[1] && !medl.aktiv.empty()) return true;
    if (info.xfilter[2] && !medl.funkt.empty()) return true;
    if (!info.persfilter.empty()) {
        int y = 0, f = 0;
        const std::string_view p = medl.persnr.view();
        const std::string_view filter = info.persfilter.view();
        const char s = filter[0];
        const bool signed_ = s == '<' || s == '=' || s == '>';
        const std::string_view fpart = filter.substr(signed_ ? 1 : 0, 2);
        if (TwoDigitNumber(p.substr(0, 2), y) && TwoDigitNumber(fpart, f)) {
            if (s == '<') return y < f;
            if (s == '>') return y > f;
            return y == f;
        }
    }
    return false;
}

bool ClubData::MemberPassesFilter(bool apply) const { return ::MemberPassesFilter(*CurInfo, *CurMedl, apply); }

std::string ClassOrderKey(std::string_view klass) {
    std::string c(klass.substr(0, std::min<std::size_t>(klass.size(), 8)));
    if (c.empty()) c = "zzzzzzzz";
    std::string key;
    auto finish = [&]() {
        key += c;
        if (key.size() > 18) key.resize(18);
        return key.substr(0, 8);
    };
    if (c.find("DIR") != std::string::npos) {
        key = "3" + c;
        return finish();
    }
    key = c.find('E') != std::string::npos ? "0" : "1";
    switch (c[0]) {
        case 'H': key += "0"; break;
        case 'D': key += "1"; break;
        case 'N': key += "2"; break;
        default: key += "4"; break;
    }
    auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
    std::size_t p = 0;
    while (p + 1 < c.size() && !isDigit(c[p])) ++p;
    if (!isDigit(c[p])) {
        key = "9" + c;
        return finish();
    }
    std::size_t q = p;
    long long n = 0;
    while (q < c.size() && isDigit(c[q])) n = n * 10 + (c[q++] - '0');
    key += ZeroPadInt(100 - n, 3);
    const char after = q < c.size() ? c[q] : c.back();
    if (static_cast<unsigned char>(after) <= '9') {
        while (key.size() < 6) key += '0';
    } else {
        std::string suffix = c.substr(q);
        if (suffix.rfind("AL", 0) == 0)
            suffix = "AK" + suffix.substr(2);
        else if (suffix.rfind("AK", 0) == 0)
            suffix = "AL" + suffix.substr(2);
        key += suffix;
    }
    return finish();
}
