#pragma once
// The data folder of a benchmark: --dir=FOLDER, or a new folder under the
// current one (named after the benchmark) that the benchmark removes at the end.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

struct BenchFolder {
    std::string path;
    bool own = true;              // made here: remove it at the end
    std::vector<char*> rest;      // the other arguments, for Google Benchmark
    bool ok = false;

    BenchFolder(int argc, char** argv, const char* prefix) {
        for (int i = 0; i < argc; ++i) {
            if (std::strncmp(argv[i], "--dir=", 6) == 0) {
                path = argv[i] + 6;
                own = false;
            } else {
                rest.push_back(argv[i]);
            }
        }
        ok = true;
        if (own) {
            std::string tmpl = std::string(prefix) + ".XXXXXX";
            if (!::mkdtemp(tmpl.data())) {
                std::perror("mkdtemp");
                ok = false;
                return;
            }
            path = std::filesystem::absolute(tmpl).string();
        }
    }
    void RemoveOwn() const {
        if (own && ok) std::filesystem::remove_all(path);
    }
};
