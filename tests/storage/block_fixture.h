#pragma once
// Shared pieces of the storage tests: little-endian byte texts and a file
// block fixture over the in-memory file layer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "storage/file_block.h"
#include "storage/file_layer_double.h"
#include "storage/isam_status.h"

// The engine-level operations, below the public checks.
using namespace isam_engine;

namespace blocktest {

inline std::string I32(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
inline std::string I16(std::int16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }

inline std::string DataHeaderBytes(int firstFree, int freeCount, int allocated, int len, int paths) {
    return I32(firstFree) + I32(freeCount) + I32(allocated) + I32(len) + I32(paths) + std::string(1, '\0');
}

// A live record: status 0, then the text.
inline std::string Rec(int len, const std::string& text) {
    std::string r(static_cast<std::size_t>(len), '\0');
    std::memcpy(r.data() + 4, text.data(), std::min<std::size_t>(text.size(), static_cast<std::size_t>(len) - 4));
    return r;
}

inline KeyPathSpecs Specs(std::initializer_list<KeyPathSpec> paths) {
    KeyPathSpecs s{};
    int i = 0;
    for (const KeyPathSpec& p : paths) s.path[i++] = p;
    return s;
}

inline void Patch(FileLayerDouble& fs, const std::string& name, std::size_t at, const std::string& bytes) {
    std::string c = fs.Contents(name);
    if (c.size() < at + bytes.size()) c.resize(at + bytes.size(), '\0');
    c.replace(at, bytes.size(), bytes);
    fs.SetContents(name, c);
}

// A record-file header image record (tag 1000, path 0).
inline std::string RecordHeaderImage(int firstFree, int freeCount, int allocated, int len, int paths,
                                     int restoreLink, int overwritten = 0) {
    return I16(1000) + I16(0) + I32(firstFree) + I32(freeCount) + I32(allocated) + I32(len) + I32(paths) +
           I32(overwritten) + I32(0) + I32(restoreLink);
}

class BlockTest : public ::testing::Test {
protected:
    void SetUp() override { SetFileLayer(&fs); }
    void TearDown() override {
        while (!OpenFileBlocks.empty()) {
            FileBlockPtr fb = OpenFileBlocks.front();
            CloseFileBlock(fb);
        }
        SetFileLayer(nullptr);
    }
    FileBlockPtr Open(const std::string& name) {
        FileBlockPtr fb = nullptr;
        OpenFileBlock(fb, name);
        return fb;
    }
    // Forgets every open block after a power loss (their handles are gone).
    void DropBlocks() {
        while (!OpenFileBlocks.empty()) {
            FileBlockPtr fb = OpenFileBlocks.front();
            CloseFileBlock(fb);
        }
    }
    FileLayerDouble fs;
};

} // namespace blocktest
