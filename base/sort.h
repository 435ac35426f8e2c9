#pragma once
// An in-memory sort of up to 8192 small items by a text key, for the pick
// lists: StartSort, SortAddItem for each item, DoSort, SortNextItem until the
// items are used up, EndSort. Up to five sorts may be open at once (the user
// interface may start one while another sorts); every call works on the
// innermost. Keys compare byte by byte as counted strings; items with equal
// keys come out in the order the quicksort leaves them. Items live in plain
// heap buffers; no movable global memory is involved.
#include <cstdint>
#include <functional>

#include "base/counted.h"

struct SortItem {
    std::int32_t ref;  // the caller's record number
    Strng40 key;
};

constexpr int SortMaxDepth = 5;
constexpr std::int32_t SortMaxItems = 8192;

// Opens a sort for at most `count` items. False, with an information box,
// when five sorts are open, when count is above 8192 or when memory is short;
// the level opened then accepts nothing, and the caller still calls EndSort.
bool StartSort(std::int32_t count);
// Copies the item in; ignored once the announced count is reached or when
// the sort could not be opened.
void SortAddItem(const SortItem& item);
// Sorts what was added and rewinds for reading.
void DoSort();
// The next item in key order, taken out of the sort; reference 0 and an
// empty key when none is left.
void SortNextItem(SortItem& item);
// Frees what is left and closes the innermost sort; nothing when none is open.
void EndSort();

// The number of open sorts, 0..5.
std::int32_t SortDepth();

// Called every tenth step of a sort so the windows stay alive (the Qt side
// installs event processing); empty by default.
void SetSortEventHook(std::function<void()> hook);
