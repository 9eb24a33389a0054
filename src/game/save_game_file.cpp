// The game file "vorrak.sav" and the thumbnail "screen.png" of a save folder.
//
// File: the header record, then the seed (8 bytes), floor and wall kinds, the
// special dungeon kinds still to come (16-bit count, one byte each, the next
// one last), the next special depth, the last staff-piece and merchant-room
// depths, the merchants (32-bit count), the levels (16-bit count), the turn
// list (8-bit count; a kind byte 2 or 3 before each character, the current
// one first), the temporal rift (16-bit count), the spellsong (SpellID, 0 =
// none), the extinct monster ids (16-bit count, 16 bits each) and the
// triggered hints (16-bit count, one byte each, ascending so that one state
// always gives the same bytes). The message log, particles and light map are
// not saved.
#include <algorithm>
#include <cstring>
#include <system_error>
#include <vector>

#include <SDL_error.h>

#include "ability/spell_profile.h"
#include "ability/spell_school.h"
#include "creatures/monster.h"
#include "creatures/monster_id.h"
#include "creatures/player.h"
#include "creatures/summoned_creature.h"
#include "engine/frame_lock.h"
#include "engine/game_engine.h"
#include "engine/log.h"
#include "engine/resource_manager.h"
#include "game/game_object.h"
#include "game/hint_id.h"
#include "game/save_game.h"
#include "game/record_writer.h"
#include "game/save_game_header.h"
#include "game/serialization.h"
#include "graphics/renderer.h"
#include "platform/atomic_file.h"
#include "gui/hint_box.h"
#include "world/level.h"
#include "world/tile_kind.h"

using vorrak::Creatures::Monster;
using vorrak::Creatures::PlayableCharacter;
using vorrak::Creatures::Player;
using vorrak::Creatures::SummonedCreature;
using vorrak::serialization::FileOutputStream;
using SpellID = vorrak::ability::SpellID;

namespace {

constexpr char const* GAME_FILE = "vorrak.sav";
constexpr char const* THUMBNAIL_FILE = "screen.png";
constexpr char const* SETUP_FILE = "setup.ini";
// The run record a character adds to the header: its own as a hero, its
// owner's as a hero's form; none for an ally.
vorrak::QuestLog const* runRecordOf(PlayableCharacter const& character) {
    if (auto const* player = dynamic_cast<Player const*>(&character)) return &player->getQuestLog();
    if (auto const owner = character.getOwner())
        if (auto const* player = dynamic_cast<Player const*>(owner.get())) return &player->getQuestLog();
    return nullptr;
}

// Ends the read when a count promises more records than the bytes left can
// hold (each record takes at least `minimumBytes`).
void checkCount(FileInputStream& stream, uint64_t count, uint64_t minimumBytes, char const* what) {
    auto const left = stream.bytesLeft();
    if (left && count * minimumBytes > *left) stream.corrupt(std::string(what) + " count past the end of the file");
}

}  // namespace

SDL_Rect SaveGame::thumbnailPartyColumn(int width, int height) { return {0, 0, width / 4, height}; }

Position2D<float> SaveGame::thumbnailCamera(Position2D<float> const& drawPosition, int columnWidth, int tileWidth) {
    // Half the column to the left: the hero's cell stands in the middle of the
    // part of the picture beside the column instead of the middle of the whole.
    return {drawPosition.x - float(columnWidth / 2) / float(std::max(1, tileWidth)), drawPosition.y};
}

void SaveGame::drawThumbnail(Renderer& renderer, vorrak::UUID const& uuid) {
    SaveGame* game = SaveGame::getCurrent();
    if (!game || !(game->getUUID() == uuid)) return;
    auto const current = game->getCurrentPlayer();
    if (!current) return;
    SDL_Rect const column = thumbnailPartyColumn(renderer.getWidth(), renderer.getHeight());
    if (Level* level = current->getCurrentLevel())
        level->draw(renderer, thumbnailCamera(current->getDrawPosition(), column.w, renderer.getTileWidth()), *current);
    auto const characters = game->getPlayableCharacters();
    // The panel goes into the picture the level's tile batch left; SDL draws
    // only the party's rows over it (their pictures as SDL blends them), and
    // only that band of the picture moves to SDL and back (a row's two lines
    // take far less than two rows). The panel stands on black: the level's
    // picture is the part of the thumbnail beside it, which the load list shows
    // whole, not a third of it dimmed beneath the column on a small screen.
    renderer.beginTiles();
    renderer.fillRectF(0.0f, 0.0f, float(column.w), float(column.h), vorrak::graphics::Colour{0, 0, 0}, 255);
    renderer.fillRectF(0.0f, 0.0f, float(column.w), float(column.h), vorrak::graphics::Colour{64, 64, 64}, 200);
    renderer.endTiles();
    SDL_Rect const rows{0, 0, renderer.getWidth(), std::min(renderer.getHeight(), 72 * (int(characters.size()) + 1))};
    renderer.confineDiskDrawing(&rows);
    std::string const levelLabel = ResourceManager::getString(StringID("[EXPERIENCE_LEVEL]"));
    int y = 0;
    for (auto const& character : characters) {
        character->drawSprite(renderer, 0, y, 64, 64, vorrak::graphics::Colour{255, 255, 255}, 255);
        int const height = renderer.drawText(character->getName(), 72, y, 4, vorrak::graphics::Colour{255, 255, 255}, 255);
        renderer.drawText(fmt::format("{}: {}", levelLabel, int(character->getLevel())), 72, y + height, 3,
                          vorrak::graphics::Colour{150, 150, 150}, 255);
        y += 72;
    }
}

