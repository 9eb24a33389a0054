/*
 * Carries a shrine through its life: reserveShrineSite marks nine tiles, buildShrine replaces the
 * marks with a floor and an altar of a random kind, and activateShrine lets a character pray there
 * once. The prayer is decided by chance, devotion or trait, then handed to bless or punish, which
 * switch on the altar's foreground kind. Effects that need the running game go through the
 * installed ShrineMagic, while attributes, items and some spells act directly on the character,
 * the level or CharacterWorld. Random choices come from the global generator, so the order of
 * draws is part of the result.
 */
#include "world/shrines.h"

#include <array>
#include <memory>
#include <vector>

#include "creatures/character_world.h"
#include "creatures/playable_character.h"
#include "engine/format_translated.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/sound_ids.h"
#include "game/presentation.h"
#include "graphics/particle.h"
#include "items/item.h"
#include "items/item_creation.h"
#include "items/item_ids.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace vorrak::level {

using Creatures::Creature;
using Creatures::PlayableCharacter;
using graphics::Colour;
using SpellID = ability::SpellID;

namespace {

namespace fg = tiles::fg;
namespace bg = tiles::bg;

// No game runs: prayers change nothing beyond the tiles and the character.
class QuietMagic final : public ShrineMagic {
public:
    void castSpell(SpellID::Enum, Creatures::PlayableCharacter&, int) override {}
    void drawStar(Creatures::Creature&, graphics::Colour const&) override {}
    void drawStarAt(Position2D<short> const&, graphics::Colour const&) override {}
    void spawnExplosion(Creatures::PlayableCharacter&, std::string const&, Position2D<short> const&, int, int) override {}
    void learnRandomPerk(Creatures::PlayableCharacter&) override {}
    // A standing of 0 leaves the prayer chance to luck and ACOLYTE alone.
    int16_t getMerchantStanding(Creatures::PlayableCharacter const&) override { return 0; }
};

QuietMagic quietMagic;
// Not owned: whoever installs a magic keeps it alive until another one, or null, is installed.
// Null brings back the quiet magic.
ShrineMagic* installedMagic = nullptr;

// The eight neighbours, orthogonal ones first.
constexpr std::array<Position2D<short>, 8> neighbours{
    {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, 1}, {1, -1}, {-1, 1}}};

// Sounds of a prayer.

// Floors of a built shrine.
constexpr std::array<uint8_t, 2> shrineFloors{bg::WHITE_MARBLE, bg::FLOOR_MESH};

// The sums are computed as int, so they are cast back to short; no grid check is made here.
Position2D<short> offset(Position2D<short> const& p, Position2D<short> const& d) {
    return {short(p.x + d.x), short(p.y + d.y)};
}

// Every foreground kind that is a shrine, in id order; made on the first shrine built.
std::vector<uint8_t> const& shrineKinds() {
    // Built once and never refreshed, so the foreground kinds must have their flags before the
    // first shrine is built.
    static std::vector<uint8_t> const kinds = [] {
        std::vector<uint8_t> list;
        for (size_t kind = 0; kind < TileKind::foregroundKinds.size(); ++kind)
            if (TileKind::foregroundKinds[kind].getFlags() & TileFlag::SHRINE) list.push_back(uint8_t(kind));
        return list;
    }();
    return kinds;
}

// The table is indexed by distance from SHRINE_SECRETS, so the ids up to SHRINE_OLD must stay
// consecutive and in the order of the traits. A kind outside that range yields null, which callers
// must test for.
TraitID::Enum const* godOf(uint8_t kind) {
    static constexpr std::array<TraitID::Enum, 7> gods{TraitID::GOD_OF_SECRETS,    TraitID::GOD_OF_WEALTH,
                                                       TraitID::GOD_OF_WAR,        TraitID::GODDESS_OF_HEALING,
                                                       TraitID::GOD_OF_MAGIC,      TraitID::GODDESS_OF_WISDOM,
                                                       TraitID::OLD_GODS};
    if (kind < tiles::fg::SHRINE_SECRETS || kind > tiles::fg::SHRINE_OLD) return nullptr;
    return &gods[kind - tiles::fg::SHRINE_SECRETS];
}

AttributeID::Enum randomPrimaryAttribute() {
    // Both ends are included, so the order of the enum decides which attributes count: one
    // inserted between ATTACK and MAX_MANA could be drawn too.
    return AttributeID::Enum(globalRandom.uniformInt(int(AttributeID::ATTACK), int(AttributeID::MAX_MANA)));
}

