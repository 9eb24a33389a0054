// The Time school: foresight, the chrono shield, haste, the teleport shield,
// the dimensional swap, balance, stasis, the temporal rift, teleport, time
// stop, etherealness, the alternate timeline and the portal to the demi-plane.
#include <algorithm>
#include <array>
#include <optional>

#include "ability/school_helpers.h"
#include "creatures/character_world.h"
#include "creatures/creature.h"
#include "creatures/summoned_creature.h"
#include "engine/sound_ids.h"
#include "game/save_game.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "creatures/monster.h"
#include "engine/game_engine.h"
#include "graphics/renderer.h"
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

constexpr graphics::Colour WHITE{255, 255, 255};

// Puts a spell's effect on the target through its profile. The spell must already be stored, as
// the profile pointer is used directly.
void timeApply(SpellID::Enum spell, Creature& target, int turns, std::vector<AttributeModifier> const& modifiers = {}) {
    SpellProfile::getSpellProfile(spell)->applyEffect(target, turns, false, modifiers);
}

// True when a living creature other than the two stands in the cell.
bool heldByOthers(Level& level, Position2D<short> const& cell, Creature const& one, Creature const& other) {
    // The two are told apart from others by address, so it doesn't matter which of them stands in
    // the cell, or whether both do.
    auto const there = level.getCreaturesAt(cell);
    return std::any_of(there.begin(), there.end(),
                       [&](auto const& creature) { return creature.get() != &one && creature.get() != &other; });
}

// FUTURE_SIGHT, CHRONO_SHIELD and TELEPORT_SHIELD are their effect alone;
// HASTE adds energy and dodging (selfEnchantment in the table below).
std::vector<AttributeModifier> effectAlone(int) { return {}; }
// Only the energy grows with the power; the dodge bonus is a flat 20.
std::vector<AttributeModifier> hasteModifiers(int power) {
    return {AttributeModifier{AttributeID::MAX_ENERGY, int16_t(power)}, AttributeModifier{AttributeID::DODGE_CHANCE, 20}};
}

// Trades the places of caster and target. All the refusals come before the stars, the sound and
// the pause, so a refused swap shows only the message.
bool dimensionalSwap(Creature& caster, int, Creature& target) {
    Level* level = caster.getCurrentLevel();
    // The level is tested first because the second half uses it. An enemy sharing the caster's own
    // cell also refuses the swap.
    if (!level || Creatures::getEnemyAt(*level, caster.getPosition(), caster.isHostile())) {
        showInvalidTargetMessage();
        return false;
    }
    // Each lands where the other leaves: anyone else on either cell (a second
    // hero on the caster's stairs, a monster the target sneaked onto) would
    // be shared, so the swap is refused as for a blocked target.
    Position2D<short> const a = caster.getPosition(), b = target.getPosition();
    // The level ids are compared first, since b means a cell of the caster's level only if the
    // target stands there too. Both positions were copied above, so moving the creatures can't
    // change them.
    if (target.getLevelId() != caster.getLevelId() || heldByOthers(*level, a, caster, target) ||
        heldByOthers(*level, b, caster, target)) {
        showInvalidTargetMessage();
        return false;
    }
    drawStarEffectForSpell(caster.getPosition(), S::DIMENSIONAL_SWAP);
    drawStarEffectForSpell(target.getPosition(), S::DIMENSIONAL_SWAP);
    sound(SOUND_TELEPORT);
    pause(300);
    // The level's door trades the two cells: nobody but the two on either.
    return level->placeCreature(caster, b, Level::Landing::TRADE).has_value();
}

// Turns the caster's own wounds into damage, so the cast's power is ignored. The blow falls only
// after the icon over the target has faded.
bool balance(Creature& caster, int, Creature& target) {
    drawStarEffectForSpell(caster.getPosition(), S::BALANCE);
    sound(SOUND_LAAA);
    presentation().waitForParticle(spawnIconParticle(S::BALANCE, target.getPosition(), {8}));
    sound(SOUND_GLASS);
    // With a maximum of 100 and 30 hit points left, 70 are missing and the target takes 2 * 70 + 2
    // = 142. A caster in full health deals just 2.
    int const missing = caster.getAttribute(AttributeID::MAX_HEALTH) - int(caster.getHitPoints());
    spellDamage(caster, target, S::BALANCE, 2 * missing + 2, DamageType::TRUE);
    return true;
}