void SaveGame::writeTo(FileOutputStream& stream) const {
    // The tiles make most of the file: room for them and a margin for the rest
    // up front (or for a record as large as the last one, with its monsters and
    // items), so the record is not copied while it grows.
    size_t expected = 65'536;
    for (auto const& level : levels) expected += 6 * size_t(level->getSize()) * size_t(level->getSize()) + 16'384;
    size_t const start = stream.size();
    writeBody(stream, std::max(expected, lastRecordBytes.load(std::memory_order_relaxed) + 65'536), [&] {
        stream.writeU16(uint16_t(levels.size()));
        for (auto const& level : levels) stream.writeSerializable(*level);
    });
    lastRecordBytes.store(stream.size() - start, std::memory_order_relaxed);
}

void SaveGame::writeKeptLevels(FileOutputStream& stream) {
    // What the party does on a level changes records the level cannot watch
    // (a monster's hit points and effects, an item's count): the levels it
    // stood on at the last save are written anew. A level a character entered
    // since (placing a character marks the level) was marked then.
    for (uint16_t id : levelsOccupiedAtSave)
        if (Level* level = getLevel(id)) level->noteChange();
    levelsOccupiedAtSave.clear();
    for (auto const& character : getPlayableCharacters()) levelsOccupiedAtSave.push_back(character->getLevelId());

    stream.writeU16(uint16_t(levels.size()));
    for (auto const& level : levels) {
        if (auto const& record = level->keptRecord()) {
            stream.writeKept(record);
        } else {
            stream.writeSerializable(*level);  // too large to keep: the record overflows as it would anyway
        }
    }
}

bool SaveGame::keepsLevelRecord(uint16_t id) const {
    Level const* level = getLevel(id);
    if (!level || !level->keepsRecord()) return false;
    return std::find(levelsOccupiedAtSave.begin(), levelsOccupiedAtSave.end(), id) == levelsOccupiedAtSave.end();
}

template <typename WriteLevels>
void SaveGame::writeBody(FileOutputStream& stream, size_t reserveBytes, WriteLevels writeLevels) const {
    auto const characters = getPlayableCharacters();
    std::vector<vorrak::QuestLog const*> records;
    for (auto const& character : characters)
        if (auto const* record = runRecordOf(*character)) records.push_back(record);
    stream.reserve(stream.size() + reserveBytes);

    std::filesystem::path const folder = getSaveFolder();
    stream.writeSerializable(vorrak::savegame::SaveGameHeader(folder, uuid, records));

    uint8_t seedBytes[8];
    for (int i = 0; i < 8; ++i) seedBytes[i] = uint8_t(seed >> (8 * i));
    stream.writeBytes(seedBytes, 8);
    stream.writeU8(floorKind);
    stream.writeU8(wallKind);
    stream.writeU16(uint16_t(specialDungeonKinds.size()));
    for (uint8_t kind : specialDungeonKinds) stream.writeU8(kind);
    stream.writeU8(nextSpecialDungeonDepth);
    stream.writeU8(lastStaffPieceDepth);
    stream.writeU8(lastMerchantRoomDepth);

    stream.writeU32(uint32_t(merchants.size()));
    for (auto const& merchant : merchants) stream.writeSerializable(merchant);
    writeLevels();

    stream.writeU8(uint8_t(characters.size()));
    for (auto const& character : characters) {
        stream.writeU8(character->getType());
        stream.writeSerializable(*character);
    }
    stream.writeU16(uint16_t(temporalRiftMonsters.size()));
    for (auto const& monster : temporalRiftMonsters) stream.writeSerializable(*monster);

    stream.writeU16(activeSpellsong ? uint16_t(*activeSpellsong) : uint16_t(0));
    stream.writeU16(uint16_t(extinctMonsters.size()));
    for (uint16_t id : extinctMonsters) stream.writeU16(id);
    std::vector<uint8_t> hints(triggeredHints.begin(), triggeredHints.end());
    std::sort(hints.begin(), hints.end());
    stream.writeU16(uint16_t(hints.size()));
    for (uint8_t hint : hints) stream.writeU8(hint);
}