void pickUp(PlayableCharacter& character, ItemID id) {
    // Id 0 stands for no item, in which case the character simply receives nothing.
    if (id != 0) character.pickUpItem(createItem(id, 1), true);
}

// Applies the gift of one shrine kind; a kind without a case gives nothing. The power scales only
// the spells, while attribute changes and items are the same at every depth.
void bless(PlayableCharacter& character, Level& level, Position2D<short> const& altar, uint8_t kind, int power) {
    auto& magic = ShrineMagic::current();
    auto& world = Creatures::CharacterWorld::current();
    switch (kind) {
        case fg::SHRINE_MUMMY: pickUp(character, randomItemId(ItemRarity::RARE, ItemType::OTHER)); break;
        case fg::SHRINE_JADE_ELEPHANT:
            // Takes 5 from one attribute and gives 5 to another. The two are drawn independently,
            // so they can be the same one and cancel out. The pause keeps the red star and the
            // golden one apart.
            magic.drawStar(character, Colour(255, 0, 0));
            character.changeAttribute(randomPrimaryAttribute(), -5, true);
            presentation().pause(std::chrono::milliseconds(300));
            magic.drawStar(character, Colour(255, 215, 0));
            character.changeAttribute(randomPrimaryAttribute(), 5, true);
            break;
        case fg::SHRINE_SECRETS: {
            int const roll = tiles::d100();
            // The cuts at 75, 50 and 25 split the roll into four bands. In the lowest one only the
            // player gains something; for another character the prayer still counts as answered
            // and uses up the shrine.
            if (roll > 75)
                magic.castSpell(SpellID::TRUE_SIGHT, character, power);
            else if (roll > 50)
                magic.castSpell(SpellID::STAR_SIGHT, character, power);
            else if (roll > 25)
                magic.castSpell(SpellID::IDENTIFY, character, power);
            else if (character.getType() == GameObject::PLAYER)
                magic.learnRandomPerk(character);
            break;
        }
        case fg::SHRINE_WEALTH:
            // An altar set by buildShrine is the middle of a 3 x 3 area inside the grid, so its
            // eight neighbours exist and are used without a check.
            for (auto const& d : neighbours) {
                level.addItem(offset(altar, d), createRandomCoins());
                magic.drawStarAt(offset(altar, d), Colour(255, 255, 0));
            }
            break;
        case fg::SHRINE_WAR: {
            int const roll = tiles::d100();
            // Above 60 the attack rises, from 31 to 60 armour is given, and anything lower gives a
            // melee weapon.
            if (roll > 60) {
                magic.drawStar(character, Colour(255, 0, 255));
                character.changeAttribute(AttributeID::ATTACK, 5, true);
            } else if (roll > 30) {
                pickUp(character, randomItemId(ItemRarity::SPECIAL, ItemType::ARMOUR));
            } else {
                pickUp(character, randomItemId(ItemRarity::SPECIAL, ItemType::MELEE_WEAPON));
            }
            break;
        }
        case fg::SHRINE_HEALING: {
            int const roll = tiles::d100();
            if (roll > 75) {
                // The character is both caster and target. This goes through CharacterWorld, so it
                // does not depend on an installed ShrineMagic.
                world.applySpell(SpellID::RESTORATION, character, character, power);
            } else if (roll > 50) {
                magic.castSpell(SpellID::RESTORE_MODERATE_HEALTH, character, power);
            } else {
                for (auto const& d : neighbours) {
                    // Drawn anew for each neighbour, so the foods can differ. When no food is
                    // found the tile stays without one but still gets its star.
                    ItemID const food = randomItemId(ItemRarity::MUNDANE, ItemType::FOOD);
                    if (food != 0) level.addItem(offset(altar, d), createItem(food, 1));
                    magic.drawStarAt(offset(altar, d), Colour(0, 255, 0));
                }
            }
            break;
        }
        case fg::SHRINE_MAGIC: {
            int const roll = tiles::d100();
            if (roll > 75) {
                // The first four entries of neighbours are the orthogonal ones, so the scrolls
                // form a cross around the altar; reordering that array would change the pattern.
                for (size_t i = 0; i < 4; ++i) {
                    level.addItem(offset(altar, neighbours[i]), createItem(ItemKind::SPELL_SCROLL, 1));
                    magic.drawStarAt(offset(altar, neighbours[i]), Colour(255, 0, 255));
                }
            } else if (roll > 50) {
                // This band grants all three effects together, not one of them.
                magic.castSpell(SpellID::ILLUSION, character, power);
                world.applySpell(SpellID::PROTECTIVE_CHARM, character, character, power);
                magic.castSpell(SpellID::TELEPORT_SHIELD, character, power);
            } else {
                magic.castSpell(SpellID::RESTORE_MODERATE_MANA, character, power);
            }
            break;
        }
        case fg::SHRINE_WISDOM:
            magic.drawStar(character, Colour(255, 255, 0));
            character.changeAttribute(randomPrimaryAttribute(), 2, true);
            break;
        case fg::SHRINE_OLD: pickUp(character, ItemKind::MAGIC_HEARTSTONE); break;
        default: break;
    }
}

