// The game file: a game written by the running game's save and read back gives
// the same bytes again, and damaged copies of a real save are refused with a
// warning, never a crash.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>

#include "game_file_support.h"
#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster_profile.h"
#include "creatures/monster.h"
#include "creatures/player.h"
#include "creatures/summoned_creature.h"
#include "creatures/trait_table.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "engine/thread_pool.h"
#include "graphics/light_map.h"
#include "graphics/png.h"
#include "graphics/renderer.h"
#include "game/hint_id.h"
#include "game/presentation.h"
#include "game/record_writer.h"
#include "game/running_game_hooks.h"
#include "game/save_game.h"
#include "game/serialization.h"
#include "items/item_kinds.h"
#include "screens/options_screen.h"
#include "support/test_support.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"

namespace fs = std::filesystem;
using SpellID = vorrak::ability::SpellID;

namespace {

// The header's date is the time of saving: two saves of one game differ only there.
std::string withoutDate(std::string bytes) {
    auto u16 = [&](size_t at) { return size_t(uint8_t(bytes.at(at))) | size_t(uint8_t(bytes.at(at + 1))) << 8; };
    size_t const titleSize = u16(8);
    size_t const dateAt = 10 + titleSize + 16;
    size_t const dateSize = u16(dateAt);
    return bytes.erase(dateAt, 2 + dateSize);
}

std::string bytesOf(SaveGame const& game) {
    vorrak::serialization::FileOutputStream stream("unused");
    stream.discard();
    game.writeTo(stream);
    return std::string(stream.bytes());
}

std::unique_ptr<SaveGame> readBytes(fs::path const& folder, std::string bytes) {
    auto stream = FileInputStream::fromBytes(std::move(bytes), folder / "vorrak.sav");
    return SaveGame::fromStream(folder, *stream);
}

class SaveFile : public ::testing::Test {
protected:
    void SetUp() override {
        vorrak::testing::loadGameTables();
        globalRandom.seed(7);
        previous = fs::current_path();
        here = fs::temp_directory_path() / ("vorrak_save_file_" + std::to_string(::getpid()));
        fs::remove_all(here);
        fs::create_directories(here);
        fs::current_path(here);
    }
    void TearDown() override {
        SaveGame::setCurrent(nullptr);
        if (madeEngine) gameEngine.reset();
        fs::current_path(previous);
        fs::remove_all(here);
    }

    // A game started for one hero, with a second level, merchants, a song,
    // extinct kinds and hints, saved through the running game's save hook.
    SaveGame& playedGame() {
        auto hero = std::make_shared<vorrak::Creatures::Player>(1);
        hero->getQuestLog().setName("Alda");
        SaveGame::startNewGame({hero}, 1);
        SaveGame& game = *SaveGame::getCurrent();
        game.createLevel(game.nextDungeonKind(1), 2);
        game.addMerchant(3, 1);
        game.addMerchant(7, 2);
        game.setActiveSpellsong(SpellID::SERENADE_OF_HOPE);
        game.makeExtinct(12);
        game.makeExtinct(4);
        for (uint8_t hint : {7, 2, 9, 5}) game.triggerHint(hint);
        // An ally in the turn list behind the hero, and a monster in the rift.
        auto ally = std::make_shared<vorrak::Creatures::SummonedCreature>(vorrak::Creatures::SummonType::WOLF, 3,
                                                                          hero->getPosition(), 1);
        game.addSummonedCreature(*hero, ally);
        game.sendToTemporalRift(std::make_shared<vorrak::Creatures::Monster>(vorrak::Creatures::MonsterID::HELLSPAWN));
        return game;
    }

    fs::path folderOf(SaveGame const& game) const { return here / game.getSaveFolder(); }

