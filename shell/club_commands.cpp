// The club and season commands of the main window on the club data.
#include "shell/club_commands.h"

#include "base/beep.h"
#include "base/codepage.h"
#include "club/file_care.h"
#include "exchange/exchange_export.h"
#include "exchange/badge_export.h"
#include "exchange/exchange_import.h"
#include "exchange/results_export.h"
#include "exchange/sql_export.h"

void SelectDatabase(ClubData& club, int n) {
    club.CloseDatabaseFiles();
    club.services.SetRememberedClub(n);
    club.ReopenLastDatabase();
}

void DeleteDatabase(ClubData& club, int n) {
    if (n >= 1 && n <= club.InfoFileLen - 1) {
        const int c = club.CurrentClub();
        club.CloseDatabaseFiles();
        club.RemoveDatabase(n, true);
        // The club selected before is selected again when it is still there:
        // another club's, or its own deletion answered with No.
        club.InfoState[1] = 0;
        if (c != 0) {
            std::int32_t r = c;
            bool found = false, fileEnd = true;
            club.ReadInfoRec(RcRtn, "", r, found, fileEnd);
            if (found) {
                club.InfoState[1] = c;
                club.OpenMemberFile();
            } else {
                club.InfoState[1] = 0;
            }
        }
    }
    club.services.SetRememberedClub(club.CurrentClub());
}

bool SelectSeason(ClubData& club, int n) {
    if (n == club.CurInfo->anmval) return false;
    club.CloseSeasonFiles();
    club.CurInfo->anmval = static_cast<std::int16_t>(n);
    club.OpenSeasonFiles(true);
    return true;
}

std::string MaxClubsText() { return Ansi("Max antal föreningar uppnått!"); }

InputInfoStep StartInputInfo(ClubData& club, bool add, const std::function<void(std::string_view)>& pushHistory) {
    if (!club.InfoFilePresent) {
        club.InfoState[1] = 0;
        return InputInfoStep::Nothing;
    }
    if (add && club.InfoUsedRecs >= MaxClubs) {
        if (pushHistory) pushHistory(MaxClubsText());
        ErrorBeep();
        return InputInfoStep::MaxReached;
    }
    return InputInfoStep::OpenDialog;
}

bool CreateNewClubFile(ClubData& club) {
    // A club file that is there but did not open (damaged, another record
    // length) would be replaced just the same: that is asked about as well.
    const bool dataAtStake =
        (club.InfoFilePresent && club.InfoUsedRecs > 0) ||
        (!club.InfoFilePresent && club.RecordFilePresent(InfoFileBase));
    if (dataAtStake) {
        club.services.SetMessageLine(club.services.MsgText(504));
        // A question that could not be shown counts as No.
        if (!club.services.ShowMessageLine(101)) return false;
    }
    club.CloseDatabaseFiles();
    club.ConfirmFilesClosed();
    CreateClubFile(club);
    return club.InfoFilePresent;
}

void LeaveDataDir(ClubData& club) {
    club.CloseDatabaseFiles();
    club.ConfirmFilesClosed();
}

void EnterDataDir(ClubData& club, const std::string& dir) {
    // The chooser cancelled, or the same folder chosen again: nothing has
    // changed for the user, so the club they had open comes back.
    const bool same = dir == club.CurrentDataDir;
    club.CurrentDataDir = dir;
    club.OpenInfoFile();
    if (same) club.ReopenLastDatabase();
}

bool RunClubCommand(ClubData& club, const CommandRow& row, FileCareServices& care, void* owner) {
    switch (row.op) {
        case MainOp::SelectDatabase: SelectDatabase(club, row.arg); return true;
        case MainOp::DeleteDatabase: DeleteDatabase(club, row.arg); return true;
        case MainOp::SelectSeason: SelectSeason(club, row.arg); return true;
        case MainOp::DeleteAllMembers: club.DeleteAllMembers(owner); return true;
        case MainOp::BackupDatabase: BackupDatabase(club, care, owner); return true;
        case MainOp::RebuildIndexes: RebuildIndexes(club, care, owner); return true;
        case MainOp::CreateNewClubFile: CreateNewClubFile(club); return true;
        case MainOp::ExportBas: ExportBas(club, WindowHandle{owner}); return true;
        case MainOp::ExportPersoner: ExportPersoner(club, WindowHandle{owner}); return true;
        case MainOp::ExportTavlingar: ExportTavlingar(club, WindowHandle{owner}); return true;
        case MainOp::StartImport: StartImport(club, WindowHandle{owner}); return true;
        case MainOp::SqlExport: SqlExport(club, WindowHandle{owner}, static_cast<char>(row.arg)); return true;
        case MainOp::ExportBadgesVentura: ExportBadgesVentura(club, WindowHandle{owner}); return true;
        case MainOp::ExportResultsVentura: ExportResultsVentura(club, WindowHandle{owner}); return true;
        case MainOp::ExportResultsHtml: ExportResultsHtml(club, WindowHandle{owner}); return true;
        default: return false;
    }
}
