// The Earth school: breaking boulders and ice, digging through walls, graves
// and hidden treasure, golems, thrown rocks and gems, the earthquake, stone
// skin and blue crystals from gems.
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "ability/school_helpers.h"
#include "creatures/character_world.h"
#include "creatures/creature.h"
#include "creatures/summoned_creature.h"
#include "engine/sound_ids.h"
#include "game/save_game.h"
#include "items/item_ids.h"
#include "world/level.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/player.h"
#include "engine/game_engine.h"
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

// The colour is looked up on first use and then kept. As a function-local static it does not
// depend on the school data being ready during start-up, which a namespace-scope constant might.
graphics::Colour const& earthColour() {
    static graphics::Colour const colour = SpellSchool(SpellSchool::EARTH_MAGIC).getColour();
    return colour;
}

// Does nothing when there is no level or the item is null, so callers can pass the result of
// createItem straight in without checking it.
void putItem(Creature& caster, Position2D<short> const& tile, std::shared_ptr<Item> item) {
    if (Level* level = caster.getCurrentLevel(); level && item) level->addItem(tile, std::move(item));
}

// Handles three kinds of obstacle in turn: a block of ice, a petrified hero and, for whatever is
// left, a boulder. That last case does not test the tile again; it relies on the filter given at
// registration.
bool breakBoulder(Creature& caster, int, Position2D<short> const& target) {
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    Position2D<short> const t = level->wrap(target);
    Tile& tile = level->getTile(t);
    sound(SOUND_EARTH);
    drawStarEffectForSpell(caster.getPosition(), S::BREAK_BOULDER);
    if (tile.foreground == fg::ICE_BLOCK) {
        sound(SOUND_EARTH);
        // A draw of 20 or less leaves water drops behind, otherwise the tile is bare. Like the
        // other direct writes to a tile in this school, the change is made inside changeTiles.
        uint8_t const after = d100() <= 20 ? fg::WATERDROPS : 0;
        changeTiles([&] { tile.foreground = after; });
        return true;
    }
    if (tile.foreground >= fg::PETRIFIED_HERO_1 && tile.foreground <= fg::PETRIFIED_HERO_5) {
        // Fetched before the foreground is cleared; afterwards the tile's foreground kind would no
        // longer be the statue, and its image could not fade away.
        Texture* statue = tile.getForegroundKind().getTexture();
        changeTiles([&] { tile.foreground = fg::EMPTY; });
        graphics::ParticleProperties fading = particleOn(statue, t);
        fading.fadeSpeed = 4;
        presentation().spawnParticle(fading);
        // An even chance between a random special item and a plain rock.
        bool const treasure = Creatures::coinFlip();
        putItem(caster, t, createItem(treasure ? randomItemId(ItemRarity::SPECIAL, ItemType::OTHER) : ItemKind::AMMO_BULLET_ROCK, 1));
        return true;
    }
    changeTiles([&] { tile.foreground = fg::EMPTY; });
    Creatures::logMessage(Creatures::translate("[BOULDER_DESTROYED]"), Creatures::colours::BLUE);
    spawnIconParticle(S::BREAK_BOULDER, t, {4});
    // The lower the number, the better the find, so halving it favours miners. A draw of 70 is
    // normally a rock, but halved to 35 it is a blue crystal. Gems come from 1 to 7 without the
    // perk and from 2 to 15 with it.
    int r = d100();
    if (caster.hasPerk(PerkID::MINING)) r /= 2;
    ItemID found = 0;
    if (r >= 36) found = ItemKind::AMMO_BULLET_ROCK;
    else if (r >= 21) found = ItemKind::CRYSTAL_BLUE;
    else if (r >= 8) found = ItemKind::AMMO_BULLET_STEEL;
    else if (r >= 1) found = randomItemId(ItemRarity::UNCOMMON, ItemType::GEM);
    // A miner's draw of 1 is halved to 0, matches no band and leaves nothing on the tile.
    if (found != 0) putItem(caster, t, createItem(found, 1));
    return true;
}

// Adds the full power to strength, so power 40 gives 40 points, for as long as the profile's
// effectTurns says.
bool earthenStrength(Creature& caster, int power) {
    drawStarEffectForSpell(caster.getPosition(), S::EARTHEN_STRENGTH);
    sound(SOUND_CATAPULT);
    pause(500);
    own(S::EARTHEN_STRENGTH).applyEffect(caster, own(S::EARTHEN_STRENGTH).effectTurns(caster, power), false,
                                         std::vector{AttributeModifier{AttributeID::STRENGTH, int16_t(power)}});
    return true;
}

