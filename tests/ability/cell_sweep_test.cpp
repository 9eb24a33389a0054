// One living creature per cell, swept: every rule that can place a creature,
// tried against every kind of cell it may aim at, in a running game with other
// heroes, an ally and monsters around. The rules come from the tables, so a new
// spell, room kind or tile kind is swept without a new row: every spell and
// monster ability of the registry (cast by a hero, and by a monster where a
// monster knows it), every room kind revealed with heroes, an ally and a
// monster standing in the room, every tile kind armed and stepped on where a
// creature already stands, and every tile kind used by a hero standing on it.
// After each, and after one monster pass: every monster that was on the level
// is still in the grid where it stands unless a rule killed it or sent it into
// the rift, and no two living creatures share a cell unless they did before
// (two heroes who arrived together) or one is a hero whose excuse lasts. The
// party counts against itself too: heroes, forms and summons alike, stepping
// onto each other or coming back from a form.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "school_fixture.h"

#include "world/room_layout.h"
#include "world/rooms.h"

namespace vorrak::ability {
namespace {

using vorrak::Creatures::Creature;
using vorrak::Creatures::Monster;
using vorrak::Creatures::MonsterID;
using vorrak::Creatures::MonsterProfile;
using vorrak::Creatures::SummonedCreature;
namespace Rooms = vorrak::level::Rooms;

// What holds the cell a rule aims at (or, for the last kind, the caster's).
enum class Held { FLOOR, HOSTILE, CHARMED, HERO, ALLY, TWO_HEROES, CASTER_SHARES, FORM_ASIDE, SNEAKED_ON, COUNT };
constexpr char const* heldNames[] = {"empty floor",        "a hostile monster", "a charmed monster",
                                     "a hero",             "an ally",           "two heroes",
                                     "a monster, with the caster's cell shared by a second hero",
                                     "a monster, with a hero's form on the first free floor beside it",
                                     "a monster, with a second hero sneaking on its cell"};
static_assert(std::size(heldNames) == size_t(Held::COUNT));

constexpr Position2D<short> CASTER{10, 10}, TARGET{13, 10};

using CreaturePtr = std::shared_ptr<Creature>;

class CellSweep : public vorrak::testing::SchoolGame {
protected:
    std::shared_ptr<vorrak::testing::SchoolHero> bob, cid;

    std::shared_ptr<vorrak::testing::SchoolHero> extraHero(char const* name) {
        auto made = std::make_shared<vorrak::testing::SchoolHero>(0);
        made->getQuestLog().setName(name);
        made->setPosition({3, 3}, 1);
        made->setHitPoints(made->getAttribute(AttributeID::MAX_HEALTH));
        game().setCurrentPlayer(made);
        return made;
    }
    std::shared_ptr<Monster> kobold(Position2D<short> p) {
        auto made = here().spawnMonster(p.x, p.y, MonsterID::KOBOLD, false);
        EXPECT_TRUE(made) << "no kobold at (" << p.x << ", " << p.y << ")";
        return made;
    }
    std::shared_ptr<SummonedCreature> ally(Position2D<short> p) {
        auto made = std::make_shared<SummonedCreature>(SummonType::SKELETON, 20, p, 1);
        game().addSummonedCreature(*hero, made);
        return made;
    }

