// What the tile a playable character has just entered does to it, drinking
// from water, whether the character may step off its tile, and mimics.
#include <algorithm>
#include <optional>

#include "creatures/monster.h"
#include "creatures/playable_character.h"
#include "engine/log.h"
#include "engine/sound_ids.h"
#include "world/level.h"
#include "world/tile.h"
#include "world/tile_activation.h"
#include "world/tile_play.h"
#include "world/tile_rules.h"
#include "world/tile_world.h"

namespace {

// Fire on the tile: put out by BREATH_OF_WINTER, else it burns and the burnt
// character loses time.
void burn(Tile& tile, PlayableCharacter& character, int minimum, int maximum, int energy) {
    if (character.hasSpellEffect(SpellID::BREATH_OF_WINTER)) {
        changeTiles([&] { tile.foreground = fg::EMPTY; });
        play(SOUND_DOUSE);
        return;
    }
    int const amount = uniform(minimum, maximum);
    int const dealt = character.takeDamage(nullptr, tile.getForegroundKind().getName(), amount, DamageType::FIRE,
                                           false, false);
    if (dealt > 0) character.spendEnergy(energy);
}

// The chance in per cent of tearing free of a web, the one the roll against
// a real of [0, 100) uses and its lines show: within 0 to 100, as the roll
// treats it (below 0 never free, above 100 always).
double webBreakFreeChance(PlayableCharacter const& character) {
    if (character.getTraitLevel(TraitID::ESCAPE_ARTIST) != 0) return 100.0;
    double const chance =
        (character.getAttribute(AttributeID::STRENGTH) + character.getAttribute(AttributeID::DEXTERITY)) * 0.5 +
        (character.getAttribute(AttributeID::LUCK) * 0.2 + 10.0);
    return std::clamp(chance, 0.0, 100.0);
}

}  // namespace

namespace vorrak::level::tiles {

bool teleport(Tile const& teleporter, PlayableCharacter& character) {
    Level* level = character.getCurrentLevel();
    Position2D<short> const target{short(teleporter.state), short(teleporter.data1)};
    // Nobody lands on a living creature: a monster there makes room; a hero,
    // an ally or a monster with no room to step to shuts the way.
    if (!level || !level->makeRoomFor(target) || level->isHeldByOther(target, &character)) return false;
    auto& world = TileWorld::current();
    world.drawStarEffect(character.getPosition(), colours::YELLOW);
    play(SOUND_JINGLE);
    pause(300);
    if (!level->placeCreature(character, target, Level::Landing::EXACT)) return false;
    world.drawStarEffect(target, colours::YELLOW);
    return true;
}

}  // namespace vorrak::level::tiles

void Tile::applyTileEffects(PlayableCharacter& character) {
    auto& world = vorrak::level::TileWorld::current();
    switch (foreground) {
        case fg::TELEPORTER:
            if (character.hasSpellEffect(SpellID::TELEPORT_SHIELD)) {
                logLine(colours::BLUE, "[CREATURE_PROTECTED_FROM_TELEPORT]", character.getName());
            } else {
                teleport(*this, character);
            }
            break;
        case fg::POISON:
            character.inflictPoison(1);
            character.takeDamage(nullptr, getForegroundKind().getName(), 1, DamageType::POISON, false, false);
            presentation().playRandomBlowSound();
            break;
        case fg::CAMPFIRE:
        case fg::FLAMES_SMALL: burn(*this, character, 1, 1, 10); break;
        case fg::FLAMES_NORMAL: burn(*this, character, 1, 3, 20); break;
        case fg::FLAMES_LARGE: burn(*this, character, 1, 5, 30); break;
        default: break;
    }
    bool const flying = character.isFlying();
    if (background == bg::MAGMA && !flying) {
        if (character.takeDamage(nullptr, getBackgroundKind().getName(), 5, DamageType::FIRE, false, false) > 0) {
            character.loseRemainingEnergy(false);
        }
    }
    if (hasFlag(TileFlag::LAVA) && !flying) {
        if (character.takeDamage(nullptr, getBackgroundKind().getName(), 10, DamageType::FIRE, false, false) > 0) {
            character.loseRemainingEnergy(false);
        }
    }
    if (hasFlag(TileFlag::WATER) && !flying && !character.hasSpellEffect(SpellID::WALK_ON_WATER)) {
        drinkWaterTile(character);
        world.applyWetStatus(character);
        if (character.getTraitLevel(TraitID::SWIMMING) != 0) {
            play(SOUND_SPLISH);
        } else {
            int const amount = character.hasSpellEffect(SpellID::CURSE_OF_NJORD) ? 2 : 1;
            character.takeDamage(nullptr, getBackgroundKind().getName(), amount, DamageType::TRUE, false, false);
            play(SOUND_SPLASH);
            character.loseRemainingEnergy(false);
        }
    }
}

