/*
 * Keeps sorted key and reference pairs in B-trees of fixed-size pages, one tree for each path of a
 * BtreeBlock. The public functions build a short-lived KeyOp that reaches pages through the shared
 * page pool and works directly on the path's descriptor, where the reading position survives
 * between calls. A change runs as beginChange, tree work, commit or rollback, then endChange.
 * Before a page or header is altered its old state goes into the save file, and commit flushes
 * that file before it writes index pages. Errors are returned as numbers, with 10170 for
 * structures that contradict themselves.
 */
#include "storage/btree.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "storage/btree_page.h"
#include "storage/btree_pool.h"
#include "storage/keyorder.h"

int BtreeComparePair(std::string_view keyA, std::int32_t refA, std::string_view keyB, std::int32_t refB,
                     bool dupAllowed) {
    // On a path without duplicates the reference takes no part, so a pair with the same key and
    // another reference counts as equal.
    const int c = CompareKeyText(keyA, keyB);
    if (c != 0 || !dupAllowed) return c;
    // The 32-bit difference decides, as the stored order was built with it.
    const auto diff = static_cast<std::int32_t>(static_cast<std::uint32_t>(refA) - static_cast<std::uint32_t>(refB));
    // The difference wraps: 2147483647 against -1 comes out negative, so 2147483647 sorts first.
    return diff < 0 ? -1 : (diff > 0 ? 1 : 0);
}

namespace {

constexpr int FullPage = KeyPathItemsPerPage;
constexpr int HalfPage = KeyPathMinItems;
// Sized for the longest key, so one RawItem type serves every path; the bytes past the path's own
// itemSize() carry no data.
constexpr int MaxItemBytes = IndexItemSize(30);

// One item out of its page, in the stored item layout.
struct RawItem {
    // Bytes 0 to 3 hold the reference, 4 to 7 the child page whose keys follow this item, byte 8
    // the key length, and the key starts at byte 9.
    std::uint8_t b[MaxItemBytes];
    std::int32_t child() const { return LoadI32(b + 4); }
    void setChild(std::int32_t c) { StoreI32(b + 4, c); }
};

std::string_view Cut30(std::string_view key) { return key.substr(0, std::min<std::size_t>(key.size(), 30)); }

// Turns success and the numbers 10200 to 10299 into the caller's own not-found number, such as
// 10250 from next() into 10200; other errors pass unchanged.
int MapNotFound(int err, int to) { return (err == 0 || (err >= 10200 && err <= 10299)) ? to : err; }

// The work of one key operation on one path.
class KeyOp {
public:
    // One object serves one operation, since the list of imaged pages and the allocation count
    // start empty here and are not reset. d_ is a reference, so changes reach the block's
    // descriptor at once.
    KeyOp(BtreeBlock& b, int n, PagePool& pool)
        : b_(b), n_(n), d_(b.paths[n]), pool_(pool), k_(b.paths[n].keyLength) {}

    KeyPathDesc& desc() { return d_; }

    // --- reading ---------------------------------------------------------

    int get(std::int32_t page, PagePin& out) {
        out.reset();
        // Page numbers start at 1; 0 stands for no child. A number outside the path's pages can
        // only come from damaged links.
        if (page < 1 || page > d_.allocated) return 10170;
        if (PageBuffer* hit = pool_.find(b_.owner, n_, page)) {
            if (hit->released) return 10170;  // a freed page is in no tree
            out = PagePin(hit);
            return 0;
        }
        PageBuffer* buf = nullptr;
        if (int err = pool_.take(buf)) return err;
        PagePin pin(buf);
        // The buffer gets its owner, path and page only after the read and the check have passed,
        // so a failed read is not registered under this page.
        const std::int64_t pos = b_.pagePos(d_, page);
        if (int err = b_.files->indexRead(pos, buf->data, d_.pageSize)) return err;
        if (int err = IndexPageCheck(buf->data, k_, d_.allocated)) return err;
        buf->owner = b_.owner;
        buf->path = n_;
        buf->page = page;
        buf->filePos = pos;
        buf->keyLength = k_;
        out = std::move(pin);
        return 0;
    }

