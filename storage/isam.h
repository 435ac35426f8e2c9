#pragma once
// The storage engine's public face: start and stop, the checks every public
// operation makes before its work, and the adapter through which the rest of
// the program calls the engine. The adapter's routines carry the operations'
// own names; the unchecked engine-level operations live in isam_engine.
//
// Nothing here shows anything or throws: every caller tests IsamSuccess
// after each call (IsamError, IsamDosError and IsamErrorClass() tell why).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/shared_types.h"
#include "storage/file_block.h"
#include "storage/isam_errors.h"
#include "storage/isam_status.h"

// --- engine start and stop ---

// Starts the engine in mode 0 (single user) or 2 (network) with up to
// pageBuffers page buffers; returns the number obtained, 0 on failure
// (10450 already started, 10451 fewer than 8 asked, 10310 another mode,
// 10000 fewer than 8 obtained).
int InitIsam(std::uint8_t mode, int pageBuffers);

// Closes every open block in the order they were opened and stops the
// engine. When a close fails, the first failing close's error is reported
// and the engine stays started (the blocks are closed all the same).
void ExitIsam();

// Asks the system for at least `count` open files (10192 when it grants fewer).
void IsamExtendHandles(std::uint16_t count);

bool IsamStarted();
int IsamMode();

// At program end: closes every block still open while the engine is started,
// and stops it. Called by the program's shutdown, not from a destructor.
void IsamCloseAtProgramEnd();

// --- adapter ---

// The engine start at program start: mode 2 when a command-line parameter
// holds "/NET" in any case, 200 page buffers. On failure an "info" box tells
// the status and the result is false; the program goes on without the engine.
bool StartIsam();
bool StartIsam(const std::vector<std::string>& params);

// The parameters of this process's command line (without the program name).
std::vector<std::string> ProcessCommandLine();

// The box text StartIsam shows when the start failed (at most 160 characters).
std::string StartIsamFailureText(int dosError, int error, int errorClass);

// Called after every adapter call with the operation's name; does nothing.
void TraceIsamCall(std::string_view what);

// The public operations. The flags of GetRec and PutRec matter only for
// network sharing, which this program does not use: callers pass false.
void CreateFileBlock(std::string_view name, int recLen, int keyPathCount, const KeyPathSpecs& specs);
void DeleteFileBlock(std::string_view name);
void OpenFileBlock(FileBlockPtr& fb, std::string_view name);
// Opens like OpenFileBlock, but refuses with 10010 (leaving nothing open) a
// block whose record length is not expectedRecLen: the engine reads and
// writes records of the length the file's header gives, so a damaged header
// would otherwise make GetRec write past the caller's record buffer.
void OpenFileBlock(FileBlockPtr& fb, std::string_view name, int expectedRecLen);
void CloseFileBlock(FileBlockPtr& fb);
void AddRec(FileBlockPtr fb, std::int32_t& ref, const void* buffer);
void GetRec(FileBlockPtr fb, std::int32_t ref, void* buffer, bool readWithoutLock = false);
void PutRec(FileBlockPtr fb, std::int32_t ref, const void* buffer, bool writeWithoutLock = false);
void DeleteRec(FileBlockPtr fb, std::int32_t ref);
std::int32_t UsedRecs(FileBlockPtr fb);
std::int32_t FileLen(FileBlockPtr fb);
void ClearKey(FileBlockPtr fb, int keyPath);
void NextKey(FileBlockPtr fb, int keyPath, std::int32_t& ref, IsamKeyStr& key);
// The key is cut to 30 characters.
void FindKey(FileBlockPtr fb, int keyPath, std::int32_t& ref, std::string_view key);
void SearchKey(FileBlockPtr fb, int keyPath, std::int32_t& ref, IsamKeyStr& key);
// The key is cut to 30 characters.
void AddKey(FileBlockPtr fb, int keyPath, std::int32_t ref, std::string_view key);
// The key is cut to 30 characters.
void DeleteKey(FileBlockPtr fb, int keyPath, std::int32_t ref, std::string_view key);

// --- for tests ---

// Replaces the page pool's creation (nullptr: the real pool), so that a test
// can make the engine obtain fewer buffers than it asks for.
void SetIsamPoolCreator(int (*create)(int asked));
