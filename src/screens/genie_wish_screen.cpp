#include "screens/genie_wish_screen.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "ability/spell_id.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/player.h"
#include "engine/game_engine.h"
#include "engine/random.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "graphics/particle.h"
#include "graphics/particle_engine.h"
#include "gui/button.h"
#include "gui/image.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "screens/death_gaze_screen.h"
#include "screens/encounter_rules.h"
#include "screens/wish_dialog_face.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_rules.h"

namespace vorrak::GameStates {

namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;
using vorrak::ability::SpellID;
using vorrak::Creatures::MonsterID;

constexpr int squareSide = 7;

// Every tile of the wish square, column by column (x outer, y inner), the
// order in which the random draws are made.
template <typename Visit>
void forEachSquareTile(Position2D<short> const& origin, Visit const& visit) {
    for (int i = 0; i < squareSide; ++i) {
        for (int j = 0; j < squareSide; ++j) visit(Position2D<short>{short(origin.x + i), short(origin.y + j)});
    }
}

void placeCoins(Level& level, Position2D<short> const& p) {
    if (auto coins = createRandomCoins()) coins->setPosition(p, level.getLevelId());
}

void placeItem(Level& level, Position2D<short> const& p, ItemID id) {
    if (auto item = createItem(id, 1)) item->setPosition(p, level.getLevelId());
}

}  // namespace

GenieWish::GenieWish(Position2D<short> origin, Creatures::Player& player, std::shared_ptr<Particle> const& genie)
    : GameState(false), origin(origin), player(player), genie(genie) {
    // The wishes lay coins, guards, pits and walls on the square's tiles: a
    // lamp near the level's edge (a saved level may put one anywhere) has its
    // square moved in until every tile of it lies inside the level's border.
    if (Level const* level = encounter::actingLevel(player); level && level->getSize() >= squareSide + 2) {
        int const last = level->getSize() - 1 - squareSide;
        this->origin.x = short(std::clamp<int>(origin.x, 1, last));
        this->origin.y = short(std::clamp<int>(origin.y, 1, last));
    }
    WishChoices choices;
    choices.title = StringID("[ROOM_MAGIC_LAMP]");
    choices.picture = std::make_shared<Image>(std::string("particles/genie.png"));
    for (uint8_t wish = 0; wish < COUNT; ++wish) choices.keys.push_back(fmt::format("[{}]", genieWishNames[wish]));
    choices.onChoice = [this](uint8_t wish) { grantWish(Wish(wish)); };
    WishDialogFace const face = addWishDialogFace(*this, choices);
    std::copy(face.choices.begin(), face.choices.end(), wishButtons.begin());
    // Back: no wish, nothing counted, the turn goes on; the lamp stays spent.
    backButton = face.back;
}

GenieWish::~GenieWish() {
    if (!genie) return;
    // The genie fades out on the particle thread; a live particle changes only
    // under the particle engine's lock.
    if (SaveGame* game = SaveGame::getCurrent()) {
        auto lock = game->getParticleEngine().lock();
        genie->setFadeSpeed(4);
    } else {
        genie->setFadeSpeed(4);
    }
    genie.reset();
}

void GenieWish::grantWish(Wish wish) {
    if (wish >= COUNT) return;
    bool grant = player.getTraitLevel(TraitID::WISDOM) != 0;
    if (!grant) grant = globalRandom.uniformInt(1, 100) <= player.getAttribute(AttributeID::LUCK) + 45;
    presentation().playSound(grant ? SOUND_SUCCESS : SOUND_DARKNESS);
    if (grant) {
        granted(wish);
    } else {
        twisted(wish);
    }
    encounter::countWish(player);
    close();
    encounter::endWishTurn(player);
}

void GenieWish::granted(Wish wish) {
    Level* level = encounter::actingLevel(player);
    switch (wish) {
    case WISH_FOR_LIFE_AND_MANA: encounter::restoreFully(player); break;
    case WISH_FOR_TREASURE:
        if (level) forEachSquareTile(origin, [&](Position2D<short> const& p) { placeCoins(*level, p); });
        break;
    case WISH_FOR_EXPERIENCE: player.gainLevel(); break;
    case WISH_FOR_COMPLETING_LEVEL: {
        // The one playing goes to the exit: a form playing in the hero's place
        // (the hero stays where it changed shape, maybe on another level).
        Creatures::PlayableCharacter& wisher = encounter::actingCharacter(player);
        // A monster on the exit steps aside. A hero or form there keeps it:
        // the wisher is not arriving with the party, so it lands on the
        // nearest free floor, as it does when the monster has no room (or
        // stays where it is when there is none).
        if (level && !level->placeCreature(wisher, level->getExit(), Level::Landing::MAKE_ROOM))
            level->placeCreature(wisher, level->getExit(), Level::Landing::NEAREST);
        break;
    }
    case WISH_FOR_ENEMIES_TO_DIE:
        if (level) encounter::emptyMonsterGrid(*level);
        break;
    case WISH_FOR_IMMORTALITY:
        player.addSpellEffect(SpellID::INVULNERABILITY, 40, false, {{AttributeID::PHYSICAL_RESISTANCE, 100}});
        player.addSpellEffect(SpellID::MAGIC_WARD, 40, false, {{AttributeID::MAGIC_RESISTANCE, 100}});
        break;
    case WISH_FOR_GENIE_TO_BE_FREE:
        if (level) placeItem(*level, {short(origin.x + 3), short(origin.y + 2)}, ItemKind::MAGIC_GENIE_LAMP);
        break;
    case WISH_FOR_NOTHING:
    case COUNT: break;
    }
}

