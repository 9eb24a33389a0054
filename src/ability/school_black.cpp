// The Black school: necromancy. Undead servants raised from bones and
// promoted, life drained and withered, fear and outright death, charmed
// undead, bones turned into gold or mana, a soul bound into a phylactery and
// a whole monster kind wiped out.
#include <array>
#include <vector>

#include "ability/school_helpers.h"
#include "creatures/creature_rules.h"
#include "creatures/monster.h"
#include "creatures/player.h"
#include "creatures/summoned_creature.h"
#include "engine/format_translated.h"
#include "engine/sound_ids.h"
#include "game/save_game.h"
#include "graphics/renderer.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "world/level.h"
#include "world/tile_rules.h"

namespace vorrak::ability {

namespace school {
namespace {

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

using Creatures::Creature;
namespace CreatureType = Creatures::CreatureType;
using S = SpellID;

constexpr graphics::Colour RED{255, 0, 0};
constexpr graphics::Colour BLACK_SCHOOL_ORANGE{255, 140, 0};
constexpr graphics::Colour GREY{150, 150, 150};

// At namespace scope the arrays behind these two initializer lists live as long as the program. As
// locals of initializeBlackMagic they would end with it, and any list still pointing at them would
// dangle.
auto const line = {TargetingBits::STRAIGHT_LINE};
auto const lineOrDiagonal = {TargetingBits::STRAIGHT_LINE, TargetingBits::ALLOW_DIAGONAL};

// Bones are recognised by a tile flag, whatever foreground carries it, while the pentagram test
// below compares the foreground itself. Both wrap the position before reading, so callers may pass
// a raw target.
bool hasBones(Level const& level, Position2D<short> const& p) {
    return level.getTileConst(level.wrap(p)).hasFlag(TileFlag::BONES);
}
bool hasPentagram(Level const& level, Position2D<short> const& p) {
    return level.getTileConst(level.wrap(p)).foreground == fg::PENTAGRAM;
}
// The class, the type tag and the summon kind must all agree. A death knight raised by the
// promotion has another summon kind, so it can't be promoted again.
bool isSummonedSkeleton(Creature const& candidate) {
    auto const* summoned = dynamic_cast<Creatures::SummonedCreature const*>(&candidate);
    return summoned && candidate.getType() == GameObject::SUMMONED_CREATURE &&
           summoned->getSummonType() == SummonType::SKELETON;
}

void redStar(Position2D<short> const& p) { drawStarEffect(p, RED); }
// Gives null when the id has no profile, so the sprite taken from it may be null too.
Texture* iconOf(SpellID::Enum id) {
    SpellProfile const* profile = SpellProfile::getSpellProfile(id);
    return profile ? profile->getIcon() : nullptr;
}

bool accolateDeathKnight(Creature& caster, int power, Creature& skeleton) {
    // A copy of the tile, taken while the skeleton still stands there; the star and the knight
    // both use it.
    Position2D<short> const at = skeleton.getPosition();
    drawStarEffectForSpell(at, S::ACCOLATE_DEATH_KNIGHT);
    sound(SOUND_DARK_BLESSING);
    pause(250);
    // The old servant is brought to zero hit points before the knight is summoned on the same
    // tile. The spell's result is whatever summon reports.
    skeleton.setHitPoints(0);
    return summon(caster, SummonType::DEATH_KNIGHT, power, at);
}

bool fear(Creature& caster, int power, Creature& target) {
    // Immunity is tested before any effect is shown, so a refused cast leaves nothing behind but a
    // message and the error sound.
    if (target.isImmuneToFear()) {
        say(formatTranslated("[CREATURE_IS_IMMUNE_TO_EFFECT]", target.getName(), Creatures::spellName(S::FEAR)),
                GREY);
        sound(SOUND_ERROR);
        return false;
    }
    sound(SOUND_WITHER);
    drawStarEffectForSpell(target.getPosition(), S::FEAR);
    drawStarEffectForSpell(caster.getPosition(), S::FEAR);
    pause(500);
    if (SpellProfile const* profile = SpellProfile::getSpellProfile(S::FEAR)) applyFear(*profile, caster, target, power);
    return true;
}

// Damage waits until the vortex on the target has run out, and the caster is then healed by what
// takeDamage returns rather than by the number rolled, so the healing follows the harm reported.
bool drainLife(Creature& caster, int power, Creature& target) {
    sound(SOUND_DARKNESS);
    redStar(caster.getPosition());
    TileParticle vortex;
    vortex.sprite = particleSprite("vortex.png");
    vortex.fadeSpeed = 6;
    vortex.size = 0.1f;
    vortex.rotationSpeed = 32.0f;
    // Runs at each update of the particle: it grows from 0.1 by 0.1 until it reaches full tile
    // size, then stays there while it fades. It captures nothing, so it holds no reference that
    // could outlive the cast.
    vortex.onUpdate = [](Particle& particle) {
        if (particle.getSize() < 1.0f) particle.setSize(particle.getSize() + 0.1f);
    };
    presentation().waitForParticle(spawnAt(target.getPosition(), vortex));
    // Power 20 gives d = 5 and a roll from 5 to 20; power 0 gives 1 to 4. A power of -5 or less
    // makes d zero or negative, and d is then used unrolled, because 4 * d would no longer be a
    // valid upper bound.
    int const d = power / 5 + 1;
    int const damage = d > 0 ? Creatures::rollRange(d, 4 * d) : d;
    int const dealt = target.takeDamage(&caster, Creatures::spellName(S::DRAIN_LIFE), damage, DamageType::MAGIC, false,
                                        false);
    caster.heal(dealt);
    return true;
}

bool wither(Creature& caster, int, Creature& target) {
    drawStarEffectForSpell(caster.getPosition(), S::WITHER);
    drawStarEffectForSpell(target.getPosition(), S::WITHER);
    sound(SOUND_WITHER);
    pause(300);
    // Half the current hit points, rounded down, plus one: 41 gives 21, and 1 gives 1. The added
    // point keeps the damage from being zero on a target with a single hit point.
    int const damage = int16_t(target.getHitPoints()) / 2 + 1;
    target.takeDamage(&caster, Creatures::spellName(S::WITHER), damage, DamageType::TRUE, false, false);
    presentation().playRandomBlowSound();
    return true;
}

bool deadMansGold(Creature& caster, int, Position2D<short> const& target) {
    Level* level = caster.getCurrentLevel();
    // The spell table gives this spell an empty tile filter, so the test for bones happens here,
    // at the cast. A refusal comes before any change to the tile.
    if (!level || !hasBones(*level, target)) {
        showInvalidTargetMessage();
        return false;
    }
    Position2D<short> const tile = level->wrap(target);
    drawStarEffectForSpell(tile, S::DEAD_MANS_GOLD);
    sound(SOUND_WITHER);
    pause(500);
    // Clearing the foreground uses up the bones, so the same tile can't be turned into gold again.
    setForeground(*level, tile, 0);
    if (auto coins = createRandomCoins()) coins->setPosition(tile, caster.getLevelId());
    sound(SOUND_COINS_MEDIUM);
    return true;
}

bool darkMana(Creature& caster, int power, Position2D<short> const& target) {
    uint16_t const strength = uint16_t(power);
    Level* level = caster.getCurrentLevel();
    if (!level || !hasBones(*level, target)) {
        showInvalidTargetMessage();
        return false;
    }
    Position2D<short> const tile = level->wrap(target);
    drawStarEffectForSpell(tile, S::DARK_MANA);
    sound(SOUND_WITHER);
    TileParticle bones;
    // The texture must be read before setForeground clears the tile below; afterwards the
    // foreground would no longer be the bones. The particle shows them fading while the real ones
    // are removed.
    bones.sprite = TileKind::foregroundKinds[level->getTileConst(tile).foreground].getTexture();
    bones.fadeSpeed = 8;
    spawnAt(tile, bones);
    pause(300);
    setForeground(*level, tile, 0);
    drawStarEffectForSpell(caster.getPosition(), S::DARK_MANA);
    // One mana for each full 8 points of power, plus 3: power 20 gives 20 / 8 + 3 = 5.
    caster.restoreMana(strength / 8 + 3);
    return true;
}

// Kills outright, with no damage roll and no resistance check here. What limits it is the humanoid
// filter in the spell table.
bool wordOfDeath(Creature& caster, int, Creature& target) {
    drawStarEffectForSpell(caster.getPosition(), S::WORD_OF_DEATH);
    drawStarEffectForSpell(target.getPosition(), S::WORD_OF_DEATH);
    sound(SOUND_WITHER);
    pause(1000);
    // Noted before die, so that the skull appears where the target stood without asking the dead
    // creature for its position.
    Position2D<short> const at = target.getPosition();
    target.die(Creatures::spellName(S::WORD_OF_DEATH), &caster);
    TileParticle skull;
    skull.sprite = iconOf(S::GENOCIDE);
    skull.fadeSpeed = 8;
    spawnAt(at, skull);
    sound(SOUND_AXE_TRAP);
    return true;
}

bool vampiricAura(Creature& caster, int power) {
    drawStarEffectForSpell(caster.getPosition(), S::VAMPIRIC_AURA);
    sound(SOUND_DARK_BLESSING);
    pause(300);
    // As many turns as the power itself, not the LONG class (its turns rule).
    caster.addSpellEffect(S::VAMPIRIC_AURA, own(S::VAMPIRIC_AURA).effectTurns(caster, power), false, {});
    return true;
}

// The target and its eight neighbours in the spells' fixed order, as the
// level's area rule has them (across the edge only on a level that wraps).
std::vector<Position2D<short>> nineTiles(Level const& level, Position2D<short> const& c) {
    // The centre comes last. circleOfDeath draws its random numbers while walking this list, so
    // another order would hand the same rolls to different creatures.
    static constexpr std::array<std::array<int, 2>, 9> order{
        {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, 1}, {1, -1}, {-1, 1}, {0, 0}}};
    std::vector<Position2D<short>> tiles;
    for (auto const& [dx, dy] : order)
        if (auto const p = level.areaCell(c.x + dx, c.y + dy)) tiles.push_back(*p);
    return tiles;
}

// Charms each undead enemy in the area and shows the resist message on the others. Empty tiles
// still get a star, and the cast succeeds even when nobody is caught.
bool controlUndead(Creature& caster, int power, Position2D<short> const& target) {
    drawStarEffectForSpell(caster.getPosition(), S::CONTROL_UNDEAD);
    sound(SOUND_WITHER);
    Level* level = caster.getCurrentLevel();
    if (!level) return true;
    for (Position2D<short> const& p : nineTiles(*level, target)) {
        drawStarEffectForSpell(p, S::CONTROL_UNDEAD);
        auto const enemy = Creatures::getEnemyAt(*level, p, caster.isHostile());
        if (!enemy) continue;
        if (enemy->isCreatureType(CreatureType::UNDEAD)) {
            // The charm lasts longer with power: 15 gives 15 * 2 + 10 = 40.
            enemy->addSpellEffect(S::STATUS_CHARMED, power * 2 + 10, true, {});
        } else {
            showResistMagicMessage(*enemy);
        }
    }
    // One pause after the loop rather than one per tile, so the stars of the whole area show
    // together.
    pause(500);
    return true;
}

// Each enemy in the area either dies or resists; there is no partial damage. Undead and golems
// resist without a roll, the others roll for themselves, so one may fall while its neighbour
// stands.
bool circleOfDeath(Creature& caster, int, Position2D<short> const& target) {
    drawStarEffectForSpell(caster.getPosition(), S::CIRCLE_OF_DEATH);
    sound(SOUND_DEATH_MAGIC);
    Level* level = caster.getCurrentLevel();
    if (!level) return true;
    TileParticle circle;
    circle.sprite = iconOf(S::CIRCLE_OF_DEATH);
    circle.alpha = 240;
    circle.fadeSpeed = 4;
    circle.size = 3.0f;
    spawnAt(level->wrap(target), circle);
    for (Position2D<short> const& p : nineTiles(*level, target)) {
        redStar(p);
        auto const enemy = Creatures::getEnemyAt(*level, p, caster.isHostile());
        if (!enemy) continue;
        if (enemy->isCreatureType(CreatureType::UNDEAD) || enemy->isCreatureType(CreatureType::GOLEM)) {
            showResistMagicMessage(*enemy);
            continue;
        }
        int const roll = Creatures::rollRange(1, 100);
        // Magic resistance works as a percentage: at 30 the rolls 1 to 30 resist and 31 to 100
        // kill. At 0 no roll can resist, and at 100 every roll does.
        if (enemy->getResistance(DamageType::MAGIC) >= float(roll)) {
            showResistMagicMessage(*enemy);
        } else {
            enemy->die(Creatures::spellName(S::CIRCLE_OF_DEATH), &caster);
        }
    }
    pause(500);
    return true;
}

// The 3 x 3 tiles the circle will take, centred on the hovered tile.
void circleCursor(Renderer& renderer, Creature const&, Position2D<short> const& tile) {
    Texture* cursor = particleSprite("target_cursor_death.png");
    if (!cursor) return;
    Position2D<float> const origin = renderer.getViewOrigin();
    float const w = float(renderer.getTileWidth()), h = float(renderer.getTileHeight());
    // One and a half tiles back from the hovered tile's centre is the left edge of its left
    // neighbour. With tile 10, view origin 4 and 32 pixel tiles: 6.5 * 32 - 48 = 160, which is 5 *
    // 32. The int cast drops fractions so the cursor starts on a whole pixel.
    float const left = float(int((float(tile.x) + 0.5f - origin.x) * w - 1.5f * w));
    float const top = float(int((float(tile.y) + 0.5f - origin.y) * h - 1.5f * h));
    renderer.drawTexture(cursor, left, top, 3.0f * w, 3.0f * h, graphics::Colour{255, 255, 255}, 128);
}

bool cheatDeath(Creatures::Player& player, int, std::shared_ptr<Item> const& gem) {
    // The spell table admits gems of every kind; the demand for an onyx is made here.
    if (!gem || gem->getId() != ItemKind::GEM_ONYX) {
        showInvalidTargetMessage();
        return false;
    }
    drawStarEffectForSpell(player.getPosition(), S::CHEAT_DEATH);
    sound(SOUND_DAEMON);
    // Created before the gem is taken, so that a failed creation costs the player nothing. The
    // message below also needs the gem's name, so it comes before the removal.
    auto phylactery = createItem(ItemKind::PHYLACTERY, 1);
    if (!phylactery) return false;
    say(formatTranslated("[SPELL_TRANSFORMED]", player.getName(), gem->getName(), phylactery->getName()), BLACK_SCHOOL_ORANGE);
    player.removeOneItem(gem);
    player.pickUpItem(phylactery, false);
    return true;
}

// Refuses unique creatures, undead, golems and whatever is not a monster, and does so before
// looking for the onyx, so a wrong target never costs the gem. The cast to Monster is part of the
// test because the monster's ID is needed at the end.
bool genocide(Creature& caster, int, Creature& target) {
    auto* monster = dynamic_cast<Creatures::Monster*>(&target);
    if (target.getTraitLevel(TraitID::MONSTER_UNIQUE) != 0 || target.getType() != GameObject::MONSTER || !monster ||
        target.isCreatureType(CreatureType::UNDEAD) || target.isCreatureType(CreatureType::GOLEM)) {
        showInvalidTargetMessage();
        return false;
    }
    // The onyx is a price for players alone; another caster goes straight on to the effect.
    if (auto* player = dynamic_cast<Creatures::Player*>(&caster)) {
        auto onyx = player->findItemById(ItemKind::GEM_ONYX);
        if (!onyx) {
            logKey(RED, "[SPELL_MISSING_VALID_ITEM]");
            sound(SOUND_ERROR);
            return false;
        }
        player->removeOneItem(onyx);
    }
    drawStarEffectForSpell(caster.getPosition(), S::GENOCIDE);
    TileParticle likeness;
    likeness.sprite = monsterSprite(target);
    likeness.size = 6.0f;
    likeness.fadeSpeed = 2;
    spawnAt(caster.getPosition(), likeness);
    // The skull shows as long as the likeness, fading out a little faster.
    TileParticle skull;
    skull.sprite = iconOf(S::GENOCIDE);
    skull.size = 6.0f;
    skull.alpha = 192;
    skull.fadeSpeed = 2;
    spawnAt(caster.getPosition(), skull);
    sound(SOUND_HOWL);
    // The kind is wiped out through the save game, by monster ID; the target itself is not struck
    // here. Without a current game the cast still succeeds but shows nothing beyond its effects.
    if (SaveGame* game = SaveGame::getCurrent()) game->makeExtinct(uint16_t(monster->getMonsterID()));
    return true;
}

}  // namespace
}  // namespace school

