// The screens a spell opens (the level map, the choice of an item, the choice
// of a spell to shape). Spell effects run in the abilities layer and cannot
// reach the screens themselves; the running game installs its answers here.
// Without one the requests are dropped, so the effects run alone in tests.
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

class SpellScreens {
public:
    virtual ~SpellScreens() = default;

    // The map of the level, every tile shown at full brightness with revealAll;
    // a non-empty path is revealed on it tile by tile.
    virtual void openAutomap(Level& /*level*/, bool /*revealAll*/, std::vector<Position2D<short>> const& /*path*/) {}
    // The player picks one of the items; the spell is then cast at it (power 0)
    // or its item effect applied to it with that power.
    virtual void chooseItem(Creatures::Player& /*player*/, std::string const& /*title*/,
                            std::vector<std::shared_ptr<Item>> const& /*items*/, SpellID::Enum /*spell*/,
                            int /*power*/) {}
    // The caster picks a spell of exactly that level to prepare.
    virtual void chooseShapedSpell(std::string const& /*title*/, Creatures::PlayableCharacter& /*caster*/,
                                   uint8_t /*level*/) {}
    // The crafting dialogs of the skills: a second potion to mix with the first,
    // a weapon to brand with the gem, a monster's peace to buy, a scroll to write.
    virtual void mixPotions(Creatures::Player& /*player*/, std::shared_ptr<Item> const& /*firstPotion*/) {}
    virtual void enchantWeapon(Creatures::Player& /*player*/, std::shared_ptr<Item> const& /*gem*/) {}
    virtual void talkTo(Creatures::Player& /*player*/, Creatures::Monster& /*monster*/) {}
    virtual void scribeScroll(Creatures::Player& /*player*/) {}

    // The installed screens; a quiet default when none is.
    static SpellScreens& current();
    static void install(SpellScreens* screens);
};

}  // namespace vorrak::ability
