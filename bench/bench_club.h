#pragma once
// The club services of a benchmark: its own data folder, the numbered
// messages, the engine started and ended as the program does, a fixed clock.
#include <string>

#include "base/clock.h"
#include "base/messages.h"
#include "club/club_services.h"
#include "storage/isam.h"

inline LocalClubServices BenchClubServices(std::string dataDir, ClockReading now) {
    LocalClubServices svc;
    svc.dataDir = std::move(dataDir);
    svc.msgText = [](int n) { return MsgText(n); };
    svc.startIsam = [] { return InitIsam(0, 200) >= 8; };
    svc.exitIsam = [] { ::ExitIsam(); };
    svc.clock = [now] { return now; };
    return svc;
}
