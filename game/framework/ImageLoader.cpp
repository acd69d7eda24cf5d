/*
 * Resolves resource paths to sprites and remembers the outcome per path. Both loaders look in
 * their own cache first, then require a bound source, and then send each path through LoadOne,
 * which chooses between emoji and file. LoadOne uses the bound pointers unchecked, so its callers
 * must test them first.
 */
#include "game/framework/ImageLoader.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/SpriteCache.h"

namespace game {
namespace {

constexpr std::string_view EMOJI_PREFIX = "emoji/";

bool IsImageFile(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp";
}

void ReportUnavailable(const std::string& url, const std::string& cause) {
    engine::Log::Error(url + " Image Url is not available");
    if (!cause.empty()) engine::Log::Debug(cause);
}

}  // namespace

void ImageLoader::Bind(engine::SpriteCache* sprites, const engine::Resources* resources) {
    // Rebinding the same sprite cache keeps everything already loaded.
    if (sprites != sprites_) {
        spriteDict.clear();
        spritesDict.clear();
    }
    sprites_ = sprites;
    resources_ = resources;
}

engine::Result<const engine::Sprite*> ImageLoader::LoadOne(const std::string& url) {
    if (url.starts_with(EMOJI_PREFIX))
        return sprites_->Emoji(std::string_view(url).substr(EMOJI_PREFIX.size()));
    const std::string path = resources_->FullPath(url);
    if (path.empty()) return engine::Fail("'" + url + "' is not a path inside the data folder");
    return sprites_->File(path);
}

const engine::Sprite* ImageLoader::LoadSprite(const std::string& url) {
    if (auto it = spriteDict.find(url); it != spriteDict.end()) return it->second;
    if (!sprites_ || !resources_) {
        ReportUnavailable(url, "no sprite source is bound yet");
        return nullptr;
    }
    const engine::Result<const engine::Sprite*> sprite = LoadOne(url);
    if (!sprite) {
        ReportUnavailable(url, sprite.error().message);
        return nullptr;
    }
    // A successful load that gave nullptr is stored too, so it isn't repeated; failures returned
    // earlier and are tried again on the next call.
    spriteDict.emplace(url, *sprite);
    return *sprite;
}

const std::vector<const engine::Sprite*>* ImageLoader::LoadSprites(const std::string& url) {
    // An entry holding nullopt means the path was loaded and had nothing, unlike a path that has
    // no entry yet.
    if (auto it = spritesDict.find(url); it != spritesDict.end()) return it->second ? &*it->second : nullptr;
    if (!sprites_ || !resources_) {
        ReportUnavailable(url, "no sprite source is bound yet");
        return nullptr;
    }
    std::vector<std::string> members;
    if (url.starts_with(EMOJI_PREFIX)) {
        std::string_view list = std::string_view(url).substr(EMOJI_PREFIX.size());
        while (!list.empty()) {
            const std::size_t space = list.find(' ');
            const std::string_view item = list.substr(0, space);
            // Doubled, leading or trailing spaces produce empty items, which are skipped.
            if (!item.empty()) members.push_back(std::string(EMOJI_PREFIX) + std::string(item));
            // Without this exit, npos + 1 would wrap to 0, remove nothing and loop forever.
            if (space == std::string_view::npos) break;
            list.remove_prefix(space + 1);
        }
    } else {
        const std::string path = resources_->FullPath(url);
        if (path.empty()) {
            ReportUnavailable(url, "'" + url + "' is not a path inside the data folder");
            return nullptr;
        }
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) {
            std::vector<std::string> files;
            for (const auto& entry : std::filesystem::directory_iterator(path, ec))
                if (entry.is_regular_file(ec) && IsImageFile(entry.path()))
                    files.push_back(entry.path().filename().string());
            // Directory iteration has no specified order. The sort compares characters, so
            // "10.png" comes before "2.png".
            std::sort(files.begin(), files.end());
            for (const std::string& f : files)
                members.push_back(url + (url.ends_with('/') ? "" : "/") + f);
        } else {
            members.push_back(url);
        }
    }

    std::vector<const engine::Sprite*> set;
    for (const std::string& member : members) {
        const engine::Result<const engine::Sprite*> sprite = LoadOne(member);
        // One failing member discards the whole set, and nothing is cached for the path.
        if (!sprite) {
            ReportUnavailable(url, sprite.error().message);
            return nullptr;
        }
        // Members with no sprite are left out, so positions in the set can differ from positions
        // in the list.
        if (*sprite) set.push_back(*sprite);
    }
    auto [it, inserted] = spritesDict.emplace(url, std::nullopt);
    if (!set.empty()) it->second = std::move(set);
    // The returned pointer survives later insertions, because unordered_map doesn't move its
    // elements when it rehashes.
    return it->second ? &*it->second : nullptr;
}

}  // namespace game
