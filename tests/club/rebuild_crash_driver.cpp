// Rebuild crash driver: opens the club of a data folder as the program does
// at its start (which finishes a rebuild cut off earlier) and, in mode
// "rebuild", runs the index rebuild of club 1. The rebuild's process-crash
// test kills it at random moments.
//
//   club_rebuild_crash_driver open|rebuild DATA-FOLDER
#include <cstdio>
#include <string>

#include "base/messages.h"
#include "club/club_data.h"
#include "club/file_care.h"
#include "storage/file_layer.h"
#include "storage/isam.h"

namespace {
// Killed, not powered off: what was written stays without flushing.
class NoSyncLayer : public PosixFileLayer {
public:
    int Flush(int) override { return 0; }
    int SyncFolder(const std::string&) override { return 0; }
};
} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s open|rebuild DATA-FOLDER\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    NoSyncLayer fast;
    SetFileLayer(&fast);
    LocalClubServices svc;
    svc.dataDir = argv[2];
    svc.rememberedClub = 1;
    svc.startIsam = [] { return InitIsam(0, 64) >= 8; };
    svc.exitIsam = [] { ::ExitIsam(); };
    svc.msgText = [](int n) { return MsgText(n); };
    ClubData club(svc);
    if (!club.StartClubData()) return 3;
    if (mode == "rebuild") {
        PlainFileCareServices care;
        RebuildIndexes(club, care, nullptr);
    }
    // What was said, for a failing round's record.
    for (const auto& s : svc.shown)
        if (s.code >= 200) std::printf("%d %s\n", s.code, s.text.c_str());
    const bool open = club.MedlFileOpen;
    club.EndClubData();
    IsamCloseAtProgramEnd();
    SetFileLayer(nullptr);
    return open ? 0 : 4;
}
