/*
 * Small builders that stack on one another: Box and Fill create a placed or stretched object,
 * Card, Text and Emoji add a picture or label, and panels, buttons, inputs and dropdowns are put
 * together from those. They return a reference to the object or component a caller may want to
 * adjust further. Creation order matters where pieces overlap, since later siblings are meant to
 * lie over earlier ones. Labels live on a child object named "Label", not on the object passed in.
 */
#include "app/menus/MenuStyle.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiDropdown.h"
#include "engine/ui/UiFade.h"
#include "engine/ui/UiGridLayout.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiInputField.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiScrollView.h"
#include "game/framework/ImageLoader.h"
#include "game/menus/LocaleText.h"
#include "game/menus/localization/UILocalization.h"

namespace app::menus {

// The pivot is the point of the box that lands on anchor plus position. In a 1080-wide parent,
// anchor x 0.5, offset 100 and width 200 give 540 to 740 with a centre pivot, but 640 to 840 with
// pivot x 0.
engine::GameObject& Box(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                        engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size,
                        engine::Vector2 pivot) {
    engine::GameObject& o = scene.CreateObject(std::string(name), &parent);
    engine::UiRect::Of(o).SetAnchored(anchor, pivot, position, size);
    return o;
}

// A positive inset shrinks the object by that much on all four sides; 0 makes it match its parent
// and follow the parent's size.
engine::GameObject& Fill(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                         float inset) {
    engine::GameObject& o = scene.CreateObject(std::string(name), &parent);
    engine::UiRect::Of(o).SetStretch(inset, inset, inset, inset);
    return o;
}

// Adds the image to the object it is given and creates no child. A radius of 0 or less selects the
// plain rectangle.
engine::UiImage& Card(engine::GameObject& object, engine::Color color, float radius) {
    return object.AddComponent<engine::UiImage>(
        color, radius > 0.0f ? engine::UiShape::RoundedRectangle : engine::UiShape::Rectangle, radius);
}

// Its image keeps taking taps, which is what shields the screen beneath. Call it before making the
// menu's other widgets, or it would lie over them and take their taps.
engine::UiImage& Scrim(engine::Scene& scene, engine::GameObject& menu) {
    engine::GameObject& o = Fill(scene, menu, "Scrim");
    return Card(o, palette::SCRIM, 0.0f);
}

// The returned object has no image of its own. Shadow and face are its first two children, in that
// order, so the face covers the shadow and content added later lies over both.
engine::GameObject& Panel(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                          engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size,
                          engine::Color color, float radius) {
    engine::GameObject& panel = Box(scene, parent, name, anchor, position, size);
    engine::GameObject& shadow = scene.CreateObject("Shadow", &panel);
    // Negative insets reach outside the panel: 4 pixels on each side, and 10 against -18
    // vertically. The shadow ends up 8 pixels wider and 8 taller than the panel, and shifted so
    // that it shows more on one edge.
    engine::UiRect::Of(shadow).SetStretch(-4.0f, 10.0f, -4.0f, -18.0f);
    // The radius grows by the same 4 pixels as the sides, so the shadow's corners run parallel to
    // the face's.
    Card(shadow, palette::SHADOW, radius + 4.0f).raycastTarget = false;
    Card(Fill(scene, panel, "Face"), color, radius);
    return panel;
}

// Wrapping the size in a Vector2 selects the other overload; passing the plain float on would call
// this one again without end.
engine::UiImage& Emoji(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                       const std::string& emoji, engine::Vector2 anchor, engine::Vector2 position,
                       float size) {
    return Emoji(scene, parent, name, emoji, anchor, position, engine::Vector2{size, size});
}

// Returns the image so that callers can recolour the circle. The button sits on the same object
// and is reached through gameObject().
engine::UiImage& Arrow(engine::Scene& scene, engine::GameObject& parent, const char* name, const char* glyph,
                       engine::Vector2 anchor, engine::Vector2 position) {
    engine::GameObject& o = Box(scene, parent, name, anchor, position, {BUTTON_HEIGHT, BUTTON_HEIGHT});
    engine::UiImage& image = o.AddComponent<engine::UiImage>(palette::ACCENT, engine::UiShape::Circle);
    o.AddComponent<engine::UiButton>();
    engine::UiText& label = Text(scene, o, glyph, 60, engine::Color::White());
    label.SetFontFamily(engine::FontFamily::SimplifiedChinese);
    return image;
}

// The panel's own centre is placed at the menu's centre plus `position`, so a y of 20 lowers the
// whole dialog by 20.
engine::GameObject& Dialog(engine::Scene& scene, engine::GameObject& menu, engine::Vector2 position,
                           engine::Vector2 size) {
    engine::GameObject& panel = Panel(scene, menu, "Panel", CENTRE, position, size);
    if (auto* fade = menu.GetComponent<engine::UiFade>()) fade->grow = &panel;
    return panel;
}

// Two nested objects: the view stays put and clips, while the content inside holds the cells. The
// column count is taken as given, so the caller has to check that the cells and the gaps between
// them fit in size.x.
ScrollGrid ScrollingGrid(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                         engine::Vector2 position, engine::Vector2 size, int columns, engine::Vector2 cell,
                         engine::Vector2 spacing, float padding) {
    engine::GameObject& view = Box(scene, parent, name, TOP, position, size, TOP);
    view.AddComponent<engine::UiScrollView>();
    engine::UiRect::Of(view).clipsChildren = true;
    // The height starts at 0 because the grid sets it from its cells. Pinning the content by its
    // top left corner makes it grow downwards and keeps the first row in place.
    engine::GameObject& content = Box(scene, view, "Content", TOP_LEFT, {}, {size.x, 0.0f}, TOP_LEFT);
    auto& grid = content.AddComponent<engine::UiGridLayout>();
    grid.cellSize = cell;
    grid.spacing = spacing;
    // There is no side padding; centring the rows shares out whatever width is left over.
    grid.paddingTop = grid.paddingBottom = padding;
    grid.constraint = engine::UiGridLayout::Constraint::FixedColumnCount;
    grid.constraintCount = columns;
    grid.childAlignment = engine::UiGridLayout::Alignment::UpperCenter;
    grid.fitContentHeight = true;
    return {view, content};
}

engine::UiText& Bold(engine::UiText& label) {
    label.SetBold(true);
    return label;
}

// Replaces the colour the label was created with, so a colour passed to TextAt just before has no
// effect.
engine::UiText& Bold(engine::UiText& label, engine::Color color) {
    label.color = color;
    return Bold(label);
}

// Leaves the text colour alone, so the label should already have one that reads well on its
// background.
engine::UiText& Lifted(engine::UiText& label) {
    label.shadow = true;
    label.shadowColor = palette::TEXT_SHADOW;
    return Bold(label);
}

// The label fills its parent, so alignment works across the parent's whole rectangle. Calling it
// twice on one parent gives two overlapping labels.
engine::UiText& Text(engine::Scene& scene, engine::GameObject& parent, std::string_view text, int size,
                     engine::Color color, engine::TextAlignH align) {
    engine::GameObject& o = Fill(scene, parent, "Label");
    auto& label = o.AddComponent<engine::UiText>(text, size, color);
    label.alignH = align;
    return label;
}

// The label starts empty, and its text comes from the localization component through the key. That
// component sits on the label's own object and so shares its lifetime.
engine::UiText& LocalizedText(engine::Scene& scene, engine::GameObject& parent, const std::string& key,
                              int size, engine::Color color, engine::TextAlignH align) {
    engine::UiText& label = Text(scene, parent, "", size, color, align);
    label.gameObject().AddComponent<Localization::UILocalization>(label, key);
    return label;
}

// Unlike LocalizedText it attaches no key, so the text stays under the control of the code that
// writes it.
engine::UiText& CodeText(engine::Scene& scene, engine::GameObject& parent, std::string_view text, int size,
                         engine::Color color, engine::TextAlignH align) {
    engine::UiText& label = Text(scene, parent, text, size, color, align);
    label.gameObject().AddComponent<game::LocaleText>(label);
    return label;
}

// The emoji characters themselves form the last part of the sprite's path, so the asset's name
// must match the string exactly. A lock, for instance, is loaded from "emoji/🔒".
engine::UiImage& Emoji(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                       const std::string& emoji, engine::Vector2 anchor, engine::Vector2 position,
                       engine::Vector2 size) {
    engine::GameObject& o = Box(scene, parent, name, anchor, position, size);
    auto& image = o.AddComponent<engine::UiImage>();
    image.sprite = game::ImageLoader::LoadSprite("emoji/" + emoji);
    image.preserveAspect = true;
    // Lets a tap on the picture reach whatever lies beneath, such as the button an icon decorates.
    image.raycastTarget = false;
    return image;
}

// `name` goes to the box, while the returned text is on the box's child. To move the label later,
// find the box by name; changing the label's own rect only shifts it inside the box.
engine::UiText& TextAt(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                       std::string_view text, engine::Vector2 anchor, engine::Vector2 position,
                       engine::Vector2 size, int fontSize, engine::Color color, engine::TextAlignH align) {
    return Text(scene, Box(scene, parent, name, anchor, position, size), text, fontSize, color, align);
}

engine::UiText& LocalizedTextAt(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                                const std::string& key, engine::Vector2 anchor, engine::Vector2 position,
                                engine::Vector2 size, int fontSize, engine::Color color,
                                engine::TextAlignH align) {
    return LocalizedText(scene, Box(scene, parent, name, anchor, position, size), key, fontSize, color,
                         align);
}

// There is no pivot parameter, so `position` is the button's centre. The click handler is left to
// the caller.
engine::UiButton& Button(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                         const std::string& key, engine::Vector2 anchor, engine::Vector2 position,
                         engine::Vector2 size, engine::Color color) {
    engine::GameObject& o = Box(scene, parent, name, anchor, position, size);
    // Just under half the height: a translucent pill drawn at exactly half shows a seam along its middle.
    Card(o, color, size.y * 0.48f);
    auto& button = o.AddComponent<engine::UiButton>();
    // With an empty key no label is made, so a search for a UiText among the button's children
    // finds none.
    if (!key.empty()) {
        // The caption size follows the height and is cut to a whole number: a height of 180 gives
        // 64.8, so 64.
        Lifted(LocalizedText(scene, o, key, static_cast<int>(size.y * 0.36f), engine::Color::White()));
    }
    return button;
}

// Built as a square Button without caption. The 0.48 factor there makes it almost a circle: at
// size 150 the radius is 72 of a possible 75, and the icon is 87 wide.
engine::UiButton& IconButton(engine::Scene& scene, engine::GameObject& parent, std::string_view name,
                             const std::string& emoji, engine::Vector2 anchor, engine::Vector2 position,
                             float size, engine::Color color) {
    engine::UiButton& button = Button(scene, parent, name, "", anchor, position, {size, size}, color);
    Emoji(scene, button.gameObject(), "Icon", emoji, {0.5f, 0.5f}, {}, size * 0.58f);
    return button;
}

namespace {

// Field texts sit inset from the card's rounded ends.
constexpr float FIELD_TEXT_INSET = 40.0f;
// Smaller than the text inset, so the text starts beyond the curve of the corners.
constexpr float FIELD_RADIUS = 36.0f;

// Replaces the full stretch that Text gave the label with one inset by 40 on the left and right
// and by nothing above or below.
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
    // The input field only points to its two labels; they are ordinary children of its object and
    // must not be removed separately.
    input.placeholder = &FieldText(
        LocalizedText(scene, o, placeholderKey, fontSize, palette::MUTED, engine::TextAlignH::Left));
    // Typed text is 4 larger than the placeholder. At a height of 120 the placeholder is 43 and
    // the text 47.
    input.textComponent =
        &FieldText(Text(scene, o, "", fontSize + 4, palette::INK, engine::TextAlignH::Left));
    // Without this, long input would break onto a second line in a field made for one.
    input.textComponent->wrap = false;
    return input;
}

// Options are not filled in here; the dropdown comes back with its look and caption label set. The
// list items use a slightly smaller font than the caption: 43 against 45 at a height of 120.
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
    // Anchor and pivot are both on the right edge, so the arrow's box ends 40 pixels before the
    // card does, whatever the dropdown's width.
    engine::GameObject& arrow =
        Box(scene, o, "Arrow", {1.0f, 0.5f}, {-FIELD_TEXT_INSET, 0.0f}, {50.0f, 50.0f}, {1.0f, 0.5f});
    // The Latin face has no triangle; the CJK face does.
    engine::UiText& arrowText = Text(scene, arrow, "▼", 30, palette::MUTED);
    arrowText.SetFontFamily(engine::FontFamily::SimplifiedChinese);
    return dropdown;
}

}  // namespace app::menus
