/*
 * Checks the drawing side of the engine by its results: camera and letterbox arithmetic on plain
 * values, and the rest through a headless window that the fixture opens anew for each test. A
 * drawn frame goes through BeginFrame, the scene's Tick, which lets the RenderSystem draw, and
 * EndFrame; pixels are read or saved before EndFrame. The caches of sprites, texts and scaled or
 * turned copies are judged both by their counts and by comparing what they give with a picture
 * made without them. Some tests write atlas, cache or screenshot files to temporary places and
 * remove them at the end.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/FontCache.h"
#include "engine/GameObject.h"
#include "engine/Letterbox.h"
#include "engine/RenderSystem.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Shape.h"
#include "engine/Sprite.h"
#include "engine/SpriteCache.h"
#include "engine/SpriteRenderer.h"
#include "engine/TextCache.h"
#include "engine/Window.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestData.h"

using namespace engine;

namespace {

// The tolerance suits canvas coordinates: near 1920 neighbouring floats lie about 0.0001 apart, so
// rounding alone stays well below 0.001.
void ExpectNear(Vector2 actual, Vector2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Since each test gets its own window, and with it a new renderer and new caches, tests may expect
// absolute counts such as one texture after the first emoji. A failed Open ends SetUp with a fatal
// failure, and the test body is then not run.
class HeadlessWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowSettings settings;
        settings.headless = true;
        std::string error;
        const engine::Status opened = window.Open(settings);
        ASSERT_TRUE(opened) << opened.error().message;
    }
    Window window;
};

}  // namespace

TEST(Camera, MapsTheViewCornersAndCentre) {
    Camera camera;  // orthographicSize 5 on 1080 × 1920: the view is 5.625 × 10 units
    EXPECT_FLOAT_EQ(camera.ViewWidth(), 5.625f);
    // One unit is 1920 / 10 = 192 pixels, so half the view's width, 2.8125 units, is the 540
    // pixels from the centre to the edge.
    ExpectNear(camera.WorldToScreenPoint({0.0f, 0.0f}), {540.0f, 960.0f});
    ExpectNear(camera.WorldToScreenPoint({-2.8125f, 5.0f}), {0.0f, 0.0f});  // top-left: y up in the world
    ExpectNear(camera.WorldToScreenPoint({2.8125f, -5.0f}), {1080.0f, 1920.0f});
    ExpectNear(camera.ViewportToWorldPoint({0.0f, 0.0f}),
               {-2.8125f, -5.0f});  // viewport (0, 0) is bottom-left
    ExpectNear(camera.ViewportToWorldPoint({1.0f, 1.0f}), {2.8125f, 5.0f});
}

TEST(Camera, ConversionsRoundTrip) {
    Camera camera;
    // A size and a position away from the defaults, so that a conversion forgetting either the
    // scale or the offset fails. The point at x = 100 lies far outside the view: conversions must
    // not clamp.
    camera.orthographicSize = 7.5f;
    camera.position = {1.5f, -2.0f};
    for (Vector2 world :
         {Vector2{0, 0}, Vector2{1.5f, -2.0f}, Vector2{-3.2f, 9.1f}, Vector2{100.0f, -0.25f}}) {
        ExpectNear(camera.ScreenToWorldPoint(camera.WorldToScreenPoint(world)), world);
        ExpectNear(camera.ViewportToWorldPoint(camera.WorldToViewportPoint(world)), world);
    }
    ExpectNear(camera.WorldToViewportPoint(camera.position), {0.5f, 0.5f});
    ExpectNear(camera.WorldToScreenPoint(camera.position), {540.0f, 960.0f});
}

TEST(Letterbox, FitsTheCanvasWithBarsOnTheSpareSides) {
    // outW and outH are the output's size in pixels, and ratio is the number of output pixels per
    // window coordinate. The last four are the canvas area expected, in output pixels.
    struct Case {
        int outW, outH;
        float ratio;
        int x, y, w, h;
    };
    // The smaller of the two scales wins and the spare space is halved. For 1000 × 960 the scales
    // are 0.93 and 0.5, so the area is 540 × 960 with bars of (1000 - 540) / 2 = 230; for 540 ×
    // 1200 the bars are (1200 - 960) / 2 = 120.
    const Case cases[] = {
        {540, 960, 1.0f, 0, 0, 540, 960},      // exact 9:16
        {1000, 960, 1.0f, 230, 0, 540, 960},   // wide: bars left and right
        {540, 1200, 1.0f, 0, 120, 540, 960},   // tall: bars top and bottom
        {1080, 1920, 2.0f, 0, 0, 1080, 1920},  // high-DPI output of a 540 × 960 window
        {1080, 1920, 1.0f, 0, 0, 1080, 1920},  // the canvas itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.outW) + "x" + std::to_string(c.outH));
        const Letterbox box = Letterbox::Fit(c.outW, c.outH, 1080, 1920, c.ratio);
        EXPECT_EQ(box.x, c.x);
        EXPECT_EQ(box.y, c.y);
        EXPECT_EQ(box.width, c.w);
        EXPECT_EQ(box.height, c.h);
        // The area's corners in window coordinates are the canvas corners.
        const Vector2 topLeft{static_cast<float>(c.x) / c.ratio, static_cast<float>(c.y) / c.ratio};
        // The area is in output pixels but clicks come in window coordinates, hence the division:
        // at ratio 2 the right edge, pixel 1080, is window x 540 and must still map to canvas x
        // 1080.
        const Vector2 bottomRight{static_cast<float>(c.x + c.w) / c.ratio,
                                  static_cast<float>(c.y + c.h) / c.ratio};
        ExpectNear(box.WindowToCanvas(topLeft), {0.0f, 0.0f});
        ExpectNear(box.WindowToCanvas(bottomRight), {1080.0f, 1920.0f});
        ExpectNear(box.CanvasToWindow(box.WindowToCanvas({123.0f, 456.0f})), {123.0f, 456.0f});
    }
    // A click on the left bar lands left of the canvas.
    EXPECT_LT(Letterbox::Fit(1000, 960, 1080, 1920).WindowToCanvas({10.0f, 500.0f}).x, 0.0f);
}

TEST_F(HeadlessWindow, DrawsBySortingOrderThenTreeOrderAndSkipsHiddenOnes) {
    Scene scene;
    Camera camera;
    RenderSystem system(scene, window.renderer(), camera);
    scene.AddSystem(system);
    auto add = [&](const char* name, int order, GameObject* parent = nullptr) -> SpriteRenderer& {
        auto& sr = scene.CreateObject(name, parent).AddComponent<SpriteRenderer>(Shape::Circle(0.5f));
        sr.sortingOrder = order;
        return sr;
    };
    // Created first yet expected last: the sorting order counts before the place in the tree.
    SpriteRenderer& front = add("front", 5);
    SpriteRenderer& parent = add("parent", 0);
    SpriteRenderer& child = add("child", 0, &parent.gameObject());
    SpriteRenderer& back = add("back", -1);
    SpriteRenderer& sibling = add("sibling", 0);
    SpriteRenderer& hidden = add("hidden", 0);
    SpriteRenderer& disabled = add("disabled", 0);
    // Two separate ways to be left out: the whole object made inactive, and only its component
    // switched off.
    hidden.gameObject().SetActive(false);
    disabled.SetEnabled(false);
    float dt = 0.0f;
    ASSERT_TRUE(window.BeginFrame(dt));
    scene.Tick(dt);
    window.EndFrame();

    const std::vector<const SpriteRenderer*> expected = {&back, &parent, &child, &sibling, &front};
    // Fatal, because the loop below asks for five entries and must not run past a shorter list.
    ASSERT_EQ(system.drawnCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(system.drawnAt(i), expected[static_cast<std::size_t>(i)]) << i;

    // Moving the sibling first in the tree puts it first among equal orders.
    sibling.gameObject().SetSiblingIndex(0);
    // The drawn list is that of the last tick, so the move shows only after another frame. Until
    // here creation order and tree order agreed; the sibling, created after the parent, now coming
    // before it shows that the tree decides. Entry 0 is still the one with order -1.
    ASSERT_TRUE(window.BeginFrame(dt));
    scene.Tick(dt);
    window.EndFrame();
    EXPECT_EQ(system.drawnAt(1), &sibling);
    EXPECT_EQ(system.drawnAt(2), &parent);
}

// A backdrop is drawn once and copied after: every frame looks as if it were drawn in full, while the
// moving parts move over it; the camera, the clear colour or a stale mark draw it again.
TEST_F(HeadlessWindow, ABackdropIsDrawnOnceAndEachFrameShowsItUnderWhatMoves) {
    Scene scene;
    Camera camera;
    RenderSystem system(scene, window.renderer(), camera);
    scene.AddSystem(system);
    GameObject& background = scene.CreateObject("Background");
    // The hill is translucent, so drawing it twice, or over the wrong colour, would change its
    // pixels and fail the comparison.
    auto& hill =
        scene.CreateObject("Hill", &background)
            .AddComponent<SpriteRenderer>(Shape::Ellipse({4.0f, 2.0f}), Color::FromBytes(0, 160, 0, 200));
    hill.sortingOrder = -10;
    hill.gameObject().transform().localPosition = {0.0f, -3.0f};
    GameObject& stripe = scene.CreateObject("Stripe", &background);
    stripe.AddComponent<SpriteRenderer>(Shape::Rectangle({6.0f, 0.5f}), Color::FromBytes(250, 230, 200));
    stripe.transform().localPosition = {0.0f, 2.0f};
    GameObject& ball = scene.CreateObject("Ball");
    ball.AddComponent<SpriteRenderer>(Shape::Circle(0.4f), Color::FromBytes(255, 0, 0)).sortingOrder = 5;

    // Returns the pixels of one whole frame. It uses EXPECT and not ASSERT because a fatal
    // assertion can only return from a function without a result.
    auto frame = [&] {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        float dt = 0.0f;
        EXPECT_TRUE(window.BeginFrame(dt));
        scene.Tick(dt);
        EXPECT_TRUE(window.renderer().ReadPixels(rgba, w, h));
        window.EndFrame();
        return rgba;
    };
    // The same scene drawn in full every frame is what each frame must show.
    auto reference = [&] {
        // Turns the backdrop off for one frame and on again. The next ordinary frame therefore has
        // to draw the backdrop anew, which raises backdropDraws; counts are compared only after a
        // frame has absorbed this.
        system.SetBackdrop(nullptr);
        const std::vector<std::uint8_t> full = frame();
        system.SetBackdrop(&background);
        return full;
    };

    system.SetBackdrop(&background);
    for (float x : {-1.5f, 0.0f, 1.5f}) {
        SCOPED_TRACE(x);
        ball.transform().localPosition = {x, -2.6f};  // over the hill, which shows wherever it is not
        const std::vector<std::uint8_t> cached = frame();
        EXPECT_TRUE(cached == reference()) << "a frame with the backdrop differs from one drawn in full";
    }
    frame();  // the reference frames set the backdrop afresh
    const int drawsBefore = system.backdropDraws();
    // Only the ball moves, and it is no part of the backdrop, so two more frames must leave the
    // count as it was.
    ball.transform().localPosition = {0.5f, 0.0f};
    frame();
    frame();
    EXPECT_EQ(system.backdropDraws(), drawsBefore) << "the backdrop was drawn again with nothing changed";

    // From here each change is followed by one frame and must add exactly one draw: first the
    // camera, then the clear colour, which shows wherever the backdrop covers nothing, then the
    // stale mark.
    camera.position = {0.3f, 0.0f};
    frame();
    EXPECT_EQ(system.backdropDraws(), drawsBefore + 1) << "a moved camera sees the backdrop anew";
    window.renderer().clearColor = Color::FromBytes(200, 220, 255);
    frame();
    EXPECT_EQ(system.backdropDraws(), drawsBefore + 2);
    hill.color = Color::FromBytes(120, 80, 40);
    // The colour of a part has changed, and the mark is what this test relies on to have it drawn
    // again. Comparing with the reference then shows that the new copy holds the new colour.
    system.InvalidateBackdrop();
    const std::vector<std::uint8_t> changed = frame();
    EXPECT_EQ(system.backdropDraws(), drawsBefore + 3);
    EXPECT_TRUE(changed == reference());
}

TEST_F(HeadlessWindow, AVerticalGradientShadesEveryRowFromTopToBottomWithoutGaps) {
    Renderer& renderer = window.renderer();
    // A colour the gradient never takes. Its blue of 255 lies above the gradient's largest, 54, so
    // a row left undrawn cannot pass for a shaded one.
    renderer.clearColor = Color::FromBytes(255, 0, 255);
    float dt = 0.0f;
    ASSERT_TRUE(window.BeginFrame(dt));
    renderer.FillVerticalGradient({100.0f, 200.0f, 300.0f, 1000.0f}, Color::FromBytes(30, 36, 54),
                                  Color::FromBytes(10, 12, 18));
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer.ReadPixels(rgba, w, h));
    window.EndFrame();
    auto at = [&](int x, int y) {
        // Four bytes per pixel, row after row: on a canvas 1080 wide, (250, 200) starts at (200 ×
        // 1080 + 250) × 4 = 865000.
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x) * 4;
        return std::array<int, 3>{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    // The rectangle starts at y 200 and is 1000 high, so its last row is 1199 and row 1200 is
    // already outside. Likewise its first column is 100, which makes 99 the first one outside on
    // the left.
    EXPECT_NEAR(at(250, 200)[2], 54, 1);
    EXPECT_NEAR(at(250, 1199)[2], 18, 1);
    // Starts above any shade so that the first row passes. Equal neighbours are allowed, as blue
    // falls by only 36 steps over 1000 rows, about 28 rows to a step.
    int previous = 255;
    for (int y = 200; y < 1200; ++y) {
        const auto c = at(250, y);
        ASSERT_NE(c, (std::array<int, 3>{255, 0, 255})) << "row " << y << " was left out";
        ASSERT_LE(c[2], previous) << "row " << y;
        previous = c[2];
    }
    EXPECT_EQ(at(250, 1200), (std::array<int, 3>{255, 0, 255})) << "it stays inside its rectangle";
    EXPECT_EQ(at(99, 600), (std::array<int, 3>{255, 0, 255}));
}

// The software renderer draws a texture at another size from a scaled copy it keeps; a texture made where a
// destroyed one lived must not be drawn from the old one's copy.
TEST_F(HeadlessWindow, AScaledTextureIsDrawnFromItsOwnPixelsEvenAtAFreedTexturesAddress) {
    Renderer& renderer = window.renderer();
    // Made directly with SDL, so the test owns it and must destroy it while the window's renderer
    // still lives.
    SDL_Texture* texture =
        SDL_CreateTexture(renderer.sdl(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 8, 8);
    ASSERT_NE(texture, nullptr);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    // Changes the pixels behind the renderer's back: the pointer stays the same and nothing tells
    // the renderer. The pitch is 8 pixels of 4 bytes.
    const auto fill = [&](Uint32 argb) {
        const std::vector<Uint32> pixels(64, argb);
        SDL_UpdateTexture(texture, nullptr, pixels.data(), 8 * 4);
    };
    // Draws the 8 × 8 texture at 40 × 40 and returns the colour at (120, 120), the middle of the
    // square from 100 to 140, where no edge can mix in.
    const auto drawn = [&] {
        float dt = 0.0f;
        EXPECT_TRUE(window.BeginFrame(dt));
        renderer.DrawTexture(texture, {100.0f, 100.0f, 40.0f, 40.0f});
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer.ReadPixels(rgba, w, h));
        window.EndFrame();
        const std::size_t i = (120u * static_cast<std::size_t>(w) + 120u) * 4;
        return std::array<int, 3>{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    fill(0xffff0000u);
    EXPECT_EQ(drawn(), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(drawn(), (std::array<int, 3>{255, 0, 0})) << "again, from the kept copy";
    // What a new texture at the same address looks like to the renderer: the same pointer, other pixels and
    // none of the renderer's marks.
    SDL_SetTextureUserData(texture, nullptr);
    // An allocator cannot be made to hand out a freed address on demand, so the same texture
    // stands in for the new one. Red here would mean that the kept copy was found by the pointer
    // alone.
    fill(0xff0000ffu);
    EXPECT_EQ(drawn(), (std::array<int, 3>{0, 0, 255}));
    SDL_DestroyTexture(texture);
}

TEST_F(HeadlessWindow, OneTexturePerDistinctEmoji) {
    SpriteCache& sprites = window.renderer().sprites();
    const auto apple = sprites.Emoji("🍎");
    ASSERT_NE(apple.value_or(nullptr), nullptr) << apple.error().message;
    // Asking again must give the same Sprite object, not an equal one.
    EXPECT_EQ(sprites.Emoji("🍎").value_or(nullptr), apple.value_or(nullptr));
    EXPECT_EQ(sprites.Emoji("🍎").value_or(nullptr)->texture(), apple.value_or(nullptr)->texture());
    EXPECT_EQ(sprites.textureCount(), 1);
    const auto banana = sprites.Emoji("🍌");
    ASSERT_NE(banana.value_or(nullptr), nullptr);
    EXPECT_NE(banana.value_or(nullptr), apple.value_or(nullptr));
    EXPECT_EQ(sprites.textureCount(), 2);

    // The emoji font has no letters: nothing, no error, no texture; empty text likewise.
    const auto letter = sprites.Emoji("A");
    // A null sprite with an empty message means there is nothing to draw. The atlas test below
    // checks the other null, a failure, whose message names the font that could not be opened.
    EXPECT_EQ(letter.value_or(nullptr), nullptr);
    EXPECT_TRUE(letter.error().message.empty());
    EXPECT_EQ(sprites.Emoji("").value_or(nullptr), nullptr);
    EXPECT_EQ(sprites.textureCount(), 2);
}

// The browser build ships an atlas drawn ahead of time instead of the emoji font: its pictures must be the
// font's, pixel for pixel, and a broken atlas must leave the font in charge with a clear error.
TEST_F(HeadlessWindow, AnEmojiAtlasGivesTheFontsPicturesAndABrokenOneLeavesTheFontInCharge) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time apart, and removing the folder
    // first clears what a run that was cut short may have left under the same id.
    const fs::path folder = fs::temp_directory_path() / ("chompchain-atlas-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string atlas = (folder / "emoji.png").string();
    SpriteCache& font = window.renderer().sprites();
    // A variation selector, a flag of two letters, a plain one; one named twice.
    const std::vector<std::string> emoji = {"🍎", "🕶️", "🇬🇧", "🍎"};
    std::string error;
    const engine::Status written = font.WriteEmojiAtlas(emoji, atlas);
    ASSERT_TRUE(written) << written.error().message;

    // A missing picture counts as different. The sizes are compared as well because a 2 × 8 and a
    // 4 × 4 picture have equally many bytes.
    const auto samePicture = [](const Sprite* a, const Sprite* b) {
        return a && b && a->width() == b->width() && a->height() == b->height() && a->rgba() == b->rgba();
    };
    {
        // The font path names no file, so each picture that comes out must have come from the
        // atlas.
        SpriteCache fromAtlas(window.renderer().sdl(), (folder / "no-font.ttf").string(), atlas);
        for (const std::string& e : emoji) {
            const auto picture = fromAtlas.Emoji(e);
            EXPECT_TRUE(samePicture(picture.value_or(nullptr), font.Emoji(e).value_or(nullptr)))
                << e << " " << picture.error().message;
        }
        // Four names were asked for but the apple came twice, so there are three textures.
        EXPECT_EQ(fromAtlas.textureCount(), 3);
        const auto banana = fromAtlas.Emoji("🍌");  // not in the atlas, and no font to draw it from
        EXPECT_EQ(banana.value_or(nullptr), nullptr);
        EXPECT_NE(banana.error().message.find("no-font.ttf"), std::string::npos) << banana.error().message;
    }

    std::string index;
    {
        std::ifstream in(atlas + ".txt");
        index.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string header = "chompchain emoji atlas 1\n";
    ASSERT_TRUE(index.starts_with(header)) << index;
    // The first line after the header with its newline: the header is 25 characters long, so a
    // newline found at position 40 gives 41 - 25 = 16 characters.
    const std::string firstEntry =
        index.substr(header.size(), index.find('\n', header.size()) + 1 - header.size());
    // Each row is a whole index file with one fault, and a piece of the reason the log must give.
    // In the row about wrapping, 2147483600 + 100 passes the largest 32-bit int by 53, so a plain
    // int sum could turn negative and seem to lie inside the picture. The last row is the valid
    // index with its first entry repeated, which also shows that the writer had listed the apple
    // once.
    const struct {
        const char* what;
        std::string index;
        const char* reason;
    } broken[] = {
        {"another header", "chompchain emoji atlas 2\n" + index.substr(header.size()), "does not begin with"},
        {"an area past the picture", header + "0 0 99999 10 🍎\n", "outside"},
        {"a word for a number", header + "0 zero 10 10 🍎\n", "is not \"x y width height emoji\""},
        {"no emoji", header + "0 0 10 10\n", "is not \"x y width height emoji\""},
        {"a negative number", header + "-1 0 10 10 🍎\n", "is not \"x y width height emoji\""},
        {"an area whose end wraps round", header + "2147483600 0 100 10 🍎\n", "outside"},
        {"an emoji twice", index + firstEntry, "a second time"},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.what);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the cache below opens it. The picture beside it stays intact.
        std::ofstream(atlas + ".txt", std::ios::trunc) << c.index;
        // Made anew for each case, so the counts below cover this case's messages alone.
        testsupport::LogCapture log;
        SpriteCache fallback(window.renderer().sdl(), SpriteCache::EMOJI_FONT_PATH, atlas);
        const auto apple = fallback.Emoji("🍎");
        EXPECT_TRUE(samePicture(apple.value_or(nullptr), font.Emoji("🍎").value_or(nullptr)))
            << apple.error().message;
        EXPECT_EQ(log.Count(LogLevel::Error, "is not used"), 1) << log.Dump();
        EXPECT_TRUE(log.Contains(c.reason)) << log.Dump();
        static_cast<void>(fallback.Emoji("🍌"));  // a second picture from the same fallback
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << "reported once: " << log.Dump();
    }
    fs::remove_all(folder);
}

// Without a shipped atlas, the emoji one run drew are kept in the cache folder and the next run reads them
// from there without opening the font; a changed font or a damaged file is never read.
TEST_F(HeadlessWindow, EmojiDrawnInOneRunAreReadFromTheCacheFolderByTheNext) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / ("chompchain-emoji-cache-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string font = (folder / "emoji.ttf").string();
    const std::string cache = (folder / "cache").string();
    // A private copy, because the test later overwrites the font and changes its time.
    fs::copy_file(SpriteCache::EMOJI_FONT_PATH, font);
    const fs::file_time_type fontTime = fs::last_write_time(font);
    SpriteCache& reference = window.renderer().sprites();
    const std::vector<std::string> emoji = {"🍎", "🕶️", "🇬🇧"};
    const auto samePicture = [](const Sprite* a, const Sprite* b) {
        return a && b && a->width() == b->width() && a->height() == b->height() && a->rgba() == b->rgba();
    };
    // Lists all files in the cache folder, so a second kept file or a leftover temporary one shows
    // up in the count.
    const auto keptFiles = [&] {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(cache))
            files.push_back(entry.path());
        return files;
    };
    std::string error;
    {
        SpriteCache first(window.renderer().sdl(), font, "");
        first.SetEmojiCacheDir(cache);
        for (const std::string& e : emoji)
            ASSERT_NE(first.Emoji(e).value_or(nullptr), nullptr) << e;
        // The counter tells the font's pictures from those read from the kept file: three here,
        // none in the second run.
        EXPECT_EQ(first.emojiDrawnFromFont(), 3);
        const engine::Status kept = first.KeepEmoji();
        ASSERT_TRUE(kept) << kept.error().message;
    }
    ASSERT_EQ(keptFiles().size(), 1u);
    const fs::path kept = keptFiles().front();

    // The font is spoiled but keeps its size and time: what is drawn now can only come from the kept file.
    const auto fontSize = fs::file_size(font);
    // The order matters: writing changes the file's time, so the old time is put back only after
    // the stream has closed.
    std::ofstream(font, std::ios::binary | std::ios::trunc) << std::string(fontSize, '\0');
    fs::last_write_time(font, fontTime);
    {
        SpriteCache second(window.renderer().sdl(), font, "");
        second.SetEmojiCacheDir(cache);
        for (const std::string& e : emoji)
            EXPECT_TRUE(samePicture(second.Emoji(e).value_or(nullptr), reference.Emoji(e).value_or(nullptr)))
                << e;
        EXPECT_EQ(second.emojiDrawnFromFont(), 0);
        // Only an emoji missing from the kept file sends this cache to the spoiled font, and the
        // error then names that font.
        const auto banana = second.Emoji("🍌");  // never kept, and the font cannot draw it
        EXPECT_EQ(banana.value_or(nullptr), nullptr);
        EXPECT_NE(banana.error().message.find(font), std::string::npos) << banana.error().message;
    }
    // A font with another time is another font: the old file is not read for it.
    fs::last_write_time(font, fontTime + std::chrono::hours(1));
    {
        // The kept file still holds a good apple and the font is still spoiled, so a null result
        // shows that the file was passed over.
        SpriteCache changed(window.renderer().sdl(), font, "");
        changed.SetEmojiCacheDir(cache);
        EXPECT_EQ(changed.Emoji("🍎").value_or(nullptr), nullptr);
    }

    // A damaged file is reported once and the font draws again; the next keep mends the file.
    fs::remove(font);
    // The font was removed first because copy_file fails by default when its target exists.
    // Putting back the old time makes the kept file belong to this font again, so that it is
    // opened and its damage noticed.
    fs::copy_file(SpriteCache::EMOJI_FONT_PATH, font);
    fs::last_write_time(font, fontTime);
    std::string whole;
    {
        std::ifstream in(kept, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Each row is the full content written over the kept file: the good bytes without the last
    // one, a header that differs, and an entry claiming an area of 99 × 99 that its picture does
    // not have.
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"a byte short", whole.substr(0, whole.size() - 1)},
        {"another header", "chompchain emoji cache 2" + whole.substr(whole.find(' ', 20))},
        {"an area past the picture", "chompchain emoji cache 1 1 1 16\n0 0 99 99 🍎\n" + std::string(4, '\0')},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.what);
        std::ofstream(kept, std::ios::binary | std::ios::trunc) << c.bytes;
        // Outlives both caches below, so the final count of one warning also shows that the mended
        // file was read without complaint.
        testsupport::LogCapture log;
        {
            SpriteCache mended(window.renderer().sdl(), font, "");
            mended.SetEmojiCacheDir(cache);
            EXPECT_TRUE(
                samePicture(mended.Emoji("🍎").value_or(nullptr), reference.Emoji("🍎").value_or(nullptr)));
            static_cast<void>(mended.Emoji("🕶️"));  // drawn from the font, for the count below
            // Both emoji were in the file before it was damaged; two pictures from the font mean
            // that nothing was taken from it.
            EXPECT_EQ(mended.emojiDrawnFromFont(), 2);
            EXPECT_EQ(log.Count(LogLevel::Warning, "are not used"), 1) << log.Dump();
            // Must come before the next cache is made, which relies on finding the mended file
            // with both emoji in it.
            const engine::Status kept = mended.KeepEmoji();
            ASSERT_TRUE(kept) << kept.error().message;
        }
        SpriteCache next(window.renderer().sdl(), font, "");
        next.SetEmojiCacheDir(cache);
        EXPECT_TRUE(samePicture(next.Emoji("🕶️").value_or(nullptr),
                                reference.Emoji("🕶️").value_or(nullptr)));
        EXPECT_EQ(next.emojiDrawnFromFont(), 0);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << log.Dump();
    }
    EXPECT_EQ(keptFiles().size(), 1u) << "no temporary file is left behind";
    fs::remove_all(folder);
}

TEST_F(HeadlessWindow, EmojiSpritesAreInColourWithAnAlphaMaskForColliders) {
    const Sprite* apple = window.renderer().sprites().Emoji("🍎").value_or(nullptr);
    ASSERT_NE(apple, nullptr);
    const int w = apple->width();
    const int h = apple->height();
    ASSERT_GT(w, 64);
    ASSERT_GT(h, 64);
    // One alpha byte per pixel, and four colour bytes per pixel in the other buffer. Both are
    // indexed below from the sprite's own width and height.
    ASSERT_EQ(apple->alpha().size(), static_cast<std::size_t>(w * h));
    ASSERT_EQ(apple->rgba().size(), static_cast<std::size_t>(w * h * 4));
    // An eighth of the height below the middle: for a height of 136 that is row 68 + 17 = 85.
    EXPECT_EQ(apple->AlphaAt(w / 2, h / 2 + h / 8), 255);  // the apple's body
    // Outside the picture the alpha reads as 0, so a lookup past an edge finds nothing solid.
    EXPECT_EQ(apple->AlphaAt(-1, 0), 0);
    // Trimmed to the visible pixels: each edge row and column holds some.
    bool top = false, bottom = false, left = false, right = false;
    // One visible pixel anywhere along an edge is enough. An edge row without any would mean that
    // the picture had been cut with an empty margin, and its size would then be too large.
    for (int x = 0; x < w; ++x)
        top |= apple->AlphaAt(x, 0) > 0, bottom |= apple->AlphaAt(x, h - 1) > 0;
    for (int y = 0; y < h; ++y)
        left |= apple->AlphaAt(0, y) > 0, right |= apple->AlphaAt(w - 1, y) > 0;
    EXPECT_TRUE(top && bottom && left && right);
    // Red, not a white mask.
    const std::size_t i = (static_cast<std::size_t>(h / 2 + h / 8) * w + w / 2) * 4;
    // A white mask would have red and green equally high, so high red together with low green
    // shows that the glyph's own colours were kept.
    EXPECT_GT(apple->rgba()[i], 150);
    EXPECT_LT(apple->rgba()[i + 1], 120);
    EXPECT_NEAR(apple->size().x, w / Sprite::DEFAULT_PIXELS_PER_UNIT, 1e-5f);
}

TEST_F(HeadlessWindow, TextTexturesAreMadeOncePerKeyAndFreedWhenIdle) {
    Renderer& r = window.renderer();
    const FontId font = r.fonts().Load(FontCache::COMFORTAA_REGULAR, 40);
    ASSERT_NE(font, INVALID_FONT);
    // Loading the same file at the same size again gives the same id. Texts are kept by that id,
    // so a new id here would make every label's texture twice.
    EXPECT_EQ(r.fonts().Load(FontCache::COMFORTAA_REGULAR, 40), font);
    const FontId big = r.fonts().Load(FontCache::COMFORTAA_REGULAR, 60);
    const FontId chinese =
        r.fonts().Load(FontCache::NOTO_SANS_CJK_REGULAR, 40, FontCache::CJK_FACE_SIMPLIFIED_CHINESE);
    ASSERT_NE(chinese, INVALID_FONT);

    const TextTexture* gold = r.texts().Get("1,234 gold", font, Color::Black());
    ASSERT_NE(gold, nullptr);
    EXPECT_GT(gold->width, gold->height);
    const std::string sameText = "1,234 gold";  // another buffer, same key
    EXPECT_EQ(r.texts().Get(sameText, font, Color::Black()), gold);
    EXPECT_EQ(r.texts().createdCount(), 1u);

    // Each call changes one part of the key: the colour, the font size, then the fourth argument.
    // With the first text, the Chinese one and the named copy, that makes the six textures counted
    // below.
    EXPECT_NE(r.texts().Get("1,234 gold", font, Color::White()), gold);
    EXPECT_NE(r.texts().Get("1,234 gold", big, Color::Black()), gold);
    EXPECT_NE(r.texts().Get("1,234 gold", font, Color::Black(), 100), gold);
    EXPECT_NE(r.texts().Get("开始游戏", chinese, Color::Black()), nullptr);
    // A named copy (another label with the same text, an outline) is a texture of its own in software.
    const TextTexture* copy = r.texts().Get("1,234 gold", font, Color::Black(), 0, 7);
    EXPECT_NE(copy, gold);
    EXPECT_EQ(r.texts().Get("1,234 gold", font, Color::Black(), 0, 7), copy);
    EXPECT_EQ(r.texts().createdCount(), 6u);
    EXPECT_EQ(r.texts().Get("", font, Color::Black()), nullptr);
    EXPECT_EQ(r.texts().Get("x", INVALID_FONT, Color::Black()), nullptr);

    // Within the bytes kept, idle textures stay for the next time they are shown.
    const auto idle = [&] {
        // Runs 61 frames more than the idle limit and asks for the first text in each. The other
        // five textures are not asked for, so by the end they have been idle longer than the
        // limit.
        for (std::uint64_t f = 0; f <= TextCache::MAX_IDLE_FRAMES + 60; ++f) {
            r.texts().Get("1,234 gold", font, Color::Black());
            r.texts().EndFrame();
        }
    };
    idle();
    // Still six, which also shows that the empty text and the invalid font made no texture.
    EXPECT_EQ(r.texts().size(), 6);
    EXPECT_GT(r.texts().bytes(), 0u);
    // Beyond them, a label asked for every frame stays; the others go once idle long enough.
    r.texts().keptBytes = 0;
    idle();
    EXPECT_EQ(r.texts().size(), 1);
    // The total must have gone down with each freed texture: what remains is the one text at four
    // bytes per pixel. The pointer may still be read because that text was asked for in each frame
    // and so was never freed.
    EXPECT_EQ(r.texts().bytes(),
              static_cast<std::size_t>(gold->width) * static_cast<std::size_t>(gold->height) * 4u);
    EXPECT_EQ(r.texts().Get("1,234 gold", font, Color::Black()), gold);
}

TEST_F(HeadlessWindow, ScreenshotIsAPngOfTheCanvasShowingWhatWasDrawn) {
    Scene scene;
    Camera camera;
    RenderSystem system(scene, window.renderer(), camera);
    scene.AddSystem(system);
    GameObject& dot = scene.CreateObject("dot");
    dot.transform().localPosition = {1.0f, 2.0f};
    dot.AddComponent<SpriteRenderer>(Shape::Circle(0.5f), Color::FromBytes(255, 0, 0));
    GameObject& bar = scene.CreateObject("bar");
    // Centred at (-1, -3) and turned, the bar covers x from -1.1 to -0.9 and y from -4 to -2.
    // Lying flat it would reach (-1.5, -3) and miss (-1, -2.2), so those two points tell the cases
    // apart.
    bar.transform().localPosition = {-1.0f, -3.0f};
    bar.transform().localRotation = 90.0f;  // a 2 × 0.2 bar turned upright
    bar.AddComponent<SpriteRenderer>(Shape::Rectangle({2.0f, 0.2f}), Color::FromBytes(0, 0, 255));

    const testsupport::TempDataDir folder;
    const auto path = folder.path() / "render.png";
    float dt = 0.0f;
    ASSERT_TRUE(window.BeginFrame(dt));
    scene.Tick(dt);
    std::string error;
    // Taken after the tick has drawn the scene and before EndFrame closes the frame.
    const engine::Status saved = window.renderer().SaveScreenshot(path.string());
    ASSERT_TRUE(saved) << saved.error().message;
    window.EndFrame();

    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The loader picks its own pixel format. RGBA32 puts the bytes in the order red, green, blue,
    // alpha on any machine, which the lookup below depends on.
    SDL_Surface* png = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, Window::CANVAS_WIDTH);
    EXPECT_EQ(png->h, Window::CANVAS_HEIGHT);
    auto pixel = [&](Vector2 p) {
        // Rows are pitch bytes apart, which may be more than four times the width.
        const auto* row = static_cast<const std::uint8_t*>(png->pixels) + static_cast<int>(p.y) * png->pitch;
        const std::uint8_t* px = row + static_cast<int>(p.x) * 4;
        return Color::FromBytes(px[0], px[1], px[2], px[3]);
    };
    // World (1, 2) is pixel (540 + 192, 960 - 384) = (732, 576). The next two points lie 0.4 and
    // 0.6 units from the centre, just within and just beyond the radius of 0.5.
    EXPECT_EQ(pixel(camera.WorldToScreenPoint({1.0f, 2.0f})), Color::FromBytes(255, 0, 0));
    EXPECT_EQ(pixel(camera.WorldToScreenPoint({1.4f, 2.0f})), Color::FromBytes(255, 0, 0));
    EXPECT_EQ(pixel(camera.WorldToScreenPoint({1.6f, 2.0f})), window.renderer().clearColor);
    EXPECT_EQ(pixel(camera.WorldToScreenPoint({-1.0f, -2.2f})), Color::FromBytes(0, 0, 255));  // turned: tall
    EXPECT_EQ(pixel(camera.WorldToScreenPoint({-1.5f, -3.0f})), window.renderer().clearColor);
    EXPECT_EQ(pixel({2.0f, 2.0f}), window.renderer().clearColor);
    SDL_FreeSurface(png);
    std::filesystem::remove(path);
}

TEST_F(HeadlessWindow, RotatedSpritesTurnTheSameWayAsShapes) {
    // A 2 × 1 sprite: red on the left, green on the right. Turned 90° counter-clockwise, red ends at the
    // bottom.
    const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255};
    const Sprite* sprite = window.renderer().sprites().FromPixels("test/two", 2, 1, rgba);
    ASSERT_NE(sprite, nullptr);
    Scene scene;
    Camera camera;
    RenderSystem system(scene, window.renderer(), camera);
    scene.AddSystem(system);
    GameObject& o = scene.CreateObject("turned");
    // A counter-clockwise quarter turn takes (x, y) to (-y, x), so the red end at (-1, 0) goes to
    // (0, -1). SDL counts angles clockwise, so passing the angle on with its sign unchanged would
    // swap red and green.
    o.transform().localRotation = 90.0f;
    o.AddComponent<SpriteRenderer>(sprite).size = {2.0f, 1.0f};
    float dt = 0.0f;
    ASSERT_TRUE(window.BeginFrame(dt));
    scene.Tick(dt);
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(window.renderer().ReadPixels(pixels, w, h));
    window.EndFrame();
    auto at = [&](Vector2 world) {
        const Vector2 p = camera.WorldToScreenPoint(world);
        const std::size_t i =
            (static_cast<std::size_t>(p.y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(p.x)) * 4;
        return std::vector<int>{pixels[i], pixels[i + 1], pixels[i + 2]};
    };
    // The points lie 0.6 units from the centre, beyond the middle of each coloured half, where
    // little of the other colour can mix in. The limits of 200 and 60 leave room for scaling.
    const std::vector<int> bottom = at({0.0f, -0.6f});
    const std::vector<int> top = at({0.0f, 0.6f});
    EXPECT_GT(bottom[0], 200) << "red should be at the bottom";
    EXPECT_LT(bottom[1], 60);
    EXPECT_GT(top[1], 200) << "green should be at the top";
    EXPECT_LT(top[0], 60);
}

// A sprite drawn with the same turn frame after frame is turned once and kept; each frame shows exactly the
// pixels the first, turned on the spot, showed: over a background, tinted, at fractional places, at several
// turns and partly off the canvas's left edge.
TEST_F(HeadlessWindow, ASpriteKeepingItsTurnLooksTheSameDrawnFromItsKeptTurnedCopy) {
    // Each pixel differs from its neighbours and the alpha varies, so a copy that is shifted or
    // blended differently changes the result.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 20), 90,
                                     static_cast<std::uint8_t>(40 + (x + y) * 9)});
    const Sprite* sprite = window.renderer().sprites().FromPixels("test/turned", 16, 12, rgba);
    ASSERT_NE(sprite, nullptr);
    Scene scene;
    Camera camera;
    RenderSystem system(scene, window.renderer(), camera);
    scene.AddSystem(system);
    GameObject& back = scene.CreateObject("background");
    // Larger than the view of 5.625 × 10 units, so each translucent sprite pixel blends with a
    // known colour and not with the clear colour.
    back.AddComponent<SpriteRenderer>().shape = Shape::Rectangle({10.0f, 20.0f});
    back.GetComponent<SpriteRenderer>()->color = Color::FromBytes(30, 160, 220);
    const Vector2 half{camera.ViewWidth() * 0.5f, camera.ViewHeight() * 0.5f};
    struct Turned {
        Vector2 at;
        float degrees;
    };
    // The first two share a turn but sit at different fractions of a pixel, so one turned picture
    // has to serve at both places. The second is centred 0.05 units inside the left edge, with
    // nearly half of it cut off.
    for (const Turned& t :
         {Turned{{0.3137f, -0.2219f}, 33.7f}, Turned{{-half.x + 0.05f, 1.1731f}, 33.7f},
          Turned{{1.5f, 2.5f}, 90.0f}, Turned{{-1.2f, -2.6f}, 135.2f}, Turned{{1.1f, -3.7f}, 271.0f}}) {
        GameObject& o = scene.CreateObject("turned");
        o.transform().localPosition = {t.at.x, t.at.y, 0.0f};
        o.transform().localRotation = t.degrees;
        auto& sr = o.AddComponent<SpriteRenderer>(sprite);
        // At 192 pixels a unit this is 249.6 × 186.24 pixels, so the drawn size is not a whole
        // number either.
        sr.size = {1.3f, 0.97f};
        sr.color = Color::FromBytes(255, 220, 200, 230);
        sr.sortingOrder = 1;
    }
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<std::size_t> kept;
    for (int i = 0; i < 4; ++i) {
        float dt = 0.0f;
        ASSERT_TRUE(window.BeginFrame(dt));
        scene.Tick(dt);
        std::vector<std::uint8_t> pixels;
        int w = 0, h = 0;
        ASSERT_TRUE(window.renderer().ReadPixels(pixels, w, h));
        window.EndFrame();
        frames.push_back(std::move(pixels));
        // Noted after every frame, because a copy is kept only once a turn has been seen to last.
        kept.push_back(window.renderer().keptCopyCount());
    }
    // Without this check the comparison below could pass with every frame turned on the spot and
    // no kept copy ever used.
    EXPECT_GT(kept[3], kept[0]) << "the turned sprites are drawn from kept copies by the last frames";
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_TRUE(frames[i] == frames[0]) << "frame " << i << " differs from the first";
}

TEST_F(HeadlessWindow, FramesAreFixedAndASuspensionPassesNoTime) {
    // A value BeginFrame cannot give, so the check shows that it was written.
    float dt = -1.0f;
    ASSERT_TRUE(window.BeginFrame(dt));
    EXPECT_FLOAT_EQ(dt, Window::HEADLESS_FRAME_TIME);
    window.EndFrame();

    // Minimised, then restored: the gap counts for nothing.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    // SDL copies the event into its queue, so the same variable can be changed and pushed again.
    // Both events are waiting when BeginFrame runs, so the window is minimised and restored within
    // one call and that frame gets a time of exactly zero.
    SDL_PushEvent(&e);
    e.window.event = SDL_WINDOWEVENT_RESTORED;
    SDL_PushEvent(&e);
    ASSERT_TRUE(window.BeginFrame(dt));
    EXPECT_EQ(dt, 0.0f);
    EXPECT_FALSE(window.suspended());
    window.EndFrame();
    // Only the one frame is affected: the next has the fixed time again.
    ASSERT_TRUE(window.BeginFrame(dt));
    EXPECT_FLOAT_EQ(dt, Window::HEADLESS_FRAME_TIME);
    window.EndFrame();

    // Dispatched directly and not queued, so the suspended state changes at once, without a frame
    // in between.
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    window.DispatchEvent(e);
    EXPECT_TRUE(window.suspended());
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    window.DispatchEvent(e);
    EXPECT_FALSE(window.suspended());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // A waiting quit makes BeginFrame return false. No frame has begun then, so no EndFrame
    // follows.
    EXPECT_FALSE(window.BeginFrame(dt));
}

TEST_F(HeadlessWindow, EventHandlersRunInOrderUntilOneConsumesTheEvent) {
    std::vector<std::string> calls;
    // The id is kept because removal goes by id, not by the handler itself.
    Window::HandlerId second = 0;
    window.AddEventHandler([&](const SDL_Event&) {
        calls.push_back("first");
        return false;
    });
    // Returning true consumes the event. This handler does so for key presses alone, so the mouse
    // press reaches the third handler and the key press does not.
    second = window.AddEventHandler([&](const SDL_Event& e) {
        calls.push_back("second");
        return e.type == SDL_KEYDOWN;
    });
    window.AddEventHandler([&](const SDL_Event&) {
        calls.push_back("third");
        return false;
    });
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    window.DispatchEvent(e);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));
    calls.clear();
    e.type = SDL_KEYDOWN;
    window.DispatchEvent(e);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    // The same key press now reaches the third handler, so it was the second one that had held it
    // back, and the two that remain keep their order.
    window.RemoveEventHandler(second);
    window.DispatchEvent(e);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
}