    // An engine with a window of this size and the game's own pictures and texts.
    void startEngine(int width, int height) {
        for (char const* part : {"graphics", "languages", "sounds", "music"})
            fs::create_directory_symlink(fs::path(VORRAK_GAME_DIR) / part, part);
        Preferences preferences;
        preferences.fullScreen = false;
        preferences.resolutionWidth = uint32_t(width);
        preferences.resolutionHeight = uint32_t(height);
        vorrak::testing::LogCapture quiet;
        gameEngine = std::make_unique<GameEngine>(preferences);
        madeEngine = true;
        ASSERT_TRUE(gameEngine->isUsable());
        ResourceManager::loadLanguage("english");
        // The tables' pictures from this engine: an engine an earlier test of
        // the process made and ended took its pictures with it.
        TileKind::initializeTiles();
        vorrak::ability::SpellProfile::initializeSpells();
        initializeItems();
        vorrak::Creatures::initializeMonsters();
    }

    vorrak::ScopedQuietPresentation shown;
    bool madeEngine = false;
    fs::path previous;
    fs::path here;
};

TEST_F(SaveFile, GameRoundTripsByteForByte) {
    SaveGame& game = playedGame();
    vorrak::savegame::RunningGameHooks::current().save(game);
    fs::path const folder = folderOf(game);
    EXPECT_EQ(folder.filename().string().size(), 32u);
    std::string const saved = vorrak::testing::readFile(folder / "vorrak.sav");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.substr(0, 4), "VRKS");

    auto loaded = SaveGame::fromFile(folder);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getUUID(), game.getUUID());
    EXPECT_EQ(loaded->getSeed(), game.getSeed());
    EXPECT_EQ(loaded->getLevelCount(), 2);
    EXPECT_EQ(loaded->getMerchantCount(), game.getMerchantCount());
    EXPECT_GE(loaded->getMerchantCount(), 2);
    EXPECT_EQ(loaded->getSpecialDungeonKinds(), game.getSpecialDungeonKinds());
    EXPECT_EQ(loaded->getExtinctMonsters(), (std::vector<uint16_t>{12, 4}));
    EXPECT_EQ(loaded->getActiveSpellsong(), SpellID::SERENADE_OF_HOPE);
    EXPECT_EQ(loaded->getTriggeredHints().size(), game.getTriggeredHints().size());
    EXPECT_TRUE(loaded->getLogMessages().empty());
    ASSERT_EQ(loaded->getPlayableCharacters().size(), 2u);
    EXPECT_EQ(loaded->getCurrentPlayer()->getName(), "Alda");
    EXPECT_EQ(loaded->getPlayableCharacters().back()->getType(), GameObject::SUMMONED_CREATURE);
    EXPECT_EQ(loaded->getTemporalRiftMonsters().size(), 1u);

    // Written again, the loaded game gives the same bytes (the time of saving aside).
    EXPECT_EQ(withoutDate(bytesOf(*loaded)), withoutDate(saved));
    // So does a save of the loaded game made current, through the file.
    SaveGame::setCurrent(std::move(loaded));
    SaveGame::getCurrent()->toFile();
    EXPECT_EQ(withoutDate(vorrak::testing::readFile(folder / "vorrak.sav")), withoutDate(saved));
}

TEST_F(SaveFile, HintsAreStoredInAscendingOrder) {
    SaveGame& game = playedGame();
    std::string const bytes = bytesOf(game);
    // The file ends with the hint count and the hints.
    auto const hints = game.getTriggeredHints().size();
    std::string const tail = bytes.substr(bytes.size() - hints);
    EXPECT_TRUE(std::is_sorted(tail.begin(), tail.end()));
    EXPECT_EQ(uint8_t(bytes[bytes.size() - hints - 2]), hints);
}

