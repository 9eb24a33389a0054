// What the tiles in play (entering, leaving, effects, traps, activating) ask of
// the parts of the game around them: the player's stores and inventory, spells
// and their particles, monsters on a level, level changes, shrines, special
// rooms and the screens a tile opens. The running game installs its answers
// here and must give every one (a seam it forgot would not compile); without
// a game a quiet world answers (nobody drinks, no level changes, no screen
// opens), so every tile rule runs headless in tests, and a test installs a
// recording world to see what was asked. The few defaults are the rules
// themselves, not stand-ins.
//
// Called on the game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ability/spell_id.h"
#include "creatures/monster_id.h"
#include "creatures/trait_id.h"
#include "engine/position.h"
#include "game/quest_log.h"
#include "graphics/colour.h"
#include "items/item_definition.h"
#include "world/rooms.h"

class Item;
class Level;
class Particle;

namespace vorrak::Creatures {
class Creature;
class Monster;
class PlayableCharacter;
}  // namespace vorrak::Creatures

namespace vorrak::level {

// A screen that using a tile opens on top of the play screen.
struct ScreenRequest {
    enum Kind { MERCHANT, TRAINER, WIZARD, VICTORY, GENIE_WISH, SACRIFICE };
    ScreenRequest(Kind kind, Creatures::PlayableCharacter* player, Position2D<short> const& position)
        : kind(kind), player(player), position(position) {}

    Kind kind;
    Creatures::PlayableCharacter* player = nullptr;
    Position2D<short> position;  // the tile (the wish screen: where it is shown)
    uint16_t merchantId = 0;     // MERCHANT: 1-based
    std::shared_ptr<Particle> particle;  // GENIE_WISH: the genie, faded out when the screen closes
};

class TileWorld {
public:
    virtual ~TileWorld() = default;

    // The installed world; the quiet default when none is.
    static TileWorld& current();
    static void install(TileWorld* world);

    // Players: a player's own hero, as opposed to a summoned creature.
    virtual bool isPlayer(Creatures::PlayableCharacter const& character) const;
    virtual uint8_t playerNumber(Creatures::PlayableCharacter const&) const = 0;
    // The water store (capped by the player) and the waterskins filled to capacity.
    virtual void changeWater(Creatures::PlayableCharacter&, int amount) = 0;
    virtual void fillWaterskins(Creatures::PlayableCharacter&) = 0;
    virtual void addGold(Creatures::PlayableCharacter&, int amount) = 0;
    // The inventory, backpack then worn items, in inventory order.
    virtual std::vector<std::shared_ptr<Item>> carriedItems(Creatures::PlayableCharacter&) = 0;
    // One unit of a carried item is used up (the item goes when it was the last).
    virtual void removeOneItem(Creatures::PlayableCharacter&, Item&) = 0;
    virtual int questCounter(Creatures::PlayableCharacter&, QuestLog::Counter) = 0;
    // Every living player's run record counts one more.
    virtual void addToQuestLogs(QuestLog::Counter) = 0;

    // Spells and their pictures.
    virtual void drawStarEffect(Position2D<short> const&, graphics::Colour const&) = 0;
    virtual void applyWetStatus(Creatures::Creature&) = 0;
    // A spell's effect on the character itself (blessings, restoration, climbing).
    virtual void applySpellToSelf(ability::SpellID::Enum, Creatures::PlayableCharacter&, int power) = 0;
    // Prepares REMOVE_TRAP from the trap tool kit and casts it at the position.
    virtual void disarmWithKit(Creatures::PlayableCharacter&, std::shared_ptr<Item> const& kit,
                               Position2D<short> const&) = 0;
    // The bonus a GOD_OF_MAGIC player gets at a pentagram; the healing, wisdom and
    // vision rewards of a sanctum.
    virtual void grantDivineBonus(Creatures::PlayableCharacter&, TraitID::Enum) = 0;

    // Monsters on a level. A spawned monster (fully shown, or transparent to be
    // faded in); null when none could be made.
    virtual std::shared_ptr<Creatures::Monster> spawnMonsterAt(Level& level, Position2D<short> const& p,
                                                              Creatures::MonsterID::Enum id, bool transparent);
    // Random monsters called around the position, calling their backup.
    virtual bool summonMonstersAround(Level&, Position2D<short> const&) = 0;

    // The running game.
    // Moves the character through the link of the stairs or portal at the tile;
    // false when it did not move.
    virtual bool changeLevel(Creatures::PlayableCharacter&, Position2D<short> const& tile, bool involuntary) = 0;
    virtual Level* getLevel(uint16_t id);
    virtual uint16_t getLevelCount() const;
    // A special room is entered (its kind is chosen and laid out, the character
    // placed in it).
    virtual void enterRoom(Creatures::PlayableCharacter& character, Level& level, Position2D<short> const& position);
    // A creature with VISIONS is shown the drawn kind of the room and the
    // other one, and enters the room with the kind it chooses.
    virtual void showVisions(Creatures::Creature& creature, Level& level, Position2D<short> const& position,
                             Rooms::RoomType::Enum drawn, Rooms::RoomType::Enum other) = 0;
    virtual void buildShrine(Creatures::PlayableCharacter&, Position2D<short> const&, Level&) = 0;
    virtual void activateShrine(Creatures::PlayableCharacter&, Position2D<short> const&) = 0;
    virtual void openScreen(ScreenRequest const&) = 0;
};

}  // namespace vorrak::level
