#include "app/AutoplayBot.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string_view>

#include "app/SharedAssets.h"
#include "engine/Camera.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "engine/ads/AdsService.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "game/gameplay/Food.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/PlayerMouth.h"
#include "game/menus/Menu.h"
#include "game/menus/MenuManager.h"

namespace app {
namespace {

constexpr float TAP_INTERVAL = 0.45f;  // a person needs a moment between two taps
constexpr float MOVE_SPEED = 11.0f;    // world units per second the bot's finger can follow
constexpr float FINGER_Y = 1550.0f;    // where the bot drags, below the HUD and the buttons
constexpr float DANGER_HEIGHT = 3.2f;  // how far above the mouth a wrong food is worth dodging
// How far beside a wrong food the mouth's middle keeps, beyond the food's half-width: a berth wider than the
// mouth itself, for a finger that cannot stop at once.
constexpr float DODGE_HALF_WIDTH = 0.75f;

bool Contains(const std::string& s, std::span<const std::string_view> words) {
    for (std::string_view w : words)
        if (s.find(w) != std::string::npos) return true;
    return false;
}

// Button names a player looks for, in tables of their own so that choosing one asks nothing of the heap
// (the bot plays inside the measured frames).
constexpr std::string_view PLAY[] = {"Play"};
constexpr std::string_view REVIVE[] = {"Video", "Revive"};
constexpr std::string_view LEAVE[] = {"Close", "Continue"};
constexpr std::string_view NEXT[] = {"Continue", "Next"};
constexpr std::string_view DECLINE[] = {"NoThanks", "Later", "No"};
constexpr std::string_view CLOSE[] = {"Close"};
constexpr std::string_view DISMISS[] = {"Close", "OK", "Continue", "Start", "Back"};

}  // namespace

AutoplayBot::AutoplayBot(engine::Window& window, engine::Canvas& canvas, engine::Camera& camera,
                         engine::AdsService& ads, engine::Scene& scene, SharedAssets& assets)
    : window_(window), canvas_(canvas), camera_(camera), ads_(ads), scene_(scene), assets_(assets) {
    if (engine::GameObject* m = scene.Find("MenuManager")) menus_ = m->GetComponent<game::MenuManager>();
    player_ = scene.Find("Player");
    spawner_ = scene.Find("FoodSpawner");
}

void AutoplayBot::SendMouse(unsigned type, engine::Vector2 canvasPoint) {
    // Canvas pixels back to window pixels, so the event takes exactly the path of a real mouse.
    const engine::Vector2 w = window_.letterbox().CanvasToWindow(canvasPoint);
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<int>(std::lround(w.x));
        e.motion.y = static_cast<int>(std::lround(w.y));
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<int>(std::lround(w.x));
        e.button.y = static_cast<int>(std::lround(w.y));
    }
    window_.DispatchEvent(e);
}

void AutoplayBot::ReleaseFinger() {
    if (!fingerDown_) return;
    SendMouse(SDL_MOUSEBUTTONUP, finger_);
    fingerDown_ = false;
}

void AutoplayBot::TapAt(engine::Vector2 canvasPoint) {
    ReleaseFinger();
    // Down now, up with the next tick's events: a tap that lasts a frame, like a finger's.
    SendMouse(SDL_MOUSEBUTTONDOWN, canvasPoint);
    finger_ = canvasPoint;
    fingerDown_ = true;
    tapCooldown_ = TAP_INTERVAL;
    ++stats_.taps;
}