TEST_F(SaveFile, MissingOrDamagedFilesGiveNoGame) {
    EXPECT_FALSE(SaveGame::fromFile(here / "saves" / std::string(32, 'a')));

    SaveGame& game = playedGame();
    fs::path const folder = folderOf(game);
    std::string const saved = bytesOf(game);
    ASSERT_TRUE(readBytes(folder, saved));

    // Cut anywhere, the file is refused.
    Xoshiro256StarStar random;
    random.seed(99);
    for (int i = 0; i < 150; ++i) {
        size_t const size = random.uniformInt<size_t>(0, saved.size() - 1);
        EXPECT_FALSE(readBytes(folder, saved.substr(0, size))) << "cut at " << size;
    }
    EXPECT_FALSE(readBytes(folder, saved + '\0')) << "a byte after the end";

    // Flipped bytes: a value may still be one the game can hold, but nothing crashes.
    for (int i = 0; i < 400; ++i) {
        std::string bytes = saved;
        int const flips = random.uniformInt<int>(1, 4);
        for (int f = 0; f < flips; ++f) {
            size_t const at = random.uniformInt<size_t>(0, bytes.size() - 1);
            bytes[at] = char(uint8_t(bytes[at]) ^ uint8_t(1u << random.uniformInt<int>(0, 7)));
        }
        auto const read = readBytes(folder, bytes);
        if (read) {
            EXPECT_GE(read->getLevelCount(), 1);
        }
    }
}

// The sections a reader cannot do without: a game without levels, without
// characters, or with a character of a kind the turn list never holds.
TEST_F(SaveFile, EmptyLevelAndCharacterSectionsAreRefusedWithTheirWarnings) {
    SaveGame bare;  // zero identifier, no levels, no characters
    fs::path const folder = folderOf(bare);
    std::string const noLevels = bytesOf(bare);

    bare.createLevel(vorrak::dungeon::MAZEHOLD, 1);
    std::string const noCharacters = bytesOf(bare);
    // No song, rift, extinct kinds or hints: the character count is 9 bytes from the end.
    std::string oddKind = noCharacters;
    size_t const countAt = oddKind.size() - 9;
    ASSERT_EQ(oddKind[countAt], '\0');
    oddKind[countAt] = 1;
    oddKind.insert(countAt + 1, 1, char(1));

    struct Case {
        char const* name;
        std::string const& bytes;
        char const* warning;
    } const cases[] = {
        {"no levels", noLevels, "Save file is corrupt (level section)"},
        {"no characters", noCharacters, "Save file is corrupt (character section)"},
        {"kind byte 1", oddKind, "Save file is corrupt (character section)"},
    };
    for (auto const& c : cases) {
        vorrak::testing::LogCapture log;
        EXPECT_FALSE(readBytes(folder, c.bytes)) << c.name;
        EXPECT_TRUE(log.contains(LogLevel::WARNING, c.warning)) << c.name;
    }

    vorrak::testing::LogCapture log;
    EXPECT_FALSE(SaveGame::fromFile(folder));
    EXPECT_EQ(log.texts(LogLevel::WARNING).size(), 1u);
    EXPECT_NE(log.texts(LogLevel::WARNING).at(0).find("Not a regular file"), std::string::npos);
}

