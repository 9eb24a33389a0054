// Playable characters: accessors, spells, curses, placement, drawing and the record.
#include "creatures/playable_character.h"

#include <algorithm>
#include <vector>

#include "ability/spell_profile.h"
#include "ability/spell_school.h"
#include "creatures/character_world.h"
#include "creatures/running_game_seam.h"
#include "creatures/trait_table.h"
#include "engine/format_translated.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "game/hint_id.h"
#include "game/presentation.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "world/level.h"

namespace vorrak::Creatures {

using ability::SpellID;
using vorrak::graphics::Colour;

namespace {

// Outside a running game there is nobody to show hints, so the call is dropped silently; spendMana
// can therefore run without a game.
void triggerHintAbout(uint8_t hint, Creature const& hero) {
    if (auto* game = RunningGameSeam::getCurrent()) game->triggerHintAbout(hint, hero);
}
}  // namespace

PlayableCharacter::PlayableCharacter(uint8_t objectType) : Creature(objectType, 0) {}

// The song of a singer is not silenced here: a transformed form copies its
// owner's traits and would stop the song its owner still plays. The running
// game clears it when a singer leaves the turn list for good.
PlayableCharacter::~PlayableCharacter() = default;

// The static cast holds because this object is itself a PlayableCharacter; the result shares
// ownership with the pointer Creature hands out.
std::shared_ptr<PlayableCharacter> PlayableCharacter::getSharedPtr() {
    return std::static_pointer_cast<PlayableCharacter>(Creature::getSharedPtr());
}

// --- Energy and mana ---

int16_t PlayableCharacter::getEnergy() const { return hasSpellEffect(SpellID::PETRIFY) ? 0 : energy; }

bool PlayableCharacter::spendEnergy(int amount) {
    // Energy may fall below 0, so overspending stays as a debt: 10 left and 15 spent gives -5. The
    // sum is formed as int and clamped to the int16_t range before it is stored, so a large amount
    // cannot wrap around.
    energy = static_cast<int16_t>(std::clamp(energy - amount, -32768, 32767));
    // True means no energy is left to act with. A petrified character gets true whatever is
    // stored, in line with getEnergy, which reports 0 for it; the stored energy has still been
    // reduced.
    return hasSpellEffect(SpellID::PETRIFY) || energy <= 0;
}

void PlayableCharacter::spendMana(int amount) {
    // Spending more than there is leaves 0, not a debt as with energy. A negative amount adds mana
    // up to the maximum and, by the test below, gives no hint.
    int const value = std::max(mana - amount, 0);
    mana = static_cast<int16_t>(std::min<int>(value, getAttribute(AttributeID::MAX_MANA)));
    if (amount > 0) triggerHintAbout(HintID::LOSE_MANA, *this);
}

void PlayableCharacter::setMana(int value) {
    mana = static_cast<int16_t>(std::min<int>(value, getAttribute(AttributeID::MAX_MANA)));
}

void PlayableCharacter::fitToMaxima() {
    Creature::fitToMaxima();
    // Bonuses and penalties can push the effective maximum below 0; it then counts as 0, so that
    // mana is cut to 0 and not to a negative number.
    int const maxMana = std::max<int>(getAttribute(AttributeID::MAX_MANA), 0);
    if (mana > maxMana) mana = int16_t(maxMana);
}

void PlayableCharacter::restoreMana(int amount) {
    // The curse blocks the whole gain, and the log line with it.
    if (hasSpellEffect(SpellID::CURSE_OF_FRIGG)) return;
    int const before = mana;
    int const value = std::max(mana + amount, 0);
    mana = static_cast<int16_t>(std::min<int>(value, getAttribute(AttributeID::MAX_MANA)));
    // What was regained, as the heal line says what was gained: near full mana
    // the maximum takes the rest, and "regains 10 mana" for 5 would be untrue.
    presentation().addLogMessage(
        formatTranslated("[CHARACTER_RESTORE_SOME_MANA]", getName(), std::max(0, int(mana) - before)),
        Colour{32, 32, 255});
}

void PlayableCharacter::loseRemainingEnergy(bool avoidable) {
    if (energy > 0 && avoidable) {
        // Either ward returns before energy is cleared, so the character keeps what it has.
        // FUTURE_SIGHT is asked first, so a character with both wards gets one log line. Neither
        // ward is used up here.
        if (hasSpellEffect(SpellID::FUTURE_SIGHT)) {
            auto const* profile = ability::SpellProfile::getSpellProfile(SpellID::FUTURE_SIGHT);
            presentation().addLogMessage(fmt::format("{}!", profile ? profile->getName() : std::string()),
                                         Colour{255, 255, 0});
            return;
        }
        if (getTraitLevel(TraitID::DANGER_SENSE) != 0) {
            presentation().addLogMessage(fmt::format("{}!", traitDefinitions[TraitID::DANGER_SENSE].getName()),
                                         Colour{255, 255, 0});
            return;
        }
    }
    // Reached for an unavoidable end, for a character without a ward, or when energy was already 0
    // or less; in the last case a debt is wiped out as well.
    energy = 0;
}

bool PlayableCharacter::isSpellsongActive(SpellID::Enum song) const {
    auto const* game = RunningGameSeam::getCurrent();
    if (!game) return false;
    // The game holds a single active song. The comparison does not ask who sings it, so the answer
    // is the same for whichever character is asked.
    auto const active = game->getActiveSpellsong();
    return active && *active == song;
}

// --- Spells ---

int PlayableCharacter::getSpellCastChance(SpellID::Enum spell) const {
    // Every roll against it (a cast, a scroll) is of 0 to 100: a sum beyond
    // either end is treated as that end, and shown so.
    return std::clamp(getAttribute(AttributeID::SPELL_CAST_CHANCE) + spellLevels[spell], 0, 100);
}

bool PlayableCharacter::wasCastThisLevel(SpellID::Enum spell) const {
    auto const* profile = ability::SpellProfile::getSpellProfile(spell);
    // The once-per-level rule comes from the spell's profile, so an id without a profile or
    // without that rule gives false even if it stands in the set.
    if (!profile || !profile->isOncePerLevel()) return false;
    return spellsCastThisLevel.count(spell) != 0;
}

void PlayableCharacter::learnAvailableSpells() {
    // The base value counts, not the effective one, so bonuses from items or effects teach
    // nothing. The division rounds down: a base of 23 allows spell level 4, or 6 with
    // MAGIC_TALENT.
    int const limit = baseAttributes[AttributeID::SPELL_POWER] / 5 + (getTraitLevel(TraitID::MAGIC_TALENT) ? 2 : 0);
    for (uint16_t id = 0; id < SpellID::COUNT; ++id) {
        // A level other than 0 means the spell is known; skipping it keeps the skill already
        // gained, so the method can be called repeatedly.
        if (spellLevels[id] != 0) continue;
        auto const* profile = ability::SpellProfile::getSpellProfile(SpellID::Enum(id));
        if (!profile) continue;
        ability::SpellSchool const& school = profile->getSchool();
        // BASIC_MAGIC is open to everyone, other schools need their trait. Asking getTraitLevel
        // and not traitLevels lets ELEMENTAL_MASTERY open the element schools too.
        bool const open = school.getValue() == ability::SpellSchool::BASIC_MAGIC ||
                          getTraitLevel(school.getRequiredTrait()) != 0;
        // 50 is the starting skill, which getSpellCastChance adds to the SPELL_CAST_CHANCE
        // attribute: with an attribute of 30 the new spell has a chance of 80.
        if (open && profile->getLevel() <= limit) spellLevels[id] = 50;
    }
}

void PlayableCharacter::swapHealthAndMana() {
    int16_t const oldHitPoints = hitPoints;
    // At least 1 hit point remains, so the swap does not kill a character without mana: 40 hit
    // points and 0 mana become 1 hit point and 40 mana.
    hitPoints = mana <= 0 ? 1 : mana;
    mana = oldHitPoints;
    std::swap(baseAttributes[AttributeID::MAX_HEALTH], baseAttributes[AttributeID::MAX_MANA]);
    // Only the base values change places: the bonuses of traits, items and
    // effects stay with their own maximum, which the swapped values may exceed.
    fitToMaxima();
}

// --- Small things ---

void PlayableCharacter::faceTowards(Position2D<short> const& target) {
    Position2D<short> const& own = getPosition();
    // The first matching test wins, so a diagonal target is faced in the order right, down, left,
    // up: one to the lower left gives DOWN, one to the upper left gives LEFT. A target on the own
    // tile leaves the facing unchanged.
    if (target.x > own.x) {
        facing = Direction::RIGHT;
    } else if (target.y > own.y) {
        facing = Direction::DOWN;
    } else if (target.x < own.x) {
        facing = Direction::LEFT;
    } else if (target.y < own.y) {
        facing = Direction::UP;
    }
}

void PlayableCharacter::usePickpocket() {
    // The counter is unsigned; without the test a further use at 0 would wrap to 255.
    if (pickpocketsLeft > 0) --pickpocketsLeft;
}

void PlayableCharacter::setSprite(std::filesystem::path const& path) {
    sprite = ResourceManager::getTexture(ResourceManager::getTextureID(path));
}

bool PlayableCharacter::knowsCreature(Creature const& other) const {
    if (isHostile() == other.isHostile()) return true;
    if (other.getLevel() <= 3) return true;
    // Halving rounds down, so this rule adds something from level 10 on: 10 / 2 = 5 covers
    // creatures of level 4, while level 9 gives 4 and reaches no further than the level 3 rule
    // above.
    if (getLevel() / 2 > other.getLevel()) return true;
    namespace C = CreatureType;
    if (other.isCreatureType(C::SPIRIT) && getTraitLevel(TraitID::GHOST_HUNTER) != 0) return true;
    if (other.isCreatureType(C::DRAGON) && hasPerk(PerkID::DRACONIC_LORE)) return true;
    if (other.isCreatureType(C::GOLEM) && hasPerk(PerkID::GOLEM_CONSTRUCTION)) return true;
    if (other.isCreatureType(C::ANIMAL) && hasPerk(PerkID::BEAST_LORE)) return true;
    if (other.isCreatureType(C::PLANT) && hasPerk(PerkID::BOTANIC_LORE)) return true;
    if (other.isCreatureType(C::UNDEAD) && hasPerk(PerkID::NECROLOGY)) return true;
    bool const heavenly = other.isCreatureType(C::CELESTIAL) || other.isCreatureType(C::DEMON);
    if (heavenly && hasPerk(PerkID::CELESTIAL_LORE)) return true;
    // FOLKLORE covers plain humanoids. One that is also a dragon, celestial or demon needs the
    // lore of that type, tested above.
    return other.isCreatureType(C::HUMANOID) && !other.isCreatureType(C::DRAGON) && !heavenly &&
           hasPerk(PerkID::FOLKLORE);
}

void PlayableCharacter::receiveRandomCurse(int duration) {
    // CURSED takes precedence when both traits are held. Halving rounds down, so a duration of 7
    // becomes 3 and a duration of 1 becomes 0.
    if (getTraitLevel(TraitID::CURSED) != 0) {
        duration *= 2;
    } else if (getTraitLevel(TraitID::BLESSED) != 0) {
        duration /= 2;
    }
    auto const& curses = ability::SpellProfile::getCurses();
    // Without this test, size() - 1 below would wrap to a huge index for an empty list.
    if (curses.empty()) return;
    SpellID::Enum const curse =
        curses.size() == 1 ? curses.front() : curses[globalRandom.uniformInt<size_t>(0, curses.size() - 1)];
    // This curse is a transformation and not an effect with a duration: the duration worked out
    // above is not used, 50 is passed instead.
    if (curse == SpellID::CURSE_CHICKEN) {
        // Cast on oneself: the spell's effect applies directly (see CharacterWorld).
        CharacterWorld::current().turnIntoChicken(*this, 50);
        return;
    }
    addSpellEffect(curse, duration, true, {});
}

int PlayableCharacter::countAdjacentEnemies() const {
    Level* level = getCurrentLevel();
    if (!level) return 0;
    static constexpr Position2D<short> around[] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    int count = 0;
    for (auto const& offset : around) {
        // Wrapping makes tiles across the level's edge count as neighbours.
        Position2D<short> const p{level->wrap(getX() + offset.x), level->wrap(getY() + offset.y)};
        // A tile adds at most 1, so the result lies between 0 and 5, the own tile included.
        if (getEnemyAt(*level, p, isHostile())) ++count;
    }
    return count;
}

// --- Slots ---

int16_t PlayableCharacter::getBaseAttribute(AttributeID::Enum attribute) const {
    // The nine primary attributes come first in the enumeration and end with MAX_MANA, so the id
    // serves directly as the index. Attributes after them have no stored base; the switch gives a
    // fixed one.
    if (attribute <= AttributeID::MAX_MANA) return baseAttributes[attribute];
    switch (attribute) {
    case AttributeID::LIGHT_LEVEL:
    case AttributeID::NUMBER_OF_ATTACKS:
        return 1;
    case AttributeID::ARMOUR_REGENERATION:
        return 10;
    case AttributeID::FIND_TRAPS:
        return 20;
    default:
        return 0;
    }
}

uint8_t PlayableCharacter::getTraitLevel(TraitID::Enum trait) const {
    if (trait >= TraitID::COUNT) return 0;
    uint8_t const mastery = traitLevels[TraitID::ELEMENTAL_MASTERY];
    // The mastery level replaces the school's own level, even a higher one; getOwnTraitLevel gives
    // the stored value. The range test relies on the element schools being consecutive in TraitID.
    if (mastery != 0 && trait >= TraitID::AIR_MAGIC && trait <= TraitID::WATER_MAGIC) return mastery;
    return traitLevels[trait];
}

void PlayableCharacter::setPosition(Position2D<short> const& position, uint16_t levelId) {
    // Characters are not in the level's grids: the levels left and entered are
    // told, so that the next save writes both (the party's doings there follow).
    if (Level* left = getCurrentLevel()) left->noteChange();
    // From here on getCurrentLevel answers for the new level, which is why the level left had to
    // be told before this call.
    Creature::setPosition(position, levelId);
    presentation().setCamera(Position2D<float>{float(position.x), float(position.y)});
    CharacterWorld::current().invalidateLightMap();
    Level* level = getCurrentLevel();
    if (level) level->noteChange();
    // Under this curse the character moves, and camera and light map follow, but nothing is marked
    // explored.
    if (hasSpellEffect(SpellID::CURSE_OF_KVASIR)) return;
    if (!level || !level->isInGrid(position.x, position.y)) return;
    level->markExplored(position, true);
    static constexpr Position2D<short> around[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1},
                                                   {-1, -1}, {1, 1}, {1, -1}, {-1, 1}};
    for (auto const& offset : around) {
        level->markExplored({level->wrap(position.x + offset.x), level->wrap(position.y + offset.y)}, false);
    }
}