    // Bisection over a page; true when the pair is there (at mid), else hi is
    // the greatest item below the pair (0: before item 1).
    bool bisect(IndexPageView v, std::string_view key, std::int32_t ref, int& hi, int& mid) const {
        int lo = 1;
        hi = v.count();
        mid = 0;
        while (lo <= hi) {
            mid = (lo + hi) / 2;
            const int r = BtreeComparePair(key, ref, v.key(mid), v.ref(mid), d_.dupAllowed);
            // A match moves both bounds, leaving lo two above hi; without one they end next to
            // each other. With a match at item 2 of 3 the loop ends with hi 1 and lo 3, and with a
            // key between items 2 and 3 with hi 2 and lo 3.
            if (r <= 0) hi = mid - 1;
            if (r >= 0) lo = mid + 1;
        }
        return lo - hi >= 2;
    }

    // A path from the root cannot be longer than the number of pages, so links that run in a
    // circle end at this limit and not in an endless loop.
    int depthLimit() const { return std::min<std::int32_t>(KeyPathMaxDepth, std::max<std::int32_t>(d_.allocated, 1)); }

    // Searches the pair and leaves the position on it, or on the greatest
    // pair below it (depth 0 when there is none).
    int search(std::string_view key, std::int32_t ref, bool& found, std::int32_t& foundRef) {
        found = false;
        d_.depth = 0;
        d_.positionValid = false;
        std::int32_t page = d_.root;
        while (page != 0) {
            if (d_.depth >= depthLimit()) return 10170;
            PagePin p;
            if (int err = get(page, p)) { d_.depth = 0; return err; }
            IndexPageView v = p->view();
            int hi, mid;
            if (bisect(v, key, ref, hi, mid)) {
                d_.level[d_.depth++] = {page, mid};
                foundRef = v.ref(mid);
                found = true;
                d_.positionValid = true;
                return 0;
            }
            // hi is both the last item below the pair and the number of the child to follow.
            // Levels left with index 0 at the end are dropped, as they hold nothing below the
            // pair; a pair before the first key therefore ends at depth 0.
            d_.level[d_.depth++] = {page, hi};
            page = v.child(hi);
        }
        while (d_.depth > 0 && d_.level[d_.depth - 1].index == 0) --d_.depth;
        d_.positionValid = true;
        return 0;
    }

    int next(std::int32_t& ref, IsamKeyStr& key) {
        // Depth 0 means before the first key, which needs no search.
        if (d_.depth == 0) d_.positionValid = true;
        if (!d_.positionValid) {
            bool found;
            std::int32_t r;
            // An invalid position is found again from the caller's key and ref, so these should
            // still hold the pair returned last. If that pair has been deleted, the search rests
            // on the greatest one below it and the step forward is still right.
            if (int err = search(key.view(), ref, found, r)) return err;
        }
        if (d_.root == 0) {
            d_.depth = 0;
            return 10250;
        }
        std::int32_t page;
        if (d_.depth == 0) {
            page = d_.root;
        } else {
            PagePin p;
            if (int err = get(d_.level[d_.depth - 1].page, p)) return fail(err);
            const int idx = d_.level[d_.depth - 1].index;
            if (idx < 0 || idx > p->view().count()) return fail(10170);
            // The successor of an item lies in the child behind it, if there is one; the loop
            // below then goes down to that subtree's leftmost leaf.
            page = p->view().child(idx);
        }
        while (page != 0) {
            if (d_.depth >= depthLimit()) return fail(10170);
            PagePin p;
            if (int err = get(page, p)) return fail(err);
            // Index 0 means before item 1, so the step below can raise the index in the same way
            // for a fresh leaf and for a page already in use.
            d_.level[d_.depth++] = {page, 0};
            page = p->view().child(0);
        }
        for (;;) {
            KeyPathLevel& lv = d_.level[d_.depth - 1];
            PagePin p;
            if (int err = get(lv.page, p)) return fail(err);
            IndexPageView v = p->view();
            // A used-up page hands over to its parent. The parent's index names the child just
            // finished, so after child 2 the step up continues with item 3.
            if (lv.index >= v.count() && d_.depth >= 2) {
                --d_.depth;
                continue;
            }
            if (lv.index < v.count()) {
                ++lv.index;
                ref = v.ref(lv.index);
                key.assign(v.key(lv.index));
                d_.positionValid = true;
                return 0;
            }
            // Past the last key the position returns to the start, and the following call delivers
            // the first key again.
            d_.depth = 0;
            d_.positionValid = true;
            return 10250;
        }
    }

    int fail(int err) {
        // Drops a half-finished descent, whose levels do not describe a usable position, and hands
        // the error back for a direct return.
        d_.depth = 0;
        d_.positionValid = false;
        return err;
    }

    // --- changing --------------------------------------------------------

    void beginChange() { before_ = d_; }

