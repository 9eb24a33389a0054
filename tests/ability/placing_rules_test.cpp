// Spells at the branches where the level's placing door decides for them: a
// summons with no free floor is no cast (the mana is kept), a teleport aimed
// at a held cell whose first free neighbour is the caster's own leaves it
// there, a hurricane whose spots were all taken while it blew still sets
// every lifted creature down in the grid, a monster's dimensional swap with a
// monster, a vanish that never lands on a hero or an ally, and a teleporter
// that shuts plays nothing.
#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <utility>

#include "school_fixture.h"

#include "creatures/monster.h"
#include "creatures/monster_id.h"
#include "engine/sound_ids.h"
#include "world/tile_activation.h"

namespace vorrak::ability {
namespace {

using vorrak::Creatures::Monster;
using vorrak::Creatures::MonsterID;
using vorrak::Creatures::SummonedCreature;
namespace CreatureType = vorrak::Creatures::CreatureType;
using S = SpellID;
using Cell = Position2D<short>;

// A quiet presentation, installed for its lifetime in place of the fixture's,
// that lets a test act at the cast's pauses.
struct PausingPresentation : vorrak::QuietPresentation {
    explicit PausingPresentation(vorrak::Presentation& back) : back(back) { vorrak::setPresentation(this); }
    ~PausingPresentation() override { vorrak::setPresentation(&back); }
    PausingPresentation(PausingPresentation const&) = delete;
    PausingPresentation& operator=(PausingPresentation const&) = delete;
    void pause(std::chrono::milliseconds duration) override {
        QuietPresentation::pause(duration);
        if (onPause) onPause(duration);
    }
    std::function<void(std::chrono::milliseconds)> onPause;
    vorrak::Presentation& back;
};

class PlacingRules : public vorrak::testing::SchoolGame {
protected:
    // Walls over the square of the given half side round the centre, but for the open cells.
    void wallIn(Cell centre, int half, std::initializer_list<Cell> open) {
        for (int x = centre.x - half; x <= centre.x + half; ++x)
            for (int y = centre.y - half; y <= centre.y + half; ++y)
                tile(short(x), short(y)).background = WALL;
        for (Cell const c : open) tile(c.x, c.y).background = FLOOR;
    }
    // The living creatures of the first level, each once.
    std::vector<std::shared_ptr<vorrak::Creatures::Creature>> living() {
        std::vector<std::shared_ptr<vorrak::Creatures::Creature>> found;
        for (auto const& c : level().getAllCreatures())
            if (c->isAlive() && c->getLevelId() == 1) found.push_back(c);
        return found;
    }
    void expectNobodyShares() {
        std::set<std::pair<short, short>> cells;
        for (auto const& c : living())
            EXPECT_TRUE(cells.insert({c->getX(), c->getY()}).second)
                << c->getName() << " shares (" << c->getX() << ", " << c->getY() << ")";
    }
    std::shared_ptr<Monster> const& inGrid(Cell p) {
        return std::as_const(level()).getMonsterGrid()[size_t(p.x)][size_t(p.y)];
    }
};

// A summons whose cell and every floor within reach are held or walled is
// refused as a blocked target: no servant, no mana, no crystal, the turn kept.
// With one free cell beside, the servant comes up there and the cast is paid.
TEST_F(PlacingRules, ASummonsWithNoFreeFloorIsNoCast) {
    constexpr Cell held{11, 10}, spare{12, 10};
    for (bool const room : {false, true}) {
        SCOPED_TRACE(room ? "one free cell beside" : "no free floor");
        startGame(SEED);
        if (room) {
            wallIn(held, 4, {hero->getPosition(), held, spare});
        } else {
            wallIn(held, 4, {hero->getPosition(), held});
        }
        ASSERT_TRUE(spawn(held.x, held.y, CreatureType::ANIMAL));
        auto const [mana, crystals] = payingCast(*hero, S::SUMMON_BIRD, held);
        EXPECT_EQ(summonCount(SummonType::CROW), room ? 1 : 0);
        EXPECT_EQ(mana > 0, room) << "mana paid: " << mana;
        EXPECT_EQ(crystals, 0);
        EXPECT_EQ(hero->getEnergy(), room ? 0 : 35);
        if (room) {
            for (auto const& member : game().getPlayableCharacters()) {
                if (dynamic_cast<SummonedCreature const*>(member.get())) {
                    EXPECT_EQ(member->getPosition(), spare);
                }
            }
        } else {
            EXPECT_TRUE(logged(tr("[SPELL_INVALID_TARGET]")));
        }
        expectNobodyShares();
    }
}

// A teleport aimed at a held cell lands on the first free cell round it; when
// that is the caster's own cell, the caster stays where it stands.
TEST_F(PlacingRules, ATeleportBesideTheCasterMayLeaveItWhereItStands) {
    struct Row {
        Cell held, landing;  // the first cell round the held one is (x - 1, y - 1)
    };
    for (Row const row : {Row{{11, 11}, {10, 10}}, Row{{11, 12}, {10, 11}}}) {
        SCOPED_TRACE(::testing::Message() << "held (" << row.held.x << ", " << row.held.y << ")");
        startGame(SEED);
        Cell const home = hero->getPosition();
        ASSERT_EQ(home, (Cell{10, 10}));
        auto const foe = spawn(row.held.x, row.held.y, CreatureType::ANIMAL);
        ASSERT_TRUE(foe);
        EXPECT_TRUE(cast(S::TELEPORT, 40, row.held));
        EXPECT_EQ(hero->getPosition(), row.landing);
        EXPECT_EQ(foe->getPosition(), row.held);
        EXPECT_EQ(inGrid(row.held), foe);
        expectNobodyShares();
    }
}

// The hurricane lifts the creatures of its square and sets them down on its
// spots after it blew; spots taken meanwhile leave each lifted creature the
// free floor nearest its own cell, in the grid, on nobody.
TEST_F(PlacingRules, AHurricaneSetsEveryLiftedCreatureDownInTheGrid) {
    constexpr Cell centre{14, 10};
    // Power 0: a square of two by two, from (x - 1, y - 1).
    std::vector<Cell> const square{{13, 9}, {13, 10}, {14, 9}, {14, 10}};
    for (bool const taken : {false, true}) {
        SCOPED_TRACE(taken ? "every spot taken while it blew" : "the spots free");
        startGame(SEED);
        std::vector<std::shared_ptr<Monster>> lifted;
        for (Cell const c : square) {
            auto const m = spawn(c.x, c.y, CreatureType::ANIMAL, 20);
            ASSERT_TRUE(m);
            sturdy(*m);
            lifted.push_back(m);
        }
        std::vector<std::shared_ptr<Monster>> takers;
        {
            PausingPresentation meddling(shown);
            meddling.onPause = [&](std::chrono::milliseconds d) {
                if (!taken || d != std::chrono::milliseconds(1000)) return;
                for (Cell const c : square) {
                    auto const rat = level().spawnMonster(c.x, c.y, MonsterID::GIANT_RAT, false);
                    ASSERT_TRUE(rat) << "(" << c.x << ", " << c.y << ") was not emptied by the lift";
                    takers.push_back(rat);
                }
            };
            EXPECT_TRUE(cast(S::HURRICANE, 0, centre));
        }
        for (auto const& m : lifted) {
            SCOPED_TRACE(m->getName());
            ASSERT_TRUE(m->isAlive());
            EXPECT_EQ(m->getLevelId(), 1);
            EXPECT_EQ(inGrid(m->getPosition()), m) << "not in the grid where it stands";
            bool const inSquare = std::find(square.begin(), square.end(), m->getPosition()) != square.end();
            EXPECT_EQ(inSquare, !taken);
        }
        for (auto const& rat : takers) EXPECT_EQ(inGrid(rat->getPosition()), rat);
        expectNobodyShares();
    }
}

// A monster's dimensional swap with a monster (charmed: the other side's):
// each lands on the other's cell, both in the grid (the target leaves it
// first, or the caster would find its cell held).
TEST_F(PlacingRules, AMonstersDimensionalSwapWithAMonster) {
    constexpr Cell from{10, 12}, to{13, 12};
    hero->setPosition({3, 5}, 1);
    auto const caster = level().spawnMonster(from.x, from.y, MonsterID::GOBLINSHAMAN, false);
    auto const target = spawn(to.x, to.y, CreatureType::ANIMAL);
    ASSERT_TRUE(caster && target);
    target->addSpellEffect(S::STATUS_CHARMED, 1000, false, {});
    auto const* swap = dynamic_cast<CreatureTargetSpell const*>(SpellProfile::getSpellProfile(S::DIMENSIONAL_SWAP));
    ASSERT_TRUE(swap);
    EXPECT_TRUE(swap->applyToTarget(*caster, 40, target));
    EXPECT_EQ(caster->getPosition(), to);
    EXPECT_EQ(target->getPosition(), from);
    EXPECT_EQ(inGrid(to), caster);
    EXPECT_EQ(inGrid(from), target);
    expectNobodyShares();
}

// Vanish takes the caster to a random plain floor cell of the level, never
// one a hero or an ally holds: with those and one free cell the only plain
// floor (the caster's own cell bears bones), every draw lands on the free one.
TEST_F(PlacingRules, VanishNeverLandsOnAHeroOrAnAlly) {
    constexpr Cell heroAt{20, 20}, allyAt{20, 22}, free{22, 20};
    for (uint64_t seed = 0; seed < 8; ++seed) {
        SCOPED_TRACE(seed);
        startGame(SEED + seed);
        for (short x = 1; x < SIZE - 1; ++x)
            for (short y = 1; y < SIZE - 1; ++y) tile(x, y).foreground = fg::BONES_0;
        for (Cell const c : {heroAt, allyAt, free}) tile(c.x, c.y).foreground = fg::EMPTY;
        auto const other = std::make_shared<vorrak::testing::SchoolHero>(0);
        other->getQuestLog().setName("Bob");
        other->setPosition(heroAt, 1);
        other->setHitPoints(other->getAttribute(AttributeID::MAX_HEALTH));
        game().setCurrentPlayer(other);
        game().setCurrentPlayer(hero);
        game().addSummonedCreature(*hero, std::make_shared<SummonedCreature>(SummonType::SKELETON, 20, allyAt, 1));
        ASSERT_TRUE(level().isHeldByOther(heroAt, hero.get()));
        ASSERT_TRUE(level().isHeldByOther(allyAt, hero.get()));
        EXPECT_TRUE(cast(S::VANISH, 20));
        EXPECT_EQ(hero->getPosition(), free);
        expectNobodyShares();
    }
}

// A teleporter leads onto its partner cell when it is free or its monster can
// step aside; a hero, an ally or a monster with no room there shuts it, and a
// shut teleporter neither plays its jingle nor pauses.
TEST_F(PlacingRules, AShutTeleporterPlaysNoJingleAndNoPause) {
    constexpr Cell partner{20, 10};
    enum class On { NOBODY, MONSTER, WALLED_MONSTER, HERO, ALLY };
    struct Row {
        char const* what;
        On on;
        bool carried;
    };
    for (Row const row : {Row{"free", On::NOBODY, true}, Row{"a monster with room", On::MONSTER, true},
                          Row{"a monster walled in", On::WALLED_MONSTER, false}, Row{"a hero", On::HERO, false},
                          Row{"an ally", On::ALLY, false}}) {
        SCOPED_TRACE(row.what);
        startGame(SEED);
        Cell const home = hero->getPosition();
        Tile& teleporter = tile(home.x, home.y);
        teleporter.foreground = fg::TELEPORTER;
        teleporter.state = uint8_t(partner.x);
        teleporter.data1 = uint8_t(partner.y);
        std::shared_ptr<vorrak::Creatures::Creature> holder;
        switch (row.on) {
        case On::NOBODY: break;
        case On::WALLED_MONSTER: wallIn(partner, 4, {partner}); [[fallthrough]];
        case On::MONSTER: holder = spawn(partner.x, partner.y, CreatureType::ANIMAL); break;
        case On::HERO: {
            auto const other = std::make_shared<vorrak::testing::SchoolHero>(0);
            other->getQuestLog().setName("Bob");
            other->setPosition(partner, 1);
            other->setHitPoints(other->getAttribute(AttributeID::MAX_HEALTH));
            game().setCurrentPlayer(other);
            game().setCurrentPlayer(hero);
            holder = other;
            break;
        }
        case On::ALLY: {
            auto const ally = std::make_shared<SummonedCreature>(SummonType::SKELETON, 20, partner, 1);
            game().addSummonedCreature(*hero, ally);
            holder = ally;
            break;
        }
        }
        if (row.on != On::NOBODY) {
            ASSERT_TRUE(holder && level().isHeldByOther(partner, hero.get()));
        }
        shown.clear();
        EXPECT_EQ(vorrak::level::tiles::teleport(teleporter, *hero), row.carried);
        EXPECT_EQ(hero->getPosition(), row.carried ? partner : home);
        bool const jingled = std::count(shown.sounds.begin(), shown.sounds.end(), SOUND_JINGLE) != 0;
        EXPECT_EQ(jingled, row.carried);
        EXPECT_EQ(shown.pauses.empty(), !row.carried);
        if (holder) {
            EXPECT_TRUE(holder->isAlive());
            EXPECT_EQ(holder->getPosition() == partner, !row.carried);
        }
        expectNobodyShares();
    }
}

}  // namespace
}  // namespace vorrak::ability
