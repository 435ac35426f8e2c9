// Crash safety: every kind of change is stopped at every one of its file
// calls in turn, by a failing call, a torn write or a power loss (what was
// not flushed lost, kept, or kept in part). Opening the block again must
// succeed with a 1-byte save file, a valid index and the data exactly as
// before or as after the change.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "storage/file_layer_double.h"
#include "storage/isam.h"
#include "tests/storage/isam_crash_support.h"

namespace {

using crashsupport::BlockState;
using Image = std::map<std::string, std::string>;

const std::string Block = "/c/B";
const std::string SaveName = "/c/B.DIA";
constexpr int RecLen = 40;

std::string Key(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%04d", n);
    return b;
}

std::string Rec(int n) {
    std::string r(RecLen, '\0');
    const std::string t = "member " + std::to_string(n);
    r.replace(4, t.size(), t);
    return r;
}

Image Snapshot(const FileLayerDouble& fs) {
    Image img;
    for (const std::string& n : fs.Names()) img[n] = fs.Contents(n);
    return img;
}

// What one change does and what it must look like when it runs through.
struct Kind {
    std::string name;
    Image base;
    std::function<void(FileBlockPtr)> change;
    // Checks the block's headers and tree shape before and after a clean run.
    std::function<void(const KeyPathDesc& rb, const KeyPathDesc& kb, const KeyPathDesc& ra,
                       const KeyPathDesc& ka, FileBlockPtr after)>
        shape;
};

class CrashTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(InitIsam(0, 200), 0); }
    void TearDown() override {
        IsamCloseAtProgramEnd();
        SetFileLayer(nullptr);
    }

    // A fresh file layer holding img.
    FileLayerDouble& Fresh(const Image& img) {
        // A block still open on the old layer is dropped first.
        while (!OpenFileBlocks.empty()) {
            FileBlockPtr p = OpenFileBlocks.front();
            CloseFileBlock(p);
        }
        fs_ = std::make_unique<FileLayerDouble>();
        SetFileLayer(fs_.get());
        for (const auto& [n, bytes] : img) fs_->SetContents(n, bytes);
        return *fs_;
    }

    FileBlockPtr Open() {
        FileBlockPtr fb = nullptr;
        OpenFileBlock(fb, Block);
        return fb;
    }

    // Opens the block as a later run of the program would and checks it;
    // returns its state.
    BlockState Reopen(const std::string& what) {
        while (!OpenFileBlocks.empty()) {
            FileBlockPtr p = OpenFileBlocks.front();
            CloseFileBlock(p);
        }
        fs_->ClearFailures();
        FileBlockPtr fb = Open();
        EXPECT_TRUE(IsamSuccess) << what << ": open failed with " << IsamError;
        if (!fb) return {};
        EXPECT_EQ(fs_->Contents(SaveName).size(), 1u) << what;
        std::vector<std::string> faults = crashsupport::ValidateBlock(fb);
        BlockState s = crashsupport::ReadState(fb, faults);
        for (const std::string& f : faults) ADD_FAILURE() << what << ": " << f;
        CloseFileBlock(fb);
        return s;
    }

    // Base image of a new block with one duplicates key path of length 4.
    FileLayerDouble& NewBlock() {
        Fresh({});
        KeyPathSpecs specs{};
        specs.forPath(1) = {4, 1};
        CreateFileBlock(Block, RecLen, 1, specs);
        EXPECT_TRUE(IsamSuccess);
        return *fs_;
    }

    void Add(FileBlockPtr fb, int n) {
        AddKey(fb, 1, n, Key(n));
        ASSERT_TRUE(IsamSuccess) << "AddKey " << n << ": " << IsamError;
    }
    void Del(FileBlockPtr fb, int n) {
        DeleteKey(fb, 1, n, Key(n));
        ASSERT_TRUE(IsamSuccess) << "DeleteKey " << n << ": " << IsamError;
    }

    // Builds an image: a new block, then `steps` on it.
    Image Build(const std::function<void(FileBlockPtr)>& steps) {
        NewBlock();
        FileBlockPtr fb = Open();
        EXPECT_TRUE(IsamSuccess);
        steps(fb);
        CloseFileBlock(fb);
        return Snapshot(*fs_);
    }

    void Run(const Kind& k);
    void CrashTheRepair(const Kind& k);

    std::unique_ptr<FileLayerDouble> fs_;
    int scenarios_ = 0;
};

