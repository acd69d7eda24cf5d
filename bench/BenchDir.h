#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

namespace bench {

/// A scratch directory of its own under the temporary folder, removed with everything in it.
struct BenchDir {
    std::filesystem::path path;
    explicit BenchDir(const char* name) {
        path = std::filesystem::temp_directory_path() /
               ("chompchain-bench-" + std::to_string(getpid()) + "-" + name);
        std::filesystem::remove_all(path);
    }
    ~BenchDir() { std::filesystem::remove_all(path); }
};

}  // namespace bench
