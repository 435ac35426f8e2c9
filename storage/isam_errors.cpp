/*
 * Pairs a table of the engine's error numbers with a separate rule that gives any number its
 * class. IsamErrorClass passes the last engine error to IsamErrorClassOf, which tests ranges and
 * single numbers in turn and never looks in the table. A new number therefore needs a table row
 * and, unless class 4 suits it, a place in the rule.
 */
#include "storage/isam_errors.h"

#include "storage/isam_status.h"

namespace {

// The rows are kept in ascending order by hand, since nothing sorts them. The class column must
// agree with IsamErrorClassOf: 10230 has class 1 here and falls in 10200 to 10299 there.
constexpr IsamErrorInfo kErrors[] = {
    {0, "no error", 0},
    {9900, "path not found", 2},
    {9901, "too many open files", 4},
    {9903, "file not found", 1},
    {9904, "invalid file handle", 4},
    {9908, "invalid access", 4},
    {10000, "fewer than 8 page buffers", 4},
    {10001, "AddRec failed, the repair succeeded", 3},
    {10002, "DeleteRec failed, the repair succeeded", 3},
    {10003, "AddKey failed, the repair succeeded", 3},
    {10004, "DeleteKey failed, the repair succeeded", 3},
    {10010, "index file cannot be opened, or record file marked in update", 4},
    {10020, "record length of 20 or less", 4},
    {10030, "no memory for the key path states", 4},
    {10050, "more than 100 key paths asked at create", 4},
    {10055, "key length 0 or above 30 at create", 4},
    {10060, "more than 100 key paths in a record file", 4},
    {10070, "fewer bytes read than asked", 4},
    {10075, "fewer bytes written than asked", 4},
    {10080, "CloseFileBlock of a block that is not open", 4},
    {10090, "no memory at create", 4},
    {10100, "no memory at open", 4},
    {10120, "index header: page size does not match the items per page", 4},
    {10121, "index header: key length outside 1 to 30", 4},
    {10122, "index header: more than 62 items per page", 4},
    {10125, "key longer than the key path's key length", 4},
    {10130, "PutRec of record 0", 4},
    {10135, "DeleteRec of a number outside 1 to allocated", 4},
    {10140, "any other operating-system failure", 4},
    {10160, "closing a file of the block failed", 4},
    {10164, "key path number 0 or above the block's count", 4},
    {10170, "broken free chain of records or pages", 4},
    {10180, "the repair failed", 4},
    {10192, "fewer file handles granted than asked", 4},
    {10200, "FindKey: key not found", 1},
    {10210, "SearchKey: no key equal or greater", 1},
    {10220, "DeleteKey: pair not found", 1},
    {10230, "AddKey: the pair (or key, without duplicates) exists", 1},
    {10250, "NextKey: no further key", 1},
    {10310, "InitIsam: mode other than 0 and 2", 2},
    {10445, "no valid open file block given", 4},
    {10450, "InitIsam while started", 4},
    {10451, "InitIsam with fewer than 8 page buffers asked", 4},
    {10455, "engine not started", 4},
};

}  // namespace

// The span views the static array, so it stays valid for the whole run and the caller frees
// nothing.
std::span<const IsamErrorInfo> IsamErrorTable() { return kErrors; }

int IsamErrorClassOf(int number) {
    if (number == 0) return 0;
    if (number == 9903 || (number >= 10200 && number <= 10299) || number == 10410) return 1;
    switch (number) {
        // 10310 (a mode other than 0 and 2) is a network set-up fault like
        // the others here, as the table above classes it.
        case 9900: case 10065: case 10110: case 10306: case 10310: case 10330: case 10332:
        case 10335: case 10355: case 10360: case 10390: case 10397: case 10399:
            return 2;
        default:
            break;
    }
    // The whole range is class 3, so 10005 gives 3 although it has no row; 10010 is past it and
    // gives 4.
    if (number >= 10001 && number <= 10009) return 3;
    // Unlisted and negative numbers end here too, so a caller gets no sign that a number is
    // unknown.
    return 4;
}

int IsamErrorClass() { return IsamErrorClassOf(IsamError); }
