/*
 * Builds a showcase panel in code, row by row from top to bottom. Box places an object at fixed
 * coordinates inside its parent and Label fills a parent with text; the interactive controls add a
 * behaviour component to an object that also carries their background image. Only the switch gets
 * a listener here, so tapping the buttons triggers nothing of the demo's own. Sibling order is
 * drawing order, so whatever must lie beneath is created first.
 */
#include "engine/ui/UiDemo.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiDropdown.h"
#include "engine/ui/UiGridLayout.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiInputField.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiScrollView.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiToggle.h"

namespace engine {
namespace {

const Color INK = Color::FromBytes(46, 48, 66);
const Color MUTED = Color::FromBytes(140, 144, 165);
const Color FIELD = Color::FromBytes(241, 243, 249);
const Color ACCENT = Color::FromBytes(255, 118, 87);
const Color ACCENT_SOFT = Color::FromBytes(255, 226, 214);
const Color TRACK_OFF = Color::FromBytes(214, 218, 230);

GameObject& Box(Scene& scene, const char* name, GameObject& parent, Vector2 position, Vector2 size) {
    GameObject& o = scene.CreateObject(name, &parent);
    // Position counts from the parent's top-left corner, with y growing downwards.
    UiRect::Of(o).SetAnchored({0.0f, 0.0f}, {0.0f, 0.0f}, position, size);
    return o;
}

UiText& Label(Scene& scene, GameObject& parent, std::string_view text, int size, Color color,
              TextAlignH align = TextAlignH::Center, float inset = 0.0f) {
    GameObject& o = scene.CreateObject("Label", &parent);
    // The label fills its parent and so follows the parent's size; inset trims only the left and
    // right.
    UiRect::Of(o).SetStretch(inset, 0.0f, inset, 0.0f);
    auto& label = o.AddComponent<UiText>(text, size, color);
    label.alignH = align;
    return label;
}

}  // namespace

GameObject& BuildUiDemoPanel(Scene& scene, GameObject& canvasRoot) {
    constexpr float W = 960.0f;
    constexpr float INNER = 840.0f;
    constexpr float LEFT = (W - INNER) * 0.5f;

    // Created before the panel so that it is drawn beneath it. It is 8 wider, 10 taller and 14
    // lower, so it shows 4 at each side and 14 + 5 = 19 below, and nothing above.
    GameObject& shadow = scene.CreateObject("Panel Shadow", &canvasRoot);
    UiRect::Of(shadow).SetAnchored({0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 14.0f}, {W + 8.0f, 1690.0f});
    shadow.AddComponent<UiImage>(Color(0.35f, 0.22f, 0.1f, 0.12f), UiShape::RoundedRectangle, 60.0f);

    GameObject& panel = scene.CreateObject("UiDemoPanel", &canvasRoot);
    UiRect::Of(panel).SetAnchored({0.5f, 0.5f}, {0.5f, 0.5f}, {}, {W, 1680.0f});
    panel.AddComponent<UiImage>(Color::White(), UiShape::RoundedRectangle, 56.0f);

    // Title.
    GameObject& title = Box(scene, "Title", panel, {LEFT, 56.0f}, {INNER, 90.0f});
    UiText& titleText = Label(scene, title, "Chomp Chain", 68, INK, TextAlignH::Left);
    titleText.SetBold(true);
    GameObject& subtitle = Box(scene, "Subtitle", panel, {LEFT, 140.0f}, {INNER, 56.0f});
    Label(scene, subtitle, "Settings and account", 38, MUTED, TextAlignH::Left);

    // Primary button.
    GameObject& play = Box(scene, "PlayButton", panel, {LEFT, 236.0f}, {INNER, 150.0f});
    // A radius of 75 is half the height of 150, which makes the ends fully round.
    play.AddComponent<UiImage>(ACCENT, UiShape::RoundedRectangle, 75.0f);
    auto& playButton = play.AddComponent<UiButton>();
    playButton.pressedColor = Color::FromBytes(225, 205, 200);
    UiText& playText = Label(scene, play, "Play", 60, Color::White());
    playText.SetBold(true);
    playText.shadow = true;
    playText.shadowColor = Color(0.55f, 0.15f, 0.05f, 0.35f);

    // Switch row.
    GameObject& row = Box(scene, "SoundRow", panel, {LEFT, 430.0f}, {INNER, 120.0f});
    Label(scene, row, "Sound effects", 48, INK, TextAlignH::Left, 8.0f);
    GameObject& sw = scene.CreateObject("SoundToggle", &row);
    UiRect::Of(sw).SetAnchored({1.0f, 0.5f}, {1.0f, 0.5f}, {}, {176.0f, 96.0f});
    auto& track = sw.AddComponent<UiImage>(ACCENT, UiShape::RoundedRectangle, 48.0f);
    auto& toggle = sw.AddComponent<UiToggle>();
    GameObject& knob = scene.CreateObject("Knob", &sw);
    UiRect& knobRect = UiRect::Of(knob);
    // This is the on position: 10 from the right edge, the same gap as above and below, (96 - 76)
    // / 2.
    knobRect.SetAnchored({1.0f, 0.5f}, {1.0f, 0.5f}, {-10.0f, 0.0f}, {76.0f, 76.0f});
    knob.AddComponent<UiImage>(Color::White(), UiShape::Circle).raycastTarget = false;
    // Set before the listener exists, so nothing is called; the track colour and knob position
    // above already show the on state.
    toggle.SetIsOnWithoutNotify(true);
    // The captured references outlast this function because the components belong to the switch
    // and its knob; both must live as long as the toggle can fire. Off mirrors the knob to the
    // left edge with a gap of 10.
    toggle.onValueChanged.AddListener([&track, &knobRect](bool on) {
        track.color = on ? ACCENT : TRACK_OFF;
        knobRect.SetAnchored({on ? 1.0f : 0.0f, 0.5f}, {on ? 1.0f : 0.0f, 0.5f}, {on ? -10.0f : 10.0f, 0.0f},
                             {76.0f, 76.0f});
    });

    // Dropdown.
    GameObject& dd = Box(scene, "CountryDropdown", panel, {LEFT, 594.0f}, {INNER, 140.0f});
    // Rows are spaced by hand with gaps of 44: this one ends at 594 + 140 = 734 and the input
    // starts at 778. Changing a height means moving the rows below it.
    dd.AddComponent<UiImage>(FIELD, UiShape::RoundedRectangle, 36.0f);
    auto& dropdown = dd.AddComponent<UiDropdown>();
    dropdown.captionText = &Label(scene, dd, "", 48, INK, TextAlignH::Left, 44.0f);
    GameObject& arrow = scene.CreateObject("Arrow", &dd);
    UiRect::Of(arrow).SetAnchored({1.0f, 0.5f}, {1.0f, 0.5f}, {-40.0f, 0.0f}, {60.0f, 60.0f});
    auto& arrowText = arrow.AddComponent<UiText>("▼", 34, MUTED);
    arrowText.SetFontFamily(FontFamily::SimplifiedChinese);
    dropdown.AddOptions(
        {"+1  United States", "+44  United Kingdom", "+86  中国", "+852  香港", "+886  台灣"});
    dropdown.SetValueWithoutNotify(2);
    // The dropdown's own font and its caption's are separate settings, so both are set for the
    // Chinese names.
    dropdown.fontFamily = FontFamily::SimplifiedChinese;
    dropdown.captionText->SetFontFamily(FontFamily::SimplifiedChinese);

    // Digits-only text input.
    GameObject& field = Box(scene, "PhoneInput", panel, {LEFT, 778.0f}, {INNER, 140.0f});
    field.AddComponent<UiImage>(FIELD, UiShape::RoundedRectangle, 36.0f);
    auto& input = field.AddComponent<UiInputField>();
    input.contentType = UiInputField::ContentType::DigitsOnly;
    input.characterLimit = 11;
    // Placeholder and text share one area and inset, so typed digits start where the hint stood.
    input.placeholder = &Label(scene, field, "Phone number", 48, MUTED, TextAlignH::Left, 44.0f);
    input.textComponent = &Label(scene, field, "", 52, INK, TextAlignH::Left, 44.0f);
    input.SetTextWithoutNotify("13800138000");

    // Countdown ring beside its caption.
    GameObject& ringRow = Box(scene, "ReviveRow", panel, {LEFT, 962.0f}, {INNER, 180.0f});
    GameObject& ringBack = scene.CreateObject("RingBack", &ringRow);
    UiRect::Of(ringBack).SetAnchored({0.0f, 0.5f}, {0.0f, 0.5f}, {}, {170.0f, 170.0f});
    auto& back = ringBack.AddComponent<UiImage>(ACCENT_SOFT, UiShape::Circle);
    back.ringThickness = 18.0f;
    GameObject& ring = scene.CreateObject("Ring", &ringBack);
    // Stretched over the pale ring with the same thickness, so that ring shows through where this
    // one is unfilled.
    UiRect::Of(ring).SetStretch();
    auto& ringImage = ring.AddComponent<UiImage>(ACCENT, UiShape::Circle);
    ringImage.ringThickness = 18.0f;
    ringImage.fillMethod = UiFillMethod::Radial360;
    // This value and the "7" below are fixed; a live countdown would have to update both.
    ringImage.fillAmount = 0.7f;
    UiText& seconds = Label(scene, ringBack, "7", 64, INK);
    seconds.SetBold(true);
    // Starts 40 past the 170-wide ring and takes the remaining 630.
    GameObject& ringCaption = Box(scene, "ReviveCaption", ringRow, {210.0f, 0.0f}, {INNER - 210.0f, 180.0f});
    Label(scene, ringCaption, "Watch a short video\nto keep your chain going", 40, MUTED, TextAlignH::Left);

    // Scrolling grid of level tiles.
    GameObject& view = Box(scene, "LevelScroll", panel, {LEFT, 1186.0f}, {INNER, 440.0f});
    view.AddComponent<UiImage>(FIELD, UiShape::RoundedRectangle, 36.0f);
    view.AddComponent<UiScrollView>();
    UiRect::Of(view).clipsChildren = true;
    GameObject& content = scene.CreateObject("Content", &view);
    // The height of 0 is only a start, as fitContentHeight leaves it to the grid. Six rows need 6
    // * 180 + 5 * 20 + 60 of padding = 1240, more than the 440 visible, so there is something to
    // scroll.
    UiRect::Of(content).SetAnchored({0.0f, 0.0f}, {0.0f, 0.0f}, {}, {INNER, 0.0f});
    auto& grid = content.AddComponent<UiGridLayout>();
    // Four columns take 4 * 180 + 3 * 20 = 780 of the 840, leaving 30 at each side when centred.
    grid.cellSize = {180.0f, 180.0f};
    grid.spacing = {20.0f, 20.0f};
    grid.paddingTop = grid.paddingBottom = 30.0f;
    grid.constraint = UiGridLayout::Constraint::FixedColumnCount;
    grid.constraintCount = 4;
    grid.childAlignment = UiGridLayout::Alignment::UpperCenter;
    grid.fitContentHeight = true;
    const Color tiles[] = {Color::FromBytes(255, 200, 87), Color::FromBytes(124, 204, 160),
                           Color::FromBytes(120, 170, 250), Color::FromBytes(240, 140, 180)};
    for (int i = 0; i < 24; ++i) {
        GameObject& tile = scene.CreateObject("Level " + std::to_string(i + 1), &content);
        // No placement is given because the grid arranges its children.
        UiRect::Of(tile);
        tile.AddComponent<UiImage>(tiles[i % 4], UiShape::RoundedRectangle, 40.0f);
        auto& b = tile.AddComponent<UiButton>();
        // Levels 1 to 10 can be tapped; 11 to 24 are drawn but do not run onClick.
        b.SetInteractable(i < 10);
        UiText& n = Label(scene, tile, std::to_string(i + 1), 64, Color::White());
        n.SetBold(true);
        n.shadow = true;
        n.shadowColor = Color(0.0f, 0.0f, 0.0f, 0.18f);
    }
    return panel;
}

}  // namespace engine
