// Every file of the player written crash-safely: a writer killed between its
// temporary file and the rename leaves the temporary beside the old file, and
// the next write of that file, or the next read of it or of its folder, takes
// the temporary away, and no other file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "creatures/player.h"
#include "engine/game_engine.h"
#include "engine/preferences.h"
#include "engine/random.h"
#include "game/highscore.h"
#include "game/presentation.h"
#include "game/quest_log.h"
#include "game/save_game.h"
#include "game/save_game_header.h"
#include "game/serialization.h"
#include "game/trait_template.h"
#include "game_file_support.h"
#include "graphics/png.h"
#include "platform/atomic_file.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

class UnfinishedWrites : public ::testing::Test {
protected:
    void SetUp() override {
        vorrak::testing::loadGameTables();
        globalRandom.seed(11);
        previous = fs::current_path();
        here = fs::temp_directory_path() / ("vorrak_unfinished_writes_" + std::to_string(::getpid()));
        fs::remove_all(here);
        fs::create_directories(here / "saves");
        fs::current_path(here);
        auto hero = std::make_shared<vorrak::Creatures::Player>(1);
        hero->getQuestLog().setName("Alda");
        SaveGame::startNewGame({hero}, 1);
        game = fs::path(SaveGame::getCurrent()->getSaveFolder());
        SaveGame::getCurrent()->toFile();
    }
    void TearDown() override {
        SaveGame::setCurrent(nullptr);
        fs::current_path(previous);
        fs::remove_all(here);
    }

    // The file names in `folder` that are temporaries of `name`.
    static std::set<std::string> leftoversOf(fs::path const& file) {
        std::set<std::string> found;
        std::string const prefix = file.filename().string() + ".tmp.";
        for (auto const& entry : fs::directory_iterator(file.parent_path().empty() ? "." : file.parent_path()))
            if (entry.path().filename().string().starts_with(prefix)) found.insert(entry.path().filename().string());
        return found;
    }

    vorrak::ScopedQuietPresentation shown;
    fs::path previous;
    fs::path here;
    fs::path game;  // the running game's save folder
};

// Runs `write` in a child process that stops between the temporary and the
// rename of `file`, and returns with the child stopped there.
pid_t stopWriterBeforeRename(fs::path const& file, std::function<void()> const& write) {
    pid_t const child = fork();
    if (child == 0) {
        setenv("VORRAK_TEST_STOP_BEFORE_RENAME", file.filename().c_str(), 1);
        write();
        _exit(0);  // the write got past its rename
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, WUNTRACED) != child || !WIFSTOPPED(status)) {
        ADD_FAILURE() << file << " was written to its end";
        return -1;
    }
    return child;
}

