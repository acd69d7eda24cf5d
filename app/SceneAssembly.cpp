/*
 * Builds the complete game into an empty scene: level manager, menus, backend, audio, video ads,
 * play field and preloader. The parts share the assets and states in SharedAssets and talk through
 * its events, which Listen ties to methods of the components. The preloader is wired with the
 * events that set the rest going: on initManagerEvent the managers initialise and the music
 * starts, and on prepareSceneEvent the level, the character and the round flow get ready. It is
 * therefore built last, when their listeners are in place.
 */
#include "app/SceneAssembly.h"

#include <string>

#include "app/BackendAssembly.h"
#include "app/EditTimeData.h"
#include "app/GameplayAssembly.h"
#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "app/menus/BackendMenus.h"
#include "app/menus/MenuContext.h"
#include "app/menus/RoundMenus.h"
#include "app/menus/ScreenMenus.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "engine/ads/AdsService.h"
#include "engine/audio/MusicPlayer.h"
#include "engine/ui/Canvas.h"
#include "game/ads/VideoAdsManager.h"
#include "game/audio/AudioManager.h"
#include "game/backend/BackendSettings.h"
#include "game/framework/ImageLoader.h"
#include "game/gameplay/LevelManager.h"
#include "game/gameplay/Preloader.h"
#include "game/menus/MenuManager.h"
#include "game/menus/localization/UILocalization.h"

