// The highscore list and the two screens that end a run, under the dummy video
// driver: the rows and their colours, and a death and a victory played through
// the engine's input thread, recorded in "saves/index.data" and uploaded to a
// loopback server.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "../game/loopback_server.h"
#include "../gui/gui_environment.h"
#include "ability/spell_id.h"
#include "ability/spell_profile.h"
#include "creatures/monster_profile.h"
#include "engine/game_engine.h"
#include "engine/resource_manager.h"
#include "creatures/player.h"
#include "engine/frame_lock.h"
#include "game/highscore.h"
#include "game/highscore_upload.h"
#include "game/running_game_hooks.h"
#include "game/quest_log.h"
#include "game/save_game.h"
#include "graphics/cached_layer.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/high_score_entry.h"
#include "gui/label.h"
#include "gui/scrollable_component_list.h"
#include "gui/text_input_field.h"
#include "screen_driver.h"
#include "screen_support.h"
#include "screens/end_of_run_screen.h"
#include "screens/high_score_screen.h"
#include "screens/main_menu_state.h"
#include "screens/running_game_answers.h"
#include "support/test_support.h"
#include "world/tile_kind.h"

using vorrak::QuestLog;
using vorrak::GameStates::FinishedRunPlayer;
using vorrak::GameStates::HighScoreScreen;
using vorrak::GameStates::VictoryScreen;
using vorrak::testing::GuiEnvironment;
namespace fs = std::filesystem;

