// The quest log and the spell book of a hero in a running game, drawn with the
// game's own pictures and texts at two window sizes, as a player sees them.
// Each frame must show something beyond the black background and the screens'
// texts must stay inside the window; with VORRAK_SCREENSHOT_DIR set the frames
// are kept as PNG files to look at.
#include <gtest/gtest.h>

#include "ability/spell_profile.h"
#include "creatures/player.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "game/quest_log.h"
#include "game/save_game.h"
#include "gui/item_button.h"
#include "gui/label.h"
#include "gui/scrollable_component_list.h"
#include "gui/spell_description_box.h"
#include "items/item_hero.h"
#include "screen_support.h"
#include "screens/new_hero.h"
#include "screens/quest_log_screen.h"
#include "screens/screen_links.h"
#include "screens/spell_book_screen.h"

using vorrak::QuestLog;
using vorrak::ability::SpellID;

namespace {

// Components must stay inside the window, and one pixel in 200 at least must be lit.
class CharacterScreensGallery : public vorrak::testing::RealAssetsTest {
protected:
    void show(std::string const& name) { RealAssetsTest::show(name, 200, true); }
};

TEST_P(CharacterScreensGallery, QuestLogAndSpellBook) {
    auto const made = vorrak::testing::newHero("Wren", {TraitID::FIRE_MAGIC, TraitID::WATER_MAGIC, TraitID::ELEMENTAL_MASTERY});
    ASSERT_TRUE(vorrak::screens::startNewGame({made}, 1, 1));
    auto hero = std::dynamic_pointer_cast<vorrak::Creatures::Player>(SaveGame::getCurrent()->getCurrentPlayer());
    ASSERT_TRUE(hero);

    QuestLog& record = hero->getQuestLog();
    uint32_t const figures[QuestLog::COUNTER_COUNT] = {2841, 1903, 1, 87, 4, 6, 1, 2, 1575, 23,
                                                       61, 3, 9, 340, 2, 12, 2, 7, 5, 4};
    for (uint8_t counter = 0; counter < QuestLog::COUNTER_COUNT; ++counter) record.setCounter(counter, figures[counter]);
    gameEngine->pushState(std::make_shared<vorrak::GameStates::QuestLogScreen>(record));
    show("quest_log");
    gameEngine->getCurrentState()->close();

    {
        std::lock_guard frame(vorrak::frameLock());
        hero->changeAttribute(AttributeID::SPELL_POWER, int16_t(40 - hero->getBaseAttribute(AttributeID::SPELL_POWER)), false);
        hero->learnAvailableSpells();
        hero->setMana(30);
    }
    auto book = std::make_shared<SpellBookScreen>(*hero, std::vector<SpellID::Enum>{});
    gameEngine->pushState(book);
    {
        // The pointer rests on the second spell: the box describes it.
        std::lock_guard frame(vorrak::frameLock());
        auto const& items = book->getSpellList()->getItems();
        ASSERT_GE(items.size(), 2u);
        book->handleMouseMotion(items[1]->getX() + 40, items[1]->getY() + 10);
        ASSERT_TRUE(book->getDescriptionBox()->getSpell());
    }
    show("spell_book");
    book->close();

    std::vector<SpellID::Enum> learned;
    for (uint16_t id = 0; id < SpellID::COUNT && learned.size() < 3; ++id) {
        auto const* profile = vorrak::ability::SpellProfile::getSpellProfile(SpellID::Enum(id));
        if (profile && profile->getSchool() == vorrak::ability::SpellSchool::WATER_MAGIC) learned.push_back(SpellID::Enum(id));
    }
    gameEngine->pushState(std::make_shared<SpellBookScreen>(*hero, learned));
    show("new_spells");

    // A hero who knows no spell.
    ASSERT_TRUE(vorrak::screens::startNewGame({vorrak::testing::newHero("Ash", {TraitID::NO_MAGIC})}, 1, 1));
    auto other = std::dynamic_pointer_cast<vorrak::Creatures::Player>(SaveGame::getCurrent()->getCurrentPlayer());
    ASSERT_TRUE(other);
    gameEngine->pushState(std::make_shared<SpellBookScreen>(*other, std::vector<SpellID::Enum>{}));
    show("spell_book_empty");
    gameEngine->clearStates();
}

INSTANTIATE_TEST_SUITE_P(Sizes, CharacterScreensGallery,
                         ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));

}  // namespace