void CrashTest::Run(const Kind& k) {
    // The two states every interruption must end in.
    Fresh(k.base);
    const BlockState before = Reopen(k.name + " before");
    Fresh(k.base);
    FileBlockPtr fb = Open();
    ASSERT_TRUE(fb);
    const KeyPathDesc rb = fb->keyPaths[0], kb = fb->keyPaths[1];
    fs_->ResetCounts();
    k.change(fb);
    ASSERT_TRUE(IsamSuccess) << k.name << ": " << IsamError;
    const int calls = fs_->Calls(FileOp::Any);
    const int writes = fs_->Calls(FileOp::WriteAt);
    if (k.shape) k.shape(rb, kb, fb->keyPaths[0], fb->keyPaths[1], fb);
    CloseFileBlock(fb);
    const BlockState after = Reopen(k.name + " after");
    ASSERT_NE(before, after) << k.name;
    ASSERT_GT(calls, 0);

    auto expectOneOf = [&](const BlockState& s, const std::string& what) {
        EXPECT_TRUE(s == before || s == after) << what << ": " << s << " is neither " << before << " nor " << after;
    };
    // The process goes on after the fault: the change reports it and undoes
    // itself, or reports success.
    auto survived = [&](FileBlockPtr blk, const std::string& what) {
        const bool ok = IsamSuccess;
        const int err = IsamError;
        fs_->ClearFailures();
        if (ok || (err >= 10001 && err <= 10004)) {
            std::vector<std::string> faults = crashsupport::ValidateBlock(blk);
            const BlockState now = crashsupport::ReadState(blk, faults);
            for (const std::string& f : faults) ADD_FAILURE() << what << " (in process): " << f;
            EXPECT_EQ(now, ok ? after : before) << what << " (in process, error " << err << ")";
            EXPECT_EQ(fs_->Contents(SaveName).size(), 1u) << what;
        }
        const BlockState s = Reopen(what);
        if (ok) EXPECT_EQ(s, after) << what;
        else if (err >= 10001 && err <= 10004) EXPECT_EQ(s, before) << what;
        else expectOneOf(s, what + " error " + std::to_string(err));
        ++scenarios_;
    };

    for (int n = 1; n <= calls; ++n) {
        const std::string at = k.name + ", call " + std::to_string(n);
        // The call fails.
        Fresh(k.base);
        fb = Open();
        fs_->FailCall(FileOp::Any, n, WinGenFailure);
        k.change(fb);
        survived(fb, at + " fails");

        // The machine stops at the call; then the power goes.
        for (int mode = 0;; ++mode) {
            Fresh(k.base);
            fb = Open();
            fs_->FailCall(FileOp::Any, n, WinGenFailure, true);
            k.change(fb);
            const bool ok = IsamSuccess;
            const std::size_t unflushed = fs_->UnflushedOps();
            std::string what = at + " power loss ";
            if (mode == 0) {
                fs_->PowerLoss(FileLayerDouble::Unflushed::Lost);
                what += "(unflushed lost)";
            } else if (mode == 1) {
                fs_->PowerLoss(FileLayerDouble::Unflushed::Kept);
                what += "(unflushed kept)";
            } else {
                const std::size_t keep = static_cast<std::size_t>(mode - 2) / 2;
                if (keep >= unflushed) break;
                const std::size_t torn = (mode % 2) ? 3 : 0;
                fs_->PowerLossKeepFirst(keep, torn);
                what += "(first " + std::to_string(keep) + " of " + std::to_string(unflushed) + " kept, next torn at " +
                        std::to_string(torn) + ")";
            }
            const BlockState s = Reopen(what);
            if (ok) EXPECT_EQ(s, after) << what << ": a change reported done must last";
            else expectOneOf(s, what);
            ++scenarios_;
        }
    }
    // Each write in turn writes only part.
    for (int w = 1; w <= writes; ++w) {
        for (std::size_t keep : {std::size_t{0}, std::size_t{3}, std::size_t{17}}) {
            Fresh(k.base);
            fb = Open();
            fs_->TearWrite(w, keep);
            k.change(fb);
            survived(fb, k.name + ", write " + std::to_string(w) + " keeps " + std::to_string(keep) + " bytes");
        }
    }
}