namespace {

using vorrak::testing::pressOnce;

struct Runner : FinishedRunPlayer {
    explicit Runner(std::string characterName) : name(std::move(characterName)) { run.setName(name); }
    std::string const& getName() const override { return name; }
    QuestLog& getQuestLog() override { return run; }
    std::vector<TraitID::Enum> getTraits() const override { return traits; }
    std::string name;
    QuestLog run;
    std::vector<TraitID::Enum> traits{TraitID::BLOODLUST, TraitID::ARMOUR_MASTERY};
};

QuestLog runScoring(uint32_t monsters, std::string const& name, uint8_t players = 1) {
    QuestLog run;
    run.setName(name);
    run.setPlayerCount(players);
    run.setCounter(QuestLog::MONSTERS_DEFEATED, monsters);
    return run;
}

// Runs are sent to the loopback server, and uploads are wanted.
void uploadTo(vorrak::testing::LoopbackServer const& server) {
    auto const settings = server.settings();
    std::ofstream("server.ini") << "[SERVER_HOST]: " << settings.host << "\n[SERVER_PORT]: " << settings.port
                                << "\n[HIGHSCORE_KEY]: " << settings.highscoreKey << "\n";
    gameEngine->preferences.uploadHighscore = true;
}

// The game's save folder, with a save file in it.
fs::path makeSaveFolder(vorrak::UUID const& game) {
    fs::path const folder = fs::path("saves") / game.toString();
    fs::create_directories(folder);
    std::ofstream(folder / "vorrak.sav") << "VRKS";
    return folder;
}

class EndScreens : public ::testing::Test {
protected:
    EndScreens() {
        TileKind::initializeTiles();
        vorrak::Creatures::initializeMonsters();
        fs::create_directories("saves");
    }
    GuiEnvironment env{1024, 768};
};

TEST(HighScoreRows, GreenFadesInSinglePrecision) {
    std::vector<int> ten, seven;
    for (size_t i = 0; i < 10; ++i) ten.push_back(HighScoreScreen::rowGreen(i, 10));
    for (size_t i = 0; i < 7; ++i) seven.push_back(HighScoreScreen::rowGreen(i, 7));
    EXPECT_EQ(ten, (std::vector<int>{255, 229, 204, 178, 153, 127, 102, 76, 51, 25}));
    EXPECT_EQ(seven, (std::vector<int>{254, 218, 182, 145, 109, 72, 36}));
    EXPECT_EQ(HighScoreScreen::rowGreen(0, 1), 255);
}

TEST_F(EndScreens, HighscoreScreenListsTheStoredRunsInOrder) {
    std::vector<QuestLog> runs{runScoring(300, "Best", 2), runScoring(100, "Second"), runScoring(0, "Last")};
    runs[1].setEndReason("a fall");
    vorrak::highscore::saveHighscores(runs);
    auto screen = std::make_shared<HighScoreScreen>();
    auto& list = screen->getList();
    ASSERT_EQ(list.getItemCount(), 3u);
    EXPECT_EQ(list.getX(), 1024 / 8);
    EXPECT_EQ(list.getWidth(), int(1024 * 0.8f));
    auto const rows = list.getComponents();
    auto const* best = dynamic_cast<vorrak::GUI::HighScoreEntry*>(rows.at(0).get());
    auto const* second = dynamic_cast<vorrak::GUI::HighScoreEntry*>(rows.at(1).get());
    ASSERT_TRUE(best && second);
    EXPECT_EQ(best->getPlaceText(), "1");
    EXPECT_EQ(second->getPlaceText(), "2");
    EXPECT_EQ(best->getPlayersText(), ResourceManager::getString(StringID("[BUTTON_TWO_PLAYER]")));
    EXPECT_EQ(best->getScoreText(), std::to_string(runs[0].computeScore()));
    EXPECT_TRUE(best->getEndText().empty());
    EXPECT_EQ(second->getEndText(), ResourceManager::getString(StringID("[PLAYER_KILLED_BY]")) + "a fall");
    EXPECT_EQ(screen->getBackButton().getY(), 768 - 70);
    // The three headings, the list under them and Back, in this order and at their places.
    auto const parts = screen->getComponents();
    ASSERT_EQ(parts.size(), 5u);
    std::vector<std::string> headings;
    for (size_t i = 0; i < 3; ++i) {
        auto const* heading = dynamic_cast<Label const*>(parts[i].get());
        ASSERT_TRUE(heading) << i;
        headings.push_back(heading->getText());
    }
    EXPECT_EQ(headings, (std::vector<std::string>{ResourceManager::getString(StringID("[NAME]")),
                                                  ResourceManager::getString(StringID("[HIGH_SCORE]")),
                                                  ResourceManager::getString(StringID("[SCORE_RANKING]"))}));
    using Corner = std::pair<int, int>;
    EXPECT_EQ(Corner(parts[0]->getX(), parts[0]->getY()), Corner(1024 / 8, 4));
    EXPECT_EQ(Corner(parts[1]->getX(), parts[1]->getY()), Corner(1024 / 8 + 1024 / 4, 4));
    EXPECT_EQ(Corner(parts[2]->getX(), parts[2]->getY()), Corner(1024 / 8 + 1024 / 4 + 1024 / 3, 4));
    EXPECT_EQ(parts[3].get(), &list);
    EXPECT_EQ(Corner(list.getX(), list.getY()), Corner(1024 / 8, 4 + parts[2]->getHeight() / 2));
    EXPECT_EQ(Corner(list.getWidth(), list.getHeight()), Corner(int(1024 * 0.8f), int(768 * 0.75f)));
    EXPECT_EQ(parts[4].get(), &screen->getBackButton());
    EXPECT_EQ(Corner(screen->getBackButton().getX(), screen->getBackButton().getWidth()), Corner(1024 / 2 - 100, 200));

    // A list of another format version shows no rows and says why in the log.
    std::ofstream("saves/index.data", std::ios::binary | std::ios::trunc) << std::string("\x01\x00\x00", 3);
    vorrak::testing::LogCapture log;
    auto empty = std::make_shared<HighScoreScreen>();
    EXPECT_EQ(empty->getList().getItemCount(), 0u);
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Unable to load highscore (version mismatch)"));
}

// The screen that ends a run keeps its widgets' pictures: a frame with nothing
// changed draws nothing anew (the caret may blink: one piece at most), and what
// it shows is what a fresh draw of every widget shows.
TEST_F(EndScreens, TheDeathScreenKeepsItsPicturesAndShowsWhatAFreshDrawShows) {
    auto runner = std::make_shared<Runner>("Mirela");
    runner->run.setEndReason("poison (Giant spider)");
    auto death = std::make_shared<DeathScreen>(runner);
    Renderer& renderer = *gameEngine->getRenderer();
    auto const frame = [&] {
        std::lock_guard lock(vorrak::frameLock());
        renderer.beginFrame();
        death->drawComponents(renderer);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer.getSDLRenderer(), &w, &h);
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        SDL_RenderReadPixels(renderer.getSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
        renderer.endFrame();
        return pixels;
    };
    auto const* kept = death->getKeptPictures();
    ASSERT_NE(kept, nullptr);
    frame();
    uint64_t const first = kept->getRedrawCount();
    EXPECT_GT(first, 5u) << "every widget drawn into its picture";
    std::vector<uint32_t> const shown = frame();
    EXPECT_LE(kept->getRedrawCount() - first, 1u);
    // A screen of one colour (nothing drawn) would match a fresh draw of nothing.
    auto const drawn = std::count_if(shown.begin(), shown.end(), [&](uint32_t p) { return p != shown.front(); });
    EXPECT_GT(drawn, 10'000) << "the death screen shows nothing";
    death->setKeepComponentPictures(false);
    std::vector<uint32_t> const fresh = frame();
    ASSERT_EQ(shown.size(), fresh.size());
    auto const& field = death->getCommentField();
    int const width = renderer.getWidth();
    int differing = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        int const x = int(i % size_t(width)), y = int(i / size_t(width));
        if (x >= field.getX() && x < field.getX() + field.getWidth() && y >= field.getY() &&
            y < field.getY() + field.getHeight())
            continue;  // the caret blinks on its own
        for (int shift : {0, 8, 16})
            differing += std::abs(int(shown[i] >> shift & 255) - int(fresh[i] >> shift & 255)) > 3;
    }
    EXPECT_EQ(differing, 0);
}

// A death with the typed last words: OK with nobody left alive leads to a new
// main menu, the run enters the list with its comment, traits and cause, and the
// server receives it.
TEST_F(EndScreens, ADeathIsRecordedAndUploaded) {
    vorrak::testing::LoopbackServer server;
    uploadTo(server);

    auto runner = std::make_shared<Runner>("Mirela");
    runner->run.setEndReason("poison (Giant spider)");
    auto death = std::make_shared<DeathScreen>(runner);
    std::weak_ptr<DeathScreen> deathHandle = death;
    EXPECT_TRUE(death->getUploadBox().isChecked());
    gameEngine->setState(std::make_shared<MainMenuState>());
    gameEngine->pushState(death);
    Button const& ok = death->getOkButton();
    EXPECT_EQ(ok.getX(), 1024 - 300);
    EXPECT_EQ(ok.getY(), 768 - 100);
    // The upload box stands under OK, 8 pixels below it, at its left edge.
    EXPECT_EQ(death->getUploadBox().getX(), ok.getX());
    EXPECT_EQ(death->getUploadBox().getY(), ok.getY() + ok.getHeight() + 8);
    death.reset();

    vorrak::testing::InputThread input;
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "Told you so");
    vorrak::testing::pushAndPump(typed);
    ASSERT_TRUE(vorrak::testing::eventually([&] {
        auto screen = deathHandle.lock();
        return screen && screen->getCommentField().getText() == "Told you so";
    }));
    ASSERT_TRUE(vorrak::testing::pressUntil(SDLK_RETURN, [] {
        return std::dynamic_pointer_cast<MainMenuState>(gameEngine->getCurrentState()) != nullptr;
    }));
    EXPECT_TRUE(vorrak::testing::eventually([&] { return deathHandle.expired(); }));

    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(vorrak::testing::eventually([] {
        auto const list = vorrak::highscore::loadHighscores();
        return list.size() == 1 && !list[0].isUploadPending();
    }));
    auto const list = vorrak::highscore::loadHighscores();
    EXPECT_EQ(list[0].getName(), "Mirela");
    EXPECT_EQ(list[0].getComment(), "Told you so");
    EXPECT_EQ(list[0].getEndReason(), "poison (Giant spider)");
    EXPECT_EQ(list[0].getTraits(), runner->traits);
    EXPECT_EQ(server.requests()[0].path, "/submitHighscore");
}