namespace app {
namespace {

// Catalogue pictures are emoji sprites.
void AttachCataloguePictures(EditTimeData& data) {
    // Iterates by reference because the picture is stored in the catalogue entry itself.
    // ImageLoader must be bound before this runs, which GameRuntime::Create does right after
    // opening the window. The cast only fits the loader's const pointer to the field's type;
    // nothing here changes the sprite.
    for (game::EquipModel& equip : data.equipCollection.Array())
        equip.image = const_cast<engine::Sprite*>(game::ImageLoader::LoadSprite("emoji/" + equip.emoji));
}

// Returns the manager because the menu builders need its `menus`, which the caller passes on in
// the MenuContext.
game::MenuManager& BuildMenuManager(engine::Scene& scene, SharedAssets& a) {
    engine::GameObject& object = scene.CreateObject("MenuManager");
    auto& manager = object.AddComponent<game::MenuManager>(game::MenuManager::Wiring{
        .playSfxEvent = a.playSfxEvent,
        .tapAudioSO = &a.sounds.tap,
    });
    Listen(object, a.initManagerEvent, [&manager] { manager.Init(); });
    Listen(object, a.openMenuEvent,
           [&manager](const game::NullableString& id) { manager.OpenMenu(id.View()); });
    Listen(object, a.closeMenuEvent,
           [&manager](const game::NullableString& id) { manager.CloseMenu(id.View()); });
    Listen(object, a.openMenuWithDataEvent,
           [&manager](const game::NullableString& id, const game::NullableString& data,
                      const bool& canClose) { manager.OpenMenu(id.View(), data.ToString(), canClose); });
    Listen(object, a.onCloseMenuEvent,
           [&manager](const game::NullableString& id) { manager.OnCloseMenu(id.View()); });
    Listen(object, a.updateLocaleEvent, [&manager] { manager.UpdateLocalization(); });
    // GameRuntime::Step raises this when the player comes back to the game, so the interruption is
    // handled on return and not at the moment of leaving.
    Listen(object, a.applicationResumedEvent, [&manager] { manager.OnInterrupted(); });
    Listen(object, a.phoneSidewaysEvent, [&manager](const bool& sideways) {
        // The event is raised for both turns of the phone. Only turning it sideways interrupts;
        // turning it back leaves the menus as they are.
        if (sideways) manager.OnInterrupted();
    });
    return manager;
}

// The music player and the sound effect template are created first, since the audio manager takes
// both by reference. The music player is returned so that the video ads can mute it.
engine::MusicPlayer& BuildAudioManager(engine::Scene& scene, SharedAssets& a, engine::AudioDevice& device) {
    engine::GameObject& object = scene.CreateObject("AudioManager");
    auto& music = object.AddComponent<engine::MusicPlayer>(device);
    engine::SoundPlayer& sfxTemplate = game::AudioManager::CreateSfxAudioSourceTemplate(object, device);
    auto& manager =
        object.AddComponent<game::AudioManager>(a.dynamicPoolSO, a.playerPrefSO, music, sfxTemplate);
    Listen(object, a.playSfxEvent, [&manager](game::AudioSO* const& sound) { manager.PlaySfx(sound); });
    Listen(object, a.updateSfxVolumeEvent, [&manager] { manager.UpdateSfxVolume(); });
    Listen(object, a.updateBgmVolumeEvent, [&manager] { manager.UpdateBgmVolume(); });
    // The music starts once the players are ready.
    Listen(object, a.initManagerEvent, [&manager, &a] {
        manager.Init();
        manager.PlayBgm(&a.sounds.music);
    });
    return music;
}

// One ads manager serves the revive offer and the gacha's reward; while a video covers the game its music is
// silent, as it would be behind another app.
void BuildVideoAds(engine::Scene& scene, SharedAssets& a, engine::AdsService& ads,
                   engine::MusicPlayer& music) {
    engine::GameObject& object = scene.CreateObject("VideoAdsManager");
    object.AddComponent<game::VideoAdsManager>(ads, a.data.ads.gameId);
    // The stand-in video speaks the player's language.
    const auto localize = [&a, &ads] {
        // Reads the texts afresh on every call, so the same lambda serves the first set-up and
        // each later change of language.
        const Localization::LocalizationService& l = a.localization;
        engine::AdsOverlayTexts texts;
        texts.badge = l.GetTextByKey("Ad");
        texts.title = l.GetTextByKey("Rewarded Video");
        texts.watching = l.GetTextByKey("Watch to the end to earn your reward");
        texts.earned = l.GetTextByKey("Reward earned!");
        texts.close = l.GetTextByKey("Close");
        texts.skip = l.GetTextByKey("Skip");
        // The font family is picked from the current language in the same call as the texts, so
        // the two cannot get out of step.
        texts.family = static_cast<engine::FontFamily>(Localization::FontFamilyForLanguage(l.Localization()));
        ads.SetOverlayTexts(std::move(texts));
    };
    Listen(object, a.initManagerEvent, localize);
    Listen(object, a.updateLocaleEvent, localize);
    // `mutedBefore` lives inside the callback, between the call that shows a video and the one
    // that hides it. Music that was already muted stays muted afterwards, and music that was
    // playing is heard again. The callback holds a reference to the scene's music player, so it
    // must be cleared before the scene's objects go, as the GameRuntime destructor does.
    ads.OnShowingChanged = [&music, mutedBefore = false](bool showing) mutable {
        if (showing) {
            mutedBefore = music.muted();
            music.SetMuted(true);
        } else {
            music.SetMuted(mutedBefore);
        }
    };
}

void BuildPreloader(engine::Scene& scene, SharedAssets& a, const Platform& platform,
                    engine::GameObject& loadingText) {
    engine::GameObject& object = scene.CreateObject("Preloader");
    auto& preloader = object.AddComponent<game::Preloader>(game::Preloader::Wiring{
        .gameStateSO = a.gameStateSO,
        .dynamicPoolSO = a.dynamicPoolSO,
        .messageMenuID = a.messageMenuID,
        .syncDataMenuID = a.syncDataMenuID,
        .playerPrefSO = a.playerPrefSO,
        .foodCollection = a.data.foodCollection,
        .equipCollection = a.data.equipCollection,
        .levelCollection = a.data.levelCollection,
        .initManagerEvent = a.initManagerEvent,
        .prepareSceneEvent = a.prepareSceneEvent,
        .networkGetVersionEvent = a.networkGetVersionEvent,
        .networkRefreshTokenEvent = a.networkRefreshTokenEvent,
        .networkGetMeEvent = a.networkGetMeEvent,
        .preloadCompleteEvent = a.preloadCompleteEvent,
        .openMenuEvent = a.openMenuEvent,
        .openMenuWithDataEvent = a.openMenuWithDataEvent,
        .networkSaveMeEvent = a.networkSaveMeEvent,
        .refreshPlayerInfoEvent = a.refreshPlayerInfoEvent,
        .loadingText = loadingText,
    });
    // The start-up reset picks the Production server; --server-url names one for every environment.
    const auto production = a.data.settings.serverUrls.find(game::ServerEnvEnum::Production);
    // A server address from the options is enough by itself. Without one, the settings must have a
    // Production entry that is not a placeholder; the comparison with end() has to come first,
    // because the entry is read right after it.
    preloader.hasBackend =
        !platform.serverUrl.empty() || (production != a.data.settings.serverUrls.end() &&
                                        !game::BackendSettings::IsPlaceholder(production->second));
    // Both events hand on the `background` flag they were raised with, whereas a successful
    // sign-in below always loads with false.
    Listen(object, a.networkPreloadSuccessEvent,
           [&preloader](const bool& background) { preloader.PreloadData(background); });
    Listen(object, a.preloadDataEvent,
           [&preloader](const bool& background) { preloader.PreloadData(background); });
    Listen(object, a.networkAuthSuccessEvent, [&preloader] { preloader.PreloadData(false); });
    Listen(object, a.networkPreloadFailEvent, [&preloader] { preloader.OnPreloadFail(); });
}

}  // namespace

// The order of the calls matters: the menu context needs the menu manager, the video ads need the
// music player, and the preloader needs the loading text. `platform` is a temporary in
// GameRuntime::Create, so a handler that outlives this call must capture the object it refers to,
// as the quit handler does with the window, and not `platform` itself.
void BuildGameScene(engine::Scene& scene, SharedAssets& a, const Platform& platform) {
    // Runs before anything below is given the catalogue, so the entries already have their
    // pictures.
    AttachCataloguePictures(a.data);
    // A profile that cannot be written (full disk, read-only folder): the game goes on and says so once.
    a.playerPrefSO.onSaveFailed = [&a] {
        // The text is looked up when a save fails, not now, so it appears in the language in use
        // at that moment. The final `true` lets the player close the message.
        const std::string text = a.localization.GetTextByKey("Unable To Save");
        a.openMenuWithDataEvent.Raise(a.messageMenuID.Value, text, true);
    };

    engine::GameObject& levels = scene.CreateObject("LevelManager");
    auto& levelManager = levels.AddComponent<game::LevelManager>(a.gameStateSO, a.data.levelCollection);
    Listen(levels, a.prepareSceneEvent, [&levelManager] { levelManager.PrepareStage(); });

    game::MenuManager& menuManager = BuildMenuManager(scene, a);
    // Quit closes the game where the platform lets a game close itself.
    Listen(menuManager.gameObject(), a.quitGameEvent, [&window = platform.window] { window.RequestQuit(); });
    // The canvas must already be a system of the scene, as its root becomes the parent for the
    // menus; GameRuntime::Create makes it before calling this function.
    menus::MenuContext menuContext{scene, scene.GetSystem<engine::Canvas>()->root(), a, menuManager.menus};
    menus::BuildRoundMenus(menuContext);
    menus::BuildScreenMenus(menuContext);
    menus::BuildBackendMenus(menuContext);
    BuildBackend(scene, a, platform);
    engine::MusicPlayer& music = BuildAudioManager(scene, a, platform.audio);
    BuildVideoAds(scene, a, platform.ads, music);
    BuildGameplay(scene, a, platform);

    // The start routine runs last of all the scene's Start calls, once everything above exists.
    BuildPreloader(scene, a, platform, menus::BuildLoadingText(menuContext));
}

}  // namespace app
