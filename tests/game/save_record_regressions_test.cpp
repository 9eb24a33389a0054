// Inputs the save-record fuzz target found ("save-record-*" in
// tests/fuzz/regressions): each is read as a save header and as a highscore
// list without a crash, and what reads back writes back stably.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/highscore.h"
#include "game/save_game_header.h"
#include "support/record_support.h"
#include "support/test_support.h"

using vorrak::testing::recordBytes;

TEST(SaveRecordRegressions, FoundInputsAreReadOrRefusedAndWriteBackStably) {
    auto const folder = std::filesystem::path(VORRAK_SOURCE_DIR) / "tests/fuzz/regressions";
    // A header is valid only if its identifier matches this folder name, so only inputs holding
    // the bytes 00 to 0f in order can reach the write-back below.
    std::filesystem::path const saveFolder = "saves/000102030405060708090a0b0c0d0e0f";
    vorrak::testing::LogCapture quiet;
    size_t seen = 0;
    for (auto const& entry : std::filesystem::directory_iterator(folder)) {
        // rfind from position 0 can match only at the start, so this is a prefix test.
        if (entry.path().filename().string().rfind("save-record-", 0) != 0) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::string const bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        ++seen;

        auto in = FileInputStream::fromBytes(bytes);
        vorrak::savegame::SaveGameHeader const header(saveFolder, *in);
        if (header.isValid()) {
            std::string const first = recordBytes([&](auto& s) { s.writeSerializable(header); });
            auto again = FileInputStream::fromBytes(first);
            vorrak::savegame::SaveGameHeader const reread(saveFolder, *again);
            EXPECT_TRUE(reread.isValid());
            // Compared with the first write, not the input: a version 1.9.1b is accepted but
            // written back as 1.9.1, and bytes after the header are dropped.
            EXPECT_EQ(recordBytes([&](auto& s) { s.writeSerializable(reread); }), first);
        }

        // A fresh stream, because the header read has already moved the first one forward.
        auto listIn = FileInputStream::fromBytes(bytes);
        auto const list = vorrak::highscore::readHighscores(*listIn);
        auto listAgain = FileInputStream::fromBytes(vorrak::highscore::highscoreBytes(list));
        // The list has no validity check, so whatever was read, even from a damaged input, must
        // survive the round trip.
        EXPECT_EQ(vorrak::highscore::readHighscores(*listAgain), list);
    }
    // Without this, a folder with no matching files would pass with nothing tested.
    EXPECT_GT(seen, 0u);
}
