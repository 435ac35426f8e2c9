// Power cuts as a disk really gives them: a mixed workload of a few thousand
// records on two key paths (one with duplicates) is cut at every flush and
// folder sync of chosen changes, and each cut is sampled many times over
// (unflushed writes kept, lost or torn at sectors, sizes ahead of the data;
// see FileLayerDouble::PowerCut). Every repaired state must hold the data
// exactly as before or as after the change, and must stay sound under more
// changes (adds that split, deletes that merge), a close and an open.
//
// KLUBB_CRASH_DEPTH=N (N >= 1) cuts the first 10 * N changes of each kind,
// 8 * N samples per cut; the default cuts the first change of each kind, 16
// samples (3 in the sanitizer build). KLUBB_CRASH_SAMPLES=N sets the samples
// per cut; KLUBB_CRASH_SEED=S builds another workload. A failing state is
// named by its change, flush and seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "storage/btree_pool.h"
#include "storage/file_layer_double.h"
#include "storage/isam.h"
#include "tests/storage/isam_crash_support.h"

namespace {

using crashsupport::BlockState;
using Image = std::map<std::string, std::string>;

const std::string Block = "/p/W";
const std::string SaveName = "/p/W.DIA";
constexpr int RecLen = 120;  // records straddle 512-byte sectors
constexpr int NameLen = 8;   // path 1, no duplicates
constexpr int GroupLen = 5;  // path 2, duplicates

std::string NameKey(int m) {
    char b[16];
    std::snprintf(b, sizeof b, "%08X", static_cast<unsigned>(static_cast<std::uint32_t>(m) * 2654435761u));
    return b;
}

std::string GroupKey(int m) {
    char b[16];
    std::snprintf(b, sizeof b, "G%03d", (m * 7) % 211);
    return b;
}

std::string Rec(int m) {
    std::string r(RecLen, '\0');
    const std::string t = "member " + std::to_string(m);
    r.replace(4, t.size(), t);
    for (int i = 30; i < RecLen; ++i) r[static_cast<std::size_t>(i)] = static_cast<char>('a' + (m + i) % 26);
    return r;
}

std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr int DefaultSamples = 3;  // the sanitizer build runs this several times slower
#else
constexpr int DefaultSamples = 16;
#endif

int Depth() {
    const char* v = std::getenv("KLUBB_CRASH_DEPTH");
    return v ? std::atoi(v) : 0;
}

enum class Call { AddRec, AddKey, DeleteKey, DeleteRec };

struct Step {
    Call call;
    int path;    // key calls: 1 or 2
    int member;
    std::int32_t ref;  // the member's record (AddRec: the one it is given)
};

std::string KeyOf(const Step& s) { return s.path == 1 ? NameKey(s.member) : GroupKey(s.member); }

// Runs the step; true when the engine reports success.
bool Apply(FileBlockPtr fb, const Step& s) {
    switch (s.call) {
        case Call::AddRec: {
            std::int32_t ref = 0;
            AddRec(fb, ref, Rec(s.member).data());
            return IsamSuccess && ref == s.ref;
        }
        case Call::AddKey: AddKey(fb, s.path, s.ref, KeyOf(s)); break;
        case Call::DeleteKey: DeleteKey(fb, s.path, s.ref, KeyOf(s)); break;
        case Call::DeleteRec: DeleteRec(fb, s.ref); break;
    }
    return IsamSuccess;
}

// The levels of key path p and its root's item count, read from the file.
struct Root {
    int levels = 0;
    int items = 0;
};
Root RootOf(FileBlockPtr fb, int p) {
    const KeyPathDesc& d = fb->keyPaths[static_cast<std::size_t>(p)];
    Root r;
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(d.pageSize));
    for (std::int32_t page = d.root; page != 0 && r.levels < 10; ++r.levels) {
        IsamReadAt(fb->ixFile, PagePos(*fb, p, page), buf.size(), buf.data());
        if (!IsamSuccess) break;
        IndexPageView v(buf.data(), d.keyLength);
        if (r.levels == 0) r.items = v.count();
        page = v.child(0);
    }
    ClearIsamStatus();
    return r;
}

struct Tally {
    int subjects = 0;
    long states = 0;
    long failed = 0;
};

class PowerCutTest : public ::testing::Test {
protected:
    void TearDown() override {
        IsamCloseAtProgramEnd();
        SetFileLayer(nullptr);
    }

    void Fresh(const Image& img) {
        fs_ = std::make_unique<FileLayerDouble>();
        SetFileLayer(fs_.get());
        for (const auto& [n, bytes] : img) fs_->SetContents(n, bytes);
    }

