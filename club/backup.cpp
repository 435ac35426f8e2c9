// The backup command and the new club file.
#include <string>

#include "base/codepage.h"
#include "base/config.h"
#include "base/text.h"
#include "club/club_data.h"
#include "club/file_care.h"
#include "storage/file_block.h"
#include "storage/isam.h"

// --- new club file ---

void CreateClubFile(ClubData& club) {
    CreateFileBlock(club.FileSetName(InfoFileBase), static_cast<int>(InfoRecLen), 0, club.InfoKeys);
    club.OpenInfoFile();
}

void BackupDatabase(ClubData& club, FileCareServices& services, void* owner) {
    ClubServices& cs = club.services;
    const std::string lowMemory = cs.MsgText(8) + cs.MsgText(517);
    if (services.AvailVirtualMem() <= 2048) {
        Say(club, 1, lowMemory);
        return;
    }

    // The remembered folder holds the file system's bytes; one that is no
    // UTF-8 (a club file from an older installation) names no folder here.
    std::string start(club.CurInfo->BackupPath.view());
    if (!IsValidUtf8(start)) start.clear();
    std::string folder = services.ChooseFolder(owner, "kopiera till...", start);
    if (folder.empty()) return;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (SameFolder(folder, club.CurrentDataDir)) {
        // Copying a file onto itself would empty it first.
        Say(club, 201, Ansi("Kan ej kopiera till databiblioteket självt! Välj en annan mapp."));
        return;
    }
    club.CurInfo->BackupPath.assign(folder);  // a path too long to keep is not remembered

    cs.OpenCounter(owner, 3, "kopiering");
    const int c = club.CurrentClub();
    const int season = club.CurInfo->anmval;
    const bool seasonOpen = club.SeasonFilesOpen;
    club.CloseDatabaseFiles();
    club.ConfirmFilesClosed();

    bool memoryShort = false;
    BackupCopier copier([&cs](std::string_view t) { cs.SetCounterLinePlain(2, t); }, club.CurrentDataDir, folder);
    if (!cs.MemoryAvailable(32768)) {
        memoryShort = true;
    } else {
        for (const std::string& f : BackupFileList(c, season, seasonOpen))
            if (!copier.CopyDataFile(f)) break;
    }

    // The club is selected again before the outcome is told, so that the
    // reopening's own line does not replace it.
    SelectClubAgain(club, c);
    cs.CloseCounter();

    if (memoryShort) {
        Say(club, 1, lowMemory);
    } else if (copier.failed()) {
        Say(club, 201, cs.MsgText(516) + ZeroPadInt(copier.lastError(), 3));
    } else {
        const std::string text =
            cs.MsgText(512) + " nr." + ZeroPadInt(c, 2) + cs.MsgText(513) + PathForDisplay(folder) + cs.MsgText(515);
        SayPlain(club, 1, text);
    }
}