// A hero made by the creation screen with ELEMENTAL_MASTERY (which stands in for
// the four element schools) dies: the run records the traits chosen, not the
// implied ones, and the upload's own trait check lets it through.
TEST_F(EndScreens, AHeroWithElementalMasteryIsRecordedWithItsChosenTraitsAndSent) {
    vorrak::testing::LoopbackServer server;
    uploadTo(server);
    vorrak::screens::installRunningGameAnswers();
    // 12 points; with the four implied schools counted, 20, past the limit of 14.
    std::vector<TraitID::Enum> const chosen{TraitID::STRONG, TraitID::ELEMENTAL_MASTERY, TraitID::WHITE_MAGIC,
                                            TraitID::BLACK_MAGIC, TraitID::COMBAT_EXPERTISE};
    auto hero = std::make_shared<vorrak::Creatures::Player>(1);
    hero->getQuestLog().setName("Vesna");
    for (TraitID::Enum trait : chosen) hero->addTrait(trait);
    EXPECT_NE(hero->getTraitLevel(TraitID::FIRE_MAGIC), 0) << "mastery still counts as each element school";
    gameEngine->setState(std::make_shared<MainMenuState>());
    vorrak::savegame::RunningGameHooks::current().showDeathScreen(*hero);
    auto death = std::dynamic_pointer_cast<DeathScreen>(gameEngine->getCurrentState());
    ASSERT_TRUE(death);
    {
        std::lock_guard frame(vorrak::frameLock());
        death->finishRun();
    }
    std::vector<TraitID::Enum> sorted = chosen;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(hero->getQuestLog().getTraits(), sorted);
    EXPECT_LE(vorrak::highscore::traitCost(hero->getQuestLog()), vorrak::highscore::maxTraitCost);
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(vorrak::testing::eventually([] {
        auto const list = vorrak::highscore::loadHighscores();
        return list.size() == 1 && !list[0].isUploadPending();
    }));
}

