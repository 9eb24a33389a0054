// The drawing thread's idle work loads the icons of a running game's screens
// before they open: the character sheet's and the spell book's first frames
// then make no texture of their own, and a spell learnt or an item picked up
// later is found when the work looks again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ability/spell_id.h"
#include "creatures/attribute_id.h"
#include "creatures/player.h"
#include "engine/frame_lock.h"
#include "engine/frame_pacing.h"
#include "engine/game_engine.h"
#include "engine/loading_steps.h"
#include "engine/resource_manager.h"
#include "game/save_game.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "items/inventory.h"
#include "items/item.h"
#include "items/item_kinds.h"
#include "screen_support.h"
#include "screens/character_info_screen.h"
#include "screens/screen_pictures.h"
#include "screens/spell_book_screen.h"
#include "support/paced_frames.h"

namespace {

using vorrak::screens::IconsAhead;

// The paths of the registry's textures that are made now.
std::vector<std::string> loadedPaths() {
    std::vector<std::string> paths;
    for (uint32_t id = 0; id < ResourceManager::textureCount(); ++id)
        if (Texture* texture = ResourceManager::getTexture(id); texture && texture->isLoaded())
            paths.push_back(texture->getPath());
    return paths;
}

// How many scaled pictures each texture of the registry keeps now.
std::vector<size_t> scaledCounts() {
    std::vector<size_t> counts;
    for (uint32_t id = 0; id < ResourceManager::textureCount(); ++id) {
        Texture* texture = ResourceManager::getTexture(id);
        counts.push_back(texture ? texture->getScaledCount() : 0);
    }
    return counts;
}

std::vector<std::string> newlyLoaded(std::vector<std::string> const& before) {
    std::vector<std::string> added;
    for (std::string const& path : loadedPaths())
        if (std::find(before.begin(), before.end(), path) == before.end()) added.push_back(path);
    return added;
}

std::string listed(std::vector<std::string> const& paths) {
    std::string text;
    for (std::string const& path : paths) text += "\n  " + path;
    return text;
}

class IconsAheadTest : public vorrak::testing::RealAssetsTest {
protected:
    IconsAheadTest() : RealAssetsTest("graphics/inventory_male.png") {}

