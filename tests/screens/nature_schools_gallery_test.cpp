// A few spells of the White, Black, Druid and Water schools in play, drawn with
// the game's own pictures at two window sizes while their particles fly: the
// frame is taken during one of the spell's own pauses. With
// VORRAK_SCREENSHOT_DIR set, the frames are kept as PNG files.
#include <functional>

#include "ability/spell_kinds.h"
#include "creatures/monster.h"
#include "game/save_game.h"
#include "screen_support.h"
#include "world/level.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

namespace {

using vorrak::ability::SpellID;
using vorrak::ability::SpellProfile;

// The game's presentation, which also takes a frame at the n-th pause.
class FramingPresentation final : public vorrak::SdlPresentation {
public:
    void pause(std::chrono::milliseconds duration) override {
        vorrak::SdlPresentation::pause(duration);
        if (++pauses == shootAt && shoot) shoot();
    }
    int pauses = 0;
    int shootAt = -1;
    std::function<void()> shoot;
};

class NatureSchoolsGallery : public vorrak::testing::RealAssetsTest {
protected:
    void TearDown() override {
        vorrak::setPresentation(nullptr);
        RealAssetsTest::TearDown();
    }
};

}  // namespace

TEST_P(NatureSchoolsGallery, SpellsWhileTheirParticlesFly) {
    auto hero = vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann")});
    ASSERT_TRUE(hero);
    Level& level = *hero->getCurrentLevel();
    // The middle of the level, away from its edges.
    Position2D<short> const c{short(level.getSize() / 2), short(level.getSize() / 2)};
    auto const at = [&](int dx, int dy) { return level.wrap(Position2D<short>{short(c.x + dx), short(c.y + dy)}); };
    // An open field around the hero, with a pond to the east.
    for (int dx = -7; dx <= 7; ++dx)
        for (int dy = -5; dy <= 5; ++dy) {
            Position2D<short> const p = at(dx, dy);
            if (auto monster = level.getMonsterGrid()[p.x][p.y]) level.removeMonster(*monster);
            bool const pond = dx >= 4 && dx <= 6 && dy >= -1 && dy <= 1;
            level.getTile(p) = Tile(pond ? bg::SEA : bg::FLOOR_DIRT, fg::EMPTY);
            level.markExplored(p, true);
        }
    level.getAmbientLight() = vorrak::graphics::Colour(200, 200, 200);
    FramingPresentation shown;
    vorrak::setPresentation(&shown);
    hero->setPosition(c, hero->getLevelId());  // the camera follows the hero
    struct Shot {
        SpellID::Enum spell;
        Position2D<short> target;
        int atPause;
        char const* name;
        std::function<void()> setUp;
    };
    std::vector<Shot> const shots = {
        {SpellID::RAINFALL, c, 15, "spell_rainfall", [] {}},
        {SpellID::PESTILENCE, c, 60, "spell_pestilence", [] {}},
        {SpellID::FREEZE_WATER, at(4, 0), 3, "spell_freeze_water", [] {}},
        {SpellID::CIRCLE_OF_DEATH, at(0, 3), 1, "spell_circle_of_death",
         [&] {
             level.spawnMonsterAt(at(0, 3), vorrak::Creatures::MonsterID::TROLL, false);
             level.spawnMonsterAt(at(1, 4), vorrak::Creatures::MonsterID::GIANTSNAIL, false);
         }},
        {SpellID::TIDAL_WAVE, at(-3, 0), 10, "spell_tidal_wave", [] {}},
    };
    for (Shot const& shot : shots) {
        SCOPED_TRACE(shot.name);
        shot.setUp();
        shown.pauses = 0;
        shown.shootAt = shot.atPause;
        bool taken = false;
        shown.shoot = [&] {
            show(shot.name);
            taken = true;
        };
        SpellProfile* profile = SpellProfile::getSpellProfile(shot.spell);
        ASSERT_TRUE(profile);
        EXPECT_TRUE(hero->castAtTarget(*profile, 30, shot.target, nullptr, false));
        EXPECT_TRUE(taken);
    }
    shown.shoot = nullptr;
    // The lines the spells wrote, in the message history.
    show("spell_log", 200, true);
}

INSTANTIATE_TEST_SUITE_P(Sizes, NatureSchoolsGallery, ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));
