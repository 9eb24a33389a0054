// Level creation, level changes and the order of dungeon kinds. Levels are made
// lazily: a stairs or portal tile leads nowhere until a character first uses it,
// and only then is the level behind it generated and both tiles linked.
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "creatures/monster.h"
#include "creatures/playable_character.h"
#include "engine/frame_lock.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "game/quest_log.h"
#include "game/running_game_hooks.h"
#include "game/save_game.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "items/merchant.h"
#include "world/generator_mazehold.h"
#include "world/level.h"
#include "world/level_generator.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

using vorrak::Creatures::PlayableCharacter;
using vorrak::savegame::RunningGameHooks;

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

// The most levels a link byte can name (255 means "nowhere").
constexpr uint16_t MAX_LINKED_LEVEL = TileState::LINK_NOWHERE - 1;

int d100() { return globalRandom.uniformInt(1, 100); }

void markBackground(Level& level, uint8_t background) {
    int const size = level.getSize();
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
            if (level.getTileXY(x, y).background == background) level.markExplored({short(x), short(y)}, true);
}

// The characters arrive on a new level's entrance: a monster its generator put
// there is dropped, so that nobody lands on a monster.
void clearEntrance(Level& level) {
    Position2D<short> const entrance = level.getEntrance();
    // Taken out the level's way, so that its leader count follows.
    if (auto const there = std::as_const(level).getMonsterGrid()[size_t(entrance.x)][size_t(entrance.y)])
        level.removeMonster(*there);
}

}  // namespace

uint8_t SaveGame::nextDungeonKind(uint8_t depth) {
    if (specialDungeonKinds.empty() || int(depth) + 1 < int(nextSpecialDungeonDepth)) return vorrak::dungeon::MAZEHOLD;
    int const r = globalRandom.uniformInt(0, 6);
    // The next special level lies 3 to 9 levels below the one chosen now.
    nextSpecialDungeonDepth = uint8_t(std::min(int(depth) + 4 + r, 255));
    uint8_t const kind = specialDungeonKinds.back();
    specialDungeonKinds.pop_back();
    return kind;
}

uint16_t SaveGame::createLevel(uint8_t dungeonKind, uint8_t depth) {
    auto made = std::make_unique<Level>(uint16_t(levels.size() + 1), dungeonKind, int16_t(depth + 9), depth);
    Level& level = *made;
    {
        // The drawing finds levels by id in this list.
        std::lock_guard frame(vorrak::frameLock());
        levels.push_back(std::move(made));
    }
    // Nobody stands on the level yet, so nothing draws it while it is built.
    vorrak::LevelGenerator::getGenerator(dungeonKind).generate(level);
    clearEntrance(level);
    level.getTile(level.getExit()).state = TileState::LINK_NOT_MADE;
    level.getTile(level.getEntrance()).state = TileState::LINK_NOWHERE;
    if (levels.size() % 4 == 0) {
        // The level that brought the count here was made with the old kinds.
        floorKind = vorrak::Mazehold::randomFloorKind();
        wallKind = vorrak::Mazehold::randomWallKind();
    }
    return level.getLevelId();
}

bool SaveGame::changeLevel(PlayableCharacter& character, Position2D<short> const& position, bool involuntary) {
    // The links, the explored marks and the move change what a frame reads: no
    // frame falls between them (pauses of the rules called here let it go).
    std::lock_guard frame(vorrak::frameLock());
    Level* here = character.getCurrentLevel();
    if (!here || !here->isInGrid(position.x, position.y)) return false;
    Tile& tile = here->getTile(position);
    if (tile.state == TileState::LINK_NOWHERE || !(tile.getFlags() & TileFlag::LEVEL_LINK)) return false;

    if (tile.state > levels.size()) {
        writeLog(LogLevel::WARNING, "Found corrupt levelID. Fixing it locally to avoid further errors.");
        tile.state = TileState::LINK_NOT_MADE;
    }
    if (tile.state == TileState::LINK_NOT_MADE) {
        // A link byte names at most level 254; the game is that deep already.
        if (levels.size() >= MAX_LINKED_LEVEL) {
            writeLogf(LogLevel::WARNING, "No further level can be linked ({} levels)", levels.size());
            return false;
        }
        uint8_t const kind = vorrak::LevelGenerator::dungeonKindOfPortal(tile.foreground);
        uint16_t const id = createLevel(kind, uint8_t(std::min(int(here->getDepth()) + 1, 255)));
        Level& made = *getLevel(id);
        tile.state = uint8_t(id);
        tile.data1 = uint8_t(made.getEntrance().x);
        tile.data2 = uint8_t(made.getEntrance().y);
        Tile& back = made.getTile(made.getEntrance());
        back.state = uint8_t(here->getLevelId());
        back.data1 = uint8_t(position.x);
        back.data2 = uint8_t(position.y);
    }

    uint16_t const targetId = tile.state;
    Level& target = *getLevel(targetId);
    Position2D<short> const arrival{short(tile.data1), short(tile.data2)};
    // A monster that has walked onto the arrival cell meanwhile steps aside;
    // with no room for it the way is shut and nothing of the arrival happens.
    if (!target.makeRoomFor(arrival)) return false;

    // The hero behind the character: the owner of a transformed form, else the
    // character itself; a summoned creature has none.
    PlayableCharacter* player = nullptr;
    auto const owner = std::dynamic_pointer_cast<PlayableCharacter>(character.getOwner());
    if (owner)
        player = owner->getType() == GameObject::PLAYER ? owner.get() : nullptr;
    else if (character.getType() == GameObject::PLAYER)
        player = &character;

    auto& hooks = RunningGameHooks::current();
    if (player && target.getDungeonKind() != vorrak::dungeon::DEMI_PLANE && !hooks.hasVisitedLevel(*player, targetId))
        firstVisit(character, *player, target, involuntary);

    if (target.hasModifiers()) hooks.pushLevelModifiers(target);

    // A summons there steps aside too; a hero or a form there (one who came
    // earlier and waits on the stairs), or a summons with no floor to step
    // to, leaves the arrival the nearest free floor.
    if (!target.placeCreature(character, arrival, Level::Landing::ARRIVAL)) return false;
    character.searchForTraps();
    target.playMusic();
    return true;
}

