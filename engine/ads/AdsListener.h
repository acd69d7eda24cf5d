#pragma once

#include <string_view>

#include "engine/ads/ShowResult.h"

namespace engine {

/// Receives the ads service's notifications. They arrive on the main thread from the frame loop (the
/// service's Update or TickOverlay), never from inside Initialize or Show. A listener may add or remove
/// listeners, itself included, while it is being notified.
class AdsListener {
  public:
    virtual ~AdsListener() = default;
    /// A video for `placementId` has loaded and can be shown.
    virtual void OnAdReady(std::string_view placementId) = 0;
    virtual void OnAdError(std::string_view message) = 0;
    /// The video covers the screen now.
    virtual void OnAdStarted(std::string_view placementId) = 0;
    /// The video of a Show has ended; every Show gets exactly one of these.
    virtual void OnAdFinished(std::string_view placementId, ShowResult result) = 0;
};

}  // namespace engine
