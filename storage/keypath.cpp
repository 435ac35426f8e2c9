/*
 * Converts a key path's header between its stored form and its working state. The key length is
 * not stored, so KeyPathDescLoad works it back from the page size that KeyPathHeaderFresh computed
 * from it.
 */
#include "storage/keypath.h"

KeyPathHeader KeyPathHeaderFresh(int k, bool dupAllowed) {
    KeyPathHeader h{};
    h.firstFree = -1;
    h.freeCount = 0;
    h.allocated = 0;
    h.pageSize = KeyPathPageSize(k);
    h.root = 0;
    h.dupAllowed = dupAllowed ? 1 : 0;
    h.reserved = 0;
    h.keyCount = 0;
    h.itemsPerPage = KeyPathItemsPerPage;
    return h;
}

int KeyPathDescLoad(const KeyPathHeader& h, KeyPathDesc& desc) {
    const int ipp = h.itemsPerPage == 0 ? KeyPathItemsPerPage : h.itemsPerPage;
    if (ipp != KeyPathItemsPerPage) return 10122;
    // The key length follows from the page size; a page size that is not
    // 62 items of k + 9 bytes plus the page head gives no whole number.
    const std::int64_t x = (static_cast<std::int64_t>(h.pageSize) * 10000 - 60000) / ipp - 90000;
    // Key length 10 gives page size 1184: 11780000 / 62 - 90000 = 100000, so k is 10. With 1185, x
    // is 100161 and the remainder 161 refuses it.
    if (x % 10000 != 0) return 10120;
    const std::int64_t k = x / 10000;
    // A page size of 6 passes the remainder test with k = -9 and is caught here.
    if (k < 1 || k > 30) return 10121;

    // The checks all precede the first write, so a refused header leaves desc as it was.
    desc.keyCount = h.keyCount;
    desc.firstFree = h.firstFree;
    desc.freeCount = h.freeCount;
    desc.allocated = h.allocated;
    desc.pageSize = h.pageSize;
    desc.root = h.root;
    desc.itemsPerPage = ipp;
    desc.dupAllowed = h.dupAllowed != 0;
    desc.keyLength = static_cast<int>(k);
    desc.headerChanged = false;
    desc.lastFromFreeChain = false;
    desc.clearPosition();
    return 0;
}

KeyPathHeader KeyPathDescHeader(const KeyPathDesc& desc) {
    KeyPathHeader h{};
    h.firstFree = desc.firstFree;
    h.freeCount = desc.freeCount;
    h.allocated = desc.allocated;
    h.pageSize = desc.pageSize;
    h.root = desc.root;
    h.dupAllowed = desc.dupAllowed ? 1 : 0;
    h.reserved = 0;
    h.keyCount = desc.keyCount;
    h.itemsPerPage = static_cast<std::int16_t>(desc.itemsPerPage);
    return h;
}
