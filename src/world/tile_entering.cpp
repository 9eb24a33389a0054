// A playable character tries to step onto a tile: doors, locks, ice, lurkers,
// portcullises, mimics, unrevealed rooms and shrine sites act instead of the
// step or before it.
#include <algorithm>

#include "creatures/character_world.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/playable_character.h"
#include "creatures/running_game_seam.h"
#include "creatures/trait_table.h"
#include "engine/sound_ids.h"
#include "game/hint_id.h"
#include "items/item.h"
#include "items/item_ids.h"
#include "world/level.h"
#include "world/rooms.h"
#include "world/tile.h"
#include "world/tile_play.h"
#include "world/tile_rules.h"
#include "world/tile_world.h"

namespace {

// Without a running game the hint is dropped.
void triggerHint(uint8_t hint) {
    if (auto* game = vorrak::Creatures::RunningGameSeam::getCurrent()) game->triggerHint(hint);
}

// Returns the first match in carrying order, or null; empty entries are skipped.
std::shared_ptr<Item> findCarried(PlayableCharacter& character, ItemID id) {
    for (auto const& item : vorrak::level::TileWorld::current().carriedItems(character)) {
        if (item && item->getId() == id) return item;
    }
    return nullptr;
}

// A monster rising out of the ground: it fades in while the game waits.
void fadeIn(Monster& monster, int step, int milliseconds, int end) {
    // Takes end / step rounds of the given pause: step 1 at 10 milliseconds up to 100 lasts about
    // a second, step 4 at 5 milliseconds about an eighth of one.
    for (int counter = 0; counter < end; counter += step) {
        {
            // Held for the one change only and released before the pause; the drawing thread needs
            // this lock to show each stage of the fade.
            std::lock_guard lock(vorrak::frameLock());
            monster.setAppearProgress(float(counter) * (1.0f / float(end)));
        }
        pause(milliseconds);
    }
    // The loop stops short of end (with step 4 and end 100 the last value is 0.96), so full
    // appearance is set here.
    std::lock_guard lock(vorrak::frameLock());
    monster.setAppearProgress(1.0f);
}

// True means the bones were used up and the step is over; false means no monster id was found for
// this depth and the caller carries on with the step.
bool raiseBoneLurker(Tile& tile, PlayableCharacter& character, Level& level, Position2D<short> const& position) {
    // Cleared before an id is chosen, so bones that yield none are not tried again unless
    // something sets their state anew.
    changeTiles([&] { tile.state = 0; });
    auto const id = vorrak::Creatures::randomMonsterId(0, level.getDepth(), vorrak::Creatures::MonsterList::BONE_LURKERS);
    if (!id) return false;
    auto monster = vorrak::level::TileWorld::current().spawnMonsterAt(level, position, *id, true);
    if (monster) {
        if (vorrak::Creatures::MonsterProfile::get(*id).getSound()) {
            play(SOUND_MOAN);
        } else {
            monster->playSound();
        }
        logLine(colours::RED, "[BONE_LURKER_RISES]", monster->getName());
        bool const fast = vorrak::Creatures::CharacterWorld::current().fasterAnimations();
        fadeIn(*monster, fast ? 4 : 1, fast ? 5 : 10, 100);
    }
    // Runs even when the spawn gave no monster: the bones vanish and the character still loses its
    // energy.
    changeTiles([&] { tile.foreground = fg::EMPTY; });
    character.loseRemainingEnergy(true);
    return true;
}

// Always refuses the step, even when the crystal opens the door; the character walks through on a
// later move. Only a player can spend a crystal.
bool openMagicDoor(Tile& tile, PlayableCharacter& character, Position2D<short> const& position) {
    auto& world = vorrak::level::TileWorld::current();
    if (world.isPlayer(character)) {
        if (auto crystal = findCarried(character, ItemKind::CRYSTAL_BLUE)) {
            // Copied before the item is removed, because the log line below still needs the name.
            std::string const name = crystal->getName();
            world.removeOneItem(character, *crystal);
            world.drawStarEffect(position, colours::BLUE);
            play(SOUND_SUCCESS);
            changeTiles([&] {
                tile.foreground = fg::MAGIC_DOOR_OPEN;
                tile.state &= uint8_t(~TileState::LOCKED);
            });
            logLine(colours::YELLOW, "[ITEM_WAS_BROKEN]", name);
        }
    }
    // Still closed means no crystal was spent, either because none was carried or because the
    // character is not a player.
    if (tile.foreground == fg::MAGIC_DOOR_CLOSED) {
        play(SOUND_OW);
        logLine(colours::BLUE, "[SPELL_MISSING_VALID_ITEM]");
    }
    character.spendEnergy(8);
    pause(250);
    return false;
}

// Always refuses the step: broken ice only clears the tile for a later move, and the energy is
// spent either way.
bool breakIce(Tile& tile, PlayableCharacter& character, Level& level) {
    float chance = float(character.getAttribute(AttributeID::ATTACK)) - float(level.getDepth()) * 0.5f;
    // Keeps the chance at 5 per cent or more. ATTACK 40 at depth 10 gives 35, so 45 per cent;
    // ATTACK 2 at depth 20 gives -8, so 5 per cent.
    chance = chance > -5.0f ? chance + 10.0f : 5.0f;
    bool const broken = character.hasSpellEffect(SpellID::AURA_OF_FIRE) || double(chance) > unit() * 100.0;
    if (broken) {
        changeTiles([&] { tile.foreground = fg::EMPTY; });
        play(SOUND_GLASS);
        // A second roll: about half of the broken blocks leave water drops behind.
        if (unit() < 0.5) changeTiles([&] { tile.foreground = fg::WATERDROPS; });
    } else {
        play(SOUND_OW);
        if (!character.hasPerk(PerkID::ARCTIC_SURVIVAL)) {
            character.takeDamage(nullptr, TileKind::foregroundKinds[fg::ICE_BLOCK].getName(), 1, DamageType::COLD,
                                 false, false);
        }
        logLine(colours::GREY, "[ICE_BLOCK_BREAK_FAIL]", character.getName(), int(chance));
    }
    character.spendEnergy(8);
    pause(250);
    return false;
}

// The chance in per cent of lifting a closed portcullis, the one the roll of
// 1 to 100 uses and its lines show: STRENGTH + 25 within 0 to 100, as the
// roll treats it (a strength of 75 or more always lifts it).
int portcullisLiftChance(PlayableCharacter const& character) {
    return std::clamp(character.getAttribute(AttributeID::STRENGTH) + 25, 0, 100);
}

// True only for ESCAPE_ARTIST, who passes at no energy cost while the portcullis stays closed. For
// others even a successful lift uses up the move.
bool liftPortcullis(Tile& tile, PlayableCharacter& character) {
    if (character.getTraitLevel(TraitID::ESCAPE_ARTIST) != 0) {
        play(SOUND_EVASION);
        logLine(colours::YELLOW, "[PORTCULLIS_SLIP_THROUGH]", character.getName());
        return true;
    }
    int const chance = portcullisLiftChance(character);
    // A chance of 60 succeeds on rolls of 1 to 60; a chance of 0 never does.
    if (chance >= d100()) {
        // Stays open only until a playable character steps off it: Tile::tryLeaveTile then closes
        // it again.
        changeTiles([&] { tile.foreground = fg::PORTCULLIS_OPEN; });
        play(SOUND_METAL);
        logLine(colours::YELLOW, "[PORTCULLIS_LIFT_SUCCESS]", character.getName(), chance);
    } else {
        play(SOUND_OW);
        logLine(colours::GREY, "[PORTCULLIS_LIFT_FAILED]", character.getName(), chance);
    }
    character.spendEnergy(10);
    pause(250);
    return false;
}

// Unlike raiseBoneLurker, the result is the answer to the step itself: always false, whether or
// not a monster appeared.
bool raiseWaterLurker(Tile& tile, PlayableCharacter& character, Level& level, Position2D<short> const& position) {
    // The monster id is stored in two bytes, low in state and high in data1, so it must be read
    // before the tile is put to another use.
    auto const id = static_cast<vorrak::Creatures::MonsterID::Enum>(tile.state | tile.data1 << 8);
    auto monster = vorrak::level::TileWorld::current().spawnMonsterAt(level, position, id, true);
    play(SOUND_SPLASH);
    if (monster) logLine(colours::BLUE, "[WATER_LURKER_RISES]", monster->getName());
    // Emptied before the fade, so the frames drawn meanwhile no longer show the lurker's tile
    // under the monster.
    changeTiles([&] { tile.foreground = fg::EMPTY; });
    if (monster) fadeIn(*monster, 2, 10, 100);
    character.loseRemainingEnergy(true);
    return false;
}

bool enterDoor(Tile& tile, PlayableCharacter& character) {
    // A boss door counts as locked whatever its state byte says.
    bool const locked = tile.foreground == fg::BOSS_DOOR || (tile.state & TileState::LOCKED) != 0;
    if (!locked) {
        changeTiles([&] { tile.foreground = fg::OPEN_DOOR; });
        play(SOUND_OPEN_DOOR);
        character.spendEnergy(25);
        pause(400);
        logLine(colours::WHITE, "[DOOR_WAS_OPEN]", character.getName());
        if (character.getType() == GameObject::PLAYER) character.countQuestEvent(QuestLog::DOORS_OPENED);
        // An unlocked door opens and lets the character through in the same move.
        return true;
    }
    // Lock picking works on ordinary closed doors only, so a boss door falls through to the
    // refusal below. The door ends up open, but the step needs another move.
    if (tile.foreground == fg::CLOSED_DOOR && character.getTraitLevel(TraitID::THIEVERY) != 0) {
        play(SOUND_LOCK_PICK);
        changeTiles([&] { tile.state &= uint8_t(~TileState::LOCKED); });
        pause(300);
        play(SOUND_OPEN_DOOR);
        changeTiles([&] { tile.foreground = fg::OPEN_DOOR; });
        logLine(colours::YELLOW, "[CHARACTER_PICKS_LOCKS]", character.getName());
        character.spendEnergy(25);
        pause(400);
        return false;
    }
    play(SOUND_OW);
    logLine(colours::RED, "[DOOR_IS_LOCKED]");
    character.spendEnergy(25);
    pause(400);
    return false;
}

}  // namespace

