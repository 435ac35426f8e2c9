/*
 * Keeps an index and its undo log in two byte vectors, so that key path code can be run, made to
 * fail and rolled back without real files. Before a page or header changes, its old content is
 * appended to the log; saveFlush then allows the index writes, and endChange either empties the
 * log or replays it. Index writes that come before that flush are counted, not refused. The block
 * handed out points into the object itself, so the object must stay where it is while the block is
 * in use.
 */
#pragma once
// An index file and a save file in memory, with a replay of the save file,
// for testing the key paths apart from the file layer. failAt makes the Nth
// write, read or flush from now on fail (once).
#include <cstdint>
#include <cstring>
#include <vector>

#include "storage/btree.h"
#include "storage/btree_page.h"
#include "storage/btree_pool.h"
#include "storage/keypath.h"

class MemIndex : public BtreeFiles {
public:
    // One key path per (key length, duplicates) pair.
    MemIndex(std::vector<std::pair<int, bool>> specs) {
        // Paths are numbered from 1, so slot 0 stays unused.
        paths.resize(specs.size() + 1);
        std::int32_t off = 0;
        for (std::size_t i = 0; i < specs.size(); ++i) {
            KeyPathDesc& d = paths[i + 1];
            KeyPathDescLoad(KeyPathHeaderFresh(specs[i].first, specs[i].second), d);
            // A row holds one page of every path side by side. Key lengths 30 and 1 give offsets 0
            // and 2424 and a row of 2424 + 626 = 3050 bytes; row 0 holds the headers.
            d.offset = off;
            off += d.pageSize;
        }
        rowSize = off;
        index.assign(static_cast<std::size_t>(rowSize), 0);
        for (std::size_t i = 1; i < paths.size(); ++i) writeHeader(static_cast<int>(i));
        block();
    }

    // The pointers lead to the live members, so changes made through the block show up here at
    // once. Resizing paths afterwards would leave blk.paths dangling.
    BtreeBlock& block() {
        blk.owner = this;
        blk.files = this;
        blk.rowSize = rowSize;
        blk.rowsAllocated = &rowsAllocated;
        blk.paths = paths.data();
        blk.pathCount = static_cast<int>(paths.size()) - 1;
        return blk;
    }

    // As a close and an open: the buffers go, the headers are read again.
    void reopen() {
        PagePoolDropOwner(this);
        rowsAllocated = 0;
        for (std::size_t i = 1; i < paths.size(); ++i) {
            KeyPathHeader h;
            std::memcpy(&h, index.data() + paths[i].offset, sizeof h);
            KeyPathDescLoad(h, paths[i]);
            // The file has as many rows as its longest path: 5 and 2 allocated pages make 5 rows.
            rowsAllocated = std::max(rowsAllocated, paths[i].allocated);
        }
    }

    int failAt = 0;  // 0: never
    int calls = 0;
    int flushes = 0;
    bool repaired = false;

    // The count runs from construction, whose header writes are included. With two paths calls
    // starts at 2, so failAt = 5 strikes the third call after that. Clearing failAt lets later
    // calls succeed.
    bool hit() {
        ++calls;
        if (failAt > 0 && calls == failAt) {
            failAt = 0;
            return true;
        }
        return false;
    }

