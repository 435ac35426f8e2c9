#pragma once
// What the club data needs from around it: the message routine, the counter
// (progress) service, the clock, the configuration values it remembers, the
// free-memory checks, the engine start and the program exit. The program
// passes its real services; tests and tools pass LocalClubServices, which
// keeps everything in memory and shows no window.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.h"

class ClubServices {
public:
    virtual ~ClubServices() = default;

    // --- messages (Windows-1252 texts) ---
    virtual void SetMessageLine(std::string_view text) = 0;
    virtual std::string MessageLineText() const = 0;
    // Shows the message line under a message code as the message routine
    // does (0..99 message line only, 101 a Yes/No question, 201 an
    // information box). False for No (and for a question that could not be
    // asked), true otherwise.
    virtual bool ShowMessageLine(int code) = 0;
    // As ShowMessageLine, for a line that carries a path (made fit with
    // PathForDisplay): shown without the DOS code-page test. Services that
    // have no such routine show it the ordinary way.
    virtual bool ShowMessageLinePlain(int code) { return ShowMessageLine(code); }
    // The text of a message number (engine error numbers included).
    virtual std::string MsgText(int number) = 0;

    // --- counters; owner nullptr shows no window ---
    virtual void OpenCounter(void* owner, int size, std::string_view caption) = 0;
    virtual void SetCounterLine(int line, std::string_view text) = 0;
    // A counter line that carries a path, without the DOS code-page test.
    virtual void SetCounterLinePlain(int line, std::string_view text) { SetCounterLine(line, text); }
    virtual void CloseCounter() = 0;

    // --- clock ---
    virtual ClockReading Now() = 0;

    // --- configuration (this program's slot) ---
    virtual std::string StoredDataDir() = 0;
    virtual void StoreDataDir(std::string_view dir) = 0;
    virtual int RememberedClub() = 0;
    virtual void SetRememberedClub(int club) = 0;

    // --- memory, engine and exit ---
    virtual bool MemoryAvailable(std::int64_t bytes) = 0;
    virtual std::int64_t AvailPhysMem() = 0;
    // Starts the storage engine (showing its own box on failure).
    virtual bool StartIsam() = 0;
    virtual void ExitIsam() = 0;
    // Ends the program with the exit code. A test's version returns; the
    // caller then stops what it was doing.
    virtual void Exit(int code) = 0;
};

// Services kept in memory: every message shown is logged, questions take
// their answers from a script (Yes when it is empty), counter lines are
// recorded, the configuration values are plain fields, and Exit only records
// its code.
class LocalClubServices : public ClubServices {
public:
    struct Shown {
        int code;
        std::string text;
        bool plain = false;  // shown without the DOS code-page test
    };

    void SetMessageLine(std::string_view text) override;
    std::string MessageLineText() const override { return messageLine; }
    bool ShowMessageLine(int code) override;
    bool ShowMessageLinePlain(int code) override;
    std::string MsgText(int number) override;

    void OpenCounter(void* owner, int size, std::string_view caption) override;
    void SetCounterLine(int line, std::string_view text) override;
    void SetCounterLinePlain(int line, std::string_view text) override;
    void CloseCounter() override;

    ClockReading Now() override;

    std::string StoredDataDir() override { return dataDir; }
    void StoreDataDir(std::string_view dir) override { dataDir = std::string(dir); }
    int RememberedClub() override { return rememberedClub; }
    void SetRememberedClub(int club) override { rememberedClub = club; }

    bool MemoryAvailable(std::int64_t bytes) override;
    std::int64_t AvailPhysMem() override { return physMem; }
    bool StartIsam() override { return startIsam ? startIsam() : true; }
    void ExitIsam() override {
        if (exitIsam) exitIsam();
    }
    void Exit(int code) override { exitCodes.push_back(code); }

    // The state, open to the test.
    std::string messageLine;
    std::vector<Shown> shown;          // every ShowMessageLine, in order
    std::deque<bool> answers;          // answers to questions, first first
    int questionsAsked = 0;
    std::function<std::string(int)> msgText;  // MsgText; default "msg N"

    int countersOpen = 0;              // opened and not closed
    int countersOpened = 0;
    std::vector<std::pair<int, std::string>> counterLines;
    std::vector<std::size_t> plainCounterLines;  // indexes into counterLines of the plain ones

    std::function<ClockReading()> clock;  // default: ClockNow()

    std::string dataDir;
    int rememberedClub = 0;

    // MemoryAvailable's answer; default: always enough.
    std::function<bool(std::int64_t)> memoryCheck;
    std::int64_t physMem = 1 << 30;

    std::function<bool()> startIsam;
    std::function<void()> exitIsam;
    std::vector<int> exitCodes;

    // The texts shown under a code (all codes when code < 0).
    std::vector<std::string> TextsShown(int code = -1) const;
};
