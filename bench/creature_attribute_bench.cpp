// A hero's attribute values with and without their breakdown text, and the
// character's turn between two of its turns (effect tick, energy, drains).
#include <benchmark/benchmark.h>

#include <string>

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/playable_character.h"
#include "creatures/trait_table.h"
#include "engine/random.h"
#include "game/presentation.h"

namespace {

using vorrak::ability::SpellID;

// A seasoned hero: several traits, a stance-free fighter with a few effects.
struct BenchCharacter : vorrak::Creatures::PlayableCharacter {
    BenchCharacter() : PlayableCharacter(GameObject::PLAYER) {
        // The nine base attributes get distinct values in steps of 3, from 10 at i = 0 to 34 at i
        // = 8.
        for (int i = 0; i < 9; ++i) baseAttributes[i] = int16_t(10 + 3 * i);
        for (auto t : {TraitID::COMBAT_TRAINING, TraitID::AGILE, TraitID::DUELIST, TraitID::BLOODLUST,
                       TraitID::DRAGON_BLOOD, TraitID::LUCKY, TraitID::PARRY, TraitID::SHIELD_MASTERY})
            traitLevels[t] = 1;
        spellEffects.emplace_back(SpellID::AGILE, 20, false,
                                  std::vector<AttributeModifier>{{AttributeID::DEXTERITY, 5}});
        // Both attributes lowered here are in the asked list, so those lookups meet a direct
        // effect modifier.
        spellEffects.emplace_back(SpellID::BLIND, 20, false,
                                  std::vector<AttributeModifier>{{AttributeID::ATTACK, -25},
                                                                 {AttributeID::DODGE_CHANCE, -30}});
        // The empty modifier list changes no attribute, yet the effect is still one more entry in
        // spellEffects.
        spellEffects.emplace_back(SpellID::STEALTH, SpellEffect::PERMANENT, false, std::vector<AttributeModifier>{});
        hitPoints = 40;
    }
    std::pair<int, int> getMeleeDamage(std::string*) const override { return {1, 4}; }
    std::pair<int, int> getRangedDamage(std::string*) const override { return {0, 0}; }
    std::string const& getName() const override { return name; }
    uint8_t getLevel() const override { return 9; }
    // No slot ever yields an item, so no equipment bonus enters the values through this method.
    std::shared_ptr<Item> getEquippedItem(ItemType::Enum) const override { return nullptr; }
    std::string name = "Hero";
};

struct Tables {
    Tables() {
        initializeAttributes();
        initializeTraits();
        vorrak::ability::SpellProfile::initializeSpells();
        // A fixed seed makes the random sequence start the same in each process; it is set once,
        // so later benchmarks carry on where earlier ones stopped.
        globalRandom.seed(7);
    }
};

// The function-local static runs the Tables constructor on the first call only. Each benchmark
// calls this before making its hero and outside the timed loop.
void setUp() { static Tables const tables; }

// Attributes that read others (dodge reads dexterity, luck and encumbrance;
// the fire resistance reads the block chance).
constexpr AttributeID::Enum asked[] = {AttributeID::ATTACK, AttributeID::DODGE_CHANCE,
                                       AttributeID::MELEE_HIT_CHANCE, AttributeID::FIRE_RESISTANCE};

void BM_AttributeWithoutBreakdown(benchmark::State& state) {
    setUp();
    auto hero = std::make_shared<BenchCharacter>();
    for (auto _ : state) {
        int sum = 0;
        for (auto id : asked) sum += hero->getAttribute(id, nullptr);
        benchmark::DoNotOptimize(sum);
    }
    // Counts attributes rather than loop passes: four per iteration, so 1000 iterations report
    // 4000 items. The breakdown variant counts the same way, which keeps the two rates comparable.
    state.SetItemsProcessed(state.iterations() * std::size(asked));
}
BENCHMARK(BM_AttributeWithoutBreakdown);

void BM_AttributeWithBreakdown(benchmark::State& state) {
    setUp();
    auto hero = std::make_shared<BenchCharacter>();
    // Declared outside the loop, so constructing and destroying the string is not part of the
    // measured time.
    std::string breakdown;
    for (auto _ : state) {
        int sum = 0;
        for (auto id : asked) sum += hero->getAttribute(id, &breakdown);
        benchmark::DoNotOptimize(sum);
        // The sum alone would not keep the text alive for the optimizer; passing its buffer makes
        // the written characters count as used.
        benchmark::DoNotOptimize(breakdown.data());
    }
    state.SetItemsProcessed(state.iterations() * std::size(asked));
}
BENCHMARK(BM_AttributeWithBreakdown);

// The character's turn on no level, headless (the quiet presentation).
void BM_CharacterTurn(benchmark::State& state) {
    setUp();
    auto hero = std::make_shared<BenchCharacter>();
    for (auto _ : state) {
        // Runs inside the timed loop, so its cost is part of the result. The same hero serves the
        // whole run, and what one turn changes carries over to the next.
        hero->loseRemainingEnergy(false);
        hero->takeTurn();
        benchmark::DoNotOptimize(hero->getEnergy());
    }
}
BENCHMARK(BM_CharacterTurn);

}  // namespace
