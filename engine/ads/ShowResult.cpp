#include "engine/ads/ShowResult.h"

#include <cstdio>

namespace engine {

const char* ShowResultName(ShowResult result) {
    switch (result) {
        case ShowResult::Failed:
            return "Failed";
        case ShowResult::Skipped:
            return "Skipped";
        case ShowResult::Finished:
            return "Finished";
    }
    // Results arrive from the platform as numbers; a newer platform may send one we do not know.
    static thread_local char unknown[32];
    std::snprintf(unknown, sizeof unknown, "ShowResult(%d)", static_cast<int>(result));
    return unknown;
}

}  // namespace engine
