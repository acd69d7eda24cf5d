#include <string>

#include "app/menus/MenuContext.h"
#include "app/menus/MenuStyle.h"
#include "app/menus/Screens.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiKeypad.h"
#include "engine/ui/UiRect.h"

namespace app::menus {

void BuildKeypad(MenuContext& c) {
    engine::Scene& s = c.scene;
    engine::Canvas* canvas = s.GetSystem<engine::Canvas>();
    if (!canvas) return;
    // Not a menu: it comes with the focus of a digit field, over whichever screen holds the field.
    engine::GameObject& root = Fill(s, c.canvasRoot, "Keypad");

    // Three rows of four thumb-sized keys, as a sheet along the bottom edge drawn like the HUD's bar: low
    // enough to leave the login screen's button above it.
    constexpr float KEY_W = 240.0f;
    constexpr float KEY_H = BUTTON_HEIGHT;
    constexpr float GAP = 12.0f;
    constexpr float PAD = 16.0f;
    const engine::Vector2 size{4 * KEY_W + 3 * GAP + 2 * PAD, 3 * KEY_H + 2 * GAP + 2 * PAD};
    engine::GameObject& panel = Box(s, root, "Keys", {0.5f, 1.0f}, {0, 0}, size, {0.5f, 1.0f});
    engine::GameObject& shadow = Fill(s, panel, "Shadow");
    engine::UiRect::Of(shadow).SetStretch(-4, -12, -4, 0);
    Card(shadow, palette::SHADOW, 48).raycastTarget = false;
    // The card takes the taps between the keys, and they keep the field's focus.
    Card(Fill(s, panel, "Face"), palette::CARD, 44).keepsFocus = true;

    auto& keypad = root.AddComponent<engine::UiKeypad>(*canvas, panel);
    // Row by row, as a phone's number pad: the digits, then erase beside the first row and done beside the
    // last.
    const char* keys[] = {"1", "2", "3", "\b", "4", "5", "6", "0", "7", "8", "9", "\n"};
    for (int i = 0; i < 12; ++i) {
        const float x = PAD + static_cast<float>(i % 4) * (KEY_W + GAP) + KEY_W * 0.5f - size.x * 0.5f;
        const float y = PAD + static_cast<float>(i / 4) * (KEY_H + GAP) + KEY_H * 0.5f;
        const std::string typed = keys[i];
        if (typed == "\b" || typed == "\n") {
            const bool erase = typed == "\b";
            keypad.AddKey(Button(s, panel, erase ? "KeyErase" : "KeyDone", erase ? "Delete" : "Done", TOP,
                                 {x, y}, {KEY_W, KEY_H}, erase ? palette::MUTED : palette::FRESH),
                          typed);
            continue;
        }
        engine::UiButton& key =
            Button(s, panel, "Key" + typed, "", TOP, {x, y}, {KEY_W, KEY_H}, palette::FIELD);
        Bold(Text(s, key.gameObject(), typed, 72, palette::INK), palette::INK);
        keypad.AddKey(key, typed);
    }
    // Left shown: its labels take their texts as the scene starts, and the keypad hides it before the first
    // frame is drawn.
}

}  // namespace app::menus
