// Tiles in play under test: a world that records what the tiles ask of the
// game around them, and a fixture with a hero on a floor level.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "creatures/character_fixture.h"
#include "engine/random.h"
#include "generation_support.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "world/room_layout.h"
#include "world/tile_character_world.h"
#include "world/tile_world.h"

namespace vorrak::testing {

// Stands in for the game around the tiles: most calls only note their arguments, while a few
// answer from fields a test sets beforehand, such as the inventory or the next level. The fixture
// below owns one such world and puts a fresh hero with round numbers on a floor level before each
// test. A test then calls the tile's methods and reads the notes, the hero and the shown messages.
class RecordingTileWorld : public level::TileWorld {
public:
    RecordingTileWorld() { install(this); }
    ~RecordingTileWorld() override { install(nullptr); }

    uint8_t playerNumber(Creatures::PlayableCharacter const&) const override { return number; }
    void changeWater(Creatures::PlayableCharacter&, int amount) override { water += amount; }
    void fillWaterskins(Creatures::PlayableCharacter&) override { ++skinsFilled; }
    void addGold(Creatures::PlayableCharacter&, int amount) override { gold.push_back(amount); }
    std::vector<std::shared_ptr<Item>> carriedItems(Creatures::PlayableCharacter&) override { return inventory; }
    // Items are matched by address, so a second item with the same id stays. The id is noted first
    // because the erase may drop the last reference to the item.
    void removeOneItem(Creatures::PlayableCharacter&, Item& item) override {
        removed.push_back(item.getId());
        std::erase_if(inventory, [&](auto const& i) { return i.get() == &item; });
    }
    // Reading a counter that was never raised gives 0 and leaves an entry for it in the map.
    int questCounter(Creatures::PlayableCharacter&, QuestLog::Counter counter) override { return counters[counter]; }
    void addToQuestLogs(QuestLog::Counter counter) override { ++counters[counter]; }
    void drawStarEffect(Position2D<short> const& p, graphics::Colour const&) override { stars.push_back(p); }
    void applyWetStatus(Creatures::Creature&) override { ++wet; }
    void applySpellToSelf(ability::SpellID::Enum spell, Creatures::PlayableCharacter&, int power) override {
        spells.push_back(spell);
        spellPowers.push_back(power);
    }
    void disarmWithKit(Creatures::PlayableCharacter&, std::shared_ptr<Item> const&, Position2D<short> const& p) override {
        disarmed.push_back(p);
    }
    void grantDivineBonus(Creatures::PlayableCharacter&, TraitID::Enum trait) override { bonuses.push_back(trait); }
    std::shared_ptr<Creatures::Monster> spawnMonsterAt(Level& level, Position2D<short> const& p,
                                                      Creatures::MonsterID::Enum id, bool transparent) override {
        // The request is noted and then passed on, so a real monster can also be looked up in the
        // level's grid afterwards.
        spawned.push_back({p, id});
        return TileWorld::spawnMonsterAt(level, p, id, transparent);
    }
    bool summonMonstersAround(Level&, Position2D<short> const& p) override {
        // Reports success without placing a monster; a test can check only where the summoning was
        // asked for.
        summoned.push_back(p);
        return true;
    }
    // A level change puts the character on the entrance of `nextLevel`.
    bool changeLevel(Creatures::PlayableCharacter& character, Position2D<short> const& tile, bool involuntary) override {
        // Noted before the refusal below, so an attempt without a next level is recorded as well.
        // When nextLevel is set, it must name a level that getLevel can find.
        levelChanges.push_back({tile, involuntary});
        if (!nextLevel) return false;
        Level* level = getLevel(*nextLevel);
        character.setPosition(level->getEntrance(), *nextLevel);
        return true;
    }
    void enterRoom(Creatures::PlayableCharacter&, Level&, Position2D<short> const& p) override { rooms.push_back(p); }
    void buildShrine(Creatures::PlayableCharacter&, Position2D<short> const& p, Level&) override { shrines.push_back(p); }
    // Building and activating go into the same list, so an entry tells the place but not which of
    // the two was asked for.
    void activateShrine(Creatures::PlayableCharacter&, Position2D<short> const& p) override { shrines.push_back(p); }
    void openScreen(level::ScreenRequest const& request) override { screens.push_back(request); }
    // No screen to show the choice: the drawn kind is entered at once.
    void showVisions(Creatures::Creature& creature, Level& level, Position2D<short> const& position,
                     level::Rooms::RoomType::Enum drawn, level::Rooms::RoomType::Enum) override {
        level::Rooms::enterRoom(creature, level, position, drawn);
    }