    // Images the page before its first change in the operation and marks it changed.
    int touch(PageBuffer* buf) {
        // Must be called before the buffer's bytes are altered. A page is imaged once per
        // operation, because a second image would record bytes the operation has already changed.
        if (std::find(imaged_.begin(), imaged_.end(), buf->page) == imaged_.end()) {
            const int c = buf->view().count();
            if (c < 1 || c > FullPage) return 10170;  // an image with this count could not be replayed
            if (int err = b_.files->savePageImage(n_, buf->page, buf->data)) return err;
            imaged_.push_back(buf->page);
            // Marks the page as waiting for its image to reach the disk; commit() clears the mark
            // after flushing the save file.
            buf->saved = true;
        }
        buf->changed = true;
        buf->files = b_.files;
        return 0;
    }

    int imageHeader(std::int32_t restoreLink) {
        // The first call decides, so restoreLink has to be right then: the chain link that the
        // allocated page is about to lose, or -2 when there is none to restore. The image is made
        // from before_, whatever d_ holds by now.
        if (headerImaged_) return 0;
        if (int err = b_.files->saveHeaderImage(n_, before_, restoreLink)) return err;
        headerImaged_ = true;
        return 0;
    }

    // A new page for the path. Only the operation's first allocation may come
    // from the free chain: the save file restores one chain link only.
    int alloc(PagePin& out) {
        PageBuffer* buf = nullptr;
        if (int err = pool_.take(buf)) return err;
        PagePin pin(buf);
        std::int32_t page;
        std::int32_t restoreLink = -2;
        // -1 marks an empty free chain.
        if (d_.firstFree == -1 || allocations_ > 0) {
            if (d_.allocated >= 0x7FFFFFFE) return 10170;
            page = d_.allocated + 1;
            // The row is appended whenever the file does not hold it: after a
            // repair the file may hold it already, or lack a row that another
            // path's header counts. Only the missing part is written, so no
            // page of another path is overwritten.
            std::int64_t size = 0;
            if (int err = b_.files->indexSize(size)) return err;
            // Page p fills the row from p * rowSize to (p + 1) * rowSize. If page 3 is needed and
            // the file ends in the middle of its row, just the second half is written.
            const std::int64_t rowEnd = (static_cast<std::int64_t>(page) + 1) * b_.rowSize;
            if (size < rowEnd) {
                const std::int64_t from = std::max(size, rowEnd - b_.rowSize);
                std::vector<std::uint8_t> zeros(static_cast<std::size_t>(rowEnd - from), 0);
                if (int err = b_.files->indexWrite(from, zeros.data(), static_cast<std::int32_t>(rowEnd - from)))
                    return err;
            }
            // This count is reached through a pointer in the block and is only raised, as another
            // path may already use more rows.
            if (page > *b_.rowsAllocated) *b_.rowsAllocated = page;
            d_.allocated = page;
            d_.lastFromFreeChain = false;
        } else {
            const std::int32_t a = d_.firstFree;
            if (a < 1 || a > d_.allocated) return 10170;
            std::uint8_t linkBytes[4];
            // A page freed earlier may still be in the pool. Its first four bytes hold the link,
            // and the buffer is given up so that the page does not end up in two buffers.
            if (PageBuffer* cached = pool_.find(b_.owner, n_, a)) {
                if (cached->pins > 0) return 10170;  // a page of the tree is in the free chain
                std::memcpy(linkBytes, cached->data, 4);
                pool_.free(cached);
            } else if (int err = b_.files->indexRead(b_.pagePos(d_, a), linkBytes, 4)) {
                return err;
            }
            const std::int32_t link = LoadI32(linkBytes);
            // A valid link is a page of this path or -1 for the end of the chain.
            if (link == 0 || link > d_.allocated || link < -1) return 10170;
            d_.firstFree = link;
            d_.freeCount -= 1;
            d_.lastFromFreeChain = true;
            page = a;
            restoreLink = link;
        }
        d_.headerChanged = true;
        ++allocations_;
        if (int err = imageHeader(restoreLink)) return err;
        std::memset(buf->data, 0, sizeof buf->data);
        buf->owner = b_.owner;
        buf->path = n_;
        buf->page = page;
        buf->filePos = b_.pagePos(d_, page);
        buf->keyLength = k_;
        buf->changed = true;
        buf->files = b_.files;
        // A page from the free chain overwrites its link: the header image
        // that restores it must reach the disk first.
        buf->saved = restoreLink != -2;
        imaged_.push_back(page);  // a new page is never imaged
        out = std::move(pin);
        return 0;
    }

