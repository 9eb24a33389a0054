// The Star school: three lights, four blessings, two single-target strikes, two
// spells around the caster, the star faerie, a gem turned into a ring, the map
// of the whole level and the projection that paralyses every enemy of the
// level and uncovers its doors, traps and buried treasure.
#include <vector>

#include "ability/school_helpers.h"
#include "ability/spell_screens.h"
#include "creatures/creature_rules.h"
#include "creatures/player.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "graphics/particle.h"
#include "graphics/renderer.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "world/level.h"
#include "world/tile_rules.h"

namespace vorrak::ability {

namespace school {
namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using Creatures::Creature;
using S = SpellID;
using graphics::Colour;

// The view's size in tiles, for the particles that fill the screen; a fixed
// view when no window runs.
float viewWidth() {
    // The pointer is tested first because a run without an engine has no renderer to ask; callers
    // then work with a view of 16 by 12 tiles.
    Renderer* renderer = gameEngine ? gameEngine->getRenderer() : nullptr;
    return renderer ? renderer->getViewWidthInTiles() : 16.0f;
}
// Partner of viewWidth. The spark field of starfire uses both, while aurora takes the width alone
// as the size of its one veil.
float viewHeight() {
    Renderer* renderer = gameEngine ? gameEngine->getRenderer() : nullptr;
    return renderer ? renderer->getViewHeightInTiles() : 12.0f;
}

// A light that lasts as many turns as the cast's power (the lights' turns
// rule, not their SHORT class).
CasterEffect light(SpellID::Enum id, SoundID soundId, uint8_t radius, Colour colour) {
    // Everything is captured by value because the returned effect outlives this call. The profile
    // is fetched by id inside the lambda, at cast time, so effectTurns sees the turnsRule that
    // initializeStarMagic sets only after storing the spells.
    return [=](Creature& caster, int power) {
        sound(soundId);
        own(id).applyLightEffect(caster, own(id).effectTurns(caster, power), radius, colour);
        return true;
    };
}

// Hits the same target three times, with fire, cold and lightning in turn. Each round shows its
// particle, waits for it to end, then rolls its own damage, so a resistance to one type weakens
// only that round.
bool cosmicBlast(Creature& caster, int power, Creature& target) {
    struct Blast {
        char const* sprite;
        SoundID sound;
        Colour light;
        DamageType::Enum type;
        bool turned;
    };
    // The row order is the order of the hits. A row with `turned` set gets a random angle; the
    // fire picture stays upright.
    static Blast const blasts[] = {
        {"blast_fire.png", SOUND_FLAME, {178, 34, 34}, DamageType::FIRE, false},
        {"blast_cold.png", SOUND_ICE, {0, 255, 255}, DamageType::COLD, true},
        {"blast_lightning.png", SOUND_LIGHTNING, {255, 255, 0}, DamageType::LIGHTNING, true},
    };
    // Both divisions round down: power 23 gives 5 to 11 for each blast, so 15 to 33 over the three
    // before resistance. For a power of zero or more, upper is at least 5 above lower, so the
    // fallback to lower at the roll matters only for strongly negative power.
    int const lower = power / 5 + 1, upper = power / 4 + 6;
    std::string const cause = own(S::COSMIC_BLAST).getName();
    for (Blast const& blast : blasts) {
        graphics::ParticleProperties look;
        graphics::loadParticleTexture(look, blast.sprite);
        look.position = Position2D<float>{float(target.getX()), float(target.getY())};
        look.fadeSpeed = 16;
        look.angle = blast.turned ? double(Creatures::rollRange(1, 360)) : 0.0;
        auto const particle = presentation().spawnParticle(look);
        sound(blast.sound);
        // The light is tied to the particle and has to be added before the wait, while the blast
        // is still visible. A caster without a level loses only the light; the damage still
        // follows.
        if (Level* level = caster.getCurrentLevel()) level->addLightSource(particle, 1, blast.light);
        presentation().waitForParticle(particle);
        int const amount = upper > lower ? Creatures::rollRange(lower, upper) : lower;
        target.takeDamage(&caster, cause, amount, blast.type, false, false);
        pause(300);
    }
    return true;
}

// The enemies of the square of 2r tiles around the caster: r to the left and
// above, r - 1 to the right and below.
template <typename Act>
void eachEnemyAround(Creature& caster, int r, Act act) {
    // Calls act once for each visited cell that holds an enemy of the caster, column by column.
    // Without a level nothing happens, and callers aren't told.
    Level* level = caster.getCurrentLevel();
    if (!level) return;
    // The upper end is r - 1, so r = 3 runs from -3 to 2 and covers 6 x 6 cells. With r = 0 the
    // loop has no pass at all, not even for the caster's own cell.
    for (int dx = -r; dx <= r - 1; ++dx) {
        for (int dy = -r; dy <= r - 1; ++dy) {
            int const x = caster.getX() + dx, y = caster.getY() + dy;
            // Only a level that doesn't wrap drops cells beyond its edge. On a wrapping level each
            // cell counts, and wrap below brings its coordinates back across the seam.
            if (!level->isWrapping() && !level->isInBoundsXY(x, y)) continue;
            Position2D<short> const p{level->wrap(x), level->wrap(y)};
            if (auto enemy = level->getEnemyAt(p, caster.isHostile())) act(*enemy);
        }
    }
}

// Blinds the enemies nearby behind a veil that nobody waits for, so the blindness is already in
// place while the picture still turns and fades.
bool aurora(Creature& caster, int power) {
    sound(SOUND_LIGHT_GREATER);
    drawStarEffect(caster.getPosition(), own(S::AURORA).getSchool().getColour());
    pause(400);
    graphics::ParticleProperties veil;
    graphics::loadParticleTexture(veil, "aurora.png");
    veil.position = Position2D<float>{float(caster.getX()), float(caster.getY())};
    veil.alpha = 128;
    veil.fadeSpeed = 4;
    veil.size = viewWidth();
    veil.angle = double(Creatures::rollRange(0, 360));
    veil.rotationSpeed = 4.0f;
    presentation().spawnParticle(veil);
    // Power 30 gives r = 5, a square of 10 x 10 cells, and a blindness of 9. Below power 6 the
    // radius is 0 and no enemy is reached, though the cast still succeeds.
    eachEnemyAround(caster, power / 6, [&](Creature& enemy) { enemy.inflictBlindness(power / 5 + 3); });
    // The caster gets the spell's own effect for a single turn, with an empty modifier list, so no
    // attribute changes.
    caster.addSpellEffect(S::AURORA, 1, false, {});
    return true;
}

bool summonStarFaerie(Creature& caster, int power, Position2D<short> const& tile) {
    // Tested before the star, the sound and the pause, so a refused tile shows nothing and returns
    // false.
    if (!mayComeUpAt(caster, tile)) return false;
    star(tile, S::SUMMON_STAR_FAERIE);
    sound(SOUND_JINGLE);
    pause(250);
    summon(caster, Creatures::SummonType::STAR_FAERIE, power, tile);
    return true;
}

// Trades one gem for a random rare ring. The unnamed parameter is the cast's power, which has no
// influence on the ring.
bool jewelry(Creatures::Player& player, int, std::shared_ptr<Item> const& gem) {
    if (!gem) return false;
    // The gem's name is copied before removeOneItem and the ring's before pickUpItem, so the
    // message at the end doesn't depend on what those calls do with the items.
    std::string const gemName = gem->getName();
    player.removeOneItem(gem);
    auto ring = createItem(randomItemId(ItemRarity::RARE, ItemType::RING), 1);
    std::string const ringName = ring->getName();
    player.pickUpItem(ring, true);
    say(formatTranslated("[SPELL_TRANSFORMED]", player.getName(), gemName, ringName), Colour{255, 140, 0});
    return true;
}

bool starSight(Creature& caster, int) {
    star(caster.getPosition(), S::STAR_SIGHT);
    sound(SOUND_JINGLE);
    pause(1000);
    // The map opens only after the star and a full second of pause. Without a level there is
    // nothing to open, yet the cast still counts as done.
    if (Level* level = caster.getCurrentLevel()) SpellScreens::current().openAutomap(*level, true, {});
    return true;
}

// Shrinks each tick and dies once no larger than a tile.
void shrinkAway(Particle& particle) {
    // The shrinking comes from the negative growth in the particle's record; this callback only
    // ends it. Meteor sets no fade, so this kill is what lets its wait for the boulder finish.
    if (particle.getSize() <= 1.0f) particle.kill();
}

// Drops a burning boulder on the target and deals the fire damage only once the boulder has shrunk
// to a tile.
bool meteor(Creature& caster, int power, Creature& target) {
    star(caster.getPosition(), S::METEOR);
    sound(SOUND_CATAPULT);
    Position2D<float> const at{float(target.getX()), float(target.getY())};
    graphics::ParticleProperties fire;
    graphics::loadParticleTexture(fire, "blast_fire.png");
    fire.position = at;
    fire.alpha = 180;
    fire.size = 3.0f;
    // From size 3 down to 1 at 0.08 a tick takes about 25 ticks, against about 20 for the boulder,
    // which goes from 2 to 1 at 0.05. The fire therefore outlasts the boulder, the only one of the
    // two that is waited for.
    fire.growth = -0.08f;
    fire.rotationSpeed = 6.0f;
    fire.angle = 360.0 * double(Creatures::uniformReal());
    fire.onUpdate = shrinkAway;
    presentation().spawnParticle(fire);
    graphics::ParticleProperties boulder;
    graphics::loadParticleTexture(boulder, "boulder.png");
    boulder.position = at;
    boulder.size = 2.0f;
    boulder.growth = -0.05f;
    boulder.rotationSpeed = 6.0f;
    boulder.angle = 360.0 * double(Creatures::uniformReal());
    boulder.onUpdate = shrinkAway;
    presentation().waitForParticle(presentation().spawnParticle(boulder));
    sound(SOUND_FIREBALL);
    // Power 30 rolls 16 to 32. For a power of zero or more the range is never empty, so the
    // fallback below is only a guard for negative values.
    int const lower = power / 2 + 1, upper = power + 2;
    int const amount = upper > lower ? Creatures::rollRange(lower, upper) : lower;
    target.takeDamage(&caster, own(S::METEOR).getName(), amount, DamageType::FIRE, false, false);
    return true;
}

// Fills the view with sparks for show, then strikes the enemies around the caster with lightning.
// The sparks have no part in choosing who is hit.
bool starfire(Creature& caster, int power) {
    star(caster.getPosition(), S::STARFIRE);
    sound(SOUND_STARFIRE);
    float const w = viewWidth(), h = viewHeight();
    for (int i = 0; i < 32; ++i) {
        graphics::ParticleProperties spark;
        graphics::loadParticleTexture(spark, "time_rift.png");
        // Subtracting a half centres the spread on the caster: in a view 12 tiles high, a spark
        // lies up to 6 tiles above or below. The separate statements also fix the order of the
        // random draws, y before x.
        float const y = float(caster.getY()) + h * (Creatures::uniformReal() - 0.5f);
        float const x = float(caster.getX()) + w * (Creatures::uniformReal() - 0.5f);
        spark.position = Position2D<float>{x, y};
        spark.angle = double(Creatures::rollRange(0, 360));
        spark.size = 0.5f + Creatures::uniformReal();
        spark.fadeSpeed = 8;
        spark.rotationSpeed = 20.0f;
        presentation().spawnParticle(spark);
    }
    // No spark is waited for, so this pause is what gives them time to show before the strike.
    pause(1000);
    sound(SOUND_LIGHTNING);
    std::string const cause = own(S::STARFIRE).getName();
    // Power 40 gives r = 5, so 10 x 10 cells, and each enemy there takes its own roll of 40 to 80
    // before resistance. Below power 8 the radius is 0 and nobody is struck.
    eachEnemyAround(caster, power / 8, [&](Creature& enemy) {
        // An enemy is reached only when power / 8 is at least 1, so power is 8 or more here and
        // the range is never empty.
        int const amount = 2 * power > power ? Creatures::rollRange(power, 2 * power) : power;
        enemy.takeDamage(&caster, cause, amount, DamageType::LIGHTNING, false, false);
    });
    return true;
}

// Shows the rift to its end, then makes one pass over the whole level that both paralyses enemies
// and changes tiles. Distance from the caster plays no part.
bool astralProjection(Creature& caster, int power) {
    star(caster.getPosition(), S::ASTRAL_PROJECTION);
    sound(SOUND_MAGIC_BLAST);
    graphics::ParticleProperties rift;
    graphics::loadParticleTexture(rift, "time_rift.png");
    rift.position = Position2D<float>{float(caster.getX()), float(caster.getY())};
    rift.growth = 0.25f;
    rift.rotationSpeed = 8.0f;
    rift.fadeSpeed = 4;
    presentation().waitForParticle(presentation().spawnParticle(rift));
    Level* level = caster.getCurrentLevel();
    // With no level the cast has only its picture and still returns true.
    if (!level) return true;
    int const size = level->getSize();
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            if (auto enemy = level->getEnemyAt({short(x), short(y)}, caster.isHostile())) enemy->inflictParalysis(power);
            // The drawing reads the tiles, so they change under the frame lock. The guard covers
            // the tile edits of one cell and is released at the end of each pass.
            std::lock_guard frame(frameLock());
            Tile& tile = level->getTileXY(x, y);
            // Clears only the lowest bit and keeps the rest of a door's state: 3 becomes 2, and 2
            // stays 2. Treasure and traps below have their whole state overwritten with 1 instead.
            if (tile.isDoor()) tile.state &= uint8_t(~1u);
            if (tile.foreground == fg::HIDDEN_TREASURE) tile.state = 1;
            if (tile.isTrap()) tile.state = 1;
        }
    }
    return true;
}

}  // namespace
}  // namespace school