// A shrinking, turning picture on a tile that is not waited for.
void vanishingParticle(Position2D<short> const& tile, graphics::ParticleProperties properties) {
    // The record is taken by value, so these changes stay local. The position and motion given by
    // the caller are overwritten, while its texture is kept. The particle holds a tile, not a
    // creature, so it can play on after its target has left the level.
    properties.position = Position2D<float>{float(tile.x), float(tile.y)};
    properties.fadeSpeed = 10;
    properties.growth = -0.025f;
    properties.rotationSpeed = 16.0f;
    presentation().spawnParticle(properties);
}

// Freezes the target for a few turns. The picture isn't waited for, so the effect starts while it
// is still shrinking.
bool stasis(Creature& caster, int power, Creature& target) {
    drawStarEffectForSpell(caster.getPosition(), S::STASIS);
    sound(SOUND_LIGHTNING);
    drawStarEffect(target.getPosition(), WHITE);
    auto const* profile = SpellProfile::getSpellProfile(S::STASIS);
    vanishingParticle(target.getPosition(), particleOn(profile->getIcon(), target.getPosition()));
    // Power 50 gives top = 3 and so 3 to 6 turns. The test for top <= 0 matters only from power
    // -20 downwards, where the result stays at 3.
    int const top = power / 20 + 1;
    int const turns = 3 + (top <= 0 ? 0 : Creatures::rollRange(0, top));
    // The modifier lasts with the effect and takes 100 off the target's dodge chance.
    target.addSpellEffect(S::STASIS, turns, true, {AttributeModifier{AttributeID::DODGE_CHANCE, -100}});
    return true;
}

// Sends a monster out of the level into the game's rift. Other kinds of creature, or a cast
// without a running game, are refused before anything is shown.
bool temporalRift(Creature& caster, int, Creature& target) {
    // The shared pointer also keeps the monster alive until this function returns, whatever the
    // game does with its own references, so `target` stays valid to the end.
    auto const monster = target.getType() == GameObject::MONSTER
                             ? std::dynamic_pointer_cast<Creatures::Monster>(target.getSharedPtr())
                             : nullptr;
    SaveGame* game = SaveGame::getCurrent();
    if (!monster || !game) {
        showInvalidTargetMessage();
        return false;
    }
    drawStarEffectForSpell(caster.getPosition(), S::TEMPORAL_RIFT);
    sound(SOUND_MAGIC_ERASE);
    pause(250);
    drawStarEffect(target.getPosition(), WHITE);
    vanishingParticle(target.getPosition(), particleOn("time_rift.png", target.getPosition()));
    // Taken only for the hand-over, after the pause and the pictures, and held until the function
    // returns.
    std::lock_guard lock(frameLock());
    game->sendToTemporalRift(monster);
    return true;
}

// Moves the caster to a chosen tile, or next to it when someone stands there. The checks run in a
// fixed order: blocked or unknown tile, range, then a free landing cell.
bool teleport(Creature& caster, int, Position2D<short> const& target) {
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    Position2D<short> const t = level->wrap(target);
    Tile const& tile = level->getTile(t);
    // Comes before the range check, so aiming at a wall or an unknown room hurts the caster by 4
    // to 8 at any distance. The later refusals cost no hit points.
    if (tile.isBlocking() || tile.hasFlag(TileFlag::UNKNOWN_ROOM)) {
        caster.takeDamage(&caster, Creatures::spellName(S::TELEPORT), Creatures::rollRange(4, 8), DamageType::TRUE,
                          false, false);
        return false;
    }
    // The range comes from the caster's SPELL_POWER attribute, not from the power handed to the
    // cast, which is unnamed here. A value of 40 reaches 40 / 8 + 3 = 8 tiles.
    int const range = caster.getAttribute(AttributeID::SPELL_POWER) / 8 + 3;
    if (wrappedDistance(level, t, caster.getPosition()) > range) {
        showInvalidTargetMessage();
        return false;
    }
    // A creature on the target: the caster lands on the nearest free floor
    // beside it, or, with none, the spell is refused as for a blocked target.
    auto const landing = level->isHeldByOther(t, &caster) ? level->nearestFreeCell(t, &caster) : std::optional(t);
    if (!landing) {
        showInvalidTargetMessage();
        return false;
    }
    drawStarEffectForSpell(caster.getPosition(), S::TELEPORT);
    sound(SOUND_TELEPORT);
    pause(500);
    // Placing can still fail after the first star and the sound; the cast then returns false and
    // the arrival star is left out.
    if (!level->placeCreature(caster, *landing, Level::Landing::EXACT)) return false;
    // Drawn at the landing cell, which differs from the chosen tile when that one was held.
    drawStarEffectForSpell(*landing, S::TELEPORT);
    return true;
}