    // Puts a page at the head of the free chain. Its image comes first, and
    // its link is written at the end of the operation.
    int release(PageBuffer* buf) {
        if (int err = touch(buf)) return err;
        // The page's first four bytes receive the old chain head: with firstFree 7, releasing page
        // 4 stores 7 in page 4 and makes 4 the head. From here on get() refuses the page.
        StoreI32(buf->data, d_.firstFree);
        d_.firstFree = buf->page;
        d_.freeCount += 1;
        d_.headerChanged = true;
        buf->released = true;
        return 0;
    }

    int commit(int keyDelta) {
        // A count that would leave its range was damaged: the change is undone.
        const std::int64_t keys = static_cast<std::int64_t>(d_.keyCount) + keyDelta;
        if (keyDelta != 0 && (keys < 0 || keys > 0x7FFFFFFF)) return 10170;
        if (int err = imageHeader(-2)) return err;
        // The old state must be on its way to disk before the first index page is overwritten;
        // otherwise an interrupted write could not be repaired.
        if (int err = b_.files->saveFlush()) return err;
        pool_.clearSaved();
        if (keyDelta != 0) {
            d_.keyCount += keyDelta;
            d_.headerChanged = true;
        }
        if (int err = pool_.writeOwner(b_.owner)) return err;
        // Released pages were just written with their chain links, so their buffers can go now and
        // not earlier.
        pool_.freeReleased(b_.owner);
        // Goes through the headers of all paths in the block and writes those marked as changed,
        // not just the one of this operation.
        for (int i = 1; i <= b_.pathCount; ++i) {
            if (b_.paths[i].headerChanged) {
                if (int err = b_.files->writeHeader(i)) return err;
            }
        }
        return b_.files->indexFlush();
    }

    void rollback() {
        // The repair sets the header from its image; this covers a failure
        // before the image was written.
        d_.keyCount = before_.keyCount;
        // Puts the descriptor back to the copy from beginChange() and drops the position, whose
        // levels may name pages that were split or merged. The block's pool pages are dropped too,
        // so later reads do not meet half-changed buffers.
        d_.firstFree = before_.firstFree;
        d_.freeCount = before_.freeCount;
        d_.allocated = before_.allocated;
        d_.root = before_.root;
        d_.headerChanged = false;
        d_.lastFromFreeChain = before_.lastFromFreeChain;
        d_.clearPosition();
        pool_.dropOwner(b_.owner);
    }

    // --- items -----------------------------------------------------------

    int itemSize() const { return IndexItemSize(k_); }

    RawItem makeItem(std::string_view key, std::int32_t ref, std::int32_t child) const {
        RawItem it;
        // Zeroes the bytes behind a short key, so no leftover memory gets into the index file. The
        // key must fit the item, which BtreeAddKey checks before it starts.
        std::memset(it.b, 0, sizeof it.b);
        StoreI32(it.b, ref);
        StoreI32(it.b + 4, child);
        it.b[8] = static_cast<std::uint8_t>(key.size());
        std::memcpy(it.b + 9, key.data(), key.size());
        return it;
    }

    void readItems(IndexPageView v, std::vector<RawItem>& out) const {
        for (int j = 1; j <= v.count(); ++j) {
            RawItem it;
            std::memcpy(it.b, v.item(j), static_cast<std::size_t>(itemSize()));
            out.push_back(it);
        }
    }

    void setItems(IndexPageView v, const RawItem* items, int count) const {
        for (int j = 1; j <= count; ++j)
            std::memcpy(v.item(j), items[j - 1].b, static_cast<std::size_t>(itemSize()));
        v.setCount(count);
    }

    // The items of left, the separator (item sepIdx of parent) and the items of
    // right, in key order; the separator carries right's leftmost child.
    std::vector<RawItem> gather(PageBuffer* left, PageBuffer* parent, int sepIdx, PageBuffer* right) const {
        std::vector<RawItem> seq;
        // Room for two full pages, the separator and the one item that place() inserts.
        seq.reserve(2 * FullPage + 2);
        readItems(left->view(), seq);
        RawItem sep;
        std::memcpy(sep.b, parent->view().item(sepIdx), static_cast<std::size_t>(itemSize()));
        // In the parent the separator's child is the right page itself. Once the separator moves
        // down into a page, its child must be the subtree that follows it, which is the right
        // page's leftmost.
        sep.setChild(right->view().child(0));
        seq.push_back(sep);
        readItems(right->view(), seq);
        return seq;
    }

