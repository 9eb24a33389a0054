// The spell description box promises the turns a cast gives. For every spell
// whose effect's turns come from a rule of its own (the power itself, a
// formula, the caster's level, a form's summon level, a constant) rather than
// its duration class, the
// box's figure for a hero equals the turns the effect gets when that hero casts
// the spell the way the play screen does (prepare, then cast).
#include <optional>
#include <regex>
#include <string>

#include "school_fixture.h"

#include "game/quest_log.h"
#include "gui/spell_description_box.h"

namespace vorrak::ability {
namespace {

namespace CreatureType = vorrak::Creatures::CreatureType;

class SpellDurationShown : public vorrak::testing::SchoolGame {
protected:
    // The figure in the box's duration line; none when the line has no count.
    std::optional<int> shownTurns(SpellID::Enum id) {
        SpellDescriptionBox box(hero);
        box.setSpell(id);
        line = box.durationLine();
        std::smatch found;
        if (!std::regex_search(line, found, std::regex(R"(\((-?\d+) turns\))"))) return std::nullopt;
        return std::stoi(found[1]);
    }

    // A hero who knows the spell well, with the power, the mana, the crystals
    // and the luck for any spell of the schools (a miscast only above 99.5).
    void ready(SpellID::Enum id, int power) {
        hero->pickUpItem(createItem(ItemKind::CRYSTAL_BLUE, 5), false);
        hero->spellLevels[id] = 100;
        hero->baseAttributes[AttributeID::LUCK] = 100;
        hero->baseAttributes[AttributeID::SPELL_POWER] = power;
        hero->baseAttributes[AttributeID::MAX_MANA] = 200;
        hero->mana = 200;
        hero->energy = 35;
    }

    // The play screen's cast at the tile; false when the roll made it a
    // critical cast (half the power again) or a miscast, which no box foretells.
    bool castPlainly(SpellID::Enum id, Position2D<short> const& at) {
        hero->prepareSpell(id, nullptr);
        EXPECT_TRUE(hero->getPreparedSpell()) << "the hero may cast it";
        hero->castSpell(id, at, nullptr);
        return !loggedStartingWith(tr("[CHARACTER_CRITICAL_SPELL]")) && !loggedStartingWith(tr("[CHARACTER_MISCAST_SPELL]"));
    }

    // The turns the effect was given: a new effect stores one turn more than
    // asked, a longer cast over a shorter one takes the turns as they are.
    static std::optional<int> turnsOf(vorrak::Creatures::Creature const& creature, SpellID::Enum effect, bool renewed) {
        for (auto const& e : creature.getSpellEffects())
            if (e.getSpellID() == effect) return e.getDuration() - (renewed ? 0 : 1);
        return std::nullopt;
    }

