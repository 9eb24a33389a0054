// The Air school: self-enchantments, the shaft descent, the wards, the crow,
// thunderbolt, vacuum and chain lightning; the whirlwind and the hurricane with
// their tornadoes; disintegration of one tile or a block of nine.
#include <algorithm>
#include <random>
#include <unordered_set>
#include <vector>

#include "ability/school_helpers.h"
#include "creatures/creature_rules.h"
#include "creatures/playable_character.h"
#include "engine/format_translated.h"
#include "engine/frame_lock.h"
#include "engine/random.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "graphics/particle.h"
#include "graphics/renderer.h"
#include "items/item.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak::ability {

namespace school {
namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using Creatures::Creature;
using S = SpellID;
namespace colours = Creatures::colours;

// --- Self-enchantments ---

bool featherFall(Creature& caster, int) {
    // Works only from a tile whose foreground is SHAFT, and only for a PlayableCharacter with a
    // running save game. Each refusal plays the error sound and returns false before anything has
    // changed.
    Level* level = caster.getCurrentLevel();
    auto* character = dynamic_cast<Creatures::PlayableCharacter*>(&caster);
    SaveGame* game = SaveGame::getCurrent();
    // The order of these tests matters: the level pointer and the grid bounds are checked before
    // getTile reads the tile under the caster.
    if (!level || !character || !game || !level->isInGrid(caster.getX(), caster.getY()) ||
        level->getTile(caster.getPosition()).foreground != fg::SHAFT) {
        sound(SOUND_ERROR);
        return false;
    }
    // The character is sent down with the exit position of the level being left. It is copied
    // here, before changeLevel runs, and the old level is not used afterwards.
    Position2D<short> const exit = level->getExit();
    if (!game->changeLevel(*character, exit, false)) {
        sound(SOUND_ERROR);
        return false;
    }
    say(formatTranslated("[CHARACTER_USES_SHAFT]", caster.getName()), colours::GREEN);
    return true;
}

// Power affects only how long the ward lasts, through effectTurns. The effect carries an empty
// modifier list, so no attribute changes, and the false makes it non-cumulative.
bool wardAgainstMissiles(Creature& caster, int power) {
    star(caster.getPosition(), S::WARD_AGAINST_MISSILES);
    say(formatTranslated("[CREATURE_PROTECTED_FROM_MISSILES]", caster.getName()), colours::WHITE);
    sound(SOUND_HARP);
    SpellProfile const& profile = own(S::WARD_AGAINST_MISSILES);
    caster.addSpellEffect(S::WARD_AGAINST_MISSILES, profile.effectTurns(caster, power), false, {});
    return true;
}

// The star, the sound and the pause come first, so the crow appears after its announcement. The
// result is that of summon, so a failed summoning is passed on to whoever cast the spell.
bool summonBird(Creature& caster, int power, Position2D<short> const& tile) {
    star(tile, S::SUMMON_BIRD);
    sound(SOUND_CROW);
    pause(250);
    return summon(caster, Creatures::SummonType::CROW, power, tile);
}

// --- Lightning ---

bool thunderbolt(Creature& caster, int power, Creature& target) {
    // Half the power, rounded down, plus one six-sided die: power 21 gives 10 + 1..6, so 11 to 16.
    // The damage is handed to spawnLightningBolt, which is why no takeDamage call follows here.
    int const damage = power / 2 + Creatures::rollRange(1, 6);
    // The bolt is shown and has faded before the damage lands; nothing is left to wait for.
    spawnLightningBolt(caster, caster.getPosition(), target, damage);
    return true;
}

// Kills outright or does nothing: power is ignored and no damage is rolled. Both outcomes return
// true, so a resisted cast still counts as cast.
bool vacuum(Creature& caster, int, Creature& target) {
    star(caster.getPosition(), S::VACUUM);
    star(target.getPosition(), S::VACUUM);
    pause(300);
    namespace T = Creatures::CreatureType;
    // A single matching type is enough to resist, and the whole list must be passed before die is
    // reached. A new creature type that should survive the spell has to be added here.
    for (T::Enum type : {T::UNDEAD, T::DEMON, T::GOLEM, T::PLANT, T::MAGICAL}) {
        if (target.isCreatureType(type)) {
            showResistMagicMessage(target);
            return true;
        }
    }
    sound(SOUND_WIND);
    target.die(own(S::VACUUM).getName(), &caster);
    return true;
}

// Strikes the chosen target, then jumps from each struck creature to a random unstruck one nearby,
// until the limit is reached or no candidate qualifies. Damage is rolled anew for every bolt and
// does not weaken along the chain.
bool chainLightning(Creature& caster, int power, Creature& first) {
    Level* level = caster.getCurrentLevel();
    if (!level) return true;
    // A copy of the creature list, taken once before the first bolt. The shared pointers keep its
    // members valid even if a bolt kills some of them, and the list can be shuffled without
    // touching the level's own.
    std::vector<std::shared_ptr<Creature>> candidates;
    for (auto const& creature : level->getAllCreatures()) {
        if (creature && creature->isHostile() != caster.isHostile()) candidates.push_back(creature);
    }
    // The first target is entered at once, so the chain can never return to it. Later ones are
    // added as they are chosen, which means no creature is hit twice.
    std::unordered_set<Creature const*> struck{&first};
    Creature* current = &first;
    // Keep the creature struck last alive while the chain goes on from it.
    std::shared_ptr<Creature> holdCurrent = first.getSharedPtr();
    Position2D<short> from = caster.getPosition();
    // The loop counts from 1, so at most limit - 1 bolts fly: power 10 gives a limit of 2 and one
    // bolt, power 25 a limit of 5 and up to four bolts.
    int const limit = power / 5;
    if (power <= 9) return true;
    for (int i = 1; i < limit;) {
        int const damage = power / 2 + Creatures::rollRange(1, 6);
        spawnLightningBolt(caster, from, *current, damage);
        // Shuffling before each search makes the first candidate that passes the tests a random
        // choice among those in reach, not the earliest in the level's list.
        globalRandom.shuffle(candidates);
        std::shared_ptr<Creature> next;
        for (auto const& candidate : candidates) {
            if (struck.count(candidate.get())) continue;
            Level const* there = candidate->getCurrentLevel();
            // The distance is the sum of both axes, each measured across the level's wrapping
            // edge. A creature 3 columns and 2 rows away (5) is in reach; one 3 and 3 away (6) is
            // not, although it is nearer in a straight line than one 5 columns away in the same
            // row is by row and column count.
            int const distance = wrappedAxisDistance(there, candidate->getX(), current->getX()) +
                                 wrappedAxisDistance(there, candidate->getY(), current->getY());
            if (distance > 5) continue;
            if (!current->hasStraightPathToCreature(*candidate, true)) continue;
            next = candidate;
            break;
        }
        if (!next) break;
        // The next bolt starts where the last one landed. This must be read before current moves
        // on, or the bolt would start and end on the same creature.
        from = current->getPosition();
        current = next.get();
        holdCurrent = next;
        struck.insert(current);
        pause(300);
        ++i;
    }
    return true;
}

// --- Storms ---

graphics::ParticleProperties tornadoAt(Position2D<short> const& tile) {
    // Builds the particle without spawning it, so whirlwind can wait for its single tornado while
    // hurricane launches one for each tile and carries on.
    graphics::ParticleProperties tornado;
    graphics::loadParticleTexture(tornado, "tornado.png");
    tornado.position = Position2D<float>{float(tile.x), float(tile.y)};
    tornado.alpha = 128;
    tornado.fadeSpeed = 2;
    tornado.size = 1.25f;
    tornado.onUpdate = [](Particle& particle) {
        // The particle thread's own generator: the game's draws stay on the game thread.
        thread_local std::minstd_rand sway{0x7042u};
        // Each update shifts the particle by up to 0.025 in either direction on both axes: a draw
        // of 0 gives -0.025, a draw of 0.5 gives no movement.
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        float const dy = u(sway) * 0.05f - 0.025f;
        float const dx = u(sway) * 0.05f - 0.025f;
        particle.move(dx, dy);
        // Mirroring the picture at every update makes the single texture look as if it were
        // spinning.
        particle.setFlip(particle.getFlip() == graphics::ParticleFlip::NONE ? graphics::ParticleFlip::HORIZONTAL
                                                                            : graphics::ParticleFlip::NONE);
    };
    return tornado;
}

// The tornado plays out in full before the blow sounds and the damage lands.
bool whirlwind(Creature& caster, int power, Creature& target) {
    star(caster.getPosition(), S::WHIRLWIND);
    sound(SOUND_GUST);
    presentation().waitForParticle(presentation().spawnParticle(tornadoAt(target.getPosition())));
    // The doubling covers the die as well as the share of power: at power 20 a walking target
    // takes 5 + 1..4, so 6 to 9, and a flying one an even number from 12 to 18.
    int damage = power / 4 + Creatures::rollRange(1, 4);
    if (target.isFlying()) damage *= 2;
    presentation().playRandomBlowSound();
    target.takeDamage(&caster, own(S::WHIRLWIND).getName(), damage, DamageType::PHYSICAL, false, false);
    return true;
}

// Foregrounds the storm destroys for good, unlike those of carriedOff, which are laid down
// elsewhere. The flame test is a range, so it relies on the flame ids lying next to each other.
bool blownAway(uint8_t foreground) {
    return foreground == fg::POISON || (foreground >= fg::FLAMES_SMALL && foreground <= fg::FLAMES_LARGE);
}
// Foregrounds that hurricane picks up and sets down on another tile. Every id from CHEST to
// GREEN_CHEST_OPEN counts, so an id inserted between them would be carried as well.
bool carriedOff(Tile const& tile) {
    uint8_t const f = tile.foreground;
    return tile.hasFlag(TileFlag::BONES) || f == fg::WEB || f == fg::WATERDROPS || (f >= fg::CHEST && f <= fg::GREEN_CHEST_OPEN);
}

// Works in two phases around a pause. The first walks the square, hurts enemies, lifts the
// survivors off the level, empties loose foregrounds and notes which tiles can receive what. The
// second sets creatures, items and carried things down on random tiles from those lists. Between
// the phases the lifted creatures are held only by movedCreatures, so no path may leave the
// function before they are placed again.
bool hurricane(Creature& caster, int rawPower, Position2D<short> const& tile) {
    Level* level = caster.getCurrentLevel();
    if (!level) return true;
    // The power is taken as an unsigned 16-bit value; a negative power (a cursed
    // caster) would wrap into a square many times the level's size, so it counts as 0.
    int const power = std::clamp(rawPower, 0, 0xFFFF);
    sound(SOUND_SUCCESS);
    star(tile, S::HURRICANE);
    pause(300);
    sound(SOUND_STORM);
    // Half the side of the square. Power 0 gives 1 and a square of 2 by 2; power 40 gives (2 + 2)
    // / 2 = 2 and one of 4 by 4. The side is always even, so the square reaches one tile further
    // to the left and top than to the right and bottom.
    int const h = (power / 20 + 2) / 2;
    // The least damage to each enemy; the roll adds up to 3. Power 40 gives 13 to 16.
    int const k = power / 3;
    std::string const cause = own(S::HURRICANE).getName();

    std::vector<std::shared_ptr<Creature>> movedCreatures;
    std::vector<std::shared_ptr<Item>> movedItems;
    // A carried thing keeps its whole record: a chest its lock and contents.
    struct Carried {
        uint8_t foreground, state, data1, data2;
    };
    std::vector<Carried> carried;
    std::vector<Position2D<short>> creatureSpots, freeSpots, itemSpots;
    for (int dx = -h; dx <= h - 1; ++dx) {
        for (int dy = -h; dy <= h - 1; ++dy) {
            auto const at = areaTile(*level, tile.x + dx, tile.y + dy);
            if (!at) continue;
            Position2D<short> const p = *at;
            // Blocking tiles are skipped altogether: they get no tornado, lose nothing and never
            // become a landing spot.
            if (level->getTile(p).isBlocking()) continue;
            presentation().spawnParticle(tornadoAt(p));
            if (auto enemy = level->getEnemyAt(p, caster.isHostile())) {
                enemy->takeDamage(&caster, cause, Creatures::rollRange(k, k + 3), DamageType::PHYSICAL, false, false);
                // Only survivors are lifted. Taking them off the grid here also lets their own
                // tile pass the emptiness test below and serve as a landing spot.
                if (enemy->isAlive()) {
                    movedCreatures.push_back(enemy);
                    level->removeMonster(*enemy);
                }
            }
            for (auto const& item : level->getItemsAt(p)) movedItems.push_back(item);
            {
                std::lock_guard frame(frameLock());
                Tile& t = level->getTile(p);
                // Poison and flames are cleared before the carrying test, and both kinds of tile
                // are empty by the time freeSpots is filled. Every carried thing therefore adds at
                // least its own tile to the free ones.
                if (blownAway(t.foreground)) t.foreground = fg::EMPTY;
                if (carriedOff(t)) {
                    carried.push_back({t.foreground, t.state, t.data1, t.data2});
                    t.foreground = fg::EMPTY;
                }
            }
            // A monster of the caster's side is not lifted: its cell is no spot,
            // or a creature set down there would take its place in the grid.
            // Nor is the cell of a hero or an ally who stays.
            if (level->isMonsterCellEmpty(p.x, p.y) && level->isUnoccupied(p.x, p.y)) creatureSpots.push_back(p);
            // Items may land on any tile that does not block, even an occupied one, so this list
            // is wider than the other two.
            itemSpots.push_back(p);
            if (level->getTile(p).foreground == fg::EMPTY) freeSpots.push_back(p);
        }
    }
    pause(1000);
    globalRandom.shuffle(creatureSpots);
    globalRandom.shuffle(freeSpots);
    for (auto const& creature : movedCreatures) {
        bool placed = false;
        // Spots are taken from the back of the shuffled list, and each is dropped after one try,
        // whether or not the creature could be placed. No two creatures are therefore sent to the
        // same spot.
        while (!placed && !creatureSpots.empty()) {
            placed = level->placeCreature(*creature, creatureSpots.back(), Level::Landing::EXACT).has_value();
            creatureSpots.pop_back();
        }
        // Lifted out of the grid and no spot left: it comes down where it
        // was, or beside it, never nowhere.
        if (!placed) level->placeCreature(*creature, creature->getPosition(), Level::Landing::NEAREST);
    }
    // The roll includes both ends, so an empty list would ask for a number from 0 to -1. Spots are
    // not used up here: several items can fall on the same tile.
    if (!itemSpots.empty()) {
        for (auto const& item : movedItems) {
            Position2D<short> const spot = itemSpots[size_t(Creatures::rollRange(0, int(itemSpots.size()) - 1))];
            item->setPosition(spot, item->getLevelId());
        }
    }
    // Taken only after creatures and items are in place, and held until the function returns, so
    // all carried things reappear under one lock.
    std::lock_guard frame(frameLock());
    for (Carried const& thing : carried) {
        if (freeSpots.empty()) break;
        Tile& t = level->getTile(freeSpots.back());
        t.foreground = thing.foreground;
        t.state = thing.state;
        t.data1 = thing.data1;
        t.data2 = thing.data2;
        freeSpots.pop_back();
    }
    return true;
}

// --- Disintegration ---

void disintegrateTile(Creature& caster, Position2D<short> const& p) {
    Level* level = caster.getCurrentLevel();
    if (!level) return;
    if (auto enemy = level->getEnemyAt(p, caster.isHostile())) {
        int const roll = Creatures::rollRange(1, 100);
        // Resistance works as a percentage: with 30 the enemy survives on rolls 1 to 30, with 0 it
        // never does, with 100 it always does. Resisting saves only the creature; the items and
        // the tile are still dealt with below.
        if (enemy->getResistance(DamageType::MAGIC) >= float(roll)) {
            showResistMagicMessage(*enemy);
        } else {
            enemy->die(own(S::DISINTEGRATE).getName(), &caster);
        }
    }
    for (auto const& item : level->getItemsAt(p)) level->removeItem(item);
    {
        std::lock_guard frame(frameLock());
        Tile& tile = level->getTile(p);
        // A protected tile keeps both its foreground and its background.
        if (!tile.hasFlag(TileFlag::PROTECTED)) {
            tile.foreground = fg::EMPTY;
            // Asked after the foreground has been cleared, so it judges the tile by what remains.
            // A tile that still blocks keeps its background; any other becomes plain floor of this
            // level.
            if (!tile.isBlocking()) tile.background = level->getFloorKind();
        }
    }
    graphics::ParticleProperties dust;
    graphics::loadParticleTexture(dust, "cloud_dust.png");
    dust.position = Position2D<float>{float(p.x), float(p.y)};
    dust.alpha = 128;
    dust.fadeSpeed = 4;
    // A random starting angle keeps the clouds of neighbouring tiles from turning in step. The
    // dust is not waited for, so the nine clouds of the field overlap in time.
    dust.angle = double(Creatures::uniformReal()) * 360.0;
    dust.rotationSpeed = 8.0f;
    presentation().spawnParticle(dust);
}

bool disintegrate(Creature& caster, int, Position2D<short> const& tile) {
    Level* level = caster.getCurrentLevel();
    sound(SOUND_MAGIC_ERASE);
    star(tile, S::DISINTEGRATE);
    pause(300);
    // Without a level the position is passed on unwrapped, which does no harm because
    // disintegrateTile returns at once in that case.
    disintegrateTile(caster, level ? level->wrap(tile) : tile);
    return true;
}

bool disintegrationField(Creature& caster, int, Position2D<short> const& tile) {
    Level* level = caster.getCurrentLevel();
    if (!level) return true;
    sound(SOUND_MAGIC_ERASE);
    star(tile, S::DISINTEGRATION_FIELD);
    pause(300);
    // The centre is wrapped first, and the neighbours are counted from the wrapped position.
    Position2D<short> const centre = level->wrap(tile);
    disintegrateTile(caster, centre);
    static constexpr Position2D<short> around[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1},
                                                   {-1, -1}, {1, 1}, {1, -1}, {-1, 1}};
    // Each neighbour gets its own resistance roll. Offsets for which areaTile gives no tile are
    // passed over.
    for (auto const& offset : around) {
        if (auto const p = areaTile(*level, centre.x + offset.x, centre.y + offset.y)) disintegrateTile(caster, *p);
    }
    return true;
}

