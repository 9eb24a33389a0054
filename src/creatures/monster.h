// A hostile creature of the dungeon (object kind 0). It stores almost nothing of
// its own: its MonsterID leads to its profile, from which it takes its name,
// level, sprite, sound, types, traits, abilities and base attributes.
//   monster.cpp            construction, record, attributes, damage, moving, drawing
//   monster_behaviour.cpp  the turn: target scan, abilities, summoning, cloning, leading
//
// Record (after the creature record): MonsterID u16, stolen-from u8, backup u8.
// How far a monster has risen into view is not saved: a loaded monster is shown.
//
// Every monster lives in a std::shared_ptr (the level's grid holds one), which
// setPosition relies on. Runs on the game thread under the frame lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "creatures/creature.h"
#include "creatures/monster_id.h"
#include "creatures/monster_profile.h"

namespace vorrak::ability {
class SpellProfile;
}

namespace vorrak::Creatures {

class Monster : public Creature {
public:
    // A new monster of that kind (0 to 330, not checked): full hit points and
    // armour, hostile, in view, able to call backup, never robbed, on no level.
    explicit Monster(MonsterID::Enum id);
    // A monster read from its record (CorruptFileError on a damaged one).
    explicit Monster(FileInputStream& stream);

    void serialize(serialization::FileOutputStream& stream) const override;
    // Refuses an unknown MonsterID, bad effects and a record cut short.
    void deserialize(FileInputStream& stream) override;
    // Takes the monster out of its level's grid and puts it into the grid of the
    // new level (none for level id 0).
    void setPosition(Position2D<short> const& position, uint16_t levelId) override;
    // The same move for a caller that holds the monster's own pointer (`self`),
    // sparing the look-up of it.
    void setPosition(Position2D<short> const& position, uint16_t levelId, std::shared_ptr<Monster> const& self);

    // Damage from the profile's strength plus the melee damage bonus.
    std::pair<int, int> getMeleeDamage(std::string* breakdown) const override;
    std::pair<int, int> getRangedDamage(std::string* breakdown) const override { return getMeleeDamage(breakdown); }
    // Base value, effects, then leaders and level; a monster writes no breakdown.
    int16_t getAttribute(AttributeID::Enum attribute, std::string* breakdown = nullptr) const override;
    int16_t getBaseAttribute(AttributeID::Enum attribute) const override;
    void playSound() override;
    void drawSprite(Renderer& renderer, int x, int y, int width, int height, graphics::Colour const& light,
                    uint8_t alpha) override;
    bool isCreatureType(CreatureType::Enum type) const override { return getProfile().isCreatureType(type); }
    std::string const& getName() const override { return getProfile().getName(); }
    uint8_t getTraitLevel(TraitID::Enum trait) const override { return getProfile().hasTrait(trait) ? 1 : 0; }
    uint8_t getLevel() const override { return getProfile().getLevel(); }
    void takeTurn() override;

    MonsterID::Enum getMonsterID() const { return monsterID; }
    MonsterProfile getProfile() const { return MonsterProfile::get(monsterID); }
    CreatureType::Enum getBaseType() const { return getProfile().getBaseType(); }
    CreatureType::Enum getSubtype() const { return getProfile().getSubtype(); }
    // Abilities and a PERCEPTION above 9: it can use them from a distance.
    bool hasRangedAttack() const;
    void setAppearProgress(float progress) { appearProgress = progress; }
    float getAppearProgress() const { return appearProgress; }
    void setHostile(bool isHostile) { hostile = isHostile ? 1 : 0; }
    bool wasStolenFrom() const { return stolenFrom; }
    void setStolenFrom(bool robbed) { stolenFrom = robbed; }

    // --- Behaviour (monster_behaviour.cpp) ---
    // Looks along the four straight lines for a target and acts on the first found.
    void scanForTarget();
    // One ability or one melee attack against the target.
    void actOnTarget(Creature& target);
    // Uses SUMMON_MONSTER on a free tile in sight; true when it was cast.
    bool castSummonMonster();
    // An ability of the profile's list at a uniform index; at range PICK_POCKETS
    // is drawn again while the list holds another.
    ability::SpellID::Enum chooseAbility(bool atRange) const;
    // True for a creature that a friendly ability of this monster must not pick.
    bool isUnsuitableFriendlyTarget(Creature const& candidate, ability::SpellID::Enum ability) const;

    // One part of the sprite as drawSprite draws it: source and destination
    // rectangles (x, y, w, h) and the alpha; `whole` means all of the texture
    // into the destination at the float rectangle of the cell.
    struct SpritePart {
        int source[4];
        int destination[4];
        uint8_t alpha;
        bool whole;
    };
    // The parts for a texture of tw x th pixels: rising while appearProgress is
    // below 1, else half sunk when `sunk`, else whole.
    std::vector<SpritePart> spriteParts(int tw, int th, int x, int y, int width, int height, uint8_t alpha,
                                        bool sunk) const;
    // Stands in water or lava without walking on water or flying.
    bool isSunk() const;

    // The monster may still call others for help when attacked in melee.
    bool canCallBackup = true;

private:
    // The target scan's reach along each line.
    int getScanReach() const;
    // How a use of an ability went: it took place, it failed (an adjacent target
    // is then attacked in melee), or the target resisted and the action is over.
    enum class AbilityUse { USED, FAILED, ENDED };
    // Uses a registered ability on the target.
    AbilityUse useAbility(ability::SpellID::Enum ability, Creature& target);
    // Tests a tile target of a tile ability and uses it there; true when it took place.
    bool useTileAbility(ability::SpellProfile const& spell, Position2D<short> const& tile);
    // Steps 6 and 7 of the turn: a clone next to it, a monster called by a leader.
    void cloneItself();
    void callFollower();
    // A confused stagger along a random line; true when the monster moved.
    bool stagger();

    MonsterID::Enum monsterID;
    float appearProgress = 1.0f;
    bool stolenFrom = false;
};

}  // namespace vorrak::Creatures
