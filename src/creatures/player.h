// The hero of one hot-seat player. On top of the playable character it keeps
// what belongs to the person playing rather than to a body: gold, food and
// water, unspent attribute points, lore and perks, the chosen combat stance,
// the standing with merchants, the levels visited, the run record and the
// inventory with the quick bar.
//   player.cpp              record, appearance, gold, food and water, items, stance
//   player_progression.cpp  level-ups, lore, perks, attribute maxima, God of Magic
//   player_turn.cpp         the hero's turn, equipment wear, picking up
//
// Record (little-endian), written before the PlayableCharacter record: player
// number u8, portrait u8, female u8, gold i32, food i16, water i16, unspent
// attribute points u8, Goddess of Healing bonuses u8, God of Magic bonuses u8,
// God of War bonuses this level u8, stance u8, ambush counter i16, merchant
// standing i16, visited level count u16 and the ids (u32 each, any order), the
// inventory, lore u16, pending perk choices u8, 31 perk flags u8, the run record.
//
// Runs on the game thread under the frame lock (engine/frame_lock.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ability/combat_stance.h"
#include "creatures/playable_character.h"
#include "creatures/perk_id.h"
#include "game/quest_log.h"
#include "gui/quickbar_data.h"
#include "items/inventory.h"
#include "items/item_hero.h"

namespace vorrak::Creatures {

class Player : public PlayableCharacter, public vorrak::items::ItemHero {
public:
    static constexpr unsigned BACKPACK_SLOTS = 44;
    static constexpr int16_t MAX_FOOD = 200;
    static constexpr int16_t MAX_WATER = 200;
    static constexpr int16_t AMBUSH_COUNTER_START = -30;

    explicit Player(int playerNumber);
    ~Player() override;

    // --- Record ---
    void serialize(vorrak::serialization::FileOutputStream& stream) const override;
    void deserialize(FileInputStream& stream) override;

    // --- Creature slots ---
    std::pair<int, int> getMeleeDamage(std::string* breakdown) const override;
    std::pair<int, int> getRangedDamage(std::string* breakdown) const override;
    int16_t getAttribute(AttributeID::Enum attribute, std::string* breakdown = nullptr) const override;
    int16_t getAttributeWithoutMissStreak(AttributeID::Enum attribute) const override;
    int16_t getBaseAttribute(AttributeID::Enum attribute) const override;
    bool isCreatureType(CreatureType::Enum type) const override { return type == CreatureType::HUMANOID; }
    std::string const& getName() const override { return questLog.getName(); }
    bool hasPerk(PerkID::Enum perk) const override;
    // The stored stance while the equipped weapon suits it, else none.
    CombatStance::Enum getCombatStance() const override;
    uint8_t getLevel() const override;
    void takeTurn() override;
    bool pickUpItem(std::shared_ptr<Item> item, bool announce) override;
    std::shared_ptr<Item> getEquippedItem(ItemType::Enum type) const override;

    // --- What the creature rules ask of a hero ---
    void damageRandomEquipment(int amount) override { damageRandomEquipmentItem(amount); }
    std::pair<int, std::shared_ptr<Item>> damageRandomEquipmentItem(int amount) override;
    int damageEquipment(ItemType::Enum slot, int amount) override;
    bool wieldsWeaponSpecial(uint8_t special) const override;
    bool isFightingUnarmed() const override;
    void changeFood(int delta) override;
    void countQuestEvent(uint8_t counter) override { questLog.addToCounter(counter, 1); }
    bool takePhylactery() override;
    void addGold(int amount) override { addGold(amount, true); }
    void recordMonsterDefeated() override { questLog.addToCounter(QuestLog::MONSTERS_DEFEATED, 1); }
    bool takeGodOfWarBonus() override;
    bool isFemale() const override { return female; }
    void setEndReason(std::string const& reason) override { questLog.setEndReason(reason); }
    std::vector<std::shared_ptr<Item>> getEquippedItems() const override;

    // --- What using and trading items ask of a hero ---
    PlayableCharacter& character() override { return *this; }
    void prepareSpell(vorrak::ability::SpellID::Enum spell, std::shared_ptr<Item> source) override {
        PlayableCharacter::prepareSpell(spell, std::move(source));
    }

    // --- Appearance ---
    void setFemale(bool value);
    void setPortrait(uint8_t value);
    uint8_t getPortrait() const { return portrait; }
    uint8_t getPlayerNumber() const { return playerNumber; }
    // "characters-male/{female|male}{portrait}.png"
    std::string getSpritePath() const;
    QuestLog& getQuestLog() { return questLog; }
    QuestLog const& getQuestLog() const { return questLog; }
    Inventory& getInventory() override { return inventory; }
    Inventory const& getInventory() const { return inventory; }
    QuickBarData* getQuickBar() override { return &quickBar; }
    QuickBarData const& getQuickBarData() const { return quickBar; }