    // Spreads seq over left (its first leftCount items) and right, with the
    // item between them as the parent's separator.
    void spread(PageBuffer* left, PageBuffer* parent, int sepIdx, PageBuffer* right, std::vector<RawItem>& seq,
                int leftCount) const {
        const int total = static_cast<int>(seq.size());
        setItems(left->view(), seq.data(), leftCount);
        // With 10 items and leftCount 4, items 0 to 3 go left, item 4 goes up and items 5 to 9 go
        // right. The rising item gives its child to the right page as leftmost child and then
        // points to that page itself.
        RawItem sep = seq[static_cast<std::size_t>(leftCount)];
        IndexPageView rv = right->view();
        rv.setChild(0, sep.child());
        setItems(rv, seq.data() + leftCount + 1, total - leftCount - 1);
        sep.setChild(right->page);
        std::memcpy(parent->view().item(sepIdx), sep.b, static_cast<std::size_t>(itemSize()));
    }

    // --- AddKey ----------------------------------------------------------

    int addKey(std::string_view key, std::int32_t ref, bool& existed) {
        // Kept as a view for the recursion, so the caller's key text must outlive the operation.
        key_ = key;
        ref_ = ref;
        existed = false;
        // The first key makes a single leaf that is also the root.
        if (d_.root == 0) {
            PagePin p;
            if (int err = alloc(p)) return err;
            IndexPageView v = p->view();
            const RawItem it = makeItem(key, ref, 0);
            setItems(v, &it, 1);
            d_.root = p->page;
            d_.headerChanged = true;
            return 0;
        }
        RawItem up;
        bool hasUp = false;
        // A split that reaches the root comes back in up. The tree then grows by one level: the
        // new root has the old one as child 0 and up as its single item.
        if (int err = insert(d_.root, nullptr, 0, 0, up, hasUp, existed)) return err;
        if (hasUp) {
            PagePin p;
            if (int err = alloc(p)) return err;
            IndexPageView v = p->view();
            v.setChild(0, d_.root);
            setItems(v, &up, 1);
            d_.root = p->page;
            d_.headerChanged = true;
        }
        return 0;
    }

    int insert(std::int32_t page, PageBuffer* parent, int ci, int depth, RawItem& up, bool& hasUp, bool& existed) {
        hasUp = false;
        if (depth >= depthLimit()) return 10170;
        PagePin p;
        if (int err = get(page, p)) return err;
        int hi, mid;
        // A match may sit on an inner page as well as on a leaf; in both cases nothing has been
        // altered yet.
        if (bisect(p->view(), key_, ref_, hi, mid)) {
            existed = true;
            return 0;
        }
        RawItem x;
        // Child 0 means that this page is a leaf. Otherwise x is filled by a split further down,
        // and it belongs right after item hi because its child is the new page to the right of the
        // one that was split.
        const std::int32_t child = p->view().child(hi);
        if (child == 0) {
            x = makeItem(key_, ref_, 0);
        } else {
            bool childUp = false;
            if (int err = insert(child, p.get(), hi, depth + 1, x, childUp, existed)) return err;
            if (!childUp) return 0;
        }
        return place(p.get(), hi, x, parent, ci, up, hasUp);
    }

