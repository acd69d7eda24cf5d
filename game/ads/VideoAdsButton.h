#pragma once

#include "engine/Component.h"
#include "engine/Routine.h"
#include "game/framework/GameDelegate.h"

namespace engine {
class GameObject;
}

namespace game {

/// The label a video button shows while it waits, given when it is added.
struct VideoAdsButtonWiring {
    /// Shown while the button waits for a video.
    engine::GameObject& loadingText;
};

/// The video offer on the game-over and gacha screens. A tap waits up to VideoAdsManager::WAIT_READY_SECONDS
/// for a video, with the loading text on screen, then has the manager show it; the owning screen supplies the
/// reward. The scene assembly binds the tap target's click to ShowAds.
class VideoAdsButton : public engine::Component, public VideoAdsButtonWiring {
  public:
    using Wiring = VideoAdsButtonWiring;
    explicit VideoAdsButton(const Wiring& wiring) : Wiring(wiring) {}

    /// The reward: called when a video shown by this button was watched to its end.
    GameDelegate onShowAdsSuccess;
    /// The running wait, or none.
    engine::RoutineHandle videoAdsCoroutine;

    void Init(GameDelegate onShowAdsSuccess);
    /// Hides the loading text; the screens call it each time they open.
    void Reset();
    /// The tap: starts the wait unless one is in progress.
    void ShowAds();

  protected:
    /// A screen that hides the button ends its wait; forgetting the handle keeps the next tap working.
    void OnDisable() override;

  private:
    engine::Routine DoOnVideoAdsClick();
    void SetLoadingTextVisible(bool visible);
};

}  // namespace game
