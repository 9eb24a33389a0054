// The scripted session's probe: what it tells a script that walks by keys and
// closes hints by Escape must be whole, however the game's passes fall.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "support/test_hero.h"
#include "creatures/playable_character.h"
#include "engine/log.h"
#include "game/save_game.h"
#include "screens/screen_support.h"
#include "screens/session_probe.h"
#include "support/test_support.h"
#include "world/level.h"

namespace {

using ProbedHero = vorrak::testing::TestHero;

class ProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        vorrak::testing::initializeGameTables();
        setenv("VORRAK_TEST_LOG_EXIT", "1", 1);
        probe = std::make_unique<SessionProbe>();
        unsetenv("VORRAK_TEST_LOG_EXIT");
        SaveGame::startNewGame({std::make_shared<ProbedHero>("Starter")}, 1);
    }
    void TearDown() override { SaveGame::setCurrent(nullptr); }

    // A hero made in `place`, standing on the first level's entrance; its
    // deleter only ends it, so the next hero made there has its address.
    std::shared_ptr<vorrak::Creatures::PlayableCharacter> heroIn(void* place, std::string name) {
        auto* hero = new (place) ProbedHero(std::move(name));
        hero->setPosition(SaveGame::getCurrent()->getLevel(1)->getEntrance(), 1);
        return {hero, [](ProbedHero* made) { made->~ProbedHero(); }};
    }

    // What the probe told, a word a line: "level", the hero's name, or the
    // hint box's "open" and "closed".
    static std::vector<std::string> told(vorrak::testing::LogCapture const& log) {
        std::vector<std::string> words;
        for (std::string const& text : log.texts(LogLevel::DEBUG)) {
            if (text.rfind("Test: ", 0) != 0) continue;
            std::string const line = text.substr(6);
            if (line.rfind("hint box ", 0) == 0) words.push_back(line.substr(9));
            else if (line.rfind("level ", 0) == 0) words.push_back("level");
            else words.push_back(line.substr(0, line.find(" at (")));
        }
        return words;
    }

    std::unique_ptr<SessionProbe> probe;
};

}  // namespace

// A hero made where a freed one lay, in the same place and state, is another
// hero: its level and place are told again.
TEST_F(ProbeTest, AHeroMadeWhereAFreedOneLayIsToldAnew) {
    alignas(ProbedHero) unsigned char place[sizeof(ProbedHero)];
    auto first = heroIn(place, "Ayla");
    probe->observe(first, 0, {});
    first.reset();
    auto second = heroIn(place, "Ayla");
    vorrak::testing::LogCapture log;
    probe->observe(second, 0, {});
    EXPECT_EQ(told(log), (std::vector<std::string>{"level", "Ayla"}));
    second.reset();
}

// Each opening and closing of the hint box is told in turn, also of a hint
// that opened and closed between two looks (a script waits for its closing),
// and when the closings, read first, lag behind; each key the screen took and
// each press the engine dropped is told, even one that changed nothing else.
TEST_F(ProbeTest, EveryHintOpenedOrClosedAndEveryKeyTakenIsTold) {
    void* const place = ::operator new(sizeof(ProbedHero));
    auto hero = heroIn(place, "Borin");
    probe->observe(hero, 0, {});
    struct Look {
        SessionProbe::Screen screen;  // hints closed and opened, keys taken, presses dropped, screen changes
        std::vector<std::string> told;
    };
    Look const looks[] = {
        {{0, 1, 0}, {"open"}},
        {{0, 1, 0}, {}},
        {{1, 2, 0}, {"closed", "open"}},
        {{3, 3, 0}, {"closed", "open", "closed"}},
        {{3, 5, 0}, {"open", "closed", "open"}},
        {{5, 5, 0}, {"closed"}},
        {{5, 5, 1}, {"Borin"}},
        {{5, 5, 1}, {}},
        {{5, 5, 2}, {"Borin"}},
        {{5, 5, 2, 1}, {"Borin"}},     // a press the engine dropped
        {{5, 5, 2, 1, 1}, {"Borin"}},  // a screen opened (and closed) since
    };
    for (size_t i = 0; i < std::size(looks); ++i) {
        vorrak::testing::LogCapture log;
        probe->observe(hero, 0, looks[i].screen);
        EXPECT_EQ(told(log), looks[i].told) << "look " << i;
    }
    hero.reset();
    ::operator delete(place);
}