void PlayableCharacter::drawSprite(Renderer& renderer, int x, int y, int width, int height, Colour const& colour,
                                   uint8_t alpha) {
    // A spirit walker is shown as the effect's icon at half opacity instead of its sheet. The walk
    // frame lifts it by an eighth of the height, 4 pixels for 32, which replaces the step
    // animation.
    if (hasSpellEffect(SpellID::STATUS_SPIRITWALKING)) {
        auto const* profile = ability::SpellProfile::getSpellProfile(SpellID::STATUS_SPIRITWALKING);
        if (!profile) return;
        float const lift = walkFrame ? float(height) / 8.0f : 0.0f;
        renderer.drawTexture(profile->getIcon(), float(x), float(y) - lift, float(width), float(height), colour,
                             uint8_t(alpha / 2));
        return;
    }
    if (!sprite) return;
    // Frames are square and lie in one row, so the sheet's height is also the width of a frame.
    int const side = sprite->getHeight();
    if (side <= 0) return;
    // A sheet has frames for the four directions only; no facing looks down.
    int const looking = facing.isNone() ? Direction::DOWN : facing.getValue();
    // Each direction has two neighbouring frames, walking first and standing second: direction
    // value 2 uses frames 4 and 5. With a side of 32, frame 5 starts at x = 160.
    int const frame = 2 * looking + (walkFrame ? 0 : 1);
    int const sx = frame * side;
    Level const* level = getCurrentLevel();
    bool sunk = false;
    // The grid test comes first so that no tile is read for a character placed outside the level.
    // Levitating and flying characters stay above the surface.
    if (level && level->isInGrid(getX(), getY()) && !hasSpellEffect(SpellID::LEVITATE) && !isFlying()) {
        sunk = level->getTileConst(getPosition()).hasFlag(TileFlag::WATER | TileFlag::LAVA);
    }
    if (sunk) {
        // Half under the surface: the lower half shows through the water.
        int const upper = side / 2, lower = side - upper;
        // Source and target are halved separately because the sprite may be scaled. The lower part
        // takes the remainder, so odd sizes leave no gap: a height of 33 splits into 16 and 17.
        int const top = height / 2;
        renderer.drawTexturePart(sprite, sx, 0, side, upper, x, y, width, top, colour, alpha);
        renderer.drawTexturePart(sprite, sx, upper, side, lower, x, y + top, width, height - top, colour,
                                 uint8_t(alpha / 2));
    } else {
        renderer.drawTexturePart(sprite, sx, 0, side, side, x, y, width, height, colour, alpha);
    }
}