    Image Snapshot() const {
        Image img;
        for (const std::string& n : fs_->Names()) img[n] = fs_->Contents(n);
        return img;
    }

    static FileBlockPtr Open() {
        FileBlockPtr fb = nullptr;
        OpenFileBlock(fb, Block);
        return IsamSuccess ? fb : nullptr;
    }

    // The state as the files hold it, faults noted.
    static BlockState Read(FileBlockPtr fb, std::vector<std::string>& faults) {
        for (std::string& f : crashsupport::ValidateBlock(fb)) faults.push_back(std::move(f));
        return crashsupport::ReadState(fb, faults);
    }

    // Adds keys past every other one on path p until it has taken a page from
    // the end of the file, then deletes them again (merging the pages it
    // split), so the block ends as it began.
    static void MoreChanges(FileBlockPtr fb, int p, std::vector<std::string>& faults) {
        const std::int32_t allocated = fb->keyPaths[static_cast<std::size_t>(p)].allocated;
        std::vector<std::string> added;
        for (int i = 0; i < 400 && fb->keyPaths[static_cast<std::size_t>(p)].allocated == allocated; ++i) {
            char b[16];
            std::snprintf(b, sizeof b, p == 1 ? "~~%06d" : "~%04d", i);
            AddKey(fb, p, 5000000 + i, b);
            if (!IsamSuccess) {
                faults.push_back("later AddKey on path " + std::to_string(p) + ": " + std::to_string(IsamError));
                return;
            }
            added.push_back(b);
        }
        for (std::size_t i = added.size(); i-- > 0;) {
            DeleteKey(fb, p, 5000000 + static_cast<std::int32_t>(i), added[i]);
            if (!IsamSuccess) {
                faults.push_back("later DeleteKey on path " + std::to_string(p) + ": " +
                                 std::to_string(IsamError));
                return;
            }
        }
    }

    // Cuts the power at every flush and folder sync of the step, `samples`
    // times each, and tallies the states under `kind`.
    void CutEverywhere(const std::string& kind, const Step& step, const Image& img, int barriers, int samples,
                       const BlockState& before, const BlockState& after, std::uint64_t seedBase) {
        Tally& t = tally_[kind];
        ++t.subjects;
        for (int b = 1; b <= barriers; ++b) {
            for (int k = 0; k < samples; ++k) {
                const std::uint64_t seed = Mix(seedBase ^ (static_cast<std::uint64_t>(b) << 40) ^
                                               static_cast<std::uint64_t>(k));
                std::vector<std::string> faults;
                Fresh(img);
                FileBlockPtr fb = Open();
                if (!fb) {
                    ADD_FAILURE() << "the image does not open";
                    return;
                }
                fs_->ResetCounts();
                fs_->StopAtBarrier(b);
                Apply(fb, step);
                fs_->PowerCut(seed);
                CloseFileBlock(fb);  // what the process held is gone (the closes fail)
                Check(before, after, step.path == 0 ? 1 : step.path, faults);
                ++t.states;
                if (!faults.empty()) {
                    ++t.failed;
                    if (reported_++ < 12) {
                        std::string all;
                        for (const std::string& f : faults) all += "\n    " + f;
                        ADD_FAILURE() << kind << ", cut at flush " << b << " of " << barriers << ", seed " << seed
                                      << ":" << all;
                    }
                }
            }
        }
    }

    // The repaired block holds before or after, and stays sound under more
    // changes on `path` (the path the cut change worked on), a close and an open.
    void Check(const BlockState& before, const BlockState& after, int path, std::vector<std::string>& faults) {
        FileBlockPtr fb = Open();
        if (!fb) {
            faults.push_back("open failed: " + std::to_string(IsamError));
            return;
        }
        if (fs_->Contents(SaveName).size() != 1) faults.push_back("save file not reset");
        const BlockState s = Read(fb, faults);
        if (s != before && s != after) faults.push_back("state is neither before nor after");
        if (!faults.empty()) {
            CloseFileBlock(fb);
            return;
        }
        MoreChanges(fb, path, faults);
        CloseFileBlock(fb);
        fb = Open();
        if (!fb) {
            faults.push_back("open after more changes failed: " + std::to_string(IsamError));
            return;
        }
        if (Read(fb, faults) != s) faults.push_back("more changes and a reopen changed the data");
        CloseFileBlock(fb);
    }

