/*
 * Keeps the services in memory: showing a message logs the line as it stands at that moment, so
 * the text must be set first, and counter calls become tallies and recorded lines.
 */
#include "club/club_services.h"

void LocalClubServices::SetMessageLine(std::string_view text) {
    // The message line holds at most 160 characters.
    messageLine = std::string(text.substr(0, 160));
}

bool LocalClubServices::ShowMessageLinePlain(int code) {
    const bool answer = ShowMessageLine(code);
    // ShowMessageLine has just appended its entry, so the last one is this message.
    shown.back().plain = true;
    return answer;
}

bool LocalClubServices::ShowMessageLine(int code) {
    shown.push_back({code, messageLine});
    // Integer division picks codes 100 to 199: 101 gives 1 and takes an answer, 201 gives 2 and
    // leaves the script untouched.
    if (code / 100 == 1) {
        ++questionsAsked;
        if (answers.empty()) return true;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    return true;
}

std::string LocalClubServices::MsgText(int number) {
    if (msgText) return msgText(number);
    return "msg " + std::to_string(number);
}

void LocalClubServices::OpenCounter(void*, int, std::string_view) {
    ++countersOpen;
    ++countersOpened;
}

void LocalClubServices::SetCounterLine(int line, std::string_view text) {
    counterLines.emplace_back(line, std::string(text));
}

void LocalClubServices::SetCounterLinePlain(int line, std::string_view text) {
    // Taken before the append, the size is the new line's index.
    plainCounterLines.push_back(counterLines.size());
    SetCounterLine(line, text);
}

void LocalClubServices::CloseCounter() { --countersOpen; }

ClockReading LocalClubServices::Now() { return clock ? clock() : ClockNow(); }

bool LocalClubServices::MemoryAvailable(std::int64_t bytes) { return memoryCheck ? memoryCheck(bytes) : true; }

std::vector<std::string> LocalClubServices::TextsShown(int code) const {
    // Keeps the order shown, repeats included; empty when nothing matches.
    std::vector<std::string> r;
    for (const Shown& s : shown)
        if (code < 0 || s.code == code) r.push_back(s.text);
    return r;
}