// The effect changes no attribute; being present on the caster is all it records.
bool senseEarth(Creature& caster, int power) {
    drawStarEffectForSpell(caster.getPosition(), S::SENSE_EARTH);
    sound(SOUND_DING);
    pause(500);
    own(S::SENSE_EARTH).applyEffect(caster, own(S::SENSE_EARTH).effectTurns(caster, power), false, std::vector<AttributeModifier>{});
    return true;
}

// Kills without a damage roll and ignores the power. The GOLEM filter at registration confines it,
// as nothing here checks the target's type.
bool destroyGolem(Creature& caster, int, Creature& target) {
    drawStarEffect(target.getPosition(), earthColour());
    sound(SOUND_EARTH);
    pause(500);
    target.die(Creatures::spellName(S::DESTROY_GOLEM), &caster);
    return true;
}

bool rockThrow(Creature& caster, int power, Creature& target) {
    sound(SOUND_CATAPULT);
    throwSprite("boulder.png", caster, target.getPosition());
    // Tested after the throw, so the boulder is seen to fly and is then absorbed. The result is
    // still true: a blocked rock counts as a completed cast.
    if (target.hasSpellEffect(S::WARD_AGAINST_MISSILES)) {
        Creatures::logMessage(formatTranslated("[CREATURE_PROTECTED_FROM_MISSILES]", target.getName()),
                              Creatures::colours::WHITE);
        sound(SOUND_ABSORB);
        return true;
    }
    // With power 23 the top is 2 * 4 + 2 = 10, so the rock does 1 plus 1 to 10, that is 2 to 11,
    // before strength is added. The guard on the next line avoids a roll with an empty range.
    int const top = 2 * (power / 5) + 2;
    int damage = 1 + (top < 2 ? 1 : Creatures::rollRange(1, top));
    damage += caster.getAttribute(AttributeID::STRENGTH) / 4;
    // Applied after the strength bonus, so it reduces the whole blow. The third is rounded down:
    // 16 points become 16 - 5 = 11.
    if (caster.getType() == GameObject::MONSTER) damage -= damage / 3;
    spellDamage(caster, target, S::ROCK_THROW, damage, DamageType::PHYSICAL);
    return true;
}

// Cures and then protects: petrification already on the target is lifted before the protective
// effect is added. The turns come from the caster's power, though the target receives the effect.
bool protectionFromPetrification(Creature& caster, int power, Creature& target) {
    drawStarEffectForSpell(caster.getPosition(), S::PROTECTION_FROM_PETRIFICTATION);
    sound(SOUND_EARTH);
    pause(500);
    target.removeSpellEffect(S::PETRIFY);
    own(S::PROTECTION_FROM_PETRIFICTATION)
        .applyEffect(target, own(S::PROTECTION_FROM_PETRIFICTATION).effectTurns(caster, power), false, std::vector<AttributeModifier>{});
    return true;
}

bool gemBlast(Creature& caster, int power, Creature& target) {
    sound(SOUND_JINGLE);
    Position2D<short> const at = target.getPosition();
    throwSprite("gem_blast.png", caster, at);
    // Sends 16 shards outwards in a full circle, an eighth of pi apart. For k = 4 the sine is 1
    // and the cosine practically 0, so that shard moves 0.05 sideways on each update.
    for (int k = 0; k < 16; ++k) {
        graphics::ParticleProperties shard = particleOn("star.png", at);
        float const dx = 0.05f * float(std::sin(k * std::numbers::pi / 8.0));
        float const dy = 0.05f * float(std::cos(k * std::numbers::pi / 8.0));
        shard.onUpdate = [dx, dy](Particle& particle) { particle.move(dx, dy); };
        shard.colour = graphics::Colour{0, 255, 0};
        shard.fadeSpeed = 6;
        shard.size = (1.0f + Creatures::uniformReal()) / 4.0f;
        presentation().spawnParticle(shard);
    }
    sound(SOUND_GLASS);
    pause(500);
    // The damage moves in steps of eight. With power 50 the bounds are 5 and 11; a draw of 5 gives
    // 8 * 5 + 8 = 48 points and a draw of 11 gives 96.
    int const n = roll(power / 10, power / 5 + 1);
    spellDamage(caster, target, S::GEM_BLAST, 8 * n + 8, DamageType::MAGIC);
    // The chance of blindness grows with the power, since the draw must fall below it. At power 50
    // the value passed is 50 / 5 + 1 = 11.
    if (d100() < power) target.inflictBlindness(power / 5 + 1);
    return true;
}