    // --- Gold, attribute points, merchants ---
    int32_t getGold() const override { return gold; }
    void addGold(int amount, bool countAsFound) override;
    void removeGold(int amount) override;
    void spendAttributePoints(int n) { unspentAttributePoints = uint8_t(unspentAttributePoints - n); }
    // Whether one unspent point would raise the attribute now: a point is left,
    // the attribute is one the hero's rules let change, and its base is below
    // its maximum. Every "+" that offers a point asks this.
    bool canRaiseAttribute(AttributeID::Enum id) const;
    // Spends one unspent point on the attribute, raising its base by one, when
    // canRaiseAttribute allows it; otherwise nothing is spent and the answer is
    // false. A point is never spent without raising.
    bool raiseAttribute(AttributeID::Enum id);
    uint8_t getUnspentAttributePoints() const { return unspentAttributePoints; }
    int16_t getMerchantStanding() const override { return merchantStanding; }
    void changeMerchantStanding(int delta) override;
    uint8_t getGoddessOfHealingBonuses() const { return goddessOfHealingBonuses; }
    void receiveGoddessOfHealingBonus() { goddessOfHealingBonuses = uint8_t(goddessOfHealingBonuses + 1); }
    uint8_t getGodOfMagicBonuses() const { return godOfMagicBonuses; }
    int16_t getAmbushCounter() const { return ambushCounter; }

    // --- Food and water ---
    int16_t getFood() const { return food; }
    int16_t getWater() const { return water; }
    void changeWater(int delta) override;

    // --- Traits, levels, stance ---
    // Sets the trait's level to 1 and applies its start effect.
    void addTrait(TraitID::Enum trait);
    bool hasVisitedLevel(uint32_t levelId) const { return visitedLevels.count(levelId) != 0; }
    void addVisitedLevel(uint32_t levelId) { visitedLevels.insert(levelId); }
    std::unordered_set<uint32_t> const& getVisitedLevels() const { return visitedLevels; }
    // On the first arrival at a new level: once-per-level spells, pickpockets,
    // God of War bonuses start afresh.
    void resetLevelLimits();
    void setCombatStance(CombatStance::Enum const& stance) { combatStance = stance; }
    CombatStance::Enum getStoredCombatStance() const { return combatStance; }

    // --- Items ---
    void removeOneItem(std::shared_ptr<Item> item);
    std::shared_ptr<Item> findItemById(ItemID id) const;
    std::vector<std::shared_ptr<Item>> findItems(std::function<bool(Item const&)> const& predicate) const;
    int getCarriedWeight() const;
    // The mastery trait level for a melee weapon kind (property 13).
    uint8_t getWeaponMastery(int weaponKind) const;

    // --- Progression (player_progression.cpp) ---
    void gainLevel();
    void gainLore(int amount);
    int getLoreForNextPerk() const;
    uint16_t getLore() const { return lore; }
    uint8_t getPendingPerkChoices() const { return pendingPerkChoices; }
    int getLearnedPerkCount() const;
    bool canLearnPerk(PerkID::Enum perk) const { return perk < PerkID::COUNT && learnedPerks[perk] == 0; }
    bool learnPerk(PerkID::Enum perk, bool usePendingChoice) override;
    // Uses up one pending perk choice without learning a perk (the attribute
    // point offered once every perk is known); false when none is pending.
    bool usePendingPerkChoice();
    void learnRandomPerk();
    int getAttributeMaximum(AttributeID::Enum id) const;
    void receiveGodOfMagicBonus();

protected:
    void serializeQuickBar(vorrak::serialization::FileOutputStream& stream) const override;
    void deserializeQuickBar(FileInputStream& stream) override;

    bool female = false;
    uint8_t portrait = 0;
    uint8_t playerNumber;
    int32_t gold = 0;
    int16_t food = MAX_FOOD;
    int16_t water = MAX_WATER;
    uint8_t unspentAttributePoints = 0;
    uint8_t goddessOfHealingBonuses = 0;
    uint8_t godOfMagicBonuses = 0;
    uint8_t godOfWarBonusesThisLevel = 0;
    CombatStance::Enum combatStance = CombatStance::NONE;
    int16_t ambushCounter = AMBUSH_COUNTER_START;
    int16_t merchantStanding = 0;
    std::unordered_set<uint32_t> visitedLevels;
    std::array<uint8_t, PerkID::COUNT> learnedPerks{};
    uint8_t pendingPerkChoices = 0;
    uint16_t lore = 0;
    QuestLog questLog;
    Inventory inventory{BACKPACK_SLOTS};
    QuickBarData quickBar;

private:
    void loadSprite();
    // Hunger and thirst of one turn (player_turn.cpp).
    void hungerAndThirst();
    void wearAndConjuredItems();
};

// Starvation or thirst damage at a food or water value: 2 to the power of
// |value + 50| / 50, the exponent capped so the damage stays a number.
int starvationDamage(int value);

}  // namespace vorrak::Creatures