// Gives the caster the time stop effect while a growing wave, not waited for, fades over the view.
bool timeStop(Creature& caster, int power) {
    drawStarEffectForSpell(caster.getPosition(), S::TIME_STOP);
    sound(SOUND_TIME);
    auto const* profile = SpellProfile::getSpellProfile(S::TIME_STOP);
    graphics::ParticleProperties wave = particleOn(profile->getIcon(), caster.getPosition());
    wave.alpha = 150;
    wave.fadeSpeed = 4;
    wave.growth = 0.375f;
    presentation().spawnParticle(wave);
    // Power 60 gives 1 to 4 plus 2, so 3 to 6 turns. The division rounds down, so a power below 25
    // adds nothing to the roll.
    caster.addSpellEffect(S::TIME_STOP, Creatures::rollRange(1, 4) + power / 25, false, {});
    return true;
}

// A tenth of the power and one: etherealness is short whatever the power.
int etheralnessTurns(Creature const&, int power) { return power / 10 + 1; }

bool etheralness(Creature& caster, int power) {
    drawStarEffectForSpell(caster.getPosition(), S::ETHERALNESS);
    sound(SOUND_WIND);
    pause(500);
    // The turns go through the profile, whose turnsRule is set to etheralnessTurns when the school
    // is stored: power 45 gives 5 turns.
    timeApply(S::ETHERALNESS, caster, own(S::ETHERALNESS).effectTurns(caster, power));
    return true;
}

// Replaces the caster's whole level with a new one after a long show. It is refused on the
// demi-plane, without a level and without a running game.
bool alternateTimeline(Creature& caster, int) {
    Level* level = caster.getCurrentLevel();
    SaveGame* game = SaveGame::getCurrent();
    if (!level || !game || level->getDungeonKind() == vorrak::dungeon::DEMI_PLANE) {
        showInvalidTargetMessage();
        return false;
    }
    drawStarEffectForSpell(caster.getPosition(), S::ALTERNATE_TIMELINE);
    sound(SOUND_TIME_GATE);
    Renderer const* renderer = gameEngine ? gameEngine->getRenderer() : nullptr;
    float const w = renderer ? renderer->getViewWidthInTiles() : 32.0f;
    float const h = renderer ? renderer->getViewHeightInTiles() : 24.0f;
    graphics::ParticleProperties swirl = particleOn("summon_monster.png", caster.getPosition());
    swirl.fadeSpeed = 2;
    swirl.size = w;
    swirl.rotationSpeed = 8.0f;
    // Kept in a variable because this first, slowly fading swirl is what the end of the show waits
    // for; the hundred rifts after it are spawned and let go.
    auto const first = presentation().spawnParticle(swirl);
    static constexpr std::array<graphics::Colour, 4> colours{
        graphics::Colour{178, 34, 34}, graphics::Colour{32, 32, 255}, graphics::Colour{255, 255, 255},
        graphics::Colour{0, 100, 0}};
    for (int i = 0; i < 100; ++i) {
        graphics::ParticleProperties rift = particleOn("time_rift.png", caster.getPosition());
        // Spreads the rifts over the view with the caster in the middle: with w = 32 and the
        // caster at x = 10, they fall between -6 and 26. Positions beyond the level's edge do no
        // harm to tiles, as they are only drawn.
        float const x = float(caster.getX()) - w / 2.0f + Creatures::uniformReal() * w;
        float const y = float(caster.getY()) - h / 2.0f + Creatures::uniformReal() * h;
        rift.position = Position2D<float>{x, y};
        rift.fadeSpeed = 4;
        rift.size = 0.5f;
        rift.angle = Creatures::rollRange(0, 360);
        rift.rotationSpeed = 8.0f;
        // The roll must match the size of `colours`: 0 to 3 covers its four entries, so a change
        // to the array needs a change here.
        rift.colour = colours[size_t(Creatures::rollRange(0, 3))];
        presentation().spawnParticle(rift);
        // A hundred pauses of 30 ms stretch the show over about three seconds.
        pause(30);
    }
    presentation().waitForParticle(first);
    // The caster's level is replaced here: nothing of it may be used afterwards.
    game->regenerateLevel(caster.getLevelId());
    return true;
}