// Decides which walls the portal spell may open. The portal function does not repeat these tests,
// so a tile it must not touch has to be refused here.
bool portalFilter(Level& level, Position2D<short> const& position) {
    Position2D<short> const p = level.wrap(position);
    Tile const& tile = level.getTile(p);
    if (!tile.isBlocking() || tile.hasFlag(TileFlag::PROTECTED)) return false;
    // isBlocking may be true because of something standing on the tile. The portal replaces just
    // the background, so the background itself must be what bars the way; otherwise the spell
    // would open nothing.
    if ((tile.getBackgroundKind().getFlags() & TileFlag::BLOCKS_MOVEMENT) == 0) return false;
    int const last = level.getSize() - 1;
    // Keeps the outer ring of a level that does not wrap. In a level of size 40 the last index is
    // 39, so rows and columns 0 and 39 are refused. A wrapping level has no such edge.
    return level.isWrapping() || (p.x != 0 && p.y != 0 && p.x != last && p.y != last);
}

bool portal(Creature& caster, int, Position2D<short> const& target) {
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    Tile& tile = level->getTile(level->wrap(target));
    // The wall becomes this level's own kind of floor. The foreground is left as it was.
    changeTiles([&] { tile.background = level->getFloorKind(); });
    // Light worked out while the wall stood no longer fits once the tile is open.
    invalidateLight();
    sound(SOUND_EARTH);
    pause(250);
    return true;
}

// Adds to the target's current armour points at once and leaves no lasting effect. With power 30
// the gain is 30 / 6 + 5 = 10.
bool mending(Creature& caster, int power, Creature& target) {
    drawStarEffectForSpell(caster.getPosition(), S::MENDING);
    sound(SOUND_METAL);
    pause(500);
    target.setArmour(target.getArmour() + power / 6 + 5);
    return true;
}

// The filter for creating a golem. It accepts breakable tiles, but unlike the filter for breaking
// boulders it makes no exception for ice.
bool breakableFilter(Level& level, Position2D<short> const& position) {
    return level.getTile(level.wrap(position)).hasFlag(TileFlag::BREAKABLE);
}

bool acid(Creature& caster, int, Creature& target) {
    drawStarEffectForSpell(caster.getPosition(), S::ACID);
    presentation().waitForParticle(
        Creatures::spawnProjectile(caster, target.getPosition(), "acid_splash.png", SOUND_SPLASH, true));
    // Has to be read before it is set to zero, because the damage is built on it. A target with 10
    // armour takes 2 to 4 plus 20, so 22 to 24 points before other defences, while one without
    // armour takes just 2 to 4.
    int const armour = target.getArmour();
    target.setArmour(0);
    sound(SOUND_DOUSE);
    spellDamage(caster, target, S::ACID, Creatures::rollRange(2, 4) + 2 * armour, DamageType::POISON);
    return true;
}

// Digs up an undisturbed grave or a hidden treasure. A grave may release an undead instead of a
// reward; otherwise both lead to the same draw for coins or a chest.
bool unearthTreasure(Creature& caster, int, Position2D<short> const& target) {
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    Position2D<short> const t = level->wrap(target);
    Tile& tile = level->getTile(t);
    // A caster with the paladin trait may not disturb graves, so for them the tile counts as an
    // invalid target. Hidden treasure is open to them like anyone else.
    bool const grave = tile.foreground == fg::GRAVE_UNDISTURBED && caster.getTraitLevel(TraitID::PALADIN) == 0;
    bool const hidden = tile.foreground == fg::HIDDEN_TREASURE && tile.state != 0;
    // Refuses before any sound or tile change, so an unsuitable tile stays untouched.
    if (!grave && !hidden) {
        showInvalidTargetMessage();
        return false;
    }
    sound(SOUND_DIG);
    if (grave) {
        // Marks the grave as dug, so it no longer matches the test above and cannot be opened
        // twice. Hidden treasure is cleared from its tile further down to the same end.
        changeTiles([&] { tile.foreground = fg::GRAVE_DUG; });
        // A draw of 24 or less wakes an undead, provided nobody stands on the grave. If the tile
        // is occupied, the digging goes on to the treasure instead.
        if (d100() <= 24 && level->isUnoccupied(t.x, t.y)) {
            sound(SOUND_MOAN);
            auto const kind = Creatures::randomMonsterId(1, level->getDepth(), Creatures::CreatureType::UNDEAD);
            if (auto risen = level->spawnMonsterAt(t, kind, true)) {
                // Lets the creature appear gradually in 100 steps. The loop ends at 0.99, so the
                // call after it is needed to make the creature fully visible.
                for (int i = 0; i < 100; ++i) {
                    risen->setAppearProgress(float(i) * 0.01f);
                    pause(10);
                }
                risen->setAppearProgress(1.0f);
            }
            // The undead takes the place of the reward. No treasure follows, even if no creature
            // could be spawned.
            return true;
        }
    } else {
        changeTiles([&] { tile.foreground = fg::EMPTY; });
    }
    int const r = d100();
    // Up to 40 gives coins, 41 to 45 a locked green chest and 46 to 48 an open one. Anything
    // higher places a chest without naming its kind.
    if (r <= 40) putItem(caster, t, createRandomCoins());
    else if (r <= 45) level->placeChest(t, fg::GREEN_CHEST_LOCKED, false, std::nullopt);
    else if (r <= 48) level->placeChest(t, fg::GREEN_CHEST_OPEN, false, std::nullopt);
    else level->placeChest(t, std::nullopt, false, std::nullopt);
    return true;
}

