// A few special skills in play, drawn by the play screen at two window sizes:
// the flame cursor over a web, the webs burning away, a potion brewed, and the
// hero turned into a bat. The particles go into the running game's engine as
// the game's presentation puts them there, but nothing waits, so each frame
// shows them at their start.
#include <gtest/gtest.h>

#include "ability/spell_kinds.h"
#include "creatures/summoned_creature.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "screens/playing_state.h"
#include "spell_yard_gallery.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;

namespace {

class SpecialSkillsGallery : public vorrak::testing::SpellYardGallery {};

}  // namespace

TEST_P(SpecialSkillsGallery, BurningWebsWithTheFlameCursor) {
    // A web running east from the hero and turning south.
    for (int dx = 1; dx <= 3; ++dx) level->getTile(at(dx, 0)).foreground = fg::WEB;
    for (int dy = 1; dy <= 2; ++dy) level->getTile(at(3, dy)).foreground = fg::WEB;
    hero->getInventory().equip(createItem(ItemKind::LIGHT_TORCH, 1), false);  // a torch in hand
    hero->prepareSpell(SpellID::BURN_SPIDERWEBS, nullptr);
    ASSERT_EQ(hero->getPreparedSpell(), SpellID::BURN_SPIDERWEBS);
    auto play = vorrak::testing::current<PlayingState>();
    ASSERT_TRUE(play);
    play->moveTarget(*level, 1, 0);
    show("skill_burn_webs_cursor");
    hero->clearPreparedSpell();
    hero->castSpell(SpellID::BURN_SPIDERWEBS, at(1, 0), nullptr);
    EXPECT_EQ(level->getTile(at(3, 2)).foreground, fg::EMPTY);
    EXPECT_GE(liveParticles(), 10u);
    show("skill_burn_webs");
}

TEST_P(SpecialSkillsGallery, ABrewedPotionAndTheBatShape) {
    auto mushroom = createItem(ItemKind::MUSHROOM, 1);
    ASSERT_TRUE(hero->getInventory().addItem(mushroom));
    hero->castSpell(SpellID::BREW_POTION, hero->getPosition(), mushroom);
    EXPECT_TRUE(hero->findItemById(ItemKind::POTION));
    show("skill_brew_potion");

    hero->castSpell(SpellID::BAT_SHAPE, hero->getPosition(), nullptr);
    auto const current = SaveGame::getCurrent()->getCurrentPlayer();
    auto const bat = std::dynamic_pointer_cast<vorrak::Creatures::SummonedCreature>(current);
    ASSERT_TRUE(bat) << "the bat takes the hero's turn";
    EXPECT_EQ(bat->getSummonType(), vorrak::Creatures::SummonType::BAT);
    show("skill_bat_shape");
}

INSTANTIATE_TEST_SUITE_P(Sizes, SpecialSkillsGallery, ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));