// --- Record ---

void PlayableCharacter::serialize(vorrak::serialization::FileOutputStream& stream) const {
    // The fields carry no tags, so deserialize must read them in exactly this order and width. The
    // prepared spell, the sprite and the walk frame are not written here.
    Creature::serialize(stream);
    for (int16_t value : baseAttributes) stream.writeI16(value);
    stream.writeBytes(spellLevels.data(), spellLevels.size());
    stream.writeI16(energy);
    stream.writeI16(mana);
    stream.writeU8(missStreak);
    stream.writeI16(hitPointsLastTurn);
    stream.writeU8(pickpocketsLeft);
    stream.writeU8(reservedByte);
    facing.serialize(stream);
    stream.writeBytes(traitLevels.data(), traitLevels.size());
    serializeQuickBar(stream);
    stream.writeU16(static_cast<uint16_t>(spellsCastThisLevel.size()));
    // In ascending order: the set's own order depends on how it was filled, and
    // a game read back must write the same bytes.
    std::vector<uint16_t> cast(spellsCastThisLevel.begin(), spellsCastThisLevel.end());
    std::sort(cast.begin(), cast.end());
    for (uint16_t id : cast) stream.writeU16(id);
}

void PlayableCharacter::deserialize(FileInputStream& stream) {
    Creature::deserialize(stream);
    for (int16_t& value : baseAttributes) value = stream.readI16();
    stream.readBytes(spellLevels.data(), spellLevels.size());
    energy = stream.readI16();
    mana = stream.readI16();
    missStreak = stream.readU8();
    hitPointsLastTurn = stream.readI16();
    pickpocketsLeft = stream.readU8();
    reservedByte = stream.readU8();
    facing.deserialize(stream);
    stream.readBytes(traitLevels.data(), traitLevels.size());
    deserializeQuickBar(stream);
    uint16_t const count = stream.readU16();
    // Checked before reserve, so that a damaged count does not claim memory for entries the stream
    // cannot hold: 10 entries need 20 bytes. If the stream cannot tell what is left, the check is
    // skipped.
    if (auto left = stream.bytesLeft(); left && *left < uint64_t(count) * 2) {
        stream.corrupt("spells cast this level: " + std::to_string(count) + " entries in " + std::to_string(*left) +
                       " bytes");
    }
    // Reading into a character already in use must not keep spells from its earlier state.
    spellsCastThisLevel.clear();
    spellsCastThisLevel.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint16_t const id = stream.readU16();
        if (id >= SpellID::COUNT) stream.corrupt("spell cast this level " + std::to_string(id));
        spellsCastThisLevel.insert(id);
    }
}

}  // namespace vorrak::Creatures