// A victory with the upload box cleared: nothing is sent, the run still enters
// the list with the victory as its end reason, and the game's folder is gone.
TEST_F(EndScreens, AVictoryIsRecordedAndRemovesTheSaveFolder) {
    vorrak::testing::LoopbackServer server;
    vorrak::UUID const game(std::array<uint8_t, 16>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    uploadTo(server);
    fs::path const folder = makeSaveFolder(game);

    auto runner = std::make_shared<Runner>("Tobin");
    runner->run.setCounter(QuestLog::STAFF_PIECES_FOUND, 7);
    auto victory = std::make_shared<VictoryScreen>(runner, game);
    // The row is built before the end reason is stored.
    EXPECT_TRUE(victory->getEntry().getEndText().empty());
    gameEngine->setState(victory);
    vorrak::GUI::CheckBox const& upload = victory->getUploadBox();
    Button const& ok = victory->getOkButton();
    std::weak_ptr<VictoryScreen> handle = victory;
    victory.reset();

    vorrak::testing::InputThread input;
    ASSERT_TRUE(vorrak::testing::clickUntil(upload, [] { return !gameEngine->preferences.uploadHighscore; }));
    // Return is nobody's hot key here.
    pressOnce(SDLK_RETURN);
    EXPECT_FALSE(handle.expired());
    vorrak::testing::settle();
    ASSERT_TRUE(vorrak::testing::clickUntil(ok, [] {
        return std::dynamic_pointer_cast<MainMenuState>(gameEngine->getCurrentState()) != nullptr;
    }));
    EXPECT_TRUE(vorrak::testing::eventually([&] { return handle.expired(); }));
    gameEngine->recordWriter.waitUntilIdle();
    EXPECT_FALSE(fs::exists(folder));
    auto const list = vorrak::highscore::loadHighscores();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].getName(), "Tobin");
    EXPECT_EQ(list[0].getEndReason(), ResourceManager::getString(StringID("[VICTORY_SCREEN]")));
    EXPECT_FALSE(list[0].isUploadPending());
    EXPECT_TRUE(server.requests().empty());
}