    uint8_t number = 0;
    std::optional<uint16_t> nextLevel;
    int water = 0, skinsFilled = 0, wet = 0;
    std::vector<int> gold;
    std::vector<std::shared_ptr<Item>> inventory;
    std::vector<ItemID> removed;
    std::map<QuestLog::Counter, int> counters;
    std::vector<Position2D<short>> stars, disarmed, summoned, rooms, shrines;
    std::vector<ability::SpellID::Enum> spells;
    std::vector<int> spellPowers;  // of each spell, in the same order
    std::vector<TraitID::Enum> bonuses;
    std::vector<std::pair<Position2D<short>, Creatures::MonsterID::Enum>> spawned;
    std::vector<std::pair<Position2D<short>, bool>> levelChanges;
    std::vector<level::ScreenRequest> screens;
};

// A hero who keeps what it picks up.
struct PickingHero : TestCharacter {
    bool pickUpItem(std::shared_ptr<Item> item, bool) override {
        // A refused item leaves no trace in picked.
        if (backpackFull) return false;
        picked.push_back(item->getId());
        return true;
    }
    bool backpackFull = false;
    std::vector<ItemID> picked;
};

// The world is a member, so it is installed before SetUp and stays through TearDown. A test that
// calls both again between table rows gets a new hero but keeps the notes of the earlier rows.
class TileRulesTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        loadGenerationTables();
        // The real English lines are loaded because tests look for fragments of the shown text.
        ResourceManager::loadLanguageFile(std::filesystem::path(VORRAK_SOURCE_DIR) /
                                          "data/languages/english/language.txt");
        // Whoever the base fixture put into the running game is removed, so the new hero is the
        // only character there.
        running.characters.clear();
        hero = std::make_shared<PickingHero>();
        hero->place({10, 10});
        // Tests count on these values: damage is 30 less the hit points left, energy spent is 100
        // less the energy left.
        hero->baseAttributes[AttributeID::MAX_HEALTH] = 30;
        hero->baseAttributes[AttributeID::MAX_ENERGY] = 100;
        hero->hitPoints = 30;
        hero->energy = 100;
        running.characters.push_back(hero);
    }

    void TearDown() override {
        ResourceManager::cleanUp();
        CharacterTest::TearDown();
    }

    // The cast holds as long as hero is the one SetUp made; a test that puts another kind of
    // character there must not call this.
    PickingHero& picker() { return static_cast<PickingHero&>(*hero); }
    Tile& tile(short x, short y) { return level().getTile({x, y}); }
    // Follows the hero, so after a teleport or a level change it names a different tile than
    // before.
    Tile& here() { return hero->getCurrentLevel()->getTile(hero->getPosition()); }
    // Messages whose text contains the fragment.
    size_t messagesWith(std::string const& fragment) const {
        size_t count = 0;
        // A message counts once even if it holds the fragment several times.
        for (auto const& m : shown.messages) count += m.text.find(fragment) != std::string::npos;
        return count;
    }
    bool played(SoundID sound) const {
        return std::find(shown.sounds.begin(), shown.sounds.end(), sound) != shown.sounds.end();
    }

    RecordingTileWorld world;
};

}  // namespace vorrak::testing