void SaveGame::toFile() {
    if (partyGone) return;
    // Counts the format stores in fewer bits than the lists may hold: a file
    // that would read back differently is not written.
    auto const characterCount = getPlayableCharacters().size();
    if (characterCount > 255 || levels.size() > 65535 || temporalRiftMonsters.size() > 65535 ||
        extinctMonsters.size() > 65535) {
        writeLogf(LogLevel::WARNING, "Unable to save the game: {} characters, {} levels, {} rift monsters", characterCount,
                  levels.size(), temporalRiftMonsters.size());
        return;
    }

    // The folder is made by the first save only, and with the frame lock let go:
    // the save runs after every turn and drawing must never wait on the disk.
    if (saveFolderMade.empty()) {
        std::error_code error;
        std::filesystem::path made;
        vorrak::waitUnlocked([&] {
            std::filesystem::path const here = std::filesystem::current_path(error);
            made = (error ? std::filesystem::path(".") : here) / getSaveFolder();
            std::filesystem::create_directories(made, error);
        });
        if (error) {
            writeLogf(LogLevel::WARNING, "Unable to create save folder {}: {}", logExcerpt(made.string(), logPathLimit),
                      error.message());
            return;
        }
        saveFolderMade = made;
    }
    std::filesystem::path const& folder = saveFolderMade;

    if (Renderer* renderer = gameEngine ? gameEngine->getRenderer() : nullptr; renderer && renderer->isUsable()) {
        if (renderer->isRenderToTextureSupported()) {
            renderer->queueRenderToDisk(folder / THUMBNAIL_FILE,
                                        [id = uuid](Renderer& target) { SaveGame::drawThumbnail(target, id); });
        } else {
            renderer->takeScreenshot(folder / THUMBNAIL_FILE);
        }
    }

    {
        // Only what changed is made anew: a level untouched since the last save
        // goes to the writer as the bytes kept from then, by reference.
        auto stream = FileOutputStream::create(folder / GAME_FILE);
        stream->keepPieces();
        writeBody(*stream, lastOwnBytes + 65'536, [&] { writeKeptLevels(*stream); });
        lastOwnBytes = stream->bytes().size();
        lastRecordBytes.store(stream->size(), std::memory_order_relaxed);
    }  // the stream's end hands the file to the record writer
    if (gameEngine && gameEngine->preferences.lastSave != uuid.toString()) {
        // Named as soon as the save exists, so Continue finds the game after a
        // crash or a kill too, not only after a clean exit. Queued behind the
        // game file on the same writer: the name never lands before its game.
        gameEngine->preferences.lastSave = uuid.toString();
        std::string text = gameEngine->preferences.fileText();
        if (auto* writer = vorrak::serialization::RecordWriter::getActive()) {
            writer->write(SETUP_FILE, std::move(text));
        } else if (std::string error; !vorrak::platform::writeFileAtomically(SETUP_FILE, text, &error)) {
            writeLogf(LogLevel::WARNING, "Failed to store preferences to {} ({})", SETUP_FILE, logExcerpt(error, logPathLimit));
        }
    }
}

std::unique_ptr<SaveGame> SaveGame::fromFile(std::filesystem::path const& folder) {
    std::filesystem::path const file = folder / GAME_FILE;
    auto stream = FileInputStream::open(file);
    if (!stream) {
        writeLogf(LogLevel::WARNING, "Unable open save file: {} ({})", logExcerpt(file.string(), logPathLimit),
                  logExcerpt(SDL_GetError(), logPathLimit));
        return nullptr;
    }
    // Opening waited for this game's pending writes and took the game file's
    // leftovers away; the header takes the thumbnail's.
    return fromStream(folder, *stream);
}

std::unique_ptr<SaveGame> SaveGame::fromStream(std::filesystem::path const& folder, FileInputStream& stream) {
    auto const recordBytes = stream.bytesLeft();
    try {
        vorrak::savegame::SaveGameHeader const header(folder, stream);
        if (!header.isValid()) return nullptr;

        uint8_t seedBytes[8] = {};
        stream.readBytes(seedBytes, 8);
        uint64_t seed = 0;
        for (int i = 0; i < 8; ++i) seed |= uint64_t(seedBytes[i]) << (8 * i);
        auto game = std::make_unique<SaveGame>(header.getUUID(), seed);
        if (recordBytes) game->lastRecordBytes.store(size_t(*recordBytes), std::memory_order_relaxed);

        game->floorKind = stream.readU8();
        game->wallKind = stream.readU8();
        if (game->floorKind >= TileKind::backgroundCount || game->wallKind >= TileKind::backgroundCount)
            stream.corrupt("tile kinds of the game out of range");
        uint16_t const specialCount = stream.readU16();
        checkCount(stream, specialCount, 1, "special dungeon kind");
        game->specialDungeonKinds.clear();
        for (size_t i = 0; i < specialCount; ++i) {
            uint8_t const kind = stream.readU8();
            if (kind >= Level::dungeonKindCount) stream.corrupt("special dungeon kind " + std::to_string(kind));
            game->specialDungeonKinds.push_back(kind);
        }
        game->nextSpecialDungeonDepth = stream.readU8();
        game->lastStaffPieceDepth = stream.readU8();
        game->lastMerchantRoomDepth = stream.readU8();

        uint32_t const merchantCount = stream.readU32();
        // Merchant ids on shop tiles are 16 bits wide.
        if (merchantCount > 65535) stream.corrupt("merchant count " + std::to_string(merchantCount));
        checkCount(stream, merchantCount, 1, "merchant");
        for (size_t i = 0; i < merchantCount; ++i) game->merchants.emplace_back(stream);

        uint16_t const levelCount = stream.readU16();
        if (levelCount == 0) {
            writeLog(LogLevel::WARNING, "Save file is corrupt (level section)");
            return nullptr;
        }
        checkCount(stream, levelCount, 1, "level");
        for (size_t i = 0; i < levelCount; ++i) game->levels.push_back(std::make_unique<Level>(stream));
        game->checkLoadedLevels(stream, uint16_t(merchantCount));

        uint8_t const characterCount = stream.readU8();
        if (characterCount == 0) {
            writeLog(LogLevel::WARNING, "Save file is corrupt (character section)");
            return nullptr;
        }
        std::vector<CharacterPtr> characters;
        for (size_t i = 0; i < characterCount; ++i) {
            uint8_t const kind = stream.readU8();
            CharacterPtr character;
            if (kind == GameObject::PLAYER) {
                character = std::make_shared<Player>(0);
            } else if (kind == GameObject::SUMMONED_CREATURE) {
                character = std::make_shared<SummonedCreature>();
            } else {
                writeLog(LogLevel::WARNING, "Save file is corrupt (character section)");
                return nullptr;
            }
            character->deserialize(stream);
            game->checkPlacement(stream, *character);
            characters.push_back(std::move(character));
        }

        uint16_t const riftCount = stream.readU16();
        checkCount(stream, riftCount, GameObject::recordBytes, "rift monster");
        for (size_t i = 0; i < riftCount; ++i) {
            auto monster = std::make_shared<Monster>(stream);
            game->checkPlacement(stream, *monster);
            game->temporalRiftMonsters.push_back(std::move(monster));
        }

        uint16_t const song = stream.readU16();
        if (song != 0) {
            auto const* profile =
                song < SpellID::COUNT ? vorrak::ability::SpellProfile::getSpellProfile(SpellID::Enum(song)) : nullptr;
            if (!profile || !(profile->getSchool() == vorrak::ability::SpellSchool::SPELLSONGS))
                stream.corrupt("spellsong " + std::to_string(song));
            game->activeSpellsong = SpellID::Enum(song);
        }

        uint16_t const extinctCount = stream.readU16();
        checkCount(stream, extinctCount, 2, "extinct monster");
        for (size_t i = 0; i < extinctCount; ++i) {
            uint16_t const id = stream.readU16();
            if (id >= vorrak::Creatures::MonsterID::COUNT) stream.corrupt("extinct monster id " + std::to_string(id));
            game->extinctMonsters.push_back(id);
        }

        uint16_t const hintCount = stream.readU16();
        checkCount(stream, hintCount, 1, "hint");
        for (size_t i = 0; i < hintCount; ++i) {
            uint8_t const hint = stream.readU8();
            if (hint >= vorrak::HintID::COUNT) stream.corrupt("hint id " + std::to_string(hint));
            game->triggeredHints.insert(hint);
        }

        // A file cut short reads zeros where its end is missing and one with
        // bytes after the body was not written by this game: either would
        // resume a game other than the one saved.
        if (stream.hasReadPastEnd()) stream.corrupt("file ends early");
        if (auto const left = stream.bytesLeft(); left && *left != 0)
            stream.corrupt(std::to_string(*left) + " bytes after the end of the game");

        // The turn list is set up once everything is read, so a damaged file
        // moves no camera.
        {
            std::lock_guard lock(game->playableCharactersMutex);
            for (size_t i = 1; i < characters.size(); ++i) game->playableCharacters.push_back(characters[i]);
        }
        game->setCurrentPlayer(characters.front());
        return game;
    } catch (std::exception const& exception) {
        writeLogf(LogLevel::DEBUG, "Reading the save file failed: {}", logExcerpt(exception.what(), logPathLimit));
        writeLog(LogLevel::WARNING, "Save file is corrupt (exception)");
        return nullptr;
    }
}