// Leaves an interrupted change on the disk (its save file longer than one
// byte), then stops the repair at every one of its calls, twice over: the
// repair must run again and end where an uninterrupted one ends.
void CrashTest::CrashTheRepair(const Kind& k) {
    Fresh(k.base);
    FileBlockPtr fb = Open();
    fs_->ResetCounts();
    k.change(fb);
    const int calls = fs_->Calls(FileOp::Any);
    CloseFileBlock(fb);
    Image crashed;
    for (int n = calls; n >= 1 && crashed.empty(); --n) {
        Fresh(k.base);
        fb = Open();
        fs_->FailCall(FileOp::Any, n, WinGenFailure, true);
        k.change(fb);
        fs_->PowerLoss(FileLayerDouble::Unflushed::Kept);
        if (fs_->Contents(SaveName).size() > 1) crashed = Snapshot(*fs_);
    }
    ASSERT_FALSE(crashed.empty()) << k.name;

    Fresh(crashed);
    fs_->ResetCounts();
    const BlockState repaired = Reopen(k.name + " repaired");
    const int repairCalls = fs_->Calls(FileOp::Any);
    Fresh(k.base);
    EXPECT_EQ(repaired, Reopen(k.name + " base")) << "the repair restores the state before the change";

    for (int m = 1; m <= repairCalls; ++m) {
        for (auto power : {FileLayerDouble::Unflushed::Lost, FileLayerDouble::Unflushed::Kept}) {
            Fresh(crashed);
            for (int round = 0; round < 2; ++round) {
                fs_->FailCall(FileOp::Any, m, WinGenFailure, true);
                fb = Open();  // the repair stops at call m
                fs_->PowerLoss(power);
                fs_->ClearFailures();
            }
            const std::string what = k.name + ", repair stopped twice at call " + std::to_string(m);
            EXPECT_EQ(Reopen(what), repaired) << what;
            ++scenarios_;
        }
    }
}

// --- the record file ---

TEST_F(CrashTest, RecordChanges) {
    const Image six = Build([&](FileBlockPtr fb) {
        for (int i = 1; i <= 6; ++i) {
            std::int32_t ref = 0;
            AddRec(fb, ref, Rec(i).data());
        }
    });
    const Image withFree = Build([&](FileBlockPtr fb) {
        for (int i = 1; i <= 6; ++i) {
            std::int32_t ref = 0;
            AddRec(fb, ref, Rec(i).data());
        }
        DeleteRec(fb, 3);
        DeleteRec(fb, 5);
    });
    Run({"AddRec new", six, [](FileBlockPtr fb) {
             std::int32_t ref = 0;
             AddRec(fb, ref, Rec(7).data());
             EXPECT_TRUE(!IsamSuccess || ref == 7);
         },
         [](const KeyPathDesc& rb, const KeyPathDesc&, const KeyPathDesc& ra, const KeyPathDesc&, FileBlockPtr) {
             EXPECT_EQ(ra.allocated, rb.allocated + 1);
         }});
    Run({"AddRec from the free chain", withFree, [](FileBlockPtr fb) {
             std::int32_t ref = 0;
             AddRec(fb, ref, Rec(8).data());
             EXPECT_TRUE(!IsamSuccess || ref == 5);
         },
         [](const KeyPathDesc& rb, const KeyPathDesc&, const KeyPathDesc& ra, const KeyPathDesc&, FileBlockPtr) {
             EXPECT_EQ(rb.firstFree, 5);
             EXPECT_EQ(ra.firstFree, 3);
             EXPECT_EQ(ra.allocated, rb.allocated);
         }});
    Run({"DeleteRec", withFree, [](FileBlockPtr fb) { DeleteRec(fb, 2); },
         [](const KeyPathDesc&, const KeyPathDesc&, const KeyPathDesc& ra, const KeyPathDesc&, FileBlockPtr) {
             EXPECT_EQ(ra.firstFree, 2);
             EXPECT_EQ(ra.freeCount, 3);
         }});
    CrashTheRepair({"AddRec from the free chain", withFree, [](FileBlockPtr fb) {
                        std::int32_t ref = 0;
                        AddRec(fb, ref, Rec(8).data());
                    }, {}});
    std::printf("record changes: %d interrupted runs\n", scenarios_);
}

// --- the index ---


