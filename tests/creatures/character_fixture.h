// A playable character and a monster whose values a test sets, a level to put
// them on, and a running game that records hints.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster.h"
#include "creatures/playable_character.h"
#include "support/running_game_stand_in.h"
#include "creatures/trait_table.h"
#include "engine/random.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "graphics/particle.h"
#include "graphics/texture.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"

namespace vorrak::testing {

using vorrak::ability::SpellID;
namespace CreatureType = vorrak::Creatures::CreatureType;

// Lets a test set the hero's state directly: the using declarations make inherited members public,
// and the overrides answer from plain fields instead of the game's own calculations. Two of them,
// countQuestEvent and damageEquipment, also log their calls so a test can check what was asked of
// the character.
struct TestCharacter : vorrak::Creatures::PlayableCharacter {
    explicit TestCharacter(uint8_t kind = GameObject::PLAYER) : PlayableCharacter(kind) {}

    using PlayableCharacter::baseAttributes;
    using PlayableCharacter::energy;
    using PlayableCharacter::facing;
    using PlayableCharacter::hitPoints;
    using PlayableCharacter::hitPointsLastTurn;
    using PlayableCharacter::mana;
    using PlayableCharacter::missStreak;
    using PlayableCharacter::pickpocketsLeft;
    using PlayableCharacter::reservedByte;
    using PlayableCharacter::spellEffects;
    using PlayableCharacter::spellLevels;
    using PlayableCharacter::spellsCastThisLevel;
    using PlayableCharacter::traitLevels;
    using PlayableCharacter::walkFrame;
    using Creature::armourPoints;
    using Creature::hostile;

    // The string argument is ignored, so a caller that passes one gets no text back.
    std::pair<int, int> getMeleeDamage(std::string*) const override { return damage; }
    std::pair<int, int> getRangedDamage(std::string*) const override { return {0, 0}; }
    std::string const& getName() const override { return name; }
    uint8_t getLevel() const override { return level; }
    bool hasPerk(PerkID::Enum perk) const override { return perks.count(perk) != 0; }
    CombatStance::Enum getCombatStance() const override { return stance; }
    // Looks up with find because operator[] would insert an empty slot and cannot be used in a
    // const method. An item type that was not set gives null.
    std::shared_ptr<Item> getEquippedItem(ItemType::Enum type) const override {
        auto it = equipment.find(type);
        return it == equipment.end() ? nullptr : it->second;
    }
    void countQuestEvent(uint8_t counter) override { counters.push_back(counter); }
    bool wieldsWeaponSpecial(uint8_t special) const override { return specials.count(special) != 0; }
    bool isFightingUnarmed() const override { return unarmed; }
    // Logs the request and reports the full amount as done. Nothing in equipment changes, so
    // repeated calls keep returning what was asked.
    int damageEquipment(ItemType::Enum type, int amount) override {
        wear.emplace_back(type, amount);
        return amount;
    }

    // A permanent effect with the given modifiers.
    void addEffect(SpellID::Enum id, std::vector<AttributeModifier> const& modifiers = {}, int turns = SpellEffect::PERMANENT) {
        // Appends without looking for an existing entry, so adding the same id twice leaves two
        // effects in the list.
        spellEffects.emplace_back(id, turns, false, modifiers);
    }
    void setTrait(TraitID::Enum trait, uint8_t value = 1) { traitLevels[trait] = value; }
    // Sets the drawn position along with the logical one, so {5, 5} is also drawn at (5.0, 5.0) at
    // once. The qualified call runs GameObject's version even if a subclass overrides it. Only the
    // character learns its place here; the level's own records are not touched.
    void place(Position2D<short> p, uint16_t level = 1) { GameObject::setPosition(p, level), drawPosition = {float(p.x), float(p.y)}; }

    std::string name = "Hero";
    uint8_t level = 1;
    std::set<PerkID::Enum> perks;
    CombatStance::Enum stance = CombatStance::NONE;
    // Equal bounds make a hit predictable; a test widens the pair when it needs a range.
    std::pair<int, int> damage{1, 1};
    std::map<ItemType::Enum, std::shared_ptr<Item>> equipment;
    std::vector<uint8_t> counters;
    std::set<uint8_t> specials;
    bool unarmed = false;
    std::vector<std::pair<ItemType::Enum, int>> wear;
};

// A monster whose attributes, traits and types come from containers the test fills, while spell
// effects still count towards its attributes. Anything not filled in reads as zero or absent.
struct TestMonster : vorrak::Creatures::Monster {
    TestMonster() : Monster(vorrak::Creatures::MonsterID::GHOST) {}

