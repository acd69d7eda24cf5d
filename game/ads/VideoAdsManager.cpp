/*
 * Connects the ads service with whoever asks for a rewarded video. Start registers this object as
 * a listener, ShowAds stores the reward and requests the placement, and OnAdFinished pays the
 * reward or withholds it. A static pointer remembers the manager found last, and Leave withdraws
 * both the registration and that pointer.
 */
#include "game/ads/VideoAdsManager.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ads/AdsService.h"

namespace game {

VideoAdsManager* VideoAdsManager::instance_ = nullptr;

VideoAdsManager::~VideoAdsManager() {
    Leave();
}

VideoAdsManager* VideoAdsManager::Instance(const engine::Scene& scene) {
    // The kept one is dropped when it is destroyed, so it never outlives its scene; one of another scene
    // (tests run several) does not answer for this one.
    if (instance_ && &instance_->scene() == &scene) return instance_;
    // A manager found here replaces the remembered one, even if that one belongs to another scene
    // that is still alive.
    for (int i = 0; i < scene.rootCount(); ++i) {
        if (auto* found = scene.GetRoot(i)->GetComponentInChildren<VideoAdsManager>()) {
            instance_ = found;
            return found;
        }
    }
    return nullptr;
}

void VideoAdsManager::Start() {
    // Registered before Initialize so that a notice raised during initialization already has its
    // listener.
    adsService->AddListener(*this);
    listening_ = true;
    adsService->Initialize(gameId);
}

void VideoAdsManager::OnDestroy() {
    Leave();
}

// Runs from both OnDestroy and the destructor. The flag makes the second call harmless and covers
// a component whose Start did not run.
void VideoAdsManager::Leave() {
    if (listening_) adsService->RemoveListener(*this);
    listening_ = false;
    if (instance_ == this) instance_ = nullptr;
}

bool VideoAdsManager::IsReady() const {
    return adsService->IsReady();
}

void VideoAdsManager::ShowAds(GameDelegate afterVideoAdFinishedFunc_) {
    // Stored before Show, so a result reported from within that call would already find its
    // reward.
    afterVideoAdFinishedFunc = std::move(afterVideoAdFinishedFunc_);
    adsService->Show(PLACEMENT_ID);
}

void VideoAdsManager::OnAdReady(std::string_view) {}
void VideoAdsManager::OnAdError(std::string_view) {}
void VideoAdsManager::OnAdStarted(std::string_view) {}

void VideoAdsManager::OnAdFinished(std::string_view, engine::ShowResult result) {
    switch (result) {
        case engine::ShowResult::Failed:
            engine::Log::Error("Video failed to show");
            return;
        case engine::ShowResult::Skipped:
            engine::Log::Warning("Video was skipped - Do NOT reward the player");
            return;
        case engine::ShowResult::Finished:
            afterVideoAdFinishedFunc.Invoke();
            return;
    }
    // Each case above returns, so only a value outside the three reaches this line.
    engine::Log::Debug(std::string("Video result: ") + engine::ShowResultName(result));
}

}  // namespace game