// Counterpart of bless for an unanswered prayer. Kinds without a punishment of their own fall to
// the default, the common curse.
void punish(PlayableCharacter& character, Level& level, Position2D<short> const& altar, uint8_t kind, int power) {
    switch (kind) {
        case fg::SHRINE_MUMMY: Creatures::CharacterWorld::current().summonMonstersAround(level, altar, Creatures::MonsterID::MUMMY_PHARAO); break;
        case fg::SHRINE_JADE_ELEPHANT:
            // Integer division sets the damage: at depth 5 the power is 25, which gives 3 to 7.
            // The shrine's name is passed as the cause.
            ShrineMagic::current().spawnExplosion(character, TileKind::foregroundKinds[fg::SHRINE_JADE_ELEPHANT].getName(), altar,
                                                  power / 10 + 1, power / 5 + 2);
            break;
        case fg::SHRINE_HEALING:
            // An even chance between poison around the altar and the common curse.
            if (globalRandom.uniformReal(0.0, 1.0) < 0.5)
                surroundWithForeground(altar, fg::POISON, level);
            else
                curseShrineUser(character, level);
            break;
        case fg::SHRINE_OLD: surroundWithForeground(altar, fg::ICE_BLOCK, level); break;
        default: curseShrineUser(character, level); break;
    }
}

}  // namespace

ShrineMagic& ShrineMagic::current() { return installedMagic ? *installedMagic : quietMagic; }
void ShrineMagic::install(ShrineMagic* magic) { installedMagic = magic; }

bool reserveShrineSite(Level& level) {
    int const size = level.getSize();
    // Large levels draw from 3 to size - 6: with size 50 the site starts at 44 at most and its
    // surroundings end at 47. Up to size 9 the start is fixed at 3 without a draw, and sizes below
    // 7 then fail the grid test.
    auto coordinate = [&] { return size <= 9 ? short(3) : globalRandom.uniformInt<short>(3, short(size - 6)); };
    // Separate statements fix the order of the draws, x before y, which a seeded level relies on
    // to come out the same.
    short const sx = coordinate();
    short const sy = coordinate();
    // Site and its surroundings must lie inside the grid.
    if (sx - 1 < 0 || sy - 1 < 0 || sx + 3 >= size || sy + 3 >= size) return false;

    // A corner must not leave its diagonal neighbour reachable only diagonally.
    struct Corner {
        // d is the tile diagonally outside a corner of the site; a and b are the two outside tiles
        // that touch both d and that corner's edges.
        Position2D<short> d, a, b;
    };
    std::array<Corner, 4> const corners{{
        {{short(sx - 1), short(sy - 1)}, {short(sx - 1), sy}, {sx, short(sy - 1)}},
        {{short(sx + 3), short(sy - 1)}, {short(sx + 3), sy}, {short(sx + 2), short(sy - 1)}},
        {{short(sx - 1), short(sy + 3)}, {short(sx - 1), short(sy + 2)}, {sx, short(sy + 3)}},
        {{short(sx + 3), short(sy + 3)}, {short(sx + 3), short(sy + 2)}, {short(sx + 2), short(sy + 3)}},
    }};
    for (auto const& c : corners) {
        // For a site at (10, 10), a walkable (9, 9) with (9, 10) and (10, 9) both blocking would
        // touch the shrine only across the corner, so the site is refused.
        if (level.getTile(c.d).isWalkable() && level.getTile(c.a).isBlocking() && level.getTile(c.b).isBlocking())
            return false;
    }
    // The neighbours of the four corner tiles together cover the whole ring of 16 tiles around the
    // site, so testing these four is enough.
    for (auto const& corner : {Position2D<short>{sx, sy}, Position2D<short>{short(sx + 2), sy},
                               Position2D<short>{sx, short(sy + 2)}, Position2D<short>{short(sx + 2), short(sy + 2)}}) {
        if (isNextToUnknownRoom(level, corner)) return false;
    }
    for (short x = sx; x <= sx + 2; ++x) {
        for (short y = sy; y <= sy + 2; ++y) {
            Position2D<short> const p{x, y};
            Tile const& tile = level.getTile(p);
            // Entrance and exit must stay usable, and a tile that already holds something is not
            // built over.
            if (p == level.getExit() || p == level.getEntrance() || tile.foreground != fg::EMPTY) return false;
            // Plain wall is accepted as well as floor, so a site may reach into rock. Any other
            // background, including the mark of an earlier site, rules it out.
            if (tile.background != level.getWallKind() && tile.background != level.getFloorKind()) return false;
        }
    }
    // Marking starts only after all nine tiles have passed, so a refusal never leaves half a site
    // behind.
    for (short x = sx; x <= sx + 2; ++x)
        for (short y = sy; y <= sy + 2; ++y) level.getTileXY(x, y).background = tiles::bg::UNKNOWN_SHRINE;
    return true;
}

