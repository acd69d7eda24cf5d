/*
 * Checks the settings screen's sound switches against stored preferences, and the text and image
 * components that follow the language. The first part builds a SettingsMenu with real toggle
 * buttons on top of the profile fixture, clicks the switches, and reads the volumes back after a
 * restart. The second part needs no menu: it writes its own language tables, switches a
 * LocalizationService from code to code and asks each component to update itself. In both, the
 * objects wired together have to exist before whatever refers to them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/GameObject.h"
#include "engine/PreferenceStore.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/ui/UiDropdown.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/framework/GameEvent.h"
#include "game/framework/StringGameEvent.h"
#include "game/framework/StringVariable.h"
#include "game/menus/LocaleImage.h"
#include "game/menus/LocaleText.h"
#include "game/menus/SettingsMenu.h"
#include "game/menus/ToggleImageButton.h"
#include "game/menus/localization/LocalizationService.h"
#include "tests/profile/ProfileFixture.h"

namespace {

class SettingsMenuTest : public profiletest::ProfileFixture {
  protected:
    SettingsMenuTest() {
        // Walks over the addresses of the three member pointers, so one loop body creates each
        // button with its On and Off children and fills the matching member. It has to come before
        // the menu, whose wiring dereferences all three.
        for (auto* toggle : {&sfx, &bgm, &vibrate}) {
            engine::GameObject& o = scene.CreateObject("Toggle");
            engine::GameObject& on = scene.CreateObject("On", &o);
            engine::GameObject& off = scene.CreateObject("Off", &o);
            *toggle = &o.AddComponent<game::ToggleImageButton>(
                game::ToggleImageButton::Wiring{.onIcon = on, .offIcon = off});
        }
        menu = &scene.CreateObject("Settings")
                    .AddComponent<game::SettingsMenu>(
                        game::MenuWiring{
                            .id = id, .onCloseMenuEvent = menuChannel, .openMenuEvent = menuChannel},
                        game::SettingsMenu::Wiring{
                            .playerPrefSO = *prefs,
                            .updateLocaleEvent = localeChanged,
                            .updateSfxVolumeEvent = sfxChanged,
                            .updateBgmVolumeEvent = bgmChanged,
                            .languageDropdown =
                                scene.CreateObject("Language").AddComponent<engine::UiDropdown>(),
                            .toggleSfxButton = *sfx,
                            .toggleBgmButton = *bgm,
                            .toggleVibrationButton = *vibrate,
                        });
    }

    // As a member of the derived fixture, the scene is destroyed before the base fixture's
    // preferences, which the menu in it is wired to.
    engine::Scene scene;
    game::ToggleImageButton* sfx = nullptr;
    game::ToggleImageButton* bgm = nullptr;
    game::ToggleImageButton* vibrate = nullptr;  // not followed here
    game::SettingsMenu* menu = nullptr;
    game::GameEvent sfxChanged;
    game::GameEvent bgmChanged;
    // What these tests do not follow.
    game::GameEvent localeChanged;
    // Serves as both the open and the close channel of the menu, since no test here listens to
    // either.
    game::StringGameEvent menuChannel;
    game::StringVariable id;
};

TEST_F(SettingsMenuTest, ASwitchShowsOnOnlyForFullVolumeAndStoresOnlyZeroOrOne) {
    // Half volume is neither of the two values a switch stores, so it shows how an in-between
    // value is displayed: as off.
    prefs->SetSfxVolume(0.5f);
    prefs->SetBgmVolume(1.0f);
    menu->Init();
    EXPECT_FALSE(sfx->isOn());
    EXPECT_FALSE(sfx->onIcon.activeSelf());
    EXPECT_TRUE(sfx->offIcon.activeSelf());
    EXPECT_TRUE(bgm->isOn());

    // The switch showed off at 0.5, so the click turns it on and stores 1.0; the half volume is
    // not kept. Music goes the other way, from 1.0 to 0.0.
    menu->OnToggleSfxClick();
    EXPECT_EQ(prefs->SfxVolume(), 1.0f);
    EXPECT_TRUE(sfx->onIcon.activeSelf());
    menu->OnToggleBgmClick();
    EXPECT_EQ(prefs->BgmVolume(), 0.0f);
    EXPECT_FALSE(bgm->isOn());

    Restart();
    // Loads the volumes from the store again, so the checks below do not read values left in
    // memory.
    prefs->ResetState();
    EXPECT_EQ(prefs->SfxVolume(), 1.0f) << "stored at once";
    EXPECT_EQ(prefs->BgmVolume(), 0.0f);
}

TEST(LocaleComponents, FollowTheCurrentLanguage) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("chompchain-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "localization");
    std::filesystem::create_directories(dir / "profile");
    // Each code needs a table of its own, or the service would fall back to EN and the Chinese
    // cases would see the Latin font. The contents can be alike, as only font and sprite are
    // checked.
    for (const char* code : {"EN", "ZH_TW", "ZH_CN"})
        std::ofstream(dir / "localization" / (std::string(code) + ".csv")) << "Key,Text\nPlay,Play\n";
    engine::Resources resources(dir.string());
    auto store = std::move(*engine::PreferenceStore::Open((dir / "profile").string()));
    {
        Localization::LocalizationService service(*store, resources);
        engine::Scene scene;
        engine::GameObject& o = scene.CreateObject("Label");
        auto& label = o.AddComponent<engine::UiText>("x");
        auto& text = o.AddComponent<game::LocaleText>(label);
        auto& image = o.AddComponent<engine::UiImage>();
        auto& picture = o.AddComponent<game::LocaleImage>(image);
        // Stand for three different sprites by address alone; they are compared and not read.
        const auto* en = reinterpret_cast<const engine::Sprite*>(0x10);
        const auto* tw = reinterpret_cast<const engine::Sprite*>(0x20);
        const auto* cn = reinterpret_cast<const engine::Sprite*>(0x30);
        picture.enSprite = en;
        picture.zhTWSprite = tw;
        picture.zhCNSprite = cn;

        struct Case {
            const char* code;
            engine::FontFamily font;
            const engine::Sprite* sprite;
        };
        // EN comes last, so its check follows a switch back from Chinese and cannot pass just
        // because the components began that way.
        for (const Case c : {Case{"ZH_TW", engine::FontFamily::TraditionalChinese, tw},
                             Case{"ZH_CN", engine::FontFamily::SimplifiedChinese, cn},
                             Case{"EN", engine::FontFamily::Latin, en}}) {
            SCOPED_TRACE(c.code);
            service.SetLocalization(c.code);
            text.UpdateLocalization();
            picture.UpdateLocalization();
            EXPECT_EQ(label.fontFamily(), c.font);
            EXPECT_EQ(image.sprite, c.sprite);
        }
        // Takes the made-up address out of the image before the scene is destroyed at the end of
        // this block.
        image.sprite = nullptr;
    }
    // The service and the scene are gone by now. The store follows, and only then the directory it
    // was opened in.
    store.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
