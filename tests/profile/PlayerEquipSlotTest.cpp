/*
 * Checks that an equipment slot in the scene shows the picture of the item worn there and hides
 * its renderer when there is none. The slot asks the preferences for the worn id when UpdateEquip
 * is called, so each step changes the profile first and then updates.
 */
#include <gtest/gtest.h>

#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "game/profile/PlayerEquipSlot.h"
#include "tests/profile/ProfileFixture.h"

namespace {

class EquipSlotTest : public profiletest::ProfileFixture {};

}  // namespace

TEST_F(EquipSlotTest, AnEmptySlotHidesItsSpriteAndAWornItemShowsItsPicture) {
    // Pictures are only compared by address here.
    auto* glasses = reinterpret_cast<engine::Sprite*>(0x1010);
    auto* otherGlasses = reinterpret_cast<engine::Sprite*>(0x1020);
    // The first two catalogue entries must be 101 and 102, or the pictures expected below would
    // not match.
    equips.Array()[0].image = glasses;
    equips.Array()[1].image = otherGlasses;

    engine::Scene scene;
    engine::GameObject& slotObject = scene.CreateObject("eyewear");
    auto& renderer = slotObject.AddComponent<engine::SpriteRenderer>();
    auto& slot = slotObject.AddComponent<game::PlayerEquipSlot>(game::PlayerEquipSlot::Wiring{
        .equipType = game::EquipType::Eyewear,
        .spriteRenderer = renderer,
        .playerPrefSO = prefs.get(),
        .equipCollection = &equips,
    });
    scene.Start();

    prefs->ResetState();
    slot.UpdateEquip();
    EXPECT_FALSE(renderer.enabled());

    // Both have to be owned first, since wearing an item that is not owned is refused.
    prefs->AddEquip(101);
    prefs->AddEquip(102);
    prefs->ToggleWear(101);
    slot.UpdateEquip();
    EXPECT_TRUE(renderer.enabled());
    EXPECT_EQ(renderer.sprite, glasses);

    prefs->ToggleWear(102);  // swaps within the slot
    slot.UpdateEquip();
    EXPECT_EQ(renderer.sprite, otherGlasses);

    prefs->ToggleWear(102);  // taking it off empties the slot
    slot.UpdateEquip();
    EXPECT_FALSE(renderer.enabled());
}