    // Puts x after item pos of page P; a full page spills into a sibling or splits.
    int place(PageBuffer* P, int pos, const RawItem& x, PageBuffer* parent, int ci, RawItem& up, bool& hasUp) {
        IndexPageView v = P->view();
        const int cnt = v.count();
        if (cnt < FullPage) {
            if (int err = touch(P)) return err;
            // Opens a gap at pos + 1 by moving the cnt - pos items behind it; with pos equal to
            // cnt nothing moves and x becomes the last item.
            std::memmove(v.item(pos + 2), v.item(pos + 1), static_cast<std::size_t>((cnt - pos) * itemSize()));
            std::memcpy(v.item(pos + 1), x.b, static_cast<std::size_t>(itemSize()));
            v.setCount(cnt + 1);
            return 0;
        }
        if (parent) {
            IndexPageView pv = parent->view();
            // An inner page without items is damaged: it has no sibling to offer.
            if (pv.count() < 1) return 10170;
            // The right sibling is preferred, and the left one serves only the parent's last
            // child.
            const bool toRight = ci < pv.count();
            const int sibIdx = toRight ? ci + 1 : ci - 1;
            PagePin s;
            if (int err = get(pv.child(sibIdx), s)) return err;
            if (s.get() == P) return 10170;
            if (s->view().count() < FullPage) {
                // All three pages are imaged before any of them is changed, as the spread rewrites
                // both siblings and the separator.
                if (int err = touch(P)) return err;
                if (int err = touch(s.get())) return err;
                if (int err = touch(parent)) return err;
                PageBuffer* left = toRight ? P : s.get();
                PageBuffer* right = toRight ? s.get() : P;
                // Item i of the parent stands between children i - 1 and i, so the separator is ci
                // + 1 towards the right and ci towards the left.
                const int sepIdx = toRight ? ci + 1 : ci;
                std::vector<RawItem> seq = gather(left, parent, sepIdx, right);
                // x joins the overflowing page's items.
                const std::size_t at = toRight ? static_cast<std::size_t>(pos)
                                               : static_cast<std::size_t>(s->view().count() + 1 + pos);
                // With a left sibling of 40 items and pos 5, x goes to index 46, behind those 40,
                // the separator and five items of the full page.
                seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(at), x);
                // One item returns to the parent as separator. A full page of 62 with a right
                // sibling of 40 gives 104 items with the separator and x, so 103 are spread: 52
                // left and 51 right.
                const int spreadable = static_cast<int>(seq.size()) - 1;
                const int half = spreadable / 2;
                const int leftCount = toRight ? spreadable - half : half;  // the overflowing page gets the odd one
                spread(left, parent, sepIdx, right, seq, leftCount);
                return 0;
            }
        }
        // Split: 31 stay, the 32nd goes up, 31 move to the new page.
        std::vector<RawItem> seq;
        seq.reserve(FullPage + 1);
        readItems(v, seq);
        seq.insert(seq.begin() + pos, x);
        PagePin np;
        if (int err = alloc(np)) return err;
        if (int err = touch(P)) return err;
        setItems(v, seq.data(), HalfPage);
        up = seq[HalfPage];
        IndexPageView nv = np->view();
        // The rising item's old child becomes the new page's leftmost, and the item then points to
        // the new page. The order matters, since setChild overwrites the old child.
        nv.setChild(0, up.child());
        setItems(nv, seq.data() + HalfPage + 1, FullPage - HalfPage);
        up.setChild(np->page);
        hasUp = true;
        return 0;
    }

    // --- DeleteKey -------------------------------------------------------

    int deleteKey(std::string_view key, std::int32_t ref, bool& found) {
        key_ = key;
        ref_ = ref;
        found = false;
        // A deletion allocates no page, so there is no chain link to restore.
        if (int err = imageHeader(-2)) return err;
        if (d_.root == 0) return 0;
        bool under = false;
        if (int err = remove(d_.root, 0, found, under)) return err;
        if (!found) return 0;
        PagePin r;
        if (int err = get(d_.root, r)) return err;
        // A root without items is replaced by its child 0. After a merge that is the merged page;
        // after the last key of a single leaf it is 0, which leaves an empty tree.
        if (r->view().count() == 0) {
            // Read before release(), which writes the chain link into the page. The page was
            // imaged while it still had an item, so touch() no longer objects to its count of 0.
            const std::int32_t newRoot = r->view().child(0);
            if (int err = release(r.get())) return err;
            d_.root = newRoot;
            d_.headerChanged = true;
        }
        return 0;
    }

    int remove(std::int32_t page, int depth, bool& found, bool& under) {
        under = false;
        if (depth >= depthLimit()) return 10170;
        PagePin p;
        if (int err = get(page, p)) return err;
        IndexPageView v = p->view();
        int hi, mid;
        if (bisect(v, key_, ref_, hi, mid)) {
            found = true;
            if (v.isLeaf()) {
                if (int err = touch(p.get())) return err;
                removeItem(v, mid);
            } else {
                RawItem pred;
                bool childUnder = false;
                // An inner item cannot simply vanish, because it separates two subtrees. The
                // greatest item below it, taken from the leaf at the far right of child mid - 1,
                // replaces it and keeps the order.
                if (int err = removeLast(v.child(mid - 1), depth + 1, pred, childUnder)) return err;
                if (int err = touch(p.get())) return err;
                // The predecessor takes the item's place and keeps its child.
                std::memcpy(v.item(mid), pred.b, 4);
                // Copies the length byte and the key; together with the reference above this
                // leaves out bytes 4 to 7, the child link.
                std::memcpy(v.item(mid) + 8, pred.b + 8, static_cast<std::size_t>(k_ + 1));
                if (childUnder) {
                    if (int err = fixShort(p.get(), mid - 1)) return err;
                }
            }
        } else {
            const std::int32_t child = v.child(hi);
            // The search ended in a leaf without a match; found stays false and no page has been
            // touched.
            if (child == 0) return 0;
            bool childUnder = false;
            if (int err = remove(child, depth + 1, found, childUnder)) return err;
            if (found && childUnder) {
                if (int err = fixShort(p.get(), hi)) return err;
            }
        }
        // Counted after any repair below, because a merge takes an item out of this page too. The
        // caller repairs it in turn, and for the root deleteKey() ignores the result.
        under = p->view().count() < HalfPage;
        return 0;
    }

