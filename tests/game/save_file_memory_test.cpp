// What loading a game file may cost in memory: no file of n bytes may make
// the loader hold more than 4n + 64 MiB at any moment, whatever it declares.
// Small records that each become a large object (an item of 16 bytes, an
// effect of 13) are the cheapest way for a hostile file to ask for memory, so
// the files here are packed with them up to the largest size a record file can
// have, and the peak of what the load allocates is measured through the
// sanitizer's allocation hooks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VORRAK_MEMORY_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VORRAK_MEMORY_HOOKS 1
#endif
#endif
#ifdef VORRAK_MEMORY_HOOKS
// The sanitizers' allocator interface (declared here: gcc installs no header for it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(void const volatile*, size_t),
                                              void (*freeHook)(void const volatile*));
size_t __sanitizer_get_allocated_size(void const volatile* pointer);
int __sanitizer_get_ownership(void const volatile* pointer);
}
#endif

#include "ability/spell_profile.h"
#include "creatures/attribute_table.h"
#include "creatures/monster.h"
#include "creatures/monster_profile.h"
#include "creatures/player.h"
#include "creatures/trait_table.h"
#include "engine/random.h"
#include "game_file_support.h"
#include "game/presentation.h"
#include "game/save_game.h"
#include "game/save_game_header.h"
#include "game/serialization.h"
#include "items/item.h"
#include "items/item_kinds.h"
#include "items/merchant.h"
#include "support/record_support.h"
#include "support/test_support.h"
#include "world/dungeon_kind.h"
#include "world/level.h"
#include "world/tile_kind.h"

namespace fs = std::filesystem;
using vorrak::serialization::FileOutputStream;
using vorrak::serialization::maxRecordSize;
using vorrak::testing::GameFileLists;
using vorrak::testing::gameFileBytes;
using vorrak::testing::recordBytes;
using vorrak::testing::writeCandleRecord;
using vorrak::testing::writeOneCellLevel;

namespace {

// --- The peak of allocated memory ---------------------------------------------

#ifdef VORRAK_MEMORY_HOOKS
std::atomic<bool> memoryBoundCounting{false};
std::atomic<int64_t> memoryBoundNow{0};
std::atomic<int64_t> memoryBoundPeak{0};

// What the C library's allocator holds for a request: the size plus its
// 8-byte header, in steps of 16, never less than 32. Counting the requests
// alone would understate many small objects.
int64_t memoryBoundChunk(size_t size) {
    size_t const chunk = (size + 8 + 15) & ~size_t(15);
    return int64_t(chunk < 32 ? 32 : chunk);
}

void memoryBoundOnMalloc(void const volatile*, size_t size) {
    if (!memoryBoundCounting.load(std::memory_order_relaxed)) return;
    int64_t const now = memoryBoundNow.fetch_add(memoryBoundChunk(size)) + memoryBoundChunk(size);
    int64_t peak = memoryBoundPeak.load();
    while (now > peak && !memoryBoundPeak.compare_exchange_weak(peak, now)) {
    }
}

void memoryBoundOnFree(void const volatile* pointer) {
    if (!memoryBoundCounting.load(std::memory_order_relaxed) || !pointer) return;
    if (!__sanitizer_get_ownership(pointer)) return;
    memoryBoundNow.fetch_sub(memoryBoundChunk(__sanitizer_get_allocated_size(pointer)));
}

// The highest amount `work` held at once above what was held when it began.
// Memory freed during the work that was allocated before it lowers the count,
// so the figure errs on the low side only by what the work released of others.
int64_t memoryBoundPeakOf(std::function<void()> const& work) {
    static bool const installed = [] {
        return __sanitizer_install_malloc_and_free_hooks(memoryBoundOnMalloc, memoryBoundOnFree) != 0;
    }();
    EXPECT_TRUE(installed);
    memoryBoundNow = 0;
    memoryBoundPeak = 0;
    memoryBoundCounting = true;
    work();
    memoryBoundCounting = false;
    return memoryBoundPeak.load();
}
#endif

// --- Game files packed with one kind of record --------------------------------

// Room for the header, the hero and the ends of the file.
constexpr size_t memoryBoundSpare = 64 * 1024;

// As many full merchants (65,535 stock items each) as fit the largest file.
GameFileLists memoryBoundMerchantStock() {
    size_t const perMerchant = 3 + 65535 * 16;
    GameFileLists lists;
    lists.merchants = [n = uint32_t((maxRecordSize - memoryBoundSpare) / perMerchant)](FileOutputStream& s) {
        s.writeU32(n);
        for (uint32_t m = 0; m < n; ++m) {
            s.writeU8(vorrak::level::tiles::fg::MERCHANT_1);
            s.writeU16(65535);
            for (int i = 0; i < 65535; ++i) {
                s.writeU8(1);
                writeCandleRecord(s, 0);
            }
        }
    };
    return lists;
}

// As many levels with the most items a level may hold as fit the largest file.
GameFileLists memoryBoundLevelItems() {
    size_t const perLevel = 46 + Level::maxItems * 16;
    GameFileLists lists;
    lists.levels = [n = uint16_t((maxRecordSize - memoryBoundSpare) / perLevel)](FileOutputStream& s) {
        s.writeU16(n);
        for (uint16_t id = 1; id <= n; ++id) writeOneCellLevel(s, id, Level::maxItems);
    };
    return lists;
}

// Monsters beyond the temporal rift, each under 65,535 effects of 13 bytes.
GameFileLists memoryBoundEffects() {
    vorrak::Creatures::Monster monster(vorrak::Creatures::MonsterID::HELLSPAWN);
    monster.getSpellEffects().assign(65535, SpellEffect(vorrak::ability::SpellID::VIEW_INVISIBLE, 5, false, {}));
    auto const record = std::make_shared<std::string>(recordBytes([&](FileOutputStream& s) { s.writeSerializable(monster); }));
    GameFileLists lists;
    lists.riftMonsters = [record, n = uint16_t((maxRecordSize - memoryBoundSpare) / record->size())](FileOutputStream& s) {
        s.writeU16(n);
        for (uint16_t i = 0; i < n; ++i) s.writeBytes(record->data(), record->size());
    };
    return lists;
}

// A real game: two heroes and three generated levels below the first; its
// folder comes back in `folder`.
std::string memoryBoundRealGame(fs::path& folder) {
    globalRandom.seed(21);
    std::vector<SaveGame::CharacterPtr> party;
    for (int n = 0; n < 2; ++n) party.push_back(std::make_shared<vorrak::Creatures::Player>(n));
    SaveGame::startNewGame(party, 20);
    SaveGame& game = *SaveGame::getCurrent();
    for (uint8_t depth = 21; depth < 24; ++depth) game.createLevel(vorrak::dungeon::MAZEHOLD, depth);
    FileOutputStream stream("");
    game.writeTo(stream);
    stream.discard();
    std::string bytes(stream.bytes());
    folder = game.getSaveFolder();
    SaveGame::setCurrent(nullptr);
    return bytes;
}

class SaveFileMemoryBound : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef VORRAK_MEMORY_HOOKS
        GTEST_SKIP() << "the peak is measured through the sanitizer's allocation hooks";
#endif
        vorrak::testing::loadGameTables();
        std::array<uint8_t, 16> id{};
        for (uint8_t i = 0; i < 16; ++i) id[i] = uint8_t(0x50 + i);
        uuid = vorrak::UUID(id);
        folder = fs::path("saves") / uuid.toString();
        here = fs::temp_directory_path() / ("vorrak_memory_bound_" + std::to_string(::getpid()));
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(here, error);
    }

    vorrak::ScopedQuietPresentation shown;
    vorrak::UUID uuid;
    fs::path folder;
    fs::path here;
};

