#pragma once
// The POSIX file layer counting the engine's flushes (fsync of a file and of
// a folder); with `sync` false the flushes are counted but not made, for
// building large test data quickly where only the result matters.
#include "storage/file_layer.h"

namespace testsupport {

class CountingFileLayer : public PosixFileLayer {
public:
    bool sync = false;
    long flushes = 0, folderSyncs = 0;
    int Flush(int h) override {
        ++flushes;
        return sync ? PosixFileLayer::Flush(h) : 0;
    }
    int SyncFolder(const std::string& n) override {
        ++folderSyncs;
        return sync ? PosixFileLayer::SyncFolder(n) : 0;
    }
    long Syncs() const { return flushes + folderSyncs; }
    void Reset() { flushes = folderSyncs = 0; }
};

// Installs a file layer for the life of a scope.
struct FileLayerScope {
    explicit FileLayerScope(FileLayer* layer) { SetFileLayer(layer); }
    ~FileLayerScope() { SetFileLayer(nullptr); }
    FileLayerScope(const FileLayerScope&) = delete;
    FileLayerScope& operator=(const FileLayerScope&) = delete;
};

} // namespace testsupport
