#pragma once
// The error beep sounded before every message about invalid input. The sound
// itself sits behind Beeper: the program installs one that calls
// QApplication::beep() (base/ui/kit.h: InstallKit), tests install a
// CountingBeeper. Without a beeper ErrorBeep is silent.

class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void Beep() = 0;
};

// Installs the beeper (not owned); nullptr removes it.
void SetBeeper(Beeper* beeper);
Beeper* InstalledBeeper();

// The error beep (a short tone) through the installed beeper.
void ErrorBeep();

// A beeper that only counts, for tests.
class CountingBeeper : public Beeper {
public:
    void Beep() override { ++count; }
    int count = 0;
};

// Installs a beeper for the life of a scope and puts the earlier one back.
class ScopedBeeper {
public:
    explicit ScopedBeeper(Beeper* beeper) : previous_(InstalledBeeper()) { SetBeeper(beeper); }
    ~ScopedBeeper() { SetBeeper(previous_); }
    ScopedBeeper(const ScopedBeeper&) = delete;
    ScopedBeeper& operator=(const ScopedBeeper&) = delete;

private:
    Beeper* previous_;
};