// The same child killed there.
void killWriterBeforeRename(fs::path const& file, std::function<void()> const& write) {
    pid_t const child = stopWriterBeforeRename(file, write);
    ASSERT_GT(child, 0);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

void writePicture(fs::path const& path) {
    SDL_Surface* picture = SDL_CreateRGBSurface(0, 8, 8, 32, 0, 0, 0, 0);
    ASSERT_NE(picture, nullptr);
    SDL_FillRect(picture, nullptr, SDL_MapRGB(picture->format, 40, 90, 200));
    EXPECT_EQ(savePNG(picture, path.string()), 0);
    SDL_FreeSurface(picture);
}

void writeTemplate(fs::path const& path) {
    auto stream = vorrak::serialization::FileOutputStream::create(path);
    vorrak::TraitTemplate("Alda", true, 2, {}).serialize(*stream);
}

TEST_F(UnfinishedWrites, AKilledWriteLeavesItsTemporaryUntilTheFileIsWrittenOrReadAgain) {
    struct Kind {
        char const* what;
        fs::path file;
        std::function<void(fs::path const&)> write;  // the game's writer of the file
        std::function<void(fs::path const&)> read;   // the game's read of the file or its folder
    };
    auto const loadGame = [this](fs::path const&) { EXPECT_TRUE(SaveGame::fromFile(here / game)); };
    Kind const kinds[] = {
        {"the save", game / "vorrak.sav", [](fs::path const&) { SaveGame::getCurrent()->toFile(); }, loadGame},
        {"its thumbnail, the game loaded", game / "screen.png", writePicture, loadGame},
        {"its thumbnail, the load list read", game / "screen.png", writePicture,
         [this](fs::path const&) { EXPECT_TRUE(vorrak::savegame::SaveGameHeader(here / game).isValid()); }},
        {"the highscores", "saves/index.data",
         [](fs::path const& path) { vorrak::highscore::saveHighscores({vorrak::QuestLog()}, path); },
         [](fs::path const& path) { EXPECT_EQ(vorrak::highscore::loadHighscores(path).size(), 1u); }},
        {"the preferences", "setup.ini", [](fs::path const& path) { Preferences().save(path); },
         [](fs::path const& path) { Preferences().load(path); }},
        {"a template, read", "saves/Alda.template", writeTemplate,
         [](fs::path const& path) { EXPECT_TRUE(vorrak::readTemplateFile(path)); }},
        {"a hero's last traits", "saves/player0.lastused", writeTemplate,
         [](fs::path const& path) { EXPECT_TRUE(vorrak::readTemplateFile(path)); }},
        {"a screenshot", "screenshot_2026-01-02-03:04:05.png", writePicture,
         [](fs::path const&) { EXPECT_EQ(GameEngine::removeUnfinishedScreenshots("."), 1); }},
    };
    vorrak::testing::LogCapture quiet;
    for (Kind const& kind : kinds) {
        for (bool const byWrite : {false, true}) {
            SCOPED_TRACE(std::string(kind.what) + (byWrite ? ", then written again" : ", then read"));
            kind.write(kind.file);
            std::string const before = vorrak::testing::readFile(kind.file);
            ASSERT_FALSE(before.empty());
            // Not leftovers of this file: another file's temporary, and names
            // beside the writer's pattern (five or seven letters, a folder).
            fs::path const folder = kind.file.parent_path().empty() ? "." : kind.file.parent_path();
            std::string const name = kind.file.filename().string();
            std::set<std::string> const strangers{name + ".tmp.A1b2C", name + ".tmp.A1b2C3d", name + ".tmp.A1-2C3"};
            for (std::string const& stranger : strangers) vorrak::testing::writeFile(folder / stranger, "x");
            vorrak::testing::writeFile(folder / "notes.txt.tmp.A1b2C3", "x");
            fs::create_directory(folder / (name + ".tmp.Folder"));

            killWriterBeforeRename(kind.file, [&] { kind.write(kind.file); });
            std::set<std::string> left = leftoversOf(kind.file);
            for (std::string const& stranger : strangers) left.erase(stranger);
            left.erase(name + ".tmp.Folder");
            ASSERT_EQ(left.size(), 1u) << "the kill left no temporary";
            EXPECT_EQ(fs::file_size(folder / *left.begin()), before.size()) << "the temporary was written whole";
            EXPECT_EQ(vorrak::testing::readFile(kind.file), before) << "the old file stays until the rename";

            if (byWrite) {
                kind.write(kind.file);
            } else {
                kind.read(kind.file);
            }
            std::set<std::string> expected = strangers;
            expected.insert(name + ".tmp.Folder");
            EXPECT_EQ(leftoversOf(kind.file), expected) << "only the killed write's temporary goes";
            EXPECT_TRUE(fs::exists(folder / "notes.txt.tmp.A1b2C3"));
            EXPECT_EQ(vorrak::testing::readFile(kind.file).size(), before.size());
            for (std::string const& stranger : strangers) fs::remove(folder / stranger);
            fs::remove(folder / "notes.txt.tmp.A1b2C3");
            fs::remove(folder / (name + ".tmp.Folder"));
        }
    }
}

// A screenshot's sweep takes the temporaries of screenshots alone: the
// thumbnail's, the preferences' and other pictures' stay for their own files.
TEST_F(UnfinishedWrites, TheScreenshotSweepTakesOnlyItsOwnNames) {
    struct {
        char const* name;
        bool taken;
    } const cases[] = {
        {"screenshot_2026-01-02-03:04:05.png.tmp.A1b2C3", true},
        {"screenshot_2026-01-02-03:04:06.png.tmp.ZZZZZZ", true},
        {"screenshot_2026-01-02-03:04:05.jpg.tmp.A1b2C3", false},
        {"screen.png.tmp.A1b2C3", false},
        {"my_screenshot_1.png.tmp.A1b2C3", false},
        {"setup.ini.tmp.A1b2C3", false},
        {"screenshot_2026-01-02-03:04:05.png", false},
    };
    std::set<std::string> kept;
    for (auto const& c : cases) {
        vorrak::testing::writeFile(c.name, "x");
        if (!c.taken) kept.insert(c.name);
    }
    EXPECT_EQ(GameEngine::removeUnfinishedScreenshots("."), 2);
    std::set<std::string> left;
    for (auto const& entry : fs::directory_iterator("."))
        if (entry.is_regular_file()) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, kept);
}

// A temporary that a live write holds is no leftover: a sweep while the
// write is under way (here, in another process that stopped there) leaves it,
// and once that write has died it goes.
TEST_F(UnfinishedWrites, ASweepNeverTakesTheTemporaryOfALiveWrite) {
    fs::path const file = "saves/index.data";
    vorrak::highscore::saveHighscores({}, file);
    pid_t const child = stopWriterBeforeRename(file, [&] { vorrak::highscore::saveHighscores({vorrak::QuestLog()}, file); });
    ASSERT_GT(child, 0);
    EXPECT_EQ(leftoversOf(file).size(), 1u);
    EXPECT_EQ(vorrak::platform::removeLeftoverTemporaries(file), 0);
    EXPECT_EQ(leftoversOf(file).size(), 1u) << "a live write lost its file";
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(vorrak::platform::removeLeftoverTemporaries(file), 1);
    EXPECT_TRUE(leftoversOf(file).empty());
}

}  // namespace
