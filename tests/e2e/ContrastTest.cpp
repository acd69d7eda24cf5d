// Every text of every screen stands out from what is drawn behind it: 4.5:1, or 3:1 for text of 24 px and
// more on the 1080 × 1920 canvas. The backdrop is read from a frame drawn with the texts hidden.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameRuntime.h"
#include "app/SharedAssets.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "tests/support/GameHarness.h"

namespace {

using testsupport::GameHarness;

// Turns an sRGB-encoded channel in 0..1 into linear light, which luminance has to be summed in.
// Dark values lie on the straight segment, the rest on the power curve: 0.5 comes out as about
// 0.214, not half.
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Takes encoded channels and linearises them itself, so callers must not do it first. The weights
// add up to 1: black gives 0 and white gives 1.
double Luminance(double r, double g, double b) {
    return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b);
}

// The order of the arguments does not matter. The 0.05 keeps a black colour from dividing by zero:
// black on white is 1.05 / 0.05 = 21, equal luminances give 1.
double ContrastRatio(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// One harness serves the whole test, so menus, profile and round state carry over from one checked
// screen to the next.
class TextContrast : public ::testing::Test {
  protected:
    app::SharedAssets& a() { return *game.runtime().assets(); }

    // The texts shown now, with the part of the screen each may draw on (its rect within every clipping
    // parent).
    struct Shown {
        // Borrowed from the scene: ExpectReadable still uses it after drawing two more frames, so
        // the text must outlive them.
        engine::UiText* text;
        // In canvas units (1080 × 1920), not in pixels of the frame read back.
        engine::Rect area;
    };
    // A screen that is missing or inactive is recorded as a failure, but the other screens are
    // still collected.
    std::vector<Shown> ShownTexts(const std::vector<std::string>& screens) {
        std::vector<engine::UiText*> texts;
        engine::Canvas& canvas = game.runtime().canvas();
        canvas.UpdateLayout();
        for (const std::string& screen : screens) {
            engine::GameObject* root = game.Find(screen);
            EXPECT_TRUE(root && root->activeInHierarchy()) << screen << " is not shown";
            if (root) root->GetComponentsInChildren(texts);
        }
        std::vector<Shown> shown;
        for (engine::UiText* t : texts) {
            // An empty or almost transparent text draws nothing to measure and would be reported
            // as not seen.
            if (!t->isActiveAndEnabled() || t->text().empty() || t->color.a < 0.05f) continue;
            engine::Rect r = canvas.GetScreenRect(t->gameObject());
            // Every ancestor is visited, not just the nearest clipping one, since nested clips add
            // up. A text from x = 100 to 500 under a clip from 200 to 400 keeps 200 to 400.
            for (const engine::GameObject* p = t->gameObject().parent(); p; p = p->parent()) {
                const auto* rect = p->GetComponent<engine::UiRect>();
                if (!rect || !rect->clipsChildren) continue;
                const engine::Rect c = canvas.GetScreenRect(*p);
                const float x0 = std::max(r.x, c.x), y0 = std::max(r.y, c.y);
                const float x1 = std::min(r.x + r.w, c.x + c.w), y1 = std::min(r.y + r.h, c.y + c.h);
                // A text scrolled wholly out of its clip would get a negative size; clamped to
                // zero, it is dropped by the size check below.
                r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
            }
            const float x0 = std::max(r.x, 0.0f), y0 = std::max(r.y, 0.0f);
            const float x1 = std::min(r.x + r.w, 1080.0f), y1 = std::min(r.y + r.h, 1920.0f);
            // Slivers under 4 units hold too few sampled pixels to judge.
            if (x1 - x0 < 4.0f || y1 - y0 < 4.0f) continue;
            shown.push_back({t, {x0, y0, x1 - x0, y1 - y0}});
        }
        return shown;
    }

    // Draws the screen with its texts and without them, and checks each text of the named screens (those on
    // top, not the ones they cover) as it is drawn: the pixels the text changes most, against the median of
    // what lies behind it. An overlay drawn over a text, a translucent text or an outline all count as seen.
    void ExpectReadable(const std::string& screen, const std::vector<std::string>& onTop) {
        SCOPED_TRACE(screen);
        game.Frames(15);  // screens that ease in are whole
        std::vector<Shown> shown = ShownTexts(onTop);
        // An ASSERT leaves only this function, so the test goes on to the next screen.
        ASSERT_FALSE(shown.empty()) << "no text on screen";
        int w = 0, h = 0;
        std::vector<std::uint8_t> with, without;
        ASSERT_TRUE(game.runtime().Step(true));
        ASSERT_TRUE(game.runtime().window().renderer().ReadPixels(with, w, h));
        // Only the component is switched off, so the rest of the screen stays in the backdrop
        // frame.
        for (Shown& s : shown)
            s.text->SetEnabled(false);
        // Just one step separates the two reads. Anything else that moves in it counts as a change
        // made by the text, so the gap has to stay this short.
        ASSERT_TRUE(game.runtime().Step(true));
        ASSERT_TRUE(game.runtime().window().renderer().ReadPixels(without, w, h));
        // Switched back on before measuring: the same game is used for later screens, and
        // ShownTexts skips disabled texts.
        for (Shown& s : shown)
            s.text->SetEnabled(true);
        ASSERT_GT(w, 0);
        // Taken from the width and used on both axes: in a frame 540 pixels wide, canvas x = 100
        // is pixel 50.
        const double scale = static_cast<double>(w) / 1080.0;

        // Failures are gathered so that one run names each unreadable text of the screen.
        std::ostringstream failures;
        for (const Shown& s : shown) {
            const engine::UiText& t = *s.text;
            struct Pixel {
                // Sum of the differences in red, green and blue, from 0 to 765.
                int change;
                double ink[3];
                double back[3];
            };
            std::vector<Pixel> pixels;
            const int x0 = static_cast<int>(s.area.x * scale), y0 = static_cast<int>(s.area.y * scale);
            const int x1 = std::min(w, static_cast<int>((s.area.x + s.area.w) * scale));
            const int y1 = std::min(h, static_cast<int>((s.area.y + s.area.h) * scale));
            // Every second pixel both ways is enough for a median, at a quarter of the work.
            for (int y = std::max(0, y0); y < y1; y += 2)
                for (int x = std::max(0, x0); x < x1; x += 2) {
                    // Four bytes per pixel; the loop below leaves the fourth out.
                    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
                    Pixel p{0, {}, {}};
                    for (int c = 0; c < 3; ++c) {
                        p.change += std::abs(with[i + c] - without[i + c]);
                        p.ink[c] = with[i + c] / 255.0;
                        p.back[c] = without[i + c] / 255.0;
                    }
                    pixels.push_back(p);
                }
            // The medians below need at least one pixel.
            if (pixels.empty()) continue;
            // What lies behind: the median backdrop of the whole area.
            std::vector<double> lum;
            for (const Pixel& p : pixels)
                lum.push_back(Luminance(p.back[0], p.back[1], p.back[2]));
            // A median, unlike a mean, is not shifted by a small bright icon behind part of the
            // text.
            std::nth_element(lum.begin(), lum.begin() + lum.size() / 2, lum.end());
            const double back = lum[lum.size() / 2];
            // The text itself: the pixels it changes most (the cores of its strokes, not their soft edges).
            int most = 0;
            for (const Pixel& p : pixels)
                most = std::max(most, p.change);
            // A text hidden under an opaque panel, or of its backdrop's colour, changes next to
            // nothing, so there is no ink to measure.
            if (most < 30) {
                failures << "  \"" << t.text() << "\" (" << t.gameObject().name << "): not seen at all\n";
                continue;
            }
            std::vector<double> ink;
            // Keeps pixels with at least 60% of the strongest change: 120 and up when the most is
            // 200. The strongest pixel itself qualifies, so the list is never empty.
            for (const Pixel& p : pixels)
                if (p.change * 10 >= most * 6) ink.push_back(Luminance(p.ink[0], p.ink[1], p.ink[2]));
            std::nth_element(ink.begin(), ink.begin() + ink.size() / 2, ink.end());
            const double ratio = ContrastRatio(ink[ink.size() / 2], back);
            const double needed = t.fontSize() >= 24 ? 3.0 : 4.5;
            // The tiny allowance lets a ratio exactly at the limit pass despite rounding.
            if (ratio + 1e-9 < needed)
                failures << "  \"" << t.text() << "\" (" << t.gameObject().name << ", " << t.fontSize()
                         << " px): " << ratio << ":1, needs " << needed << ":1\n";
        }
        EXPECT_TRUE(failures.str().empty()) << screen << ":\n" << failures.str();
    }

    void Open(const game::StringVariable& id) {
        a().openMenuEvent.Raise(id.Value);
        game.Frames(1);
    }
    void Close(const game::StringVariable& id) {
        a().closeMenuEvent.Raise(id.Value);
        game.Frames(1);
    }

    GameHarness game;
};

}  // namespace

