/*
 * Checks an index page's count, child links and key lengths, returning 10170 at the first
 * violation.
 */
#include "storage/btree_page.h"

int IndexPageCheck(const std::uint8_t* bytes, int k, std::int32_t allocated) {
    IndexPageView v(const_cast<std::uint8_t*>(bytes), k);
    const int c = v.count();
    if (c < 0 || c > KeyPathItemsPerPage) return 10170;
    // Child 0 decides: if zero, all must be zero; otherwise each lies in 1..allocated.
    const bool leaf = v.child(0) == 0;
    for (int j = 0; j <= c; ++j) {
        const std::int32_t ch = v.child(j);
        if (leaf ? ch != 0 : (ch < 1 || ch > allocated)) return 10170;
        if (j >= 1 && v.item(j)[8] > k) return 10170;
    }
    return 0;
}
