#pragma once
// The engine's status: one set for the whole process. Every public engine
// operation clears it first; the first step that fails sets it, and the steps
// after it test IsamSuccess and do nothing.

extern bool IsamSuccess;
extern int IsamError;     // engine error number of the last failure, 0 when none
extern int IsamDosError;  // first operating-system error (Windows numbering) since the last clear

void ClearIsamStatus();

// IsamSuccess := false, IsamError := err (a later call replaces the number).
void IsamSetError(int err);

// Records an operating-system error unless one is already recorded.
void IsamSetDosError(int winErr);

// Saves and restores the whole status, for clean-up steps whose own failures
// must not replace the error that made them run.
struct IsamStatusSnapshot {
    bool success;
    int error;
    int dosError;
    static IsamStatusSnapshot Take() { return {IsamSuccess, IsamError, IsamDosError}; }
    void Restore() const {
        IsamSuccess = success;
        IsamError = error;
        IsamDosError = dosError;
    }
};

// Engine error numbers.
enum IsamErrorNumber : int {
    IsamErrPathNotFound = 9900,
    IsamErrTooManyFiles = 9901,
    IsamErrFileNotFound = 9903,
    IsamErrBadHandle = 9904,
    IsamErrInvalidAccess = 9908,
    IsamErrAddRecRepaired = 10001,
    IsamErrDeleteRecRepaired = 10002,
    IsamErrAddKeyRepaired = 10003,
    IsamErrDeleteKeyRepaired = 10004,
    IsamErrBadFile = 10010,
    IsamErrRecLen = 10020,
    IsamErrNoMemHeaders = 10030,
    IsamErrTooManyPathsCreate = 10050,
    IsamErrKeyLenCreate = 10055,
    IsamErrTooManyPathsFile = 10060,
    IsamErrShortRead = 10070,
    IsamErrShortWrite = 10075,
    IsamErrNotOpen = 10080,
    IsamErrNoMemCreate = 10090,
    IsamErrNoMemOpen = 10100,
    IsamErrPageSize = 10120,
    IsamErrKeyLen = 10121,
    IsamErrItemsPerPage = 10122,
    IsamErrKeyTooLong = 10125,
    IsamErrPutRecRef = 10130,
    IsamErrDeleteRecRef = 10135,
    IsamErrOs = 10140,
    IsamErrClose = 10160,
    IsamErrKeyPathNumber = 10164,
    IsamErrFreeChain = 10170,
    IsamErrRepairFailed = 10180,
    IsamErrNoBlock = 10445,
};