// Waits for the condition without the frame lock (a thread that holds it may be
// waiting for this one); false after the time.
template <typename Predicate>
bool holdsWithoutFrameLock(Predicate const& holds, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto const until = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The play screen where the skip key ends the last hero's turn in death: the
// turn keeps the frame lock busy a while (as monsters act), the death screen
// opens at its end. `during` runs while the turn holds the lock.
class SkipIntoDeathScreen : public GameState {
public:
    explicit SkipIntoDeathScreen(std::shared_ptr<vorrak::Creatures::Player> hero) : hero(std::move(hero)) {}
    bool handleKeyDown(SDL_Keycode key) override {
        if (key != SDLK_x || deathShown.exchange(true)) return false;
        turnBusy = true;
        holdsWithoutFrameLock([&] { return pressedMeanwhile.load(); });
        // Long enough for the frame that waits meanwhile to take the presses.
        holdsWithoutFrameLock([] { return gameEngine->hasQueuedInput(); }, std::chrono::seconds(1));
        vorrak::savegame::RunningGameHooks::current().showDeathScreen(*hero);
        return true;
    }
    std::shared_ptr<vorrak::Creatures::Player> hero;
    std::atomic<bool> deathShown{false};
    std::atomic<bool> turnBusy{false};
    std::atomic<bool> pressedMeanwhile{false};
};

// What the player pressed before the death screen opened never reaches its
// last words: neither a key pressed while the deadly turn was still going on,
// nor the letters the system types again while the skip key is held. A key
// pressed once the screen is up types as usual.
TEST_F(EndScreens, KeysPressedBeforeTheDeathScreenOpenedTypeNothingIntoTheLastWords) {
    gameEngine->preferences.uploadHighscore = false;
    vorrak::screens::installRunningGameAnswers();
    auto hero = std::make_shared<vorrak::Creatures::Player>(1);
    hero->getQuestLog().setName("Ilka");
    auto play = std::make_shared<SkipIntoDeathScreen>(hero);
    gameEngine->setState(play);
    auto const typeKey = [](SDL_Keycode key, char const* text, bool systemRepeat) {
        SDL_Event down = vorrak::testing::keyEvent(key, true);
        down.key.repeat = systemRepeat ? 1 : 0;
        SDL_Event typed{};
        typed.type = SDL_TEXTINPUT;
        std::snprintf(typed.text.text, sizeof typed.text.text, "%s", text);
        SDL_PushEvent(&down);
        SDL_PushEvent(&typed);
    };
    auto const field = [] {
        std::lock_guard frame(vorrak::frameLock());
        auto death = std::dynamic_pointer_cast<DeathScreen>(gameEngine->getCurrentState());
        return death ? std::optional<std::string>(death->getCommentField().getText()) : std::nullopt;
    };

    // The engine's clock stands still: nothing here is dropped for its age.
    vorrak::testing::DriverTicks::stop();
    vorrak::testing::InputThread input;
    vorrak::testing::pushAndPump(vorrak::testing::keyEvent(SDLK_x, true));
    ASSERT_TRUE(holdsWithoutFrameLock([&] { return play->turnBusy.load(); }));
    // z pressed while the turn still runs (SDL has it, the game thread holds the
    // lock); the main thread's frame waits for the lock meanwhile.
    typeKey(SDLK_z, "z", false);
    play->pressedMeanwhile = true;
    gameEngine->renderFrame();
    ASSERT_TRUE(vorrak::testing::eventually([&] { return field().has_value(); }));
    // The skip key is still held: the system repeats it, typing "x" each time.
    typeKey(SDLK_x, "x", true);
    typeKey(SDLK_x, "x", true);
    gameEngine->pumpEvents();
    vorrak::testing::pushAndPump(vorrak::testing::keyEvent(SDLK_x, false));
    vorrak::testing::pushAndPump(vorrak::testing::keyEvent(SDLK_z, false));
    typeKey(SDLK_y, "y", false);
    gameEngine->pumpEvents();
    EXPECT_TRUE(vorrak::testing::eventually([&] { return field().value_or("").find('y') != std::string::npos; }));
    vorrak::testing::settle();
    EXPECT_EQ(field(), "y");
    input.stop();
    vorrak::testing::DriverTicks::resume();
}

// Two players die in the same turn: OK on the upper screen replaces the stack,
// and the lower player's run is recorded too, with no last words.
TEST_F(EndScreens, AScreenDroppedWithTheStackStillRecordsItsRun) {
    gameEngine->preferences.uploadHighscore = false;
    auto first = std::make_shared<Runner>("Ada");
    auto second = std::make_shared<Runner>("Bren");
    gameEngine->setState(std::make_shared<MainMenuState>());
    gameEngine->pushState(std::make_shared<DeathScreen>(first));
    auto upper = std::make_shared<DeathScreen>(second);
    gameEngine->pushState(upper);
    Button const& ok = upper->getOkButton();
    upper.reset();

    vorrak::testing::InputThread input;
    ASSERT_TRUE(vorrak::testing::clickUntil(ok, [] {
        return std::dynamic_pointer_cast<MainMenuState>(gameEngine->getCurrentState()) != nullptr;
    }));
    ASSERT_TRUE(vorrak::testing::eventually([] { return vorrak::highscore::loadHighscores().size() == 2; }));
    for (auto const& run : vorrak::highscore::loadHighscores()) EXPECT_EQ(run.getComment(), "") << run.getName();
    EXPECT_EQ(first->run.getTraits(), first->traits);
}

// In a hot-seat game OK takes the death screen off the stack and the play
// screen below goes on with whoever is left; only when nobody of the party
// plays on does a new main menu replace the whole stack. A hero in another
// shape plays on: when its form falls with the rest, the hero comes back at
// the turn's end.
TEST_F(EndScreens, OkLeadsToTheMainMenuOnlyWhenThePartyIsDead) {
    gameEngine->preferences.uploadHighscore = false;
    vorrak::testing::initializeGameTables();
    enum class Ann { ALIVE, DEAD, DEAD_AS_A_WOLF };
    struct Case {
        char const* what;
        Ann ann;
        bool playsOn;
    };
    for (Case const& c : {Case{"Ann alive, Bo dead", Ann::ALIVE, true}, Case{"both dead", Ann::DEAD, false},
                          Case{"Bo dead and Ann's wolf with him", Ann::DEAD_AS_A_WOLF, true}}) {
        SCOPED_TRACE(c.what);
        auto second = vorrak::testing::newHero("Bo");
        second.playerNumber = 1;
        auto const ann = vorrak::testing::startRunningGame({vorrak::testing::newHero("Ann"), second});
        ASSERT_TRUE(ann);
        SaveGame& game = *SaveGame::getCurrent();
        {
            std::lock_guard frame(vorrak::frameLock());
            std::shared_ptr<vorrak::Creatures::PlayableCharacter> annPlays = ann;
            if (c.ann == Ann::DEAD_AS_A_WOLF) {
                auto* shape = vorrak::ability::SpellProfile::getSpellProfile(vorrak::ability::SpellID::WOLF_SHAPE);
                ASSERT_TRUE(shape);
                ASSERT_TRUE(ann->castAtTarget(*shape, 20, ann->getPosition(), nullptr, false));
                annPlays = nullptr;
                for (auto const& entry : game.getPlayableCharacters())
                    if (entry->getOwner() == ann) annPlays = entry;
                ASSERT_TRUE(annPlays) << "the wolf plays in Ann's place";
            }
            for (auto const& entry : game.getPlayableCharacters())
                if (entry != annPlays || c.ann != Ann::ALIVE) entry->setHitPoints(0);
        }
        auto const below = std::make_shared<GameState>();  // the play screen the party plays on
        gameEngine->setState(below);
        auto death = std::make_shared<DeathScreen>(std::make_shared<Runner>("Bo"));
        gameEngine->pushState(death);
        {
            std::lock_guard frame(vorrak::frameLock());
            death->getOkButton().click();
        }
        auto const current = gameEngine->getCurrentState();
        if (c.playsOn) {
            EXPECT_EQ(current, below);
        } else {
            EXPECT_TRUE(std::dynamic_pointer_cast<MainMenuState>(current));
        }
        gameEngine->clearStates();
        vorrak::testing::endRunningGame();
    }
}

// The headings of the highscore list and of the two end screens stand where
// each screen places them (a screen of 1024 x 768).
TEST_F(EndScreens, TheHeadingsStandInTheirPlaces) {
    auto const placeOf = [](GameState const& screen, char const* key) {
        std::string const text = ResourceManager::getString(StringID(key));
        for (auto const& component : screen.getComponents())
            if (auto const* label = dynamic_cast<Label const*>(component.get()); label && label->getText() == text)
                return std::pair(label->getX(), label->getY());
        return std::pair(-1, -1);
    };
    vorrak::UUID const game(std::array<uint8_t, 16>{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
    auto const list = std::make_shared<HighScoreScreen>();
    auto const death = std::make_shared<DeathScreen>(std::make_shared<Runner>("Ada"));
    auto const victory = std::make_shared<VictoryScreen>(std::make_shared<Runner>("Tobin"), game);
    struct Case {
        GameState const* screen;
        char const* key;
        std::pair<int, int> place;
    };
    Case const cases[] = {
        {list.get(), "[NAME]", {1024 / 8, 4}},
        {list.get(), "[HIGH_SCORE]", {1024 / 8 + 1024 / 4, 4}},
        {list.get(), "[SCORE_RANKING]", {1024 / 8 + 1024 / 4 + 1024 / 3, 4}},
        {death.get(), "[YOU_HAVE_DIED]", {100, 50}},
        {death.get(), "[HIGH_SCORE]", {1024 / 4 + 1024 / 8, 768 / 4}},
        {death.get(), "[SCORE_RANKING]", {1024 - 1024 / 4, 768 / 4}},
        {victory.get(), "[VICTORY_SCREEN]", {100, 50}},
        {victory.get(), "[SCORE_RANKING]", {1024 / 8, 768 / 4}},
        {victory.get(), "[HIGH_SCORE]", {1024 / 8 + 1024 / 4, 768 / 4}},
    };
    for (Case const& c : cases) EXPECT_EQ(placeOf(*c.screen, c.key), c.place) << c.key;
}

// The last words hold 32 bytes: typing goes on to the 32nd and stops there.
TEST_F(EndScreens, TheLastWordsHoldThirtyTwoBytes) {
    auto const death = std::make_shared<DeathScreen>(std::make_shared<Runner>("Ada"));
    auto& field = death->getCommentField();
    for (int i = 0; i < 40; ++i) field.handleTextInput("x");
    EXPECT_EQ(field.getText(), std::string(32, 'x'));
}

// A victory with the upload box left checked, the server answering with the
// status: the game's folder goes, and the run enters the list, without the
// pending mark when the server took it and with it when it refused.
void playVictoryWithUpload(int status) {
    vorrak::testing::LoopbackServer server;
    server.answer(status, status == 200 ? "OK" : "");
    vorrak::UUID const game(std::array<uint8_t, 16>{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    uploadTo(server);
    fs::path const folder = makeSaveFolder(game);

    auto runner = std::make_shared<Runner>("Quill");
    runner->run.setCounter(QuestLog::STAFF_PIECES_FOUND, 7);
    auto victory = std::make_shared<VictoryScreen>(runner, game);
    EXPECT_TRUE(victory->getUploadBox().isChecked());
    gameEngine->setState(victory);
    Button const& ok = victory->getOkButton();
    std::weak_ptr<VictoryScreen> handle = victory;
    victory.reset();

    vorrak::testing::InputThread input;
    ASSERT_TRUE(vorrak::testing::clickUntil(ok, [] {
        return std::dynamic_pointer_cast<MainMenuState>(gameEngine->getCurrentState()) != nullptr;
    }));
    ASSERT_TRUE(vorrak::testing::eventually([&] { return handle.expired(); }));
    input.stop();
    // The upload runs on its own thread; the new menu may also retry a refused one.
    ASSERT_TRUE(server.waitForRequests(1));
    gameEngine->highscoreRetry.stopAndJoin();
    gameEngine->recordWriter.waitUntilIdle();
    EXPECT_FALSE(fs::exists(folder));
    for (auto const& request : server.requests()) EXPECT_EQ(request.path, "/submitHighscore");
    auto const list = vorrak::highscore::loadHighscores();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].getName(), "Quill");
    EXPECT_EQ(list[0].getEndReason(), ResourceManager::getString(StringID("[VICTORY_SCREEN]")));
    EXPECT_EQ(list[0].isUploadPending(), status != 200);
}

TEST_F(EndScreens, AVictoryIsUploaded) { playVictoryWithUpload(200); }
TEST_F(EndScreens, AVictoryTheServerRefusesStaysPendingForALaterTry) { playVictoryWithUpload(500); }

}  // namespace