bool AutoplayBot::TapMenuButton(std::string_view top) {
    engine::GameObject* menu = nullptr;
    if (game::Menu* m = menus_ ? menus_->FindMenu(top) : nullptr) menu = &m->gameObject();
    if (!menu || !menu->activeInHierarchy()) return false;

    std::vector<engine::UiButton*>& buttons = buttons_;
    buttons.clear();
    menu->GetComponentsInChildren(buttons);
    std::erase_if(buttons, [](engine::UiButton* b) {
        return !b->gameObject().activeInHierarchy() || !b->interactable();
    });
    const game::GameStateSO& state = assets_.gameStateSO;

    // What a player picks on each screen, by the buttons' names, in order of preference.
    std::array<std::span<const std::string_view>, 2> wishes{};
    if (top == assets_.startMenuID.Value) {
        wishes = {PLAY};
    } else if (top == assets_.gameOverMenuID.Value) {
        // Watch the video while the offer stands; otherwise back to the start menu.
        wishes = state.canRevive ? decltype(wishes){REVIVE, LEAVE} : decltype(wishes){LEAVE};
    } else if (top == assets_.levelCompleteMenuID.Value) {
        wishes = {NEXT};
    } else if (top == assets_.askReviewMenuID.Value) {
        wishes = {DECLINE, CLOSE};
    } else if (top == assets_.inGameUiID.Value) {
        return false;
    } else {
        wishes = {DISMISS};
    }
    for (const auto& words : wishes) {
        for (engine::UiButton* b : buttons) {
            if (!Contains(b->gameObject().name, words)) continue;
            const engine::Rect r = canvas_.GetScreenRect(b->gameObject());
            TapAt({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
            return true;
        }
    }
    if (top == assets_.tutorialMenuID.Value) {
        // The overlay closes on a tap anywhere.
        TapAt({540.0f, 960.0f});
        return true;
    }
    return false;
}

float AutoplayBot::ChooseTargetX(float playerX) const {
    const auto* controller = player_ ? player_->GetComponent<game::PlayerController>() : nullptr;
    const game::PlayerMouth* mouth = player_ ? player_->GetComponentInChildren<game::PlayerMouth>() : nullptr;
    if (!controller || !spawner_) return playerX;
    const float mouthY =
        mouth ? mouth->gameObject().transform().Position().y : player_->transform().Position().y;

    const game::GameStateSO& state = assets_.gameStateSO;
    const auto& sequence = state.foodSequence();
    const int next = assets_.playerStateSO.currentSequence;
    const std::int64_t needed = next >= 0 && next < static_cast<int>(sequence.size()) ? sequence[next] : -1;

    // The lowest needed food still above the mouth is the one to catch; every other food near the mouth's
    // height is to be dodged.
    bool haveTarget = false;
    float targetX = playerX;
    float targetHeight = 1e9f;
    std::vector<Threat>& threats = threats_;
    threats.clear();
    for (int i = 0; i < spawner_->childCount(); ++i) {
        engine::GameObject* child = spawner_->GetChild(i);
        if (!child->activeInHierarchy()) continue;
        const game::Food* food = child->GetComponent<game::Food>();
        if (!food || food->IsGulping()) continue;  // eaten already, on its way into the mouth
        const engine::Vector3 p = child->transform().Position();
        const float height = p.y - mouthY;
        if (height < -0.4f) continue;  // already past the mouth
        if (food->id() == needed) {
            if (height < targetHeight) {
                targetHeight = height;
                targetX = p.x;
                haveTarget = true;
            }
        } else if (height < DANGER_HEIGHT) {
            threats.push_back({p.x, height, food->HalfSize().x});
        }
    }

    float best = playerX;
    float bestCost = 1e30f;
    for (float c = controller->minXBound; c <= controller->maxXBound + 1e-4f; c += 0.05f) {
        float cost = haveTarget ? std::fabs(c - targetX) : 0.2f * std::fabs(c - playerX);
        cost += 0.05f * std::fabs(c - playerX);
        for (const Threat& t : threats) {
            const float reach = DODGE_HALF_WIDTH + t.halfWidth + 0.15f;
            if (std::fabs(c - t.x) < reach) cost += 50.0f * (DANGER_HEIGHT - t.height) + 10.0f;
        }
        if (cost < bestCost) {
            bestCost = cost;
            best = c;
        }
    }
    return best;
}

void AutoplayBot::Play(float deltaSeconds) {
    if (!player_) return;
    const float playerX = player_->transform().Position().x;
    const float targetX = ChooseTargetX(playerX);
    const float maxStep = MOVE_SPEED * std::max(deltaSeconds, 1.0f / 120.0f);
    const float step = engine::Clamp(targetX - playerX, -maxStep, maxStep);
    const float pixels = step * camera_.PixelsPerUnit();

    if (!fingerDown_ || finger_.y != FINGER_Y) {
        ReleaseFinger();
        finger_ = {540.0f, FINGER_Y};
        SendMouse(SDL_MOUSEBUTTONDOWN, finger_);
        fingerDown_ = true;
        return;
    }
    engine::Vector2 next{finger_.x + pixels, FINGER_Y};
    if (next.x < 60.0f || next.x > 1020.0f) {
        // Out of room on the glass: lift and put the finger down again in the middle.
        ReleaseFinger();
        return;
    }
    if (std::fabs(pixels) >= 1.0f) {
        SendMouse(SDL_MOUSEMOTION, next);
        finger_ = next;
    }
}

void AutoplayBot::Tick(float deltaSeconds) {
    const int state = static_cast<int>(assets_.gameStateSO.currentGameState);
    if (state != lastState_) {
        using game::GameState;
        if (state == static_cast<int>(GameState::InGame)) {
            if (lastState_ == static_cast<int>(GameState::GameOver))
                ++stats_.revives;
            else
                ++stats_.roundsStarted;
        }
        if (state == static_cast<int>(GameState::LevelComplete)) ++stats_.levelsCompleted;
        if (state == static_cast<int>(GameState::GameOver)) ++stats_.gameOvers;
        lastState_ = state;
    }

    if (ads_.IsShowing()) {
        // Watch to the end, then close.
        if (ads_.awaitingClose() && tapCooldown_ <= 0.0f) {
            const engine::Rect r = engine::AdsService::BUTTON_RECT;
            TapAt({r.x + r.w * 0.5f, r.y + r.h * 0.5f});
        }
        tapCooldown_ -= deltaSeconds;
        if (fingerDown_ && tapCooldown_ < TAP_INTERVAL - 0.05f) ReleaseFinger();
        return;
    }

    // A view: the bot plays inside the measured frames, and a copy of a long menu id would allocate.
    // Its taps are events that the next frame handles, so the list does not change under it.
    const std::string_view top =
        menus_ && !menus_->openedMenus().empty() ? menus_->openedMenus().back() : std::string_view();
    tapCooldown_ -= deltaSeconds;
    const bool playing =
        state == static_cast<int>(game::GameState::InGame) && top == assets_.inGameUiID.Value;
    if (playing) {
        Play(deltaSeconds);
        return;
    }
    // A tap lasts one frame.
    if (fingerDown_) {
        ReleaseFinger();
        return;
    }
    if (tapCooldown_ <= 0.0f && !top.empty()) TapMenuButton(top);
}

std::string AutoplayBot::Summary() const {
    return "autoplay: " + std::to_string(stats_.roundsStarted) + " rounds started, " +
           std::to_string(stats_.levelsCompleted) + " levels completed, " + std::to_string(stats_.gameOvers) +
           " game overs, " + std::to_string(stats_.revives) + " revives, " + std::to_string(stats_.taps) +
           " taps";
}

}  // namespace app
