// The HUD widgets on a real renderer with the game's own pictures and texts: a
// hero on a level, a running game that answers the HUD's questions (quick bar,
// food and water, backpack, prepared spells), and frames read back or kept as
// PNG files when VORRAK_SCREENSHOT_DIR is set.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "ability/spell_profile.h"
#include "creatures/character_fixture.h"
#include "creatures/monster_profile.h"
#include "engine/resource_manager.h"
#include "graphics/font.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "gui/hud_game.h"
#include "gui/mouse_cursor.h"
#include "gui/quickbar_data.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_kinds.h"
#include "support/test_support.h"

namespace vorrak::testing {

// The running game as the HUD sees it.
struct HudTestGame : vorrak::GUI::HudGame {
    // Being made is enough to become the game the HUD asks. The destructor clears the current game
    // whatever it was, so a test that makes a second game must set the fixture's own again
    // afterwards, as the inventory slot test does.
    HudTestGame() { setCurrent(this); }
    ~HudTestGame() override { setCurrent(nullptr); }

    std::shared_ptr<vorrak::Creatures::PlayableCharacter> getCurrentPlayer() const override { return current; }
    // The first request for a character creates its empty bar. A std::map keeps its entries in
    // place, so the pointer stays valid while bars for other characters are added.
    QuickBarData* getQuickBar(vorrak::Creatures::PlayableCharacter& character) override { return &bars[&character]; }
    std::optional<std::pair<int, int>> getFoodAndWater(vorrak::Creatures::PlayableCharacter const&) const override {
        return supplies;
    }
    int getPendingPerkChoices(vorrak::Creatures::PlayableCharacter const&) const override { return perkChoices; }
    // Records the request only: getPreparedSpell goes on answering preparedAnswer, which a test
    // sets itself.
    void prepareSpell(vorrak::Creatures::PlayableCharacter&, vorrak::ability::SpellID::Enum spell) override {
        prepared.push_back(spell);
    }
    bool backpackContains(vorrak::Creatures::PlayableCharacter const&, Item const& item) const override {
        // Compares addresses, so another item of the same kind does not count as held.
        for (auto const& held : backpack)
            if (held.get() == &item) return true;
        return false;
    }
    void useItem(vorrak::Creatures::PlayableCharacter&, std::shared_ptr<Item> const& item) override { used.push_back(item); }
    std::vector<uint8_t> getTriggeredHints() const override { return hints; }
    void openScreen(Screen screen, std::shared_ptr<vorrak::Creatures::PlayableCharacter> const&) override {
        opened.push_back(screen);
    }
    // One answer for every stance number; without a value there is no spell for the stance.
    std::optional<vorrak::ability::SpellID::Enum> getSpellForStance(uint8_t) const override { return stanceSpell; }
    std::string getPerkTypeName(uint8_t) const override { return perkType; }
    void openPerkSelection(vorrak::Creatures::PlayableCharacter&) override { ++perkSelections; }
    vorrak::graphics::Colour getLight(Position2D<short> const&) const override { return light; }
    std::optional<vorrak::ability::SpellID::Enum> getPreparedSpell(vorrak::Creatures::PlayableCharacter const&) const override {
        return preparedAnswer;
    }
    std::shared_ptr<Item> getPreparedSpellSource(vorrak::Creatures::PlayableCharacter const&) const override { return {}; }
    void clearPreparedSpell(vorrak::Creatures::PlayableCharacter&) override { preparedAnswer.reset(); }
    void castSpell(vorrak::Creatures::PlayableCharacter&, Position2D<short> const& target,
                   std::shared_ptr<Item> const&) override {
        castTiles.push_back(target);
    }
    void endTurn() override { ++turnsEnded; }
    // Only counted: current stays the same character until a test changes it.
    void nextPlayableCharacter() override { ++delayCount; }
    void activateTile(vorrak::Creatures::PlayableCharacter&) override { ++activations; }
    // Hands out a copy of the list, so a caller may call removeItem while walking through it.
    std::vector<std::shared_ptr<Item>> findItems(vorrak::Creatures::PlayableCharacter const&) const override {
        return backpack;
    }
    // A widget that needs a real inventory wants a derived game that overrides this, as
    // InventoryGame does.
    Inventory* getInventory(vorrak::Creatures::PlayableCharacter&) override { return nullptr; }
    void removeItem(vorrak::Creatures::PlayableCharacter&, std::shared_ptr<Item> const& item) override {
        // Removes the entries that point to this very item; one that is not held changes nothing.
        std::erase(backpack, item);
    }
    bool chooseItemFor(vorrak::Creatures::PlayableCharacter&, vorrak::ability::SpellID::Enum,
                       std::shared_ptr<Item> const&) override {
        return false;
    }
    void openLoreScreen(Position2D<short> const& tile) override { loreTiles.push_back(tile); }
    void showNewSpells(vorrak::Creatures::PlayableCharacter&, std::vector<vorrak::ability::SpellID::Enum> const& spells) override {
        // Appended, so the spells of several calls stand in the order they were shown.
        newSpells.insert(newSpells.end(), spells.begin(), spells.end());
    }