// Builds the school's fifteen spells, one for each level from 1 to 15. The local helpers fill in
// what rows of the same shape share and hand back a pointer to the stored spell, so a row can set
// an extra field such as cursorRenderer or oncePerLevel afterwards.
void SpellProfile::initializeBlackMagic() {
    using namespace school;
    using D = AbilityDuration;
    using T = SpellTargetType;
    auto const any = CreatureType::NONE;
    auto creature = [](S::Enum id, uint8_t level, T::Enum target, D::Enum duration, uint8_t mana, CreatureFilter filter,
                       CreatureEffect effect) {
        return &store(std::make_unique<CreatureTargetSpell>(id, level, SpellSchool::BLACK_MAGIC,
                                                            target, duration, mana, false, false, line,
                                                            std::move(filter), std::move(effect)));
    };
    // NONE stands for no restriction here and yields a filter that accepts everyone, instead of
    // asking a creature whether it is of type NONE.
    auto ofType = [](CreatureType::Enum type) -> CreatureFilter {
        if (type == CreatureType::NONE) return [](Creature const&) { return true; };
        return [type](Creature const& c) { return c.isCreatureType(type); };
    };
    auto tile = [](S::Enum id, uint8_t level, uint8_t mana, bool crystal, std::initializer_list<TargetingBits::Enum> bits,
                   TileFilter filter, TileEffect effect) {
        return &store(std::make_unique<TileTargetSpell>(id, level, SpellSchool::BLACK_MAGIC,
                                                        mana, crystal, bits, std::move(filter),
                                                        std::move(effect)));
    };
    // id                                  level target     duration           mana filter / effect
    tile(S::ANIMATE_SKELETON,               1, 3, false, line, hasBones,
         summonOnTile(S::ANIMATE_SKELETON, SummonType::SKELETON, SOUND_SKELETON, true));
    creature(S::FEAR,                       2, T::ENEMY,    D::LONG,            3, ofType(any), fear);
    creature(S::DRAIN_LIFE,                 3, T::ENEMY,    D::NOT_APPLICABLE,  5, ofType(any), drainLife);
    creature(S::ACCOLATE_DEATH_KNIGHT,      4, T::FRIENDLY, D::PERMANENT,       6, isSummonedSkeleton, accolateDeathKnight);
    creature(S::WITHER,                     5, T::ENEMY,    D::NOT_APPLICABLE,  3, ofType(any), wither);
    // The empty braces leave the tile unfiltered; deadMansGold and darkMana look for bones
    // themselves, and the two area spells accept bare ground as their centre.
    tile(S::DEAD_MANS_GOLD,                 6, 5, false, line, {}, deadMansGold);
    tile(S::CREATE_MUMMY,                   7, 15, false, line, hasBones,
         summonOnTile(S::CREATE_MUMMY, SummonType::MUMMY, SOUND_MOAN, true));
    tile(S::DARK_MANA,                      8, 1, false, line, {}, darkMana);
    creature(S::WORD_OF_DEATH,              9, T::ENEMY,    D::NOT_APPLICABLE,  5, ofType(CreatureType::HUMANOID),
             wordOfDeath);
    // The class is LONG, but the turns rule set on the stored spell makes the length follow the
    // power, and vampiricAura asks effectTurns for it.
    store(std::make_unique<CasterTargetSpell>(S::VAMPIRIC_AURA, 10, SpellSchool::BLACK_MAGIC,
                                              D::LONG, 5, false, vampiricAura)).turnsRule = powerAsTurns;
    tile(S::CONTROL_UNDEAD,                11, 8, false, lineOrDiagonal, {}, controlUndead);
    tile(S::CIRCLE_OF_DEATH,               12, 12, true, lineOrDiagonal, {}, circleOfDeath)->cursorRenderer = circleCursor;
    tile(S::SUMMON_DAEMON,                 13, 30, true, line, hasPentagram,
         summonOnTile(S::SUMMON_DAEMON, SummonType::DAEMON, SOUND_DAEMON, false));
    store(std::make_unique<ItemTargetSpell>(S::CHEAT_DEATH, 14, SpellSchool::BLACK_MAGIC,
                                            15, false, ItemType::GEM, cheatDeath));
    creature(S::GENOCIDE,                  15, T::ENEMY,    D::PERMANENT,      50, ofType(any), genocide)->oncePerLevel = true;
}

}  // namespace vorrak::ability
