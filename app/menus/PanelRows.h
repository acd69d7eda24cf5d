#pragma once

#include <string>
#include <string_view>

namespace engine {
class GameObject;
class Scene;
class UiText;
}  // namespace engine

namespace app::menus::rows {

// The account and sync-data screens: a white panel over a scrim, laid out in rows from its top-left corner.
constexpr float PANEL_WIDTH = 960.0f;
constexpr float MARGIN = 40.0f;
constexpr float INNER = PANEL_WIDTH - 2.0f * MARGIN;
constexpr float FIELD_HEIGHT = 140.0f;

/// A box placed by its top-left corner in its parent.
engine::GameObject& At(engine::Scene& scene, engine::GameObject& parent, std::string_view name, float x,
                       float y, float w, float h);
/// The menu's scrim and a centred white panel of `height` with its shadow; content goes under the panel.
engine::GameObject& ModalPanel(engine::Scene& scene, engine::GameObject& menu, float height);
/// A bold localized title across the panel at `y`.
engine::UiText& TitleRow(engine::Scene& scene, engine::GameObject& panel, const std::string& key, float y);
/// A muted localized paragraph across the panel.
engine::UiText& Paragraph(engine::Scene& scene, engine::GameObject& panel, std::string_view name,
                          const std::string& key, float y, float height);

}  // namespace app::menus::rows
