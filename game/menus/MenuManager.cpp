/*
 * Keeps the menus by identifier, plus a list of the open ones with the latest at the back. Opening
 * goes through PrepareToOpen, which puts the menu last in that list and among its siblings before
 * the menu shows itself. Closing is left to the menu: its identifier leaves the list only in
 * OnCloseMenu, so a menu that declines to close stays listed. The back key and interruptions go to
 * the menu at the back of the list.
 */
#include "game/menus/MenuManager.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "game/framework/AudioSOGameEvent.h"
#include "game/menus/Menu.h"

namespace game {

void MenuManager::Init() {
    allOpenedMenus.clear();
    menuDict.clear();
    for (Menu* menu : menus) {
        if (!menu) continue;
        const std::string id = menu->ID();
        if (!id.empty()) {
            // The first menu with an identifier keeps it; a later duplicate is still hidden and
            // initialised, but cannot be opened by identifier.
            if (menuDict.count(id)) {
                engine::Log::Error("Unable to add menu to manager, id exists: " + id);
            } else {
                menuDict.emplace(id, menu);
            }
        }
        menu->gameObject().SetActive(false);
        menu->Init();
    }
}

Menu* MenuManager::FindMenu(std::string_view id) const {
    const auto it = menuDict.find(id);
    return it == menuDict.end() ? nullptr : it->second;
}

Menu* MenuManager::PrepareToOpen(std::string_view id) {
    Menu* menu = FindMenu(id);
    if (!menu) {
        engine::Log::Error("Unable to open non-existing menu: " + std::string(id));
        return nullptr;
    }
    // Reopening an open menu moves its entry to the back instead of listing it twice.
    std::erase(allOpenedMenus, id);
    allOpenedMenus.push_back(menu->ID());
    menu->gameObject().SetAsLastSibling();
    if (menu->openMenuAudioSO) playSfxEvent.Raise(menu->openMenuAudioSO);
    return menu;
}

void MenuManager::OpenMenu(std::string_view id) {
    if (Menu* menu = PrepareToOpen(id)) menu->OpenMenu();
}

void MenuManager::OpenMenu(std::string_view id, const std::string& data) {
    if (Menu* menu = PrepareToOpen(id)) menu->OpenMenu(data);
}

void MenuManager::OpenMenu(std::string_view id, const std::string& data, bool data2) {
    if (Menu* menu = PrepareToOpen(id)) menu->OpenMenu(data, data2);
}

void MenuManager::CloseMenu(std::string_view id) {
    if (std::find(allOpenedMenus.begin(), allOpenedMenus.end(), id) == allOpenedMenus.end()) return;
    Menu* menu = FindMenu(id);
    if (!menu) return;
    menu->CloseMenu();
    if (menu->closeMenuAudioSO) playSfxEvent.Raise(menu->closeMenuAudioSO);
}

void MenuManager::OnCloseMenu(std::string_view id) {
    if (!menuDict.contains(id)) {
        engine::Log::Error("Unable to close non-existing menu: " + std::string(id));
        return;
    }
    std::erase(allOpenedMenus, id);
}

void MenuManager::CloseHighestMenu() {
    if (allOpenedMenus.empty()) {
        engine::Log::Debug("NO MORE OPENED MENUS. Might want to trigger ask for exit app here");
        return;
    }
    Menu* top = FindMenu(allOpenedMenus.back());
    // Asked before the last-menu check, so a screen that is open alone can still act on the key,
    // as the HUD does by pausing.
    if (top && top->OnBackKey()) return;
    if (allOpenedMenus.size() == 1) {
        engine::Log::Debug("Cannot close last menu");
        return;
    }
    if (top && top->CanCloseWithAndroidBackButton()) top->CloseMenu();
}

void MenuManager::OnInterrupted() {
    if (allOpenedMenus.empty()) return;
    if (Menu* top = FindMenu(allOpenedMenus.back())) top->OnInterrupted();
}

void MenuManager::UpdateLocalization() {
    // Walks the full list, not the dictionary, so menus without a registered identifier are
    // refreshed too.
    for (Menu* menu : menus)
        if (menu) menu->UpdateLocalization();
}

void MenuManager::OnEnable() {
    engine::Canvas* canvas = scene().GetSystem<engine::Canvas>();
    if (tapAudioSO && canvas)
        tapListener_ = canvas->onClick.AddListener([this] { playSfxEvent.Raise(tapAudioSO); });
}

void MenuManager::OnDisable() {
    // Zero stands for no listener, which is the case when there was no tap sound or no canvas on
    // enabling.
    if (tapListener_ == 0) return;
    if (engine::Canvas* canvas = scene().GetSystem<engine::Canvas>())
        canvas->onClick.RemoveListener(tapListener_);
    tapListener_ = 0;
}

void MenuManager::Update(float) {
    // Escape and Left Arrow both count as the phone's back key; Input reports one press per frame.
    if (const engine::Input* input = scene().GetSystem<engine::Input>(); input && input->GetBackKeyDown())
        CloseHighestMenu();
}

}  // namespace game
