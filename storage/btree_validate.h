#pragma once
// A full check of the key paths of an index file, as they stand in the file:
// the tests and the crash-safety suite use it after every step.
#include <cstdint>
#include <string>
#include <vector>

#include "storage/btree.h"

// Checks key path `path` whose header sits at `offset` of row 0: every page
// readable and well formed, the root holding 1 to 62 items and every other
// page 31 to 62, the pairs in ascending order (distinct keys without
// duplicates), every leaf at one depth, the header's key count equal to the
// pairs in the tree, the free chain well linked, as long as its count and
// apart from the tree, and every allocated page either in the tree or free.
// When mem is given, the in-memory header must equal the stored one.
// Returns the faults found, empty when there is none.
std::vector<std::string> ValidateKeyPath(BtreeFiles& files, std::int32_t rowSize, std::int32_t offset,
                                         const KeyPathDesc* mem = nullptr);

// Every key path of a block (entries 1..pathCount of b.paths).
std::vector<std::string> ValidateIndex(BtreeBlock& b);
