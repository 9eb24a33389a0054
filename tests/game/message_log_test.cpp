// The running game's message log: translated and formatted lines, plain
// texts, a copy for the readers, and a broken translation that still shows.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/format_translated.h"
#include "engine/translation_seams.h"
#include "engine/resource_manager.h"
#include "game/save_game.h"
#include "support/test_support.h"

using vorrak::graphics::Colour;
using vorrak::testing::LogCapture;
using vorrak::testing::TempDir;

namespace {

// Gives each test its own game and a language file with three kinds of text: three placeholders,
// none, and one whose last brace is never closed.
class MessageLog : public ::testing::Test {
protected:
    void SetUp() override {
        vorrak::testing::writeFile(dir / "log.txt",
                                   "[LOG_TEST_THREE]: \"{} hits {} for {} damage.\"\n"
                                   "[LOG_TEST_NONE]: \"You feel watched.\"\n"
                                   "[LOG_TEST_BROKEN]: \"{} strikes {\"\n");
        ResourceManager::loadLanguageFile(dir / "log.txt");
    }
    // The texts were loaded through a static call, so destroying the fixture would not by itself
    // unload them.
    void TearDown() override { ResourceManager::cleanUp(); }

    TempDir dir;
    SaveGame game;
};

}  // namespace

TEST_F(MessageLog, LinesAreFormattedInOrderAndKeepTheirColour) {
    std::string const hero = "Brenna";
    game.addLogMessage(Colour(255, 0, 0), StringID("[LOG_TEST_THREE]"), hero, std::string("the rat"), 5);
    // The two calls pass their arguments in different forms: a named string, a temporary, a
    // literal, a number and a variable. Orm, Brenna and 7 fill the placeholders from left to
    // right.
    int damage = 7;
    game.addLogMessage(Colour(1, 2, 3), StringID("[LOG_TEST_THREE]"), "Orm", hero, damage);
    game.addLogMessage(Colour(255, 255, 0), StringID("[LOG_TEST_NONE]"));
    auto const lines = game.getLogMessages();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->getText(), "Brenna hits the rat for 5 damage.");
    EXPECT_EQ(lines[0]->getColour(), Colour(255, 0, 0));
    EXPECT_EQ(lines[1]->getText(), "Orm hits Brenna for 7 damage.");
    EXPECT_EQ(lines[2]->getText(), "You feel watched.");
}

TEST_F(MessageLog, PlainTextsKeepTheirBraces) {
    game.addLogText(Colour(150, 150, 150), "a {} stays {");
    ASSERT_EQ(game.getLogMessages().size(), 1u);
    EXPECT_EQ(game.getLogMessages()[0]->getText(), "a {} stays {");
}

TEST_F(MessageLog, ABrokenTranslationShowsUnformattedWithOneWarning) {
    // Without this, a report made earlier in the same process would silence the warning, and the
    // count below would be 0 instead of 1.
    vorrak::testing::forgetReportedUnformattable();  // each key is reported once a process
    LogCapture log;
    game.addLogMessage(Colour(), StringID("[LOG_TEST_BROKEN]"), "Orm");
    game.addLogMessage(Colour(), StringID("[LOG_TEST_BROKEN]"), "Orm");
    auto const lines = game.getLogMessages();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->getText(), "{} strikes {");
    EXPECT_EQ(log.texts(LogLevel::WARNING).size(), 1u);
}

TEST_F(MessageLog, ReadersWalkACopyWhileLinesAreAppended) {
    // Copied before the writer starts, so it must still be empty after 2000 lines have been added.
    auto const before = game.getLogMessages();
    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) game.addLogText(Colour(), "line " + std::to_string(i));
        done = true;
    });
    size_t seen = 0;
    // The writer sets the flag after its last line, so copies are taken while it appends; if it
    // finishes first, the loop may not run at all.
    while (!done) {
        auto const copy = game.getLogMessages();
        for (auto const& line : copy) seen += line->getText().size() > 0;
    }
    writer.join();
    EXPECT_TRUE(before.empty());
    auto const all = game.getLogMessages();
    ASSERT_EQ(all.size(), 2000u);
    EXPECT_EQ(all.back()->getText(), "line 1999");
    (void)seen;
}
