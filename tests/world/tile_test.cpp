// The tile kind tables, the combined-flag rules of a tile, its light and traps.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "creatures/creature.h"
#include "engine/random.h"
#include "engine/resource_manager.h"
#include "support/test_creature.h"
#include "support/test_support.h"
#include "world/tile.h"
#include "world/tile_kind.h"
#include "world/tile_kind_table.h"
#include "world/tile_rules.h"

namespace fg = vorrak::level::tiles::fg;
namespace bg = vorrak::level::tiles::bg;

namespace {

// Fixture for the tests that read the kind tables. The tables and pick lists are static members of
// TileKind, so they are filled once for the suite and then shared by its tests. A test that
// changes them must leave them as initializeTiles() would, since gtest may run the others after
// it.
class TileKinds : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TileKind::initializeTiles(); }
};

// A creature that knows the lore perks it is given.
class PerkHolder : public vorrak::testing::TestCreature {
public:
    // Inside the parentheses, perks is the parameter, which hides the member of the same name. It
    // was taken by value, so moving from it leaves the caller's set alone.
    explicit PerkHolder(std::set<PerkID::Enum> perks) : perks(std::move(perks)) {}
    // Answers from the given set alone, so a holder built with {} has no perk at all.
    bool hasPerk(PerkID::Enum perk) const override { return perks.count(perk) != 0; }
    std::set<PerkID::Enum> perks;
};

// Lists the ids from first to last with both ends included: range(3, 5) gives {3, 4, 5}, and a
// first above last gives an empty list. The counter is an int, not a uint8_t, so a last of 255
// would still end the loop instead of wrapping to 0.
std::vector<uint8_t> range(int first, int last) {
    std::vector<uint8_t> ids;
    for (int id = first; id <= last; ++id) ids.push_back(static_cast<uint8_t>(id));
    return ids;
}

}  // namespace

TEST_F(TileKinds, EveryKindIsRegisteredWithItsIdKeySpriteAndTexture) {
    for (bool const background : {true, false}) {
        // Both tables are viewed as spans so that the conditional has one type and the same loop
        // can walk either of them, whatever their lengths.
        auto const kinds = background ? std::span<TileKind const>(TileKind::backgroundKinds)
                                      : std::span<TileKind const>(TileKind::foregroundKinds);
        for (size_t id = 0; id < kinds.size(); ++id) {
            TileKind const& kind = kinds[id];
            SCOPED_TRACE(std::string(background ? "background " : "foreground ") + std::to_string(id));
            // A kind must sit at the index equal to its id, because these tests, like the pick
            // lists, use an id directly as a subscript into the table.
            EXPECT_EQ(kind.getId(), id);
            EXPECT_NE(kind.getNameKey(), UNINITIALIZED_STRING);
            EXPECT_EQ(kind.getNameKey().view().front(), '[');
            EXPECT_EQ(kind.getNameKey().view().back(), ']');
            EXPECT_TRUE(kind.getFlags() & TileFlag::REGISTERED);
            // No kind may carry a bit outside TileFlag::ALL, so a new flag has to be added to ALL
            // before a row can use it.
            EXPECT_EQ(kind.getFlags() & ~TileFlag::ALL, 0u);
            // The empty kind of each table is the one entry without a sprite, and its texture must
            // then be null. Code that draws a kind has to allow for that.
            if (id == (background ? bg::EMPTY : fg::EMPTY)) {
                EXPECT_TRUE(kind.getSpritePath().empty());
                EXPECT_EQ(kind.getTexture(), nullptr);
            } else {
                // Searching backwards from position 0 can only match at the very start, so a
                // result of 0 means the path begins with the folder of its own table.
                EXPECT_EQ(kind.getSpritePath().rfind(background ? "background/" : "foreground/", 0), 0u);
                // Compares pointers, not pictures: the kind must hold the same texture that the
                // resource manager returns for the kind's path.
                EXPECT_EQ(kind.getTexture(), ResourceManager::getTexture(ResourceManager::getTextureID(kind.getSpritePath())));
            }
            // Only foreground kinds are door-like; rune traps are always traps.
            if (background) {
                EXPECT_FALSE(kind.getFlags() & TileFlag::DOOR);
            }
            if (kind.getFlags() & TileFlag::RUNE_TRAP) {
                EXPECT_TRUE(kind.getFlags() & TileFlag::TRAP);
            }
        }
    }
}

