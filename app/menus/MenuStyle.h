#pragma once

#include <string>
#include <string_view>

#include "engine/Color.h"
#include "engine/Math.h"
#include "engine/ui/UiText.h"

namespace engine {
class GameObject;
class Scene;
class UiButton;
class UiDropdown;
class UiImage;
class UiInputField;
}  // namespace engine

namespace app::menus {

/// The game's look: one palette and a few builders, so every screen shares sizes, corners and colours.
namespace palette {
inline const engine::Color INK = engine::Color::FromBytes(46, 48, 66);
inline const engine::Color MUTED = engine::Color::FromBytes(120, 124, 145);
inline const engine::Color PAPER = engine::Color::FromBytes(255, 250, 240);
inline const engine::Color CARD = engine::Color::White();
inline const engine::Color FIELD = engine::Color::FromBytes(241, 243, 249);
// The colours that carry white labels are dark enough for them (3:1 at least for the large text they hold).
inline const engine::Color ACCENT = engine::Color::FromBytes(224, 86, 58);     // primary actions
inline const engine::Color FRESH = engine::Color::FromBytes(40, 150, 80);      // go, success
inline const engine::Color SKY = engine::Color::FromBytes(52, 120, 214);       // secondary actions
inline const engine::Color GOLD = engine::Color::FromBytes(255, 190, 50);      // coins and stars
inline const engine::Color GOLD_DEEP = engine::Color::FromBytes(196, 120, 0);  // a gold button
inline const engine::Color EXTREME = engine::Color::FromBytes(150, 70, 200);   // Extreme mode
inline const engine::Color SCRIM = engine::Color(0.12f, 0.1f, 0.16f, 0.55f);   // dims what lies beneath
inline const engine::Color SHADOW = engine::Color(0.35f, 0.22f, 0.1f, 0.14f);  // soft drop shadow of cards
inline const engine::Color ACCENT_SOFT = engine::Color::FromBytes(255, 226, 214);
inline const engine::Color GOLD_SOFT = engine::Color::FromBytes(255, 241, 200);
inline const engine::Color EXTREME_SOFT = engine::Color::FromBytes(236, 222, 248);
inline const engine::Color TEXT_SHADOW = engine::Color(0.2f, 0.1f, 0.05f, 0.3f);  // under lifted text
inline const engine::Color LOCKED_TINT{0.62f, 0.62f, 0.68f, 0.55f};               // what cannot be had yet
}  // namespace palette

/// The anchors screens place things by (0..1 of the parent, y down).
inline constexpr engine::Vector2 TOP{0.5f, 0.0f};
inline constexpr engine::Vector2 CENTRE{0.5f, 0.5f};
inline constexpr engine::Vector2 TOP_LEFT{0.0f, 0.0f};

/// Thumb-sized: no button on the 1080-wide canvas is shorter than this.
constexpr float BUTTON_HEIGHT = 150.0f;

/// An object under `parent` placed by anchor (0..1 of the parent, y down), pivot, offset and size in pixels.
engine::GameObject& Box(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                        engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size,
                        engine::Vector2 pivot = {0.5f, 0.5f});
/// An object stretched over its parent, with insets.
engine::GameObject& Fill(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                         float inset = 0.0f);
/// A rounded card (or full rectangle with radius 0) drawn on `object`.
engine::UiImage& Card(engine::GameObject& object, engine::Color color, float radius = 48.0f);
/// A full-screen dimming layer that takes every tap (modal menus sit on one).
engine::UiImage& Scrim(engine::Scene& scene, engine::GameObject& menu);

/// A raised card: a soft shadow and a rounded face of `color`. Content goes under the returned object, whose
/// rect is the face's.
engine::GameObject& Panel(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                          engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size,
                          engine::Color color = palette::CARD, float radius = 56.0f);
/// An emoji picture (a colour emoji sprite) of `size` pixels square; it takes no taps. See the overload
/// below.
engine::UiImage& Emoji(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                       const std::string& emoji, engine::Vector2 anchor, engine::Vector2 position,
                       float size);

/// A round arrow button of the button height: the glyph comes from the CJK face, which has the geometric
/// shapes.
engine::UiImage& Arrow(engine::Scene& scene, engine::GameObject& parent, const char* name, const char* glyph,
                       engine::Vector2 anchor, engine::Vector2 position);

/// The card of a dialog, centred on its menu (the menu's centre plus `position`), growing into place as the
/// menu fades in.
engine::GameObject& Dialog(engine::Scene& scene, engine::GameObject& menu, engine::Vector2 position,
                           engine::Vector2 size);

/// A scrolling grid: a clipping view of `size` placed like Box (its pivot at the top) that scrolls `columns`
/// columns of `cell`-sized cells, `spacing` apart, `padding` above and below. Cells go under the returned
/// content object, which grows to fit them.
struct ScrollGrid {
    engine::GameObject& view;
    engine::GameObject& content;
};
ScrollGrid ScrollingGrid(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                         engine::Vector2 position, engine::Vector2 size, int columns, engine::Vector2 cell,
                         engine::Vector2 spacing, float padding);

/// The one emphasis: bold, in `color` when one is given.
engine::UiText& Bold(engine::UiText& label);
engine::UiText& Bold(engine::UiText& label, engine::Color color);
/// Bold with a soft shadow, for text on a coloured button or picture (every button's caption).
engine::UiText& Lifted(engine::UiText& label);

/// A label showing a fixed or code-made text.
engine::UiText& Text(engine::Scene& scene, engine::GameObject& parent, std::string_view text, int size,
                     engine::Color color = palette::INK,
                     engine::TextAlignH align = engine::TextAlignH::Center);
/// A label showing the text of a localization key in the current language (and following language changes).
engine::UiText& LocalizedText(engine::Scene& scene, engine::GameObject& parent, const std::string& key,
                              int size, engine::Color color = palette::INK,
                              engine::TextAlignH align = engine::TextAlignH::Center);
/// A label whose text the code writes (numbers, filled-in formats), in the current language's typeface.
engine::UiText& CodeText(engine::Scene& scene, engine::GameObject& parent, std::string_view text, int size,
                         engine::Color color = palette::INK,
                         engine::TextAlignH align = engine::TextAlignH::Center);
/// An emoji picture (an icon) placed like Box; it keeps its proportions and takes no taps.
engine::UiImage& Emoji(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                       const std::string& emoji, engine::Vector2 anchor, engine::Vector2 position,
                       engine::Vector2 size);
/// A label in its own box: a fixed text, or (LocalizedTextAt) a key's text.
engine::UiText& TextAt(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                       std::string_view text, engine::Vector2 anchor, engine::Vector2 position,
                       engine::Vector2 size, int fontSize, engine::Color color = palette::INK,
                       engine::TextAlignH align = engine::TextAlignH::Center);
engine::UiText& LocalizedTextAt(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                                const std::string& key, engine::Vector2 anchor, engine::Vector2 position,
                                engine::Vector2 size, int fontSize, engine::Color color = palette::INK,
                                engine::TextAlignH align = engine::TextAlignH::Center);
/// A rounded button with a localized caption; an empty key leaves the caption to the caller.
engine::UiButton& Button(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                         const std::string& key, engine::Vector2 anchor, engine::Vector2 position,
                         engine::Vector2 size, engine::Color color = palette::ACCENT);
/// A round icon button showing an emoji (settings, account): no caption to translate.
engine::UiButton& IconButton(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                             const std::string& emoji, engine::Vector2 anchor, engine::Vector2 position,
                             float size, engine::Color color = palette::CARD);

/// A one-line text input on a field-coloured card, its placeholder showing a key's text while it is empty.
engine::UiInputField& TextInput(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                                const std::string& placeholderKey, engine::Vector2 anchor,
                                engine::Vector2 position, engine::Vector2 size,
                                engine::Vector2 pivot = {0.5f, 0.5f});
/// A dropdown on a field-coloured card, with its caption and an arrow.
engine::UiDropdown& Dropdown(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                             engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size,
                             engine::Vector2 pivot = {0.5f, 0.5f});

}  // namespace app::menus
