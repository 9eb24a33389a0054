// The screens a spell opens (the level map, the choice of an item, the choice
// of a spell to shape, the inspect screen of a tile, the death gaze's scene). Spell effects run in the abilities layer and cannot
// reach the screens themselves; the running game installs its answers here.
// Without one QuietSpellScreens drops the requests, so the effects run alone in
// tests. Every request is pure: one added here cannot be forgotten by the game.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ability/spell_id.h"
#include "engine/position.h"

class Item;
class Level;

namespace vorrak::Creatures {
class Monster;
class PlayableCharacter;
class Player;
}  // namespace vorrak::Creatures

namespace vorrak::ability {

struct SkillScreenRequest;

class SpellScreens {
public:
    virtual ~SpellScreens() = default;

    // The map of the level, every tile shown at full brightness with revealAll;
    // a non-empty path is revealed on it tile by tile.
    virtual void openAutomap(Level& level, bool revealAll, std::vector<Position2D<short>> const& path) = 0;
    // The player picks one of the items; the spell is then cast at it (power 0)
    // or its item effect applied to it with that power.
    virtual void chooseItem(Creatures::Player& player, std::string const& title,
                            std::vector<std::shared_ptr<Item>> const& items, SpellID::Enum spell, int power) = 0;
    // The caster picks a spell of exactly that level to prepare.
    virtual void chooseShapedSpell(std::string const& title, Creatures::PlayableCharacter& caster, uint8_t level) = 0;
    // The crafting dialogs of the skills: a second potion to mix with the first,
    // a weapon to brand with the gem, a monster's peace to buy, a scroll to write.
    virtual void mixPotions(Creatures::Player& player, std::shared_ptr<Item> const& firstPotion) = 0;
    virtual void enchantWeapon(Creatures::Player& player, std::shared_ptr<Item> const& gem) = 0;
    virtual void talkTo(Creatures::Player& player, Creatures::Monster& monster) = 0;
    virtual void scribeScroll(Creatures::Player& player) = 0;
    // The inspect screen of a position of the level (examining a tile).
    virtual void openLoreScreen(Level& level, Position2D<short> const& position) = 0;
    // A screen an ability opens in the middle of play (requestSkillScreen).
    virtual void openSkillScreen(SkillScreenRequest const& request) = 0;

    // The installed screens; a quiet default when none is.
    static SpellScreens& current();
    static void install(SpellScreens* screens);
};

// Drops every request: the screens without a game (tests, tools). Test
// stand-ins that answer only some requests build on it.
class QuietSpellScreens : public SpellScreens {
public:
    void openAutomap(Level&, bool, std::vector<Position2D<short>> const&) override {}
    void chooseItem(Creatures::Player&, std::string const&, std::vector<std::shared_ptr<Item>> const&, SpellID::Enum,
                    int) override {}
    void chooseShapedSpell(std::string const&, Creatures::PlayableCharacter&, uint8_t) override {}
    void mixPotions(Creatures::Player&, std::shared_ptr<Item> const&) override {}
    void enchantWeapon(Creatures::Player&, std::shared_ptr<Item> const&) override {}
    void talkTo(Creatures::Player&, Creatures::Monster&) override {}
    void scribeScroll(Creatures::Player&) override {}
    void openLoreScreen(Level&, Position2D<short> const&) override {}
    void openSkillScreen(SkillScreenRequest const&) override {}
};

}  // namespace vorrak::ability
