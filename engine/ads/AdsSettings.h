#pragma once

#include <string>
#include <vector>

namespace engine {

/// How the stand-in video ends.
enum class AdOutcome {
    Finish,       // plays to the end: Finished
    Skip,         // the viewer skips half-way: Skipped
    Fail,         // never starts: an error, then Failed
    Interactive,  // the viewer decides with the overlay's Skip and Close buttons
};

/// Behaviour of the stand-in ads service; the app reads it from settings.json, tests set it directly.
struct AdsSettings {
    /// Real seconds from Initialize (and from the end of each video) until a video is ready; negative: never.
    double readyDelaySeconds = 1.0;
    AdOutcome outcome = AdOutcome::Interactive;
    /// Length of the countdown, real seconds.
    double videoSeconds = 5.0;
    /// The placements the game has on the ads dashboard; the first one is the default placement.
    std::vector<std::string> placements = {"video", "rewardedVideo"};
};

/// "finish", "skip", "fail", "interactive".
const char* AdOutcomeName(AdOutcome outcome);
/// The outcome named `name` (as AdOutcomeName writes it); false when there is none.
bool ParseAdOutcome(const std::string& name, AdOutcome& outcome);

}  // namespace engine
