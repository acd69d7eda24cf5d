#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {
class AdsService;
class Camera;
class Canvas;
class GameObject;
class Scene;
class UiButton;
class Window;
}  // namespace engine

namespace game {
class MenuManager;
}

namespace app {

struct SharedAssets;

/// A bot that plays as a person would, through the window's event path: it taps the buttons of whatever menu
/// is on top, watches the video to revive, and drags the character under the next food of the combo while
/// keeping away from the others. Also the attract mode.
class AutoplayBot {
  public:
    AutoplayBot(engine::Window& window, engine::Canvas& canvas, engine::Camera& camera,
                engine::AdsService& ads, engine::Scene& scene, SharedAssets& assets);

    /// Looks at the game and sends this frame's touches; call before the frame begins.
    void Tick(float deltaSeconds);

    struct Stats {
        int roundsStarted = 0;
        int levelsCompleted = 0;
        int gameOvers = 0;
        int revives = 0;
        int taps = 0;
    };
    const Stats& stats() const { return stats_; }
    std::string Summary() const;

  private:
    bool TapMenuButton(std::string_view topMenu);
    void Play(float deltaSeconds);
    float ChooseTargetX(float playerX) const;
    void TapAt(engine::Vector2 canvasPoint);
    void SendMouse(unsigned type, engine::Vector2 canvasPoint);
    void ReleaseFinger();

    engine::Window& window_;
    engine::Canvas& canvas_;
    engine::Camera& camera_;
    engine::AdsService& ads_;
    engine::Scene& scene_;
    SharedAssets& assets_;
    game::MenuManager* menus_ = nullptr;
    engine::GameObject* player_ = nullptr;
    engine::GameObject* spawner_ = nullptr;

    // Reused from frame to frame, so the bot itself allocates nothing while it plays.
    struct Threat {
        float x, height, halfWidth;
    };
    mutable std::vector<Threat> threats_;
    std::vector<engine::UiButton*> buttons_;

    Stats stats_;
    float tapCooldown_ = 0.0f;
    bool fingerDown_ = false;
    engine::Vector2 finger_;
    std::string lastTopMenu_;
    int lastState_ = -1;
};

}  // namespace app