bool earthquake(Creature& caster, int power) {
    drawStarEffectForSpell(caster.getPosition(), S::EARTHQUAKE);
    sound(SOUND_EARTH);
    // Remembered before the shaking, so the camera can be put back exactly where it was once the
    // random offsets are over.
    Position2D<float> const centre = caster.getDrawPosition();
    for (int i = 0; i < 50; ++i) {
        float const u1 = Creatures::uniformReal(), u2 = Creatures::uniformReal();
        presentation().setCamera({centre.x + u1, centre.y + u2});
        pause(50);
    }
    presentation().setCamera(centre);
    Level* level = caster.getCurrentLevel();
    if (!level) return true;
    // With power 30 this is (2 + 7) / 2 = 4, and the offsets then run from -4 to 3 in both
    // directions. The power counts slowly: 15 more points add half a tile before rounding.
    int const r = (power / 15 + 7) / 2;
    for (int dx = -r; dx < r; ++dx) {
        for (int dy = -r; dy < r; ++dy) {
            Position2D<short> const p{short(caster.getX() + dx), short(caster.getY() + dy)};
            // Positions outside a level that does not wrap are skipped before anyone is looked up
            // there.
            if (!level->isWrapping() && !level->isInGrid(p.x, p.y)) continue;
            auto const enemy = Creatures::getEnemyAt(*level, p, caster.isHostile());
            // The shaking ground does not reach a creature in flight.
            if (!enemy || enemy->isFlying()) continue;
            // With power 30 the roll is 0 to 15, and the total is 4 + roll + 10, so 14 to 29
            // points. Each enemy gets a roll of its own. Below power 2 half the power is 0, so
            // there is nothing to roll.
            int const shake = power < 2 ? 0 : Creatures::rollRange(0, power / 2);
            spellDamage(caster, *enemy, S::EARTHQUAKE, 4 + shake + power / 3, DamageType::PHYSICAL);
        }
    }
    return true;
}

bool stoneskin(Creature& caster, int power) {
    drawStarEffectForSpell(caster.getPosition(), S::STONESKIN);
    sound(SOUND_EARTH);
    pause(500);
    own(S::STONESKIN).applyEffect(caster, own(S::STONESKIN).effectTurns(caster, power), false,
                                  std::vector{AttributeModifier{AttributeID::ARMOUR, int16_t(power / 2)}});
    // The effect above raises the armour attribute for a time; this line raises the current armour
    // points by the same amount at once. With power 41 both get 20.
    caster.setArmour(caster.getArmour() + power / 2);
    return true;
}

// Turns one gem into blue crystals. A missing gem gives false before anything is shown or spent.
bool energyOfTheStones(Creatures::Player& caster, int, std::shared_ptr<Item> const& gem) {
    if (!gem) return false;
    drawStarEffectForSpell(caster.getPosition(), S::ENERGY_OF_THE_STONES);
    sound(SOUND_LIGHT);
    pause(500);
    sound(SOUND_EARTH);
    // The gem is used up whatever the draw below gives.
    caster.removeOneItem(gem);
    int n = Creatures::rollRange(1, 3);
    int const luck = caster.getAttribute(AttributeID::LUCK);
    if (luck >= 25) {
        // Luck buys extra draws and the best one is kept. With luck 60 there are 60 / 25 = 2 more,
        // which makes 3 likelier but never exceeds it.
        for (int i = 0; i < luck / 25; ++i) n = std::max(n, Creatures::rollRange(1, 3));
    }
    auto crystals = createItem(ItemKind::CRYSTAL_BLUE, 1);
    crystals->addCount(n);
    std::string const line = fmt::format("{}: {} {}", Creatures::spellName(S::ENERGY_OF_THE_STONES),
                                         int(crystals->getCount()), crystals->getName());
    // The message line was put together before this, so its count is that of the new crystals as
    // created, not of what the player carries after picking them up.
    caster.pickUpItem(crystals, false);
    Creatures::logMessage(line, graphics::Colour{255, 140, 0});
    return true;
}

}  // namespace
}  // namespace school