void buildShrine(Creature& creature, Position2D<short> const& position, Level& level) {
    if (!level.isInGrid(position.x, position.y)) return;
    // Walks left and then up while the next tile is marked: from (12, 11) in a site at (10, 10) it
    // reaches x 10, then y 10. The caller must pass a tile of a reserved site, as only the fit in
    // the grid is tested.
    Position2D<short> corner = position;
    while (corner.x > 0 && level.getTileXY(corner.x - 1, corner.y).background == tiles::bg::UNKNOWN_SHRINE) --corner.x;
    while (corner.y > 0 && level.getTileXY(corner.x, corner.y - 1).background == tiles::bg::UNKNOWN_SHRINE) --corner.y;
    if (corner.x + 2 >= level.getSize() || corner.y + 2 >= level.getSize()) {
        writeLogf(LogLevel::WARNING, "No shrine site at ({}, {})", position.x, position.y);
        return;
    }

    // Drawn once, so all nine tiles share one floor, and drawn before the kind.
    uint8_t const floor = shrineFloors[size_t(globalRandom.uniformInt(0, 1))];
    for (short x = corner.x; x <= corner.x + 2; ++x) {
        for (short y = corner.y; y <= corner.y + 2; ++y) {
            Tile& tile = level.getTileXY(x, y);
            // Overwriting the mark turns former wall tiles into floor and keeps the site from
            // being taken for a reserved one again.
            tile.background = floor;
            tile.state = tile.data1 = tile.data2 = 0;
            level.markExplored({x, y}, false);
        }
    }
    auto const& kinds = shrineKinds();
    // Without any shrine kind the site is left as bare floor with no altar.
    if (kinds.empty()) return;
    uint8_t const kind = kinds.size() > 1 ? kinds[size_t(globalRandom.uniformInt<size_t>(0, kinds.size() - 1))] : kinds[0];
    Tile& altar = level.getTileXY(corner.x + 1, corner.y + 1);
    altar.foreground = kind;
    altar.state = 1;
    bool const knowsAll = creature.getTraitLevel(TraitID::ACOLYTE) != 0 || creature.hasPerk(PerkID::THEOLOGY);
    // Not zero when the creature that stepped in recognises the shrine: 1 for general lore,
    // otherwise its level of the god's trait. It is settled here once, from that creature alone.
    altar.data2 = knowsAll ? 1 : getShrineDevotion(creature, kind);
}

// Luck 20 gives 10, plus 50 makes 60 per cent, or 85 with ACOLYTE. The sum is not clamped: 100 or
// more always succeeds, and a negative merchant standing lowers it.
float getPrayerChance(PlayableCharacter const& character) {
    float chance = float(character.getAttribute(AttributeID::LUCK)) * 0.5f;
    chance += character.getTraitLevel(TraitID::ACOLYTE) != 0 ? 75.0f : 50.0f;
    if (character.getType() == GameObject::PLAYER)
        chance += float(ShrineMagic::current().getMerchantStanding(character));
    return chance;
}

