#include "app/menus/MenuStyle.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiDropdown.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiInputField.h"
#include "engine/ui/UiRect.h"
#include "game/menus/localization/UILocalization.h"

namespace app::menus {

engine::GameObject& Box(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                        engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size,
                        engine::Vector2 pivot) {
    engine::GameObject& o = scene.CreateObject(std::string(name), &parent);
    engine::UiRect::Of(o).SetAnchored(anchor, pivot, position, size);
    return o;
}

engine::GameObject& Fill(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                         float inset) {
    engine::GameObject& o = scene.CreateObject(std::string(name), &parent);
    engine::UiRect::Of(o).SetStretch(inset, inset, inset, inset);
    return o;
}

engine::UiImage& Card(engine::GameObject& object, engine::Color color, float radius) {
    return object.AddComponent<engine::UiImage>(
        color, radius > 0.0f ? engine::UiShape::RoundedRectangle : engine::UiShape::Rectangle, radius);
}

engine::UiImage& Scrim(engine::Scene& scene, engine::GameObject& menu) {
    engine::GameObject& o = Fill(scene, menu, "Scrim");
    return Card(o, palette::SCRIM, 0.0f);
}

engine::UiText& Text(engine::Scene& scene, engine::GameObject& parent, std::string_view text, int size,
                     engine::Color color, engine::TextAlignH align) {
    engine::GameObject& o = Fill(scene, parent, "Label");
    auto& label = o.AddComponent<engine::UiText>(text, size, color);
    label.alignH = align;
    return label;
}

engine::UiText& LocalizedText(engine::Scene& scene, engine::GameObject& parent, const std::string& key,
                              int size, engine::Color color, engine::TextAlignH align) {
    engine::UiText& label = Text(scene, parent, "", size, color, align);
    label.gameObject().AddComponent<Localization::UILocalization>(key);
    return label;
}

engine::UiButton& Button(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                         const std::string& key, engine::Vector2 anchor, engine::Vector2 position,
                         engine::Vector2 size, engine::Color color) {
    engine::GameObject& o = Box(scene, parent, name, anchor, position, size);
    Card(o, color, size.y * 0.5f);
    auto& button = o.AddComponent<engine::UiButton>();
    if (!key.empty()) {
        engine::UiText& caption =
            LocalizedText(scene, o, key, static_cast<int>(size.y * 0.36f), engine::Color::White());
        caption.SetBold(true);
        caption.shadow = true;
        caption.shadowColor = engine::Color(0.2f, 0.1f, 0.05f, 0.3f);
    }
    return button;
}

namespace {

// Field texts sit inset from the card's rounded ends.
constexpr float FIELD_TEXT_INSET = 40.0f;
constexpr float FIELD_RADIUS = 36.0f;

engine::UiText& FieldText(engine::UiText& label) {
    engine::UiRect::Of(label.gameObject()).SetStretch(FIELD_TEXT_INSET, 0.0f, FIELD_TEXT_INSET, 0.0f);
    return label;
}

}  // namespace

engine::UiInputField& TextInput(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                                const std::string& placeholderKey, engine::Vector2 anchor,
                                engine::Vector2 position, engine::Vector2 size, engine::Vector2 pivot) {
    engine::GameObject& o = Box(scene, parent, name, anchor, position, size, pivot);
    Card(o, palette::FIELD, FIELD_RADIUS);
    auto& input = o.AddComponent<engine::UiInputField>();
    const int fontSize = static_cast<int>(size.y * 0.36f);
    input.placeholder = &FieldText(
        LocalizedText(scene, o, placeholderKey, fontSize, palette::MUTED, engine::TextAlignH::Left));
    input.textComponent =
        &FieldText(Text(scene, o, "", fontSize + 4, palette::INK, engine::TextAlignH::Left));
    input.textComponent->wrap = false;
    return input;
}

engine::UiDropdown& Dropdown(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                             engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size,
                             engine::Vector2 pivot) {
    engine::GameObject& o = Box(scene, parent, name, anchor, position, size, pivot);
    Card(o, palette::FIELD, FIELD_RADIUS);
    auto& dropdown = o.AddComponent<engine::UiDropdown>();
    dropdown.fontSize = static_cast<int>(size.y * 0.36f);
    dropdown.itemTextColor = palette::INK;
    dropdown.captionText = &FieldText(
        Text(scene, o, "", static_cast<int>(size.y * 0.38f), palette::INK, engine::TextAlignH::Left));
    engine::GameObject& arrow =
        Box(scene, o, "Arrow", {1.0f, 0.5f}, {-FIELD_TEXT_INSET, 0.0f}, {50.0f, 50.0f}, {1.0f, 0.5f});
    // The Latin face has no triangle; the CJK face does.
    engine::UiText& arrowText = Text(scene, arrow, "▼", 30, palette::MUTED);
    arrowText.SetFontFamily(engine::FontFamily::SimplifiedChinese);
    return dropdown;
}

}  // namespace app::menus
