// Summoned allies and transformed forms.
#include "creatures/summoned_creature.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "creatures/creature_rules.h"
#include "creatures/damage_ranges.h"
#include "creatures/player.h"
#include "engine/log.h"
#include "game/presentation.h"
#include "graphics/particle.h"
#include "items/item.h"

namespace vorrak::Creatures {

using ability::SpellID;

namespace {

// The path is relative to the graphics directory, which checkGraphics puts in front of it.
std::string spritePath(SummonType::Enum kind) { return fmt::format("creatures/{}.png", summonTypeNames[kind]); }

}  // namespace

// Makes an empty creature for readRecord to fill.
SummonedCreature::SummonedCreature() : PlayableCharacter(GameObject::SUMMONED_CREATURE) {}

// Makes an ally: it has no owner and lives as long as STATUS_SUMMONED lasts, which takeTurn
// checks.
SummonedCreature::SummonedCreature(SummonType::Enum kind, int power, Position2D<short> const& position, int levelId)
    : PlayableCharacter(GameObject::SUMMONED_CREATURE) {
    traitLevels[TraitID::NO_MAGIC] = 1;
    // Set before setSummonType, because the rows of some kinds, such as ANGEL, switch FORSAKEN off
    // again. Setting it afterwards would undo that.
    traitLevels[TraitID::FORSAKEN] = 1;
    setSummonType(kind, power);
    // Where it is made, not where it lands: a summons holds no cell until the
    // level's door sets it down and it joins the turn list (summon()).
    setPosition(position, uint16_t(levelId));
    spellLevels[SpellID::DISMISS_SUMMON] = 100;
    // A power of 40 gives 26 turns.
    addSpellEffect(SpellID::STATUS_SUMMONED, power / 2 + 6, false, {});
    spawnSummonParticle();
    // The current values are filled last, since their maxima exist only once setSummonType has
    // rolled the stats. Unlike a form, an ally starts with full energy.
    hitPoints = getAttribute(AttributeID::MAX_HEALTH);
    mana = getAttribute(AttributeID::MAX_MANA);
    energy = getAttribute(AttributeID::MAX_ENERGY);
    armourPoints = getAttribute(AttributeID::ARMOUR);
}

// Makes a form that stands in for its owner and keeps it alive through the shared pointer. The
// order matters: the owner's traits go in first so that the row can change them, the stats are
// rolled next, and only then do the owner's own attributes replace some of the rolls.
SummonedCreature::SummonedCreature(SummonType::Enum kind, int power, std::shared_ptr<Creature> formOwner)
    : PlayableCharacter(GameObject::SUMMONED_CREATURE), summonType(kind), owner(std::move(formOwner)) {
    // A form always stands in for the root creature.
    for (;;) {
        auto const* character = dynamic_cast<PlayableCharacter const*>(owner.get());
        // A hero who is a WOLF and becomes a BAT gets a BAT owned by the hero, not by the WOLF;
        // readRecord relies on this. The local pointer holds the next owner, so it survives when
        // the assignment lets go of the form in between. A null owner ends the loop at once.
        auto next = character ? character->getOwner() : nullptr;
        if (!next) break;
        owner = std::move(next);
    }
    if (owner) {
        for (uint8_t trait = 0; trait < TraitID::COUNT; ++trait) {
            traitLevels[trait] |= owner->getTraitLevel(TraitID::Enum(trait));
        }
    }
    // Set before setSummonType, which fills the quick bar from the spells known at that moment.
    spellLevels[SpellID::END_SHAPESHIFT] = 100;
    setSummonType(kind, power);
    if (owner) {
        // Luck and spell power are the owner's and perception is the better of the two. Base
        // values are used so that passing effects on the owner do not become permanent in the
        // form.
        baseAttributes[AttributeID::LUCK] = owner->getBaseAttribute(AttributeID::LUCK);
        baseAttributes[AttributeID::PERCEPTION] =
            std::max(baseAttributes[AttributeID::PERCEPTION], owner->getBaseAttribute(AttributeID::PERCEPTION));
        baseAttributes[AttributeID::SPELL_POWER] = owner->getBaseAttribute(AttributeID::SPELL_POWER);
        // A form takes its owner's place, which its owner leaves with the turn
        // list (SaveGame::addSummonedCreature): the cell was held by the owner.
        setPosition(owner->getPosition(), owner->getLevelId());
        if (auto const* character = dynamic_cast<PlayableCharacter const*>(owner.get())) facing = character->getFacing();
        level = owner->getLevel();
    }
    addSpellEffect(SpellID::STATUS_SHAPESHIFT, shapeshiftTurns(power), kind == SummonType::CHICKEN, {});
    if (kind == SummonType::CHICKEN) {
        int const ownerHitPoints = owner ? owner->getHitPoints() : 0;
        // A CHICKEN gets no fresh health: with a maximum of 12, an owner at 7 hit points gives 7
        // and one at 50 gives 12. The other kinds start at their own full health.
        hitPoints = int16_t(std::min<int>(getAttribute(AttributeID::MAX_HEALTH), ownerHitPoints));
        armourPoints = 0;
        mana = 0;
    } else {
        hitPoints = getAttribute(AttributeID::MAX_HEALTH);
        mana = getAttribute(AttributeID::MAX_MANA);
        armourPoints = getAttribute(AttributeID::ARMOUR);
    }
    // With no energy the form cannot act until it is given some.
    energy = 0;
}

SummonedCreature::~SummonedCreature() = default;

// Grades 1 to 5 set a centre c and a spread s of about a quarter of it, and the result lies
// between c - s and c + 1. At power 60, grade 3 has c = 20 and s = 5 and rolls 15 to 21. Grade 0
// and unknown grades give 0.
int SummonedCreature::rollStat(int power, int grade) {
    int c = 0, s = 0;
    switch (grade) {
    case 0: return 0;
    case 1: c = power / 6, s = power / 24; break;
    case 2: c = power / 5, s = power / 20; break;
    case 3: c = power / 4 + 5, s = c / 4; break;
    case 4: c = power / 3 + 15, s = c / 4; break;
    case 5: c = power / 2 + 20, s = c / 4; break;
    default: return 0;
    }
    // Only a negative power brings s this low. The range would then have no room above 0, so a
    // fixed value is returned.
    if (s + 1 <= 0) return c - s;
    return c - s + rollRange(0, s + 1);
}

// Every graded stat has its own roll, so two summons of equal kind and power differ. SPELL_POWER
// and MAX_MANA share a grade but not a roll, and LUCK uses grade 1 unless setSummonType rolls it
// again.
void SummonedCreature::setStats(int power, std::array<uint8_t, 7> const& g) {
    level = power / 3;
    baseAttributes[AttributeID::ATTACK] = int16_t(rollStat(power, g[0]));
    baseAttributes[AttributeID::STRENGTH] = int16_t(rollStat(power, g[1]));
    baseAttributes[AttributeID::DEXTERITY] = int16_t(rollStat(power, g[2]));
    baseAttributes[AttributeID::PERCEPTION] = int16_t(rollStat(power, g[3]));
    baseAttributes[AttributeID::LUCK] = int16_t(rollStat(power, 1));
    baseAttributes[AttributeID::SPELL_POWER] = int16_t(rollStat(power, g[5]));
    // The added 3 gives even the weakest kinds some health: a CHICKEN of power 12 rolls 2 or 3 and
    // ends with 6 or 7.
    baseAttributes[AttributeID::MAX_HEALTH] = int16_t(float(rollStat(power, g[4])) * 1.5f + 3.0f);
    baseAttributes[AttributeID::MAX_MANA] = int16_t(float(rollStat(power, g[5])) * 1.5f);
    // Not rolled: a power of 60 gives 42.
    baseAttributes[AttributeID::MAX_ENERGY] = int16_t(power / 5 + 30);
    armour = int16_t(rollStat(power, g[6]) / 2);
}

// Applies defaults, then the rolled stats, then the row, then the exceptions for single kinds,
// each step overwriting the one before. Traits the row does not name keep their value, so a form
// retains what it took from its owner.
void SummonedCreature::setSummonType(SummonType::Enum kind, int power) {
    summonType = kind;
    setSprite(spritePath(kind));
    traitLevels[TraitID::NO_MAGIC] = 1;
    traitLevels[TraitID::NIGHT_VISION] = 1;
    resistances.fill(0);
    auto const& row = summon_rows::rows[kind];
    creatureType = row.type;
    // A form keeps its owner's level; the rolls set the ally's.
    int32_t const formLevel = level;
    setStats(power, row.grades);
    if (owner) level = formLevel;
    for (size_t i = 0; i < row.resistances.size(); ++i) resistances[i] = row.resistances[i];
    for (TraitID::Enum trait : row.traitsOn) {
        if (trait != summon_rows::NO_TRAIT) traitLevels[trait] = 1;
    }
    // Must follow the defaults above, or NO_MAGIC would stay on for the casters.
    for (TraitID::Enum trait : row.traitsOff) {
        if (trait != summon_rows::NO_TRAIT) traitLevels[trait] = 0;
    }
    for (SpellID::Enum spell : row.spells) {
        if (spell != summon_rows::NO_SPELL) spellLevels[spell] = 100;
    }
    if (kind == SummonType::ELDER_FAY || kind == SummonType::SATYR) {
        // Replaces the grade 1 roll from setStats with one of grade 4 for these two kinds.
        baseAttributes[AttributeID::LUCK] = int16_t(rollStat(power, 4));
    }
    // Halves what setStats has just written, 42 becoming 21 at power 60.
    if (kind == SummonType::GOLEM) baseAttributes[AttributeID::MAX_ENERGY] = int16_t(baseAttributes[AttributeID::MAX_ENERGY] / 2);

    // Stealth takes the first slot if the creature has the trait, then known spells follow in id
    // order until the first row is full. Spells beyond that remain known but get no slot here.
    size_t slot = 0;
    if (getTraitLevel(TraitID::STEALTHY) != 0) quickBar.getSlot(slot++).setSpell(SpellID::STEALTH);
    for (uint16_t id = 0; id < SpellID::COUNT && slot < QuickBarData::SLOTS_PER_ROW; ++id) {
        if (spellLevels[id] != 0) quickBar.getSlot(slot++).setSpell(SpellID::Enum(id));
    }
}

// Uses the creature's position, so it must run after setPosition.
void SummonedCreature::spawnSummonParticle() const {
    graphics::ParticleProperties properties;
    graphics::loadParticleTexture(properties, "summon_monster.png");
    properties.position = Position2D<float>{float(getX()), float(getY())};
    properties.alpha = 255;
    properties.fadeSpeed = 6;
    properties.size = 1.0f;
    properties.growth = 0.02f;
    properties.angle = 0.0;
    properties.rotationSpeed = 32.0f;
    properties.colour = graphics::Colour{255, 255, 255};
    presentation().spawnParticle(properties);
}

std::pair<int, int> SummonedCreature::getMeleeDamage(std::string* breakdown) const {
    return summonedDamage(*this, breakdown);
}

// Armour and resistances are kept in members of their own, so a value written to baseAttributes
// for one of them would not be seen through this getter.
int16_t SummonedCreature::getBaseAttribute(AttributeID::Enum attribute) const {
    switch (attribute) {
    case AttributeID::ARMOUR: return armour;
    case AttributeID::PHYSICAL_RESISTANCE: return resistances[DamageType::PHYSICAL];
    case AttributeID::MAGIC_RESISTANCE: return resistances[DamageType::MAGIC];
    case AttributeID::FIRE_RESISTANCE: return resistances[DamageType::FIRE];
    case AttributeID::POISON_RESISTANCE: return resistances[DamageType::POISON];
    case AttributeID::LIGHTNING_RESISTANCE: return resistances[DamageType::LIGHTNING];
    case AttributeID::COLD_RESISTANCE: return resistances[DamageType::COLD];
    default: return PlayableCharacter::getBaseAttribute(attribute);
    }
}

// The reference points to a member that the next call overwrites; copy the text to keep it.
std::string const& SummonedCreature::getName() const {
    name = ResourceManager::getString(StringID(fmt::format("[{}]", summonTypeNames[summonType])));
    return name;
}

// The base turn comes first and may end in death, hence the check. After that a form depends on
// STATUS_SHAPESHIFT and an ally on STATUS_SUMMONED, so losing the status in whatever way ends the
// creature, with the spell's name as the cause.
void SummonedCreature::takeTurn() {
    PlayableCharacter::takeTurn();
    if (!isAlive()) return;
    if (owner && !hasSpellEffect(SpellID::STATUS_SHAPESHIFT)) {
        // The owner comes back where the form ends: off a monster's cell the
        // form sneaked onto, or the form lasts another turn where no floor is
        // free within reach.
        if (!stepOffMonsterCell()) {
            addSpellEffect(SpellID::STATUS_SHAPESHIFT, 0, false, {});
            return;
        }
        die(spellName(SpellID::STATUS_SHAPESHIFT), nullptr);
    } else if (!owner && !hasSpellEffect(SpellID::STATUS_SUMMONED)) {
        die(spellName(SpellID::STATUS_SUMMONED), nullptr);
    }
}

// A form hands the item to its owner and passes on the owner's answer. An ally returns false in
// every case, and the item is given the ally's position.
bool SummonedCreature::pickUpItem(std::shared_ptr<Item> item, bool announce) {
    if (auto* character = dynamic_cast<PlayableCharacter*>(owner.get())) return character->pickUpItem(item, announce);
    PlayableCharacter::pickUpItem(item, announce);
    if (item) item->setPosition(getPosition(), getLevelId());
    return false;
}

void SummonedCreature::checkGraphics() {
    for (uint8_t kind = 0; kind < SummonType::COUNT; ++kind) {
        std::string const key = fmt::format("[{}]", summonTypeNames[SummonType::Enum(kind)]);
        ResourceManager::getString(StringID(key));
        std::error_code error;
        std::filesystem::path const file =
            std::filesystem::path("graphics") / spritePath(SummonType::Enum(kind));
        // With the error code passed in, a path that cannot be examined does not throw but counts
        // as missing.
        if (!std::filesystem::exists(file, error)) {
            writeLogf(LogLevel::WARNING, "Creature type {} is missing a graphical file\n", key);
        }
    }
}

// --- Record ---

void SummonedCreature::serializeQuickBar(vorrak::serialization::FileOutputStream& stream) const {
    quickBar.serialize(stream, nullptr);
}

void SummonedCreature::deserializeQuickBar(FileInputStream& stream) { quickBar.deserialize(stream, nullptr); }

// readRecord reads the fields in exactly this order, so both must change together. The byte before
// the owner's record tells it which class to create.
void SummonedCreature::serialize(vorrak::serialization::FileOutputStream& stream) const {
    PlayableCharacter::serialize(stream);
    stream.writeU8(summonType);
    stream.writeU8(creatureType);
    stream.writeU32(uint32_t(level));
    stream.writeI16(armour);
    for (int16_t value : resistances) stream.writeI16(value);
    stream.writeU8(owner ? 1 : 0);
    if (owner) {
        stream.writeU8(owner->getType());
        owner->serialize(stream);
    }
}

void SummonedCreature::deserialize(FileInputStream& stream) { readRecord(stream, false); }

void SummonedCreature::readRecord(FileInputStream& stream, bool nested) {
    PlayableCharacter::deserialize(stream);
    uint8_t const kind = stream.readU8();
    // Checked before the conversion, because the kind is used as an index into the names and rows.
    if (kind >= SummonType::COUNT) stream.corrupt("summon type " + std::to_string(kind));
    summonType = SummonType::Enum(kind);
    uint8_t const type = stream.readU8();
    if (type >= CreatureType::COUNT) stream.corrupt("creature type " + std::to_string(type));
    creatureType = CreatureType::Enum(type);
    level = int32_t(stream.readU32());
    armour = stream.readI16();
    for (int16_t& value : resistances) value = stream.readI16();
    // Drops an owner left from earlier use, so that a record without one yields an ally.
    owner.reset();
    if (stream.readU8() != 0) {
        // A form stands in for the root creature: one level of nesting is all a game writes.
        if (nested) stream.corrupt("owner record inside an owner record");
        // Any type other than PLAYER is read as a summoned creature.
        if (stream.readU8() == GameObject::PLAYER) {
            auto player = std::make_shared<Player>(0);
            player->deserialize(stream);
            owner = std::move(player);
        } else {
            auto form = std::make_shared<SummonedCreature>();
            form->readRecord(stream, true);
            owner = std::move(form);
        }
    }
    // One check after the last field covers all reads above.
    if (stream.hasReadPastEnd()) stream.corrupt("summoned creature record cut short");
    // The sprite is not in the record and follows from the kind. setSummonType is not used here,
    // since it would roll new stats over the ones just read.
    setSprite(spritePath(summonType));
}

}  // namespace vorrak::Creatures
