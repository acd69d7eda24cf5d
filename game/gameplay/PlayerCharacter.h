#pragma once

#include "engine/Color.h"
#include "game/gameplay/PlayerController.h"

namespace engine {
class AnimationController;
class GameObject;
class Scene;
class SpriteRenderer;
}  // namespace engine

namespace game {

class EquipCollection;
class PlayerEquipSlot;
class PlayerPrefSO;
class PlayerFace;
class PlayerMouth;

/// The character's colours, shared by the round and every screen that shows it.
namespace character_colors {
inline const engine::Color SKIN = engine::Color::FromBytes(255, 193, 59);
inline const engine::Color OUTLINE = engine::Color::FromBytes(204, 124, 32);
inline const engine::Color BELLY = engine::Color::FromBytes(255, 226, 150);
inline const engine::Color FEET = engine::Color::FromBytes(232, 142, 42);
inline const engine::Color CHEEK = engine::Color::FromBytes(255, 128, 120, 140);
inline const engine::Color INK = engine::Color::FromBytes(52, 36, 44);
inline const engine::Color MOUTH = engine::Color::FromBytes(122, 28, 48);
inline const engine::Color TONGUE = engine::Color::FromBytes(242, 108, 122);
// Sick: green all over, the face drawn in a darker green.
inline const engine::Color SICK_INK = engine::Color::FromBytes(58, 84, 40);
inline const engine::Color SICK_SKIN = engine::Color::FromBytes(163, 208, 98);
inline const engine::Color SICK_OUTLINE = engine::Color::FromBytes(104, 146, 58);
inline const engine::Color SICK_BELLY = engine::Color::FromBytes(206, 232, 158);
inline const engine::Color SICK_FEET = engine::Color::FromBytes(124, 166, 70);
}  // namespace character_colors

/// Sorting order for the pictures of worn items: over the face.
inline constexpr int PLAYER_EQUIP_SORTING_ORDER = 16;

/// The parts of a built character the scene assembly wires further.
struct PlayerCharacter {
    engine::GameObject* root = nullptr;
    PlayerController* controller = nullptr;
    engine::AnimationController* animator = nullptr;
    PlayerFace* face = nullptr;
    PlayerMouth* mouth = nullptr;
    engine::SpriteRenderer* body = nullptr;
    /// The worn-item pictures at the eyes, on the head and at the neck, also in the controller's
    /// playerEquipSlots; the assembly gives them the profile and the equipment catalogue.
    PlayerEquipSlot* eyewearSlot = nullptr;
    PlayerEquipSlot* headwearSlot = nullptr;
    PlayerEquipSlot* neckwearSlot = nullptr;
};

/// What the character works with from outside: the controller's shared assets, channels, camera and
/// effects, and the profile its worn items come from.
struct PlayerCharacterWiring {
    PlayerControllerWiring controller;
    /// Optional, both or neither: a character without a profile wears nothing.
    PlayerPrefSO* playerPrefSO = nullptr;
    const EquipCollection* equipCollection = nullptr;
};

/// Builds the character from shapes: a round body with belly, cheeks and feet, two eyes with pupils, a mouth
/// that opens, chomps and closes, a happy face and a sick one, and the three item slots. The controller,
/// mouth and animator are wired to each other, and to `wiring`.
///
/// Animator: bool "IsAlive" (default true), triggers "OpenMouth", "Eat", "CloseMouth"; states "Idle"
/// (default), "Open", "Chomp", "Happy", "Sick".
PlayerCharacter BuildPlayerCharacter(engine::Scene& scene, const PlayerCharacterWiring& wiring,
                                     engine::GameObject* parent = nullptr);

}  // namespace game