    int indexRead(std::int64_t pos, void* buf, std::int32_t n) override {
        if (hit()) return 10070;
        // A read past the end gives the same error as a failed one, and no part of the buffer is
        // filled.
        if (pos < 0 || pos + n > static_cast<std::int64_t>(index.size())) return 10070;
        std::memcpy(buf, index.data() + pos, static_cast<std::size_t>(n));
        return 0;
    }
    int indexWrite(std::int64_t pos, const void* buf, std::int32_t n) override {
        if (hit()) return 10075;
        // Bytes whose undo is still only in the unflushed save file must not change.
        for (std::int64_t p : guarded)
            if (pos < p + 4 && p < pos + n) ++earlyWrites;
        return rawWrite(pos, buf, n);
    }
    // Neither counted nor checked against guarded, so the replay can neither be struck by failAt
    // nor raise earlyWrites. A gap before pos is filled with zeros.
    int rawWrite(std::int64_t pos, const void* buf, std::int32_t n) {
        if (static_cast<std::int64_t>(index.size()) < pos + n) index.resize(static_cast<std::size_t>(pos + n), 0);
        std::memcpy(index.data() + pos, buf, static_cast<std::size_t>(n));
        return 0;
    }
    int indexSize(std::int64_t& size) override {
        size = static_cast<std::int64_t>(index.size());
        return 0;
    }
    int indexFlush() override {
        if (hit()) return 10140;
        ++flushes;
        return 0;
    }
    int beginChange() override { return 0; }
    // Appends count, path, a zero, the used items, the page number and the page's link, 14 bytes
    // plus the items. Three items of key length 1 take 14 + 3 * 10 = 44 bytes. The count doubles
    // as the record's tag, so the page must hold 1 to 62 items.
    int savePageImage(int path, std::int32_t page, const std::uint8_t* used) override {
        if (hit()) return 10075;
        const int c = LoadI16(used);
        const int k = paths[static_cast<std::size_t>(path)].keyLength;
        put16(static_cast<std::int16_t>(c));
        put16(static_cast<std::int16_t>(path));
        put16(0);
        save.insert(save.end(), used + 6, used + 6 + c * (k + 9));
        // With rows of 3050 bytes, page 2 of the path at offset 2424 starts at 2 * 3050 + 2424 =
        // 8524.
        guarded.push_back(static_cast<std::int64_t>(page) * rowSize + paths[static_cast<std::size_t>(path)].offset);
        put32(page);
        put32(LoadI32(used + 2));
        return 0;
    }
    // A record of 36 bytes: tag, path, the 28-byte header and a link. Link -2 means that no page
    // needs its link restored; any other value belongs to page firstFree, which must then exist
    // and is guarded too.
    int saveHeaderImage(int path, const KeyPathDesc& before, std::int32_t link) override {
        if (hit()) return 10075;
        put16(1000);
        put16(static_cast<std::int16_t>(path));
        const KeyPathHeader h = KeyPathDescHeader(before);
        const auto* p = reinterpret_cast<const std::uint8_t*>(&h);
        save.insert(save.end(), p, p + sizeof h);
        put32(link);
        const std::int32_t off = paths[static_cast<std::size_t>(path)].offset;
        guarded.push_back(off);
        if (link != -2) guarded.push_back(static_cast<std::int64_t>(h.firstFree) * rowSize + off);
        return 0;
    }
    int saveFlush() override {
        if (hit()) return 10140;
        // From here the undo data counts as stored and the index may be overwritten. A failed
        // flush returns earlier and leaves the guards standing.
        guarded.clear();
        ++flushes;
        return 0;
    }
    int writeHeader(int path) override {
        KeyPathDesc& d = paths[static_cast<std::size_t>(path)];
        const KeyPathHeader h = KeyPathDescHeader(d);
        if (int err = indexWrite(d.offset, &h, sizeof h)) return err;
        // Cleared only after a good write, so a failed one leaves the header marked as changed.
        d.headerChanged = false;
        return 0;
    }
    int endChange(int err, int repairedError) override {
        guarded.clear();
        if (err == 0) {
            // Cutting the log to its first byte completes the change; nothing can be undone after
            // that.
            save.resize(1);
            return 0;
        }
        // Set before the replay, so it tells that a repair was tried, even if the result is 10180.
        repaired = true;
        return repair() ? repairedError : 10180;
    }

    // The replay of the save file: page images back into their places, then
    // headers with their restore links.
    bool repair() {
        // Buffered pages may hold the abandoned change and must not be used once the old bytes are
        // back.
        PagePoolDropOwner(this);
        std::size_t at = 1;
        while (at + 2 <= save.size()) {
            const int tag = get16(at);
            const int path = get16(at + 2);
            if (path < 1 || path >= static_cast<int>(paths.size())) return false;
            KeyPathDesc& d = paths[static_cast<std::size_t>(path)];
            // The tag gives the record's length. For 3 items of 10 bytes the page number is at at
            // + 36, the link at at + 40 and the next record at at + 44.
            if (tag >= 1 && tag <= 62) {
                const std::size_t items = static_cast<std::size_t>(tag) * static_cast<std::size_t>(d.keyLength + 9);
                std::vector<std::uint8_t> used(6 + items);
                StoreI16(used.data(), static_cast<std::int16_t>(tag));
                std::memcpy(used.data() + 6, save.data() + at + 6, items);
                const std::int32_t page = LoadI32(save.data() + at + 6 + items);
                std::memcpy(used.data() + 2, save.data() + at + 10 + items, 4);
                rawWrite(static_cast<std::int64_t>(page) * rowSize + d.offset, used.data(),
                         static_cast<std::int32_t>(used.size()));
                at += 14 + items;
            } else if (tag == 1000) {
                KeyPathHeader h;
                std::memcpy(&h, save.data() + at + 4, sizeof h);
                const std::int32_t link = LoadI32(save.data() + at + 32);
                // If firstFree is 3 and the link is 7, page 3 starts with 7 again and the free
                // chain is whole.
                if (link != -2) {
                    std::uint8_t b[4];
                    StoreI32(b, link);
                    rawWrite(static_cast<std::int64_t>(h.firstFree) * rowSize + d.offset, b, 4);
                }
                // The offset is not part of the stored header, so the load must leave d.offset
                // alone: the next write depends on it.
                if (KeyPathDescLoad(h, d) != 0) return false;
                rawWrite(d.offset, &h, sizeof h);
                at += 36;
            } else {
                return false;
            }
        }
        save.resize(1);
        return true;
    }

    std::vector<std::uint8_t> index;
    // A single zero byte is the empty state; records start at position 1.
    std::vector<std::uint8_t> save = {0};
    // The first 4 bytes of every page (and header) imaged since the last save flush.
    std::vector<std::int64_t> guarded;
    // Stays 0 as long as each saved image is flushed before its place in the index is overwritten.
    int earlyWrites = 0;
    std::vector<KeyPathDesc> paths;
    std::int32_t rowSize = 0;
    std::int32_t rowsAllocated = 0;
    BtreeBlock blk;

private:
    void put16(std::int16_t v) {
        std::uint8_t b[2];
        StoreI16(b, v);
        save.insert(save.end(), b, b + 2);
    }
    void put32(std::int32_t v) {
        std::uint8_t b[4];
        StoreI32(b, v);
        save.insert(save.end(), b, b + 4);
    }
    int get16(std::size_t at) const { return LoadI16(save.data() + at); }
};
