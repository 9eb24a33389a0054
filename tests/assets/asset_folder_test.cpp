// The runtime folder next to the executable: every picture, sound and track the
// game names must be there and be usable. Missing files would only show up in
// play as a log line and an invisible monster or a silent spell.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <png.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "ability/spell_id.h"
#include "ability/spell_school.h"
#include "creatures/monster_id.h"
#include "creatures/perk_id.h"
#include "creatures/summon_rows.h"
#include "creatures/trait_id.h"
#include "engine/resource_manager.h"
#include "items/item_definition.h"
#include "world/rooms.h"
#include "world/tile_kind_table.h"

namespace fs = std::filesystem;

namespace {

fs::path const gameDir = VORRAK_GAME_DIR;
fs::path const sourceDir = VORRAK_SOURCE_DIR;

struct TableRow {
    std::string path;
    int width = 0;
    int height = 0;
    std::string source;
};

std::vector<TableRow> readSpriteTable() {
    std::vector<TableRow> rows;
    std::ifstream in(sourceDir / "assets" / "sprites.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        TableRow row;
        std::string w, h;
        std::getline(fields, row.path, '\t');
        std::getline(fields, w, '\t');
        std::getline(fields, h, '\t');
        std::getline(fields, row.source);
        row.width = std::atoi(w.c_str());
        row.height = std::atoi(h.c_str());
        rows.push_back(row);
    }
    return rows;
}

// The first column of a tab-separated table (the file names of sounds and music).
std::vector<std::string> readNames(fs::path const& table) {
    std::vector<std::string> names;
    std::ifstream in(table);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') names.push_back(line.substr(0, line.find('\t')));
    return names;
}

struct Decoded {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

Decoded decodePng(fs::path const& path) {
    Decoded d;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return d;
    image.format = PNG_FORMAT_RGBA;
    d.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, d.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return d;
    }
    d.ok = true;
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    return d;
}

// Builds without the asset folder (the ThreadSanitizer and benchmark presets turn
// it off) have nothing to check; every build that makes it lays it out first.
bool assetFolderBuilt() { return fs::is_directory(gameDir / "graphics") || fs::is_directory(gameDir / "sounds"); }

#define SKIP_WITHOUT_ASSET_FOLDER() \
    if (!assetFolderBuilt()) GTEST_SKIP() << "no asset folder in " << gameDir << " (asset build turned off)"

// The sound effects by number, as the game's sound table names them.
// The game's own sound table is the list of files the folder must hold.
std::vector<std::string> soundNames() {
    std::vector<std::string> names;
    for (SoundID id = 0; id < SOUND_COUNT; ++id) names.emplace_back(getSoundFileName(id));
    return names;
}

// The title track, the tracks of the dungeon kinds and the death and victory screens.
constexpr std::array<char const*, 18> musicNames = {
    "archonsoflight.ogg", "ancientstories.ogg", "ballada.ogg", "caravan.ogg", "cavesofsorrow.ogg", "creature.ogg",
    "death.ogg", "dungeontheme.ogg", "fallofarcana.ogg", "firescape.ogg", "forestofmin.ogg", "greatness.ogg",
    "illusion.ogg", "lastsun.ogg", "mysteryforest.ogg", "toweroflords.ogg", "whispersfrombeyond.ogg", "windofstories.ogg",
};

// Opens the mixer on the dummy driver (the test environment sets it) once.
class AudioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Headless when run by hand too; CTest already sets it.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_OGG);
        ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
};

}  // namespace

TEST(AssetFolder, EverySpriteOfTheTableIsThereDecodesAndIsDrawable) {
    SKIP_WITHOUT_ASSET_FOLDER();
    auto const rows = readSpriteTable();
    ASSERT_GT(rows.size(), 1700u);
    int failures = 0;
    for (TableRow const& row : rows) {
        fs::path const file = gameDir / "graphics" / row.path;
        Decoded const d = decodePng(file);
        if (!d.ok) {
            ADD_FAILURE() << "missing or undecodable: " << file;
            if (++failures > 20) return;
            continue;
        }
        EXPECT_EQ(d.width, row.width) << row.path;
        EXPECT_EQ(d.height, row.height) << row.path;
        std::size_t visible = 0, opaqueBlack = 0;
        std::set<std::uint32_t> pixels;
        for (std::size_t i = 0; i < d.rgba.size(); i += 4) {
            unsigned char const r = d.rgba[i], g = d.rgba[i + 1], b = d.rgba[i + 2], a = d.rgba[i + 3];
            if (a > 32) ++visible;
            if (pixels.size() < 2) pixels.insert((static_cast<std::uint32_t>(r) << 24) | (g << 16) | (b << 8) | a);
            if (a == 255 && r == 0 && g == 0 && b == 0) ++opaqueBlack;
        }
        // The game keys opaque pure black as transparent, so it must never occur.
        EXPECT_EQ(opaqueBlack, 0u) << row.path;
        // A blank or one-colour square is a placeholder nobody can read.
        EXPECT_GE(visible, static_cast<std::size_t>(d.width * d.height / 20)) << row.path << " is nearly empty";
        EXPECT_GE(pixels.size(), 2u) << row.path << " is a flat square";
    }
}

