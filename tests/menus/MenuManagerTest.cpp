/*
 * Drives a MenuManager inside a small real scene and checks its stack of open menus, the sounds it
 * requests and its back-key rules. The fixture wires the events as listeners: a close event leads
 * back to the manager, and sound requests are collected in a vector. Menus are added to the
 * manager's list first, then Init registers them by id, and only then do the tests open or close
 * them. Fixture members are shared by these steps, so their order of declaration matters.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string_view>
#include <vector>

#include "engine/Scene.h"
#include "engine/input/Input.h"
#include "game/framework/AudioSOGameEvent.h"
#include "game/framework/AudioSOGameEventListener.h"
#include "game/framework/StringGameEvent.h"
#include "game/framework/StringGameEventListener.h"
#include "game/framework/StringVariable.h"
#include "game/menus/Menu.h"
#include "game/menus/MenuManager.h"
#include "tests/support/LogCapture.h"

using engine::LogLevel;
using game::Menu;
using game::MenuManager;

namespace {

// Counts its openings and can refuse the back key.
class CountingMenu : public Menu {
  public:
    using Menu::Menu;
    int opened = 0;
    int closed = 0;
    void OpenMenu() override {
        ++opened;
        Menu::OpenMenu();
    }
    void CloseMenu() override {
        ++closed;
        Menu::CloseMenu();
    }
};

// The constructor starts the scene but leaves manager->Init() to each test, so a test can still
// add menus of its own before they are registered.
class MenuTest : public ::testing::Test {
  protected:
    MenuTest() : input(scene) {
        canvas = &scene.CreateObject("Canvas");
        engine::GameObject& managerObject = scene.CreateObject("MenuManager");
        manager = &managerObject.AddComponent<MenuManager>(MenuManager::Wiring{.playSfxEvent = sfx});
        auto& closeListener = managerObject.AddComponent<game::StringGameEventListener>(onClose);
        // Closes the loop for a menu that closes itself: its close event arrives here and the
        // manager takes the id off its stack.
        closeListener.Response.Bind(
            [this](const game::NullableString& id) { manager->OnCloseMenu(id.ToString()); });
        auto& sfxListener = managerObject.AddComponent<game::AudioSOGameEventListener>(sfx);
        sfxListener.Response.Bind([this](game::AudioSO* const& sound) { sounds.push_back(sound); });
        for (const char* name : {"hud", "tutorial", "gameOver"})
            AddMenu(name);
        scene.Start();
    }

    // Has to run before Init to have the menu registered. Each id variable has its own heap
    // allocation, so growth of ids does not move the ones already handed out.
    CountingMenu& AddMenu(const std::string& name, bool backCloses = true) {
        ids.push_back(std::make_unique<game::StringVariable>());
        ids.back()->Value = name;
        auto& menu = scene.CreateObject(name, canvas)
                         .AddComponent<CountingMenu>(game::MenuWiring{
                             .id = *ids.back(),
                             .onCloseMenuEvent = onClose,
                             .openMenuEvent = unfollowed,
                             .openMenuAudioSO = openSound,
                             .closeMenuAudioSO = closeSound,
                             .canCloseWithAndroidBackButton = backCloses,
                         });
        manager->menus.push_back(&menu);
        return menu;
    }
    // The id must be registered and belong to a CountingMenu, since neither the lookup nor the
    // cast is checked.
    CountingMenu& Get(const std::string& id) { return *static_cast<CountingMenu*>(manager->FindMenu(id)); }

    // Sends Escape as a key press and then runs one frame of 1/60 s. The zeroed event leaves the
    // repeat field at 0, so it counts as a new press and not as a held key.
    void PressBack() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        input.HandleEvent(e);
        scene.Tick(1.0f / 60.0f);
    }

    // The events and ids are declared before scene and so are destroyed after it; the components
    // in the scene are wired to them.
    game::StringGameEvent onClose;
    // Menus open one another through this; these tests open them through the manager.
    game::StringGameEvent unfollowed;
    game::AudioSOGameEvent sfx;
    // Made-up addresses that only tell the two sounds apart. The tests compare them and do not
    // read through them.
    game::AudioSO* const openSound = reinterpret_cast<game::AudioSO*>(0x10);
    game::AudioSO* const closeSound = reinterpret_cast<game::AudioSO*>(0x20);
    std::vector<game::AudioSO*> sounds;
    std::vector<std::unique_ptr<game::StringVariable>> ids;
    engine::Scene scene;
    engine::Input input;
    engine::GameObject* canvas = nullptr;
    MenuManager* manager = nullptr;
};

}  // namespace

TEST_F(MenuTest, InitHidesEveryMenuAndRejectsDuplicateOrMissingIdentifiers) {
    AddMenu("hud");                                           // a second "hud"
    ids.push_back(std::make_unique<game::StringVariable>());  // left empty
    auto& unnamed = scene.CreateObject("unnamed", canvas)
                        .AddComponent<CountingMenu>(game::MenuWiring{
                            .id = *ids.back(), .onCloseMenuEvent = onClose, .openMenuEvent = unfollowed});
    manager->menus.push_back(&unnamed);
    testsupport::LogCapture log;
    manager->Init();
    EXPECT_EQ(log.Count(LogLevel::Error, "Unable to add menu to manager, id exists: hud"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "Menu ID not set: unnamed"), 1);
    // The two rejected menus are in this list too: being refused an id does not spare a menu from
    // being hidden and initialised.
    for (Menu* m : manager->menus) {
        EXPECT_FALSE(m->gameObject().activeSelf());
        EXPECT_TRUE(m->IsInit());
    }
    EXPECT_EQ(manager->FindMenu("hud"), manager->menus[0]) << "the first menu with an id stays registered";
}

TEST_F(MenuTest, OpeningTwiceKeepsOneEntryOnTopAndDrawsItLast) {
    manager->Init();
    manager->OpenMenu("hud");
    manager->OpenMenu("tutorial");
    manager->OpenMenu("hud");
    // The last entry is the top of the stack. Opening hud again moves it from the bottom to the
    // top instead of adding a third entry.
    EXPECT_EQ(manager->openedMenus(), (std::vector<std::string_view>{"tutorial", "hud"}));
    EXPECT_EQ(Get("hud").opened, 2);
    EXPECT_EQ(canvas->GetChild(canvas->childCount() - 1), &Get("hud").gameObject());
    // Three openings request three sounds; bringing an open menu back to the top counts as an
    // opening.
    EXPECT_EQ(sounds, (std::vector<game::AudioSO*>{openSound, openSound, openSound}));

    testsupport::LogCapture log;
    manager->OpenMenu("nope");
    EXPECT_EQ(log.Count(LogLevel::Error, "Unable to open non-existing menu: nope"), 1);
    EXPECT_EQ(manager->openedMenus().size(), 2u);
}

TEST_F(MenuTest, ClosingByIdOrByTheMenuItselfLeavesTheStack) {
    manager->Init();
    manager->OpenMenu("hud");
    manager->OpenMenu("tutorial");
    sounds.clear();
    manager->CloseMenu("gameOver");  // not open: silent
    EXPECT_TRUE(sounds.empty());
    manager->CloseMenu("tutorial");
    EXPECT_EQ(manager->openedMenus(), (std::vector<std::string_view>{"hud"}));
    EXPECT_EQ(sounds, (std::vector<game::AudioSO*>{closeSound})) << "the close sound follows the close";
    // This call goes round the manager, which learns of it through the onClose listener and still
    // empties its stack.
    Get("hud").CloseMenu();  // a button of the menu itself
    EXPECT_TRUE(manager->openedMenus().empty());
    EXPECT_FALSE(Get("hud").gameObject().activeSelf());

    testsupport::LogCapture log;
    // gameOver above was a known menu that was not open, which is silent; an id that was never
    // registered is an error.
    manager->OnCloseMenu("ghost");
    EXPECT_EQ(log.Count(LogLevel::Error, "Unable to close non-existing menu: ghost"), 1);
}

TEST_F(MenuTest, BackKeyClosesOnlyAClosableTopMenuAndNeverTheLast) {
    CountingMenu& sticky = AddMenu("sticky", /*backCloses=*/false);
    manager->Init();
    testsupport::LogCapture log;
    PressBack();
    EXPECT_TRUE(log.Contains("NO MORE OPENED MENUS. Might want to trigger ask for exit app here"));
    manager->OpenMenu("hud");
    PressBack();
    EXPECT_TRUE(log.Contains("Cannot close last menu"));
    EXPECT_EQ(Get("hud").closed, 0);

    manager->OpenMenu("tutorial");
    // Drops the two opening sounds, so the check below sees only what the back key causes.
    sounds.clear();
    PressBack();
    EXPECT_EQ(Get("tutorial").closed, 1);
    EXPECT_EQ(manager->openedMenus(), (std::vector<std::string_view>{"hud"}));
    EXPECT_TRUE(sounds.empty()) << "the back key requests no close sound";

    // hud is open beneath, so the rule about the last menu cannot be what keeps sticky open; its
    // own flag does.
    manager->OpenMenu("sticky");
    PressBack();
    EXPECT_EQ(sticky.closed, 0);
    EXPECT_EQ(Get("hud").closed, 0) << "the menu beneath stays open too";
}

TEST_F(MenuTest, LocalizationReachesClosedMenusToo) {
    // Counts the calls and leaves out the base class's work. The menu is never opened, so the call
    // must reach it through the manager's list and not through the stack.
    struct Localized : Menu {
        using Menu::Menu;
        int updates = 0;
        void UpdateLocalization() override { ++updates; }
    };
    ids.push_back(std::make_unique<game::StringVariable>());
    ids.back()->Value = "settings";
    auto& localized = scene.CreateObject("settings", canvas)
                          .AddComponent<Localized>(game::MenuWiring{
                              .id = *ids.back(), .onCloseMenuEvent = onClose, .openMenuEvent = unfollowed});
    manager->menus.push_back(&localized);
    manager->Init();
    manager->UpdateLocalization();
    EXPECT_EQ(localized.updates, 1);
}
