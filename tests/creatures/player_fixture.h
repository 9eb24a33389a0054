// A real Player standing on the character fixture's level, and a way to find
// items of a kind in the item table.
#pragma once

#include <functional>
#include <memory>

#include "ability/spell_profile.h"
#include "character_fixture.h"
#include "creatures/player.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "items/item_kinds.h"

namespace vorrak::testing {

// A Player whose trait levels and protected values a test may set.
struct TestPlayer : vorrak::Creatures::Player {
    using Player::Player;
    void setTrait(TraitID::Enum trait, uint8_t value = 1) { traitLevels[trait] = value; }
    using Player::ambushCounter;
    using Player::baseAttributes;
    using Player::food;
    using Player::mana;
    using Player::spellLevels;
    using Player::water;
    using Player::lore;
    using Player::pendingPerkChoices;
    using Player::learnedPerks;
    using Player::energy;
    using Player::missStreak;
};

class PlayerTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        initializeItems();
        vorrak::ability::SpellProfile::initializeSpells();
        player = std::make_shared<TestPlayer>(2);
        player->setPosition({5, 5}, 1);
        player->getQuestLog().setName("Alda");
        running.characters = {player};
    }

    // A new item of the first kind in the table that the predicate accepts.
    static std::shared_ptr<Item> firstItem(std::function<bool(Item const&)> const& accept) {
        for (ItemID id = 1; id < NUMBER_OF_ITEM_KINDS; ++id) {
            auto item = std::make_shared<Item>(id);
            if (accept(*item)) return item;
        }
        ADD_FAILURE() << "no such item in the table";
        return std::make_shared<Item>(ItemID(ItemKind::CANDLE));
    }
    static std::shared_ptr<Item> meleeWeapon(int kind) {
        return firstItem([kind](Item const& item) {
            return item.getType() == ItemType::MELEE_WEAPON && item.getProperty(ItemProperty::WEAPON_CLASS) == kind &&
                   !item.hasProperty(ItemProperty::TWO_HANDED);
        });
    }
    void equip(std::shared_ptr<Item> const& item) { player->getInventory().getEquipmentSlot(item->getType()) = item; }

    std::shared_ptr<TestPlayer> player;
};

}  // namespace vorrak::testing