TEST_F(CrashTest, AddKeyChanges) {
    auto shapeOf = [](FileBlockPtr fb) { return crashsupport::TreeShape(fb, 1); };
    using Shape = std::vector<std::vector<int>>;

    const Image ten = Build([&](FileBlockPtr fb) {
        for (int n = 1000; n < 1010; ++n) Add(fb, n);
    });
    Run({"AddKey plain", ten, [](FileBlockPtr fb) { AddKey(fb, 1, 5, Key(1004)); },
         [&](const KeyPathDesc&, const KeyPathDesc& kb, const KeyPathDesc&, const KeyPathDesc& ka, FileBlockPtr fb) {
             EXPECT_EQ(ka.allocated, kb.allocated);
             EXPECT_EQ(shapeOf(fb), (Shape{{11}}));
         }});

    // Left leaf full (62), right leaf 31: the next key into the left one spills.
    const Image spill = Build([&](FileBlockPtr fb) {
        for (int n = 1000; n <= 1062; ++n) Add(fb, n);
        for (int n = 1; n <= 31; ++n) Add(fb, n);
        EXPECT_EQ(shapeOf(fb), (Shape{{1}, {62, 31}}));
    });
    Run({"AddKey spilling into the sibling", spill, [](FileBlockPtr fb) { AddKey(fb, 1, 32, Key(32)); },
         [&](const KeyPathDesc&, const KeyPathDesc& kb, const KeyPathDesc&, const KeyPathDesc& ka, FileBlockPtr fb) {
             EXPECT_EQ(ka.allocated, kb.allocated);
             EXPECT_EQ(shapeOf(fb), (Shape{{1}, {47, 47}}));
         }});

    // Both leaves full: the next key into the left one splits it.
    const Image split = Build([&](FileBlockPtr fb) {
        for (int n = 1000; n <= 1062; ++n) Add(fb, n);
        for (int n = 1; n <= 31; ++n) Add(fb, n);
        for (int n = 1063; n <= 1093; ++n) Add(fb, n);
        EXPECT_EQ(shapeOf(fb), (Shape{{1}, {62, 62}}));
    });
    Run({"AddKey splitting a leaf", split, [](FileBlockPtr fb) { AddKey(fb, 1, 32, Key(32)); },
         [&](const KeyPathDesc&, const KeyPathDesc& kb, const KeyPathDesc&, const KeyPathDesc& ka, FileBlockPtr fb) {
             EXPECT_EQ(ka.allocated, kb.allocated + 1);
             EXPECT_EQ(ka.root, kb.root);
             EXPECT_EQ(shapeOf(fb), (Shape{{2}, {31, 31, 62}}));
         }});

    // One full page, and two pages in the free chain: the root split takes
    // its first page from the chain and its second from the end of the file.
    const Image rootFull = Build([&](FileBlockPtr fb) {
        for (int n = 1000; n <= 1062; ++n) Add(fb, n);
        Del(fb, 1000);  // merge and collapse: two pages freed
        EXPECT_EQ(shapeOf(fb), (Shape{{62}}));
        EXPECT_EQ(fb->keyPaths[1].freeCount, 2);
    });
    Run({"AddKey splitting the root", rootFull, [](FileBlockPtr fb) { AddKey(fb, 1, 1063, Key(1063)); },
         [&](const KeyPathDesc&, const KeyPathDesc& kb, const KeyPathDesc&, const KeyPathDesc& ka, FileBlockPtr fb) {
             EXPECT_EQ(ka.freeCount, kb.freeCount - 1);
             EXPECT_EQ(ka.allocated, kb.allocated + 1);  // the second page is new
             EXPECT_NE(ka.root, kb.root);
             EXPECT_EQ(shapeOf(fb), (Shape{{1}, {31, 31}}));
         }});
    std::printf("AddKey changes: %d interrupted runs\n", scenarios_);
}

TEST_F(CrashTest, AddKeyCascadingSplitWithPagesInTheFreeChain) {
    using Shape = std::vector<std::vector<int>>;
    int next = 1000;
    const Image cascade = Build([&](FileBlockPtr fb) {
        // Ascending keys until the tree has three levels and its last two
        // leaves are full.
        for (;;) {
            Add(fb, next++);
            const Shape s = crashsupport::TreeShape(fb, 1);
            if (s.size() == 3 && s[2].back() == 62 && s[2][s[2].size() - 2] == 62) break;
            ASSERT_LT(next, 9000);
        }
        // Deleting from the left frees pages until the two inner pages merge
        // into a full root.
        for (int d = 1000; crashsupport::TreeShape(fb, 1).size() == 3; ++d) {
            Del(fb, d);
            ASSERT_LT(d, next);
        }
        const Shape s = crashsupport::TreeShape(fb, 1);
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(s[0][0], 62);
        EXPECT_EQ(s[1].back(), 62);
        EXPECT_EQ(s[1][s[1].size() - 2], 62);
        EXPECT_GE(fb->keyPaths[1].freeCount, 2);
    });
    const int key = next;
    Run({"AddKey cascading split", cascade, [key](FileBlockPtr fb) { AddKey(fb, 1, key, Key(key)); },
         [&](const KeyPathDesc&, const KeyPathDesc& kb, const KeyPathDesc&, const KeyPathDesc& ka, FileBlockPtr fb) {
             // Three new pages: the leaf's from the free chain, the other two
             // from the end of the file.
             EXPECT_EQ(ka.freeCount, kb.freeCount - 1);
             EXPECT_EQ(ka.allocated, kb.allocated + 2);
             const Shape s = crashsupport::TreeShape(fb, 1);
             ASSERT_EQ(s.size(), 3u);
             EXPECT_EQ(s[0], std::vector<int>{1});
             EXPECT_EQ(s[1], (std::vector<int>{31, 31}));
         }});
    CrashTheRepair({"AddKey cascading split", cascade, [key](FileBlockPtr fb) { AddKey(fb, 1, key, Key(key)); }, {}});
    std::printf("cascading split: %d interrupted runs\n", scenarios_);
}