    std::string Kind(const Step& s, const KeyPathDesc& b, const KeyPathDesc& a, int writes, int saveFlushes) const {
        std::string k;
        switch (s.call) {
            case Call::AddRec: k = b.firstFree == -1 ? "AddRec new" : "AddRec from the free chain"; break;
            case Call::DeleteRec: k = "DeleteRec"; break;
            case Call::AddKey: {
                const int taken = (a.allocated - b.allocated) + (b.freeCount - a.freeCount);
                k = taken == 0 ? (writes <= 3 ? "AddKey plain" : "AddKey spill")
                               : (taken == 1 ? "AddKey split" : "AddKey cascading split");
                if (a.freeCount < b.freeCount) k += " from the free chain";
                break;
            }
            case Call::DeleteKey:
                k = a.root != b.root && a.root != 0 ? "DeleteKey root collapse"
                    : a.freeCount > b.freeCount     ? "DeleteKey merge"
                    : writes > 3                    ? "DeleteKey borrow or inner"
                                                    : "DeleteKey plain";
                break;
        }
        if (s.call == Call::AddKey || s.call == Call::DeleteKey) k += " path " + std::to_string(s.path);
        if (saveFlushes > 2) k += ", page written out mid-change";
        return k;
    }

    void RunWorkload(int poolSize, std::uint64_t seed);

    std::unique_ptr<FileLayerDouble> fs_;
    std::map<std::string, Tally> tally_;
    int reported_ = 0;
};

