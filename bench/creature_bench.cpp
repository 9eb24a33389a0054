// The effect tick of every creature on a level: 300 monsters on a 161 x 161
// level and four heroes, headless (the quiet presentation: no pauses, nothing
// in view). Some carry damage over time, auras and regeneration, as in play.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "creatures/creature.h"
#include "creatures/monster.h"
#include "engine/random.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"
#include "world/tile_rules.h"

namespace {

namespace bg = vorrak::level::tiles::bg;

using vorrak::ability::SpellID;

// A monster whose attributes are those of a middling dungeon dweller.
struct BenchMonster : vorrak::Creatures::Monster {
    BenchMonster() : Monster(vorrak::Creatures::MonsterID::GHOST) {}
    int16_t getBaseAttribute(AttributeID::Enum attribute) const override {
        switch (attribute) {
            case AttributeID::MAX_HEALTH: return 30000;
            case AttributeID::ARMOUR: return 8;
            case AttributeID::ARMOUR_REGENERATION: return 10;
            default: return 0;
        }
    }
};

struct BenchHero : vorrak::Creatures::Creature {
    BenchHero() : Creature(GameObject::PLAYER, 0) {}
    std::pair<int, int> getMeleeDamage(std::string*) const override { return {1, 4}; }
    std::pair<int, int> getRangedDamage(std::string*) const override { return {1, 4}; }
    int16_t getAttribute(AttributeID::Enum attribute, std::string* = nullptr) const override {
        int value = getBaseAttribute(attribute);
        for (auto const& effect : spellEffects) value += effect.getAttributeModifier(attribute);
        return int16_t(value);
    }
    int16_t getBaseAttribute(AttributeID::Enum attribute) const override {
        return attribute == AttributeID::MAX_HEALTH ? 30000 : attribute == AttributeID::ARMOUR ? 12 : 0;
    }
    void drawSprite(Renderer&, int, int, int, int, vorrak::graphics::Colour const&, uint8_t) override {}
    bool isCreatureType(vorrak::Creatures::CreatureType::Enum type) const override {
        return type == vorrak::Creatures::CreatureType::HUMANOID;
    }
    std::string const& getName() const override { return name; }
    uint8_t getTraitLevel(TraitID::Enum) const override { return 0; }
    uint8_t getLevel() const override { return 5; }
    std::string name = "Hero";
};

void BM_EffectTickPass(benchmark::State& state) {
    TileKind::initializeTiles();
    globalRandom.seed(161);
    vorrak::ScopedQuietPresentation quiet;
    auto save = std::make_unique<SaveGame>();
    auto made = std::make_unique<Level>(1, vorrak::dungeon::MAZEHOLD, 161, 1);
    for (int x = 0; x < 161; ++x)
        for (int y = 0; y < 161; ++y)
            made->getTileXY(x, y).background = (x == 0 || y == 0 || x == 160 || y == 160) ? bg::BRICKWALL : bg::FLOOR_DIRT;
    Level* level = made.get();
    save->addLevel(std::move(made));
    SaveGame::setCurrent(std::move(save));

    std::vector<std::shared_ptr<vorrak::Creatures::Creature>> creatures;
    for (int i = 0; i < 300; ++i) {
        auto monster = std::make_shared<BenchMonster>();
        Position2D<short> const p{short(1 + (i * 7) % 159), short(1 + (i * 13) % 159)};
        monster->setPosition(p, 1);
        monster->setHitPoints(30000);
        level->placeMonster(p, monster);
        // One in ten poisoned, one in twenty with a fire aura, one in ten with a lasting buff.
        if (i % 10 == 0) monster->addSpellEffect(SpellID::STATUS_POISONED, 40, true, {});
        if (i % 20 == 0) monster->addSpellEffect(SpellID::AURA_OF_FIRE, SpellEffect::PERMANENT, false, {});
        if (i % 10 == 5) monster->addSpellEffect(SpellID::STONESKIN, SpellEffect::PERMANENT, false, {{AttributeID::ARMOUR, 5}});
        creatures.push_back(monster);
    }
    for (int i = 0; i < 4; ++i) {
        auto hero = std::make_shared<BenchHero>();
        hero->setPosition({short(80 + i), 80}, 1);
        hero->setHitPoints(30000);
        hero->addSpellEffect(SpellID::REGENERATION, SpellEffect::PERMANENT, false, {});
        creatures.push_back(hero);
    }

    for (auto _ : state) {
        for (auto const& creature : creatures) creature->takeTurn();
        // Nobody dies of the poison, and it never runs out: every pass does the same work.
        for (size_t i = 0; i < creatures.size(); ++i) {
            creatures[i]->setHitPoints(30000);
            if (i < 300 && i % 10 == 0) creatures[i]->getSpellEffects().front().setDuration(41);
        }
        quiet.clear();
        benchmark::ClobberMemory();
    }
    SaveGame::setCurrent(nullptr);
}
BENCHMARK(BM_EffectTickPass)->Unit(benchmark::kMicrosecond);

}  // namespace
