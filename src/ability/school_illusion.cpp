// The Illusion school: blinding, sleep and nightmares, confusion of one or many,
// mirror images, invisibility, the counterspell ward, telekinesis,
// will-o'-wisps, vanishing, the sanctum and the pentagram, Midas's touch and
// the djinni.
#include <vector>

#include "ability/school_helpers.h"
#include "ability/school_illusion.h"
#include "creatures/character_world.h"
#include "creatures/creature.h"
#include "creatures/monster.h"
#include "creatures/summoned_creature.h"
#include "engine/frame_lock.h"
#include "engine/sound_ids.h"
#include "game/save_game.h"
#include "items/item_ids.h"
#include "world/level.h"
#include "creatures/playable_character.h"
#include "items/item_creation.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak::ability {

namespace school {
namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using Creatures::Creature;
using S = SpellID;
using B = TargetingBits;
using D = AbilityDuration;

// The reach of the telekinetic push, the enemy's own tile counted.
constexpr int PUSH_TILES = 30;

// The turns are reckoned from the caster and its power, while the effect goes on the target. The
// profile pointer is used unchecked, so the spell must already be registered.
void apply(SpellID::Enum spell, Creature const& caster, Creature& target, int power, bool cumulative,
           std::vector<AttributeModifier> const& modifiers = {}) {
    SpellProfile const& profile = *SpellProfile::getSpellProfile(spell);
    profile.applyEffect(target, profile.effectTurns(caster, power), cumulative, modifiers);
}

// A turn shorter than the MEDIUM class: half the power and three.
int blindTurns(Creature const&, int power) { return power / 2 + 3; }
// Two turns longer than the SHORT class: a third of the power and five.
int illusionTurns(Creature const&, int power) { return power / 3 + 5; }

// Goes through inflictBlindness and not through apply, because the target may refuse: the sound
// tells the player whether it took hold. A power of 10 gives 10 / 2 + 3 = 8 turns, and the cast
// returns true either way.
bool blind(Creature& caster, int power, Creature& target) {
    spawnIconParticle(S::BLIND, target.getPosition(), {10});
    sound(target.inflictBlindness(own(S::BLIND).effectTurns(caster, power)) ? SOUND_CHAOS : SOUND_ABSORB);
    return true;
}

// Puts a wisp of a random colour on an empty, open tile and keeps the number of wisps on the level
// bounded by putting out an old one.
bool willOWisps(Creature& caster, int, Position2D<short> const& target) {
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    Position2D<short> const t = level->wrap(target);
    Tile& tile = level->getTile(t);
    if (tile.foreground != fg::EMPTY || tile.isBlocking()) {
        showInvalidTargetMessage();
        return false;
    }
    drawStarEffectForSpell(caster.getPosition(), S::WILL_O_WISPS);
    sound(SOUND_LIGHT);
    pause(250);
    std::vector<Position2D<short>> wisps;
    for (short x = 0; x < level->getSize(); ++x) {
        for (short y = 0; y < level->getSize(); ++y) {
            // The range test relies on the wisp kinds lying next to each other in value. The local
            // fg does not hide the namespace here, since a name before :: is looked up among
            // namespaces and types only.
            uint8_t const fg = level->getTileXY(x, y).foreground;
            if (fg >= fg::WISP_LIGHT_BLUE && fg <= fg::WISP_LIGHT_YELLOW) wisps.push_back({x, y});
        }
    }
    // At most three wisps light a level: with three or more, one goes out.
    std::optional<Position2D<short>> goesOut;
    // With two wisps nothing goes out and the new one makes three; with three, one goes out and
    // the new one brings the count back to three.
    if (wisps.size() >= 3) goesOut = wisps[size_t(Creatures::rollRange(0, int(wisps.size()) - 1))];
    uint8_t const wisp = uint8_t(Creatures::rollRange(fg::WISP_LIGHT_BLUE, fg::WISP_LIGHT_YELLOW));
    // Both tiles change under one lock, so no frame shows the old wisp gone and the new one not
    // yet there. The target tile was empty, so it cannot be the one that goes out.
    changeTiles([&] {
        if (goesOut) level->getTile(*goesOut).foreground = fg::EMPTY;
        tile.foreground = wisp;
    });
    // Wisps give light, so the light map has to follow both the new one and the one put out.
    invalidateLight();
    return true;
}

// The dodge bonus is 50 at any power; only the duration grows, for example 30 / 3 + 5 = 15 turns
// at a power of 30.
bool illusion(Creature& caster, int power) {
    drawStarEffectForSpell(caster.getPosition(), S::ILLUSION);
    sound(SOUND_GUST);
    caster.addSpellEffect(S::ILLUSION, own(S::ILLUSION).effectTurns(caster, power), false,
                          {AttributeModifier{AttributeID::DODGE_CHANCE, 50}});
    return true;
}

// Caster and power do not count here: fallAsleep alone decides, and only a success writes a log
// line. A target that stays awake gives the absorb sound, and the cast still returns true.
bool sleep(Creature&, int, Creature& target) {
    spawnIconParticle(S::SLEEP, target.getPosition(), {10});
    if (target.fallAsleep(false)) {
        sound(SOUND_SLEEP);
        Creatures::logMessage(formatTranslated("[CREATURE_FELL_ASLEEP]", target.getName()), Creatures::colours::BLUE);
    } else {
        sound(SOUND_ABSORB);
    }
    return true;
}

// The tiles the push scans from the enemy's own tile along the direction: on a
// wrapping level across the seam, elsewhere up to the level's edge.
std::vector<Position2D<short>> pushLine(Level const& level, Position2D<short> const& from, int sx, int sy) {
    // The first entry is the enemy's own tile, so an index into the line equals the number of
    // steps pushed. telekinesis relies on that.
    std::vector<Position2D<short>> line;
    for (int i = 0; i < PUSH_TILES; ++i) {
        int x = from.x + i * sx, y = from.y + i * sy;
        if (level.isWrapping()) {
            // Adding the size first brings a small negative coordinate back into range: on a level
            // of size 50, -3 becomes 47 and 52 becomes 2.
            x = std::abs(x + level.getSize()) % level.getSize();
            y = std::abs(y + level.getSize()) % level.getSize();
        } else if (!level.isInGrid(x, y)) {
            // Without wrapping the line just ends at the edge, so it can be shorter than
            // PUSH_TILES.
            break;
        }
        line.push_back({short(x), short(y)});
    }
    return line;
}

// Does one of two things: an enemy on the tile is hurt and pushed away from the caster, and a tile
// without one is worked from afar. A blocking tile is refused first.
bool telekinesis(Creature& caster, int power, Position2D<short> const& target) {
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    Position2D<short> const t = level->wrap(target);
    if (level->getTile(t).isBlocking()) {
        showInvalidTargetMessage();
        return false;
    }
    auto const enemy = Creatures::getEnemyAt(*level, t, caster.isHostile());
    if (!enemy) {
        // The force works the tile as the caster's own hand would; no stairs or portals.
        auto* character = dynamic_cast<Creatures::PlayableCharacter*>(&caster);
        // The result of the tile's activation becomes the result of the spell. A caster that is no
        // PlayableCharacter cannot work a tile and gets false.
        return character && level->getTile(t).activateTile(*character, t, false);
    }
    // A fifth of the power plus 1 to 5: at a power of 30 that is 7 to 11 before resistance and
    // armour.
    spellDamage(caster, *enemy, S::TELEKINESIS, power / 5 + Creatures::rollRange(1, 5), DamageType::PHYSICAL);
    presentation().playRandomBlowSound();
    // The dead are not pushed; everything below moves a living enemy.
    if (!enemy->isAlive()) return true;
    Position2D<short> const from = enemy->getPosition();
    // Each difference yields -1, 0 or 1, so the push follows one of eight directions. With the
    // caster at (2, 3) and the enemy at (5, 3) it is (1, 0).
    int const sx = (from.x > caster.getX()) - (from.x < caster.getX());
    int const sy = (from.y > caster.getY()) - (from.y < caster.getY());
    std::vector<Position2D<short>> const line = pushLine(*level, from, sx, sy);
    // The goal is the farthest free tile before the first blocking one. With step 1 free, step 2
    // held by a creature, step 3 free and a wall at step 4, the goal is step 3.
    std::optional<size_t> goal;
    for (size_t i = 0; i < line.size(); ++i) {
        if (level->getTile(line[i]).isBlocking()) break;
        if (level->isUnoccupied(line[i].x, line[i].y)) goal = i;
    }
    // No free tile on the line leaves the enemy where it stands, but the hit has been dealt, so
    // the cast returns true.
    if (!goal) return true;
    // It passes over the creatures on its way: it is set down (through the
    // level's door) only on the free tiles, and over a held one only drawn.
    for (size_t i = 1; i <= *goal; ++i) {
        // A refused step changes only where the enemy is drawn, under the frame lock because the
        // drawing reads that position. The goal itself was found free, so the flight ends on a
        // tile that can take the enemy.
        if (!level->placeCreature(*enemy, line[i], Level::Landing::EXACT)) {
            std::lock_guard lock(frameLock());
            enemy->getDrawPosition() = {float(line[i].x), float(line[i].y)};
        }
        // Each step is shown for 200 ms, so a push of three tiles takes 600 ms.
        pause(200);
    }
    return true;
}

// Both bonuses are fixed; the power only sets the turns, through the FLEETING class.
bool invisibility(Creature& caster, int power) {
    sound(SOUND_JINGLE);
    drawStarEffectForSpell(caster.getPosition(), S::INVISIBILITY);
    apply(S::INVISIBILITY, caster, caster, power, false,
          {AttributeModifier{AttributeID::DODGE_CHANCE, 50}, AttributeModifier{AttributeID::ATTACK, 30}});
    return true;
}

// Applied as cumulative, as massConfusion does, unlike the spells of this school that the caster
// puts on itself.
bool confusion(Creature& caster, int power, Creature& target) {
    sound(SOUND_CHAOS);
    drawStarEffectForSpell(target.getPosition(), S::CONFUSION);
    apply(S::CONFUSION, caster, target, power, true);
    return true;
}

// Carries no attribute modifiers: the effect is present on the caster under the spell's id for its
// turns, and that is all this function sets.
bool counterspell(Creature& caster, int power) {
    sound(SOUND_DING);
    drawStarEffectForSpell(caster.getPosition(), S::COUNTERSPELL);
    apply(S::COUNTERSPELL, caster, caster, power, false);
    return true;
}

// Moves the caster to a random tile of plain, empty floor anywhere on the level. With no such tile
// the caster stays where it is, after the star and the sound, and the cast still returns true.
bool vanish(Creature& caster, int) {
    drawStarEffectForSpell(caster.getPosition(), S::VANISH);
    pause(500);
    sound(SOUND_CHAOS);
    Level* level = caster.getCurrentLevel();
    if (!level) return true;
    std::vector<Position2D<short>> candidates;
    // The outermost ring of tiles is left out: on a level of size 50 the coordinates run from 1 to
    // 48.
    for (short x = 1; x <= level->getSize() - 2; ++x) {
        for (short y = 1; y <= level->getSize() - 2; ++y) {
            Tile const& tile = level->getTileXY(x, y);
            if (tile.background != level->getFloorKind() || tile.foreground != fg::EMPTY) continue;
            // Nor onto anyone else: an enemy, a charmed monster, a hero or an ally.
            if (level->isHeldByOther({x, y}, &caster)) continue;
            candidates.push_back({x, y});
        }
    }
    if (candidates.empty()) return true;
    Position2D<short> const to = candidates[size_t(Creatures::rollRange(0, int(candidates.size()) - 1))];
    level->placeCreature(caster, to, Level::Landing::EXACT);
    return true;
}

// Works only on a target under the SLEEP effect. That is tested before any sound, so a waking
// target costs nothing but the message.
bool nightmare(Creature& caster, int, Creature& target) {
    if (!target.hasSpellEffect(S::SLEEP)) {
        showInvalidTargetMessage();
        return false;
    }
    sound(SOUND_DEATH_CRY);
    drawStarEffectForSpell(target.getPosition(), S::NIGHTMARE);
    spawnIconParticle(S::NIGHTMARE, target.getPosition(), {4});
    // Kills outright instead of going through spellDamage, so no amount is rolled and the target's
    // hit points do not matter. The caster is given both as the cause by name and as the killer.
    target.die(caster.getName(), &caster);
    return true;
}

// Turns a sanctum into a pentagram and a pentagram into a sanctum; a tile with anything else is
// refused.
bool transmutation(Creature& caster, int, Position2D<short> const& target) {
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    Position2D<short> const t = level->wrap(target);
    Tile& tile = level->getTile(t);
    if (tile.foreground != fg::SANCTUM && tile.foreground != fg::PENTAGRAM) {
        showInvalidTargetMessage();
        return false;
    }
    sound(SOUND_MAGIC_BLAST);
    drawStarEffectForSpell(caster.getPosition(), S::TRANSMUTATION);
    drawStarEffectForSpell(t, S::TRANSMUTATION);
    pause(400);
    // The picture of the old foreground has to be taken before changeTiles swaps it, or the fading
    // particle would show the new one.
    graphics::ParticleProperties old = particleOn(tile.getForegroundKind().getTexture(), t);
    old.fadeSpeed = 8;
    old.growth = 0.05f;
    presentation().spawnParticle(old);
    // The check at the top leaves only these two kinds, so whatever is not a sanctum here is a
    // pentagram.
    changeTiles([&] { tile.foreground = tile.foreground == fg::SANCTUM ? fg::PENTAGRAM : fg::SANCTUM; });
    return true;
}

// Confuses the enemies in a square around the caster, walls or not, since no line of sight is
// tested.
bool massConfusion(Creature& caster, int power) {
    sound(SOUND_CHAOS);
    Level* level = caster.getCurrentLevel();
    if (!level) return true;
    // A power of 30 gives a reach of 8, a square of 17 by 17 tiles.
    int const reach = power / 10 + 5;
    for (int dx = -reach; dx <= reach; ++dx) {
        for (int dy = -reach; dy <= reach; ++dy) {
            Position2D<short> const p{short(caster.getX() + dx), short(caster.getY() + dy)};
            if (!level->isWrapping() && !level->isInGrid(p.x, p.y)) continue;
            auto const enemy = Creatures::getEnemyAt(*level, p, caster.isHostile());
            if (!enemy) continue;
            // The effect is that of CONFUSION, so its turns come from the CONFUSION profile and
            // not from the one of MASS_CONFUSION, which only gives the star.
            apply(S::CONFUSION, caster, *enemy, power, true);
            drawStarEffectForSpell(enemy->getPosition(), S::MASS_CONFUSION);
        }
    }
    return true;
}

// Kills the target without a damage roll and leaves a pile of coins whose size depends on the
// power and two rolls.
bool midasTouch(Creature& caster, int power, Creature& target) {
    sound(SOUND_DING);
    drawStarEffectForSpell(target.getPosition(), S::MIDAS_TOUCH);
    pause(300);
    // Read before die is called, so that the coins fall where the target stood whatever its death
    // does to it.
    Position2D<short> const at = target.getPosition();
    target.die(Creatures::spellName(S::MIDAS_TOUCH), &caster);
    // Two statements fix which draw is which; as arguments of one call their order would be left
    // to the compiler.
    int const r1 = d100();
    int const r2 = d100();
    ItemID const pile = midasPile(power, r1, r2);
    if (Level* level = caster.getCurrentLevel()) level->addItem(at, createItem(pile, 1));
    return true;
}

}  // namespace
}  // namespace school