TEST_F(CrashTest, DeleteKeyChanges) {
    auto shapeOf = [](FileBlockPtr fb) { return crashsupport::TreeShape(fb, 1); };
    using Shape = std::vector<std::vector<int>>;
    // Leaves of 62 and 31.
    const Image spillBase = Build([&](FileBlockPtr fb) {
        for (int n = 1000; n <= 1062; ++n) Add(fb, n);
        for (int n = 1; n <= 31; ++n) Add(fb, n);
    });
    Run({"DeleteKey from a leaf", spillBase, [](FileBlockPtr fb) { DeleteKey(fb, 1, 5, Key(5)); },
         [&](const KeyPathDesc&, const KeyPathDesc&, const KeyPathDesc&, const KeyPathDesc&, FileBlockPtr fb) {
             EXPECT_EQ(shapeOf(fb), (Shape{{1}, {61, 31}}));
         }});
    Run({"DeleteKey from an inner page", spillBase, [](FileBlockPtr fb) { DeleteKey(fb, 1, 1031, Key(1031)); },
         [&](const KeyPathDesc&, const KeyPathDesc&, const KeyPathDesc&, const KeyPathDesc&, FileBlockPtr fb) {
             EXPECT_EQ(shapeOf(fb), (Shape{{1}, {61, 31}}));
         }});

    // Leaves of 31 and 41: deleting from the left one borrows.
    const Image borrowBase = Build([&](FileBlockPtr fb) {
        for (int n = 1000; n <= 1072; ++n) Add(fb, n);
        EXPECT_EQ(shapeOf(fb), (Shape{{1}, {31, 41}}));
    });
    Run({"DeleteKey borrowing", borrowBase, [](FileBlockPtr fb) { DeleteKey(fb, 1, 1000, Key(1000)); },
         [&](const KeyPathDesc&, const KeyPathDesc& kb, const KeyPathDesc&, const KeyPathDesc& ka, FileBlockPtr fb) {
             EXPECT_EQ(ka.freeCount, kb.freeCount);
             EXPECT_EQ(shapeOf(fb), (Shape{{1}, {35, 36}}));
         }});

    // Leaves of 31, 31 and 62: deleting from the first merges two of them.
    const Image mergeBase = Build([&](FileBlockPtr fb) {
        for (int n = 1000; n <= 1062; ++n) Add(fb, n);
        for (int n = 1; n <= 31; ++n) Add(fb, n);
        for (int n = 1063; n <= 1093; ++n) Add(fb, n);
        Add(fb, 32);
        EXPECT_EQ(shapeOf(fb), (Shape{{2}, {31, 31, 62}}));
    });
    CrashTheRepair({"DeleteKey merging", mergeBase, [](FileBlockPtr fb) { DeleteKey(fb, 1, 1, Key(1)); }, {}});
    Run({"DeleteKey merging", mergeBase, [](FileBlockPtr fb) { DeleteKey(fb, 1, 1, Key(1)); },
         [&](const KeyPathDesc&, const KeyPathDesc& kb, const KeyPathDesc&, const KeyPathDesc& ka, FileBlockPtr fb) {
             EXPECT_EQ(ka.freeCount, kb.freeCount + 1);
             EXPECT_EQ(shapeOf(fb), (Shape{{1}, {62, 62}}));
         }});

    // Leaves of 31 and 31 under a root of one: the merge empties the root.
    const Image collapseBase = Build([&](FileBlockPtr fb) {
        for (int n = 1000; n <= 1062; ++n) Add(fb, n);
    });
    Run({"DeleteKey collapsing the root", collapseBase, [](FileBlockPtr fb) { DeleteKey(fb, 1, 1040, Key(1040)); },
         [&](const KeyPathDesc&, const KeyPathDesc& kb, const KeyPathDesc&, const KeyPathDesc& ka, FileBlockPtr fb) {
             EXPECT_EQ(ka.freeCount, kb.freeCount + 2);
             EXPECT_EQ(shapeOf(fb), (Shape{{62}}));
         }});
    std::printf("DeleteKey changes: %d interrupted runs\n", scenarios_);
}

}  // namespace
