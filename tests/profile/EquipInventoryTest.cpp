/*
 * Checks that the two views of a player's equipment stay in step: the stored array of items with
 * their worn flags, and the slots that name the one item worn per type. Tests load an array
 * through its JSON form, as a restart would, then add, wear or take off items and compare both
 * views. The ids in use are 101 and 102 for eyewear, 201 and 202 for headwear, and 301 for
 * neckwear. An item must be owned before it can be worn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/profile/records/RecordJson.h"
#include "tests/profile/ProfileFixture.h"
#include "tests/support/LogCapture.h"

using namespace game;
using engine::LogLevel;
using Equips = std::vector<UserEquipModel>;

namespace {

// Loads a profile whose only content is this equipment, as a restart would.
class Inventory : public profiletest::ProfileFixture {
  protected:
    // Goes through the stored text and does not set the model directly, so that loading fills the
    // slots and repairs the array.
    void LoadEquips(const Equips& equips) {
        UserModel user;
        user.gold = 10;
        user.user_equips = equips;
        LoadWithStored("user", ToJson(user));
    }
    const Equips& Array() const { return prefs->userModel().user_equips; }
    // Gives the slots in the order eyewear, headwear, neckwear, with -1 for an empty one, so {-1,
    // 201, 301} means no eyewear.
    std::vector<std::int64_t> Slots() const {
        return {prefs->GetEquipAtSlot(EquipType::Eyewear), prefs->GetEquipAtSlot(EquipType::Headwear),
                prefs->GetEquipAtSlot(EquipType::Neckwear)};
    }
};

using Ids = std::vector<std::int64_t>;

}  // namespace

TEST_F(Inventory, AProfileWithoutEquipsOwnsNothing) {
    // The profile has no user_equips key at all, which must read the same as an empty list.
    LoadWithStored("user", R"({"gold":3})");
    EXPECT_EQ(prefs->UserEquipCount(), 0);
    EXPECT_EQ(Slots(), (Ids{-1, -1, -1}));
    EXPECT_FALSE(prefs->HasEquip(101));
    EXPECT_FALSE(prefs->IsEquippedEquip(101));
}

TEST_F(Inventory, AStoredWornItemIsInItsSlotAfterLoading) {
    // Each entry is an id and its worn flag. 101 is owned but not worn, so it counts as an item
    // and leaves its slot at -1.
    LoadEquips({{101, false}, {201, true}, {301, true}});
    EXPECT_EQ(prefs->UserEquipCount(), 3);
    EXPECT_EQ(Slots(), (Ids{-1, 201, 301}));
    EXPECT_TRUE(prefs->IsEquippedEquip(201));
    EXPECT_TRUE(prefs->HasEquip(101));
    EXPECT_FALSE(prefs->IsEquippedEquip(101));
}

TEST_F(Inventory, AddingPutsTheNewItemLastAndUnwornOnce) {
    LoadEquips({{201, true}, {101, false}});
    prefs->AddEquip(301);
    EXPECT_EQ(Array(), (Equips{{201, true}, {101, false}, {301, false}}));
    // Adding an owned item again changes nothing: no second 301 appears, and 201 keeps both its
    // place and its worn flag.
    prefs->AddEquip(301);
    prefs->AddEquip(201);
    EXPECT_EQ(Array(), (Equips{{201, true}, {101, false}, {301, false}}));
    EXPECT_EQ(prefs->UserEquipCount(), 3);
    EXPECT_TRUE(prefs->HasEquip(301));
    EXPECT_EQ(Slots(), (Ids{-1, 201, -1}));

    testsupport::LogCapture log;
    // An id the catalogue does not know is refused with an error, and neither the count nor the
    // array grows.
    prefs->AddEquip(999);
    EXPECT_EQ(log.Count(LogLevel::Error, "Unknown equip: 999"), 1) << log.Dump();
    EXPECT_EQ(prefs->UserEquipCount(), 3);
    EXPECT_EQ(Array().size(), 3u);
}

TEST_F(Inventory, TappingWornItemsSwapsWithinASlotAndLeavesOtherSlotsAlone) {
    LoadEquips({{101, true}, {102, false}, {201, true}});

    prefs->ToggleWear(102);  // the other eyewear replaces the worn one
    EXPECT_EQ(Slots(), (Ids{102, 201, -1}));
    // The flags change in place: 101 loses its flag, 102 gains it, and the order of the array
    // stays as loaded.
    EXPECT_EQ(Array(), (Equips{{101, false}, {102, true}, {201, true}}));

    prefs->ToggleWear(102);  // the worn item comes off
    EXPECT_EQ(Slots(), (Ids{-1, 201, -1}));
    EXPECT_FALSE(prefs->IsEquippedEquip(102));

    prefs->ToggleWear(101);  // into an empty slot
    EXPECT_EQ(Slots(), (Ids{101, 201, -1}));
    EXPECT_EQ(Array(), (Equips{{101, true}, {102, false}, {201, true}}));

    // The saved profile carries the flags as they now are.
    prefs->SaveUserInPlayerPref();
    // Reads the text back from the store, independently of the object that wrote it.
    const auto stored = ParseRecord<UserModel>(store->GetString("user"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->user_equips, (Equips{{101, true}, {102, false}, {201, true}}));
    // The slots themselves are not compared in the stored record. After the restart they are
    // worked out again from the worn flags.
    Restart();
    prefs->ResetState();
    EXPECT_EQ(Slots(), (Ids{101, 201, -1}));
}

TEST_F(Inventory, EquipOfAnItemNotOwnedChangesNothing) {
    LoadEquips({{101, true}, {102, false}});
    testsupport::LogCapture log;
    prefs->Equip(201, true);  // in the catalogue, not owned
    prefs->Equip(999, true);  // not even in the catalogue
    // Toggling an item that is not owned ends in the same error as wearing it, and no slot
    // changes.
    prefs->ToggleWear(202);
    EXPECT_EQ(log.Count(LogLevel::Error, "No equip: 201"), 1) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error, "No equip: 999"), 1) << log.Dump();
    EXPECT_EQ(log.Count(LogLevel::Error, "No equip: 202"), 1) << log.Dump();
    EXPECT_EQ(Slots(), (Ids{101, -1, -1}));
    EXPECT_EQ(Array(), (Equips{{101, true}, {102, false}}));

    // Taking off an item that is not worn leaves the worn one in its slot.
    prefs->Equip(102, false);
    EXPECT_EQ(Slots(), (Ids{101, -1, -1}));
    // Wearing into an occupied slot takes the other item off, so the array never shows two.
    prefs->Equip(102, true);
    EXPECT_EQ(Slots(), (Ids{102, -1, -1}));
    EXPECT_EQ(Array(), (Equips{{101, false}, {102, true}}));
}

// A repeated item is merged into its first place and is worn if a copy was. When two worn items
// share a slot, the first in the array keeps it: 201 stays on, 202 comes off, and 101 in another
// slot is untouched. Unknown items keep their flags but fill no slot.
TEST_F(Inventory, BrokenProfilesAreRepairedWithoutLosingWhatThePlayerOwns) {
    struct Case {
        const char* name;
        Equips stored;
        Equips repaired;
        Ids slots;
        // Counts the items the catalogue knows, so the last case has three entries and a count of
        // 1.
        int count;
    } cases[] = {
        {"an item listed twice, worn in the second copy",
         {{101, false}, {201, false}, {101, true}},
         {{101, true}, {201, false}},
         {101, -1, -1},
         2},
        {"two worn items in one slot",
         {{201, true}, {101, true}, {202, true}},
         {{201, true}, {101, true}, {202, false}},
         {101, 201, -1},
         3},
        {"items the catalogue does not know",
         {{555, true}, {101, false}, {556, false}},
         {{555, true}, {101, false}, {556, false}},
         {-1, -1, -1},
         1},
    };
    // The checks after the loop go on from the profile loaded last, so the case with unknown items
    // has to stay at the end.
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        LoadEquips(c.stored);
        EXPECT_EQ(Array(), c.repaired) << c.name;
        EXPECT_EQ(Slots(), c.slots) << c.name;
        EXPECT_EQ(prefs->UserEquipCount(), c.count) << c.name;
        // One warning per load, even in the last case, where the array itself comes out unchanged.
        EXPECT_EQ(log.Count(LogLevel::Warning, "equipment was repaired"), 1) << c.name << "\n" << log.Dump();
    }

    // Unknown entries survive adding an item and a save, so the server gets them back as they were.
    prefs->AddEquip(301);
    EXPECT_EQ(Array(), (Equips{{555, true}, {101, false}, {556, false}, {301, false}}));
    // Still in the array, yet not owned as far as the game is concerned.
    EXPECT_FALSE(prefs->HasEquip(555));
    prefs->SaveUserInPlayerPref();
    EXPECT_EQ(ParseRecord<UserModel>(store->GetString("user"))->user_equips, Array());

    testsupport::LogCapture log;
    // The counterpart to the cases above: nothing repeated, no shared slot and no unknown id, so
    // no warning.
    LoadEquips({{101, true}, {201, false}});
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << "a sound profile is not reported";
}
