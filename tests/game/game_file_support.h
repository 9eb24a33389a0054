// Game files written byte by byte for the loader's tests: every table a
// running game reads, the smallest records, and a game file whose lists each
// test writes itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "game/serialization.h"
#include "game/uuid.h"

namespace vorrak::Creatures {
class Player;
}

namespace vorrak::testing {

// Attributes, traits, tiles, spells, items and monsters, loaded once.
void loadGameTables();

// The smallest item record (15 bytes): a candle with no bonuses or properties
// of its own, at a cell of a level (or on none).
void writeCandleRecord(serialization::FileOutputStream& s, uint16_t level);

// A level of one cell (46 bytes, the smallest a level record can be) and
// `candles` candles on it.
void writeOneCellLevel(serialization::FileOutputStream& s, uint16_t id, size_t candles = 0);

// The lists of a game file, each written with its count; by default those of
// a game of one hero on one level of one cell, with nothing else.
struct GameFileLists {
    using Write = std::function<void(serialization::FileOutputStream&)>;
    Write specialKinds = [](serialization::FileOutputStream& s) { s.writeU16(0); };
    Write merchants = [](serialization::FileOutputStream& s) { s.writeU32(0); };
    Write levels = [](serialization::FileOutputStream& s) {
        s.writeU16(1);
        writeOneCellLevel(s, 1);
    };
    // The hero is a new player of level 1 at the first cell of level 1.
    std::function<void(serialization::FileOutputStream&, Creatures::Player const& hero)> characters =
        [](serialization::FileOutputStream& s, Creatures::Player const& hero) { writeCharacters(s, hero, 1); };
    Write riftMonsters = [](serialization::FileOutputStream& s) { s.writeU16(0); };
    Write extinctMonsters = [](serialization::FileOutputStream& s) { s.writeU16(0); };
    Write hints = [](serialization::FileOutputStream& s) { s.writeU16(0); };

    // `count` copies of the hero, with their count.
    static void writeCharacters(serialization::FileOutputStream& s, Creatures::Player const& hero, size_t count);
};

// A whole game file of the game `uuid` in `folder`: its header, a fixed seed
// and depths, the lists, and no spellsong.
std::string gameFileBytes(std::filesystem::path const& folder, UUID const& uuid, GameFileLists const& lists);

}  // namespace vorrak::testing