TEST(AssetFolder, PicturesDrawnAsSilhouettesAreShapesOnClearGround) {
    // The perk widgets draw a perk's picture (and the choose button the lore icon)
    // in black on a coloured face: an opaque square would show as a black block.
    SKIP_WITHOUT_ASSET_FOLDER();
    std::vector<std::string> paths{"icons/ATTRIBUTE_LORE_GAIN.png"};
    for (TableRow const& row : readSpriteTable())
        if (row.path.rfind("perks/", 0) == 0) paths.push_back(row.path);
    ASSERT_GE(paths.size(), 32u);
    for (std::string const& path : paths) {
        Decoded const d = decodePng(gameDir / "graphics" / path);
        ASSERT_TRUE(d.ok) << path;
        std::size_t clear = 0, clearEdge = 0, edge = 0;
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) {
                bool const transparent = d.rgba[(static_cast<std::size_t>(y) * d.width + x) * 4 + 3] < 32;
                clear += transparent;
                if (x == 0 || y == 0 || x == d.width - 1 || y == d.height - 1) {
                    ++edge;
                    clearEdge += transparent;
                }
            }
        EXPECT_GE(clear, static_cast<std::size_t>(d.width * d.height / 10)) << path << " has no ground to show the face";
        EXPECT_GE(clearEdge * 4, edge) << path << " is framed";
    }
}

TEST(AssetFolder, TableCoversEveryFamilyTheGameNames) {
    auto const rows = readSpriteTable();
    std::map<std::string, int> perFolder;
    std::set<std::string> paths;
    for (TableRow const& row : rows) {
        EXPECT_TRUE(paths.insert(row.path).second) << "listed twice: " << row.path;
        fs::path const p(row.path);
        perFolder[p.has_parent_path() ? p.begin()->string() : ""]++;
        // Walking sheets: a row of eight square frames.
        if (row.path.rfind("characters-male/", 0) == 0 || row.path.rfind("creatures/", 0) == 0) {
            EXPECT_EQ(row.width, 8 * row.height) << row.path;
        }
        EXPECT_FALSE(row.source.empty()) << row.path;
    }
    // Every monster row has its picture, named after the row.
    for (uint16_t id = 0; id < vorrak::Creatures::MonsterID::COUNT; ++id) {
        std::string const path = "monsters/MONSTER_" + std::string(vorrak::Creatures::monsterIDNames[id]) + ".png";
        EXPECT_TRUE(paths.count(path)) << "no picture for the monster row " << path;
    }
    // Counts of the game's tables: spells with their school icons, traits (all
    // but the players' end marker), perks, the tile kinds' pictures (rows may
    // share one), summons, heroes, rooms, and the item kinds with 25 mushroom
    // and 46 potion looks.
    struct Family {
        char const* folder;
        int atLeast;
    };
    auto const tilePictures = [](std::span<vorrak::tiles::TileKindRow const> table) {
        std::set<std::string> pictures;
        for (auto const& row : table)
            if (row.sprite) pictures.insert(row.sprite);
        return int(pictures.size());
    };
    for (Family const f : {Family{"spells", vorrak::ability::SpellID::COUNT + vorrak::ability::SpellSchool::COUNT},
                            Family{"traits", TraitID::COUNT - 1}, Family{"perks", PerkID::COUNT},
                            Family{"background", tilePictures(vorrak::tiles::backgroundTable())},
                            Family{"foreground", tilePictures(vorrak::tiles::foregroundTable())},
                            Family{"creatures", vorrak::Creatures::SummonType::COUNT}, Family{"characters-male", 26},
                            Family{"rooms", vorrak::level::Rooms::RoomType::COUNT}, Family{"slots", 12},
                            Family{"items", NUMBER_OF_ITEM_KINDS + 25 + 46}})
        EXPECT_GE(perFolder[f.folder], f.atLeast) << f.folder;
    // Spellings the game uses as they are, misspellings included.
    for (char const* path : {"icon.png", "cursor.png", "button.png", "gui/status_invalid.png", "gui/hot-seat4.png",
                             "items/mushrooms/mushroom_green_cluser.png", "items/potions/potion0.png", "items/LIGHT_LAMP.png",
                             "spells/SPELL_SCHOOL_DRUID_MAGIC.png", "spells/SPELL_SCHOOL_BASIC_MAGIC/SPELL_HEAL_WOUNDS.png",
                             "characters-male/female3.png", "characters-male/male12.png", "icons/ATTRIBUTE_LORE_GAIN.png",
                             "background/lava1.png", "foreground/FOREGROUND_WATERDROPS.png", "particles/star.png",
                             "languages/english/flag.png", "monsters/MONSTER_WILL_O_THE_WHISP.png"})
        EXPECT_TRUE(paths.count(path)) << path;
}