    // Removes the last item of the rightmost leaf below page.
    int removeLast(std::int32_t page, int depth, RawItem& out, bool& under) {
        under = false;
        if (depth >= depthLimit()) return 10170;
        PagePin p;
        if (int err = get(page, p)) return err;
        IndexPageView v = p->view();
        const int cnt = v.count();
        // A page without items has nothing to give and would make the count negative.
        if (cnt < 1) return 10170;
        if (v.isLeaf()) {
            if (int err = touch(p.get())) return err;
            std::memcpy(out.b, v.item(cnt), static_cast<std::size_t>(itemSize()));
            v.setCount(cnt - 1);
        } else {
            bool childUnder = false;
            if (int err = removeLast(v.child(cnt), depth + 1, out, childUnder)) return err;
            if (childUnder) {
                if (int err = fixShort(p.get(), cnt)) return err;
            }
        }
        under = p->view().count() < HalfPage;
        return 0;
    }

    void removeItem(IndexPageView v, int j) const {
        const int cnt = v.count();
        // The item's child link disappears with it, so this suits a leaf item or a separator whose
        // right page has just been merged away.
        std::memmove(v.item(j), v.item(j + 1), static_cast<std::size_t>((cnt - j) * itemSize()));
        v.setCount(cnt - 1);
    }

    // Child ci of parent P holds fewer than 31 items: it borrows from a sibling
    // or is merged with it.
    int fixShort(PageBuffer* P, int ci) {
        IndexPageView pv = P->view();
        const int pc = pv.count();
        if (pc < 1) return 10170;
        const bool withRight = ci < pc;
        const int leftIdx = withRight ? ci : ci - 1;
        // The right page's child number equals the separator's item number, so sepIdx serves for
        // both.
        const int sepIdx = leftIdx + 1;
        PagePin a, b;
        if (int err = get(pv.child(leftIdx), a)) return err;
        if (int err = get(pv.child(sepIdx), b)) return err;
        if (a.get() == b.get()) return 10170;
        const int shortCount = (withRight ? a : b)->view().count();
        const int s = (withRight ? b : a)->view().count();
        // Half of the sibling's surplus, rounded up. A short page of 30 beside one of 40 gets m =
        // 5 and both end with 35; a sibling of 31 gives 0 and leads to the merge.
        const int m = (s - HalfPage + 1) / 2;
        std::vector<RawItem> seq = gather(a.get(), P, sepIdx, b.get());
        if (m > 0) {
            if (int err = touch(a.get())) return err;
            if (int err = touch(b.get())) return err;
            if (int err = touch(P)) return err;
            const int leftCount = withRight ? shortCount + m : s - m;
            spread(a.get(), P, sepIdx, b.get(), seq, leftCount);
            return 0;
        }
        // The usual merge just fits: 30 items, the separator and 31 items make 62. A larger sum
        // means that the counts were not those of a sound tree.
        if (static_cast<int>(seq.size()) > FullPage) return 10170;
        if (int err = touch(a.get())) return err;
        if (int err = touch(P)) return err;
        // seq holds copies, so the right page can be released before its items are written into
        // the left one.
        if (int err = release(b.get())) return err;
        setItems(a->view(), seq.data(), static_cast<int>(seq.size()));
        // Takes the link to the released page out of the parent together with the separator. The
        // parent may now be short itself, which remove() and removeLast() check afterwards.
        removeItem(pv, sepIdx);
        return 0;
    }

private:
    BtreeBlock& b_;
    int n_;
    KeyPathDesc& d_;
    PagePool& pool_;
    int k_;

    KeyPathDesc before_;
    // The pages already imaged or newly allocated in this operation; touch() saves no image for
    // them.
    std::vector<std::int32_t> imaged_;
    bool headerImaged_ = false;
    int allocations_ = 0;
    std::string_view key_;
    std::int32_t ref_ = 0;
};

}  // namespace

