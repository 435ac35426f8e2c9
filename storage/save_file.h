#pragma once
// The save file: the journal of before-images that lets an interrupted change
// be undone. Byte 0 has no meaning; the change records of the operation in
// progress follow from offset 1, and between operations the file is 1 byte.
#include <cstddef>
#include <cstdint>

#include "storage/file_block.h"

constexpr std::int16_t SaveTagHeader = 1000;
constexpr std::int16_t SaveTagEnd = 2000;
constexpr int SaveHeaderImageSize = 36;
constexpr std::int32_t SaveNoRestoreLink = -2;

// Call first in every changing operation: false (error 10180) when the block
// refuses changes because an undo is pending in its save file.
bool SaveBeginChange(FileBlockRec& fb);

// Appends bytes at the end of the save file. They are gathered and reach the
// file in one write at the next SaveFlush (or before a repair).
void SaveAppend(FileBlockRec& fb, const void* bytes, std::size_t n);

// Every image carries a check of its own bytes in its spare bytes (never 0);
// the repair ends at the first image whose check fails, and replays a save
// file whose first image has no check (check bytes 0) as it stands.

// Appends a header image record (tag 1000). Path 0 is the record file;
// `overwrittenRec` is the record whose first four bytes the change overwrites
// with a free-chain link (0 when none; record file only).
void SaveHeaderImage(FileBlockRec& fb, int path, const KeyPathDesc& before, std::int32_t restoreLink,
                     std::int32_t overwrittenRec = 0);

// Appends a page image record for page `page` of key path `path`, from the
// page as stored: int16 item count c (1 to 62), int32 leftmost child, c items.
void SavePageImage(FileBlockRec& fb, int path, std::int32_t page, const void* storedPage);

// Flushes the save file.
void SaveFlush(FileBlockRec& fb);

// Cuts the save file back to its first byte and flushes it. A failure leaves
// the block refusing changes.
void ResetSaveFile(FileBlockRec& fb);

// Replays the save file: drops the block's page buffers, restores every image
// and resets the save file. false with error 10180 when it fails; the block
// then refuses changes until it is reopened.
bool RepairFileBlock(FileBlockRec& fb);

// The end of a changing operation: on success the save file is reset; after a
// failure the repair runs and the operation fails with repairedError (10001 to
// 10004), or 10180 when the repair failed. The failing step's IsamDosError is kept.
void SaveEndChange(FileBlockRec& fb, int repairedError);
