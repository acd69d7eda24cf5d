/*
 * Draws the round's character from plain interface shapes and, for the screens, dresses it in the
 * profile's worn items. Measures are written for a picture 400 units wide and multiplied by one
 * scale, so every size keeps the same proportions. CharacterShapes builds the bare figure with
 * either face; CharacterPicture calls it and lays the equipment slots on top, each with its own
 * listener for profile changes. Children made later lie over earlier ones, so the order of the
 * calls is the order of the layers.
 */
#include "app/menus/CharacterPicture.h"

#include <cmath>
#include <vector>

#include "app/EditTimeData.h"
#include "app/SharedAssets.h"
#include "app/Wiring.h"
#include "app/menus/MenuStyle.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Shape.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiShapeImage.h"
#include "game/gacha/PlayerEquipSlotImage.h"
#include "game/gameplay/PlayerCharacter.h"

namespace app::menus {

using engine::GameObject;
using engine::UiImage;
using engine::Vector2;
using namespace game::character_colors;

namespace {

// A shape of the picture, drawn at 400 units wide and scaled by `s`.
UiImage& Shape(engine::Scene& scene, GameObject& parent, const char* name, Vector2 at, Vector2 size, float s,
               engine::Color color, engine::UiShape shape, float radius = 0.0f) {
    // Position, size and corner radius are scaled together; leaving one out would distort the
    // figure at any size but 400.
    GameObject& o = Box(scene, parent, name, CENTRE, at * s, size * s);
    auto& image = o.AddComponent<UiImage>(color, shape, radius * s);
    image.raycastTarget = false;
    return image;
}

// A stroke of the sick face in a square box `side` wide; the shape's units are the box's side.
void Stroke(engine::Scene& scene, GameObject& parent, const char* name, Vector2 at, float side, float s,
            engine::Shape shape) {
    GameObject& o = Box(scene, parent, name, CENTRE, at * s, Vector2{side, side} * s);
    o.AddComponent<engine::UiShapeImage>(std::move(shape), SICK_INK);
}

// The round's sick face over the eyes and mouth: a cross for each eye, a wavy line for the mouth.
void SickFace(engine::Scene& scene, GameObject& body, float s) {
    // Each eye is two diagonals in the same 76 box. An end at 0.3 is 0.3 * 76, about 23 units,
    // from the eye's centre.
    for (const float side : {-1.0f, 1.0f}) {
        const Vector2 at{side * 58, -40};
        Stroke(scene, body, "SickEye", at, 76, s, engine::Shape::Line({-0.3f, -0.3f}, {0.3f, 0.3f}, 0.17f));
        Stroke(scene, body, "SickEye", at, 76, s, engine::Shape::Line({-0.3f, 0.3f}, {0.3f, -0.3f}, 0.17f));
    }
    std::vector<Vector2> wave;
    // Seventeen points run from x = -0.4 to 0.4. The sine's angle goes from -6.4 to 6.4 radians,
    // about two full waves, and the height of 0.075 is some 8 units in the 110 box. Fewer points
    // would make the curve look angular.
    for (int i = 0; i <= 16; ++i) {
        const float x = -0.4f + 0.8f * static_cast<float>(i) / 16.0f;
        wave.push_back({x, 0.075f * std::sin(x * 16.0f)});
    }
    Stroke(scene, body, "SickMouth", {0, 48}, 110, s, engine::Shape::Polyline(std::move(wave), 0.13f));
}

}  // namespace

// The size sets the width; the box is slightly taller. A size of 200 gives a scale of 0.5 and a
// box of 200 by 210.
GameObject& CharacterShapes(engine::Scene& scene, GameObject& parent, std::string_view name, Vector2 anchor,
                            Vector2 position, float size, CharacterFace face) {
    const bool sick = face == CharacterFace::Sick;
    const float s = size / 400.0f;
    GameObject& character = Box(scene, parent, name, anchor, position, Vector2{400.0f, 420.0f} * s);
    const auto R = engine::UiShape::RoundedRectangle;
    const auto C = engine::UiShape::Circle;
    // The rounded shapes here use a radius of half their height, 18 for 36, which gives them fully
    // round ends. Change both together.
    Shape(scene, character, "Shadow", {0, 190}, {260, 36}, s, engine::Color(0.3f, 0.2f, 0.1f, 0.14f), R, 18);
    for (const float side : {-1.0f, 1.0f})
        Shape(scene, character, side < 0 ? "FootL" : "FootR", {side * 72, 165}, {130, 64}, s,
              sick ? SICK_FEET : FEET, R, 32);
    // Shares its centre with the body and is 28 wider, so a ring of 14 units shows around it. The
    // feet come before both and are partly hidden by them.
    Shape(scene, character, "Outline", {0, 10}, {318, 318}, s, sick ? SICK_OUTLINE : OUTLINE, C);
    GameObject& body =
        Shape(scene, character, "Body", {0, 10}, {290, 290}, s, sick ? SICK_SKIN : SKIN, C).gameObject();
    // From here on the parts hang on the body, so their positions count from its centre, which is
    // 10 below the picture's.
    Shape(scene, body, "Belly", {0, 80}, {190, 120}, s, sick ? SICK_BELLY : BELLY, R, 60);
    for (const float side : {-1.0f, 1.0f}) {
        if (!sick) {
            UiImage& eye = Shape(scene, body, side < 0 ? "LeftEye" : "RightEye", {side * 58, -40}, {76, 76},
                                 s, engine::Color::White(), C);
            // Both pupils sit 6 units outwards and 4 down from the middle of their eye.
            Shape(scene, eye.gameObject(), "Pupil", {side * 6, 4}, {38, 38}, s, INK, C);
        }
        // The cheeks belong to both faces; the eyes are left out for the sick one, as SickFace
        // draws crosses in their place.
        Shape(scene, body, "Cheek", {side * 100, 26}, {54, 34}, s, CHEEK, R, 17);
    }
    if (sick) {
        SickFace(scene, body, s);
    } else {
        UiImage& mouth = Shape(scene, body, "Mouth", {0, 48}, {110, 60}, s, MOUTH, R, 30);
        Shape(scene, mouth.gameObject(), "Tongue", {0, 14}, {64, 26}, s, TONGUE, R, 13);
    }
    return character;
}

GameObject& CharacterPicture(engine::Scene& scene, GameObject& parent, std::string_view name, Vector2 anchor,
                             Vector2 position, float size, SharedAssets& a, CharacterFace face) {
    const float s = size / 400.0f;
    GameObject& character = CharacterShapes(scene, parent, name, anchor, position, size, face);

    struct SlotPlace {
        game::EquipType type;
        const char* name;
        Vector2 position;
        Vector2 size;
    };
    // Positions count from the picture's centre. The eyes are at -40 on a body 10 lower, which is
    // -30 here, where the eyewear is centred. Headwear comes last and so lies over the other two.
    const SlotPlace places[] = {
        {game::EquipType::Neckwear, "NeckwearSlot", {0, 160}, {104, 104}},
        {game::EquipType::Eyewear, "EyewearSlot", {0, -30}, {220, 220}},
        {game::EquipType::Headwear, "HeadwearSlot", {0, -150}, {190, 190}},
    };
    for (const SlotPlace& place : places) {
        // The slot stays active to follow the profile; only its picture hides when nothing is worn.
        GameObject& o = Box(scene, character, place.name, CENTRE, place.position * s, place.size * s);
        // The picture is a child of the slot so that it can be hidden alone: a listener responds
        // only while its own object is active, and a hidden slot would miss the next refresh.
        auto& image = Fill(scene, o, "Picture").AddComponent<UiImage>();
        image.preserveAspect = true;
        image.raycastTarget = false;
        auto& slot = o.AddComponent<game::PlayerEquipSlotImage>(game::PlayerEquipSlotImage::Wiring{
            .playerPrefSO = a.playerPrefSO,
            .equipCollection = a.data.equipCollection,
            .image = image,
        });
        slot.equipType = place.type;
        // The listener sits on the slot's own object, next to the component it captures.
        Listen(o, a.refreshPlayerInfoEvent, [&slot] { slot.UpdateEquip(); });
    }
    return character;
}

}  // namespace app::menus