int BtreeClearKey(BtreeBlock& b, int n) {
    KeyPathDesc& d = b.paths[n];
    // Puts the position before the first key, so the following BtreeNextKey delivers the lowest
    // pair. No page is read.
    d.depth = 0;
    d.positionValid = true;
    return 0;
}

int BtreeNextKey(BtreeBlock& b, int n, std::int32_t& ref, IsamKeyStr& key) {
    PagePool* pool = ThePagePool();
    if (!pool) return 10000;
    KeyOp op(b, n, *pool);
    // ref and key are also input: if a change has made the position invalid, the step starts again
    // from the pair they hold.
    return op.next(ref, key);
}

int BtreeFindKey(BtreeBlock& b, int n, std::int32_t& ref, std::string_view key) {
    PagePool* pool = ThePagePool();
    if (!pool) return 10000;
    key = Cut30(key);
    KeyOp op(b, n, *pool);
    bool found = false;
    std::int32_t r = 0;
    // On a path without duplicates the 0 is ignored and the key alone matches. With duplicates,
    // references 5 and 9 under one key leave the position just before 5, and the step below
    // returns 5.
    if (int err = op.search(key, 0, found, r)) return MapNotFound(err, 10200);
    if (found) {
        ref = r;
        return 0;
    }
    if (!op.desc().dupAllowed) return 10200;
    // No entry has reference 0: the first pair after the position is the
    // lowest one of the key, if the key is there.
    IsamKeyStr k2;
    k2.clear();
    if (int err = op.next(r, k2)) return MapNotFound(err, 10200);
    // The next pair may belong to a greater key, which means that the searched one is absent; ref
    // then keeps the caller's value.
    if (k2.view() != key) return 10200;
    ref = r;
    return 0;
}

int BtreeSearchKey(BtreeBlock& b, int n, std::int32_t& ref, IsamKeyStr& key) {
    PagePool* pool = ThePagePool();
    if (!pool) return 10000;
    KeyOp op(b, n, *pool);
    ref = 0;
    bool found = false;
    std::int32_t r = 0;
    const std::string searched = key.str();
    // Looks for the first pair at or after the key: with "B" and "D" stored, "C" returns "D" in
    // key. The search runs on a copy because key is also the output.
    if (int err = op.search(searched, 0, found, r)) return MapNotFound(err, 10210);
    if (found) {
        ref = r;
        return 0;
    }
    if (int err = op.next(ref, key)) return MapNotFound(err, 10210);
    return 0;
}

int BtreeAddKey(BtreeBlock& b, int n, std::int32_t ref, std::string_view key) {
    PagePool* pool = ThePagePool();
    if (!pool) return 10000;
    key = Cut30(key);
    KeyPathDesc& d = b.paths[n];
    // Checked before beginChange(), so a key that is too long leaves no started change behind.
    if (static_cast<int>(key.size()) > d.keyLength) return 10125;
    if (int err = b.files->beginChange()) return err;
    KeyOp op(b, n, *pool);
    op.beginChange();
    // Splits and spills move items between pages, so the stored levels may no longer fit;
    // BtreeNextKey searches its place again.
    d.positionValid = false;
    bool existed = false;
    int err = op.addKey(key, ref, existed);
    // A pair that was already there still goes through commit, but with the count unchanged, and
    // is reported as 10230 once the change has ended well.
    if (!err) err = op.commit(existed ? 0 : 1);
    if (err) op.rollback();
    // Once beginChange() has succeeded, both outcomes come through here, and rollback has already
    // reset the descriptor when err is set.
    if (int res = b.files->endChange(err, 10003)) return res;
    return existed ? 10230 : 0;
}

int BtreeDeleteKey(BtreeBlock& b, int n, std::int32_t ref, std::string_view key) {
    PagePool* pool = ThePagePool();
    if (!pool) return 10000;
    key = Cut30(key);
    if (int err = b.files->beginChange()) return err;
    KeyPathDesc& d = b.paths[n];
    KeyOp op(b, n, *pool);
    op.beginChange();
    d.positionValid = false;
    bool found = false;
    // With duplicates allowed the key and the reference must both match; otherwise the key alone
    // selects the pair, whatever ref holds.
    int err = op.deleteKey(key, ref, found);
    // A pair that was not found leaves the key count alone and is reported as 10220 after a
    // regular end of the change.
    if (!err) err = op.commit(found ? -1 : 0);
    if (err) op.rollback();
    if (int res = b.files->endChange(err, 10004)) return res;
    return found ? 0 : 10220;
}