    // A fresh game of three heroes: the caster at CASTER, whose turn it is, the
    // others aside unless the kind puts them on the target; monsters around
    // the target (asleep, so that the pass leaves them where they are unless
    // a rule woke them); and the kind's holder of the target.
    void arrange(Held held, uint64_t seed) {
        startGame(seed);
        byStep = false;
        hero->baseAttributes[AttributeID::SPELL_POWER] = 40;
        hero->baseAttributes[AttributeID::MAX_MANA] = 300;
        hero->mana = 300;
        bob = extraHero("Bob");
        cid = extraHero("Cid");
        game().setCurrentPlayer(hero);
        for (Position2D<short> p : {Position2D<short>{13, 12}, Position2D<short>{15, 10}, Position2D<short>{10, 13}})
            if (auto m = kobold(p)) m->fallAsleep(true);
        // The first cells a search for free floor around the target looks at
        // (off the caster's row) hide a mimic and a bone lurker.
        tile(12, 9).foreground = fg::CHEST;
        tile(12, 9).state = 1;
        tile(12, 11).foreground = fg::BONES_0;
        tile(12, 11).state = 1;
        switch (held) {
        case Held::FLOOR: break;
        case Held::HOSTILE: kobold(TARGET); break;
        case Held::CHARMED:
            if (auto m = kobold(TARGET)) m->addSpellEffect(SpellID::STATUS_CHARMED, 1000, false, {});
            break;
        case Held::HERO: bob->setPosition(TARGET, 1); break;
        case Held::ALLY: ally(TARGET); break;
        case Held::TWO_HEROES:
            bob->setPosition(TARGET, 1);
            cid->setPosition(TARGET, 1);
            break;
        case Held::CASTER_SHARES:
            kobold(TARGET);
            cid->setPosition(CASTER, 1);
            break;
        case Held::FORM_ASIDE:
            // The first free floor a search beside the target finds holds a
            // form (no monster of the grid); the bones lie next in its order.
            kobold(TARGET);
            bob->setPosition({short(TARGET.x - 1), TARGET.y}, 1);
            game().addSummonedCreature(*bob, std::make_shared<SummonedCreature>(SummonType::CAT, 20, bob));
            break;
        case Held::SNEAKED_ON:
            kobold(TARGET);
            bob->addSpellEffect(SpellID::STEALTH, SpellEffect::PERMANENT, false, {});
            bob->setPosition(TARGET, 1);
            break;
        case Held::COUNT: break;
        }
        shown.clear();
    }

    // The first level as the game holds it now (a spell may make it anew).
    Level& here() { return *game().getLevel(1); }

    // --- What must hold ---
    std::vector<std::shared_ptr<Monster>> monstersBefore;
    std::set<std::pair<Creature const*, Creature const*>> sharedBefore;

    std::vector<CreaturePtr> livingOnLevel() {
        std::vector<CreaturePtr> living;
        for (auto const& c : here().getAllCreatures())
            if (c->isAlive() && c->getLevelId() == 1) living.push_back(c);
        return living;
    }
    // A form stands in for its owner: it shares what its owner shared.
    static Creature const* standingFor(Creature const& c) {
        auto const* character = dynamic_cast<vorrak::Creatures::PlayableCharacter const*>(&c);
        auto const owner = character ? character->getOwner() : nullptr;
        return owner ? owner.get() : &c;
    }
    std::set<std::pair<Creature const*, Creature const*>> sharedPairs() {
        std::set<std::pair<Creature const*, Creature const*>> pairs;
        auto const living = livingOnLevel();
        for (size_t i = 0; i < living.size(); ++i)
            for (size_t j = i + 1; j < living.size(); ++j)
                if (living[i]->getPosition() == living[j]->getPosition())
                    pairs.insert(std::minmax(standingFor(*living[i]), standingFor(*living[j])));
        return pairs;
    }
    Level const* levelBefore = nullptr;
    std::map<Creature const*, Position2D<short>> placesBefore;
    // Held to the check, so no creature made by the action lives where one
    // noted before lay and inherits its place or its shared cell.
    std::vector<CreaturePtr> livingBefore;
    void noteBefore() {
        levelBefore = &here();
        placesBefore.clear();
        livingBefore = livingOnLevel();
        for (auto const& c : livingBefore) placesBefore[c.get()] = c->getPosition();
        monstersBefore.clear();
        for (auto const& column : std::as_const(here()).getMonsterGrid())
            for (auto const& m : column)
                if (m && m->isAlive()) monstersBefore.push_back(m);
        sharedBefore = sharedPairs();
    }
    // A hero may stand on a monster only while an excuse of its own lasts.
    static bool excused(Creature const& a, Creature const& b) {
        auto const onMonster = [](Creature const& hero, Creature const& other) {
            return hero.getType() != GameObject::MONSTER && other.getType() == GameObject::MONSTER &&
                   hero.hasSharedCellExcuse();
        };
        return onMonster(a, b) || onMonster(b, a);
    }
    static bool isMonster(Creature const& c) { return c.getType() == GameObject::MONSTER; }
    // A step enters its tile by the tile's own rules, which decide what rises
    // there; the party counts against each other all the same.
    bool byStep = false;

