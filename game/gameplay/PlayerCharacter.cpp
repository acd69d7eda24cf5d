/*
 * Assembles the player character as a tree of scene objects and returns pointers to the parts a
 * caller wires further. Under the root hangs Pop, which the controller scales, and under Pop the
 * Body with feet, face and item slots; the mouth's collider hangs straight from the root. Parts
 * are created before the components that take references to them, so the order of the build
 * matters. The animator set up here is shared by PlayerFace, which gets it for the looks, and
 * PlayerController, which sets its triggers.
 */
#include "game/gameplay/PlayerCharacter.h"

#include "game/gameplay/CollisionLayers.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/animation/AnimationController.h"
#include "engine/physics/ConvexHull.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/PlayerFace.h"
#include "game/gameplay/PlayerMouth.h"
#include "game/profile/EquipType.h"
#include "game/profile/PlayerEquipSlot.h"

namespace game {

namespace {

using engine::Color;
using engine::Shape;
using engine::Vector2;

// Above the foods (FOOD_SORTING_ORDER), below the interface.
constexpr int ORDER_FEET = 9;
// Below the skin, so that only the rim by which the outline circle is larger shows.
constexpr int ORDER_OUTLINE = 10;
constexpr int ORDER_SKIN = 11;
constexpr int ORDER_BELLY = 12;
// Shared by cheeks, eye whites, the open mouth, the smile and the sick mouth. What lies on top of
// these, such as pupils, tongue and teeth, uses ORDER_FACE_DETAIL.
constexpr int ORDER_FACE = 13;
constexpr int ORDER_FACE_DETAIL = 14;
// The highest order of the body's own parts; it must stay below PLAYER_EQUIP_SORTING_ORDER (16)
// for worn items to cover the face.
constexpr int ORDER_SHINE = 15;

// Outline, skin and headwear position are derived from this. Feet, belly, cheeks and eyes have
// literal sizes and places, so they need adjusting by hand when it changes.
constexpr float BODY_RADIUS = 1.05f;
// The body stands on the bottom edge of the view with its centre this high above the character's origin.
constexpr float BODY_LIFT = 0.95f;
// Measured from the body's centre. Both the drawn mouth and the collider are placed from it, which
// keeps them together.
constexpr Vector2 MOUTH_AT{0.0f, -0.18f};
// The open mouth as drawn, and what catches the food: only a food that reaches it is eaten, never one
// brushing a cheek or the forehead.
constexpr Vector2 MOUTH_SIZE{0.62f, 0.5f};

using namespace character_colors;

// Creates a child object holding one renderer, placed relative to its parent. Returning the
// renderer gives callers both the picture and, through gameObject(), a parent for further parts.
engine::SpriteRenderer& Part(engine::Scene& scene, engine::GameObject& parent, const char* name, Shape shape,
                             Color color, Vector2 at, int order) {
    engine::GameObject& object = scene.CreateObject(name, &parent);
    object.transform().localPosition = at;
    auto& renderer = object.AddComponent<engine::SpriteRenderer>(std::move(shape), color);
    renderer.sortingOrder = order;
    return renderer;
}

// Gives segments + 1 points with both ends included, so 20 to 160 degrees in 8 segments yields 9
// points 17.5 degrees apart. Rising angles run counterclockwise. segments must be at least 1, or
// the division has a zero divisor.
std::vector<Vector2> Arc(Vector2 centre, float radius, float fromDegrees, float toDegrees, int segments) {
    std::vector<Vector2> points;
    for (int i = 0; i <= segments; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segments);
        const float a = (fromDegrees + (toDegrees - fromDegrees) * t) * std::numbers::pi_v<float> / 180.0f;
        points.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return points;
}

// The picture is added before the PlayerEquipSlot because the slot's wiring takes it by reference.
// As children of the body, slots follow its squash as well as the pop.
PlayerEquipSlot& Slot(engine::Scene& scene, engine::GameObject& body, const PlayerCharacterWiring& wiring,
                      const char* name, EquipType type, Vector2 at, float scale) {
    engine::GameObject& object = scene.CreateObject(name, &body);
    object.transform().localPosition = at;
    object.transform().localScale = {scale, scale};
    auto& picture = object.AddComponent<engine::SpriteRenderer>();
    picture.sortingOrder = PLAYER_EQUIP_SORTING_ORDER;
    // Nothing is worn until the slot has looked at the profile.
    picture.SetEnabled(false);
    return object.AddComponent<PlayerEquipSlot>(PlayerEquipSlot::Wiring{
        .equipType = type,
        .spriteRenderer = picture,
        .playerPrefSO = wiring.playerPrefSO,
        .equipCollection = wiring.equipCollection,
    });
}

// The parameter names are the strings PlayerController passes to SetBool, SetTrigger and
// ResetTrigger, so a rename has to be made in both places.
void BuildAnimator(engine::AnimationController& animator) {
    using A = engine::AnimationController;
    animator.AddBool("IsAlive", true);
    animator.AddTrigger("OpenMouth");
    animator.AddTrigger("Eat");
    animator.AddTrigger("CloseMouth");
    animator.AddState("Idle", 1.6f, true);
    animator.AddState("Open", 1.0f, true);
    animator.AddState("Chomp", 0.3f);
    animator.AddState("Happy", 1.0f, true);
    animator.AddState("Sick", 1.0f, true);
    animator.SetDefaultState("Idle");

    // Falling sick beats everything; a chomp may restart itself when foods come quickly.
    animator.AddTransition({"", "Sick", {A::IfBool("IsAlive", false)}});
    // The IsAlive condition here and on the next transition keeps a late trigger from pulling the
    // character out of Sick, since an empty source state stands for any state.
    animator.AddTransition(
        {"", "Chomp", {A::IfTrigger("Eat"), A::IfBool("IsAlive", true)}, std::nullopt, true});
    // Coming from any state, this also takes a character still in Happy from the last level
    // straight to Open when GameStart fires.
    animator.AddTransition(
        {"", "Open", {A::IfTrigger("OpenMouth"), A::IfBool("IsAlive", true)}, std::nullopt, true});
    // Serves Init, which restores IsAlive without asking for an open mouth; Revive sets OpenMouth
    // as well.
    animator.AddTransition({"Sick", "Idle", {A::IfBool("IsAlive", true)}});
    // The last food's chomp plays out before the happy face.
    animator.AddTransition({"Chomp", "Happy", {A::IfTrigger("CloseMouth")}, 1.0f});
    // Without a condition, so a finished chomp with no CloseMouth pending returns to the open
    // mouth for the next food.
    animator.AddTransition({"Chomp", "Open", {}, 1.0f});
    animator.AddTransition({"Open", "Happy", {A::IfTrigger("CloseMouth")}});
    // Lets CloseMouth show the happy face on a character whose mouth was never opened.
    animator.AddTransition({"Idle", "Happy", {A::IfTrigger("CloseMouth")}});
}

}  // namespace

PlayerCharacter BuildPlayerCharacter(engine::Scene& scene, const PlayerCharacterWiring& wiring,
                                     engine::GameObject* parent) {
    PlayerCharacter c;
    engine::GameObject& root = scene.CreateObject("Player", parent);
    c.root = &root;

    // The pop of a gulp scales this holder, so it adds to the body's own squash instead of fighting it.
    engine::GameObject& pop = scene.CreateObject("Pop", &root);
    // The holder's origin is the body's centre, so a pop swells around that point. Seen from the
    // root, the feet's centres lie at 0.95 - 1.0 = -0.05, right by the view's bottom edge, where
    // PlayerController::Init puts the root.
    pop.transform().localPosition = {0.0f, BODY_LIFT};
    engine::GameObject& body = scene.CreateObject("Body", &pop);

    auto& footL = Part(scene, body, "FootL", Shape::Ellipse({0.6f, 0.32f}), FEET, {-0.5f, -1.0f}, ORDER_FEET);
    auto& footR = Part(scene, body, "FootR", Shape::Ellipse({0.6f, 0.32f}), FEET, {0.5f, -1.0f}, ORDER_FEET);
    auto& outline =
        Part(scene, body, "Outline", Shape::Circle(BODY_RADIUS + 0.07f), OUTLINE, {}, ORDER_OUTLINE);
    auto& skin = Part(scene, body, "Skin", Shape::Circle(BODY_RADIUS), SKIN, {}, ORDER_SKIN);
    auto& belly = Part(scene, body, "Belly", Shape::Ellipse({1.3f, 0.8f}), BELLY, {0.0f, -0.5f}, ORDER_BELLY);
    // The cheeks are not kept for the face component's recolouring, unlike the five parts above.
    Part(scene, body, "CheekL", Shape::Ellipse({0.34f, 0.2f}), CHEEK, {-0.64f, -0.06f}, ORDER_FACE);
    Part(scene, body, "CheekR", Shape::Ellipse({0.34f, 0.2f}), CHEEK, {0.64f, -0.06f}, ORDER_FACE);

    auto& animator = root.AddComponent<engine::AnimationController>();
    BuildAnimator(animator);
    // The order matters: entry i here pairs with entry i of skinColors and of sickColors below,
    // for example index 2 is the outline in all three. A part added here needs a sick colour at
    // the same index.
    std::vector<engine::SpriteRenderer*> skinParts = {&footL, &footR, &outline, &skin, &belly};
    std::vector<Color> skinColors;
    for (auto* r : skinParts)
        skinColors.push_back(r->color);
    std::array<engine::GameObject*, 2> eyes{};
    std::array<engine::GameObject*, 2> pupils{};
    std::array<engine::SpriteRenderer*, 2> happyEyes{};
    std::array<std::array<engine::SpriteRenderer*, 2>, 2> sickEyes{};

    const char* eyeNames[2] = {"EyeL", "EyeR"};
    for (int i = 0; i < 2; ++i) {
        const Vector2 at{i == 0 ? -0.36f : 0.36f, 0.32f};
        auto& white =
            Part(scene, body, eyeNames[i], Shape::Ellipse({0.36f, 0.44f}), Color::White(), at, ORDER_FACE);
        // The pupil is a child of the eye white and the shine a child of the pupil, so moving a
        // pupil carries its shine along.
        auto& pupil = Part(scene, white.gameObject(), "Pupil", Shape::Circle(0.11f), INK, {0.0f, 0.04f},
                           ORDER_FACE_DETAIL);
        Part(scene, pupil.gameObject(), "Shine", Shape::Circle(0.04f), Color::White(), {0.04f, 0.05f},
             ORDER_SHINE);
        eyes[i] = &white.gameObject();
        pupils[i] = &pupil.gameObject();

        // An arch: its top is at -0.08 + 0.15 = 0.07 and its ends near -0.03, measured from the
        // eye's centre.
        happyEyes[i] = &Part(scene, body, "HappyEye",
                             Shape::Polyline(Arc({0.0f, -0.08f}, 0.15f, 20.0f, 160.0f, 8), 0.07f), INK, at,
                             ORDER_FACE_DETAIL);
        // This stroke and the next cross at the eye's centre to form an X.
        sickEyes[i][0] = &Part(scene, body, "SickEye", Shape::Line({-0.12f, -0.12f}, {0.12f, 0.12f}, 0.07f),
                               SICK_INK, at, ORDER_FACE_DETAIL);
        sickEyes[i][1] = &Part(scene, body, "SickEye", Shape::Line({-0.12f, 0.12f}, {0.12f, -0.12f}, 0.07f),
                               SICK_INK, at, ORDER_FACE_DETAIL);
        // The build starts with the normal eyes, so both alternative sets are hidden.
        happyEyes[i]->SetEnabled(false);
        sickEyes[i][0]->SetEnabled(false);
        sickEyes[i][1]->SetEnabled(false);
    }

    engine::GameObject& mouthShape = scene.CreateObject("MouthShape", &body);
    mouthShape.transform().localPosition = MOUTH_AT;
    auto& open = Part(scene, mouthShape, "Open", Shape::Ellipse(MOUTH_SIZE), MOUTH, {}, ORDER_FACE);
    Part(scene, open.gameObject(), "Tongue", Shape::Ellipse({0.36f, 0.18f}), TONGUE, {0.0f, -0.13f},
         ORDER_FACE_DETAIL);
    Part(scene, open.gameObject(), "ToothL", Shape::RoundedRectangle({0.12f, 0.1f}, 0.03f), Color::White(),
         {-0.1f, 0.19f}, ORDER_FACE_DETAIL);
    Part(scene, open.gameObject(), "ToothR", Shape::RoundedRectangle({0.12f, 0.1f}, 0.03f), Color::White(),
         {0.1f, 0.19f}, ORDER_FACE_DETAIL);
    // Deactivates the whole object, because tongue and teeth are its children and must vanish with
    // it. The sick mouth is a single picture, so disabling its renderer is enough.
    open.gameObject().SetActive(false);
    // The arc passes through the bottom of its circle: the middle lies at 0.12 - 0.27 = -0.15 and
    // the ends near -0.03, which curves the mouth upwards at the corners.
    auto& smile =
        Part(scene, mouthShape, "Smile",
             Shape::Polyline(Arc({0.0f, 0.12f}, 0.27f, 215.0f, 325.0f, 10), 0.07f), INK, {}, ORDER_FACE);
    // Thirteen points from x = -0.26 to 0.26. The sine's argument runs from -6.76 to 6.76, a
    // little over two full waves, with a height of 0.045 either way.
    std::vector<Vector2> wave;
    for (int i = 0; i <= 12; ++i) {
        const float x = -0.26f + 0.52f * static_cast<float>(i) / 12.0f;
        wave.push_back({x, 0.045f * std::sin(x * 26.0f)});
    }
    auto& sickMouth = Part(scene, mouthShape, "Sick", Shape::Polyline(wave, 0.07f), SICK_INK, {}, ORDER_FACE);
    sickMouth.SetEnabled(false);
    // Takes over skinParts and skinColors by move; neither may be used after this.
    auto& face = root.AddComponent<PlayerFace>(PlayerFace::Wiring{
        .animator = animator,
        .skin = std::move(skinParts),
        .skinColors = std::move(skinColors),
        .sickColors = {SICK_FEET, SICK_FEET, SICK_OUTLINE, SICK_SKIN, SICK_BELLY},
        .body = body,
        .eyes = eyes,
        .pupils = pupils,
        .happyEyes = happyEyes,
        .sickEyes = sickEyes,
        .mouthOpen = open.gameObject(),
        .mouthSmile = smile,
        .mouthSick = sickMouth,
    });

    c.eyewearSlot = &Slot(scene, body, wiring, "Eyewear", EquipType::Eyewear, {0.0f, 0.3f}, 0.8f);
    c.headwearSlot =
        &Slot(scene, body, wiring, "Headwear", EquipType::Headwear, {0.0f, BODY_RADIUS + 0.12f}, 0.85f);
    c.neckwearSlot = &Slot(scene, body, wiring, "Neckwear", EquipType::Neckwear, {0.0f, -0.78f}, 0.55f);

    // The outline serves as the body picture because it is the widest part: 2 × (1.05 + 0.07) =
    // 2.24 units, from which the controller works out how far it may move. Its body is the Pop
    // holder, not the Body object.
    c.controller = &root.AddComponent<PlayerController>(
        wiring.controller, PlayerController::Parts{
                               .animator = animator,
                               .bodySpriteRenderer = outline,
                               .body = &pop,
                               .playerEquipSlots = {c.eyewearSlot, c.headwearSlot, c.neckwearSlot},
                           });
    // The mouth's collider stays out of the body's squash, which would rebuild it every frame.
    engine::GameObject& mouth = scene.CreateObject("Mouth", &root);
    // Repeats the drawn mouth's place in the root's coordinates, 0.95 - 0.18 = 0.77 high, because
    // this object does not hang under Pop and Body.
    mouth.transform().localPosition = {MOUTH_AT.x, BODY_LIFT + MOUTH_AT.y};
    mouth.AddComponent<engine::Rigidbody2D>(engine::BodyType::Kinematic);
    // An ellipse of half sizes 0.31 and 0.25, approximated with as many corners as the physics
    // allows. The loop stops before the full turn, since a point at 360 degrees would repeat the
    // first.
    std::vector<Vector2> rim;
    for (int i = 0; i < engine::MAX_POLYGON_VERTICES; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) /
                        static_cast<float>(engine::MAX_POLYGON_VERTICES);
        rim.push_back({0.5f * MOUTH_SIZE.x * std::cos(a), 0.5f * MOUTH_SIZE.y * std::sin(a)});
    }
    auto& catcher = mouth.AddComponent<engine::PolygonCollider2D>(rim);
    catcher.SetLayers(collision_layers::MOUTH, collision_layers::FOOD);
    c.mouth = &mouth.AddComponent<PlayerMouth>(PlayerMouth::Wiring{.playerController = *c.controller});
    // Set afterwards because PlayerMouth needs the controller to exist first. While it is null,
    // Eat despawns foods instead of letting them be gulped.
    c.controller->mouth = &mouth.transform();

    c.animator = &animator;
    c.face = &face;
    // The outline's renderer, not the object named Body.
    c.body = &outline;
    return c;
}

}  // namespace game
