#pragma once
// The club data's services as the program has them: the message routine and
// its message line, the counter stack, the program's clock, this program's
// slot of the configuration, the free-memory checks, the engine's start and
// the program's end (EndProgram).
#include "club/club_services.h"

class ProgramClubServices : public ClubServices {
public:
    void SetMessageLine(std::string_view text) override;
    std::string MessageLineText() const override;
    bool ShowMessageLine(int code) override;
    bool ShowMessageLinePlain(int code) override;
    std::string MsgText(int number) override;

    void OpenCounter(void* owner, int size, std::string_view caption) override;
    void SetCounterLine(int line, std::string_view text) override;
    void SetCounterLinePlain(int line, std::string_view text) override;
    void CloseCounter() override;

    ClockReading Now() override;

    // The data directory of this program's slot; storing it also makes it
    // the configuration's directory in use. Without a configuration block
    // the directory is empty (the current one) and nothing is stored.
    std::string StoredDataDir() override;
    void StoreDataDir(std::string_view dir) override;
    // The configuration's current club number.
    int RememberedClub() override;
    void SetRememberedClub(int club) override;

    bool MemoryAvailable(std::int64_t bytes) override;
    std::int64_t AvailPhysMem() override;
    bool StartIsam() override;
    void ExitIsam() override;
    [[noreturn]] void Exit(int code) override;
};
