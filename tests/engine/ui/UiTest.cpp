/*
 * Tests the UI layer from layout arithmetic, through touches, to finished pixels. The input tests
 * build a scene under a canvas without a renderer, pass made-up SDL events to Input and tick the
 * scene; listeners then count what the controls reported. The drawing tests open a headless
 * window, tick inside an open frame and read the picture back before the frame ends. Both kinds
 * create objects first, call scene.Start, and run a frame or lay out the canvas before relying on
 * screen rectangles. Time advances in fixed steps of 1/60 s, so fades and glides can be counted in
 * frames.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Window.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiDemo.h"
#include "engine/ui/UiDropdown.h"
#include "engine/ui/UiFade.h"
#include "engine/ui/UiGridLayout.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiInputField.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiScrollView.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiToggle.h"

using namespace engine;

namespace {

// Mouse events carry whole pixels, so fractions of the point are cut off. The fields not set here
// stay zero.
SDL_Event MouseButton(Uint32 type, Vector2 p) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(p.x);
    e.button.y = static_cast<int>(p.y);
    return e;
}

SDL_Event MouseMotion(Vector2 p) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<int>(p.x);
    e.motion.y = static_cast<int>(p.y);
    return e;
}

// SDL gives finger positions as fractions of the surface, so canvas points are divided by its
// size: x 540 on a canvas 1080 wide becomes 0.5. The touch and finger ids are fixed, which makes
// down, motion and up one and the same finger.
SDL_Event Finger(Uint32 type, Vector2 canvas) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 3;
    e.tfinger.fingerId = 11;
    e.tfinger.x = canvas.x / Input::CANVAS_WIDTH;
    e.tfinger.y = canvas.y / Input::CANVAS_HEIGHT;
    return e;
}

SDL_Event TextInput(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the buffer holds; the zeroed event supplies the
    // terminator. Longer text would be cut without notice, so keep test strings short.
    std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    return e;
}

SDL_Event KeyDown(SDL_Scancode code) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    // Only the scancode is filled in; a control that read the key symbol instead would see zero.
    e.key.keysym.scancode = code;
    return e;
}

Vector2 Centre(const Rect& r) {
    return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

/// A canvas without drawing, fed with SDL events the way the window feeds a player's.
class UiInputTest : public testing::Test {
  protected:
    // Anchor and pivot are both the top-left corner, so pos is the distance from the parent's
    // corner with y going down. A null parent means the canvas root.
    GameObject& Box(const char* name, GameObject* parent, Vector2 pos, Vector2 size) {
        GameObject& o = scene.CreateObject(name, parent ? parent : &root);
        UiRect::Of(o).SetAnchored({0.0f, 0.0f}, {0.0f, 0.0f}, pos, size);
        return o;
    }
    UiButton& ButtonAt(const char* name, Vector2 pos, Vector2 size, int& clicks,
                       GameObject* parent = nullptr) {
        // The image gives the button something to be hit and to be tinted. The counter is captured
        // by reference, so it must live as long as clicks can arrive.
        GameObject& o = Box(name, parent, pos, size);
        o.AddComponent<UiImage>(Color::White());
        auto& b = o.AddComponent<UiButton>();
        b.onClick.AddListener([&clicks] { ++clicks; });
        return b;
    }
    // Events go in before the tick, so they meet the layout of the previous frame. A test that
    // moves or creates something needs a frame before touches find it there.
    void Frame(std::vector<SDL_Event> events = {}) {
        for (const SDL_Event& e : events)
            input.HandleEvent(e);
        scene.Tick(1.0f / 60.0f);
    }
    // Moves the pointer to p before the button goes down. Press and Release each take a frame of
    // their own, so tests can look at the held state between them.
    void Press(Vector2 p) { Frame({MouseMotion(p), MouseButton(SDL_MOUSEBUTTONDOWN, p)}); }
    void Release(Vector2 p) { Frame({MouseMotion(p), MouseButton(SDL_MOUSEBUTTONUP, p)}); }
    void Tap(Vector2 p) {
        Press(p);
        Release(p);
    }
    // Uses the rectangle from the last layout, so the object must have been laid out already.
    void Tap(const GameObject& o) { Tap(Centre(canvas.GetScreenRect(o))); }

    // Declaration order matters: input and canvas refer to the scene, and the canvas also to root
    // and input. They are built after what they use and destroyed before it.
    Scene scene;
    Input input{scene};
    GameObject& root = scene.CreateObject("Canvas");
    Canvas canvas{scene, root, nullptr, &input};
};

}  // namespace

TEST(UiRect, PlacesTheRectByAnchorsPivotPositionAndSize) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, position, size;
        Rect expected;
    };
    const Rect parent{100.0f, 200.0f, 400.0f, 800.0f};
    // Worked from the table: "centred" puts x at 100 + 200 - 50 = 250. "stretched with insets" has
    // a negative size, taken from the span between the anchors: 400 - 40 = 360. "pivot off centre"
    // starts from the parent's middle (300, 600) and steps back a quarter of the width and the
    // whole height, to (250, 500).
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 50}, {250, 575, 100, 50}},
        {"top-left, y down", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {110, 220, 100, 50}},
        {"bottom-right pivot", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {390, 930, 100, 50}},
        {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -60}, {120, 230, 360, 740}},
        {"top strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 120}, {100, 230, 400, 120}},
        {"pivot off centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.25f, 1.0f},
         {0, 0},
         {200, 100},
         {250, 500, 200, 100}},
    };
    Scene scene;
    GameObject& o = scene.CreateObject("o");
    UiRect& r = o.AddComponent<UiRect>();
    for (const Case& c : cases) {
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.anchoredPosition = c.position;
        r.sizeDelta = c.size;
        const Rect got = r.Compute(parent, 1.0f);
        EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.what;
        EXPECT_FLOAT_EQ(got.w, c.expected.w) << c.what;
        EXPECT_FLOAT_EQ(got.h, c.expected.h) << c.what;
    }
    // The margins are left, top, right, bottom: 400 - 10 - 30 = 360 wide and 800 - 20 - 40 = 740
    // high. The rect still holds the last case's anchors, pivot and size, so SetStretch must
    // replace them.
    r.SetStretch(10, 20, 30, 40);
    const Rect stretched = r.Compute(parent, 1.0f);
    EXPECT_FLOAT_EQ(stretched.x, 110);
    EXPECT_FLOAT_EQ(stretched.y, 220);
    EXPECT_FLOAT_EQ(stretched.w, 360);
    EXPECT_FLOAT_EQ(stretched.h, 740);
    // At scale 0.5 the margins of 10 and 30 become 5 and 15, so the width is 400 - 20 = 380; the
    // parent itself is not scaled.
    const Rect half = r.Compute(parent, 0.5f);
    EXPECT_FLOAT_EQ(half.x, 105) << "margins are reference pixels, scaled";
    EXPECT_FLOAT_EQ(half.w, 380);
}

TEST_F(UiInputTest, NestedRectsAndTheGridFollowTheirParents) {
    GameObject& panel = scene.CreateObject("Panel", &root);
    UiRect::Of(panel).SetAnchored({0.5f, 1.0f}, {0.5f, 1.0f}, {0, -100}, {600, 400});
    GameObject& child = scene.CreateObject("Child", &panel);
    UiRect::Of(child).SetStretch(50, 50, 50, 50);
    // Height 0 is on purpose of no weight here: fitContentHeight replaces it with what the rows
    // need.
    GameObject& grid = Box("Grid", nullptr, {0, 0}, {700, 0});
    auto& layout = grid.AddComponent<UiGridLayout>();
    layout.cellSize = {200, 100};
    layout.spacing = {20, 10};
    layout.paddingLeft = 10;
    layout.paddingTop = 5;
    layout.paddingBottom = 5;
    layout.fitContentHeight = true;
    std::vector<GameObject*> cells;
    for (int i = 0; i < 7; ++i)
        cells.push_back(&scene.CreateObject("Cell", &grid));
    cells[1]->SetActive(false);  // hidden cells leave no gap
    scene.Start();
    canvas.UpdateLayout();

    const Rect p = canvas.GetScreenRect(panel);
    // The canvas is 1080 wide, so a centred panel of 600 starts at 240. Anchor and pivot are at
    // the bottom, so its lower edge ends 100 above 1920.
    EXPECT_FLOAT_EQ(p.x, 240);
    EXPECT_FLOAT_EQ(p.y, 1920 - 100 - 400);
    const Rect c = canvas.GetScreenRect(child);
    EXPECT_FLOAT_EQ(c.x, 290);
    EXPECT_FLOAT_EQ(c.y, p.y + 50);
    EXPECT_FLOAT_EQ(c.w, 500);

    // 700 wide: 3 columns of 200 + 20; six active cells in two rows.
    const Rect fourth = canvas.GetScreenRect(*cells[4]);
    // With cell 1 hidden, cells[4] is the fourth shown and opens the second row. Three columns
    // need 3 * 200 + 2 * 20 = 640 of the 690 left after padding; a fourth would not fit.
    EXPECT_FLOAT_EQ(fourth.x, 10);
    EXPECT_FLOAT_EQ(fourth.y, 5 + 110);
    const Rect third = canvas.GetScreenRect(*cells[3]);
    EXPECT_FLOAT_EQ(third.x, 10 + 2 * 220);
    EXPECT_FLOAT_EQ(third.y, 5);
    // The height is the top padding, two rows with one gap between them, and the bottom padding:
    // 220.
    EXPECT_FLOAT_EQ(canvas.GetScreenRect(grid).h, 5 + 100 + 10 + 100 + 5);
}

TEST_F(UiInputTest, TheTopmostRaycastTargetTakesTheTouch) {
    // One counter per button, so a tap that reaches the wrong one shows up as well as a tap that
    // is lost.
    int under = 0, over = 0, nested = 0;
    ButtonAt("Under", {100, 100}, {400, 400}, under);
    GameObject& overlap = Box("Over", nullptr, {300, 300}, {400, 400});
    overlap.AddComponent<UiImage>(Color::White());
    overlap.AddComponent<UiButton>().onClick.AddListener([&over] { ++over; });
    ButtonAt("Nested", {0, 0}, {100, 100}, nested, &overlap);
    GameObject& label = Box("Label", nullptr, {100, 100}, {150, 150});
    label.AddComponent<UiText>("Not a target");
    scene.Start();

    Tap({150, 150});  // under a label that lets touches through
    Tap({350, 350});  // the nested child of the last sibling
    Tap({450, 450});  // the last sibling
    EXPECT_EQ(under, 1);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(over, 1);

    // The same hit test answers the game's question whether a touch belongs to the UI; (900, 1500)
    // lies outside all three buttons.
    EXPECT_TRUE(input.IsPointerOverUi({150, 150}));
    EXPECT_FALSE(input.IsPointerOverUi({900, 1500}));
    EXPECT_EQ(&canvas.Raycast({350, 350})->gameObject(), canvas.Find("Nested"));

    // A blocker over everything swallows taps, and the pointer counts as over the UI.
    GameObject& blocker = scene.CreateObject("Blocker", &root);
    UiRect::Of(blocker).SetStretch();
    // The image is fully transparent and still takes touches: raycastTarget decides, not what can
    // be seen. Turning it off below lets the same tap through again.
    blocker.AddComponent<UiImage>(Color::Clear());
    Tap({150, 150});
    EXPECT_EQ(under, 1);
    EXPECT_TRUE(input.IsPointerOverUi({900, 1500}));
    blocker.GetComponent<UiImage>()->raycastTarget = false;
    Tap({150, 150});
    EXPECT_EQ(under, 2);
}

TEST_F(UiInputTest, AButtonClicksOnlyWhenPressAndReleaseAreBothInside) {
    int clicks = 0;
    UiButton& button = ButtonAt("Button", {100, 100}, {300, 150}, clicks);
    UiImage& image = *button.gameObject().GetComponent<UiImage>();
    GameObject& label = scene.CreateObject("Label", &button.gameObject());
    UiRect::Of(label).SetStretch(10, 10, 10, 10);
    scene.Start();
    const Vector2 inside{250, 175}, outside{800, 800};

    Press(inside);
    EXPECT_TRUE(button.isPressed());
    // The state colour is kept in stateTint, apart from the image's own colour, so releasing the
    // button can restore it.
    EXPECT_EQ(image.stateTint, button.pressedColor);
    // The button dips around its centre while held, its label with it.
    canvas.UpdateLayout();
    const Rect held = canvas.GetScreenRect(button.gameObject());
    EXPECT_LT(held.w, 300);
    EXPECT_FLOAT_EQ(held.w, 300 * button.pressedScale);
    // The middle of the button is 100 + 150 across and 100 + 75 down, and it must not move as the
    // size shrinks.
    EXPECT_FLOAT_EQ(held.x + held.w * 0.5f, 250);
    EXPECT_FLOAT_EQ(held.y + held.h * 0.5f, 175);
    // The label follows the shrunken width, but its margins of 10 on each side keep their full
    // size, hence minus 20 outside the product.
    EXPECT_FLOAT_EQ(canvas.GetScreenRect(label).w, 300 * button.pressedScale - 20);
    Release(inside);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(image.stateTint, button.normalColor);
    canvas.UpdateLayout();
    EXPECT_FLOAT_EQ(canvas.GetScreenRect(button.gameObject()).w, 300);

    // Both halves of a missed click: pressed inside and released outside, then the other way
    // round. Neither may count, and the button must not stay held.
    Press(inside);
    Release(outside);
    Press(outside);
    Release(inside);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.isPressed());

    // A touch screen finger the same way.
    Frame({Finger(SDL_FINGERDOWN, inside)});
    Frame({Finger(SDL_FINGERUP, inside)});
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiInputTest, ADisabledButtonShowsItAndSwallowsTapsWithoutClicking) {
    int parentClicks = 0, clicks = 0;
    UiButton& parent = ButtonAt("Parent", {0, 0}, {1000, 1000}, parentClicks);
    // A child of the other button and on top of it, so a tap that fell through the disabled one
    // would raise parentClicks.
    UiButton& button = ButtonAt("Button", {100, 100}, {300, 150}, clicks, &parent.gameObject());
    button.SetInteractable(false);
    scene.Start();
    Tap({250, 175});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(parentClicks, 0);
    EXPECT_EQ(button.gameObject().GetComponent<UiImage>()->stateTint, button.disabledColor);
    button.SetInteractable(true);
    Tap({250, 175});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(parentClicks, 0);
}

// The canvas tells of each tap a control answered, once (the game's tap sound), and of nothing else.
TEST_F(UiInputTest, TheCanvasTellsOfEachTapAControlAnsweredOnce) {
    int canvasClicks = 0, clicks = 0, closes = 0;
    canvas.onClick.AddListener([&canvasClicks] { ++canvasClicks; });
    UiButton& button = ButtonAt("Button", {100, 100}, {300, 150}, clicks);
    UiButton& disabled = ButtonAt("Disabled", {100, 400}, {300, 150}, clicks);
    disabled.SetInteractable(false);
    // A button that hides its own screen as it is clicked still counts.
    UiButton& close = ButtonAt("Close", {100, 700}, {300, 150}, closes);
    // This listener runs after the one that counts, while the click is still being delivered. The
    // canvas must therefore report the tap even though the button is already disabled and hidden.
    close.onClick.AddListener([&close] {
        close.SetInteractable(false);
        close.gameObject().SetActive(false);
    });
    GameObject& picture = Box("Picture", nullptr, {600, 100}, {300, 150});
    picture.AddComponent<UiImage>(Color::White());
    GameObject& toggleObject = Box("Toggle", nullptr, {600, 400}, {200, 100});
    toggleObject.AddComponent<UiImage>(Color::White());
    toggleObject.AddComponent<UiToggle>();
    scene.Start();

    struct Case {
        const char* what;
        Vector2 press, release;
        int expected;
    };
    // The button that hides itself comes last, since it is gone after its tap. Each case compares
    // with the count taken just before it, so the cases do not depend on earlier totals.
    const Case cases[] = {
        {"an interactable button", {250, 175}, {250, 175}, 1},
        {"released outside", {250, 175}, {900, 1500}, 0},
        {"a disabled button", {250, 475}, {250, 475}, 0},
        {"a picture", {750, 175}, {750, 175}, 0},
        {"the empty canvas", {900, 1500}, {900, 1500}, 0},
        {"a toggle", {700, 450}, {700, 450}, 1},
        {"a button that switches itself off", {250, 775}, {250, 775}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = canvasClicks;
        Press(c.press);
        Release(c.release);
        EXPECT_EQ(canvasClicks - before, c.expected);
    }
    // The interactable and the disabled button share this counter, so 1 also shows that neither
    // the release outside nor the disabled button clicked.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(button.isPressed());
}

// One layout a frame, after its updates: the next frame's touches and the game's questions meet it.
TEST_F(UiInputTest, OneLayoutAFrameWhoseRectsTheNextFramesTouchesMeet) {
    int clicks = 0;
    UiButton& button = ButtonAt("Button", {100, 100}, {300, 150}, clicks);
    scene.Start();
    Frame();
    // Read after a first frame, so the initial layout is not counted.
    const std::uint64_t before = canvas.layoutCount();
    Press({250, 175});
    // Asking where the pointer is must not cause a layout of its own; the three questions leave
    // the count alone.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(input.IsPointerOverUi({250, 175}));
    Release({250, 175});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(canvas.layoutCount(), before + 2) << "two frames, one layout each, whatever was asked";

    // Changing the position does not move the screen rectangle at once. After the next frame the
    // button's middle is at 600 + 150, 600 + 75, the point tapped last.
    UiRect::Of(button.gameObject()).anchoredPosition = {600, 600};
    Frame();  // laid out at its new place
    Tap({250, 175});
    EXPECT_EQ(clicks, 1) << "nothing is left where it was";
    Tap({750, 675});
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiInputTest, HiddenSubtreesTakeNoTouches) {
    int clicks = 0;
    GameObject& menu = Box("Menu", nullptr, {0, 0}, {1080, 1920});
    ButtonAt("Button", {100, 100}, {300, 150}, clicks, &menu);
    scene.Start();
    menu.SetActive(false);
    Tap({250, 175});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(input.IsPointerOverUi({250, 175}));
    menu.SetActive(true);
    Tap({250, 175});
    EXPECT_EQ(clicks, 1);

    // Hidden between press and release: no click, and nothing left pressed.
    Press({250, 175});
    menu.SetActive(false);
    Release({250, 175});
    menu.SetActive(true);
    // A tap inside the menu but off the button. If the press from before the menu was hidden were
    // still remembered, it could come out as a click here.
    Tap({600, 600});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiInputTest, AToggleFlipsAndReportsItsValue) {
    GameObject& o = Box("Toggle", nullptr, {100, 100}, {200, 100});
    o.AddComponent<UiImage>(Color::White());
    auto& toggle = o.AddComponent<UiToggle>();
    GameObject& check = Box("Check", &o, {0, 0}, {50, 50});
    toggle.graphic = &check.AddComponent<UiImage>(Color::Black());
    std::vector<bool> values;
    toggle.onValueChanged.AddListener([&values](bool v) { values.push_back(v); });
    scene.Start();
    // The toggle starts off, and Start has to hide the check mark to match.
    EXPECT_FALSE(toggle.graphic->enabled());

    Tap({200, 150});
    Tap({200, 150});
    // Sets the state silently, so the SetIsOn that follows finds nothing to change. The list keeps
    // just the two taps.
    toggle.SetIsOnWithoutNotify(true);
    toggle.SetIsOn(true);  // no change, no notification
    EXPECT_EQ(values, (std::vector<bool>{true, false}));
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(toggle.graphic->enabled());
}

TEST_F(UiInputTest, ADropdownOpensAboveEverythingAndClosesOnAChoiceOrAnOutsideTap) {
    GameObject& o = Box("Dropdown", nullptr, {100, 300}, {600, 120});
    o.AddComponent<UiImage>(Color::White());
    auto& dropdown = o.AddComponent<UiDropdown>();
    dropdown.captionText = &Box("Caption", &o, {0, 0}, {600, 120}).AddComponent<UiText>();
    dropdown.AddOptions({"+1", "+44", "+86"});
    int later = 0;
    // Starts at y 420, where the dropdown ends, and is created after it, so by sibling order alone
    // it would take the taps meant for the list.
    ButtonAt("Later sibling", {100, 420}, {600, 600}, later);  // under where the list opens
    std::vector<int> values;
    dropdown.onValueChanged.AddListener([&values](int v) { values.push_back(v); });
    scene.Start();
    EXPECT_EQ(Canvas::GetLabelText(o), "+1");

    Tap(o);
    ASSERT_TRUE(dropdown.isExpanded());
    // Items are numbered from zero, so "Item 2" is the third option and the value reported is 2.
    GameObject* item = canvas.Find("Item 2");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Canvas::GetLabelText(*item), "+86");
    Tap(*item);
    EXPECT_FALSE(dropdown.isExpanded());
    EXPECT_EQ(values, (std::vector<int>{2}));
    EXPECT_EQ(Canvas::GetLabelText(o), "+86");
    EXPECT_EQ(later, 0) << "the list is above the later sibling";

    Tap(o);
    ASSERT_TRUE(dropdown.isExpanded());
    Tap({1000, 1800});
    EXPECT_FALSE(dropdown.isExpanded());
    EXPECT_EQ(values.size(), 1u);
    // The list is not looked for until another frame has run, which leaves room for removing it
    // after the tap that closed it.
    Frame();
    EXPECT_EQ(canvas.Find("Item 0"), nullptr) << "the closed list is gone";
}

TEST_F(UiInputTest, ADigitsOnlyFieldTakesTypedDigitsUpToItsLimit) {
    GameObject& o = Box("Field", nullptr, {100, 100}, {600, 120});
    o.AddComponent<UiImage>(Color::White());
    auto& field = o.AddComponent<UiInputField>();
    field.contentType = UiInputField::ContentType::DigitsOnly;
    field.characterLimit = 6;
    field.textComponent = &Box("Text", &o, {0, 0}, {600, 120}).AddComponent<UiText>();
    field.placeholder = &Box("Placeholder", &o, {0, 0}, {600, 120}).AddComponent<UiText>("PIN");
    std::vector<std::string> changes, ends;
    field.onValueChanged.AddListener([&changes](const std::string& t) { changes.push_back(t); });
    field.onEndEdit.AddListener([&ends](const std::string& t) { ends.push_back(t); });
    scene.Start();

    Frame({TextInput("12")});
    EXPECT_EQ(field.text(), "") << "not focused yet";
    Tap(o);
    EXPECT_TRUE(field.isFocused());
    // Two text events in one frame: letters are dropped one by one, not the whole text. The list
    // checked below holds a single "123", so the frame reports one change and not one per event.
    Frame({TextInput("1a2"), TextInput("b3")});
    EXPECT_EQ(field.text(), "123");
    EXPECT_FALSE(field.placeholder->enabled());
    Frame({KeyDown(SDL_SCANCODE_BACKSPACE)});
    EXPECT_EQ(field.text(), "12");
    // Adding six digits to "12" would make eight; the first four fit and the rest are dropped, not
    // the whole input.
    Frame({TextInput("345678")});
    EXPECT_EQ(field.text(), "123456") << "cut at six characters";
    EXPECT_EQ(Canvas::GetLabelText(o), "123456");
    EXPECT_EQ(changes, (std::vector<std::string>{"123", "12", "123456"}));

    Frame({KeyDown(SDL_SCANCODE_RETURN)});
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"123456"}));

    // A tap outside ends the edit too; backspaces empty the field and bring the placeholder back.
    Tap(o);
    // Seven backspaces for six characters, in a single frame: the extra one meets an empty field
    // and must do nothing.
    for (int i = 0; i < 7; ++i)
        input.HandleEvent(KeyDown(SDL_SCANCODE_BACKSPACE));
    Frame();
    EXPECT_EQ(field.text(), "");
    EXPECT_TRUE(field.placeholder->enabled());
    Tap({900, 1800});
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(ends.size(), 2u);

    field.contentType = UiInputField::ContentType::Standard;
    field.characterLimit = 3;
    // Three characters, but seven bytes in UTF-8, as each of the first two takes three. Cutting by
    // bytes would leave just the first one.
    field.SetText("中文ab");
    EXPECT_EQ(field.text(), "中文a") << "the limit counts characters, not bytes";
}

class UiScrollTest : public UiInputTest {
  protected:
    // Builds a viewport from y 200 to 700 with a column of 20 buttons inside. The buttons get no
    // place or size of their own because the grid sets both, and all share one click counter. The
    // last frame lays everything out, so tests can start touching at once.
    void SetUp() override {
        GameObject& view = Box("Scroll", nullptr, {100, 200}, {600, 500});
        scroll = &view.AddComponent<UiScrollView>();
        GameObject& content = Box("Content", &view, {0, 0}, {600, 0});
        auto& grid = content.AddComponent<UiGridLayout>();
        grid.cellSize = {600, 100};
        grid.constraint = UiGridLayout::Constraint::FixedColumnCount;
        grid.fitContentHeight = true;
        for (int i = 0; i < 20; ++i)  // 2000 px of content in 500 px
            ButtonAt(("Cell " + std::to_string(i)).c_str(), {}, {}, clicks, &content);
        scene.Start();
        Frame();
    }
    // Spreads the way evenly over the frames, with the last motion exactly at the end point. Fewer
    // steps mean a faster finger, which matters when inertia is on.
    void Drag(Vector2 from, Vector2 to, int steps) {
        Frame({Finger(SDL_FINGERDOWN, from)});
        for (int i = 1; i <= steps; ++i)
            Frame({Finger(SDL_FINGERMOTION, from + (to - from) * (static_cast<float>(i) / steps))});
        Frame({Finger(SDL_FINGERUP, to)});
    }
    UiScrollView* scroll = nullptr;
    int clicks = 0;
};

TEST_F(UiScrollTest, ADragScrollsTheContentAndCancelsThePressBeneath) {
    // The content is 20 * 100 = 2000 high and the viewport 500, which leaves 1500 to scroll.
    EXPECT_FLOAT_EQ(scroll->scrollRange().y, 1500);
    scroll->inertia = false;
    Drag({400, 600}, {400, 300}, 6);
    EXPECT_EQ(clicks, 0);
    // The content follows the whole 300 px the finger moved up, including the first stretch before
    // it was known to be a drag. Inertia is off, so nothing is added after the release.
    EXPECT_NEAR(scroll->scrollOffset().y, 300, 0.5f);
    EXPECT_NEAR(canvas.GetScreenRect(*canvas.Find("Cell 0")).y, 200 - 300, 0.5f);
    // A small wobble is still a tap.
    Frame({Finger(SDL_FINGERDOWN, {400, 650})});
    // A move of about 11 px. With the content scrolled by 300, both points lie on the same cell,
    // so the tap counts for it.
    Frame({Finger(SDL_FINGERMOTION, {405, 640})});
    Frame({Finger(SDL_FINGERUP, {405, 640})});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiScrollTest, TheContentStopsAtItsEdgesAndGlidesAfterAFling) {
    scroll->inertia = false;
    Drag({400, 300}, {400, 650}, 4);  // down past the top edge
    EXPECT_FLOAT_EQ(scroll->scrollOffset().y, 0);
    // Four drags of 480 px ask for 1920, more than the 1500 there is, so the offset must stop at
    // the end.
    Drag({400, 690}, {400, 210}, 2);
    Drag({400, 690}, {400, 210}, 2);
    Drag({400, 690}, {400, 210}, 2);
    Drag({400, 690}, {400, 210}, 2);
    EXPECT_FLOAT_EQ(scroll->scrollOffset().y, 1500) << "clamped at the bottom end";
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 1.0f);

    scroll->SetNormalizedPosition({0.0f, 0.0f});
    scroll->inertia = true;
    // Moves 200 px in four frames, 50 px a frame, so the finger leaves at speed.
    Drag({400, 650}, {400, 450}, 4);
    const float released = scroll->scrollOffset().y;
    EXPECT_GT(scroll->velocity().y, 0.0f);
    for (int i = 0; i < 30; ++i)
        Frame();
    const float glided = scroll->scrollOffset().y;
    EXPECT_GT(glided, released + 50.0f) << "keeps moving after the finger leaves";
    // Ten seconds of frames. The check wants exactly zero, so a speed that merely keeps shrinking
    // towards it would not do.
    for (int i = 0; i < 600; ++i)
        Frame();
    EXPECT_EQ(scroll->velocity().y, 0.0f) << "and slows to a stop";

    // Half of the 1500 px range is 750. The offset changes at once, but the cell's screen
    // rectangle needs the frame below before it shows the move.
    scroll->SetNormalizedPosition({0.0f, 0.5f});
    EXPECT_FLOAT_EQ(scroll->normalizedPosition().y, 0.5f);
    Frame();
    EXPECT_NEAR(canvas.GetScreenRect(*canvas.Find("Cell 0")).y, 200 - 750, 0.5f);
}

TEST_F(UiScrollTest, ContentOutsideTheViewportTakesNoTouches) {
    // Cell 5 sits at 700..800, below the viewport's bottom edge at 700.
    EXPECT_NEAR(canvas.GetScreenRect(*canvas.Find("Cell 5")).y, 700, 0.5f);
    Tap({400, 750});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(input.IsPointerOverUi({400, 750}));
    // The control for the taps above: y 650 is inside the viewport, on cell 4, and the same kind
    // of tap does click.
    Tap({400, 650});
    EXPECT_EQ(clicks, 1);
}

namespace {

class UiDrawTest : public testing::Test {
  protected:
    // The canvas needs the window's renderer, so it and the input are created after the window has
    // opened; that is why both are held by pointers.
    void SetUp() override {
        WindowSettings settings;
        settings.headless = true;
        std::string error;
        const engine::Status opened = window.Open(settings);
        ASSERT_TRUE(opened) << opened.error().message;
        input = std::make_unique<Input>(scene);
        root = &scene.CreateObject("Canvas");
        canvas = std::make_unique<Canvas>(scene, *root, &window.renderer(), input.get());
    }
    void TearDown() override {
        // The canvas goes first because it was given a pointer to the input and to the renderer,
        // both of which still exist at this point.
        canvas.reset();
        input.reset();
    }
    /// Draws one frame and keeps its pixels.
    void DrawFrame() {
        // The measured time is thrown away and the scene gets a fixed 1/60 s, so fades look the
        // same on a slow machine. The pixels are read while the frame is still open; each call
        // needs an EndFrame after it.
        float dt = 0.0f;
        window.BeginFrame(dt);
        scene.Tick(1.0f / 60.0f);
        ASSERT_TRUE(window.renderer().ReadPixels(pixels, width, height));
    }
    void EndFrame() { window.EndFrame(); }
    std::vector<int> At(Vector2 p) const {
        // Rows follow one another with four bytes a pixel; the fourth is left out. In a picture
        // 1080 wide, (200, 700) starts at byte (700 * 1080 + 200) * 4. The point must lie inside
        // the picture of the last DrawFrame.
        const std::size_t i = (static_cast<std::size_t>(p.y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(p.x)) *
                              4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    Window window;
    Scene scene;
    std::unique_ptr<Input> input;
    GameObject* root = nullptr;
    std::unique_ptr<Canvas> canvas;
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
};

}  // namespace

TEST_F(UiDrawTest, TheViewportClipsItsContentAndLaterSiblingsDrawOnTop) {
    // White stands for "nothing drawn here" in the checks below, so no image in this test is
    // white.
    window.renderer().clearColor = Color::White();
    GameObject& view = scene.CreateObject("View", root);
    UiRect::Of(view).SetAnchored({0, 0}, {0, 0}, {100, 100}, {400, 400});
    view.AddComponent<UiScrollView>();
    GameObject& content = scene.CreateObject("Content", &view);
    // Reaches from y 100 down to 1300, well past the viewport's edge at 500, so the pixel at y 700
    // is red unless it is clipped.
    UiRect::Of(content).SetAnchored({0, 0}, {0, 0}, {}, {400, 1200});
    content.AddComponent<UiImage>(Color::FromBytes(255, 0, 0));
    GameObject& cover = scene.CreateObject("Cover", root);
    UiRect::Of(cover).SetAnchored({0, 0}, {0, 0}, {300, 300}, {100, 100});
    cover.AddComponent<UiImage>(Color::FromBytes(0, 0, 255), UiShape::Circle);
    GameObject& card = scene.CreateObject("Card", root);
    UiRect::Of(card).SetAnchored({0, 0}, {0, 0}, {600, 600}, {300, 300});
    card.AddComponent<UiImage>(Color::FromBytes(0, 128, 0), UiShape::RoundedRectangle, 60.0f);
    scene.Start();
    DrawFrame();
    EXPECT_EQ(At({200, 200}), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(At({200, 700}), (std::vector<int>{255, 255, 255})) << "content below the viewport is clipped";
    EXPECT_EQ(At({350, 350}), (std::vector<int>{0, 0, 255}));
    // Inside the square of the cover but about 68 px from its middle at (350, 350), where the
    // radius is 50, so the red beneath must show.
    EXPECT_EQ(At({302, 302}), (std::vector<int>{255, 0, 0})) << "outside the circle";
    // A rounded rectangle is drawn in pieces; no pixel between them may stay empty.
    int gaps = 0;
    for (int y = 600; y < 900; ++y)
        for (int x = 600; x < 900; ++x) {
            // The corner squares of 60 px, the radius, are left out, because the curve runs
            // through them. Every other pixel of the 300 by 300 card must have the exact colour.
            const bool corner = (x < 660 || x >= 840) && (y < 660 || y >= 840);
            if (!corner && At({static_cast<float>(x), static_cast<float>(y)}) != std::vector<int>{0, 128, 0})
                ++gaps;
        }
    EXPECT_EQ(gaps, 0);
    EndFrame();
}

TEST_F(UiDrawTest, FillAmountShowsPartOfTheImage) {
    window.renderer().clearColor = Color::White();
    GameObject& bar = scene.CreateObject("Bar", root);
    UiRect::Of(bar).SetAnchored({0, 0}, {0, 0}, {100, 100}, {400, 100});
    auto& barImage = bar.AddComponent<UiImage>(Color::FromBytes(0, 160, 0));
    barImage.fillMethod = UiFillMethod::Horizontal;
    // A quarter of 400 fills x from 100 to 200, so 150 is green and 300 stays white.
    barImage.fillAmount = 0.25f;
    GameObject& ring = scene.CreateObject("Ring", root);
    UiRect::Of(ring).SetAnchored({0, 0}, {0, 0}, {100, 400}, {400, 400});
    auto& ringImage = ring.AddComponent<UiImage>(Color::FromBytes(0, 0, 200), UiShape::Circle);
    ringImage.fillMethod = UiFillMethod::Radial360;
    ringImage.fillAmount = 0.25f;  // twelve to three o'clock
    scene.Start();
    DrawFrame();
    EXPECT_EQ(At({150, 150}), (std::vector<int>{0, 160, 0}));
    EXPECT_EQ(At({300, 150}), (std::vector<int>{255, 255, 255}));
    // The circle's middle is (300, 600) with radius 200. The three points are each about 141 px
    // from it, so all lie inside the circle and only the fill decides their colour.
    EXPECT_EQ(At({400, 500}), (std::vector<int>{0, 0, 200})) << "upper right quarter";
    EXPECT_EQ(At({200, 500}), (std::vector<int>{255, 255, 255})) << "upper left is not filled yet";
    EXPECT_EQ(At({400, 700}), (std::vector<int>{255, 255, 255}));
    EndFrame();
}

TEST_F(UiDrawTest, TheDemoPanelDrawsItsControls) {
    BuildUiDemoPanel(scene, *root);
    scene.Start();
    DrawFrame();
    GameObject* play = canvas->Find("PlayButton");
    ASSERT_NE(play, nullptr);
    const Rect r = canvas->GetScreenRect(*play);
    EXPECT_GE(r.h, 120.0f);
    EXPECT_EQ(At({r.x + 40, r.y + r.h * 0.5f}), (std::vector<int>{255, 118, 87}));
    EXPECT_EQ(Canvas::GetLabelText(*canvas->Find("PhoneInput")), "13800138000");
    // The picture is saved only when the variable names a folder. It has to happen before
    // EndFrame, while the drawn frame can still be read.
    if (const char* dir = std::getenv("CHOMPCHAIN_UI_SCREENSHOT_DIR")) {
        std::string error;
        const engine::Status saved = window.renderer().SaveScreenshot(std::string(dir) + "/ui_demo.png");
        EXPECT_TRUE(saved) << saved.error().message;
    }
    EndFrame();

    // Focus the input, then open the dropdown over everything, with taps as a player makes them.
    auto tap = [&](const char* name) {
        // Looks the control up by name and uses its last laid-out place. The press and the release
        // each get a whole frame, so the frame before must have been ended first.
        const Rect t = canvas->GetScreenRect(*canvas->Find(name));
        const Vector2 c{t.x + t.w * 0.5f, t.y + t.h * 0.5f};
        SDL_Event e = MouseMotion(c);
        input->HandleEvent(e);
        input->HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, c));
        DrawFrame();
        EndFrame();
        input->HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, c));
        DrawFrame();
        EndFrame();
    };
    tap("PhoneInput");
    EXPECT_TRUE(canvas->Find("PhoneInput")->GetComponent<UiInputField>()->isFocused());
    tap("CountryDropdown");
    EXPECT_TRUE(canvas->Find("CountryDropdown")->GetComponent<UiDropdown>()->isExpanded());
    // Tapping another control ends the edit, so the two states cannot both hold.
    EXPECT_FALSE(canvas->Find("PhoneInput")->GetComponent<UiInputField>()->isFocused());
    // The taps have closed their own frames, so one more is drawn and left open for the screenshot
    // with the list showing.
    DrawFrame();
    if (const char* dir = std::getenv("CHOMPCHAIN_UI_SCREENSHOT_DIR")) {
        std::string error;
        const engine::Status saved = window.renderer().SaveScreenshot(std::string(dir) + "/ui_demo_open.png");
        EXPECT_TRUE(saved) << saved.error().message;
    }
    EndFrame();
}

TEST_F(UiDrawTest, AFadingPanelEasesInWhenShownAndOutWhenHidden) {
    window.renderer().clearColor = Color::White();
    GameObject& panel = scene.CreateObject("Panel", root);
    UiRect::Of(panel).SetAnchored({0, 0}, {0, 0}, {100, 100}, {400, 400});
    auto& fade = panel.AddComponent<UiFade>();
    GameObject& child = scene.CreateObject("Child", &panel);
    UiRect::Of(child).SetStretch(0, 0, 0, 0);
    child.AddComponent<UiImage>(Color::Black());
    // The child named here is the one that changes size during the fade; the panel carries the
    // opacity.
    fade.grow = &child;
    GameObject& half = scene.CreateObject("Half", root);
    UiRect::Of(half).SetAnchored({0, 0}, {0, 0}, {600, 100}, {200, 200});
    // The opacity is set on the parent alone. Its black child over white should then give about
    // 255 * 0.5, or 128, within 2 for rounding.
    UiRect::Of(half).alpha = 0.5f;
    GameObject& inner = scene.CreateObject("Inner", &half);
    UiRect::Of(inner).SetStretch(0, 0, 0, 0);
    inner.AddComponent<UiImage>(Color::Black());
    scene.Start();

    DrawFrame();
    // Black over white: a red value above 150 means the panel is less than about 41 percent
    // opaque.
    EXPECT_GT(At({300, 300})[0], 150) << "the first frame is still mostly see-through";
    const Rect growing = canvas->GetScreenRect(child);
    EXPECT_LT(growing.w, 400.0f) << "the card grows into place";
    // It grows about its middle, 100 + 200 = 300, and not from a corner.
    EXPECT_FLOAT_EQ(growing.x + growing.w * 0.5f, 300.0f);
    EXPECT_NEAR(At({700, 200})[0], 128, 2) << "a parent's opacity carries to its children";
    EndFrame();
    // With the frame before and the one after, twelve frames pass, or 0.2 s, by which time the
    // fade must be finished: pure black and full width.
    for (int i = 0; i < 10; ++i) {
        DrawFrame();
        EndFrame();
    }
    DrawFrame();
    EXPECT_EQ(At({300, 300}), (std::vector<int>{0, 0, 0}));
    EXPECT_FLOAT_EQ(canvas->GetScreenRect(child).w, 400.0f);
    EndFrame();

    // Hidden, it lingers for a moment as it fades, taking no touches; then it is gone.
    panel.SetActive(false);
    // The panel is already inactive here and is still drawn, so the canvas cannot skip it by its
    // active state alone while it fades.
    DrawFrame();
    const int lingering = At({300, 300})[0];
    EXPECT_LT(lingering, 200) << "the panel is still seen fading";
    EXPECT_GT(lingering, 0);
    EXPECT_EQ(canvas->Raycast({300, 300}), nullptr) << "a fading panel takes no touches";
    EndFrame();
    for (int i = 0; i < 3; ++i) {
        DrawFrame();
        EndFrame();
    }
    DrawFrame();
    // Five frames after it was hidden the white shows through more, so the fade goes on and does
    // not freeze at its first step.
    EXPECT_GT(At({300, 300})[0], lingering) << "it keeps fading";
    EndFrame();
    // Sixteen frames after the hiding, about 0.27 s, nothing of the panel may be left, not even a
    // faint tint.
    for (int i = 0; i < 10; ++i) {
        DrawFrame();
        EndFrame();
    }
    DrawFrame();
    EXPECT_EQ(At({300, 300}), (std::vector<int>{255, 255, 255}));
    EndFrame();

    // Shown again, it fades in again, also when it is shown again while it is still fading out.
    panel.SetActive(true);
    DrawFrame();
    EndFrame();
    // Hidden and shown again with no frame between. The next picture must still be mostly
    // see-through, so the panel may not jump to full opacity.
    panel.SetActive(false);
    panel.SetActive(true);
    DrawFrame();
    EXPECT_GT(At({300, 300})[0], 150);
    EndFrame();
}