TEST_F(TileKinds, PickListsHoldTheirFamiliesInIdOrder) {
    // Comparing whole vectors also checks order and duplicates, so an id listed twice or out of
    // sequence fails even if the family is complete.
    EXPECT_EQ(TileKind::trapKinds, range(fg::TRAP_AXE, fg::TRAP_PITFALL));
    EXPECT_EQ(TileKind::runeTrapKinds, range(fg::RUNE_TRAP_CURSE, fg::RUNE_TRAP_ANTIMAGIC));
    EXPECT_EQ(TileKind::bonesKinds, range(fg::BONES_0, fg::BONES_10));
    EXPECT_EQ(TileKind::lavaKinds, range(bg::LAVA_1, bg::LAVA_4));
    // 0x61 is 0x1 for REGISTERED plus 0x20 and 0x40 for the trap and rune trap flags. The
    // comparison is exact, so a rune trap that also blocked movement or sight would fail.
    for (uint8_t id : TileKind::runeTrapKinds) EXPECT_EQ(TileKind::foregroundKinds[id].getFlags(), 0x61u);
}

// Each flag bit names the kinds the game's rules rely on, exactly: a row whose
// flag word gains or loses one bit fails here.
TEST_F(TileKinds, EachFlagMarksExactlyItsKinds) {
    using Spans = std::vector<std::pair<int, int>>;
    // One flag with the ids that must carry it in each table. Both ends of a span are included, so
    // a single id is written twice, as in {7, 7}. An empty list means that no kind of that table
    // may have the flag.
    struct Family {
        uint32_t flag;
        Spans backgrounds, foregrounds;
    };
    // The ids are plain numbers rather than the named constants, so renumbering kinds means
    // updating the spans here. One id may appear under several flags: backgrounds 98 to 101 are
    // listed under LIGHT_SOURCE, LAVA and NO_MONSTER_SPAWN.
    Family const families[] = {
        {TileFlag::BLOCKS_MOVEMENT, {{7, 7}, {39, 42}, {44, 45}, {47, 47}, {50, 50}, {52, 52}, {54, 54}, {59, 62}, {68, 88}, {92, 92}},
         {{1, 1}, {3, 21}, {40, 40}, {43, 45}, {47, 47}, {49, 49}, {53, 53}, {59, 59}, {63, 63}, {65, 65}, {81, 81}, {141, 142}, {144, 149}}},
        {TileFlag::BLOCKS_SIGHT, {{39, 42}, {44, 45}, {47, 47}, {50, 50}, {52, 52}, {54, 54}, {59, 62}, {68, 88}}, {{40, 40}, {49, 49}, {53, 53}, {63, 63}}},
        {TileFlag::WATER, {{5, 6}, {49, 49}, {97, 97}}, {{167, 167}}},
        {TileFlag::PROTECTED, {{92, 92}, {102, 103}}, {{22, 39}, {89, 89}}},
        {TileFlag::TRAP, {}, {{90, 100}}},
        {TileFlag::RUNE_TRAP, {}, {{96, 100}}},
        {TileFlag::BONES, {}, {{116, 126}}},
        {TileFlag::DOOR, {}, {{40, 42}, {47, 50}, {61, 61}}},
        {TileFlag::LIGHT_SOURCE, {{98, 101}}, {{71, 80}, {103, 103}, {110, 110}, {112, 112}}},
        {TileFlag::LAVA, {{98, 101}}, {}},
        {TileFlag::NO_MONSTER_SPAWN, {{90, 90}, {98, 103}}, {{127, 140}, {161, 167}}},
        {TileFlag::LEVEL_LINK, {}, {{22, 38}}},
        {TileFlag::HIDDEN_PIT, {}, {{102, 102}, {104, 104}, {106, 106}, {109, 109}, {111, 111}, {113, 113}, {115, 115}}},
        {TileFlag::MERCHANT, {}, {{127, 140}}},
        {TileFlag::TRAINER, {}, {{161, 165}}},
        {TileFlag::PIT, {}, {{101, 101}, {103, 103}, {105, 105}, {107, 108}, {110, 110}, {112, 112}, {114, 114}}},
        {TileFlag::UNKNOWN_ROOM, {{102, 103}}, {}},
        {TileFlag::SHRINE, {}, {{152, 160}}},
        {TileFlag::BREAKABLE, {}, {{53, 53}, {145, 149}}},
    };
    // True if the id lies in at least one span; with no spans any_of returns false. The id is cast
    // to int so that it is compared with the signed bounds without a signed and unsigned mix.
    auto const inSpans = [](Spans const& spans, size_t id) {
        return std::any_of(spans.begin(), spans.end(), [&](auto const& s) { return int(id) >= s.first && int(id) <= s.second; });
    };
    for (Family const& family : families) {
        for (bool const background : {true, false}) {
            auto const kinds = background ? std::span<TileKind const>(TileKind::backgroundKinds)
                                          : std::span<TileKind const>(TileKind::foregroundKinds);
            for (size_t id = 0; id < kinds.size(); ++id) {
                bool const carries = (kinds[id].getFlags() & family.flag) != 0;
                // Equality works in both directions: it catches a listed kind that lacks the flag
                // and an unlisted kind that has it. The message gives the flag in hex and the id
                // in decimal.
                EXPECT_EQ(carries, inSpans(background ? family.backgrounds : family.foregrounds, id))
                    << std::hex << "flag 0x" << family.flag << std::dec << (background ? " background " : " foreground ") << id;
            }
        }
    }
}