// The order of the checks decides what happens: disarming, bones, concealed doors and unknown
// rooms or shrines come before the foreground's own behaviour. False means the character stays
// where it is, often after the tile has acted.
bool Tile::tryEnterTile(PlayableCharacter& character, Position2D<short> const& position) {
    auto& world = vorrak::level::TileWorld::current();
    Level* level = character.getCurrentLevel();
    if (!level) return false;
    // The foreground kind's own flags, without the background's or the blocking flags that
    // getFlags adds to a concealed door.
    uint32_t const kindFlags = getForegroundKind().getFlags();

    // Only a trap already found (state not 0) is disarmed, and this replaces the step. Without a
    // kit the step goes on.
    if ((kindFlags & TileFlag::TRAP) && state != 0 && character.hasSpellEffect(SpellID::AUTO_DISARM_TRAPS) &&
        world.isPlayer(character)) {
        if (auto kit = findCarried(character, ItemKind::TOOL_TRAP_TOOL_KIT)) {
            world.disarmWithKit(character, kit, position);
            return false;
        }
    }
    // The curse arms the bones at every attempt to enter, so the next check finds state set even
    // where a lurker was already used up.
    if (hasFlag(TileFlag::BONES) && character.hasSpellEffect(SpellID::CURSE_OF_HEL)) {
        changeTiles([&] { state = 1; });
    }
    // Anyone standing on the bones (a monster the character sneaks past, a
    // hero who spirit walked there) keeps the lurker down: it would rise onto them.
    if (hasFlag(TileFlag::BONES) && state != 0 && !level->isHeldByOther(position, &character) &&
        !character.isSpellsongActive(SpellID::HYMN_OF_THE_DEAD)) {
        if (raiseBoneLurker(*this, character, *level, position)) return false;
    }
    if (character.getTraitLevel(TraitID::NECROPHOBIA) != 0 && hasFlag(TileFlag::BONES)) {
        // Rolled anew at each attempt, so about half of them fail; it is reached only if no lurker
        // has just risen.
        if (unit() < 0.5) {
            play(SOUND_OW);
            logText(colours::RED, traitDefinitions[TraitID::NECROPHOBIA].getName() + "!");
            character.loseRemainingEnergy(false);
            return false;
        }
    }
    // A concealed door refuses like a wall, with no sound or log line to give it away. Illusionary
    // walls are let past, because the switch below reveals them.
    if ((kindFlags & TileFlag::DOOR) && (state & TileState::CONCEALED) && foreground != fg::ILLUSIONARY_WALL) {
        return false;
    }
    if (background == vorrak::level::tiles::bg::UNKNOWN_ROOM) {
        play(SOUND_ROOM_EXPLORED);
        pause(250);
        world.addToQuestLogs(QuestLog::ROOMS_EXPLORED);
        world.enterRoom(character, *level, position);
        return false;
    }
    if (background == bg::UNKNOWN_SHRINE) {
        play(SOUND_PROTECTED);
        pause(250);
        world.addToQuestLogs(QuestLog::SHRINES_DISCOVERED);
        world.buildShrine(character, position, *level);
        return false;
    }
    // Cases that return give the final answer and skip the blocking test at the end; those that
    // break still go through it.
    switch (foreground) {
        case fg::STAIRS_DOWN: triggerHint(vorrak::HintID::STAIRS_DOWN); break;
        case fg::CLOSED_DOOR:
        case fg::BOSS_DOOR: return enterDoor(*this, character);
        case fg::MAGIC_DOOR_CLOSED: return openMagicDoor(*this, character, position);
        case fg::ICE_BLOCK: return breakIce(*this, character, *level);
        case fg::ILLUSIONARY_WALL:
            if (state & TileState::CONCEALED) {
                // Once this bit is cleared, getFlags no longer adds the blocking flags for
                // concealment, so the wall stops hiding what lies behind it.
                changeTiles([&] { state &= uint8_t(~TileState::CONCEALED); });
                logLine(colours::BLUE, "[CHARACTER_FINDS_ILLUSION_WALL]");
                play(SOUND_EVASION);
            }
            return true;
        case fg::PORTCULLIS_CLOSED: return liftPortcullis(*this, character);
        case fg::CHEST:
        case fg::BLUE_CHEST_LOCKED:
        case fg::BLUE_CHEST_OPEN:
        case fg::GREEN_CHEST_LOCKED:
        case fg::GREEN_CHEST_OPEN:
            // Anyone standing on it (a monster the character sneaks past, a
            // hero) keeps the mimic hidden: the chest is entered like any other.
            if (state == 0 || level->isHeldByOther(position, &character)) return true;
            revealMimic(character, position);
            // Charged after the mimic had its chance to appear, and the step is refused as well.
            character.loseRemainingEnergy(true);
            return false;
        case fg::WATER_LURKER:
            // As with bones, anyone standing there keeps the lurker down for later.
            if (level->isHeldByOther(position, &character)) break;
            return raiseWaterLurker(*this, character, *level, position);
        default: break;
    }
    // The hint about items is given even if the test below then refuses the step.
    if (!level->getItemsAt(position).empty()) triggerHint(vorrak::HintID::ACTIVATING_TILES);
    return !hasFlag(TileFlag::BLOCKS_MOVEMENT);
}