void Tile::drinkWaterTile(PlayableCharacter& character) {
    auto& world = vorrak::level::TileWorld::current();
    if (!world.isPlayer(character)) return;
    world.changeWater(character, 200);
    world.fillWaterskins(character);
}

bool Tile::tryLeaveTile(PlayableCharacter& character) {
    if (foreground == fg::WEB && !character.hasSpellEffect(SpellID::ETHERALNESS)) {
        if (character.hasSpellEffect(SpellID::AURA_OF_FIRE)) {
            changeTiles([&] { foreground = fg::EMPTY; });
            play(SOUND_FLAME);
            return true;
        }
        double const chance = webBreakFreeChance(character);
        int const shown = static_cast<int>(chance);
        if (chance >= unit() * 100.0) {
            logLine(colours::WHITE, "[CHARACTER_BREAK_FREE]", character.getName(), shown);
            character.spendEnergy(15);
            return true;
        }
        play(SOUND_OW);
        logLine(colours::GREY, "[CHARACTER_STUCK]", character.getName(), shown);
        character.spendEnergy(40);
        pause(200);
        return false;
    }
    if (hasFlag(TileFlag::PIT)) {
        bool const held = globalRandom.coinFlip(0.5);
        if (held && character.getTraitLevel(TraitID::CLIMBING) == 0 &&
            character.getTraitLevel(TraitID::ESCAPE_ARTIST) == 0 && !character.isFlying()) {
            logLine(colours::GREY, "[CHARACTER_STUCK]", character.getName(), 50);
            play(SOUND_OW);
            character.spendEnergy(40);
            pause(200);
            return false;
        }
    }
    if (foreground == fg::PORTCULLIS_OPEN) {
        changeTiles([&] { foreground = fg::PORTCULLIS_CLOSED; });
        play(SOUND_METAL);
        logLine(colours::GREY, "[PORTCULLIS_FALL]");
    }
    return true;
}

void Tile::revealMimic(Creature& disturber, Position2D<short> const& position) {
    if (state == 0) {
        writeLog(LogLevel::WARNING, "Tried to reveal a mimic on a tile that is not flagged as a mimic tile");
        return;
    }
    // Anyone else standing on the chest keeps the mimic hidden, as one on
    // bones keeps a bone lurker down: two creatures never share a cell. The
    // disturber standing on it itself (a spirit walk took it there) has the
    // mimic leap out onto the nearest free floor; with none it stays hidden.
    Level* level = disturber.getCurrentLevel();
    if (!level || level->isHeldByOther(position, &disturber)) return;
    std::optional<Position2D<short>> rises = position;
    if (disturber.getPosition() == position) rises = level->nearestFreeCell(position, &disturber);
    if (!rises) return;
    changeTiles([&] {
        foreground = fg::EMPTY;
        state = 0;
    });
    vorrak::level::TileWorld::current().spawnMonsterAt(*level, *rises, vorrak::Creatures::MonsterID::MIMIC, false);
    logLine(colours::RED, "[CREATURE_DISTURBS_MIMIC]", disturber.getName());
}
