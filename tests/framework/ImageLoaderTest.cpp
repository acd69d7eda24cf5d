/*
 * Checks how ImageLoader turns a path string into one sprite or a list of sprites, using a real
 * headless renderer and files written to disk. The fixture binds the loader to the window's sprite
 * cache and to a Resources object rooted in a scratch folder. That binding is static state, so it
 * is set before a test and cleared after it. The tests compare returned pointers to tell a cached
 * result from a new load, and count textures and error lines to tell an absent image from a failed
 * one.
 */
#include "game/framework/ImageLoader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/SpriteCache.h"
#include "engine/Window.h"
#include "tests/support/LogCapture.h"

using game::ImageLoader;

namespace {

// A headless renderer and a scratch data folder holding a real image, a broken one and a folder of two
// images.
class ImageLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::WindowSettings settings;
        settings.headless = true;
        std::string error;
        const engine::Status opened = window.Open(settings);
        ASSERT_TRUE(opened) << opened.error().message;
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = std::filesystem::temp_directory_path() / ("chompchain_images_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "set");
        WritePng(dir / "star.png", 4, 3);
        // Written before a.png and with a different width, so the folder test can tell name order
        // from creation order.
        WritePng(dir / "set" / "b.png", 2, 2);
        WritePng(dir / "set" / "a.png", 1, 1);
        std::ofstream(dir / "broken.png") << "not an image";
        resources = std::make_unique<engine::Resources>(dir.string());
        ImageLoader::Bind(&window.renderer().sprites(), resources.get());
    }
    void TearDown() override {
        // The loader was given raw pointers to the window's cache and to resources, so it must let
        // go of them before the fixture destroys both.
        ImageLoader::Bind(nullptr, nullptr);
        std::filesystem::remove_all(dir);
    }
    static void WritePng(const std::filesystem::path& path, int w, int h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 200, 30, 255));
        IMG_SavePNG(s, path.string().c_str());
        SDL_FreeSurface(s);
    }
    int Textures() { return window.renderer().sprites().textureCount(); }

    engine::Window window;
    std::filesystem::path dir;
    std::unique_ptr<engine::Resources> resources;
};

}  // namespace

TEST_F(ImageLoaderTest, EmojiAndFilePathsLoadOnceAndComeFromTheCache) {
    const engine::Sprite* apple = ImageLoader::LoadSprite("emoji/🍎");
    ASSERT_NE(apple, nullptr);
    EXPECT_EQ(ImageLoader::LoadSprite("emoji/🍎"), apple);
    const engine::Sprite* star = ImageLoader::LoadSprite("star.png");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->width(), 4);
    EXPECT_EQ(star->height(), 3);
    EXPECT_EQ(ImageLoader::LoadSprite("star.png"), star);
    // Four loads leave two textures, one for the apple and one for the star.
    EXPECT_EQ(Textures(), 2);
}

TEST_F(ImageLoaderTest, PathsWithNothingBehindThemAreCachedAsNothing) {
    testsupport::LogCapture log;
    EXPECT_EQ(ImageLoader::LoadSprite("missing.png"), nullptr);
    EXPECT_EQ(ImageLoader::LoadSprite("emoji/A"), nullptr);  // the emoji font has no letters
    // Found in the cache as absent: not loaded again, even once the file appears.
    WritePng(dir / "missing.png", 2, 2);
    EXPECT_EQ(ImageLoader::LoadSprite("missing.png"), nullptr);
    EXPECT_EQ(ImageLoader::LoadSprites("nothing/here"), nullptr);
    EXPECT_EQ(Textures(), 0);
    // A path with nothing behind it is an ordinary answer, not an error, so the log must stay free
    // of errors.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << log.Dump();
}

TEST_F(ImageLoaderTest, LoadFailuresAreLoggedAndNotCached) {
    // Two ways to fail: a file that exists but does not decode, and a path that climbs out of the
    // data folder.
    for (const char* url : {"broken.png", "../outside.png"}) {
        testsupport::LogCapture log;
        EXPECT_EQ(ImageLoader::LoadSprite(url), nullptr);
        EXPECT_EQ(ImageLoader::LoadSprite(url), nullptr);
        // One line per call: had the first failure been cached, the second call would have stayed
        // silent and the count would be 1.
        EXPECT_EQ(log.Count(engine::LogLevel::Error, std::string(url) + " Image Url is not available"), 2)
            << log.Dump();
    }
    // Not cached: once the file is fixed, it loads.
    std::filesystem::remove(dir / "broken.png");
    WritePng(dir / "broken.png", 5, 5);
    ASSERT_NE(ImageLoader::LoadSprite("broken.png"), nullptr);
    EXPECT_EQ(ImageLoader::LoadSprite("broken.png")->width(), 5);
}

TEST_F(ImageLoaderTest, UnboundLoaderReportsAndKeepsNothing) {
    ImageLoader::Bind(nullptr, nullptr);
    testsupport::LogCapture log;
    EXPECT_EQ(ImageLoader::LoadSprite("emoji/🍎"), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "emoji/🍎 Image Url is not available"), 1);
    ImageLoader::Bind(&window.renderer().sprites(), resources.get());
    // The null returned while unbound must not have entered the cache, or this load would still
    // give null.
    EXPECT_NE(ImageLoader::LoadSprite("emoji/🍎"), nullptr);
}

TEST_F(ImageLoaderTest, SpriteSetsFromEmojiListsFilesAndFolders) {
    // The double space before the grapes must not produce an empty entry, hence three sprites.
    const auto* foods = ImageLoader::LoadSprites("emoji/🍎 🍌  🍇");
    ASSERT_NE(foods, nullptr);
    ASSERT_EQ(foods->size(), 3u);
    // Members of a set are the same cached sprites that LoadSprite hands out, and the list itself
    // is cached under its full string.
    EXPECT_EQ((*foods)[0], ImageLoader::LoadSprite("emoji/🍎"));
    EXPECT_EQ((*foods)[2]->name(), "🍇");
    EXPECT_EQ(ImageLoader::LoadSprites("emoji/🍎 🍌  🍇"), foods);

    const auto* folder = ImageLoader::LoadSprites("set");
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->size(), 2u);
    EXPECT_EQ((*folder)[0]->width(), 1);  // a.png before b.png
    EXPECT_EQ((*folder)[1]->width(), 2);
    const auto* single = ImageLoader::LoadSprites("star.png");
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->size(), 1u);
}
