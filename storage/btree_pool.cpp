/*
 * Keeps index pages in buffers that buffers_ owns and that are chained by use from lru_ to mru_.
 * On a miss in find, take hands out an emptied buffer; it neither reads the page nor pins the
 * buffer. Changed pages reach the file through write, when take reuses their buffer or writeOwner
 * is called.
 */
#include "storage/btree_pool.h"

#include <new>

#include "storage/btree.h"
#include "storage/file_block.h"

PagePool::PagePool(int n) {
    for (int i = 0; i < n; ++i) {
        PageBuffer* b = new (std::nothrow) PageBuffer;
        if (!b) break;
        buffers_.emplace_back(b);
        linkMru(b);
    }
}

PagePool::~PagePool() = default;

// b must be in the list: on a buffer already out of it both links are null, so lru_ and mru_ would
// be cleared and the list lost.
void PagePool::unlink(PageBuffer* b) {
    if (b->prev) b->prev->next = b->next; else lru_ = b->next;
    if (b->next) b->next->prev = b->prev; else mru_ = b->prev;
    b->prev = b->next = nullptr;
}

void PagePool::linkMru(PageBuffer* b) {
    b->prev = mru_;
    b->next = nullptr;
    if (mru_) mru_->next = b; else lru_ = b;
    mru_ = b;
}

void PagePool::linkLru(PageBuffer* b) {
    b->next = lru_;
    b->prev = nullptr;
    if (lru_) lru_->prev = b; else mru_ = b;
    lru_ = b;
}

PageBuffer* PagePool::find(const void* owner, int path, std::int32_t page) {
    for (PageBuffer* b = mru_; b; b = b->prev) {
        if (b->owner == owner && b->path == path && b->page == page) {
            if (b != mru_) { unlink(b); linkMru(b); }
            return b;
        }
    }
    return nullptr;
}

int PagePool::take(PageBuffer*& out) {
    out = nullptr;
    PageBuffer* b = lru_;
    while (b && b->pins > 0) b = b->next;
    if (!b) return 10000;  // the operation holds every buffer
    // Written before the buffer is emptied, so a failed write leaves the page and its changed mark
    // intact.
    if (b->owner && b->changed) {
        if (int err = write(b)) return err;
    }
    b->owner = nullptr;
    b->files = nullptr;
    b->path = 0;
    b->page = 0;
    b->changed = b->saved = b->released = false;
    unlink(b);
    linkMru(b);
    out = b;
    return 0;
}

int PagePool::write(PageBuffer* b) {
    if (!b->changed || !b->files) return 0;
    // One flush serves the pages after it: of three saved pages in writeOwner only the first
    // flushes, as clearSaved drops the other marks.
    if (b->saved) {
        if (int err = b->files->saveFlush()) return err;
        clearSaved();
    }
    // A released page carries only its free-chain link.
    const std::int32_t n = b->released ? 4 : b->view().usedSize();
    // 31 items with keys of capacity 10 give 6 + 31 * 19 = 595 bytes. After a failure changed
    // stays set.
    if (int err = b->files->indexWrite(b->filePos, b->data, n)) return err;
    b->changed = false;
    return 0;
}

int PagePool::writeOwner(const void* owner) {
    for (PageBuffer* b = lru_; b; b = b->next) {
        if (b->owner == owner && b->changed) {
            if (int err = write(b)) return err;
        }
    }
    return 0;
}

void PagePool::clearSaved() {
    for (auto& b : buffers_) b->saved = false;
}

void PagePool::free(PageBuffer* b) {
    b->owner = nullptr;
    b->files = nullptr;
    b->path = 0;
    b->page = 0;
    b->changed = b->saved = b->released = false;
    unlink(b);
    linkLru(b);
}

void PagePool::freeReleased(const void* owner) {
    // Goes over buffers_ because free relinks the buffer, which would derail a walk along next.
    for (auto& b : buffers_)
        if (b->owner == owner && b->released && !b->changed) free(b.get());
}

void PagePool::dropOwner(const void* owner) {
    for (auto& b : buffers_)
        if (b->owner == owner) free(b.get());
}

int PagePool::pinnedCount() const {
    int n = 0;
    for (const auto& b : buffers_) n += b->pins > 0;
    return n;
}

int PagePool::changedCount(const void* owner) const {
    int n = 0;
    for (const auto& b : buffers_) n += b->owner == owner && b->changed;
    return n;
}

namespace {
std::unique_ptr<PagePool> thePool;
}

PagePool* ThePagePool() { return thePool.get(); }

int PagePoolCreate(int n) {
    // The old pool goes without writing its changed pages.
    thePool.reset();
    // The repair and the closing of a block drop its buffers through this hook.
    IndexHooks hooks;
    hooks.dropBlockBuffers = &PagePoolDropOwner;
    SetIndexHooks(hooks);
    thePool.reset(new (std::nothrow) PagePool(n < 0 ? 0 : n));
    return thePool ? thePool->size() : 0;
}

void PagePoolFree() { thePool.reset(); }

void PagePoolDropOwner(const void* owner) {
    // The hook stays set after PagePoolFree, so there may be no pool here.
    if (thePool) thePool->dropOwner(owner);
}