void PowerCutTest::RunWorkload(int poolSize, std::uint64_t seed) {
    ASSERT_GE(InitIsam(0, std::max(poolSize, 8)), 8);
    // The engine asks for at least 8 buffers, and no change of these trees
    // uses more than 8 pages; a smaller pool makes a change write one of its
    // own pages out before its end.
    if (poolSize < 8) {
        ASSERT_EQ(PagePoolCreate(poolSize), poolSize);
    }
    const int depth = Depth();
    const char* asked = std::getenv("KLUBB_CRASH_SAMPLES");
    const int samples = asked ? std::max(1, std::atoi(asked)) : depth > 0 ? 8 * depth : DefaultSamples;
    const int changesPerKind = depth > 0 ? 10 * depth : 1;
    if (const char* other = std::getenv("KLUBB_CRASH_SEED")) seed = Mix(seed ^ std::strtoull(other, nullptr, 10));
    std::mt19937_64 rng(seed);

    Fresh({});
    KeyPathSpecs specs{};
    specs.forPath(1) = {NameLen, 0};
    specs.forPath(2) = {GroupLen, 1};
    CreateFileBlock(Block, RecLen, 2, specs);
    ASSERT_TRUE(IsamSuccess);
    FileBlockPtr fb = Open();
    ASSERT_TRUE(fb);

    std::map<int, std::int32_t> live;  // member: record
    int nextMember = 1;
    auto addMember = [&](std::vector<Step>& out) {
        const int m = nextMember++;
        const KeyPathDesc& h = fb->keyPaths[0];
        std::int32_t ref = h.firstFree != -1 ? h.firstFree : h.allocated + 1;
        out.push_back({Call::AddRec, 0, m, ref});
        out.push_back({Call::AddKey, 1, m, ref});
        out.push_back({Call::AddKey, 2, m, ref});
        live[m] = ref;
    };
    auto deleteMember = [&](std::vector<Step>& out, int m) {
        const std::int32_t ref = live.at(m);
        out.push_back({Call::DeleteKey, 1, m, ref});
        out.push_back({Call::DeleteKey, 2, m, ref});
        out.push_back({Call::DeleteRec, 0, m, ref});
        live.erase(m);
    };
    auto randomMember = [&]() {
        auto it = live.begin();
        std::advance(it, static_cast<long>(rng() % live.size()));
        return it->first;
    };
    auto run = [&](const std::vector<Step>& steps) {
        for (const Step& s : steps) ASSERT_TRUE(Apply(fb, s)) << "step of member " << s.member << ": " << IsamError;
    };

    // The base: members added (and now and then one deleted) until path 1's
    // root is nearly full, so the workload splits it.
    for (;;) {
        std::vector<Step> steps;
        addMember(steps);
        if (rng() % 8 == 0) deleteMember(steps, randomMember());
        run(steps);
        if (HasFatalFailure()) return;
        const Root r = RootOf(fb, 1);
        if (r.levels == 2 && r.items >= 56) break;
        ASSERT_LT(nextMember, 20000);
    }

    // The workload: mixed adds and deletes until path 1's root splits, then
    // deletes in path 1's key order until its root collapses, then a few more.
    std::vector<Step> work;
    std::size_t cursor = 0;
    int phase = 0, tail = 0;
    long cutCount = 0;
    for (long index = 0;; ++index) {
        if (cursor == work.size()) {
            if (phase == 0 && RootOf(fb, 1).levels == 3) phase = 1;
            if (phase == 1 && RootOf(fb, 1).levels == 2) phase = 2;
            if (phase == 2 && ++tail > 40) break;
            if (phase == 1) {
                ClearKey(fb, 1);
                std::int32_t ref = 0;
                IsamKeyStr key{};
                key.clear();
                NextKey(fb, 1, ref, key);
                ASSERT_TRUE(IsamSuccess);
                int m = 0;
                for (const auto& [mm, r] : live)
                    if (r == ref) m = mm;
                ASSERT_NE(m, 0);
                deleteMember(work, m);
            } else if (rng() % 5 < 3 || live.size() < 100) {
                addMember(work);
            } else {
                deleteMember(work, randomMember());
            }
            ASSERT_LT(index, 30000);
        }
        const Step step = work[cursor++];
        fs_->StartUndoLog();
        const KeyPathDesc hb = fb->keyPaths[static_cast<std::size_t>(step.path)];
        fs_->ResetCounts();
        const int dia = fs_->FlushesOf(".DIA");
        ASSERT_TRUE(Apply(fb, step)) << IsamError;
        const int barriers = fs_->Barriers();
        const int writes = fs_->Calls(FileOp::WriteAt) - 1;  // less the save file's one
        const std::string kind =
            Kind(step, hb, fb->keyPaths[static_cast<std::size_t>(step.path)], writes, fs_->FlushesOf(".DIA") - dia);
        const auto seen = tally_.find(kind);
        if (seen != tally_.end() && seen->second.subjects >= changesPerKind) continue;

        // Cut this one: the block is closed, its image and the image after
        // it give the two states every cut must end in.
        const Image afterImg = Snapshot();
        const Image img = fs_->Undone(afterImg);
        CloseFileBlock(fb);
        auto stateOf = [&](const Image& im) {
            Fresh(im);
            FileBlockPtr f = Open();
            std::vector<std::string> faults;
            const BlockState s = f ? Read(f, faults) : BlockState{};
            EXPECT_TRUE(f && faults.empty()) << kind;
            if (f) CloseFileBlock(f);
            return s;
        };
        const BlockState before = stateOf(img), after = stateOf(afterImg);
        CutEverywhere(kind, step, img, barriers, samples, before, after, Mix(seed ^ static_cast<std::uint64_t>(index)));
        ++cutCount;
        Fresh(afterImg);
        fb = Open();
        ASSERT_TRUE(fb);
    }
    CloseFileBlock(fb);

    long states = 0, failed = 0;
    std::printf("pool of %d buffers, %zu members live, %zu changes in the workload, %ld cut, %d samples per cut:\n",
                poolSize, live.size(), work.size(), cutCount, samples);
    for (const auto& [kind, t] : tally_) {
        std::printf("  %-70s %5d changes %7ld states %5ld failed\n", kind.c_str(), t.subjects, t.states, t.failed);
        states += t.states;
        failed += t.failed;
    }
    std::printf("  crash states: %ld, failed: %ld\n", states, failed);
    EXPECT_EQ(failed, 0);
    // Every kind of change the workload is built to reach was cut.
    for (const char* must : {"AddRec new", "AddRec from the free chain", "DeleteRec", "AddKey plain path 1",
                             "AddKey spill path 1", "AddKey split path 1", "AddKey cascading split path 1",
                             "DeleteKey merge path 1", "DeleteKey root collapse path 1", "AddKey split path 2"}) {
        bool seen = false;
        for (const auto& [kind, t] : tally_) seen |= kind.rfind(must, 0) == 0;
        EXPECT_TRUE(seen) << must;
    }
}

TEST_F(PowerCutTest, WorkloadWithTheFullPool) { RunWorkload(200, 16); }

TEST_F(PowerCutTest, WorkloadWithEightBuffers) { RunWorkload(8, 1608); }

TEST_F(PowerCutTest, WorkloadWithPagesWrittenOutMidChange) {
    RunWorkload(5, 505);
    bool midChange = false;
    for (const auto& [kind, t] : tally_) midChange |= kind.find("mid-change") != std::string::npos;
    EXPECT_TRUE(midChange) << "no change wrote a page out of the pool before its end";
}

}  // namespace
