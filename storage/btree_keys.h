#pragma once
// The key operations of a file block's key paths, at engine level: each starts
// from a cleared status and reports through IsamSuccess / IsamError. The
// entry checks of the public interface wrap them.
#include <cstdint>
#include <string_view>

#include "base/shared_types.h"
#include "storage/btree.h"
#include "storage/file_block.h"

namespace isam_engine {
void ClearKey(FileBlockPtr fb, int n);
void NextKey(FileBlockPtr fb, int n, std::int32_t& ref, IsamKeyStr& key);
void FindKey(FileBlockPtr fb, int n, std::int32_t& ref, std::string_view key);
void SearchKey(FileBlockPtr fb, int n, std::int32_t& ref, IsamKeyStr& key);
void AddKey(FileBlockPtr fb, int n, std::int32_t ref, std::string_view key);
void DeleteKey(FileBlockPtr fb, int n, std::int32_t ref, std::string_view key);
}  // namespace isam_engine

// The files of an open block as the key paths use them; lives as long as one
// operation.
class FileBlockIndexFiles : public BtreeFiles {
public:
    explicit FileBlockIndexFiles(FileBlockRec& fb) : fb_(fb) {}
    int indexRead(std::int64_t pos, void* buf, std::int32_t n) override;
    int indexWrite(std::int64_t pos, const void* buf, std::int32_t n) override;
    int indexSize(std::int64_t& size) override;
    int indexFlush() override;
    int beginChange() override;
    int savePageImage(int path, std::int32_t page, const std::uint8_t* usedPart) override;
    int saveHeaderImage(int path, const KeyPathDesc& before, std::int32_t restoreLink) override;
    int saveFlush() override;
    int writeHeader(int path) override;
    int endChange(int err, int repairedError) override;

private:
    FileBlockRec& fb_;
};

// The view of an open block that the key operations and the validator take.
BtreeBlock BtreeBlockOf(FileBlockRec& fb, BtreeFiles& files);