// Opens a portal on an empty tile. The tile itself is written only after the opening has grown to
// full size, so until then the level is unchanged.
bool demiPlane(Creature& caster, int, Position2D<short> const& target) {
    Level* level = caster.getCurrentLevel();
    if (!level) return false;
    Position2D<short> const t = level->wrap(target);
    Tile& tile = level->getTile(t);
    // Anything in the foreground refuses the spell, because the portal takes that place and would
    // overwrite it.
    if (tile.foreground != fg::EMPTY) {
        showInvalidTargetMessage();
        return false;
    }
    sound(SOUND_TIME_GATE);
    drawStarEffectForSpell(t, S::DEMI_PLANE);
    pause(1000);
    graphics::ParticleProperties opening = particleOn(TileKind::foregroundKinds[fg::PORTAL_DEMI_PLANE].getTexture(), t);
    opening.size = 0.05f;
    opening.growth = 0.01f;
    // Growing from 0.05 by 0.01 takes about 95 updates to reach a full tile. The record sets no
    // fade, so without this kill the wait below would have nothing to end it.
    opening.onUpdate = [](Particle& particle) {
        if (particle.getSize() >= 1.0f) particle.kill();
    };
    presentation().waitForParticle(presentation().spawnParticle(opening));
    // A portal not linked yet: entering it makes the demi-plane behind it.
    changeTiles([&] {
        tile.foreground = fg::PORTAL_DEMI_PLANE;
        tile.state = 0;
    });
    // Has to follow the tile change, so that the rebuilt light map takes the new portal into
    // account.
    invalidateLight();
    return true;
}

}  // namespace
}  // namespace school

// Stores the school's thirteen profiles; the numbers 9 and 11 aren't used. Settings that the
// constructors don't take are written afterwards, through the reference store returns.
void SpellProfile::initializeTimeMagic() {
    using namespace school;
    using T = SpellTargetType;
    using C = Creatures::CreatureType::Enum;
    SpellSchool const school(SpellSchool::TIME_MAGIC);
    // Shared by several spells below. The array behind the list lives only until this function
    // returns.
    std::initializer_list<B::Enum> const line{B::STRAIGHT_LINE};
    store(std::make_unique<CasterTargetSpell>(S::FUTURE_SIGHT, 1, school, D::LONG, 4, false,
                                              selfEnchantment(S::FUTURE_SIGHT, {SOUND_SUCCESS, 250, effectAlone})));
    store(std::make_unique<CasterTargetSpell>(S::CHRONO_SHIELD, 2, school, D::SHORT, 5, false,
                                              selfEnchantment(S::CHRONO_SHIELD, {SOUND_DING, 0, effectAlone})));
    store(std::make_unique<CasterTargetSpell>(S::HASTE, 3, school, D::MEDIUM, 5, false,
                                              selfEnchantment(S::HASTE, {SOUND_HARP, 500, hasteModifiers})));
    store(std::make_unique<CasterTargetSpell>(S::TELEPORT_SHIELD, 4, school, D::MEDIUM, 4, false,
                                              selfEnchantment(S::TELEPORT_SHIELD, {SOUND_JINGLE, 500, effectAlone})));
    store(std::make_unique<CreatureTargetSpell>(S::DIMENSIONAL_SWAP, 5, school, T::ENEMY, D::NOT_APPLICABLE, 6, false, false, line, C::NONE, dimensionalSwap));
    store(std::make_unique<CreatureTargetSpell>(S::BALANCE, 6, school, T::ENEMY, D::NOT_APPLICABLE, 3, false, true, line, C::NONE, balance));
    store(std::make_unique<CreatureTargetSpell>(S::STASIS, 7, school, T::ENEMY, D::SPECIAL, 4, false, false, line, C::NONE, stasis));
    store(std::make_unique<CreatureTargetSpell>(S::TEMPORAL_RIFT, 8, school, T::ENEMY, D::SPECIAL, 3, false, false, line, C::NONE, temporalRift));
    store(std::make_unique<TileTargetSpell>(S::TELEPORT, 10, school, 6, true, std::initializer_list<TargetingBits::Enum>{B::ALLOW_DIAGONAL}, teleport));
    store(std::make_unique<CasterTargetSpell>(S::TIME_STOP, 12, school, D::SPECIAL, 12, true, timeStop));
    auto& etheral = store(std::make_unique<CasterTargetSpell>(S::ETHERALNESS, 13, school, D::SPECIAL, 20, true, etheralness));
    // Also set for ALTERNATE_TIMELINE and DEMI_PLANE below; no other spell of this school sets it.
    etheral.oncePerLevel = true;
    etheral.turnsRule = etheralnessTurns;
    store(std::make_unique<CasterTargetSpell>(S::ALTERNATE_TIMELINE, 14, school, D::PERMANENT, 30, false, alternateTimeline)).oncePerLevel = true;
    store(std::make_unique<TileTargetSpell>(S::DEMI_PLANE, 15, school, 50, false, line, demiPlane)).oncePerLevel = true;
}

}  // namespace vorrak::ability