void GenieWish::twisted(Wish wish) {
    Level* level = encounter::actingLevel(player);
    if (!level && wish != WISH_FOR_LIFE_AND_MANA && wish != WISH_FOR_IMMORTALITY) return;
    uint8_t const depth = level ? level->getDepth() : 1;
    switch (wish) {
    case WISH_FOR_LIFE_AND_MANA: {
        int const turns = int(uint8_t(player.getLevel())) + 30;
        player.addSpellEffect(SpellID::CURSE_OF_FRIGG, turns, true, {});
        player.addSpellEffect(SpellID::CURSE_OF_HEX, turns, true, {});
        break;
    }
    case WISH_FOR_TREASURE: {
        static constexpr MonsterID::Enum guards[] = {MonsterID::GOLDEN_DRAGON, MonsterID::CRYSTALGOLEM,
                                                     MonsterID::MIMIC, MonsterID::AMBERGOLEM};
        forEachSquareTile(origin, [&](Position2D<short> const& p) {
            Tile& tile = level->getTile(p);
            if (tile.foreground == fg::BRAZIER) tile.foreground = fg::EMPTY;
            // No guard is set down on the hero (or anyone) standing in the
            // square: coins lie there instead.
            if (globalRandom.uniformInt(1, 100) < 20 || level->isHeldByOther(p)) {
                placeCoins(*level, p);
            } else {
                level->spawnMonsterAt(p, guards[globalRandom.uniformInt(0, 3)], false);
            }
        });
        break;
    }
    case WISH_FOR_EXPERIENCE:
        forEachSquareTile(origin, [&](Position2D<short> const& p) {
            level->spawnMonster(p.x, p.y, Creatures::randomMonsterId(1, depth, Creatures::MonsterList::LAND), false);
        });
        break;
    case WISH_FOR_COMPLETING_LEVEL:
        forEachSquareTile(origin, [&](Position2D<short> const& p) { level->placeTrap(p, fg::TRAP_PITFALL); });
        break;
    case WISH_FOR_ENEMIES_TO_DIE: {
        auto& grid = level->getMonsterGrid();
        for (size_t x = 0; x < grid.size(); ++x) {
            for (size_t y = 0; y < grid[x].size(); ++y) {
                auto const monster = grid[x][y];
                if (!monster || monster->isCreatureType(Creatures::CreatureType::UNDEAD)) continue;
                // Asked before the monster goes: no undead for the depth, or a
                // hero on its cell, and it stays as it is.
                level->replaceMonster(*monster, Creatures::randomMonsterId(1, depth, Creatures::CreatureType::UNDEAD));
            }
        }
        break;
    }
    case WISH_FOR_IMMORTALITY:
        // The djinn stands on no level: it only looks.
        if (gameEngine) {
            auto djinn = std::make_shared<Creatures::Monster>(MonsterID::DJINN);
            gameEngine->pushState(std::make_shared<DeathGaze>(djinn, player.getSharedPtr()));
        }
        break;
    case WISH_FOR_GENIE_TO_BE_FREE: {
        short const x = origin.x, y = origin.y;
        for (short k = 0; k < squareSide; ++k) {
            level->getTile({short(x + k), y}).background = bg::BRICKWALL;
            level->getTile({x, short(y + k)}).background = bg::BRICKWALL;
            level->getTile({short(x + 6), short(y + k)}).background = bg::BRICKWALL;
            level->getTile({short(x + k), short(y + 6)}).background = bg::BRICKWALL;
        }
        Tile& door = level->getTile({short(x + 3), y});
        door.background = bg::EMPTY;
        door.foreground = fg::CLOSED_DOOR;
        door.state = uint8_t((door.state | 0x2) & ~0x1);
        door.data1 = bg::BRICKWALL;  // the wall drawn behind the door
        Position2D<short> const inside{short(x + 3), short(y + 2)};
        // The hero stands where the djinn would: it appears on the nearest
        // free floor inside the walls.
        if (auto const spot = level->isHeldByOther(inside) ? level->nearestFreeCell(inside) : std::optional(inside))
            level->spawnMonsterAt(*spot, MonsterID::DJINN, false);
        placeItem(*level, inside, ItemKind::TOOL_GOLD_KEY);
        break;
    }
    case WISH_FOR_NOTHING:
    case COUNT: break;
    }
}

}  // namespace vorrak::GameStates