void activateShrine(PlayableCharacter& character, Position2D<short> const& position) {
    Level* level = character.getCurrentLevel();
    if (!level || !level->isInGrid(position.x, position.y)) return;
    Tile& tile = level->getTile(position);
    if (!(tile.getFlags() & TileFlag::SHRINE)) {
        writeLogf(LogLevel::WARNING, "Tried to activate non-shrine tile as a shrine: {}",
                  logExcerpt(tile.getForegroundKind().getName()));
        return;
    }
    // Refused before anything is spent: the altar stays usable and the character keeps its energy.
    if (character.getTraitLevel(TraitID::FORSAKEN) != 0 || character.getTraitLevel(TraitID::VAMPIRISM) != 0) {
        presentation().addLogMessage(formatTranslated(StringID("[CHARACTER_IS_FORSAKEN]"), character.getName()),
                                     Colour(255, 0, 0));
        presentation().playSound(SOUND_ERROR);
        presentation().pause(std::chrono::milliseconds(500));
        return;
    }

    // Copied now, because the waits below let the frame lock go and the foreground is overwritten
    // at the end.
    uint8_t const kind = tile.foreground;
    // Depth 5 gives 25, the value that bless and punish receive.
    int const power = 2 * level->getDepth() + 15;
    TileKind const& shrine = TileKind::foregroundKinds[kind];
    presentation().addLogMessage(shrine.getName(), Colour(0, 255, 255));
    presentation().playSound(SOUND_DARK_BLESSING);
    graphics::ParticleProperties ceremony;
    ceremony.sprite = shrine.getTexture();
    ceremony.position = Position2D<float>{float(position.x), float(position.y)};
    ceremony.alpha = 255;
    ceremony.fadeSpeed = 2;
    ceremony.size = 0.85f;
    ceremony.growth = 0.035f;
    ceremony.duration = 1500;
    // Holds the prayer until the ceremony's particle is done, so the outcome is decided and shown
    // only afterwards.
    presentation().waitForParticle(presentation().spawnParticle(ceremony));

    float const chance = getPrayerChance(character);
    // Drawn even for a devoted or blessed character, so the generator advances equally whether or
    // not the roll matters.
    float const u = globalRandom.uniformReal(0.0f, 1.0f);
    // With a chance of 60, a draw up to 0.6 is answered. Any devotion to this shrine's god, or
    // BLESSED, overrules a failed roll.
    bool const answered = chance >= u * 100.0f || getShrineDevotion(character, kind) != 0 ||
                          character.getTraitLevel(TraitID::BLESSED) != 0;
    if (answered) {
        presentation().playSound(SOUND_SUCCESS);
        presentation().pause(std::chrono::milliseconds(250));
        bless(character, *level, position, kind, power);
    } else {
        presentation().playSound(SOUND_DARKNESS);
        presentation().pause(std::chrono::milliseconds(250));
        punish(character, *level, position, kind, power);
    }
    // Both outcomes end here: the altar loses its shrine kind, so it cannot give a second
    // blessing, and the character's turn is used up.
    level->getTile(position).foreground = tiles::fg::SHRINE_SPENT;
    presentation().pause(std::chrono::milliseconds(350));
    character.loseRemainingEnergy(false);
}

uint8_t getShrineDevotion(Creature const& creature, uint8_t shrineKind) {
    TraitID::Enum const* god = godOf(shrineKind);
    // The null test covers shrine kinds without a god as well as foregrounds that are not shrines.
    return god ? creature.getTraitLevel(*god) : 0;
}

// Looks at the neighbours only, not at the position itself; those outside the grid count as no
// room, so the level's edge is allowed.
bool isNextToUnknownRoom(Level const& level, Position2D<short> const& position) {
    for (auto const& d : neighbours) {
        auto const p = offset(position, d);
        if (!level.isInGrid(p.x, p.y)) continue;
        if (level.getTileConst(p).getFlags() & TileFlag::UNKNOWN_ROOM) return true;
    }
    return false;
}

void surroundWithForeground(Position2D<short> const& position, uint8_t foreground, Level& level) {
    for (auto const& d : neighbours) {
        auto const p = offset(position, d);
        if (!level.isInGrid(p.x, p.y)) continue;
        Tile& tile = level.getTile(p);
        // Only empty foregrounds are filled, so whatever already stands beside the position is
        // kept, as is the position's own tile.
        if (tile.foreground == fg::EMPTY) tile.foreground = foreground;
    }
}

void curseShrineUser(PlayableCharacter& character, Level& level) {
    // At depth 5 the curse lasts 10 to 16, and each further level adds one to both ends.
    int const duration = globalRandom.uniformInt(0, 6) + level.getDepth() + 5;
    character.receiveRandomCurse(duration);
    ShrineMagic::current().drawStar(character, Colour(0, 0, 0));
}

}  // namespace vorrak::level
