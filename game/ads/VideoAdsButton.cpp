/*
 * Carries a tap through to a video with one coroutine. ShowAds starts it and keeps its handle,
 * which blocks further taps until the coroutine ends or the button is disabled. Each pass looks up
 * the manager, and the first one that finds a video ready hands over the reward and stops waiting.
 */
#include "game/ads/VideoAdsButton.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/ads/VideoAdsManager.h"

namespace game {

void VideoAdsButton::Init(GameDelegate onShowAdsSuccess_) {
    onShowAdsSuccess = std::move(onShowAdsSuccess_);
}

void VideoAdsButton::Reset() {
    SetLoadingTextVisible(false);
}

void VideoAdsButton::ShowAds() {
    if (videoAdsCoroutine) return;
    videoAdsCoroutine = StartRoutine(DoOnVideoAdsClick());
}

void VideoAdsButton::OnDisable() {
    videoAdsCoroutine = {};
}

engine::Routine VideoAdsButton::DoOnVideoAdsClick() {
    SetLoadingTextVisible(true);
    bool reported = false;
    // With three waits the checks fall at about 0, 1 and 2 seconds; the text disappears after the
    // third wait without another check.
    for (std::int32_t i = 0; i < VideoAdsManager::WAIT_READY_SECONDS; ++i) {
        // Asked each time rather than kept across the waits: the manager could leave the scene meanwhile.
        VideoAdsManager* manager = VideoAdsManager::Instance(scene());
        if (!manager && !reported) {
            engine::Log::Error("VideoAdsButton: no VideoAdsManager in the scene");
            reported = true;
        }
        if (manager && manager->IsReady()) {
            SetLoadingTextVisible(false);
            manager->ShowAds(onShowAdsSuccess);
            break;  // one tap shows at most one video
        }
        co_await engine::WaitSeconds(1.0);
    }
    // Without this the handle could still count as a running wait, and ShowAds would ignore the
    // next tap.
    videoAdsCoroutine = {};
    SetLoadingTextVisible(false);
}

void VideoAdsButton::SetLoadingTextVisible(bool visible) {
    loadingText.SetActive(visible);
}

}  // namespace game
