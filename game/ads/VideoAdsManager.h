#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/ads/AdsListener.h"
#include "game/framework/GameDelegate.h"

namespace engine {
class AdsService;
class Scene;
}  // namespace engine

namespace game {

/// The scene's front of the ads service: starts it with the game's identifier when the scene starts, tells
/// whether a video is ready, shows the rewarded placement and pays the requester's reward when a video was
/// watched to its end. The ads service must outlive this component.
class VideoAdsManager : public engine::Component, public engine::AdsListener {
  public:
    /// The number of one-second waits a video button makes for a video to become ready.
    static constexpr std::int32_t WAIT_READY_SECONDS = 3;
    static constexpr std::string_view PLACEMENT_ID = "rewardedVideo";

    /// `gameId`: the ads-service game identifier from the game's settings (seven digits).
    VideoAdsManager(engine::AdsService& adsService, std::string gameId)
        : adsService(&adsService), gameId(std::move(gameId)) {}
    ~VideoAdsManager() override;

    engine::AdsService* adsService;
    std::string gameId;
    /// The reward of the latest ShowAds; it stays until the next ShowAds replaces it.
    GameDelegate afterVideoAdFinishedFunc;

    /// The scene's VideoAdsManager, found on first use and kept; nullptr when the scene has none.
    static VideoAdsManager* Instance(const engine::Scene& scene);

    /// Whether the service's default placement has a video ready.
    bool IsReady() const;
    /// Keeps `afterVideoAdFinishedFunc` and shows the rewarded placement.
    void ShowAds(GameDelegate afterVideoAdFinishedFunc);

    void OnAdReady(std::string_view placementId) override;
    void OnAdError(std::string_view message) override;
    void OnAdStarted(std::string_view placementId) override;
    void OnAdFinished(std::string_view placementId, engine::ShowResult result) override;

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    void Leave();

    static VideoAdsManager* instance_;
    bool listening_ = false;
};

}  // namespace game
