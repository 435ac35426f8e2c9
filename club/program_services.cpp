/*
 * Passes the club data's service calls on to the program's global routines, message line and
 * configuration block. The object keeps no state of its own, and the configuration methods check
 * MainConfig before using it.
 */
#include "club/program_services.h"

#include <cstdlib>

#include "base/config.h"
#include "base/counter.h"
#include "base/end_program.h"
#include "base/messages.h"
#include "base/text.h"
#include "base/window_base.h"
#include "storage/isam.h"

void ProgramClubServices::SetMessageLine(std::string_view text) { MessageLine = text; }
// Returned by value, so RebuildIndexes can hold the text while selecting the club again overwrites
// the line, then set it back.
std::string ProgramClubServices::MessageLineText() const { return MessageLine.str(); }
// The leading :: picks the global routine; without it the method would call itself without end.
bool ProgramClubServices::ShowMessageLine(int code) { return ::ShowMessageLine(code); }
bool ProgramClubServices::ShowMessageLinePlain(int code) { return ::ShowMessageLinePlain(code); }
std::string ProgramClubServices::MsgText(int number) { return ::MsgText(number); }

// The owner may be null, as when FinishInterruptedRebuild opens the counter.
void ProgramClubServices::OpenCounter(void* owner, int size, std::string_view caption) {
    ::OpenCounter(WindowHandle{owner}, size, caption);
}
void ProgramClubServices::SetCounterLine(int line, std::string_view text) { ::SetCounterLine(line, text); }
void ProgramClubServices::SetCounterLinePlain(int line, std::string_view text) { ::SetCounterLinePlain(line, text); }
void ProgramClubServices::CloseCounter() { ::CloseCounter(); }

ClockReading ProgramClubServices::Now() { return ClockNow(); }

std::string ProgramClubServices::StoredDataDir() {
    return MainConfig ? MainConfig->slotDataDir(OwnAppSlot) : std::string();
}

void ProgramClubServices::StoreDataDir(std::string_view dir) {
    if (!MainConfig) return;
    MainConfig->setSlotDataDir(OwnAppSlot, dir);
    MainConfig->setCurrentDataDir(dir);
}

// Without a configuration block the answer is 0, the number DeleteAllMembers also stores when no
// member file could be opened.
int ProgramClubServices::RememberedClub() { return MainConfig ? MainConfig->clubNumber() : 0; }

void ProgramClubServices::SetRememberedClub(int club) {
    if (MainConfig) MainConfig->setClubNumber(club);
}

bool ProgramClubServices::MemoryAvailable(std::int64_t bytes) { return ::MemoryAvailable(bytes); }
std::int64_t ProgramClubServices::AvailPhysMem() { return ::AvailPhysMem(); }
bool ProgramClubServices::StartIsam() { return ::StartIsam(); }
void ProgramClubServices::ExitIsam() { ::ExitIsam(); }
// Declared noreturn, so EndProgram must not come back here.
void ProgramClubServices::Exit(int code) { EndProgram(code); }