    std::pair<int, int> getMeleeDamage(std::string*) const override { return damage; }
    // Adds the modifiers of all current effects to the stored value, or to 0 if none was stored:
    // 1000 stored with a +50 effect gives 1050. The sum is made in int and then narrowed, so it
    // has to fit in 16 bits.
    int16_t getAttribute(AttributeID::Enum attribute, std::string* = nullptr) const override {
        auto it = attributes.find(attribute);
        int value = it == attributes.end() ? 0 : it->second;
        for (auto const& effect : spellEffects) value += effect.getAttributeModifier(attribute);
        return int16_t(value);
    }
    bool isCreatureType(CreatureType::Enum t) const override { return types.count(t) != 0; }
    std::string const& getName() const override { return name; }
    // Traits are kept as a set, so a level above 1 cannot be expressed here.
    uint8_t getTraitLevel(TraitID::Enum trait) const override { return traits.count(trait) ? 1 : 0; }
    uint8_t getLevel() const override { return level; }
    CombatStance::Enum getCombatStance() const override { return stance; }

    // Writes the field directly, with no cut to the maximum and no reaction to zero. The value
    // must fit in 16 bits.
    void setHitPoints(int value) { hitPoints = int16_t(value); }
    void addEffect(SpellID::Enum id) { spellEffects.emplace_back(id, SpellEffect::PERMANENT, false, std::vector<AttributeModifier>{}); }

    std::map<AttributeID::Enum, int16_t> attributes;
    std::set<TraitID::Enum> traits;
    std::set<CreatureType::Enum> types;
    std::string name = "Rat";
    uint8_t level = 1;
    CombatStance::Enum stance = CombatStance::NONE;
    std::pair<int, int> damage{1, 1};
};

// The quiet presentation that also keeps what each spawned particle was asked
// to look like: a particle does not tell its sprite afterwards.
struct SpawnRecordingPresentation : vorrak::ScopedQuietPresentation {
    // Copies the properties before passing the call on, so the list keeps the order of the spawn
    // calls whatever the base returns.
    std::shared_ptr<Particle> spawnParticle(vorrak::graphics::ParticleProperties const& properties) override {
        spawned.push_back(properties);
        return QuietPresentation::spawnParticle(properties);
    }
    // Empties both records together, so index 0 in spawned again means the first particle after
    // the clear.
    void clear() {
        QuietPresentation::clear();
        spawned.clear();
    }
    // The sprite's path of the n-th spawned particle ("" for none).
    std::string spriteOf(size_t n) const {
        // The bounds test comes first, so an index past the end is not read; a particle without a
        // sprite also gives "".
        return n < spawned.size() && spawned[n].sprite ? spawned[n].sprite->getPath() : std::string();
    }

    std::vector<vorrak::graphics::ParticleProperties> spawned;
};

// Tables loaded, a quiet presentation, a running game and one 20 x 20 level of
// floor (id 1) holding the hero at (10, 10).
class CharacterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes random rolls repeat from run to run, whichever tests ran before.
        globalRandom.seed(20261216);
        initializeAttributes();
        initializeTraits();
        TileKind::initializeTiles();
        auto game = std::make_unique<SaveGame>();
        game->addLevel(std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 20, 1));
        SaveGame::setCurrent(std::move(game));
        hero = std::make_shared<TestCharacter>();
        hero->place({10, 10});
        // The running game shares ownership of the same hero, so changes made through the
        // fixture's pointer are seen there too.
        running.characters.push_back(hero);
    }
    // The current save is global state and would otherwise carry over into the next test.
    void TearDown() override { SaveGame::setCurrent(nullptr); }

    // Valid between SetUp and TearDown, as it dereferences the current save and its level 1
    // without a check.
    Level& level() { return *SaveGame::getCurrent()->getLevel(1); }
    // Tells both sides about the placement: the monster gets its position and level number, and
    // the level gets the monster. monsterAt({11, 10}) puts one right beside the hero.
    std::shared_ptr<TestMonster> monsterAt(Position2D<short> p) {
        auto monster = std::make_shared<TestMonster>();
        monster->setPosition(p, 1);
        // Room for whatever hit points a test gives it: effects cut them to the maximum.
        monster->attributes[AttributeID::MAX_HEALTH] = 1000;
        monster->setHitPoints(10);
        level().placeMonster(p, monster);
        return monster;
    }

    // Declared first, so it is built before the running game and the hero and destroyed after
    // them.
    SpawnRecordingPresentation shown;
    vorrak::testing::RunningGameStandIn running;
    std::shared_ptr<TestCharacter> hero;
};

}  // namespace vorrak::testing