    // A mage who knows more spells of two schools than the quick bar holds
    // and carries a few things, on the play screen as the game shows it.
    std::shared_ptr<vorrak::Creatures::Player> startMage() {
        auto hero = vorrak::testing::startRunningGame({vorrak::testing::newHero(
            "Ann", {TraitID::FIRE_MAGIC, TraitID::WATER_MAGIC, TraitID::ELEMENTAL_MASTERY})});
        if (!hero) return nullptr;
        std::lock_guard frame(vorrak::frameLock());
        hero->changeAttribute(AttributeID::SPELL_POWER, int16_t(40 - hero->getBaseAttribute(AttributeID::SPELL_POWER)), false);
        hero->learnAvailableSpells();
        armour = make(ItemKind::ARMOUR_LEATHER);
        sword = make(ItemKind::WEAPON_LONGSWORD);
        Inventory& inventory = hero->getInventory();
        inventory.getEquipmentSlot(ItemType::ARMOUR) = armour;
        inventory.getBackpack()[5] = sword;
        return hero;
    }
    std::shared_ptr<Item> armour;
    std::shared_ptr<Item> sword;
    static std::shared_ptr<Item> make(ItemID id) { return std::make_shared<Item>(getItemDefinition(id)); }
    // The idle work given all the time it wants, as many idle frames give it.
    static void idleAWhile(IconsAhead& icons) {
        std::lock_guard frame(vorrak::frameLock());
        icons.workUntil(vorrak::FrameRequests::never);
    }
    // What the screen's first frame loads itself; the screen is closed again.
    // `scaledAlso`: those of `scaledAhead` that it scaled itself.
    static std::vector<std::string> firstFrameLoads(std::shared_ptr<GameState> const& screen,
                                                    std::vector<Texture*> const& scaledAhead = {},
                                                    std::vector<std::string>* scaledAlso = nullptr) {
        std::vector<std::string> const before = loadedPaths();
        std::vector<size_t> const scaledBefore = scaledCounts();
        {
            std::lock_guard frame(vorrak::frameLock());
            gameEngine->pushState(screen);
        }
        gameEngine->renderFrame();
        std::vector<std::string> loaded = newlyLoaded(before);
        std::vector<size_t> const scaledAfter = scaledCounts();
        for (Texture* icon : scaledAhead)
            if (scaledAfter[icon->getID()] != scaledBefore[icon->getID()]) scaledAlso->push_back(icon->getPath());
        std::lock_guard frame(vorrak::frameLock());
        screen->close();
        return loaded;
    }
};

TEST_P(IconsAheadTest, TheSheetAndTheSpellBookOpenWithTheirIconsLoaded) {
    auto hero = startMage();
    ASSERT_TRUE(hero);
    gameEngine->renderFrame();  // the play screen's own pictures
    std::vector<std::string> const beforeIdle = loadedPaths();
    IconsAhead icons;
    idleAWhile(icons);
    EXPECT_FALSE(newlyLoaded(beforeIdle).empty()) << "the idle work loaded nothing";

    // The paper doll, the slots and the hero's things are drawn at the sizes
    // they were scaled to ahead.
    auto const picture = [](char const* path) { return ResourceManager::getTexture(ResourceManager::getTextureID(path)); };
    std::vector<Texture*> const scaledAhead{picture("inventory_male.png"), picture("empty_slot.png"),
                                            picture("slots/slot_head.png"), armour->getTexture(), sword->getTexture()};
    std::vector<std::string> scaledAgain;
    EXPECT_EQ(listed(firstFrameLoads(std::make_shared<CharacterInfoScreen>(*hero), scaledAhead, &scaledAgain)), "")
        << "the character sheet's first frame loaded these itself";
    EXPECT_EQ(listed(scaledAgain), "") << "the character sheet's first frame scaled these itself";
    EXPECT_EQ(listed(firstFrameLoads(
                  std::make_shared<SpellBookScreen>(*hero, std::vector<vorrak::ability::SpellID::Enum>{}))),
              "")
        << "the spell book's first frame loaded these itself";
}

TEST_P(IconsAheadTest, WhatTheHeroGainsLaterIsFoundWhenTheWorkLooksAgain) {
    auto hero = startMage();
    ASSERT_TRUE(hero);
    vorrak::testing::TestClock clock(*gameEngine);
    IconsAhead icons;
    idleAWhile(icons);
    // Something this game has not shown yet.
    auto found = make(ItemKind::WEAPON_GIANT_CLUB);
    Texture* picture = found->getTexture();
    ASSERT_TRUE(picture);
    ASSERT_FALSE(picture->isLoaded());
    {
        std::lock_guard frame(vorrak::frameLock());
        hero->getInventory().getBackpack()[7] = found;
    }

    // Within the rest, nothing is looked at; the work says when it looks again.
    clock.advance(std::chrono::nanoseconds(IconsAhead::lookGap - 1));
    int64_t again = 0;
    {
        std::lock_guard frame(vorrak::frameLock());
        again = icons.workUntil(vorrak::FrameRequests::never);
    }
    EXPECT_FALSE(picture->isLoaded());
    EXPECT_EQ(again, vorrak::testing::TestClock::now() + 1);

    clock.advance(std::chrono::nanoseconds(1));
    idleAWhile(icons);
    EXPECT_TRUE(picture->isLoaded());
}

// A frame's idle time that is already over still gets one icon loaded, and
// the work asks to be called again at once while icons are left.
TEST_P(IconsAheadTest, WithItsDeadlinePassedTheWorkLoadsOneIconAndReturns) {
    auto hero = startMage();
    ASSERT_TRUE(hero);
    vorrak::testing::TestClock clock(*gameEngine);
    IconsAhead icons;
    std::vector<std::string> loaded = loadedPaths();
    int calls = 0;
    size_t loadedByTheWork = 0;
    size_t const most = 1000;  // far more than the screens' icons: a work that loads nothing fails, not hangs
    for (;;) {
        int64_t again = 0;
        {
            std::lock_guard frame(vorrak::frameLock());
            again = icons.workUntil(vorrak::testing::TestClock::now());
        }
        ++calls;
        std::vector<std::string> const added = newlyLoaded(loaded);
        ASSERT_LE(added.size(), 1u) << "call " << calls << " loaded" << listed(added);
        loadedByTheWork += added.size();
        loaded = loadedPaths();
        if (again != vorrak::testing::TestClock::now()) {
            // All done: it rests until its next look.
            EXPECT_EQ(again, vorrak::testing::TestClock::now() + IconsAhead::lookGap);
            break;
        }
        ASSERT_LT(size_t(calls), most) << "the work never finished";
    }
    // The mage's screens show more icons than the play screen loaded.
    EXPECT_GT(loadedByTheWork, 3u) << "in " << calls << " calls";
}

// Start-up makes the one picture the title shows; the death and victory
// pictures, scaled to the window, are made when a run begins.
TEST_P(IconsAheadTest, StartUpMakesTheLogoAloneAndARunTheEndOfRunPictures) {
    int const w = gameRenderer->getWidth();
    int const h = gameRenderer->getHeight();
    SDL_Point const logoSize = vorrak::screens::menuLogoSize(w);
    auto picture = [](char const* path) { return ResourceManager::getTexture(ResourceManager::getTextureID(path)); };
    Texture* logo = picture("gamelogo.png");
    Texture* death = picture("deathscreen.png");
    Texture* victory = picture("victoryscreen.png");
    ASSERT_TRUE(logo && death && victory);
    // What is queued is waited for; none queued, the wait ends at once.
    auto made = [](Texture* texture, int width, int height) {
        texture->waitForKeptPicture(width, height);
        return texture->getKeptPicture(width, height) != nullptr;
    };
    for (vorrak::LoadingStep const& step : vorrak::loadingSteps())
        if (step.percent == 0 || step.percent == 100) step.run();
    EXPECT_TRUE(made(logo, logoSize.x, logoSize.y));
    EXPECT_FALSE(made(death, w, h));
    EXPECT_FALSE(made(victory, w, h));

    ASSERT_TRUE(vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann")}));
    EXPECT_TRUE(made(death, w, h));
    EXPECT_TRUE(made(victory, w, h));
}

INSTANTIATE_TEST_SUITE_P(Sizes, IconsAheadTest, ::testing::Values(std::make_pair(1024, 768)));

}  // namespace