// Stores a profile for each earth spell. The limits that the effects do not check themselves, such
// as the creature type or the tile filter, are set here and have to be kept in step with the
// effect functions.
void SpellProfile::initializeEarthMagic() {
    using namespace school;
    using enum SpellSchool::Enum;
    using T = SpellTargetType;
    using C = Creatures::CreatureType::Enum;
    SpellSchool const school(SpellSchool::EARTH_MAGIC);
    // Ice is accepted besides breakable tiles because breakBoulder has a branch of its own for it;
    // without this test that branch could depend on ice also being flagged breakable.
    auto const tileFilter = [](Level& level, Position2D<short> const& p) {
        Tile const& tile = level.getTile(level.wrap(p));
        return tile.hasFlag(TileFlag::BREAKABLE) || tile.foreground == fg::ICE_BLOCK;
    };
    // id                                 level school target      duration          mana crystal physical bits  filter effect
    store(std::make_unique<TileTargetSpell>(S::BREAK_BOULDER, 1, school, 4, false, std::initializer_list<TargetingBits::Enum>{B::ADJACENT, B::ALLOW_DIAGONAL}, tileFilter, breakBoulder));
    store(std::make_unique<CasterTargetSpell>(S::EARTHEN_STRENGTH, 2, school, D::LONG, 3, false, earthenStrength));
    store(std::make_unique<CasterTargetSpell>(S::SENSE_EARTH, 3, school, D::FLEETING, 4, false, senseEarth));
    // C::GOLEM is what keeps this instant kill away from other creatures.
    store(std::make_unique<CreatureTargetSpell>(S::DESTROY_GOLEM, 4, school, T::ENEMY, D::NOT_APPLICABLE, 5, false, false, std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE}, C::GOLEM, destroyGolem));
    store(std::make_unique<CreatureTargetSpell>(S::ROCK_THROW, 5, school, T::ENEMY, D::NOT_APPLICABLE, 4, false, true, std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE}, C::NONE, rockThrow));
    store(std::make_unique<CreatureTargetSpell>(S::PROTECTION_FROM_PETRIFICTATION, 6, school, T::FRIENDLY, D::LONG, 2, false, true, std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE}, C::NONE, protectionFromPetrification));
    store(std::make_unique<CreatureTargetSpell>(S::GEM_BLAST, 7, school, T::ENEMY, D::NOT_APPLICABLE, 4, false, false, std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE}, C::NONE, gemBlast));
    // The target is itself a blocking wall, so the line has to be allowed to end on an obstacle.
    // Creating a golem from a breakable tile needs the same bit.
    store(std::make_unique<TileTargetSpell>(S::PORTAL, 8, school, 8, true, std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE, B::END_ON_OBSTACLE}, portalFilter, portal));
    store(std::make_unique<CreatureTargetSpell>(S::MENDING, 9, school, T::FRIENDLY, D::NOT_APPLICABLE, 4, false, false, std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE}, C::NONE, mending));
    store(std::make_unique<TileTargetSpell>(S::CREATE_GOLEM, 10, school, 15, false, std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE, B::END_ON_OBSTACLE}, breakableFilter,
                                            summonOnTile(S::CREATE_GOLEM, Creatures::SummonType::GOLEM, SOUND_EARTH, true)));
    store(std::make_unique<CreatureTargetSpell>(S::ACID, 11, school, T::ENEMY, D::NOT_APPLICABLE, 4, false, false, std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE}, C::NONE, acid));
    // No tile filter is passed, so unearthTreasure examines the tile itself and reports an invalid
    // target.
    store(std::make_unique<TileTargetSpell>(S::UNEARTH_TREASURE, 12, school, 7, false, std::initializer_list<TargetingBits::Enum>{B::ADJACENT, B::ALLOW_DIAGONAL}, unearthTreasure));
    store(std::make_unique<CasterTargetSpell>(S::EARTHQUAKE, 13, school, D::NOT_APPLICABLE, 25, false, earthquake));
    store(std::make_unique<CasterTargetSpell>(S::STONESKIN, 14, school, D::MEDIUM, 10, false, stoneskin));
    // Costs no mana: the gem that is consumed is the price, and the GEM type limits which items
    // can be offered.
    store(std::make_unique<ItemTargetSpell>(S::ENERGY_OF_THE_STONES, 15, school, 0, false, ItemType::GEM, energyOfTheStones));
}

}  // namespace vorrak::ability