TEST_F(TileKinds, RowsKeepTheirNamesSpritesAndFlags) {
    struct Row {
        bool background;
        uint8_t id;
        char const* key;
        char const* sprite;
        uint32_t flags;
    };
    // The flag words are sums of single bits. The closed door's 0x107 is 0x1 registered, 0x2
    // blocks movement, 0x4 blocks sight and 0x100 door, while the boss door's 0x103 lacks the 0x4
    // and so does not block sight. The palace floor has the wall's name key but only 0x1, so a
    // name key says nothing about how a kind behaves.
    Row const rows[] = {
        {true, bg::FLOOR_DIRT, "[BACKGROUND_FLOOR]", "background/dirtfloor.png", 0x1},
        {true, bg::FLOOR_PALACE, "[BACKGROUND_WALL]", "background/BACKGROUND_FLOOR_PALACE.png", 0x1},
        {true, bg::BRICKWALL, "[BACKGROUND_WALL]", "background/brickwall.png", 0x7},
        {true, bg::DIMENSION_EDGE, "[BACKGROUND_DIMENSION_EDGE]", "background/BACKGROUND_FLOOR_ILLUSIONS.png", 0x13},
        {true, bg::LAVA_4, "[BACKGROUND_LAVA]", "background/lava4.png", 0xe01},
        {true, bg::UNKNOWN_SHRINE, "[BACKGROUND_UNKNOWN_ROOM]", "background/BACKGROUND_UNKNOWN_SHRINE.png", 0x20811},
        {false, fg::CLOSED_DOOR, "[FOREGROUND_CLOSED_DOOR]", "foreground/FOREGROUND_DOOR_CLOSED.png", 0x107},
        {false, fg::BOSS_DOOR, "[FOREGROUND_CLOSED_DOOR]", "foreground/FOREGROUND_BOSS_DOOR_CLOSED.png", 0x103},
        {false, fg::BOULDER, "[FOREGROUND_BOULDER]", "foreground/FOREGROUND_BOULDER.png", 0x80007},
        {false, fg::BONES_10, "[FOREGROUND_BONES]", "foreground/FOREGROUND_BONES10.png", 0x81},
        {false, fg::MERCHANT_GOBLIN, "[FOREGROUND_MERCHANT]", "foreground/FOREGROUND_MERCHANT_GOBLIN.png", 0x4801},
        {false, fg::WATER_LURKER, "[FOREGROUND_WATER_LURKER]", "foreground/water_lurker.png", 0x809},
    };
    for (Row const& row : rows) {
        TileKind const& kind = row.background ? TileKind::backgroundKinds[row.id] : TileKind::foregroundKinds[row.id];
        SCOPED_TRACE(row.key);
        EXPECT_EQ(kind.getNameKey().view(), row.key);
        EXPECT_EQ(kind.getSpritePath(), row.sprite);
        EXPECT_EQ(kind.getFlags(), row.flags);
    }
    // One key, one text.
    EXPECT_EQ(&TileKind::backgroundKinds[bg::ICE_FLOOR].getName(),
              &TileKind::backgroundKinds[bg::LAIR_FLOOR_4].getName());
}

