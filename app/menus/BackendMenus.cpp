/*
 * Groups the builders of the screens that deal with the backend, the keypad last, and makes the
 * start-up loading label, which begins hidden.
 */
#include "app/menus/BackendMenus.h"

#include "app/SharedAssets.h"
#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "app/menus/Screens.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiText.h"

namespace app::menus {

void BuildBackendMenus(MenuContext& context) {
    BuildAccountMenu(context);
    BuildSyncDataMenu(context);
    BuildKeypad(context);
}

engine::GameObject& BuildLoadingText(MenuContext& context) {
    engine::Canvas* canvas = context.scene.GetSystem<engine::Canvas>();
    // Without a canvas system the label falls back to the menus' own root.
    engine::GameObject& parent = canvas ? canvas->overlayRoot() : context.canvasRoot;
    // Anchor and pivot are both bottom centre and y grows downwards, so -60 lifts the label 60
    // above the edge.
    engine::GameObject& label = Box(context.scene, parent, "LoadingText", {0.5f, 1.0f}, {0.0f, -60.0f},
                                    {600.0f, 80.0f}, {0.5f, 1.0f});
    engine::UiText& text = LocalizedText(context.scene, label, "Loading...", 38, palette::MUTED);
    text.shadow = true;
    text.shadowColor = engine::Color(1.0f, 1.0f, 1.0f, 0.6f);
    text.shadowOffset = {0.0f, 2.0f};
    label.SetActive(false);
    return label;
}

}  // namespace app::menus
