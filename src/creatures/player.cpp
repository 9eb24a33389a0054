// Players: the record, appearance, gold, food and water, items and the stance.
#include "creatures/player.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "creatures/creature_rules.h"
#include "creatures/damage_ranges.h"
#include "creatures/running_game_seam.h"
#include "engine/frame_lock.h"
#include "engine/sound_ids.h"
#include "game/hint_id.h"
#include "game/presentation.h"
#include "items/item.h"
#include "items/item_ids.h"

namespace vorrak::Creatures {

using ability::SpellID;

namespace {

// The phylactery that saves a hero from death once.
constexpr int GOD_OF_WAR_BONUSES_PER_LEVEL = 5;

// What the hero's attribute additions read of the Player.
class PlayerFacts final : public HeroFacts {
public:
    // Only a reference is kept, so an instance must not outlive its Player. The attribute getters
    // below build one as a temporary for each call, and it therefore reads the hero's current
    // state rather than a copy.
    explicit PlayerFacts(Player const& player) : player(player) {}
    int carriedWeight() const override { return player.getCarriedWeight(); }
    int goddessOfHealingBonuses() const override { return player.getGoddessOfHealingBonuses(); }
    int godOfMagicBonuses() const override { return player.getGodOfMagicBonuses(); }
    int attributeMaximum(AttributeID::Enum id) const override { return player.getAttributeMaximum(id); }
    std::vector<std::shared_ptr<Item>> equipmentInSlotOrder() const override { return player.getEquippedItems(); }

private:
    Player const& player;
};

// Without a running game the hint is dropped silently, so food and water can change on a hero who
// is not in play.
void playerTriggerHintAbout(uint8_t hint, Creature const& hero) {
    if (auto* game = RunningGameSeam::getCurrent()) game->triggerHintAbout(hint, hero);
}

int weaponKind(Item const& weapon) { return weapon.getProperty(ItemProperty::WEAPON_CLASS); }

}  // namespace

// Current energy and mana are set to the same numbers as their base maxima, 35 and 6, and hit
// points to the base maximum of 20, so a new hero starts full. If a starting maximum changes, its
// current value has to change with it.
Player::Player(int number) : PlayableCharacter(GameObject::PLAYER), playerNumber(uint8_t(number)) {
    hitPoints = 20;
    for (auto id : {AttributeID::ATTACK, AttributeID::STRENGTH, AttributeID::DEXTERITY, AttributeID::PERCEPTION,
                    AttributeID::LUCK, AttributeID::SPELL_POWER}) {
        baseAttributes[id] = 5;
    }
    baseAttributes[AttributeID::MAX_HEALTH] = 20;
    baseAttributes[AttributeID::MAX_ENERGY] = 35;
    baseAttributes[AttributeID::MAX_MANA] = 6;
    energy = 35;
    mana = 6;
    quickBar.getSlot(QuickBarData::EXAMINE_TILE_SLOT).setSpell(SpellID::EXAMINE_TILE);
    // The field is already false here. The call is made for its side effect of loading the sprite
    // for portrait 0.
    setFemale(false);
    // An item taken off, broken or run out takes its raise of a maximum with it.
    inventory.setEquipmentObserver([this] { fitToMaxima(); });
}

// Equipment goes first (last slot first), then the backpack; the run record,
// the visited set and the playable character follow as members and base.
Player::~Player() {
    auto& slots = inventory.getEquipmentSlots();
    for (auto it = slots.rbegin(); it != slots.rend(); ++it) it->reset();
    for (auto& slot : inventory.getBackpack()) slot.reset();
}

// --- Record ---

void Player::serialize(vorrak::serialization::FileOutputStream& stream) const {
    // The order and widths here must match deserialize step for step, because the fields carry no
    // tags. The base record comes last on both sides.
    stream.writeU8(playerNumber);
    stream.writeU8(portrait);
    stream.writeU8(female ? 1 : 0);
    stream.writeU32(uint32_t(gold));
    stream.writeI16(food);
    stream.writeI16(water);
    stream.writeU8(unspentAttributePoints);
    stream.writeU8(goddessOfHealingBonuses);
    stream.writeU8(godOfMagicBonuses);
    stream.writeU8(godOfWarBonusesThisLevel);
    stream.writeU8(combatStance);
    stream.writeI16(ambushCounter);
    stream.writeI16(merchantStanding);
    // The count goes ahead of the ids because the reader uses it to know how many to take.
    stream.writeU16(uint16_t(visitedLevels.size()));
    // Sorted, so that one state always gives the same bytes.
    std::vector<uint32_t> visited(visitedLevels.begin(), visitedLevels.end());
    std::sort(visited.begin(), visited.end());
    for (uint32_t id : visited) stream.writeU32(id);
    inventory.serialize(stream);
    stream.writeU16(lore);
    stream.writeU8(pendingPerkChoices);
    // Writes one byte per perk, PerkID::COUNT in total, so adding or removing a perk changes the
    // length of the record.
    stream.writeBytes(learnedPerks.data(), learnedPerks.size());
    questLog.serialize(stream);
    PlayableCharacter::serialize(stream);
}

void Player::deserialize(FileInputStream& stream) {
    playerNumber = stream.readU8();
    portrait = stream.readU8();
    // Held in a local until the end, because setFemale also loads the sprite, whose path needs the
    // portrait as well.
    bool const isFemaleHero = stream.readU8() != 0;
    gold = int32_t(stream.readU32());
    food = stream.readI16();
    water = stream.readI16();
    unspentAttributePoints = stream.readU8();
    goddessOfHealingBonuses = stream.readU8();
    godOfMagicBonuses = stream.readU8();
    godOfWarBonusesThisLevel = stream.readU8();
    uint8_t const stance = stream.readU8();
    // The raw byte is checked before the cast, so a number outside the enum is reported as corrupt
    // instead of being taken for a stance.
    if (stance >= CombatStance::COUNT) stream.corrupt("combat stance " + std::to_string(stance));
    combatStance = CombatStance::Enum(stance);
    ambushCounter = stream.readI16();
    merchantStanding = stream.readI16();
    uint16_t const visited = stream.readU16();
    // Each id takes 4 bytes, so a count of 300 needs 1200 bytes to be left. The test stands before
    // the reserve so that a damaged count is reported before memory is set aside for it. If the
    // stream cannot tell how much is left, the test is skipped and the check for reading past the
    // end has to catch a short record.
    if (auto left = stream.bytesLeft(); left && *left < uint64_t(visited) * 4) {
        stream.corrupt("visited levels: " + std::to_string(visited) + " ids in " + std::to_string(*left) + " bytes");
    }
    visitedLevels.clear();
    visitedLevels.reserve(visited);
    for (size_t i = 0; i < visited; ++i) visitedLevels.insert(stream.readU32());
    inventory.deserialize(stream);
    lore = stream.readU16();
    pendingPerkChoices = stream.readU8();
    stream.readBytes(learnedPerks.data(), learnedPerks.size());
    for (size_t perk = 0; perk < learnedPerks.size(); ++perk) {
        // A flag is either 0 or 1. Any larger byte is reported with the name of its perk.
        if (learnedPerks[perk] > 1) {
            stream.corrupt(fmt::format("perk {} flag {}", perkNames[PerkID::Enum(perk)], learnedPerks[perk]));
        }
    }
    questLog.deserialize(stream);
    PlayableCharacter::deserialize(stream);
    // One check after the last read covers the whole record, including the inventory, the quest
    // log and the base part.
    if (stream.hasReadPastEnd()) stream.corrupt("player record cut short");
    setFemale(isFemaleHero);
}

void Player::serializeQuickBar(vorrak::serialization::FileOutputStream& stream) const {
    quickBar.serialize(stream, &inventory);
}

void Player::deserializeQuickBar(FileInputStream& stream) { quickBar.deserialize(stream, &inventory); }

// --- Slots ---

std::pair<int, int> Player::getMeleeDamage(std::string* breakdown) const { return heroMeleeDamage(*this, breakdown); }

std::pair<int, int> Player::getRangedDamage(std::string* breakdown) const {
    return heroRangedDamage(*this, breakdown);
}

// The rules themselves live in heroAttribute. PlayerFacts hands it the hero-only inputs, such as
// carried weight and equipment, that it cannot read from the creature alone.
int16_t Player::getAttribute(AttributeID::Enum attribute, std::string* breakdown) const {
    return heroAttribute(*this, PlayerFacts(*this), attribute, breakdown);
}

int16_t Player::getAttributeWithoutMissStreak(AttributeID::Enum attribute) const {
    return heroAttributeWithoutMissStreak(*this, PlayerFacts(*this), attribute);
}

int16_t Player::getBaseAttribute(AttributeID::Enum attribute) const {
    // The base carry weight is a constant 75 and does not come from baseAttributes, so changing a
    // stored value there would not alter it.
    if (attribute == AttributeID::MAX_CARRY_WEIGHT) return 75;
    return PlayableCharacter::getBaseAttribute(attribute);
}

bool Player::hasPerk(PerkID::Enum perk) const {
    // The range test must come first, since it guards the array index.
    if (perk < PerkID::COUNT && learnedPerks[perk] != 0) return true;
    // The blessing grants any perk asked about while it lasts, but leaves learnedPerks alone.
    // canLearnPerk and getLearnedPerkCount read the flags directly, so perks can still be learned
    // and the lore cost does not jump.
    return hasSpellEffect(SpellID::BLESSING_OF_WISDOM);
}

// The level is not stored but derived from the quest log: 0 levels gained is level 1, 4 gained is
// level 5. Code that raises the level must therefore raise that counter.
uint8_t Player::getLevel() const {
    return uint8_t(questLog.getCounter(QuestLog::LEVELS_GAINED) + 1);
}

CombatStance::Enum Player::getCombatStance() const {
    using S = CombatStance;
    // Only the answer depends on the weapon. The stored stance is never changed here, so it
    // becomes active again once a suitable weapon is back in hand.
    uint8_t const stored = combatStance;
    // Stances up to DEFENSIVE need no particular weapon and are returned as they are.
    if (stored <= S::DEFENSIVE) return combatStance;
    auto const weapon = getEquippedItem(ItemType::MELEE_WEAPON);
    if (stored == S::DIRTY_BLOW || stored == S::GO_FOR_THE_EYES) {
        // These two stances work bare-handed only for a hero who counts as fighting unarmed, which
        // takes the martial arts trait. Otherwise a weapon of class NONE must be equipped; an
        // empty hand without the trait gives no stance.
        if (isFightingUnarmed()) return combatStance;
        return weapon && weaponKind(*weapon) == int(WeaponClass::NONE) ? combatStance : S::NONE;
    }
    // SWORD is the default for stances that none of the tests below picks out, so a new stance for
    // another weapon class needs its own branch.
    WeaponClass needed = WeaponClass::SWORD;
    if (stored >= S::DEFENSIVE_STANCE && stored <= S::LUNGE) needed = WeaponClass::POLEARM;
    else if (stored == S::RECKLESS_ATTACK || stored == S::SHIELDBREAKER) needed = WeaponClass::AXE;
    else if (stored == S::SAVAGE_STRIKE || stored == S::CRUSHING_BLOW) needed = WeaponClass::BLUNT;
    // A value above 14 never passes the record's check; it would stay inactive.
    if (stored >= S::COUNT) return S::NONE;
    return weapon && weaponKind(*weapon) == int(needed) ? combatStance : S::NONE;
}

// Matches the type of the slot, not of the item in it, so asking for SHIELD can return a melee
// weapon held there. The first slot of that type decides: if it is empty the result is null.
std::shared_ptr<Item> Player::getEquippedItem(ItemType::Enum type) const {
    for (size_t slot = 0; slot < Inventory::EQUIPMENT_SLOTS; ++slot) {
        if (Inventory::equipmentSlotTypes[slot] == type) return inventory.getEquipmentSlots()[slot];
    }
    return nullptr;
}

// Empty slots are skipped, so callers get no null entries. Slot order is kept because PlayerFacts
// passes this list on as the equipment in slot order.
std::vector<std::shared_ptr<Item>> Player::getEquippedItems() const {
    std::vector<std::shared_ptr<Item>> items;
    for (auto const& item : inventory.getEquipmentSlots()) {
        if (item) items.push_back(item);
    }
    return items;
}

// --- Hero questions ---

bool Player::wieldsWeaponSpecial(uint8_t special) const {
    // The key's presence marks a branded weapon and its value names the brand,
    // so FLAMING (0) is told apart from an unbranded weapon by the key alone.
    auto const carries = [special](std::shared_ptr<Item> const& item) {
        if (!item || !item->hasProperty(ItemProperty::ENCHANTMENT)) return false;
        return item->getProperty(ItemProperty::ENCHANTMENT) == special;
    };
    if (carries(getEquippedItem(ItemType::MELEE_WEAPON))) return true;
    // The shield slot may hold a second melee weapon. Its type is checked so that an enchantment
    // on a real shield does not count as a weapon brand.
    auto const second = getEquippedItem(ItemType::SHIELD);
    return second && second->getType() == ItemType::MELEE_WEAPON && carries(second);
}

// Empty hands alone are not enough: the hero also needs the martial arts trait, and a shield by
// itself rules it out.
bool Player::isFightingUnarmed() const {
    return getTraitLevel(TraitID::MARTIAL_ARTS) != 0 && !getEquippedItem(ItemType::MELEE_WEAPON) &&
           !getEquippedItem(ItemType::SHIELD);
}

// Looks in the backpack only, through findItemById, and uses up one piece. A true answer means the
// phylactery is already spent, so the caller must not ask twice for one death.
bool Player::takePhylactery() {
    auto const phylactery = findItemById(ItemKind::PHYLACTERY);
    if (!phylactery) return false;
    removeOneItem(phylactery);
    return true;
}

bool Player::takeGodOfWarBonus() {
    // The first five calls on a level succeed and the sixth is refused, until resetLevelLimits
    // sets the count back to 0.
    if (godOfWarBonusesThisLevel >= GOD_OF_WAR_BONUSES_PER_LEVEL) return false;
    ++godOfWarBonusesThisLevel;
    return true;
}

// --- Appearance ---

std::string Player::getSpritePath() const {
    // fmt prints a uint8_t as a number, so a female hero with portrait 3 gets
    // "characters-male/female3.png". The folder is the same for both.
    return fmt::format("characters-male/{}{}.png", female ? "female" : "male", portrait);
}

void Player::loadSprite() { setSprite(getSpritePath()); }

// The sprite path depends on both this flag and the portrait, so both setters reload it. Writing
// the field directly would leave the old picture in place.
void Player::setFemale(bool value) {
    female = value;
    loadSprite();
}

void Player::setPortrait(uint8_t value) {
    portrait = value;
    loadSprite();
}

// --- Gold, merchants ---

void Player::addGold(int amount, bool countAsFound) {
    // Zero and negative amounts are ignored; taking gold away goes through removeGold.
    if (amount <= 0) return;
    // The sum is made in 64 bits and then capped, so 2147483000 plus 1000 gives 2147483647 instead
    // of overflowing.
    gold = int32_t(std::min<int64_t>(int64_t(gold) + amount, INT32_MAX));
    // The statistic receives the full amount even when the purse was capped.
    if (countAsFound) questLog.addToCounter(QuestLog::TOTAL_GOLD_FOUND, uint32_t(amount));
}

void Player::removeGold(int amount) {
    if (amount < 0) return;
    // Takes no more than the hero has: removing 50 from 30 leaves 0. The shortfall is not
    // reported, so a caller that needs the full price must compare with getGold first.
    gold -= std::min(amount, gold);
}

void Player::changeMerchantStanding(int delta) {
    // The addition runs in int, so the clamp sees the true sum before it is narrowed to 16 bits.
    merchantStanding = int16_t(std::clamp(merchantStanding + delta, -32768, 32767));
}

// --- Food and water ---

void Player::changeFood(int delta) {
    // The blessing stops losses only, so eating still works under it. Returning here also skips
    // the hint.
    if (delta < 0 && hasSpellEffect(SpellID::BLESSING_OF_EDEN)) return;
    // Saturates rather than wraps: a hero kept alive while starving stays starving.
    int const value = std::clamp(food + delta, -32768, 32767);
    // 190 plus 30 gives 220 and is cut to 200. The early return loses no hint, as a full hero is
    // well above 100.
    if (value > MAX_FOOD) {
        food = MAX_FOOD;
        return;
    }
    food = int16_t(value);
    // Asked after any change that leaves the value at 100 or less, a gain included: going from 40
    // to 70 still triggers it.
    if (food <= 100) playerTriggerHintAbout(HintID::HUNGER_AND_THIRST, *this);
}

void Player::changeWater(int delta) {
    // The healing depends on the drink, not on the water gained, so it also works when water is
    // already at its maximum.
    if (delta > 0 && hasSpellEffect(SpellID::WELL_OF_LIFE)) {
        heal(1);
        presentation().playSound(SOUND_SUCCESS);
    }
    // The lower bound is that of the 16-bit field, not zero, because thirst goes on counting below
    // zero. The upper bound is MAX_WATER.
    water = int16_t(std::min<int>(std::clamp(water + delta, -32768, 32767), MAX_WATER));
    if (water <= 100) playerTriggerHintAbout(HintID::HUNGER_AND_THIRST, *this);
}

// --- Traits, levels ---

void Player::addTrait(TraitID::Enum trait) {
    // Guards the index into traitLevels on the next line.
    if (trait >= TraitID::COUNT) return;
    traitLevels[trait] = 1;
    switch (trait) {
    case TraitID::TRAP_EXPERTISE:
        addSpellEffect(SpellID::AUTO_DISARM_TRAPS, SpellEffect::PERMANENT, false, {});
        break;
    case TraitID::PACK_MULE:
        // The backpack only ever grows here, normally from 44 to 55 slots; one that is already
        // larger is left as it is. The resize is done under the frame lock, as is the removal in
        // removeOneItem.
        if (inventory.getBackpackSize() < 55) {
            std::lock_guard lock(frameLock());
            inventory.resize(55);
        }
        break;
    case TraitID::LORE_MASTER:
        // Sets the number rather than adding to it. Pending choices also count towards the price
        // of the next perk, so with none learned it rises from 400 to 460 lore.
        pendingPerkChoices = 3;
        break;
    case TraitID::NO_MAGIC:
        // The Wisdom bonus in gainLevel skips these two attributes for this trait; otherwise their
        // zeros would attract it.
        baseAttributes[AttributeID::SPELL_POWER] = 0;
        baseAttributes[AttributeID::MAX_MANA] = 0;
        break;
    default:
        break;
    }
}

void Player::resetLevelLimits() {
    spellsCastThisLevel.clear();
    pickpocketsLeft = 3;
    // Gives takeGodOfWarBonus its full allowance again.
    godOfWarBonusesThisLevel = 0;
}

// --- Items ---

void Player::removeOneItem(std::shared_ptr<Item> item) {
    // The item is taken by value, so this call holds its own share of it and the object stays
    // alive while the inventory lets go.
    std::lock_guard lock(frameLock());
    inventory.removeOne(item);
}

// Searches the backpack only, so an equipped item is not found. With several matches the first
// slot wins, and null means there is none.
std::shared_ptr<Item> Player::findItemById(ItemID id) const {
    for (auto const& item : inventory.getBackpack()) {
        if (item && item->getId() == id) return item;
    }
    return nullptr;
}

std::vector<std::shared_ptr<Item>> Player::findItems(std::function<bool(Item const&)> const& predicate) const {
    std::vector<std::shared_ptr<Item>> found;
    for (auto const& item : inventory.getBackpack()) {
        // Empty slots are filtered out first, so the predicate is never called without an item.
        if (item && predicate(*item)) found.push_back(item);
    }
    return found;
}

int Player::getCarriedWeight() const {
    int weight = 0;
    for (auto const& item : inventory.getBackpack()) {
        if (item) weight += item->getTotalWeight();
    }
    for (auto const& item : inventory.getEquipmentSlots()) {
        if (item) weight += item->getTotalWeight();
    }
    // The curse doubles the whole load, equipment included: 30 in the backpack and 12 worn make 84
    // instead of 42.
    return hasSpellEffect(SpellID::CURSE_OF_MAGNETO) ? weight * 2 : weight;
}

uint8_t Player::getWeaponMastery(int kind) const { return uint8_t(weaponMastery(*this, kind)); }

}  // namespace vorrak::Creatures