// Walks a single game through its screens, so order matters: each step starts from what the one
// before left open.
TEST_F(TextContrast, EveryTextOfEveryScreenStandsOutFromItsBackdrop) {
    a().playerPrefSO.userModel().unlocked_stage = 12;
    a().playerPrefSO.userModel().gold = 12000;
    a().gameStateSO.SelectStage(game::GameMode::Normal, 12);
    game.Frames(1);
    // The menu is reopened after the profile and stage were changed, so that what it fills in on
    // opening shows them.
    Close(a().startMenuID);
    Open(a().startMenuID);
    ExpectReadable("start menu with the Extreme notice", {"StartMenu"});

    game.Click("StartMenu/ModeButton");
    ExpectReadable("mode choice", {"GameModeMenu"});
    game.Click("GameModeCloseButton");

    game.Click("StartMenu/SettingsButton");
    ExpectReadable("settings", {"SettingsMenu"});
    Close(a().settingsMenuID);

    game.Click("StartMenu/LevelSelectButton");
    ExpectReadable("level select", {"LevelMenu"});
    game.Click("LevelCloseButton");

    game.Click("StartMenu/GachaButton");
    ExpectReadable("gacha", {"GachaMenu"});
    game.Click("OddsButton");
    ExpectReadable("the gacha's odds", {"OddsPanel"});
    game.Click("OddsCloseButton");
    Close(a().gachaMenuID);
    // Lowered while the gacha is closed, so that it opens again in its too-poor state.
    a().playerPrefSO.userModel().gold = 10;
    game.Click("StartMenu/GachaButton");
    ExpectReadable("gacha, too poor to spin", {"GachaMenu"});
    Close(a().gachaMenuID);

    game.Click("StartMenu/AccountButton");
    ExpectReadable("account", {"AccountMenu"});
    game.Click("MobileInput");
    // Only the keypad is named, as it may cover texts of the account screen beneath.
    ExpectReadable("the keypad", {"Keypad"});
    Close(a().accountMenuID);

    // The last argument makes the message closable, which the click on its close button relies on.
    a().openMenuWithDataEvent.Raise(a().messageMenuID.Value,
                                    a().localization.GetTextByKey("Unable Connect Server"), true);
    game.Frames(1);
    ExpectReadable("a message", {"MessageMenu"});
    game.Click("MessageCloseButton");

    Open(a().quitMenuID);
    ExpectReadable("quit", {"QuitMenu"});
    Close(a().quitMenuID);

    game.Click("StartMenu/PlayButton");
    ExpectReadable("tutorial", {"TutorialMenu"});
    game.Click("TutorialTapArea");
    // Short enough to catch the countdown; the further 2 seconds below bring the round itself.
    game.Advance(0.6);
    ExpectReadable("countdown", {"InGameUi"});
    game.Advance(2.0);
    ExpectReadable("round", {"InGameUi"});
    Open(a().pauseMenuID);
    ExpectReadable("pause", {"PauseMenu"});
    Close(a().pauseMenuID);

    // Raised directly, so the result screen does not depend on how a round is played.
    a().gameOverEvent.Raise();
    ASSERT_TRUE(game.AdvanceUntil(2.0, [&] { return game.IsShown("RetryButton"); }));
    ExpectReadable("game over", {"GameOverMenu"});
    game.Click("RetryButton");
    // Retrying brings the tutorial back, and it has to be tapped away before the new round can
    // run.
    game.Click("TutorialTapArea");
    game.Advance(2.0);
    a().levelCompleteEvent.Raise();
    ASSERT_TRUE(game.AdvanceUntil(2.0, [&] { return game.IsShown("NextStageButton"); }));
    game.Advance(2.0);  // the coins have landed
    ExpectReadable("level complete", {"LevelCompleteMenu"});

    // Comes last, as the phone is not turned upright again.
    game.SendOrientation(SDL_ORIENTATION_LANDSCAPE);
    game.Frames(2);
    ExpectReadable("a phone held sideways", {"TurnPhone"});
}
