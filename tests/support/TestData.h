#pragma once

#include <filesystem>
#include <string>

#include "engine/Resources.h"

namespace testsupport {

/// The repository's data folder (CTest passes it in CHOMPCHAIN_DATA_DIR).
std::string DataDir();

/// A fresh folder for small data files of a test's own, removed afterwards.
class TempDataDir {
  public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    void Write(const std::string& name, const std::string& text) const;
    engine::Resources resources() const { return engine::Resources(dir_.string()); }
    const std::filesystem::path& path() const { return dir_; }

  private:
    std::filesystem::path dir_;
};

/// Runs a test in a fixed time zone (TZ) and restores the previous one.
class ZoneGuard {
  public:
    explicit ZoneGuard(const char* zone);
    ~ZoneGuard();
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

  private:
    std::string previous_;
    bool hadPrevious_ = false;
};

}  // namespace testsupport
