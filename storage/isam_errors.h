#pragma once
// The engine's error numbers with their meanings and classes.
//   class 0  no error
//   class 1  not found (a key, a file)
//   class 2  lock or network
//   class 3  an input or output error that the repair undid
//   class 4  everything else
#include <cstddef>
#include <span>

struct IsamErrorInfo {
    int number;
    const char* meaning;
    int errorClass;
};

// Every number this engine sets, in ascending order.
std::span<const IsamErrorInfo> IsamErrorTable();

// The class of any error number, by the rule above (numbers the table does
// not list are classed too: 10200 to 10299 are "not found", and so on).
int IsamErrorClassOf(int number);

// The class of the last engine error (IsamError).
int IsamErrorClass();