    // Faults found; each names the creatures and the cell.
    std::vector<std::string> faults() {
        std::vector<std::string> found;
        auto const& rift = game().getTemporalRiftMonsters();
        // A level made anew (another timeline) holds none of the old one's
        // monsters, and the party arrives together on its entrance.
        bool const remade = &here() != levelBefore;
        for (auto const& m : monstersBefore) {
            if (remade) break;
            if (!m->isAlive() || std::find(rift.begin(), rift.end(), m) != rift.end()) continue;
            Level* on = game().getLevel(m->getLevelId());
            Position2D<short> const p = m->getPosition();
            if (on && on->isInGrid(p.x, p.y)) {
                auto const& there = std::as_const(*on).getMonsterGrid()[size_t(p.x)][size_t(p.y)];
                if (there == m) continue;
                // Turned into another monster where it stood (a toad): a new
                // monster holds its cell, not one that was there before.
                if (there && std::find(monstersBefore.begin(), monstersBefore.end(), there) == monstersBefore.end())
                    continue;
            }
            found.push_back(m->getName() + " vanished from the grid at (" + std::to_string(p.x) + ", " +
                                std::to_string(p.y) + ")");
        }
        // No hero or ally is set down where a creature hides: it would rise
        // onto them (a monster standing there keeps it down).
        for (auto const& c : livingOnLevel()) {
            if (remade || byStep || afterPass) break;
            if (isMonster(*c)) continue;
            auto const before = placesBefore.find(c.get());
            if (before != placesBefore.end() && before->second == c->getPosition()) continue;
            Tile const& t = here().getTileConst(c->getPosition());
            bool const hides = t.state != 0 && (t.hasFlag(TileFlag::BONES) || t.foreground == fg::WATER_LURKER ||
                                                (t.foreground >= fg::CHEST && t.foreground <= fg::GREEN_CHEST_OPEN));
            if (hides)
                found.push_back(c->getName() + " set down on a hiding " + t.getForegroundKind().getName() + " at (" +
                                std::to_string(c->getX()) + ", " + std::to_string(c->getY()) + ")");
        }
        for (auto const& [a, b] : sharedPairs()) {
            if (sharedBefore.count({a, b}) || excused(*a, *b)) continue;
            if (remade && !isMonster(*a) && !isMonster(*b)) continue;
            found.push_back(a->getName() + " and " + b->getName() + " share (" + std::to_string(a->getX()) + ", " +
                            std::to_string(a->getY()) + ")");
        }
        return found;
    }
    // Checks after the rule and after one monster pass.
    bool afterPass = false;
    void expectOnePerCell(std::string const& what) {
        afterPass = false;
        for (auto const& fault : faults()) ADD_FAILURE() << what << ": " << fault;
        noteBefore();
        here().processMonsterTurns();
        afterPass = true;
        for (auto const& fault : faults()) ADD_FAILURE() << what << ", after a monster pass: " << fault;
    }

