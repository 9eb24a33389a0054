// The immutable definition of one spell, skill, ability, potion effect, stance,
// curse or status effect, and the registry that holds one per SpellID. The kinds
// by target add the behaviour as function objects; active effects and saves
// refer to profiles by SpellID only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ability/spell_id.h"
#include "ability/spell_school.h"
#include "engine/non_copyable.h"
#include "engine/position.h"
#include "engine/string_id.h"

class Renderer;
class Texture;

namespace vorrak::Creatures {
class Creature;
}

namespace vorrak::ability {

// Draws the targeting overlay of a pending spell on one candidate tile.
using TargetCursorRenderer =
    std::function<void(Renderer&, Creatures::Creature const&, Position2D<short> const&)>;

// What the mana-cost rule needs to know of a caster.
struct CasterManaTraits {
    bool elderMagic = false;  // trait ELDER_MAGIC
    bool weaveMagic = false;  // active effect WEAVE_MAGIC
    bool manaWell = false;    // active effect MANA_WELL
};

class SpellProfile : NonCopyable {
public:
    SpellProfile(SpellID::Enum id, uint8_t level, SpellSchool const& school,
                 SpellTargetType::Enum targetType, AbilityDuration::Enum duration, uint8_t manaCost,
                 bool crystalRequired);
    virtual ~SpellProfile();

    // Whether a creature spell counts as a physical attack; false for every other kind.
    virtual bool isPhysical() const { return false; }

    SpellID::Enum getSpellID() const { return id; }
    uint8_t getLevel() const { return level; }
    SpellSchool const& getSchool() const { return school; }
    SpellTargetType::Enum getTargetType() const { return targetType; }
    AbilityDuration::Enum getDuration() const { return duration; }
    uint8_t getBaseManaCost() const { return manaCost; }
    bool requiresCrystal() const { return crystalRequired; }
    bool isOncePerLevel() const { return oncePerLevel; }
    bool consumesTurn() const { return turnConsuming; }
    Texture* getIcon() const { return icon; }
    StringID const& getNameKey() const { return nameKey; }
    StringID const& getDescriptionKey() const { return descriptionKey; }

    std::string const& getName() const;
    std::string const& getDescription() const;
    // The translated text of "[TARGET_TYPE_{}]" for the profile's target type.
    std::string const& getTargetTypeName() const;

    // The mana this spell costs a caster with the given traits and effects.
    int getManaCost(CasterManaTraits const& caster) const;
    // The same for a creature: anything that answers getTraitLevel and hasSpellEffect.
    template <typename Caster>
    int getManaCost(Caster const& caster) const {
        return getManaCost(CasterManaTraits{caster.getTraitLevel(TraitID::ELDER_MAGIC) != 0,
                                            caster.hasSpellEffect(SpellID::WEAVE_MAGIC),
                                            caster.hasSpellEffect(SpellID::MANA_WELL)});
    }

    // The one way spell code puts an effect of its own id on a creature; the
    // creature keeps its own copy of the modifiers.
    template <typename Target, typename Modifiers>
    void applyEffect(Target& target, int turns, bool cumulative, Modifiers const& modifiers) const {
        target.addSpellEffect(id, turns, cumulative, modifiers);
    }
    template <typename Target>
    void applyLightEffect(Target& target, int turns, uint8_t lightRadius, graphics::Colour const& colour) const {
        target.addLightEffect(id, turns, lightRadius, colour);
    }
    // Turns of the profile's effect at a casting power.
    int calculateDuration(int power) const { return calculateDuration(duration, power); }
    // A rule of the spell's own for its effect's turns, where the duration class
    // is not what the effect gets (the power itself, a formula, the caster's level,
    // a form's summon level, a constant).
    using TurnsRule = int (*)(Creatures::Creature const& caster, int power);
    // The turns the spell's effect gets from this caster at the power: its own
    // rule, else its duration class. The spell and its description box both ask
    // this, so the box shows what the cast gives.
    int effectTurns(Creatures::Creature const& caster, int power) const {
        return turnsRule ? turnsRule(caster, power) : calculateDuration(power);
    }
    // The turns rule of the lights and markers that last as many turns as the power.
    static int powerAsTurns(Creatures::Creature const&, int power) { return power; }
    static int calculateDuration(AbilityDuration::Enum duration, int power);
    // The cost rule on its own: ELDER_MAGIC takes one off, WEAVE_MAGIC (tested on
    // the unreduced cost) adds 2 up to cost 3 and half above, MANA_WELL takes a third off.
    static int calculateManaCost(int baseCost, CasterManaTraits const& caster);