TEST_F(SaveFileMemoryBound, NoFileCostsMoreThanFourTimesItsSizeAndSixtyFourMiB) {
    struct Case {
        char const* name;
        // The file's bytes; the folder it belongs in is set by a real game.
        std::function<std::string(fs::path&)> make;
        bool mustLoad;
    };
    Case const cases[] = {
        {"merchant stock", [&](fs::path&) { return gameFileBytes(folder, uuid, memoryBoundMerchantStock()); }, false},
        {"items on levels", [&](fs::path&) { return gameFileBytes(folder, uuid, memoryBoundLevelItems()); }, false},
        {"effects on monsters", [&](fs::path&) { return gameFileBytes(folder, uuid, memoryBoundEffects()); }, false},
        {"a real game", [](fs::path& own) { return memoryBoundRealGame(own); }, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path gameFolder = folder;
        {
            std::string const bytes = c.make(gameFolder);
            gameFolder = here / gameFolder;
            fs::create_directories(gameFolder);
            vorrak::testing::writeFile(gameFolder / "vorrak.sav", bytes);
        }
        int64_t const n = int64_t(fs::file_size(gameFolder / "vorrak.sav"));
        bool loaded = false;
#ifdef VORRAK_MEMORY_HOOKS
        int64_t const peak = memoryBoundPeakOf([&] {
            auto game = SaveGame::fromFile(gameFolder);
            loaded = bool(game);
        });
#else
        int64_t const peak = 0;
#endif
        int64_t const bound = 4 * n + (int64_t(64) << 20);
        std::printf("[ memory  ] %-20s %9lld bytes: peak %6.1f MiB (%.2f n), bound %6.1f MiB, %s\n", c.name,
                    static_cast<long long>(n), double(peak) / (1 << 20), double(peak) / double(n),
                    double(bound) / (1 << 20), loaded ? "loaded" : "refused");
        EXPECT_LE(peak, bound);
        if (c.mustLoad) {
            EXPECT_TRUE(loaded);
        }
        fs::remove_all(here);
    }
}

}  // namespace

namespace {

// The load list reads the header of every save: a header costs what its few
// bytes make, never a copy of the game body behind it.
TEST_F(SaveFileMemoryBound, TheHeaderOfTheLargestFileCostsNoCopyOfItsBody) {
    fs::path const gameFolder = here / folder;
    fs::create_directories(gameFolder);
    auto hero = std::make_shared<vorrak::Creatures::Player>(1);
    vorrak::testing::writeFile(gameFolder / "vorrak.sav", recordBytes([&](FileOutputStream& s) {
                                   s.writeSerializable(vorrak::savegame::SaveGameHeader(folder, uuid, {&hero->getQuestLog()}));
                               }));
    fs::resize_file(gameFolder / "vorrak.sav", maxRecordSize);
    bool valid = false;
#ifdef VORRAK_MEMORY_HOOKS
    int64_t const peak = memoryBoundPeakOf([&] { valid = vorrak::savegame::SaveGameHeader(gameFolder).isValid(); });
#else
    int64_t const peak = 0;
#endif
    EXPECT_TRUE(valid);
    EXPECT_LT(peak, int64_t(1) << 20);
}

}  // namespace
