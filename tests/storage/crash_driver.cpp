// Crash driver: makes the fixed sequence of engine calls on a block, from a
// given call number on, and logs each call's number after it returned. The
// real-process crash test kills it at random moments.
//
//   storage_crash_driver BLOCK LOG FIRST-CALL
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "storage/isam.h"
#include "tests/storage/crash_sequence.h"

// Exits with 2 for wrong arguments, 3 when the engine, block or log can't be set up, 4 for a
// failed call, 5 for an unexpected record number and 6 for a failed log write.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s BLOCK LOG FIRST-CALL\n", argv[0]);
        return 2;
    }
    const std::string block = argv[1];
    const long first = std::atol(argv[3]);
    if (InitIsam(0, 50) < 8) return 3;
    FileBlockPtr fb = nullptr;
    OpenFileBlock(fb, block);
    if (!IsamSuccess) {
        std::fprintf(stderr, "open: %d\n", IsamError);
        return 3;
    }
    crashseq::Model model;
    // The block already holds the calls before FIRST-CALL, so only the model replays them. With
    // FIRST-CALL 8 it has freed record 1 again, and call 8 must then get record 1 for member 3.
    for (long i = 0; i < first; ++i) model.Apply(crashseq::CallAt(i));
    // Appending keeps the numbers that earlier runs logged.
    const int log = ::open(argv[2], O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log < 0) return 3;
    for (long i = first; i < first + 1000000; ++i) {
        const crashseq::Call c = crashseq::CallAt(i);
        switch (c.kind) {
            case crashseq::CallKind::AddRec: {
                const std::int32_t expected = model.Apply(c);
                std::int32_t ref = 0;
                AddRec(fb, ref, crashseq::Rec(c.member).data());
                // A failed AddRec is left to the check after the switch, and its ref is not
                // compared.
                if (IsamSuccess && ref != expected) {
                    std::fprintf(stderr, "call %ld: AddRec gave %d, not %d\n", i, ref, expected);
                    return 5;
                }
                break;
            }
            case crashseq::CallKind::AddKey:
                AddKey(fb, 1, model.RefOf(c.member), crashseq::Key(c.member));
                model.Apply(c);
                break;
            case crashseq::CallKind::DeleteKey:
                DeleteKey(fb, 1, model.RefOf(c.member), crashseq::Key(c.member));
                model.Apply(c);
                break;
            case crashseq::CallKind::DeleteRec:
                DeleteRec(fb, model.RefOf(c.member));
                model.Apply(c);
                break;
        }
        if (!IsamSuccess) {
            std::fprintf(stderr, "call %ld failed: %d\n", i, IsamError);
            return 4;
        }
        // The number is written only after the call succeeded, so a kill leaves at most one
        // completed call unlogged, the one after the last number.
        const std::string line = std::to_string(i) + "\n";
        if (::write(log, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 6;
    }
    IsamCloseAtProgramEnd();
    return 0;
}
