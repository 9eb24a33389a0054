// Missiles in flight: every spell and shot that sends one, cast across the
// edge of a level that wraps, flies the short way and is drawn beside its
// shooter; straight missiles carry the lifetime that bounds the wait for them;
// the turned projectiles point where they fly.
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "ability/archery.h"
#include "graphics/particle.h"
#include "items/item_ids.h"
#include "school_fixture.h"

namespace {

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;
using S = vorrak::ability::SpellID;

// Flies each particle a rule waits for the way the particle thread would, one
// update at a time, and remembers how it went.
struct FlyingPresentation : vorrak::ScopedQuietPresentation {
    struct Flight {
        int updates = 0;
        double angle = 0.0;            // the sprite's turn at launch
        Position2D<float> start, end;  // the sprite's corner at launch and where it died
        std::optional<int64_t> lifetime;
    };
    static constexpr int GIVE_UP = 1000;

    std::shared_ptr<Particle> spawnParticle(vorrak::graphics::ParticleProperties const& properties) override {
        auto particle = QuietPresentation::spawnParticle(properties);
        lifetimes.emplace_back(particle.get(), properties.duration);
        sprites.push_back(properties.sprite);
        return particle;
    }
    void waitForParticle(std::shared_ptr<Particle> const& particle) override {
        if (particle) {
            Flight flight{0, particle->getAngle(), particle->getPosition(), {}, lifetimeOf(*particle)};
            while (particle->isAlive() && flight.updates < GIVE_UP) {
                particle->update();
                ++flight.updates;
            }
            flight.end = particle->getPosition();
            flights.push_back(flight);
        }
        QuietPresentation::waitForParticle(particle);
    }
    std::optional<int64_t> lifetimeOf(Particle const& particle) const {
        for (auto const& [made, lifetime] : lifetimes)
            if (made == &particle) return lifetime;
        return std::nullopt;
    }

    std::vector<std::pair<Particle const*, std::optional<int64_t>>> lifetimes;
    std::vector<Flight> flights;
    std::vector<Texture const*> sprites;  // each spawned particle's picture, in order
};

class Missiles : public vorrak::testing::SkySchoolTest {
public:
    // Casts (or, for an archery ability, shoots) at the creature on the tile.
    void castAt(SpellID::Enum id, Position2D<short> const& tile) {
        hero->setMana(200);
        if (auto const* archery = dynamic_cast<vorrak::ability::ArcheryAbility const*>(SpellProfile::getSpellProfile(id))) {
            auto bow = createItem(ItemKind::RANGED_LONGBOW_MUNDANE, 1);
            hero->getInventory().equip(bow, false);
            archery->applyToTarget(*hero, 10, level().getEnemyAt(tile, hero->isHostile()));
            return;
        }
        cast(id, 10, tile);
    }
};

// The hero stands three tiles right of a creature that sits across the left
// edge of a wrapping level: every missile flies three tiles left and dies
// there, within the updates a flight of three tiles takes, not the long way
// round the level (a straight missile's flight of 21 tiles is 70 updates).
// The same three tiles right across the right edge; and on a level that does
// not wrap, a flight of more than half the level goes straight at its target.
TEST_F(Missiles, AcrossAWrappedEdgeEveryMissileFliesTheShortWayAndStraightOnesAreCapped) {
    struct Row {
        SpellID::Enum id;
        std::optional<double> angle;  // the sprite's turn at launch, where the spell turns it
        bool capped = true;           // a straight missile, with the bounded lifetime
    };
    Row const rows[] = {
        {S::SPARK, std::nullopt},      {S::FIRE_BOLT, 180.0},     {S::FIREBALL, 180.0},
        {S::DRAGON_FIRE, 180.0},       {S::MYSTIC_ATTACK, 180.0}, {S::FROST_BOLT, 180.0},
        {S::INSECT_SWARM, 0.0},        {S::THORNS, 180.0},        {S::ROCK_THROW, 0.0},
        {S::GEM_BLAST, 0.0},           {S::ACID, 180.0},          {S::POISON, 180.0},
        {S::ELDERITCH_BLAST, 180.0},   {S::SHOOT_ARROW, 225.0},   {S::ARCANE_BOLT, std::nullopt, false},
    };
    struct Edge {
        char const* name;
        bool wrapping;
        short hero, target;  // columns on row 10
        short flown;         // where the missile heads: the copy of the target nearest the hero
        bool leftward;       // the rows' angles are those of a flight to the left
    };
    Edge const edges[] = {
        {"across the left edge", true, 1, SIZE - 2, -2, true},
        {"across the right edge", true, SIZE - 2, 1, SIZE + 1, false},
        {"on a level that ends", false, 4, 17, 17, false},
    };
    for (Edge const& edge : edges) {
        for (Row const& row : rows) {
            SCOPED_TRACE(std::string(edge.name) + ": " + std::string(vorrak::ability::spellIDNames[row.id]));
            startGame();
            level().setWrapping(edge.wrapping);
            hero->setPosition({edge.hero, 10}, 1);
            ASSERT_TRUE(monster(edge.target, 10));
            FlyingPresentation flying;
            castAt(row.id, {edge.target, 10});
            ASSERT_FALSE(flying.flights.empty()) << "nothing flew";
            EXPECT_NE(flying.sprites.front(), nullptr) << "the missile has its picture";
            auto const& missile = flying.flights.front();
            EXPECT_LE(missile.updates, 40 * std::abs(edge.flown - edge.hero) / 3);
            EXPECT_NEAR(missile.end.x, float(edge.flown) + 0.5f, 1.5f) << "dies where it heads, beside the hero on screen";
            EXPECT_NEAR(missile.end.y, 10.0f, 1.0f);
            if (row.angle && edge.leftward) {
                EXPECT_NEAR(missile.angle, *row.angle, 0.01);
            }
            if (row.capped) {
                // Three seconds: longer than any flight across the view.
                EXPECT_EQ(missile.lifetime, 3000);
            }
        }
    }
}

// The turned projectiles point along their flight: right 0, down 90, left 180, up 270.
TEST_F(Missiles, TurnedProjectilesPointWhereTheyFly) {
    struct Aim {
        Position2D<short> tile;
        double angle;
    };
    Aim const aims[] = {{{13, 10}, 0.0}, {{10, 13}, 90.0}, {{7, 10}, 180.0}, {{10, 7}, 270.0}};
    for (SpellID::Enum id : {S::ELDERITCH_BLAST, S::ACID, S::POISON}) {
        for (Aim const& aim : aims) {
            SCOPED_TRACE(std::string(vorrak::ability::spellIDNames[id]) + " at " + std::to_string(aim.tile.x) + "," +
                         std::to_string(aim.tile.y));
            startGame();
            ASSERT_TRUE(monster(aim.tile.x, aim.tile.y));
            FlyingPresentation flying;
            castAt(id, aim.tile);
            ASSERT_FALSE(flying.flights.empty());
            EXPECT_EQ(flying.flights.front().angle, aim.angle);
        }
    }
}

}  // namespace
