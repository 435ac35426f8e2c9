#pragma once
// The page pool: one ring of page buffers shared by every open file block,
// ordered from the least to the most recently used. A buffer that an
// operation holds is pinned and is never taken for another page.
#include <cstdint>
#include <memory>
#include <vector>

#include "storage/btree_page.h"

class BtreeFiles;

struct PageBuffer {
    const void* owner = nullptr;   // the file block; nullptr when the buffer is free
    BtreeFiles* files = nullptr;   // where a changed page is written (set while it is changed)
    int path = 0;
    std::int32_t page = 0;
    std::int64_t filePos = 0;      // of the page in the index file
    int keyLength = 0;
    bool changed = false;          // differs from the file
    bool saved = false;            // must not reach the file before the save file is flushed
    bool released = false;         // freed page: only its 4-byte free-chain link is written
    int pins = 0;

    PageBuffer* prev = nullptr;    // towards the least recently used end
    PageBuffer* next = nullptr;    // towards the most recently used end
    alignas(8) std::uint8_t data[IndexPageMaxBytes];

    IndexPageView view() { return IndexPageView(data, keyLength); }
};

class PagePool {
public:
    // Up to n buffers, as many as memory allows.
    explicit PagePool(int n);
    ~PagePool();
    PagePool(const PagePool&) = delete;
    PagePool& operator=(const PagePool&) = delete;

    int size() const { return static_cast<int>(buffers_.size()); }

    // The buffer holding (owner, path, page), searched from the most recently
    // used end; a hit becomes the most recently used. nullptr when none.
    PageBuffer* find(const void* owner, int path, std::int32_t page);

    // The least recently used buffer that is not pinned, written first when it
    // holds a changed page, emptied and made the most recently used. Returns 0,
    // the error of the write, or 10000 when every buffer is pinned.
    int take(PageBuffer*& out);

    // Writes a changed buffer: the save file is flushed first when the buffer
    // is marked saved (and every saved mark cleared), then its used part.
    int write(PageBuffer* b);

    // Writes every changed buffer of owner, in pool order.
    int writeOwner(const void* owner);

    // Clears every saved mark (after the save file was flushed).
    void clearSaved();

    // The buffer loses its owner and moves to the least recently used end, so
    // free buffers are reused first.
    void free(PageBuffer* b);

    // Frees the buffers of owner's released pages (once their links are written).
    void freeReleased(const void* owner);

    // Every buffer of owner is freed without being written.
    void dropOwner(const void* owner);

    int pinnedCount() const;
    int changedCount(const void* owner) const;

private:
    void unlink(PageBuffer* b);
    void linkMru(PageBuffer* b);
    void linkLru(PageBuffer* b);

    std::vector<std::unique_ptr<PageBuffer>> buffers_;
    PageBuffer* lru_ = nullptr;
    PageBuffer* mru_ = nullptr;
};

// The engine's pool, created at the engine's start.
PagePool* ThePagePool();
// Creates the pool with up to n buffers (replacing one that exists) and
// returns the number obtained.
int PagePoolCreate(int n);
void PagePoolFree();
// Drops every buffer of a file block without writing it (the repair and the
// closing of a block call it).
void PagePoolDropOwner(const void* owner);

// Holds a pin on a buffer for the time an operation uses its page.
class PagePin {
public:
    PagePin() = default;
    explicit PagePin(PageBuffer* b) : b_(b) { if (b_) ++b_->pins; }
    ~PagePin() { reset(); }
    PagePin(const PagePin&) = delete;
    PagePin& operator=(const PagePin&) = delete;
    PagePin(PagePin&& o) noexcept : b_(o.b_) { o.b_ = nullptr; }
    PagePin& operator=(PagePin&& o) noexcept {
        if (this != &o) { reset(); b_ = o.b_; o.b_ = nullptr; }
        return *this;
    }
    void reset() { if (b_) { --b_->pins; b_ = nullptr; } }
    PageBuffer* get() const { return b_; }
    PageBuffer* operator->() const { return b_; }
    explicit operator bool() const { return b_ != nullptr; }

private:
    PageBuffer* b_ = nullptr;
};