void SaveGame::firstVisit(PlayableCharacter& character, PlayableCharacter& player, Level& level, bool involuntary) {
    auto& hooks = RunningGameHooks::current();
    uint8_t const depth = level.getDepth();
    hooks.addVisitedLevel(player, level.getLevelId());
    if (auto* log = hooks.getQuestLog(player)) log->setCounter(vorrak::QuestLog::DEEPEST_DUNGEON_LEVEL, depth);

    bool const ownForm = !character.getOwner();
    if (!involuntary) {
        hooks.gainLevel(player);
        hooks.resetLevelLimits(player);
        if (ownForm) hooks.pushCharacterSheet(character);
        if (player.getTraitLevel(TraitID::MERCENARY) != 0) {
            player.addGold(5 * depth);
            vorrak::presentation().playSound(SOUND_GOLD);
        }
        if (player.getTraitLevel(TraitID::ARCANE_WRITINGS) != 0) player.pickUpItem(createItem(ItemKind::SPELL_SCROLL, 1), true);
        if (player.getTraitLevel(TraitID::ALCHEMY) != 0) player.pickUpItem(createItem(ItemKind::POTION, 1), true);
        if (player.getTraitLevel(TraitID::CRYSTAL_MAGE) != 0) player.pickUpItem(createItem(ItemKind::CRYSTAL_BLUE, 1), true);
        if (player.getTraitLevel(TraitID::FLETCHERY) != 0) {
            int const roll = d100();
            if (player.getAttribute(AttributeID::LUCK) + 25 < roll)
                player.pickUpItem(createItem(ItemKind::AMMO_ARROW_NORMAL, uint8_t(depth / 4 + 15)), true);
            else
                player.pickUpItem(createRandomSpecialArrows(), true);
        }
        if (player.getTraitLevel(TraitID::MERCHANT) != 0 && d100() <= 20 && ownForm) {
            uint16_t const merchant = addMerchant(vorrak::MerchantType::RANDOM, depth);
            hooks.pushMerchantScreen(player, merchant);
        }
    }

    // The character's own traits and lore, on every first visit.
    if (character.getTraitLevel(TraitID::SPELUNKER) != 0) level.markExplored(level.getExit(), true);
    if (character.getTraitLevel(TraitID::CURSED) != 0 && d100() < std::min(int(depth) + 20, 90))
        character.receiveRandomCurse(globalRandom.uniformInt(5, 11) + depth);
    uint8_t const kind = level.getDungeonKind();
    if (character.hasPerk(PerkID::ASTROLOGY) && (kind == vorrak::dungeon::ARCHPIELGO || kind == vorrak::dungeon::DESERT ||
                                                   kind == vorrak::dungeon::FORGOTTEN_SWAMP || kind == vorrak::dungeon::MYSTIC_FOREST))
        markBackground(level, bg::UNKNOWN_ROOM);
    if (character.getTraitLevel(TraitID::ACOLYTE) != 0) {
        int const size = level.getSize();
        bool found = false;
        for (int x = 0; x < size && !found; ++x) {
            for (int y = 0; y < size && !found; ++y) {
                if (level.getTileXY(x, y).foreground == fg::SANCTUM) {
                    level.markExplored({short(x), short(y)}, true);
                    found = true;
                }
            }
        }
    }
    if (character.hasPerk(PerkID::ARCHITECTURE)) markBackground(level, bg::UNKNOWN_ROOM);
    if (character.hasPerk(PerkID::PILGRIMAGE)) markBackground(level, bg::UNKNOWN_SHRINE);
}

void SaveGame::regenerateLevel(uint16_t id) {
    if (!getLevel(id)) {
        writeLogf(LogLevel::WARNING, "Cannot regenerate level {} of {}", id, levels.size());
        return;
    }
    // No frame sees the level half built.
    std::lock_guard frame(vorrak::frameLock());
    Level const& old = *levels[id - 1];
    auto fresh = std::make_unique<Level>(id, old.getDungeonKind(), old.getSize(), old.getDepth());
    levels[id - 1] = std::move(fresh);
    Level& level = *levels[id - 1];
    vorrak::LevelGenerator::getGenerator(level.getDungeonKind()).generate(level);
    // Everyone on the level lands on its entrance, cleared as a new level's
    // is: the party placed there at once.
    clearEntrance(level);
    std::vector<vorrak::Creatures::Creature*> party;
    for (auto const& character : getPlayableCharacters())
        if (character->getLevelId() == id) party.push_back(character.get());
    level.placeParty(party, level.getEntrance());
}