// Stores the school's fifteen profiles, numbered 1 to 15 by their second argument. The effects
// passed along run later, at cast time; here they are only built.
void SpellProfile::initializeStarMagic() {
    using namespace school;
    using A = AttributeID;
    using D = AbilityDuration;
    using B = TargetingBits;
    SpellSchool const stars = SpellSchool::STAR_MAGIC;
    auto const any = Creatures::CreatureType::NONE;

    store(std::make_unique<CasterTargetSpell>(S::STARLIGHT, 1, stars, D::SHORT, 3, false,
                                              light(S::STARLIGHT, SOUND_LIGHT_LESSER, 6, {220, 220, 50})));
    // The modifiers come from a function because the power is known only when the spell is cast.
    // The cast to int16_t is needed since braces don't allow a narrowing from int.
    store(std::make_unique<CasterTargetSpell>(S::LUCK, 2, stars, D::SHORT, 3, false,
                                              selfEnchantment(S::LUCK, {SOUND_HARP, 500, [](int power) {
                                                           return std::vector<AttributeModifier>{
                                                               {A::LUCK, int16_t(power)}};
                                                       }})));
    store(std::make_unique<CasterTargetSpell>(S::POLAR_LIGHT, 3, stars, D::SHORT, 5, false,
                                              light(S::POLAR_LIGHT, SOUND_LIGHT, 9, {150, 150, 255})));
    store(std::make_unique<CreatureTargetSpell>(S::COSMIC_BLAST, 4, stars, SpellTargetType::ENEMY,
                                                D::NOT_APPLICABLE, 5, false, false,
                                                std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE}, any, cosmicBlast));
    store(std::make_unique<CasterTargetSpell>(S::SUNLIGHT, 5, stars, D::SHORT, 8, false,
                                              light(S::SUNLIGHT, SOUND_LIGHT_GREATER, 12, {255, 255, 255})));
    store(std::make_unique<CasterTargetSpell>(S::AURORA, 6, stars, D::NOT_APPLICABLE, 8, false, aurora));
    store(std::make_unique<TileTargetSpell>(S::SUMMON_STAR_FAERIE, 7, stars, 4, true,
                                            std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE}, summonStarFaerie));
    // The empty modifier list means no attribute changes; what the spell does hangs on its effect
    // being present.
    store(std::make_unique<CasterTargetSpell>(
        S::TRUE_SIGHT, 8, stars, D::FLEETING, 12, false,
        selfEnchantment(S::TRUE_SIGHT, {SOUND_LIGHT_GREATER, 0, [](int) { return std::vector<AttributeModifier>{}; }})));
    store(std::make_unique<ItemTargetSpell>(S::JEWELRY, 9, stars, 40, false, ItemType::GEM, jewelry));
    store(std::make_unique<CasterTargetSpell>(S::STAR_SIGHT, 10, stars, D::NOT_APPLICABLE, 10, false, starSight));
    // No targeting bits are passed, where COSMIC_BLAST asks for a straight line.
    store(std::make_unique<CreatureTargetSpell>(S::METEOR, 11, stars, SpellTargetType::ENEMY, D::NOT_APPLICABLE, 8,
                                                false, false, std::initializer_list<B::Enum>{}, any, meteor));
    // One value serves all four attributes: power 30 adds 7 to each, and a power below 4 adds 0.
    store(std::make_unique<CasterTargetSpell>(S::BLESSING_OF_THE_STARS, 12, stars, D::SHORT, 6, false,
                                              selfEnchantment(S::BLESSING_OF_THE_STARS, {SOUND_CATAPULT, 500, [](int power) {
                                                           int16_t const v = int16_t(power / 4);
                                                           return std::vector<AttributeModifier>{
                                                               {A::ATTACK, v}, {A::STRENGTH, v},
                                                               {A::DEXTERITY, v}, {A::PERCEPTION, v}};
                                                       }})));
    store(std::make_unique<CasterTargetSpell>(S::STARFIRE, 13, stars, D::NOT_APPLICABLE, 12, false, starfire));
    store(std::make_unique<CasterTargetSpell>(S::LEPRACHAUNS_BLESSING, 14, stars, D::LONG, 3, false,
                                              selfEnchantment(S::LEPRACHAUNS_BLESSING, {SOUND_DING, 0, [](int power) {
                                                           return std::vector<AttributeModifier>{
                                                               {A::GOLD_FIND, int16_t(power)}};
                                                       }})));
    store(std::make_unique<CasterTargetSpell>(S::ASTRAL_PROJECTION, 15, stars, D::NOT_APPLICABLE, 45, false,
                                              astralProjection));
    // Has to come after the store calls above, since it writes through the stored profiles. A new
    // light spell made with light() needs its id in this list too, or its turns will follow its
    // duration class instead of the power.
    for (SpellID::Enum id : {S::STARLIGHT, S::POLAR_LIGHT, S::SUNLIGHT}) spellProfiles[id]->turnsRule = powerAsTurns;
}

}  // namespace vorrak::ability