    std::string line;
};

// Who bears the effect the cast gives.
enum class Bearer { CASTER, FOE, FORM };

struct ShownTurnsRow {
    SpellID::Enum spell;
    int turns;              // what the spell's rule gives at the power
    SpellID::Enum effect;   // the effect the cast puts on its creature
    Bearer bearer = Bearer::CASTER;  // a foe in line, or the form the caster takes
    int power = 40;
    std::function<void(vorrak::testing::SchoolHero&)> before = {};  // what the hero bears before it casts
    bool renews = false;  // the cast lengthens an effect of its own id already there
};

TEST_F(SpellDurationShown, TheBoxShowsTheTurnsTheCastGivesForSpellsWithATurnsRuleOfTheirOwn) {
    using S = SpellID;
    auto const weave = [](vorrak::testing::SchoolHero& h) { h.addSpellEffect(S::WEAVE_MAGIC, 50, false, {}); };
    // A hero of level 4, once more as a master conjurer (summons half again as strong).
    auto const fourthLevel = [](vorrak::testing::SchoolHero& h) {
        h.getQuestLog().addToCounter(QuestLog::LEVELS_GAINED, 3);
        EXPECT_EQ(h.getLevel(), 4);
    };
    auto const conjurer = [&](vorrak::testing::SchoolHero& h) {
        fourthLevel(h);
        h.setTrait(TraitID::MASTER_CONJURER);
    };
    auto const might = [](vorrak::testing::SchoolHero& h) {
        h.addSpellEffect(S::ARCANE_MIGHT, 1, false, {AttributeModifier{AttributeID::SPELL_POWER, 12}});
    };
    std::vector<ShownTurnsRow> const rows{
        // As many turns as the power: lights and markers.
        {S::MOONLIGHT, 40, S::MOONLIGHT},
        {S::TORCH, 40, S::TORCH},
        {S::STARLIGHT, 40, S::STARLIGHT},
        {S::POLAR_LIGHT, 40, S::POLAR_LIGHT},
        {S::SUNLIGHT, 23, S::SUNLIGHT, Bearer::CASTER, 23},
        {S::VAMPIRIC_AURA, 40, S::VAMPIRIC_AURA},
        {S::REGENERATION, 40, S::REGENERATION},
        // Formulas of their own: power / 4 + 4, power / 2 + 3, power / 3 + 5, power / 3 + 3.
        {S::BLESSING_OF_EDEN, 14, S::BLESSING_OF_EDEN, Bearer::CASTER, 41},
        {S::BLIND, 23, S::BLIND, Bearer::FOE, 41},
        {S::ILLUSION, 18, S::ILLUSION, Bearer::CASTER, 41},
        {S::ARCANE_MIGHT, 16, S::ARCANE_MIGHT, Bearer::CASTER, 41},
        // An active might's bonus (12) is no base for the next might.
        {S::ARCANE_MIGHT, 16, S::ARCANE_MIGHT, Bearer::CASTER, 41, might, true},
        // A form lives by its summon level, (power + level) / 2 + 4, not by the power alone.
        {S::CAT_SHAPE, 26, S::STATUS_SHAPESHIFT, Bearer::FORM, 40, fourthLevel},
        {S::DRAGONSHAPE, 37, S::STATUS_SHAPESHIFT, Bearer::FORM, 40, conjurer},
        // The SPECIAL spells whose turns are a figure: a constant, a formula, the level.
        {S::STABILIZE, 4, S::STABILIZE},
        {S::FORK_MAGIC, 4, S::FORK_MAGIC},
        {S::QUICKENING, 4, S::QUICKENING},
        {S::ETHERALNESS, 6, S::ETHERALNESS, Bearer::CASTER, 57},
        {S::BLESSING_OF_WAR, 30, S::BLESSING_OF_WAR},
        {S::BLESSING_OF_WEALTH, 30, S::BLESSING_OF_WEALTH},
        {S::BLESSING_OF_SECRETS, 30, S::BLESSING_OF_SECRETS},
        {S::BLESSING_OF_WISDOM, 30, S::BLESSING_OF_WISDOM},
        // The weave doubles the power of the cast, and so the turns shown.
        {S::MOONLIGHT, 80, S::MOONLIGHT, Bearer::CASTER, 40, weave},
        {S::BLIND, 44, S::BLIND, Bearer::FOE, 41, weave},
        // Spells that keep their class's turns show them as before.
        {S::VIEW_INVISIBLE, 45, S::VIEW_INVISIBLE},
        {S::STONESKIN, 24, S::STONESKIN, Bearer::CASTER, 41},
        {S::CHARM, 45, S::STATUS_CHARMED, Bearer::FOE},
        {S::STONESKIN, 45, S::STONESKIN, Bearer::CASTER, 41, weave},
    };
    for (ShownTurnsRow const& row : rows) {
        SCOPED_TRACE(::testing::Message() << spellIDNames[row.spell] << " at power " << row.power << (row.before ? " (prepared)" : ""));
        // A critical cast (one in twenty) adds half the power: another seed then.
        bool plain = false;
        for (uint64_t seed = SEED; !plain && seed < SEED + 20; ++seed) {
            startGame(seed);
            ready(row.spell, row.power);
            if (row.before) row.before(*hero);
            std::shared_ptr<vorrak::Creatures::Creature> bearer = hero;
            Position2D<short> at = hero->getPosition();
            if (row.bearer == Bearer::FOE) {
                auto const* spell = dynamic_cast<CreatureTargetSpell const*>(SpellProfile::getSpellProfile(row.spell));
                ASSERT_TRUE(spell);
                at = {14, 10};
                std::shared_ptr<vorrak::Creatures::Monster> foe;
                for (int type = 0; type < CreatureType::COUNT && !foe; ++type) {
                    foe = trySpawn(at.x, at.y, CreatureType::Enum(type));
                    if (foe && (!spell->isValidTarget(*hero, *foe) || foe->getTraitLevel(TraitID::BLIND_FIGHTING) != 0)) {
                        level().removeMonster(*foe);
                        foe.reset();
                    }
                }
                ASSERT_TRUE(foe) << "a foe the spell takes";
                sturdy(*foe);
                bearer = foe;
            }
            ASSERT_EQ(hero->getAttribute(AttributeID::SPELL_POWER), row.power + (row.renews ? 12 : 0)) << "the power set up";;
            std::optional<int> const shown = shownTurns(row.spell);
            plain = castPlainly(row.spell, at);
            if (!plain) {
                TearDown();
                continue;
            }
            if (row.bearer == Bearer::FORM) {
                bearer.reset();
                for (auto const& member : game().getPlayableCharacters())
                    if (auto form = std::dynamic_pointer_cast<vorrak::Creatures::SummonedCreature>(member); form && form->getOwner() == hero)
                        bearer = form;
                ASSERT_TRUE(bearer) << "the hero took no form";
            }
            std::optional<int> const given = turnsOf(*bearer, row.effect, row.renews);
            ASSERT_TRUE(given) << "the cast gave no effect";
            EXPECT_EQ(shown, given) << "the box said \"" << line << "\"";
            EXPECT_EQ(given, row.turns) << "the spell's rule";
        }
        EXPECT_TRUE(plain) << "no plain cast in twenty seeds";
        TearDown();
    }
}

// The word beside the figure describes it: a class's word stands only beside
// the turns of that class's rule at the caster's power; turns a spell computes
// by a rule of its own are "special" (a light of the power's turns is no
// "short" spell). At two powers, where the classes' turns part.
TEST_F(SpellDurationShown, TheDurationWordDescribesTheTurnsShownForEverySpell) {
    using vorrak::ability::AbilityDuration;
    std::regex const counted(R"(\[SPELL_DURATION_([A-Z_]+)\] \((-?\d+) turns\))");
    int seen = 0;
    int special = 0;
    for (int power : {15, 40}) {
        startGame(SEED);
        ready(SpellID::TORCH, power);
        int const castingPower = hero->getCastingPower();
        for (int i = 0; i < SpellID::COUNT; ++i) {
            SpellProfile const* profile = SpellProfile::getSpellProfile(SpellID::Enum(i));
            if (!profile) continue;
            SCOPED_TRACE(::testing::Message() << spellIDNames[i] << " at power " << power);
            shownTurns(SpellID::Enum(i));
            std::smatch found;
            if (!std::regex_search(line, found, counted)) continue;
            ++seen;
            int const turns = std::stoi(found[2]);
            EXPECT_EQ(turns, profile->effectTurns(*hero, castingPower));
            if (found[1] == "SPECIAL") {
                ++special;
                continue;
            }
            std::optional<size_t> const named = abilityDurationNames.find(found[1].str());
            ASSERT_TRUE(named) << line;
            EXPECT_EQ(turns, SpellProfile::calculateDuration(AbilityDuration::Enum(*named), castingPower))
                << "the box said \"" << line << "\"";
        }
        TearDown();
    }
    EXPECT_GT(seen, 100);
    EXPECT_GT(special, 20) << "the spells of their own rules";
}

// With no caster (the school preview) the box shows no count at all.
TEST_F(SpellDurationShown, WithoutACasterTheBoxShowsNoCount) {
    for (SpellID::Enum id : {SpellID::MOONLIGHT, SpellID::STONESKIN, SpellID::STABILIZE}) {
        SpellDescriptionBox preview(std::shared_ptr<vorrak::Creatures::PlayableCharacter>{});
        preview.setSpell(id);
        EXPECT_EQ(preview.durationLine().find("turns"), std::string::npos) << preview.durationLine();
        EXPECT_NE(preview.durationLine().find("[SPELL_DURATION_"), std::string::npos) << preview.durationLine();
    }
}

}  // namespace
}  // namespace vorrak::ability