TEST_F(TileKinds, EveryNameKeyHasAnEnglishText) {
    std::ifstream file(std::filesystem::path(VORRAK_SOURCE_DIR) / "data/languages/english/tiles.txt");
    ASSERT_TRUE(file);
    std::set<std::string> keys;
    for (std::string line; std::getline(file, line);) {
        // Blank lines and lines starting with # hold no entry and are skipped; any other line must
        // have the form key, colon, quoted text.
        if (line.empty() || line[0] == '#') continue;
        auto colon = line.find(':');
        // This search is harmless even if no colon was found, because a find that starts at npos
        // returns npos, and the two assertions below then stop the test.
        auto open = line.find('"', colon);
        ASSERT_NE(colon, std::string::npos);
        ASSERT_NE(open, std::string::npos);
        // With an empty text the closing quote directly follows the opening one, so the search
        // returns open + 1 and the strict comparison fails. One character between the quotes is
        // enough to pass.
        ASSERT_GT(line.find('"', open + 1), open + 1) << "empty text: " << line;
        // The stored key keeps its square brackets, which the name keys of the kinds have too, so
        // the lookups below can compare them unchanged.
        keys.insert(line.substr(0, colon));
    }
    for (auto const& kind : TileKind::backgroundKinds) EXPECT_TRUE(keys.count(kind.getNameKey().str())) << kind.getNameKey().str();
    for (auto const& kind : TileKind::foregroundKinds) EXPECT_TRUE(keys.count(kind.getNameKey().str())) << kind.getNameKey().str();
}

// Loading a language looks every tile name up at once, like the spell, trait
// and item names, so a missing one is reported at load time.
TEST_F(TileKinds, LanguageLoadReportsMissingTileNamesAtOnce) {
    auto const source = std::filesystem::path(VORRAK_SOURCE_DIR) / "data" / "languages" / "english";
    // Loads a private copy of the English files, with or without the beach entry, and returns the
    // warnings that name a tile key. Working on a copy keeps the source files untouched.
    auto tileWarnings = [&](bool dropBeach) {
        vorrak::testing::TempDir dir;
        std::filesystem::create_directories(dir.path() / "languages");
        std::filesystem::copy(source, dir.path() / "languages" / "english", std::filesystem::copy_options::recursive);
        if (dropBeach) {
            auto file = dir.path() / "languages" / "english" / "tiles.txt";
            std::string text = vorrak::testing::readFile(file);
            size_t const at = text.find("[BACKGROUND_BEACH]:");
            // Removes the whole line, including its line break. If it were the last line without a
            // break, find would give npos, adding 1 would wrap to 0, and subtracting at would give
            // a huge count, which erase cuts off at the end of the text. If the entry is not there
            // at all, erase throws, so the test cannot go on with an unchanged file.
            text.erase(at, text.find('\n', at) + 1 - at);
            vorrak::testing::writeFile(file, text);
        }
        // The working directory belongs to the whole process. It is switched so that the load
        // finds the copied languages folder, and it has to be switched back before dir goes out of
        // scope and for the sake of later tests.
        auto previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path());
        // The capture must exist before the load starts, or the warnings would be missed.
        vorrak::testing::LogCapture log;
        ResourceManager::loadLanguage("english");
        std::filesystem::current_path(previous);
        std::vector<std::string> found;
        // Only warnings that mention a tile key are kept, so missing spell, trait or item texts
        // cannot affect the result.
        for (auto const& line : log.texts(LogLevel::WARNING)) {
            if (line.find("[BACKGROUND_") != std::string::npos || line.find("[FOREGROUND_") != std::string::npos)
                found.push_back(line);
        }
        return found;
    };
    // Exactly one warning is expected for the dropped key. The complete files are loaded second,
    // which also shows that the missing entry of the first load leaves no trace in the next one.
    EXPECT_EQ(tileWarnings(true), std::vector<std::string>{"String not loaded: [BACKGROUND_BEACH]"});
    EXPECT_EQ(tileWarnings(false), std::vector<std::string>{});
    ResourceManager::cleanUpTexts();  // later tests of the process start without texts
}