    // The icon file of a spell, relative to the graphics folder:
    // "spells/SPELL_SCHOOL_{school}/SPELL_{name}.png".
    static std::filesystem::path iconPath(SpellID::Enum id, SpellSchool const& school);

    // The profile in slot id; null for a slot that was never filled or an id
    // that is no SpellID.
    static SpellProfile* getSpellProfile(SpellID::Enum id);
    static std::vector<SpellID::Enum> const& getCurses() { return curses; }
    // The spells a scroll, wand, rod or staff may hold: those of the schools a
    // trait opens, songs excepted, ascending by id with their levels. Item
    // creation asks for them hundreds of times while a level is made.
    struct ItemSpell {
        SpellID::Enum id;
        int level;
    };
    static std::vector<ItemSpell> const& getItemSpells() { return itemSpells; }
    // One theft of the thief from the victim, the bonus added to the thief's
    // skill; true when an attempt was made (pick_pockets.cpp).
    static bool pickPocket(Creatures::Creature& thief, Creatures::Creature& victim, int bonus);
    // The chance in per cent that pickPocket's attempt succeeds, and from
    // which its line tells the chance to be caught (100 less it): the thief's
    // skill and the bonus less the victim's resistance, within 0 to 100 as the
    // roll of 1 to 100 treats it.
    static int pickPocketChance(Creatures::Creature const& thief, Creatures::Creature const& victim, int bonus);

    // Fills the registry by calling the definition functions in their fixed order.
    static void initializeSpells();

    // The definition functions, each creating the profiles of its ids.
    static void initializeArcaneMagic();
    static void initializeBlackMagic();
    static void initializeStarMagic();
    static void initializeAirMagic();
    static void initializeEarthMagic();
    static void initializeFireMagic();
    static void initializeWaterMagic();
    static void initializeWhiteMagic();
    static void initializeDruidMagic();
    static void initializeIllusionMagic();
    static void initializeTimeMagic();
    static void initializeWarlockMagic();
    static void initializeHighMagic();
    static void initializeSpellsongs();
    static void initializeWitchcaftMagic();
    static void initializeSpecialMagic();
    static void initializeCombatStances();
    static void initializeConsumables();
    static void initializeMonsterAbilities();
    static void initializeCurses();
    static void initializeDivineMagic();
    static void initializeArcheryAbilities();

    // One slot per SpellID, indexed by the id; storing into a slot deletes its
    // previous profile. Written only by initializeSpells and the definition functions.
    static std::vector<std::unique_ptr<SpellProfile>> spellProfiles;
    // The pool of random curses, filled by initializeCurses.
    static std::vector<SpellID::Enum> curses;
    // Filled by initializeSpells once every profile is stored.
    static std::vector<ItemSpell> itemSpells;

    // Written by definition functions right after construction, never later.
    TargetCursorRenderer cursorRenderer;
    TurnsRule turnsRule = nullptr;
    bool oncePerLevel = false;
    bool turnConsuming = true;

protected:
    // Stores a new profile into its slot (the definition functions' one pattern).
    template <typename Profile>
    static Profile& store(std::unique_ptr<Profile> profile) {
        Profile& stored = *profile;
        if (spellProfiles.size() < SpellID::COUNT) spellProfiles.resize(SpellID::COUNT);
        spellProfiles[stored.getSpellID()] = std::move(profile);
        return stored;
    }

private:
    // Fills the curse list: every registered profile of school CURSE, in id order.
    static void collectCurses();
    // Fills the item spells from the stored profiles, in id order.
    static void collectItemSpells();

    SpellID::Enum id;
    StringID nameKey;
    StringID descriptionKey;
    uint8_t level;
    uint8_t manaCost;
    bool crystalRequired;
    SpellSchool school;
    SpellTargetType::Enum targetType;
    AbilityDuration::Enum duration;
    Texture* icon = nullptr;
};

}  // namespace vorrak::ability
