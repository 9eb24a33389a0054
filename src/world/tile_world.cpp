// The quiet world that answers the tiles in play when no game runs, and the
// defaults that are the rules themselves.
#include "world/tile_world.h"

#include "creatures/monster.h"
#include "creatures/playable_character.h"
#include "game/save_game.h"
#include "world/level.h"
#include "world/room_layout.h"

namespace vorrak::level {

namespace {

// No game runs: there is no player to count, feed or pay, and nothing to show.
class QuietWorld final : public TileWorld {
public:
    uint8_t playerNumber(Creatures::PlayableCharacter const&) const override { return 0; }
    void changeWater(Creatures::PlayableCharacter&, int) override {}
    void fillWaterskins(Creatures::PlayableCharacter&) override {}
    void addGold(Creatures::PlayableCharacter&, int) override {}
    // With an empty list, the potion-breaking loop in fallThroughPitfall has nothing to visit, so
    // removeOneItem and the glass sound are never reached from there.
    std::vector<std::shared_ptr<Item>> carriedItems(Creatures::PlayableCharacter&) override { return {}; }
    void removeOneItem(Creatures::PlayableCharacter&, Item&) override {}
    int questCounter(Creatures::PlayableCharacter&, QuestLog::Counter) override { return 0; }
    void addToQuestLogs(QuestLog::Counter) override {}
    void drawStarEffect(Position2D<short> const&, graphics::Colour const&) override {}
    void applyWetStatus(Creatures::Creature&) override {}
    void applySpellToSelf(ability::SpellID::Enum, Creatures::PlayableCharacter&, int) override {}
    void disarmWithKit(Creatures::PlayableCharacter&, std::shared_ptr<Item> const&, Position2D<short> const&) override {}
    void grantDivineBonus(Creatures::PlayableCharacter&, TraitID::Enum) override {}
    bool summonMonstersAround(Level&, Position2D<short> const&) override { return false; }
    // False means the character did not move. fallThroughPitfall then places it at the entrance of
    // the same level, and the fall damage still follows.
    bool changeLevel(Creatures::PlayableCharacter&, Position2D<short> const&, bool) override { return false; }
    void buildShrine(Creatures::PlayableCharacter&, Position2D<short> const&, Level&) override {}
    void activateShrine(Creatures::PlayableCharacter&, Position2D<short> const&) override {}
    void openScreen(ScreenRequest const&) override {}
    // Nobody to show the choice to: the drawn kind is entered at once.
    void showVisions(Creatures::Creature& creature, Level& level, Position2D<short> const& position,
                     Rooms::RoomType::Enum drawn, Rooms::RoomType::Enum) override {
        // Passing the drawn kind fixes the room, whereas TileWorld::enterRoom passes nullopt and
        // leaves the kind open.
        Rooms::enterRoom(creature, level, position, drawn);
    }
};

QuietWorld quietWorld;
// Not owned. Null selects the quiet world, so current() has an answer even before the first
// install.
TileWorld* installedWorld = nullptr;
}  // namespace

TileWorld& TileWorld::current() { return installedWorld ? *installedWorld : quietWorld; }

// The installed object must outlive its use here, since only its address is kept. Passing null
// brings the quiet world back; a reference taken from current() earlier still points to the
// previous world.
void TileWorld::install(TileWorld* world) { installedWorld = world; }

// Decided by the object type alone, so it gives the same answer with or without a running game.
bool TileWorld::isPlayer(Creatures::PlayableCharacter const& character) const {
    return character.getType() == GameObject::PLAYER;
}

std::shared_ptr<Creatures::Monster> TileWorld::spawnMonsterAt(Level& level, Position2D<short> const& p,
                                                              Creatures::MonsterID::Enum id, bool transparent) {
    // A position off the grid is refused, not wrapped round to the other side, and the caller gets
    // null.
    if (!level.isInGrid(p.x, p.y)) return nullptr;
    // The level's own spawning, which keeps extinct kinds away.
    return level.spawnMonsterAt(p, id, transparent);
}

// Null without a current save; the curse rune then stops climbing and keeps the last level it
// reached.
Level* TileWorld::getLevel(uint16_t id) {
    SaveGame* game = SaveGame::getCurrent();
    return game ? game->getLevel(id) : nullptr;
}

// Without a save the count is 0, so a link byte of 3 fails the curse rune's test (3 > 0) before
// getLevel is asked. A link equal to the count passes that test.
uint16_t TileWorld::getLevelCount() const {
    SaveGame* game = SaveGame::getCurrent();
    return game ? game->getLevelCount() : 0;
}

void TileWorld::enterRoom(Creatures::PlayableCharacter& character, Level& level, Position2D<short> const& position) {
    Rooms::enterRoom(character, level, position, std::nullopt);
}

}  // namespace vorrak::level
