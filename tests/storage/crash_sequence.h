#pragma once
// The fixed sequence of engine calls that the crash driver makes, and the
// state of the block after any prefix of it, for the real-process crash test.
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/storage/isam_crash_support.h"

namespace crashseq {

constexpr int RecLen = 64;
constexpr int KeyLen = 8;

enum class CallKind { AddRec, AddKey, DeleteKey, DeleteRec };
struct Call {
    CallKind kind;
    int member;
};

// Per three members: each is added (record, then key), and then the first of
// them is deleted again (key, then record); so the block grows, records are
// reused from the free chain, and the keys (with duplicates) split pages.
inline Call CallAt(long i) {
    const int g = static_cast<int>(i / 8), r = static_cast<int>(i % 8);
    switch (r) {
        case 0: return {CallKind::AddRec, 3 * g};
        case 1: return {CallKind::AddKey, 3 * g};
        case 2: return {CallKind::AddRec, 3 * g + 1};
        case 3: return {CallKind::AddKey, 3 * g + 1};
        case 4: return {CallKind::AddRec, 3 * g + 2};
        case 5: return {CallKind::AddKey, 3 * g + 2};
        case 6: return {CallKind::DeleteKey, 3 * g};
        default: return {CallKind::DeleteRec, 3 * g};
    }
}

inline std::string Key(int member) {
    char b[16];
    std::snprintf(b, sizeof b, "K%05d", (member * 7) % 97);  // duplicates, not in call order
    return b;
}

inline std::string Rec(int member) {
    std::string r(RecLen, '\0');
    const std::string t = "member " + std::to_string(member);
    r.replace(4, t.size(), t);
    for (int i = 30; i < RecLen; ++i) r[static_cast<std::size_t>(i)] = static_cast<char>('a' + (member + i) % 26);
    return r;
}

// What the engine holds after a prefix of the sequence.
class Model {
public:
    // Applies a call; for AddRec returns the record number the engine hands out.
    std::int32_t Apply(const Call& c) {
        switch (c.kind) {
            case CallKind::AddRec: {
                std::int32_t ref;
                if (free_.empty()) {
                    ref = ++allocated_;
                } else {
                    ref = free_.back();
                    free_.pop_back();
                }
                refOf_[c.member] = ref;
                memberAt_[ref] = c.member;
                return ref;
            }
            case CallKind::AddKey: keys_.insert({Key(c.member), refOf_.at(c.member)}); break;
            case CallKind::DeleteKey: keys_.erase({Key(c.member), refOf_.at(c.member)}); break;
            case CallKind::DeleteRec: {
                const std::int32_t ref = refOf_.at(c.member);
                free_.push_back(ref);
                memberAt_.erase(ref);
                break;
            }
        }
        return 0;
    }
    std::int32_t RefOf(int member) const { return refOf_.at(member); }

    crashsupport::BlockState State() const {
        crashsupport::BlockState s;
        s.firstFree = free_.empty() ? -1 : free_.back();
        s.freeCount = static_cast<std::int32_t>(free_.size());
        s.allocated = allocated_;
        s.freeChain.assign(free_.rbegin(), free_.rend());
        for (const auto& [ref, m] : memberAt_) s.live[ref] = Rec(m);
        s.paths.emplace_back(keys_.begin(), keys_.end());
        return s;
    }

private:
    std::int32_t allocated_ = 0;
    std::vector<std::int32_t> free_;  // the chain's head at the back
    std::map<int, std::int32_t> refOf_;
    std::map<std::int32_t, int> memberAt_;
    std::set<std::pair<std::string, std::int32_t>> keys_;
};

}  // namespace crashseq
