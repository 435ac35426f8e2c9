#pragma once
// What the crash-safety tests compare and check after every interrupted
// change: the data of a file block as its files hold them, and a full check
// of its record file and index.
#include <cstdint>
#include <cstring>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "storage/btree_keys.h"
#include "storage/btree_page.h"
#include "storage/btree_validate.h"
#include "storage/isam.h"

namespace crashsupport {

// The data of a block: the record file's header fields and free chain, the
// live records, and every key path's pairs in key order.
struct BlockState {
    std::int32_t firstFree = 0, freeCount = 0, allocated = 0;
    std::vector<std::int32_t> freeChain;
    std::map<std::int32_t, std::string> live;
    std::vector<std::vector<std::pair<std::string, std::int32_t>>> paths;
    bool operator==(const BlockState&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const BlockState& s) {
    os << "{first free " << s.firstFree << ", free " << s.freeCount << ", allocated " << s.allocated << ", live "
       << s.live.size();
    for (std::size_t i = 0; i < s.paths.size(); ++i) os << ", path " << i + 1 << ": " << s.paths[i].size() << " pairs";
    return os << "}";
}

inline std::int32_t Link(const std::string& rec) {
    std::int32_t v = 0;
    if (rec.size() >= 4) std::memcpy(&v, rec.data(), 4);
    return v;
}

// Reads the state through the public operations; faults go to `faults`.
inline BlockState ReadState(FileBlockPtr fb, std::vector<std::string>& faults) {
    BlockState s;
    const KeyPathDesc& h = fb->keyPaths[0];
    s.firstFree = h.firstFree;
    s.freeCount = h.freeCount;
    s.allocated = h.allocated;
    const std::size_t len = static_cast<std::size_t>(fb->recLen());
    std::set<std::int32_t> free;
    std::int32_t at = s.firstFree;
    std::string rec(len, '\0');
    while (at != -1) {
        if (at < 1 || at > s.allocated || free.count(at) || static_cast<std::int32_t>(free.size()) > s.freeCount) {
            faults.push_back("free chain broken at " + std::to_string(at));
            break;
        }
        free.insert(at);
        s.freeChain.push_back(at);
        GetRec(fb, at, rec.data());
        if (!IsamSuccess) {
            faults.push_back("GetRec of free record " + std::to_string(at) + ": " + std::to_string(IsamError));
            break;
        }
        at = Link(rec);
    }
    if (static_cast<std::int32_t>(s.freeChain.size()) != s.freeCount)
        faults.push_back("free chain holds " + std::to_string(s.freeChain.size()) + " records, header says " +
                         std::to_string(s.freeCount));
    for (std::int32_t r = 1; r <= s.allocated; ++r) {
        if (free.count(r)) continue;
        GetRec(fb, r, rec.data());
        if (!IsamSuccess) {
            faults.push_back("GetRec " + std::to_string(r) + ": " + std::to_string(IsamError));
            continue;
        }
        s.live[r] = rec;
    }
    for (int p = 1; p <= fb->keyPathCount; ++p) {
        std::vector<std::pair<std::string, std::int32_t>> pairs;
        ClearKey(fb, p);
        std::int32_t ref = 0;
        IsamKeyStr key{};
        key.clear();
        for (;;) {
            NextKey(fb, p, ref, key);
            if (!IsamSuccess) {
                if (IsamError != 10250) faults.push_back("NextKey: " + std::to_string(IsamError));
                break;
            }
            pairs.emplace_back(key.str(), ref);
            if (pairs.size() > 1000000) {
                faults.push_back("NextKey does not end");
                break;
            }
        }
        s.paths.push_back(std::move(pairs));
    }
    ClearIsamStatus();
    return s;
}

// The record file header on disk equals the one in memory, the index passes
// the validator. Returns the faults.
inline std::vector<std::string> ValidateBlock(FileBlockPtr fb) {
    std::vector<std::string> faults;
    std::string head(static_cast<std::size_t>(fb->recLen()), '\0');
    GetRec(fb, 0, head.data());
    if (!IsamSuccess) {
        faults.push_back("header record unreadable: " + std::to_string(IsamError));
    } else {
        std::int32_t v[5];
        std::memcpy(v, head.data(), sizeof v);
        const KeyPathDesc& h = fb->keyPaths[0];
        if (v[0] != h.firstFree || v[1] != h.freeCount || v[2] != h.allocated || v[3] != fb->recLen() ||
            (v[4] & 0xFF) != fb->keyPathCount || head[20] != 0)
            faults.push_back("record file header differs from the block's");
    }
    if (fb->keyPathCount > 0) {
        FileBlockIndexFiles files(*fb);
        BtreeBlock b = BtreeBlockOf(*fb, files);
        for (std::string& f : ValidateIndex(b)) faults.push_back(std::move(f));
    }
    ClearIsamStatus();
    return faults;
}

// The shape of key path `path`: item counts level by level (level 0 the root),
// each level's pages from left to right.
inline std::vector<std::vector<int>> TreeShape(FileBlockPtr fb, int path) {
    std::vector<std::vector<int>> levels;
    const KeyPathDesc& d = fb->keyPaths[static_cast<std::size_t>(path)];
    std::vector<std::int32_t> pages;
    if (d.root != 0) pages.push_back(d.root);
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(d.pageSize));
    while (!pages.empty() && levels.size() < 10) {
        std::vector<int> counts;
        std::vector<std::int32_t> next;
        for (std::int32_t pg : pages) {
            IsamReadAt(fb->ixFile, PagePos(*fb, path, pg), buf.size(), buf.data());
            IndexPageView v(buf.data(), d.keyLength);
            counts.push_back(v.count());
            if (!v.isLeaf())
                for (int j = 0; j <= v.count(); ++j) next.push_back(v.child(j));
        }
        levels.push_back(std::move(counts));
        pages = std::move(next);
    }
    ClearIsamStatus();
    return levels;
}

}  // namespace crashsupport