    std::shared_ptr<vorrak::Creatures::PlayableCharacter> current;
    std::map<vorrak::Creatures::PlayableCharacter const*, QuickBarData> bars;
    std::optional<std::pair<int, int>> supplies = std::pair<int, int>(150, 90);
    int perkChoices = 0;
    std::vector<vorrak::ability::SpellID::Enum> prepared;
    std::vector<std::shared_ptr<Item>> backpack;
    std::vector<std::shared_ptr<Item>> used;
    std::vector<uint8_t> hints;
    std::vector<Screen> opened;
    std::optional<vorrak::ability::SpellID::Enum> stanceSpell;
    std::optional<vorrak::ability::SpellID::Enum> preparedAnswer;
    std::string perkType;
    int perkSelections = 0;
    // Full light by default. The tile tooltip test sets it to black to make a tile dark, and (0,
    // 0, 1) already counts as lit.
    vorrak::graphics::Colour light{255, 255, 255};
    std::vector<Position2D<short>> castTiles;
    int turnsEnded = 0;
    int delayCount = 0;
    int activations = 0;
    std::vector<Position2D<short>> loreTiles;
    std::vector<vorrak::ability::SpellID::Enum> newSpells;
};

// Tables, texts and pictures of the game folder; a renderer of the chosen size
// made by open(), which the widgets read their sizes from.
class HudTest : public CharacterTest {
protected:
    void SetUp() override {
        // SDL counts the starts of a subsystem, so the one SDL_QuitSubSystem in TearDown gives
        // back just this start.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_TRUE(initFreeType());
        // Kept before the change of folder, so that TearDown can return the process to where it
        // was.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(VORRAK_GAME_DIR);
        {
            // Lives for this block only, so it covers the loading and not the test itself.
            LogCapture quiet;
            ResourceManager::releaseAllTextures();
            ResourceManager::loadLanguage("english");
            vorrak::ability::SpellProfile::initializeSpells();
            initializeItems();
            // The monster table names its pictures too: filled anew after the
            // release, so no sprite a play screen test loaded is drawn freed.
            vorrak::Creatures::initializeMonsters();
        }
        // Runs after the tables are filled; the hero the lines below write to is ready from here
        // on.
        CharacterTest::SetUp();
        hero->baseAttributes[AttributeID::MAX_HEALTH] = 40;
        hero->baseAttributes[AttributeID::MAX_ENERGY] = 40;
        hero->baseAttributes[AttributeID::MAX_MANA] = 20;
        hero->addEffect(SpellID::STONESKIN, {{AttributeID::ARMOUR, 10}});
        // The current values come after the maxima and the effect, so nothing above can overwrite
        // them. They lie below their maxima to leave bars partly filled: 23 of 40 is 57.5 percent,
        // 12 of 20 mana is 60.
        hero->hitPoints = 23;
        hero->energy = 23;
        hero->mana = 12;
        hero->armourPoints = 6;
        // The game has been registered since the fixture was constructed, but until this line it
        // answers with no player.
        hud.current = hero;
    }
    void TearDown() override {
        MouseCursor::instance().clearDragged();
        // The cursor is given a plain pointer to the renderer, so it must let go before the
        // renderer is destroyed below.
        MouseCursor::instance().attach(nullptr, nullptr);
        CharacterTest::TearDown();
        renderer.reset();
        ResourceManager::releaseAllTextures();
        // The English texts go too: a test that follows in the same process
        // reads every key as itself, as it would alone.
        ResourceManager::cleanUpTexts();
        std::filesystem::current_path(previous);
        shutdownFreeType();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // SetUp makes no renderer, so a test calls this before frame, pixel or keep, which all use it
    // unchecked. Calling it again changes the size, but ends the renderer returned earlier and the
    // textures loaded for it.
    Renderer& open(int width, int height) {
        MouseCursor::instance().attach(nullptr, nullptr);
        renderer.reset();
        ResourceManager::releaseAllTextures();  // pictures belong to the renderer that loaded them
        renderer = std::make_unique<Renderer>(width, height, false, "software", false);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // this method returns a reference.
        EXPECT_TRUE(renderer->isUsable());
        renderer->loadFont("");  // the built-in font; the game folder carries none
        MouseCursor::instance().attach(renderer.get(), nullptr);
        return *renderer;
    }
    // One frame, left unpresented so that its pixels can be read back.
    template <typename Draw>
    void frame(Draw const& draw) {
        // Opaque black under each frame makes colours predictable: an untouched pixel reads (0, 0,
        // 0), and a channel of 255 drawn at alpha 128 reads about 128.
        SDL_SetRenderDrawColor(renderer->getSDLRenderer(), 0, 0, 0, 255);
        SDL_RenderClear(renderer->getSDLRenderer());
        draw(*renderer);
    }
    vorrak::graphics::Colour pixel(int x, int y) const {
        // Starts at 0 so that a position outside the frame, where SDL writes nothing, reads as
        // black.
        uint32_t value = 0;
        SDL_Rect const r{x, y, 1, 1};
        SDL_RenderReadPixels(renderer->getSDLRenderer(), &r, SDL_PIXELFORMAT_ARGB8888, &value, 4);
        // ARGB8888 holds alpha in the top byte, then red, green and blue; each cast keeps the
        // lowest eight bits. 0xFFFFFF32 gives (255, 255, 50), and alpha is dropped.
        return {uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    }
    void keep(std::string const& name) {
        char const* target = std::getenv("VORRAK_SCREENSHOT_DIR");
        // Without the variable nothing is read back or written, so a test may call this freely.
        if (!target) return;
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer->getSDLRenderer(), &w, &h);
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        // The format must equal the surface's, and the pitch is the surface's own because its rows
        // may be longer than their pixels.
        SDL_RenderReadPixels(renderer->getSDLRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch);
        savePNG(shot, (std::filesystem::path(target) / name).string());
        SDL_FreeSurface(shot);
    }
    // The same object getQuickBar hands out for the hero, created empty if no one has asked yet,
    // so a test can fill it before a widget looks.
    QuickBarData& bar() { return hud.bars[hero.get()]; }

    std::filesystem::path previous;
    std::unique_ptr<Renderer> renderer;
    HudTestGame hud;
};

}  // namespace vorrak::testing
