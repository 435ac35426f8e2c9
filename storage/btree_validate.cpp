/*
 * Checks each key path in two passes over the stored pages: Walk::visit goes down the tree from
 * the root, then ValidateKeyPath follows the free chain. Both collect page numbers in sets, which
 * are compared with the allocated count at the end. Pages are read through BtreeFiles and not from
 * the pool, so changed buffers must be written before a check.
 */
#include "storage/btree_validate.h"

#include <set>
#include <string>

#include "storage/btree_page.h"

namespace {

struct Walk {
    BtreeFiles& files;
    std::int32_t rowSize;
    KeyPathDesc d;
    std::vector<std::string> faults;
    std::set<std::int32_t> treePages;
    std::int64_t pairs = 0;
    int leafDepth = -1;
    bool havePrev = false;
    std::string prevKey;
    std::int32_t prevRef = 0;

    // Faults after the twentieth are dropped, but the walk goes on and its counts stay usable.
    void fault(std::string s) {
        if (faults.size() < 20) faults.push_back(std::move(s));
    }

    // Row 0 holds the headers, so page n lies in row n: with rowSize 3000 and offset 1184, page 2
    // starts at 7184.
    std::int64_t pos(std::int32_t page) const { return static_cast<std::int64_t>(page) * rowSize + d.offset; }

    // Visits child 0, item 1, child 1, item 2 and so on, which yields the pairs in key order
    // across pages. A fault that returns leaves out the whole subtree, so the totals compared
    // later may differ too.
    void visit(std::int32_t page, int depth, bool isRoot) {
        const std::string where = "page " + std::to_string(page);
        if (page < 1 || page > d.allocated) return fault(where + ": outside 1.." + std::to_string(d.allocated));
        // Entered before going down, so a child link back to an ancestor ends here instead of
        // recursing.
        if (!treePages.insert(page).second) return fault(where + ": reached twice");
        if (depth >= KeyPathMaxDepth) return fault(where + ": tree deeper than 8 levels");
        // Each level needs its own buffer, as the loop below reads further items after a child's
        // visit returns.
        std::vector<std::uint8_t> buf(IndexPageMaxBytes, 0);
        if (int err = files.indexRead(pos(page), buf.data(), d.pageSize))
            return fault(where + ": read error " + std::to_string(err));
        // Must precede the view: count and key trust the count and length bytes found in the page.
        if (IndexPageCheck(buf.data(), d.keyLength, d.allocated) != 0) return fault(where + ": damaged");
        IndexPageView v(buf.data(), d.keyLength);
        const int c = v.count();
        if (isRoot ? c < 1 : c < KeyPathMinItems)
            fault(where + ": " + std::to_string(c) + " items");
        const bool leaf = v.isLeaf();
        if (leaf) {
            if (leafDepth < 0) leafDepth = depth;
            else if (leafDepth != depth)
                fault(where + ": leaf at depth " + std::to_string(depth) + ", others at " + std::to_string(leafDepth));
        }
        for (int j = 0; j <= c; ++j) {
            if (j >= 1) {
                const std::string key(v.key(j));
                const std::int32_t ref = v.ref(j);
                // The previous pair may come from another page. An equal pair is a fault as well,
                // hence >= 0.
                if (havePrev && BtreeComparePair(prevKey, prevRef, key, ref, d.dupAllowed) >= 0)
                    fault(where + ": item " + std::to_string(j) + " out of order");
                havePrev = true;
                prevKey = key;
                prevRef = ref;
                ++pairs;
            }
            if (!leaf) visit(v.child(j), depth + 1, false);
        }
    }
};

}  // namespace

std::vector<std::string> ValidateKeyPath(BtreeFiles& files, std::int32_t rowSize, std::int32_t offset,
                                         const KeyPathDesc* mem) {
    KeyPathHeader h{};
    if (int err = files.indexRead(offset, &h, sizeof h)) return {"header: read error " + std::to_string(err)};
    Walk w{files, rowSize, {}, {}, {}, 0, -1, false, {}, 0};
    w.d.offset = offset;
    if (int err = KeyPathDescLoad(h, w.d)) return {"header: refused with " + std::to_string(err)};
    const KeyPathDesc& d = w.d;
    // A header still marked changed counts as a difference even when its numbers agree.
    if (mem) {
        if (mem->keyCount != d.keyCount || mem->root != d.root || mem->firstFree != d.firstFree ||
            mem->freeCount != d.freeCount || mem->allocated != d.allocated || mem->headerChanged)
            w.fault("header: in memory differs from the file");
    }
    std::int64_t size = 0;
    // Row 0 adds one: 3 allocated pages with rowSize 3000 need 12000 bytes.
    if (files.indexSize(size) == 0 && size < (static_cast<std::int64_t>(d.allocated) + 1) * rowSize)
        w.fault("file shorter than its allocated pages");
    // Root 0 is an empty tree; pairs then stays 0 and the key count must be 0.
    if (d.root != 0) w.visit(d.root, 0, true);
    if (w.pairs != d.keyCount)
        w.fault("key count " + std::to_string(d.keyCount) + ", tree holds " + std::to_string(w.pairs));

    std::set<std::int32_t> freePages;
    std::int32_t p = d.firstFree;
    while (p != -1) {
        if (p < 1 || p > d.allocated) {
            w.fault("free chain: page " + std::to_string(p) + " outside 1.." + std::to_string(d.allocated));
            break;
        }
        if (w.treePages.count(p)) w.fault("free chain: page " + std::to_string(p) + " is in the tree");
        // Stops a ring: in 5, 7, 5 the second 5 is refused, where the loop would otherwise never
        // meet -1.
        if (!freePages.insert(p).second) {
            w.fault("free chain: page " + std::to_string(p) + " twice");
            break;
        }
        std::uint8_t link[4];
        if (files.indexRead(w.pos(p), link, 4) != 0) {
            w.fault("free chain: read error");
            break;
        }
        p = LoadI32(link);
    }
    if (static_cast<std::int32_t>(freePages.size()) != d.freeCount)
        w.fault("free count " + std::to_string(d.freeCount) + ", chain holds " + std::to_string(freePages.size()));
    // With 10 pages allocated, 7 in the tree and 3 free pass; 7 and 2 mean that a page is lost.
    if (static_cast<std::int64_t>(w.treePages.size() + freePages.size()) != d.allocated)
        w.fault(std::to_string(d.allocated) + " pages allocated, " + std::to_string(w.treePages.size()) +
                " in the tree and " + std::to_string(freePages.size()) + " free");
    return w.faults;
}

std::vector<std::string> ValidateIndex(BtreeBlock& b) {
    std::vector<std::string> all;
    for (int i = 1; i <= b.pathCount; ++i) {
        // Each path has its own Walk, so the limit of 20 faults applies per path.
        for (std::string& f : ValidateKeyPath(*b.files, b.rowSize, b.paths[i].offset, &b.paths[i]))
            all.push_back("path " + std::to_string(i) + ": " + f);
    }
    return all;
}