TEST_F(TileKinds, InitializingLogsAndRebuildsTheSameLists) {
    vorrak::testing::LogCapture log;
    // This is at least the second initialization in the process, since the fixture has already
    // done one. A version that appended without clearing would list each trap twice here.
    TileKind::initializeTiles();
    EXPECT_TRUE(log.contains(LogLevel::INFO, "Initializing tiles..."));
    EXPECT_EQ(TileKind::trapKinds, range(fg::TRAP_AXE, fg::TRAP_PITFALL)) << "rebuilt, not added to";
}

TEST_F(TileKinds, PickersStayInsideTheirFamilies) {
    // A fixed seed makes the draws repeatable, so the test does not pass on one run and fail on
    // the next.
    globalRandom.seed(77);
    std::set<uint8_t> traps, runes, bones, lava, flames;
    // The sets must end up equal to the full families, so the draws have to reach every id as well
    // as stay inside. 400 draws leave ample room for that, even for the eleven bones kinds.
    for (int i = 0; i < 400; ++i) {
        traps.insert(TileKind::randomTrap());
        runes.insert(TileKind::randomRuneTrap());
        bones.insert(TileKind::randomBones());
        lava.insert(TileKind::randomLava());
        flames.insert(TileKind::randomFlames());
    }
    auto asSet = [](std::vector<uint8_t> const& ids) { return std::set<uint8_t>(ids.begin(), ids.end()); };
    EXPECT_EQ(traps, asSet(range(fg::TRAP_AXE, fg::TRAP_PITFALL)));
    EXPECT_EQ(runes, asSet(range(fg::RUNE_TRAP_CURSE, fg::RUNE_TRAP_ANTIMAGIC)));
    EXPECT_EQ(bones, asSet(range(fg::BONES_0, fg::BONES_10)));
    EXPECT_EQ(lava, asSet(range(bg::LAVA_1, bg::LAVA_4)));
    EXPECT_EQ(flames, asSet(range(fg::FLAMES_SMALL, fg::FLAMES_LARGE)));
}

TEST_F(TileKinds, CombinedFlagsFollowTheKindsAndTheConcealedBit) {
    // The third argument of Tile is the state byte whose lowest bit conceals a door. The water
    // field holds the expected answer to a question about water or lava, not water alone.
    struct Case {
        char const* name;
        Tile tile;
        bool blocking, blocksSight, door, water;
        uint32_t flags;
    };
    // Concealment adds the two blocking bits to a secret door: 0x101 becomes 0x101 + 0x2 + 0x4 =
    // 0x107. The illusionary wall with state 3 gets them too, as the lowest bit of 3 is set. The
    // closed door has 0x107 from its own kind, even with state 0, and the chest shows that the bit
    // does nothing on a kind that is not a door.
    Case const cases[] = {
        {"default floor", Tile(), false, false, false, false, 0x1},
        {"secret door found", Tile(bg::FLOOR_DIRT, fg::SECRET_DOOR, 0), false, false, true, false, 0x101},
        {"secret door concealed", Tile(bg::FLOOR_DIRT, fg::SECRET_DOOR, 1), true, true, true, false, 0x107},
        {"illusory wall concealed", Tile(bg::FLOOR_DIRT, fg::ILLUSIONARY_WALL, 3), true, true, true, false, 0x107},
        {"closed door open state", Tile(bg::FLOOR_DIRT, fg::CLOSED_DOOR, 0), true, true, true, false, 0x107},
        {"wall background", Tile(bg::BRICKWALL, fg::EMPTY), true, true, false, false, 0x7},
        {"palace floor named wall", Tile(bg::FLOOR_PALACE, fg::EMPTY), false, false, false, false, 0x1},
        {"dimension edge", Tile(bg::DIMENSION_EDGE, fg::EMPTY), true, false, false, false, 0x13},
        {"water lurker", Tile(bg::FLOOR_DIRT, fg::WATER_LURKER), false, false, false, true, 0x809},
        {"concealed bit on a non-door", Tile(bg::FLOOR_DIRT, fg::CHEST, 1), false, false, false, false, 0x1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.tile.getFlags(), c.flags);
        EXPECT_EQ(c.tile.isBlocking(), c.blocking);
        EXPECT_EQ(c.tile.isWalkable(), !c.blocking);
        EXPECT_EQ(c.tile.blocksSight(), c.blocksSight);
        EXPECT_EQ(c.tile.isDoor(), c.door);
        // Asking for two flags at once means either of them: the water lurker has the water bit
        // but not the lava bit and must still answer true.
        EXPECT_EQ(c.tile.hasFlag(TileFlag::WATER | TileFlag::LAVA), c.water);
    }
    // A tile byte outside its table never reads past it.
    EXPECT_EQ(Tile(200, 250).getFlags(), 0u);
}