// The field's cursor covers the nine tiles the spell affects.
void fieldCursor(Renderer& renderer, Creature const&, Position2D<short> const& tile) {
    Texture* texture = ResourceManager::getTexture(ResourceManager::getTextureID("particles/target_cursor_lightning.png"));
    if (!texture) return;
    float const w = float(renderer.getTileWidth()), h = float(renderer.getTileHeight());
    Position2D<float> const origin = renderer.getViewOrigin();
    // Half a tile to the centre of the aimed tile, then one and a half back, gives the left edge
    // of its left neighbour. With tiles 32 wide and the target 4 columns from the view origin: 4.5
    // * 32 - 48 = 96, the start of column 3. The cast to int drops fractions so the cursor sits on
    // whole pixels.
    float const left = float(int((float(tile.x) + 0.5f - origin.x) * w - 1.5f * w));
    float const top = float(int((float(tile.y) + 0.5f - origin.y) * h - 1.5f * h));
    renderer.drawTexture(texture, left, top, 3.0f * w, 3.0f * h, graphics::Colour{255, 255, 255}, 128);
}

}  // namespace
}  // namespace school

// Builds each Air spell's profile and hands its ownership to store. The functions above are
// reached only through these entries, so a spell's targeting bits decide which targets they can
// expect.
void SpellProfile::initializeAirMagic() {
    using namespace school;
    using A = AttributeID;
    using D = AbilityDuration;
    using B = TargetingBits;
    SpellSchool const air = SpellSchool::AIR_MAGIC;
    auto const any = Creatures::CreatureType::NONE;

    store(std::make_unique<CasterTargetSpell>(
        S::SHOCKING_GRASP, 1, air, D::FLEETING, 5, false,
        selfEnchantment(S::SHOCKING_GRASP, {SOUND_ZAP, 0, [](int power) {
                        // A quarter of the power, rounded down: power 20 adds 5. The cast is
                        // required, as braces do not allow an int to be narrowed to int16_t
                        // silently.
                        return std::vector<AttributeModifier>{{A::MELEE_DAMAGE_BONUS, int16_t(power / 4)}};
                    }})));
    // The list type is spelled out because make_unique cannot deduce it from bare braces. The same
    // holds for the other targeted spells here.
    store(std::make_unique<CreatureTargetSpell>(S::WHIRLWIND, 2, air, SpellTargetType::ENEMY, D::NOT_APPLICABLE, 2,
                                                false, false, std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE}, any, whirlwind));
    store(std::make_unique<CasterTargetSpell>(S::FEATHER_FALL, 3, air, D::NOT_APPLICABLE, 4, false, featherFall));
    store(std::make_unique<CasterTargetSpell>(S::WARD_AGAINST_MISSILES, 4, air, D::MEDIUM, 3, false,
                                              wardAgainstMissiles));
    store(std::make_unique<CasterTargetSpell>(
        S::LIGHTNING_WARD, 5, air, D::MEDIUM, 3, false,
        selfEnchantment(S::LIGHTNING_WARD, {SOUND_SUCCESS, 500, [](int power) {
                        // The resistance starts from 20 even at power 0; power 30 gives 50.
                        return std::vector<AttributeModifier>{{A::LIGHTNING_RESISTANCE, int16_t(power + 20)}};
                    }})));
    store(std::make_unique<TileTargetSpell>(S::SUMMON_BIRD, 6, air, 8, false, std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE},
                                            TileFilter{}, summonBird));
    store(std::make_unique<CreatureTargetSpell>(S::THUNDERBOLT, 7, air, SpellTargetType::ENEMY, D::NOT_APPLICABLE, 4,
                                                false, false, std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE, B::ALLOW_DIAGONAL},
                                                any, thunderbolt));
    store(std::make_unique<CasterTargetSpell>(
        S::AGILE, 8, air, D::SHORT, 3, false, selfEnchantment(S::AGILE, {SOUND_HORSE, 400, [](int power) {
                                                                return std::vector<AttributeModifier>{
                                                                    {A::DEXTERITY, int16_t(power)}};
                                                            }})));
    store(std::make_unique<CasterTargetSpell>(
        S::LEVITATE, 9, air, D::MEDIUM, 3, false,
        selfEnchantment(S::LEVITATE, {SOUND_SUCCESS, 500, [](int) { return std::vector<AttributeModifier>{}; }})));
    store(std::make_unique<CreatureTargetSpell>(S::VACUUM, 11, air, SpellTargetType::ENEMY, D::NOT_APPLICABLE, 8,
                                                false, false, std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE}, any, vacuum));
    store(std::make_unique<TileTargetSpell>(S::DISINTEGRATE, 12, air, 16, true,
                                            std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE, B::END_ON_OBSTACLE}, TileFilter{},
                                            disintegrate));
    store(std::make_unique<TileTargetSpell>(S::HURRICANE, 13, air, 8, false,
                                            std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE, B::END_ON_OBSTACLE}, hurricane));
    store(std::make_unique<CreatureTargetSpell>(S::CHAIN_LIGHTNING, 14, air, SpellTargetType::ENEMY,
                                                D::NOT_APPLICABLE, 12, false, false,
                                                std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE, B::ALLOW_DIAGONAL}, any,
                                                chainLightning));
    auto& field = store(std::make_unique<TileTargetSpell>(S::DISINTEGRATION_FIELD, 15, air, 40, true,
                                                          std::initializer_list<TargetingBits::Enum>{B::STRAIGHT_LINE, B::END_ON_OBSTACLE},
                                                          TileFilter{}, disintegrationField));
    // Set through the reference store returned, since the unique_ptr itself has been moved away.
    // Its three by three picture has to stay in line with the offsets in disintegrationField.
    field.cursorRenderer = fieldCursor;
}

}  // namespace vorrak::ability