// The game file of the fuzz target's folder, the seed of its corpus; with
// VORRAK_SAVE_SEED_OUT set, it is written there. Inputs the target found
// ("save-game-*" in tests/fuzz/regressions) load and write back stably, but
// for those kept as inputs the game must refuse ("save-game-refused-*").
TEST_F(SaveFile, FuzzSeedLoadsAndFoundInputsAreReadOrRefused) {
    std::array<uint8_t, 16> id{};
    for (uint8_t i = 0; i < 16; ++i) id[i] = i;
    SaveGame::setCurrent(std::make_unique<SaveGame>(vorrak::UUID(id), 42));
    SaveGame& game = *SaveGame::getCurrent();
    uint16_t const level = game.createLevel(vorrak::dungeon::MAZEHOLD, 1);
    auto hero = std::make_shared<vorrak::Creatures::Player>(1);
    hero->setPosition(game.getLevel(level)->getEntrance(), level);
    game.setCurrentPlayer(hero);
    game.triggerHint(vorrak::HintID::LOSE_LIFE);
    fs::path const folder = "saves/000102030405060708090a0b0c0d0e0f";
    std::string const seed = bytesOf(game);
    ASSERT_TRUE(readBytes(folder, seed));
    if (char const* out = std::getenv("VORRAK_SAVE_SEED_OUT")) vorrak::testing::writeFile(out, seed);

    vorrak::testing::LogCapture quiet;
    size_t seen = 0;
    for (auto const& entry : fs::directory_iterator(fs::path(VORRAK_SOURCE_DIR) / "tests/fuzz/regressions")) {
        if (entry.path().filename().string().rfind("save-game-", 0) != 0) continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++seen;
        std::ifstream file(entry.path(), std::ios::binary);
        auto const loaded = readBytes(folder, {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
        // A kept input the game must refuse says so in its name; any other must load.
        if (entry.path().filename().string().find("-refused-") != std::string::npos) {
            EXPECT_FALSE(loaded) << "kept as an input the game must refuse";
            continue;
        }
        ASSERT_TRUE(loaded) << "a kept input no longer loads (name it save-game-refused-N if it must be refused)";
        std::string const first = bytesOf(*loaded);
        auto const again = readBytes(folder, first);
        ASSERT_TRUE(again);
        EXPECT_EQ(withoutDate(bytesOf(*again)), withoutDate(first));
    }
    EXPECT_GT(seen, 0u) << "no kept inputs: the replay would check nothing";
}

// Games saved by earlier builds of the game (tests/game/saves, one folder a
// game, named by its id): each loads as the game it was and, written again,
// gives the same bytes, the time of saving aside. A save that no longer loads
// or reads differently fails here. With VORRAK_SAVE_FIXTURE_OUT set, today's
// build writes the played game's folder there, to keep beside them.
TEST_F(SaveFile, GamesSavedByEarlierBuildsLoadAndWriteBackTheSameBytes) {
    if (char const* out = std::getenv("VORRAK_SAVE_FIXTURE_OUT")) {
        SaveGame& game = playedGame();
        vorrak::savegame::RunningGameHooks::current().save(game);
        fs::path const target = fs::path(out) / game.getUUID().toString();
        fs::create_directories(target);
        fs::copy_file(folderOf(game) / "vorrak.sav", target / "vorrak.sav", fs::copy_options::overwrite_existing);
        SaveGame::setCurrent(nullptr);
    }
    size_t seen = 0;
    for (auto const& entry : fs::directory_iterator(fs::path(VORRAK_SOURCE_DIR) / "tests/game/saves")) {
        SCOPED_TRACE(entry.path().filename().string());
        ++seen;
        // Read where the game reads it: saves/<id>/vorrak.sav under the working folder.
        fs::path const folder = fs::path("saves") / entry.path().filename();
        fs::create_directories(folder);
        fs::copy_file(entry.path() / "vorrak.sav", folder / "vorrak.sav");
        std::string const kept = vorrak::testing::readFile(folder / "vorrak.sav");
        auto loaded = SaveGame::fromFile(folder);
        ASSERT_TRUE(loaded) << "a save of an earlier build no longer loads";
        EXPECT_EQ(loaded->getUUID().toString(), entry.path().filename().string());
        EXPECT_EQ(withoutDate(bytesOf(*loaded)), withoutDate(kept));
        // The played game as it was saved.
        EXPECT_EQ(loaded->getLevelCount(), 2);
        EXPECT_EQ(loaded->getExtinctMonsters(), (std::vector<uint16_t>{12, 4}));
        EXPECT_EQ(loaded->getActiveSpellsong(), SpellID::SERENADE_OF_HOPE);
        EXPECT_EQ(loaded->getMerchantCount(), 2);
        ASSERT_EQ(loaded->getPlayableCharacters().size(), 2u);
        EXPECT_EQ(loaded->getCurrentPlayer()->getName(), "Alda");
        EXPECT_EQ(loaded->getTemporalRiftMonsters().size(), 1u);
    }
    EXPECT_GT(seen, 0u) << "no kept saves: nothing checks that old games still load";
}

// With a renderer, the save queues the thumbnail, drawn after the next frame
// and stored next to the game file; "[LAST_SAVE]" names the game's folder. Its
// picture is the one SDL gives on the screen for the hero's view, the grey
// panel over the left quarter and the party's rows (drawn here one call at a
// time), whatever goes into a tile batch and whatever only moves to SDL for
// the names. VORRAK_SCREENSHOT_DIR keeps a copy to look at.
TEST_F(SaveFile, ThumbnailAndLastSaveWithARenderer) {
    startEngine(1024, 768);
    if (HasFatalFailure()) return;
    SaveGame& game = playedGame();
    // The play screen computes the light of each frame; the thumbnail uses the last.
    auto const hero = game.getCurrentPlayer();
    // A name that reaches far past the panel: its row still shows it whole.
    auto* player = dynamic_cast<vorrak::Creatures::Player*>(hero.get());
    ASSERT_NE(player, nullptr);
    player->getQuestLog().setName("Alda Wintermantle of the Seven Roads");
    Level& level = *hero->getCurrentLevel();
    game.getLightMap().recalculate(level.getAmbientLight(), *hero, level.getTiles(), level.hasModifier(0), level.getExit());
    std::vector<uint32_t> shown;
    {
        Renderer& screen = *gameRenderer;
        int const w = screen.getWidth();
        int const h = screen.getHeight();
        shown.resize(size_t(w) * size_t(h));
        screen.beginFrame();
        // The hero's view moved right by half the panel, into the middle of
        // the picture beside it; the panel stands on black.
        Position2D<float> camera = hero->getDrawPosition();
        camera.x -= float(w / 4 / 2) / float(screen.getTileWidth());
        level.draw(screen, camera, *hero);
        screen.fillRectF(0.0f, 0.0f, float(w / 4), float(h), {0, 0, 0}, 255);
        screen.fillRectF(0.0f, 0.0f, float(w / 4), float(h), {64, 64, 64}, 200);
        int y = 0;
        for (auto const& character : game.getPlayableCharacters()) {
            character->drawSprite(screen, 0, y, 64, 64, {255, 255, 255}, 255);
            int const height = screen.drawText(character->getName(), 72, y, 4, {255, 255, 255}, 255);
            screen.drawText(fmt::format("{}: {}", ResourceManager::getString(StringID("[EXPERIENCE_LEVEL]")),
                                        int(character->getLevel())),
                            72, y + height, 3, {150, 150, 150}, 255);
            y += 72;
        }
        SDL_RenderReadPixels(screen.getSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), w * 4);
        screen.endFrame();
    }
    game.toFile();
    EXPECT_EQ(gameEngine->preferences.lastSave, game.getUUID().toString());
    gameRenderer->beginFrame();
    gameRenderer->endFrame();
    gameEngine->recordWriter.waitUntilIdle();
    // Stored at once, crash-safely, not only when the engine shuts down: a game
    // killed now still offers Continue at the next start.
    EXPECT_NE(vorrak::testing::readFile("setup.ini").find("[LAST_SAVE]: " + game.getUUID().toString() + "\n"),
              std::string::npos);
    fs::path const thumbnail = folderOf(game) / "screen.png";
    EXPECT_TRUE(fs::is_regular_file(thumbnail));
    EXPECT_GT(fs::file_size(thumbnail), 1000u);
    if (SDL_Surface* stored = loadPNG(thumbnail)) {
        SDL_Surface* read = SDL_ConvertSurfaceFormat(stored, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(stored);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(size_t(read->w) * size_t(read->h), shown.size());
        size_t differing = 0;
        for (int y = 0; y < read->h; ++y) {
            auto const* row = reinterpret_cast<uint32_t const*>(static_cast<uint8_t const*>(read->pixels) + y * read->pitch);
            for (int x = 0; x < read->w; ++x) differing += row[x] != (shown[size_t(y) * size_t(read->w) + size_t(x)] | 0xFF000000u);
        }
        SDL_FreeSurface(read);
        EXPECT_EQ(differing, 0u) << "the thumbnail is not the picture of the screen";
    } else {
        ADD_FAILURE() << "the thumbnail does not load: " << SDL_GetError();
    }
    if (char const* target = std::getenv("VORRAK_SCREENSHOT_DIR"))
        fs::copy_file(thumbnail, fs::path(target) / "save_thumbnail.png", fs::copy_options::overwrite_existing);
    SaveGame::setCurrent(nullptr);
    gameEngine.reset();
}

// At every window size the options offer, the thumbnail's party column and
// the level's picture do not overlap (the load list shows the thumbnail
// shrunk: a level dimmed under the column lost a third of what the list
// showed of it at 1024 x 768): beneath the party's rows the column is the
// plain panel, and the hero's cell stands whole beside it, in the middle of
// the picture there.
TEST_F(SaveFile, TheThumbnailsPartyColumnLeavesTheLevelBesideIt) {
    startEngine(1024, 768);
    if (HasFatalFailure()) return;
    SaveGame& game = playedGame();
    auto const hero = game.getCurrentPlayer();
    Level& level = *hero->getCurrentLevel();
    size_t const rows = game.getPlayableCharacters().size();
    // The hero's view on the middle of the level, which then reaches past
    // the column's edge on every side at every size.
    hero->getDrawPosition() = {float(level.getSize() / 2), float(level.getSize() / 2)};
    for (auto const& [offeredWidth, offeredHeight] : OptionsScreen::resolutionChoices({})) {
        // A size below the smallest window the engine makes gives that window.
        gameEngine->setResolution(offeredWidth, offeredHeight, false);
        Renderer& screen = *gameRenderer;
        int const width = screen.getWidth(), height = screen.getHeight();
        if (width != offeredWidth || height != offeredHeight) continue;
        SCOPED_TRACE(::testing::Message() << width << " x " << height);
        int const tile = screen.getTileWidth();
        SDL_Rect const column = SaveGame::thumbnailPartyColumn(width, height);
        EXPECT_EQ(column.w, width / 4);
        EXPECT_EQ(column.h, height);
        // The hero's cell, where the level view puts it under the thumbnail's camera.
        Position2D<float> const camera = SaveGame::thumbnailCamera(hero->getDrawPosition(), column.w, tile);
        float const viewLeft = camera.x - float(width) / float(tile) * 0.5f;
        SDL_Rect const cell{int(std::lround((hero->getDrawPosition().x - viewLeft) * float(tile))), 0, tile, tile};
        EXPECT_GE(cell.x, column.w) << "the hero's cell under the column";
        EXPECT_NEAR(cell.x + tile / 2, (column.w + width) / 2, tile / 2 + 1) << "the hero off the middle beside the column";

        // The level lit all round the hero, so that whatever of it lay under
        // the column would show there.
        std::vector<uint32_t> shown(size_t(width) * size_t(height));
        game.getLightMap().recalculate({255, 255, 255}, *hero, level.getTiles(), false, level.getExit());
        screen.beginFrame();
        SaveGame::drawThumbnail(screen, game.getUUID());
        SDL_RenderReadPixels(screen.getSDLRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), width * 4);
        screen.endFrame();
        uint32_t const plain = shown[size_t(height - 1) * size_t(width)];
        size_t differing = 0;
        for (int y = int(rows) * 72; y < height; ++y)
            for (int x = 0; x < column.w; ++x) differing += shown[size_t(y) * size_t(width) + size_t(x)] != plain;
        EXPECT_EQ(differing, 0u) << "the level shows beneath the party column";
    }
    SaveGame::setCurrent(nullptr);
    gameEngine.reset();
}

// The save runs under the frame lock on the game thread after every hand-over:
// it builds the record in memory and queues it; the disk is the record
// writer's. With the writer's only worker held busy, the save still returns at
// once and the file lands once the worker is free.
TEST_F(SaveFile, TheSaveUnderTheFrameLockOnlyQueuesTheFile) {
    std::promise<void> release;
    vorrak::ThreadPool pool(1);
    pool.enqueue([gate = release.get_future().share()] { gate.wait(); });
    vorrak::serialization::RecordWriter writer(pool);
    vorrak::serialization::RecordWriter::setActive(&writer);
    SaveGame& game = playedGame();
    fs::path const file = folderOf(game) / "vorrak.sav";
    {
        std::lock_guard frame(vorrak::frameLock());
        game.toFile();
        game.toFile();  // a second hand-over before the first file is written
    }
    EXPECT_FALSE(fs::exists(file));
    release.set_value();
    writer.waitUntilIdle();
    vorrak::serialization::RecordWriter::setActive(nullptr);
    auto const loaded = SaveGame::fromFile(folderOf(game));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(withoutDate(bytesOf(*loaded)), withoutDate(bytesOf(game)));
}

// ThreadSanitizer cannot start threads in the child of a fork (its own thread
// makes every process multi-threaded), so there every round saves on the
// child's one thread.
#if defined(__SANITIZE_THREAD__)
constexpr bool writerAfterFork = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool writerAfterFork = false;
#else
constexpr bool writerAfterFork = true;
#endif
#else
constexpr bool writerAfterFork = true;
#endif

// A save never lost: a process that saves turn after turn is killed at random
// moments; every time the folder still loads, to the last turn whose save had
// finished or to the one being written. VORRAK_KILL_ROUNDS sets the number of
// kills (a few by default; the "slow" label runs a thousand).
TEST_F(SaveFile, AKilledSaveLeavesThePreviousOrTheNewTurn) {
    int rounds = 12;
    if (char const* wanted = std::getenv("VORRAK_KILL_ROUNDS")) rounds = std::max(1, std::atoi(wanted));
    SaveGame& game = playedGame();
    fs::path const folder = folderOf(game);
    auto turnOf = [](SaveGame const& g) { return g.getLastStaffPieceDepth() | g.getLastMerchantRoomDepth() << 8; };
    auto setTurn = [](SaveGame& g, int turn) {
        g.setLastStaffPieceDepth(uint8_t(turn));
        g.setLastMerchantRoomDepth(uint8_t(turn >> 8));
    };
    setTurn(game, 0);
    game.toFile();

    Xoshiro256StarStar random;
    random.seed(2024);
    int turn = 0;
    int killed = 0;
    for (int round = 0; round < rounds; ++round) {
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        pid_t const child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves turn after turn and tells the parent each one that finished.
            // Every other round saves as the running game does, through the
            // record writer on a pool thread, the others on this thread.
            close(report[0]);
            std::optional<vorrak::ThreadPool> pool;
            std::optional<vorrak::serialization::RecordWriter> writer;
            if (writerAfterFork && round % 2 == 1) {
                pool.emplace(1);
                writer.emplace(*pool);
                vorrak::serialization::RecordWriter::setActive(&*writer);
            }
            for (int next = turn + 1;; ++next) {
                setTurn(game, next & 0xffff);
                game.toFile();
                if (writer) writer->waitForPath(folder / "vorrak.sav");
                int const done = next & 0xffff;
                if (write(report[1], &done, sizeof done) != sizeof done) _exit(1);
            }
        }
        close(report[1]);
        // A kill before the first save of the round would test nothing (a
        // loaded machine can start the child that slowly): the kill waits for
        // one finished save, then falls at a random moment of the next ones.
        int finished = turn;
        pollfd firstSave{report[0], POLLIN, 0};
        if (poll(&firstSave, 1, 60'000) == 1) {
            int value = 0;
            if (read(report[0], &value, sizeof value) == sizeof value) finished = value;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random.uniformInt<int>(500, 40'000)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++killed;
        for (int value; read(report[0], &value, sizeof value) == sizeof value;) finished = value;
        close(report[0]);
        ASSERT_NE(finished, turn) << "round " << round << ": killed before any save of the round had finished";

        auto const loaded = SaveGame::fromFile(folder);
        ASSERT_TRUE(loaded) << "round " << round << ": the save folder holds no game";
        int const found = turnOf(*loaded);
        EXPECT_TRUE(found == finished || found == ((finished + 1) & 0xffff))
            << "round " << round << ": turn " << found << " after the save of turn " << finished;
        turn = found;
        // A write cut short leaves its temporary file; loading the game clears it away.
        for (auto const& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find("vorrak.sav.tmp."), std::string::npos)
                << "round " << round << ": " << entry.path().filename() << " left behind";
    }
    EXPECT_EQ(killed, rounds);
    std::cout << "kill test: " << killed << " kills, " << turn << " turns saved, no game lost\n";
}

}  // namespace