TEST_F(TileKinds, LightDependsOnTheForegroundAlone) {
    using vorrak::graphics::Colour;
    namespace fg = vorrak::level::tiles::fg;
    struct Case {
        uint8_t background, foreground;
        bool emits;
        TileLight light;
    };
    // Emitting light and having a light source are separate answers. Small flames and the lava
    // background both emit, yet their source is {0, Colour()}, so callers cannot take a true
    // emitsLight() as a promise of a non-zero light.
    Case const cases[] = {
        {bg::FLOOR_DIRT, fg::BRAZIER, true, {5, Colour(255, 80, 40)}},
        {bg::FLOOR_DIRT, fg::CAMPFIRE, true, {6, Colour(255, 80, 40)}},
        {bg::FLOOR_DIRT, fg::WISP_LIGHT_BLUE, true, {8, Colour(50, 50, 255)}},
        {bg::FLOOR_DIRT, fg::WISP_LIGHT_YELLOW, true, {8, Colour(255, 255, 0)}},
        {bg::FLOOR_DIRT, fg::PIT_LAVA, true, {1, Colour(255, 80, 40)}},
        {bg::FLOOR_DIRT, fg::PIT_ARCANE_POOL, true, {1, Colour(255, 0, 255)}},
        {bg::FLOOR_DIRT, fg::FLAMES_SMALL, true, {0, Colour()}},
        {bg::LAVA_1, fg::EMPTY, true, {0, Colour()}},
        {bg::FLOOR_DIRT, fg::EMPTY, false, {0, Colour()}},
        // Every wisp has its own colour; a fire pit lights like the lava pit.
        {bg::FLOOR_DIRT, fg::WISP_LIGHT_GREEN, true, {8, Colour(50, 255, 50)}},
        {bg::FLOOR_DIRT, fg::WISP_LIGHT_PURPLE, true, {8, Colour(255, 0, 255)}},
        {bg::FLOOR_DIRT, fg::WISP_LIGHT_RED, true, {8, Colour(255, 50, 50)}},
        {bg::FLOOR_DIRT, fg::PIT_FLAMES, true, {1, Colour(255, 80, 40)}},
    };
    for (Case const& c : cases) {
        Tile tile(c.background, c.foreground);
        // The cast matters for the message: a uint8_t would be printed as a character instead of a
        // number.
        SCOPED_TRACE(int(c.foreground));
        EXPECT_EQ(tile.emitsLight(), c.emits);
        EXPECT_EQ(tile.getLightSource(), c.light);
    }
}