// The large pile is tested first and wins when both rolls succeed. With rolls of 1 to 100, a power
// of 80 gives large at 34 or less on the second roll, else medium at 59 or less on the first.
// Medium becomes possible at a power of 61 and large at 69; from 102 on the pile is always large.
ItemID midasPile(int power, int firstRoll, int secondRoll) {
    if (secondRoll <= 3 * power - 206) return ItemKind::COINS_LARGE;
    if (firstRoll <= 3 * power - 181) return ItemKind::COINS_MEDIUM;
    return ItemKind::COINS_SMALL;
}

// Registers the school's spells. Where a turnsRule is set on the profile that store returns, it
// takes the place of the duration class named in the constructor.
void SpellProfile::initializeIllusionMagic() {
    using namespace school;
    using T = SpellTargetType;
    using C = Creatures::CreatureType::Enum;
    SpellSchool const school(SpellSchool::ILLUSION);
    std::initializer_list<B::Enum> const line{B::STRAIGHT_LINE};
    // The tile test for CONJURE_DJINNI, which thereby needs a pentagram. TRANSMUTATION can make
    // one out of a sanctum.
    auto const pentagram = [](Level& level, Position2D<short> const& p) {
        return level.getTile(level.wrap(p)).foreground == fg::PENTAGRAM;
    };
    store(std::make_unique<CreatureTargetSpell>(S::BLIND, 1, school, T::ENEMY, D::MEDIUM, 3, false, false, line, C::NONE, blind))
        .turnsRule = blindTurns;
    store(std::make_unique<TileTargetSpell>(S::WILL_O_WISPS, 2, school, 3, false, line, willOWisps));
    store(std::make_unique<CasterTargetSpell>(S::ILLUSION, 3, school, D::SHORT, 5, false, illusion)).turnsRule = illusionTurns;
    store(std::make_unique<CreatureTargetSpell>(S::SLEEP, 4, school, T::ENEMY, D::NOT_APPLICABLE, 3, false, false, line, C::NONE, sleep));
    store(std::make_unique<TileTargetSpell>(S::TELEKINESIS, 5, school, 5, false, line, telekinesis));
    store(std::make_unique<CasterTargetSpell>(S::INVISIBILITY, 6, school, D::FLEETING, 8, false, invisibility));
    store(std::make_unique<CreatureTargetSpell>(S::CONFUSION, 7, school, T::ENEMY, D::SHORT, 4, false, false, line, C::NONE, confusion));
    store(std::make_unique<CasterTargetSpell>(S::COUNTERSPELL, 8, school, D::FLEETING, 8, false, counterspell));
    store(std::make_unique<CasterTargetSpell>(S::VANISH, 9, school, D::NOT_APPLICABLE, 8, true, vanish));
    // The targeting asks only for an enemy in a straight line; that it must be asleep is left to
    // nightmare itself.
    store(std::make_unique<CreatureTargetSpell>(S::NIGHTMARE, 10, school, T::ENEMY, D::NOT_APPLICABLE, 5, false, false, line, C::NONE, nightmare));
    store(std::make_unique<TileTargetSpell>(S::TRANSMUTATION, 12, school, 7, true, line, transmutation));
    store(std::make_unique<CasterTargetSpell>(S::MASS_CONFUSION, 13, school, D::SHORT, 12, false, massConfusion));
    // The one spell of the school that needs its target next to the caster instead of in a
    // straight line.
    store(std::make_unique<CreatureTargetSpell>(S::MIDAS_TOUCH, 14, school, T::ENEMY, D::PERMANENT, 4, true, false, std::initializer_list<TargetingBits::Enum>{B::ADJACENT}, C::NONE, midasTouch));
    // The last argument is false, so summonOnTile takes nothing off the tile before the djinni
    // appears.
    store(std::make_unique<TileTargetSpell>(S::CONJURE_DJINNI, 15, school, 20, true, line, pentagram,
                                            summonOnTile(S::CONJURE_DJINNI, Creatures::SummonType::DJINN, SOUND_GENIE, false)));
}

}  // namespace vorrak::ability
