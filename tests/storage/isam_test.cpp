// The engine's start and stop, the checks before every public operation, the
// error classes, the adapter's key cut and the start-up message.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/messages.h"
#include "storage/file_layer_double.h"
#include "storage/isam.h"
#include "tests/support/temp_dir.h"

namespace {

// Show keeps its own copy of the text, as a string_view may not outlive the call, and answers OK
// at once so that no test waits for a user. Entry i of kinds belongs to entry i of texts.
class RecordingBoxes : public MessageBoxes {
public:
    int Show(MessageBoxKind kind, std::string_view text) override {
        kinds.push_back(kind);
        texts.emplace_back(text);
        return MsgButtonOk;
    }
    std::vector<MessageBoxKind> kinds;
    std::vector<std::string> texts;
};

// Paths other than 1 stay zero from the value initialisation. The length is narrowed to one byte,
// so it must be 0 to 255.
KeyPathSpecs OnePath(int keyLen, bool dup) {
    KeyPathSpecs s{};
    s.forPath(1) = {static_cast<std::uint8_t>(keyLen), static_cast<std::uint8_t>(dup ? 1 : 0)};
    return s;
}

// Each test gets a new fixture and so a new, empty file layer double. The hooks the tests set are
// process-wide, so TearDown must put all of them back or the next test would inherit them.
class IsamTest : public ::testing::Test {
protected:
    void SetUp() override { SetFileLayer(&fs); }
    void TearDown() override {
        // This must come before the file layer is reset: blocks still open hold handles of the
        // double, and closing them has to go through the same layer that opened them.
        IsamCloseAtProgramEnd();
        SetIsamPoolCreator(nullptr);
        SetMessageBoxes(nullptr);
        SetFileLayer(nullptr);
    }
    // A failing ASSERT leaves only this helper, not the test that called it. The return value is
    // the number of buffers obtained, here the 20 that were asked for.
    void Start() { ASSERT_EQ(InitIsam(0, 20), 20) << IsamError; }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value, so after a
    // failure the test goes on with whatever pointer the open left. With paths 0 the loop does not
    // run and the block has no index.
    FileBlockPtr MakeOpen(const std::string& name, int paths = 1) {
        KeyPathSpecs specs{};
        for (int i = 1; i <= paths; ++i) specs.forPath(i) = {30, 1};
        CreateFileBlock(name, 40, paths, specs);
        EXPECT_TRUE(IsamSuccess) << IsamError;
        FileBlockPtr fb = nullptr;
        OpenFileBlock(fb, name);
        EXPECT_TRUE(IsamSuccess) << IsamError;
        return fb;
    }
    FileLayerDouble fs;
};

// Every public operation on a given block and key path number.
struct Op {
    const char* name;
    // False for the operations that work from a file name or make their own pointer; the tests of
    // bad blocks skip these.
    bool takesBlock;
    // Set only where the second argument of call reaches the engine; the other lambdas ignore it.
    bool takesPath;
    std::function<void(FileBlockPtr&, int)> call;
};

// The list is meant for calls that are refused: UsedRecs and FileLen are expected to return 0,
// which would not hold for a block with records. CloseFileBlock works on a copy of the pointer, so
// the caller's own is not set to nil.
std::vector<Op> AllOps() {
    // Static, so the lambdas can use it without a capture and after AllOps has returned. Its 64
    // bytes cover the 40-byte records of the test blocks.
    static char buf[64];
    return {
        {"CreateFileBlock", false, false, [](FileBlockPtr&, int) { CreateFileBlock("/d/NEW", 40, 1, OnePath(10, true)); }},
        {"DeleteFileBlock", false, false, [](FileBlockPtr&, int) { DeleteFileBlock("/d/NEW"); }},
        {"OpenFileBlock", false, false, [](FileBlockPtr&, int) { FileBlockPtr p = nullptr; OpenFileBlock(p, "/d/NONE"); }},
        {"CloseFileBlock", true, false, [](FileBlockPtr& fb, int) { FileBlockPtr p = fb; CloseFileBlock(p); }},
        {"AddRec", true, false, [](FileBlockPtr& fb, int) { std::int32_t r = 0; AddRec(fb, r, buf); }},
        {"GetRec", true, false, [](FileBlockPtr& fb, int) { GetRec(fb, 1, buf); }},
        {"PutRec", true, false, [](FileBlockPtr& fb, int) { PutRec(fb, 1, buf); }},
        {"DeleteRec", true, false, [](FileBlockPtr& fb, int) { DeleteRec(fb, 1); }},
        {"UsedRecs", true, false, [](FileBlockPtr& fb, int) { EXPECT_EQ(UsedRecs(fb), 0); }},
        {"FileLen", true, false, [](FileBlockPtr& fb, int) { EXPECT_EQ(FileLen(fb), 0); }},
        {"ClearKey", true, true, [](FileBlockPtr& fb, int n) { ClearKey(fb, n); }},
        {"NextKey", true, true, [](FileBlockPtr& fb, int n) { std::int32_t r = 0; IsamKeyStr k{}; NextKey(fb, n, r, k); }},
        {"FindKey", true, true, [](FileBlockPtr& fb, int n) { std::int32_t r = 0; FindKey(fb, n, r, "A"); }},
        {"SearchKey", true, true, [](FileBlockPtr& fb, int n) { std::int32_t r = 0; IsamKeyStr k("A"); SearchKey(fb, n, r, k); }},
        {"AddKey", true, true, [](FileBlockPtr& fb, int n) { AddKey(fb, n, 1, "A"); }},
        {"DeleteKey", true, true, [](FileBlockPtr& fb, int n) { DeleteKey(fb, n, 1, "A"); }},
    };
}

TEST_F(IsamTest, EveryOperationBeforeTheStartFails10455) {
    // Even with a nil block and key path 0: the start is checked first.
    for (const Op& op : AllOps()) {
        FileBlockPtr fb = nullptr;
        op.call(fb, 0);
        EXPECT_FALSE(IsamSuccess) << op.name;
        EXPECT_EQ(IsamError, 10455) << op.name;
        EXPECT_EQ(IsamErrorClass(), 4) << op.name;
    }
    // Shows that CreateFileBlock was refused before it touched the disk, not after making the data
    // file.
    EXPECT_FALSE(fs.Exists("/d/NEW.DAT"));
    ExitIsam();
    EXPECT_EQ(IsamError, 10455);
}

TEST_F(IsamTest, NilOrClosedBlockFails10445BeforeTheKeyPathCheck) {
    Start();
    FileBlockPtr closed = MakeOpen("/d/T");
    // CloseFileBlock sets the pointer it is given to nil. Closing through a copy leaves the old
    // address in closed, which is the stale pointer the loop below needs.
    FileBlockPtr copy = closed;
    CloseFileBlock(copy);
    ASSERT_TRUE(IsamSuccess);
    EXPECT_EQ(copy, nullptr);
    FileBlockRec neverOpened;  // no identity mark, not in the list
    FileBlockPtr bogus = &neverOpened;
    for (FileBlockPtr bad : {static_cast<FileBlockPtr>(nullptr), closed, bogus}) {
        for (const Op& op : AllOps()) {
            if (!op.takesBlock) continue;
            FileBlockPtr fb = bad;
            // Path 0 is wrong as well, and would give 10164 if the key path were looked at first.
            // Getting 10445 therefore proves the order of the two checks.
            op.call(fb, 0);
            EXPECT_EQ(IsamError, 10445) << op.name;
            EXPECT_FALSE(IsamSuccess) << op.name;
        }
    }
}

TEST_F(IsamTest, KeyPathZeroOrAboveTheCountFails10164AndChangesNothing) {
    Start();
    FileBlockPtr one = MakeOpen("/d/ONE", 1);
    FileBlockPtr three = MakeOpen("/d/THREE", 3);
    std::int32_t ref = 0;
    // The temporary string lives until the end of the whole statement, so the pointer from data()
    // is valid throughout the call.
    AddRec(one, ref, std::string(40, '\0').data());
    AddKey(one, 1, ref, "KEPT");
    ASSERT_TRUE(IsamSuccess);
    const std::string ixBefore = fs.Contents("/d/ONE.IX");
    // The numbers lie just outside each range: 0 and 2 for a block with one path, 0 and 4 for one
    // with three, and a negative one. Testing both blocks shows that the limit comes from the
    // block itself and is not fixed.
    const struct { FileBlockPtr fb; int n; } cases[] = {{one, 0}, {one, 2}, {one, -1}, {three, 0}, {three, 4}};
    for (const auto& c : cases) {
        for (const Op& op : AllOps()) {
            if (!op.takesPath) continue;
            FileBlockPtr fb = c.fb;
            op.call(fb, c.n);
            EXPECT_EQ(IsamError, 10164) << op.name << " path " << c.n;
        }
    }
    EXPECT_EQ(fs.Contents("/d/ONE.IX"), ixBefore);
    // Paths 1 and n pass the check.
    ClearKey(three, 3);
    EXPECT_TRUE(IsamSuccess);
    // The byte comparison above sees only what has reached the file; finding the key again shows
    // that the engine's own view of the index is intact too.
    FindKey(one, 1, ref, "KEPT");
    EXPECT_TRUE(IsamSuccess);
}

TEST_F(IsamTest, InitIsamRefusals) {
    struct Case {
        int mode;
        int buffers;
        int error;
    };
    // Each case breaks one rule only, so the order of the two checks is left open: 7, 0 and -5
    // buffers come with the accepted modes 0 and 2, while modes 1, 3 and 255 come with at least 8
    // buffers.
    for (const Case& c : {Case{0, 7, 10451}, Case{0, 0, 10451}, Case{2, -5, 10451}, Case{1, 20, 10310},
                          Case{3, 20, 10310}, Case{255, 8, 10310}}) {
        EXPECT_EQ(InitIsam(static_cast<std::uint8_t>(c.mode), c.buffers), 0);
        EXPECT_EQ(IsamError, c.error) << c.mode << "/" << c.buffers;
        EXPECT_FALSE(IsamStarted());
    }
    EXPECT_EQ(IsamErrorClassOf(10310), 2);

    // Eight is the smallest number accepted, the neighbour of the refused 7.
    EXPECT_EQ(InitIsam(0, 8), 8);
    EXPECT_TRUE(IsamSuccess);
    // Mode and buffer count are both valid here, so 10450 can only come from the engine being
    // started already.
    EXPECT_EQ(InitIsam(0, 200), 0);
    EXPECT_EQ(IsamError, 10450);
    EXPECT_TRUE(IsamStarted());  // the first start stands
    ExitIsam();
    EXPECT_TRUE(IsamSuccess);
    EXPECT_FALSE(IsamStarted());

    EXPECT_EQ(InitIsam(2, 30), 30);
    EXPECT_EQ(IsamMode(), 2);
    ExitIsam();
    EXPECT_EQ(IsamMode(), 0);
}

TEST_F(IsamTest, FewerThanEightBuffersObtainedFails10000AndLeavesTheEngineStopped) {
    // The creator is given the number wanted and returns the number obtained. Seven is one below
    // the minimum, although the 200 asked for passes the check of the argument.
    SetIsamPoolCreator([](int) { return 7; });
    EXPECT_EQ(InitIsam(2, 200), 0);
    EXPECT_EQ(IsamError, 10000);
    EXPECT_FALSE(IsamStarted());
    EXPECT_EQ(IsamMode(), 0);  // network mode left again
    SetIsamPoolCreator(nullptr);
    EXPECT_EQ(InitIsam(0, 200), 200);
}

// A block with one key path has three files, .DAT, .IX and .DIA, so close calls 1 to 3 belong to A
// and B's begin at 4. The two blocks fail with different OS errors, which shows whose error is
// reported.
TEST_F(IsamTest, ExitIsamClosesEveryBlockAndReportsTheFirstFailingClose) {
    Start();
    FileBlockPtr a = MakeOpen("/d/A");
    FileBlockPtr b = MakeOpen("/d/B");
    ASSERT_EQ(OpenFileBlocks.size(), 2u);
    // Every close of both blocks fails: A's with OS error 31, B's with 19.
    fs.FailCall(FileOp::Close, 1, WinGenFailure, false);
    fs.FailCall(FileOp::Close, 2, WinGenFailure, false);
    fs.FailCall(FileOp::Close, 3, WinGenFailure, false);
    fs.FailCall(FileOp::Close, 4, WinWriteProtect, true);
    ExitIsam();
    EXPECT_FALSE(IsamSuccess);
    EXPECT_EQ(IsamError, 10160);
    EXPECT_EQ(IsamDosError, WinGenFailure);  // the first failing close's
    EXPECT_TRUE(OpenFileBlocks.empty());  // both were closed all the same
    EXPECT_TRUE(IsamStarted());           // the engine stays started
    fs.ClearFailures();
    // A failed close still gives up its handle, so nothing is left open for a later exit to try
    // again.
    EXPECT_EQ(fs.OpenHandles(), 0);
    (void)a;
    (void)b;

    // The list of open blocks is now empty, so no close can fail and this second call stops the
    // engine. A caller that gets 10160 has to call ExitIsam again to stop it.
    ExitIsam();
    EXPECT_TRUE(IsamSuccess);
    EXPECT_FALSE(IsamStarted());
}

// A closes without error and B's first close fails, so the error must be picked up from a later
// block too and must outlast the closes that follow it.
TEST_F(IsamTest, ExitIsamWithASecondFailingCloseOnly) {
    Start();
    MakeOpen("/d/A", 0);
    MakeOpen("/d/B", 0);
    // A block without key paths has two files: A's closes are calls 1-2.
    fs.FailCall(FileOp::Close, 3, WinWriteProtect, false);
    ExitIsam();
    EXPECT_EQ(IsamError, 10160);
    EXPECT_EQ(IsamDosError, WinWriteProtect);
    EXPECT_TRUE(OpenFileBlocks.empty());
    EXPECT_TRUE(IsamStarted());
}

TEST_F(IsamTest, ProgramEndClosesOpenBlocksAndStops) {
    Start();
    MakeOpen("/d/A");
    MakeOpen("/d/B");
    IsamCloseAtProgramEnd();
    EXPECT_TRUE(OpenFileBlocks.empty());
    EXPECT_FALSE(IsamStarted());
    EXPECT_EQ(fs.OpenHandles(), 0);
    // One byte is the resting size of the save file: it is there but holds no pending change.
    EXPECT_EQ(fs.Contents("/d/A.DIA").size(), 1u);
    IsamCloseAtProgramEnd();  // nothing more to do
}

TEST_F(IsamTest, ErrorTableClassesFollowTheRule) {
    int last = -1;
    for (const IsamErrorInfo& e : IsamErrorTable()) {
        EXPECT_GT(e.number, last);
        // Strictly rising numbers also rule out duplicates. Starting at -1 lets the table begin
        // with 0.
        last = e.number;
        EXPECT_EQ(IsamErrorClassOf(e.number), e.errorClass) << e.number;
    }
    EXPECT_EQ(IsamErrorTable().size(), 44u);
    // Numbers outside the table are classed by the rule too.
    const struct { int number, cls; } rule[] = {{10299, 1}, {10201, 1}, {10410, 1}, {10065, 2}, {10110, 2},
                                                {10306, 2}, {10399, 2}, {10005, 3}, {10009, 3}, {10010, 4},
                                                {10300, 4}, {9902, 4}, {-1, 4}, {99999, 4}};
    for (const auto& r : rule) EXPECT_EQ(IsamErrorClassOf(r.number), r.cls) << r.number;
    // IsamErrorClass works from the current status, while IsamErrorClassOf takes a number. 10220
    // gives class 1, and a cleared status gives 0, which means no error.
    IsamSetError(10220);
    EXPECT_EQ(IsamErrorClass(), 1);
    ClearIsamStatus();
    EXPECT_EQ(IsamErrorClass(), 0);
}

TEST_F(IsamTest, AdapterCutsKeysTo30Characters) {
    Start();
    FileBlockPtr fb = MakeOpen("/d/K");
    // 26 letters, 10 digits and 4 more letters make 40 characters; the first 30 end with the digit
    // 3.
    const std::string key40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    AddKey(fb, 1, 7, key40);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    std::int32_t ref = 0;
    IsamKeyStr key{};
    ClearKey(fb, 1);
    NextKey(fb, 1, ref, key);
    ASSERT_TRUE(IsamSuccess);
    EXPECT_EQ(key.view(), key40.substr(0, 30));
    EXPECT_EQ(ref, 7);
    ref = 0;
    // This 44-character key differs from the stored one only after position 30, so it is cut to
    // the same key and found. ref was set to 0 first, so the 7 must come from this call.
    FindKey(fb, 1, ref, key40 + "more");
    EXPECT_TRUE(IsamSuccess);
    EXPECT_EQ(ref, 7);
    DeleteKey(fb, 1, 7, key40);
    EXPECT_TRUE(IsamSuccess) << IsamError;
    ClearKey(fb, 1);
    NextKey(fb, 1, ref, key);
    EXPECT_EQ(IsamError, 10250);
}

// The adapter cuts at 30 whatever the path's own length is. ELEVENCHARS has 11 characters, passes
// the cut whole and is refused by a path of length 10; TENCHARSXX has exactly 10 and fits.
TEST_F(IsamTest, AKeyLongerThanThePathsLengthIsRefusedUncut) {
    Start();
    CreateFileBlock("/d/S", 40, 1, OnePath(10, false));
    FileBlockPtr fb = nullptr;
    OpenFileBlock(fb, "/d/S");
    ASSERT_TRUE(IsamSuccess);
    AddKey(fb, 1, 1, "ELEVENCHARS");
    EXPECT_EQ(IsamError, 10125);
    AddKey(fb, 1, 1, "TENCHARSXX");
    EXPECT_TRUE(IsamSuccess);
}

TEST_F(IsamTest, OperationsThroughTheAdapterOnRealFiles) {
    // Nil takes the double away again so that the engine works on the disk. It has to happen
    // before the block is created, as a block must be opened and closed through one layer.
    SetFileLayer(nullptr);
    testsupport::TempDir dir;
    Start();
    const std::string name = dir.file("Medl01");
    CreateFileBlock(name, 40, 1, OnePath(30, true));
    ASSERT_TRUE(IsamSuccess) << IsamError;
    FileBlockPtr fb = nullptr;
    OpenFileBlock(fb, name);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    std::string rec(40, '\0');
    // Five characters replace five, so the record keeps its length of 40. The name takes bytes 4
    // to 8, and the change to byte 10 further down leaves it whole.
    rec.replace(4, 5, "Nisse");
    std::int32_t ref = 0;
    AddRec(fb, ref, rec.data());
    AddKey(fb, 1, ref, Ansi("NILSSON NISSE Å"));
    EXPECT_EQ(UsedRecs(fb), 1);
    // FileLen is 2 with a single record in use, so it must not be read as the number of records
    // added.
    EXPECT_EQ(FileLen(fb), 2);
    std::string back(40, 'x');
    std::int32_t found = 0;
    FindKey(fb, 1, found, Ansi("NILSSON NISSE Å"));
    GetRec(fb, found, back.data());
    EXPECT_EQ(back, rec);
    rec[10] = 'Z';
    PutRec(fb, found, rec.data());
    GetRec(fb, found, back.data());
    EXPECT_EQ(back, rec);
    // SearchKey takes a partial key and overwrites it with the one it finds, so NILS comes back as
    // the full name. FindKey above was given the whole key.
    IsamKeyStr key("NILS");
    SearchKey(fb, 1, found, key);
    EXPECT_EQ(key.view(), Ansi("NILSSON NISSE Å"));
    DeleteKey(fb, 1, ref, Ansi("NILSSON NISSE Å"));
    DeleteRec(fb, ref);
    EXPECT_TRUE(IsamSuccess);
    EXPECT_EQ(UsedRecs(fb), 0);
    CloseFileBlock(fb);
    EXPECT_EQ(fb, nullptr);
    EXPECT_EQ(testsupport::ReadFileBytes(name + ".DIA").size(), 1u);
    DeleteFileBlock(name);
    EXPECT_TRUE(IsamSuccess);
    EXPECT_FALSE(std::filesystem::exists(name + ".DAT"));
}

TEST_F(IsamTest, StartIsamPicksNetworkModeFromAnyParameterHoldingNet) {
    // The match is for /net in any case and anywhere in a parameter, so abc/nEtdef counts. Without
    // the slash, with a dash or with a space after the slash it does not.
    const struct { std::vector<std::string> params; int mode; } cases[] = {
        {{}, 0},
        {{"/NET"}, 2},
        {{"x", "/net"}, 2},
        {{"abc/nEtdef"}, 2},
        {{"NET", "-net", "/ NET"}, 0},
    };
    RecordingBoxes boxes;
    SetMessageBoxes(&boxes);
    for (const auto& c : cases) {
        EXPECT_TRUE(StartIsam(c.params));
        EXPECT_EQ(IsamMode(), c.mode);
        // Needed between the cases, as a second start of a running engine is refused with 10450.
        ExitIsam();
    }
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(IsamTest, StartIsamFailureShowsTheStatusCutAt160Characters) {
    RecordingBoxes boxes;
    SetMessageBoxes(&boxes);
    // Three buffers are fewer than the eight needed, so InitIsam fails with 10000, the number
    // shown in the box.
    SetIsamPoolCreator([](int) { return 3; });
    EXPECT_FALSE(StartIsam({"/net"}));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.kinds[0], MessageBoxKind::Info);
    // The status part is 53 characters, and the message lines add 46, 44 and 17, which makes 160;
    // the cut falls inside the last word. The count holds only because Ansi turns each Swedish
    // letter into one byte.
    const std::string expected = Ansi(
        "IsamDosError:   0 IsamError: 10000 IsamErrorClass:  4"
        "Ej tillräckligt minne vid initiering av BTREE!"
        "eller, Fel nätverk. Kan endast köras lokalt!"
        "eller, Arbetsstat");
    EXPECT_EQ(expected.size(), 160u);
    EXPECT_EQ(boxes.texts[0], expected);
    EXPECT_EQ(MessageLine.view(), expected);
    EXPECT_EQ(IsamError, 10000);  // the status survives the box
    // The program goes on without the engine.
    FileBlockPtr fb = nullptr;
    OpenFileBlock(fb, "/d/A");
    EXPECT_EQ(IsamError, 10455);
    ClearKey(fb, 1);
    EXPECT_EQ(IsamError, 10455);
    // A small error number still gets at least three places.
    EXPECT_EQ(StartIsamFailureText(5, 7, 1).substr(0, 53),
              "IsamDosError:   5 IsamError:   7 IsamErrorClass:  1Ej");
}

TEST(IsamHandles, ExtendHandlesAsksForMoreAndReportsWhatIsNotGranted) {
    IsamExtendHandles(64);
    EXPECT_TRUE(IsamSuccess);
    rlimit rl{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &rl), 0);
    // At least, not exactly: the limit may have been higher before the call.
    EXPECT_GE(rl.rlim_cur, 64u);
    // In a child: a hard limit of 100 grants 80 but not 200.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The soft limit is 50 and the hard limit 100. Asking for 80 means raising the soft limit
        // within the hard one, while 200 goes beyond it. The child is needed because a lowered
        // hard limit would stay in force for the rest of the test program.
        rlimit low{50, 100};
        // A gtest failure in the child would not reach the parent, so each step has its own exit
        // code from 10 to 13. _exit skips the exit handlers and buffers copied from the parent.
        if (setrlimit(RLIMIT_NOFILE, &low) != 0) _exit(10);
        IsamExtendHandles(80);
        if (!IsamSuccess) _exit(11);
        rlimit now{};
        getrlimit(RLIMIT_NOFILE, &now);
        if (now.rlim_cur < 80) _exit(12);
        IsamExtendHandles(200);
        if (IsamSuccess || IsamError != 10192) _exit(13);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

TEST_F(IsamTest, OpenWithARecordLengthRefusesABlockOfAnotherLength) {
    Start();
    KeyPathSpecs specs{};
    CreateFileBlock("/d/R", 40, 0, specs);
    ASSERT_TRUE(IsamSuccess) << IsamError;

    FileBlockPtr fb = nullptr;
    // The third argument is the record length the caller expects. The engine must open files to
    // learn the real one, so a refusal has to close them again, leave the pointer nil and keep the
    // block out of the list.
    OpenFileBlock(fb, "/d/R", 30);
    EXPECT_FALSE(IsamSuccess);
    EXPECT_EQ(IsamError, 10010);
    EXPECT_EQ(fb, nullptr);
    EXPECT_TRUE(OpenFileBlocks.empty());
    EXPECT_EQ(fs.OpenHandles(), 0);

    // Opening the same block with the right length shows that the refusal left nothing behind that
    // blocks it.
    OpenFileBlock(fb, "/d/R", 40);
    EXPECT_TRUE(IsamSuccess) << IsamError;
    ASSERT_NE(fb, nullptr);
    CloseFileBlock(fb);
}

TEST_F(IsamTest, ARefusedRecordLengthLeavesTheBlocksFilesAsTheyWere) {
    Start();
    KeyPathSpecs specs{};
    CreateFileBlock("/d/R", 40, 0, specs);
    ASSERT_TRUE(IsamSuccess) << IsamError;
    const std::string dat = fs.Contents("/d/R.DAT");
    // A header image of an interrupted change that an open would replay.
    std::string image(2, '\0');
    // 1000 is stored low byte first, as E8 03. The eight numbers further down are copied in the
    // machine's own byte order, so the whole image is 2 + 2 + 32 = 36 bytes.
    image[0] = static_cast<char>(1000 & 0xFF);
    image[1] = static_cast<char>(1000 >> 8);
    image += std::string(2, '\0');
    for (const std::int32_t v : {-1, 0, 7, 40, 0, 0, 0, -2})
        image += std::string(reinterpret_cast<const char*>(&v), 4);
    struct Case {
        const char* what;
        bool saveThere;
        std::string save;
    };
    const Case cases[] = {
        {"no save file: the one the open made goes again", false, ""},
        {"an empty save file", true, std::string(1, '\0')},
        {"an interrupted change: not replayed into a block that is refused", true, std::string(1, '\0') + image},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back for each case, so that a change made in one case cannot hide or cause a failure
        // in the next.
        fs.SetContents("/d/R.DAT", dat);
        if (c.saveThere) {
            fs.SetContents("/d/R.DIA", c.save);
        } else if (fs.Exists("/d/R.DIA")) {
            // Removes a save file left by an earlier case, so this case does not depend on its
            // place in the list.
            ASSERT_EQ(fs.Delete("/d/R.DIA"), 0);
        }
        FileBlockPtr fb = nullptr;
        OpenFileBlock(fb, "/d/R", 30);
        EXPECT_EQ(IsamError, 10010);
        EXPECT_EQ(fb, nullptr);
        EXPECT_TRUE(OpenFileBlocks.empty());
        EXPECT_EQ(fs.OpenHandles(), 0);
        // Contents alone would not tell a missing file from one without bytes, so existence is
        // checked separately.
        EXPECT_EQ(fs.Exists("/d/R.DIA"), c.saveThere);
        EXPECT_EQ(fs.Contents("/d/R.DIA"), c.save);
        // The image holds a header, so a replay before the length check would show up as changed
        // bytes here.
        EXPECT_EQ(fs.Contents("/d/R.DAT"), dat);
    }
}