TEST_F(TileKinds, RevealTrapMarksFoundAndIdentifiesWithTheRightLore) {
    PerkHolder runeReader({PerkID::RUNEOLOGY});
    PerkHolder mechanic({PerkID::MECHANICAL_TRAPS});
    PerkHolder nobody({});
    struct Case {
        char const* name;
        Tile tile;
        PerkHolder* finder;
        Tile expected;
    };
    // The last two arguments of Tile are the found state and the identified value. Finding a trap
    // sets the first to 1 whoever finds it, and the second to 1 only if the finder's perk fits the
    // trap: rune lore for rune traps, mechanical lore for the axe trap. An existing value of 7
    // survives a finder without lore, and a chest keeps its state of 5.
    Case const cases[] = {
        {"rune trap, rune lore", Tile(bg::FLOOR_DIRT, fg::RUNE_TRAP_FLAMES), &runeReader,
         Tile(bg::FLOOR_DIRT, fg::RUNE_TRAP_FLAMES, 1, 1)},
        {"rune trap, mechanic", Tile(bg::FLOOR_DIRT, fg::RUNE_TRAP_FLAMES), &mechanic,
         Tile(bg::FLOOR_DIRT, fg::RUNE_TRAP_FLAMES, 1, 0)},
        {"axe trap, mechanic", Tile(bg::FLOOR_DIRT, fg::TRAP_AXE), &mechanic, Tile(bg::FLOOR_DIRT, fg::TRAP_AXE, 1, 1)},
        {"axe trap, no lore", Tile(bg::FLOOR_DIRT, fg::TRAP_AXE), &nobody, Tile(bg::FLOOR_DIRT, fg::TRAP_AXE, 1, 0)},
        {"identified rune trap", Tile(bg::FLOOR_DIRT, fg::RUNE_TRAP_CURSE, 0, 7), &nobody,
         Tile(bg::FLOOR_DIRT, fg::RUNE_TRAP_CURSE, 1, 7)},
        {"no trap", Tile(bg::FLOOR_DIRT, fg::CHEST, 5, 0), &runeReader, Tile(bg::FLOOR_DIRT, fg::CHEST, 5, 0)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // revealTrap changes the tile it is called on, so it works on a copy of the constant case.
        Tile tile = c.tile;
        tile.revealTrap(*c.finder);
        EXPECT_EQ(tile, c.expected);
    }
}

// The checks the compiler runs on the two tables, run here on rows of each
// fault: a check that let its fault through would pass the real tables
// unseen.
TEST(TileKindTableChecks, EachCheckRefusesItsKindOfBadRow) {
    using vorrak::tiles::TileKindRow;
    constexpr uint32_t known = TileFlag::REGISTERED;
    // The sound table that the others are built from: ids match positions, and only the empty
    // first row has no sprite. Each table below changes one field of one row, so a refusal can be
    // traced to that fault alone.
    TileKindRow const good[] = {{0, "EMPTY", known, nullptr}, {1, "FLOOR", known, "floor.png"}};
    TileKindRow const outOfOrder[] = {{0, "EMPTY", known, nullptr}, {2, "FLOOR", known, "floor.png"}};
    // Adding 1 to ALL gives a value with a bit that ALL does not contain, so this row stays a bad
    // one when new flags are added.
    TileKindRow const unknownFlag[] = {{0, "EMPTY", known, nullptr}, {1, "FLOOR", known | (TileFlag::ALL + 1), "floor.png"}};
    TileKindRow const unregistered[] = {{0, "EMPTY", known, nullptr}, {1, "FLOOR", 0, "floor.png"}};
    TileKindRow const nameless[] = {{0, "EMPTY", known, nullptr}, {1, nullptr, known, "floor.png"}};
    TileKindRow const spriteless[] = {{0, "EMPTY", known, nullptr}, {1, "FLOOR", known, nullptr}};
    TileKindRow const emptyWithSprite[] = {{0, "EMPTY", known, "empty.png"}, {1, "FLOOR", known, "floor.png"}};
    // A well-formed row apart from its door flag. Doors are legal among foreground kinds, so this
    // check is one for the background table.
    TileKindRow const door[] = {{0, "EMPTY", known, nullptr}, {1, "DOOR", known | TileFlag::DOOR, "door.png"}};
    using namespace vorrak::tiles;
    // The sound table has to pass all four checks first; otherwise a check that refused everything
    // would satisfy the expectations below.
    EXPECT_TRUE(rowsInIdOrder(good) && flagsWithinKnownBits(good) && everyRowRegistered(good) && noDoorsAmong(good));
    EXPECT_FALSE(rowsInIdOrder(outOfOrder));
    EXPECT_FALSE(flagsWithinKnownBits(unknownFlag));
    // everyRowRegistered covers four faults: a missing REGISTERED bit, a null name, a null sprite
    // on an ordinary row, and a sprite on the empty row.
    EXPECT_FALSE(everyRowRegistered(unregistered));
    EXPECT_FALSE(everyRowRegistered(nameless));
    EXPECT_FALSE(everyRowRegistered(spriteless));
    EXPECT_FALSE(everyRowRegistered(emptyWithSprite));
    EXPECT_FALSE(noDoorsAmong(door));
}