TEST(AssetFolder, LanguagesFolderIsLaidOut) {
    SKIP_WITHOUT_ASSET_FOLDER();
    EXPECT_TRUE(fs::is_directory(gameDir / "languages" / "english"));
    // Everything under data/languages arrives unchanged.
    fs::path const source = sourceDir / "data" / "languages";
    if (!fs::exists(source)) return;
    for (auto const& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file()) continue;
        fs::path const copy = gameDir / "languages" / fs::relative(entry.path(), source);
        ASSERT_TRUE(fs::exists(copy)) << copy;
        EXPECT_EQ(fs::file_size(copy), entry.file_size()) << copy;
    }
}

TEST_F(AudioTest, EverySoundEffectIsThereAndDecodes) {
    SKIP_WITHOUT_ASSET_FOLDER();
    auto const listed = readNames(sourceDir / "assets" / "sounds.tsv");
    auto const names = soundNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "an effect named twice";
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), std::set<std::string>(names.begin(), names.end()));
    for (std::string const& name : names) {
        fs::path const file = gameDir / "sounds" / name;
        Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
        if (!chunk) {
            ADD_FAILURE() << file << ": " << Mix_GetError();
            continue;
        }
        // Short and audible: between 20 ms and 3 s of 44.1 kHz 16-bit stereo.
        std::uint32_t const frames = chunk->alen / 4;
        EXPECT_GE(frames, 44100u / 50) << name;
        EXPECT_LE(frames, 44100u * 3) << name;
        int peak = 0;
        auto const* samples = reinterpret_cast<std::int16_t const*>(chunk->abuf);
        for (std::uint32_t i = 0; i < chunk->alen / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        EXPECT_GT(peak, 1000) << name << " is silent";
        Mix_FreeChunk(chunk);
    }
}

TEST_F(AudioTest, EveryMusicTrackIsThereLoopsForAMinuteAndDiffers) {
    SKIP_WITHOUT_ASSET_FOLDER();
    auto const listed = readNames(sourceDir / "assets" / "music.tsv");
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), std::set<std::string>(musicNames.begin(), musicNames.end()));
    std::set<std::uintmax_t> sizes;
    for (char const* name : musicNames) {
        fs::path const file = gameDir / "music" / name;
        Mix_Music* music = Mix_LoadMUS(file.c_str());
        if (!music) {
            ADD_FAILURE() << file << ": " << Mix_GetError();
            continue;
        }
        EXPECT_GE(Mix_MusicDuration(music), 60.0) << name;
        Mix_FreeMusic(music);
        sizes.insert(fs::file_size(file));
    }
    // Each dungeon kind has its own piece, not one file copied around.
    EXPECT_EQ(sizes.size(), musicNames.size());
}

TEST_F(AudioTest, TitleTrackPlaysLoopedWithAFadeIn) {
    SKIP_WITHOUT_ASSET_FOLDER();
    // As the game starts it: looping, faded in over three seconds.
    Mix_Music* title = Mix_LoadMUS((gameDir / "music" / "archonsoflight.ogg").c_str());
    ASSERT_NE(title, nullptr) << Mix_GetError();
    EXPECT_EQ(Mix_FadeInMusic(title, -1, 3000), 0) << Mix_GetError();
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    Mix_HaltMusic();
    Mix_FreeMusic(title);
}