    // --- The rules ---
    CreaturePtr firstLivingAt(Position2D<short> p, Creature const* not_) {
        for (auto const& c : here().getCreaturesAt(p))
            if (c.get() != not_) return c;
        return nullptr;
    }
    // The monster's use of an ability at the cell, as its turn uses one.
    bool monsterUses(SpellProfile const& spell, Monster& monster, Position2D<short> at) {
        int const power = 40;
        if (auto const* tile = dynamic_cast<TileTargetSpell const*>(&spell))
            return tile->isValidTile(monster, at) && tile->effect(monster, power, at);
        if (auto const* self = dynamic_cast<CasterTargetSpell const*>(&spell)) return self->cast(monster, power);
        if (auto const* creature = dynamic_cast<CreatureTargetSpell const*>(&spell)) {
            auto const target = firstLivingAt(at, &monster);
            return target && creature->applyToTarget(monster, power, target);
        }
        return false;
    }
};

bool isMonsterAbility(SpellID::Enum id) {
    for (int m = 1; m < MonsterID::COUNT; ++m) {
        auto const& abilities = MonsterProfile::get(MonsterID::Enum(m)).getAbilities();
        if (std::find(abilities.begin(), abilities.end(), uint16_t(id)) != abilities.end()) return true;
    }
    return false;
}

TEST_F(CellSweep, EverySpellAndAbilityPlacesNobodyOnAHeldCell) {
    vorrak::testing::RecordedSpellScreens screens;
    int heroCasts = 0, monsterCasts = 0;
    for (int i = 0; i < SpellID::COUNT; ++i) {
        auto const id = SpellID::Enum(i);
        SpellProfile* profile = SpellProfile::getSpellProfile(id);
        // Effects are no casts, and item spells aim at no cell.
        if (!profile || profile->getTargetType() == SpellTargetType::EFFECT ||
            profile->getTargetType() == SpellTargetType::ITEM)
            continue;
        bool const byMonster = isMonsterAbility(id);
        for (int h = 0; h < int(Held::COUNT); ++h) {
            std::string const what = std::string(spellIDNames[id]) + " at " + heldNames[h];
            SCOPED_TRACE(what);
            arrange(Held(h), SEED + uint64_t(i));
            noteBefore();
            hero->castAtTarget(*profile, 50, TARGET, nullptr, false);
            ++heroCasts;
            expectOnePerCell("a hero's " + what);
            TearDown();
            // The monster casts from the caster's cell, the hero aside (a cell
            // it shares is the heroes' own kind of cell).
            if (!byMonster || Held(h) == Held::CASTER_SHARES) continue;
            arrange(Held(h), SEED + uint64_t(i));
            hero->setPosition({3, 5}, 1);
            auto const caster = here().spawnMonster(CASTER.x, CASTER.y, MonsterID::GOBLINSHAMAN, false);
            ASSERT_TRUE(caster);
            noteBefore();
            monsterUses(*profile, *caster, TARGET);
            ++monsterCasts;
            expectOnePerCell("a monster's " + what);
            TearDown();
        }
    }
    EXPECT_GT(heroCasts, 0);
    EXPECT_GT(monsterCasts, 0);
}

// A hero reveals a room by a step into it; another hero, an ally and a monster
// stand inside already (a spirit walk, a summons, a monster's walk took them
// there). Each kind of room, with many seeds of the room's own draws.
TEST_F(CellSweep, EveryRoomKindPopulatesAroundWhoeverStandsInIt) {
    constexpr Position2D<short> corner{12, 12}, door{11, 15};
    for (int type = 0; type < Rooms::RoomType::COUNT; ++type) {
        for (uint64_t seed = 0; seed < 12; ++seed) {
            std::string const what = std::string(Rooms::roomTypeNames[type]) + ", seed " + std::to_string(seed);
            SCOPED_TRACE(what);
            arrange(Held::FLOOR, SEED + seed);
            ASSERT_TRUE(Rooms::placeRoom(here(), corner));
            hero->setPosition(door, 1);
            // Spread over the interior, so that some seeds lay a monster, a
            // chest or the place to stand where they stand.
            auto const inside = [&](int k) {
                return Position2D<short>{short(corner.x + 1 + int((seed + uint64_t(k) * 3) % 7)),
                                         short(corner.y + 1 + int((seed * 5 + uint64_t(k)) % 7))};
            };
            bob->setPosition(inside(0), 1);
            ally(inside(1));
            kobold(inside(2));
            noteBefore();
            Rooms::enterRoom(*hero, here(), {short(door.x + 1), door.y}, Rooms::RoomType::Enum(type));
            expectOnePerCell("room " + what);
            TearDown();
        }
    }
}

// Every tile kind, armed (state 1; a water lurker names a kobold), stepped on
// by a hero while another creature already stands there: nothing rises onto
// it, and the hero does not land on it either.
TEST_F(CellSweep, NoSteppedTileRaisesACreatureOntoAHeldCell) {
    for (size_t kind = 0; kind < TileKind::foregroundCount; ++kind) {
        for (Held held : {Held::HERO, Held::HOSTILE, Held::ALLY, Held::TWO_HEROES}) {
            std::string const what = TileKind::foregroundKinds[kind].getName() + " under " +
                                     heldNames[size_t(held)];
            SCOPED_TRACE(what);
            arrange(held, SEED + kind);
            Position2D<short> const from{short(TARGET.x - 1), TARGET.y};
            hero->setPosition(from, 1);
            Tile& t = tile(TARGET.x, TARGET.y);
            t.foreground = uint8_t(kind);
            t.state = 1;
            t.data1 = uint8_t(MonsterID::KOBOLD >> 8);
            if (kind == fg::WATER_LURKER) t.state = uint8_t(MonsterID::KOBOLD & 0xFF);
            // The first rider, as a hero that spirit walked there would be.
            if (auto first = firstLivingAt(TARGET, nullptr))
                first->addSpellEffect(SpellID::STATUS_SPIRITWALKING, 0, false, {});
            byStep = true;
            noteBefore();
            Tile const armed = t;
            size_t const monsters = monstersBefore.size();
            hero->moveInDirection(Direction(Direction::RIGHT));
            // A creature hiding there stays hidden for later, not used up unseen.
            noteBefore();
            bool const hides = armed.hasFlag(TileFlag::BONES) || armed.foreground == fg::WATER_LURKER ||
                               (armed.foreground >= fg::CHEST && armed.foreground <= fg::GREEN_CHEST_OPEN);
            if (hides && monstersBefore.size() == monsters) {
                EXPECT_TRUE(t.foreground == armed.foreground && t.state == armed.state)
                    << "the tile was disarmed and nothing rose";
            }
            expectOnePerCell("a step onto " + what);
            TearDown();
        }
    }
}

// Every tile kind, armed, that a hero stands on (alone, or with a second hero;
// a monster and an ally beside), used as the use key does (no stairs or portals).
TEST_F(CellSweep, NoFeatureUsedUnderfootPlacesACreatureOnAHeldCell) {
    for (size_t kind = 0; kind < TileKind::foregroundCount; ++kind) {
        for (Held held : {Held::HOSTILE, Held::CASTER_SHARES}) {
            std::string const what =
                TileKind::foregroundKinds[kind].getName() + (held == Held::HOSTILE ? " alone" : " shared");
            SCOPED_TRACE(what);
            arrange(held, SEED + kind);
            ally({CASTER.x, short(CASTER.y - 1)});
            kobold({short(CASTER.x - 1), CASTER.y});
            Tile& t = tile(CASTER.x, CASTER.y);
            t.foreground = uint8_t(kind);
            t.state = 1;
            noteBefore();
            t.activateTile(*hero, CASTER, false);
            expectOnePerCell("using " + what);
            TearDown();
        }
    }
}

// A step onto the party's own, through the step the play screen takes: the
// one hero, form or summons there trades places with the mover when it may
// stand on the mover's tile (as a step of its own would), and otherwise the
// step is not taken and costs nothing. The mover steps right from FROM onto
// TARGET; heroes who arrived together share a cell until one steps off.
TEST_F(CellSweep, AStepOntoThePartyTradesPlacesOrIsNotTaken) {
    constexpr Position2D<short> FROM{short(TARGET.x - 1), TARGET.y};
    enum class Mover { HERO, FORM, ALLY };
    enum class There { NOBODY, BOB, ALLY, BOBS_FORM, OWNER, BOB_AND_CID, BOB_SPIRIT };
    enum class Under { FLOOR, WALL_SPIRIT, MONSTER_SPIRIT, SHARED_WITH_CID, WEB };
    struct Row {
        char const* name;
        Mover mover;
        There there;
        Under under;  // the mover's own cell
        bool traded;  // or, with nobody there, stepped
    };
    Row const rows[] = {
        {"a hero onto a hero", Mover::HERO, There::BOB, Under::FLOOR, true},
        {"a hero onto an ally", Mover::HERO, There::ALLY, Under::FLOOR, true},
        {"a hero onto a hero's form", Mover::HERO, There::BOBS_FORM, Under::FLOOR, true},
        {"a form onto a hero", Mover::FORM, There::BOB, Under::FLOOR, true},
        {"a summons onto its owner", Mover::ALLY, There::OWNER, Under::FLOOR, true},
        {"a hero onto two heroes", Mover::HERO, There::BOB_AND_CID, Under::FLOOR, false},
        // Refused before the mover tries to tear free (which would cost it energy).
        {"a hero in a web onto two heroes", Mover::HERO, There::BOB_AND_CID, Under::WEB, false},
        {"a spirit in a wall onto a hero", Mover::HERO, There::BOB, Under::WALL_SPIRIT, false},
        {"a spirit in a wall onto a spirit", Mover::HERO, There::BOB_SPIRIT, Under::WALL_SPIRIT, true},
        {"a spirit on a monster onto a hero", Mover::HERO, There::BOB, Under::MONSTER_SPIRIT, false},
        {"off a shared arrival onto floor", Mover::HERO, There::NOBODY, Under::SHARED_WITH_CID, true},
        {"off a shared arrival onto a hero", Mover::HERO, There::BOB, Under::SHARED_WITH_CID, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        arrange(Held::FLOOR, SEED);
        if (row.under == Under::MONSTER_SPIRIT) kobold(FROM)->fallAsleep(true);
        hero->setPosition(FROM, 1);
        if (row.under == Under::WALL_SPIRIT) tile(FROM.x, FROM.y).background = WALL;
        if (row.under == Under::WEB) tile(FROM.x, FROM.y).foreground = fg::WEB;
        if (row.under == Under::WALL_SPIRIT || row.under == Under::MONSTER_SPIRIT)
            hero->addSpellEffect(SpellID::STATUS_SPIRITWALKING, 10, false, {});
        if (row.under == Under::SHARED_WITH_CID) cid->setPosition(FROM, 1);
        std::shared_ptr<vorrak::Creatures::PlayableCharacter> mover = hero;
        if (row.mover == Mover::FORM) {
            mover = std::make_shared<SummonedCreature>(SummonType::CAT, 20, hero);
            game().addSummonedCreature(*hero, mover);
        } else if (row.mover == Mover::ALLY) {
            // The summons beside its owner, who stands on the target.
            hero->setPosition(TARGET, 1);
            mover = ally(FROM);
        }
        std::shared_ptr<Creature> holder;
        switch (row.there) {
        case There::NOBODY:
        case There::OWNER: break;
        case There::BOB:
        case There::BOB_SPIRIT:
        case There::BOB_AND_CID:
            bob->setPosition(TARGET, 1);
            holder = bob;
            if (row.there == There::BOB_SPIRIT) bob->addSpellEffect(SpellID::STATUS_SPIRITWALKING, 10, false, {});
            if (row.there == There::BOB_AND_CID) cid->setPosition(TARGET, 1);
            break;
        case There::ALLY: holder = ally(TARGET); break;
        case There::BOBS_FORM:
            bob->setPosition(TARGET, 1);
            holder = std::make_shared<SummonedCreature>(SummonType::CAT, 20, bob);
            game().addSummonedCreature(*bob, std::static_pointer_cast<vorrak::Creatures::PlayableCharacter>(holder));
            break;
        }
        if (row.there == There::OWNER) holder = hero;
        game().setCurrentPlayer(mover);
        mover->setEnergy(50);
        byStep = true;
        noteBefore();
        mover->moveInDirection(Direction(Direction::RIGHT));
        EXPECT_EQ(mover->getPosition(), row.traded ? TARGET : FROM);
        if (holder) {
            EXPECT_EQ(holder->getPosition(), row.traded ? FROM : TARGET) << holder->getName();
        }
        EXPECT_EQ(mover->getEnergy(), row.traded ? 50 - mover->getMoveEnergyCost() : 50);
        for (auto const& fault : faults()) ADD_FAILURE() << fault;
        TearDown();
    }
}

// The door's trade: the hero takes the target and the one creature there
// takes the hero's cell, when nobody else stands on either; otherwise nobody
// moves.
TEST_F(CellSweep, TheDoorTradesOnlyWithALoneHolder) {
    struct Row {
        Held held;  // FLOOR, HERO, TWO_HEROES, HOSTILE, SNEAKED_ON, or CASTER_SHARES (its kobold aside)
        bool traded;
    };
    for (Row const row : {Row{Held::FLOOR, true}, Row{Held::HERO, true}, Row{Held::HOSTILE, true},
                          Row{Held::TWO_HEROES, false}, Row{Held::SNEAKED_ON, false}, Row{Held::CASTER_SHARES, false}}) {
        SCOPED_TRACE(heldNames[size_t(row.held)]);
        arrange(row.held, SEED);
        if (row.held == Held::CASTER_SHARES) {
            auto const there = here().getCreaturesAt(TARGET);
            ASSERT_EQ(there.size(), 1u);
            here().removeMonster(*there.front());
            bob->setPosition(TARGET, 1);
        }
        auto const holders = here().getCreaturesAt(TARGET);
        noteBefore();
        auto const landed = here().placeCreature(*hero, TARGET, Level::Landing::TRADE);
        EXPECT_EQ(landed.has_value(), row.traded);
        EXPECT_EQ(hero->getPosition(), row.traded ? TARGET : CASTER);
        for (auto const& holder : holders) {
            EXPECT_EQ(holder->getPosition(), row.traded ? CASTER : TARGET) << holder->getName();
            if (holder->getType() == GameObject::MONSTER) {
                EXPECT_EQ(std::as_const(here()).getMonsterGrid()[size_t(holder->getX())][size_t(holder->getY())],
                          holder);
            }
        }
        for (auto const& fault : faults()) ADD_FAILURE() << fault;
        TearDown();
    }
}

// A dead form's owner comes back where the form stood, unless something took
// the cell since: then on the nearest free floor, and with none within reach
// on the entrance; only a form that sneaked onto a monster's cell leaves its
// owner there, sneaking on. What holds the cell, and whether the form's cell
// lies in a pocket of wall with no free floor within reach.
TEST_F(CellSweep, ADeadFormsOwnerComesBackOntoNobody) {
    enum class Back { THERE, BESIDE, ENTRANCE };
    struct Row {
        char const* name;
        Held held;  // FLOOR, ALLY, HERO or HOSTILE
        bool pocket;
        bool sneaking;  // the form
        Back back;
    };
    Row const rows[] = {
        {"nothing took the cell", Held::FLOOR, false, false, Back::THERE},
        {"a summons took it", Held::ALLY, false, false, Back::BESIDE},
        {"a hero took it", Held::HERO, false, false, Back::BESIDE},
        {"a monster took it", Held::HOSTILE, false, false, Back::BESIDE},
        {"a summons took it in a pocket", Held::ALLY, true, false, Back::ENTRANCE},
        {"a monster took it in a pocket", Held::HOSTILE, true, false, Back::ENTRANCE},
        {"a monster in a pocket, the form sneaking", Held::HOSTILE, true, true, Back::THERE},
        {"a summons in a pocket, the form sneaking", Held::ALLY, true, true, Back::ENTRANCE},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        arrange(Held::FLOOR, SEED);
        if (row.pocket)
            for (int dx = -4; dx <= 4; ++dx)
                for (int dy = -4; dy <= 4; ++dy)
                    if (dx != 0 || dy != 0) tile(short(TARGET.x + dx), short(TARGET.y + dy)).background = WALL;
        // The caster's form stands on the target; it dies there.
        hero->setPosition(TARGET, 1);
        auto const form = std::make_shared<SummonedCreature>(SummonType::CAT, 20, hero);
        game().addSummonedCreature(*hero, form);
        if (row.sneaking) form->addSpellEffect(SpellID::STEALTH, SpellEffect::PERMANENT, false, {});
        form->takeDamage(nullptr, "test", 1000, DamageType::TRUE, false, false);
        ASSERT_FALSE(form->isAlive());
        // What took the cell since.
        std::shared_ptr<Creature> holder;
        switch (row.held) {
        case Held::ALLY: holder = ally(TARGET); break;
        case Held::HERO:
            bob->setPosition(TARGET, 1);
            holder = bob;
            break;
        case Held::HOSTILE:
            holder = kobold(TARGET);
            if (holder) static_cast<Monster&>(*holder).fallAsleep(true);
            break;
        default: break;
        }
        game().setCurrentPlayer(form);
        for (auto const& c : game().getPlayableCharacters()) c->setEnergy(c == form ? 0 : 10);
        noteBefore();
        game().endTurn();
        auto const party = game().getPlayableCharacters();
        EXPECT_TRUE(std::find(party.begin(), party.end(), hero) != party.end()) << "the owner is back";
        EXPECT_EQ(hero->getLevelId(), 1);
        Position2D<short> const at = hero->getPosition();
        switch (row.back) {
        case Back::THERE: EXPECT_EQ(at, TARGET); break;
        case Back::BESIDE:
            EXPECT_NE(at, TARGET);
            EXPECT_LE(std::max(std::abs(at.x - TARGET.x), std::abs(at.y - TARGET.y)), 1);
            break;
        case Back::ENTRANCE: EXPECT_EQ(at, here().getEntrance()); break;
        }
        if (holder) {
            EXPECT_EQ(holder->getPosition(), TARGET) << "what took the cell keeps it";
        }
        EXPECT_EQ(hero->isSneaking(), row.sneaking && row.back == Back::THERE);
        for (auto const& fault : faults()) ADD_FAILURE() << fault;
        TearDown();
    }
}

// Making room moves monsters and summons, never a hero: sanctuary onto a
// sanctum another creature holds takes the caster there only when the holder
// can step aside, and a hero or a form on it shuts it.
TEST_F(CellSweep, MakingRoomMovesMonstersAndSummonsButNoHero) {
    struct Row {
        Held held;
        bool landed;  // the caster stands on the sanctum after the cast
    };
    for (Row const row : {Row{Held::HOSTILE, true}, Row{Held::CHARMED, true}, Row{Held::ALLY, true},
                          Row{Held::HERO, false}, Row{Held::TWO_HEROES, false}}) {
        SCOPED_TRACE(heldNames[size_t(row.held)]);
        arrange(row.held, SEED);
        auto const holders = here().getCreaturesAt(TARGET);
        ASSERT_FALSE(holders.empty());
        tile(TARGET.x, TARGET.y).foreground = fg::SANCTUM;
        here().markExplored(TARGET, true);
        noteBefore();
        cast(SpellID::SANCTUARY, 50, CASTER);
        EXPECT_EQ(hero->getPosition(), row.landed ? TARGET : CASTER);
        for (auto const& holder : holders) {
            EXPECT_TRUE(holder->isAlive());
            EXPECT_EQ(holder->getPosition() == TARGET, !row.landed) << holder->getName();
        }
        for (auto const& fault : faults()) ADD_FAILURE() << fault;
        TearDown();
    }
}

}  // namespace
}  // namespace vorrak::ability
