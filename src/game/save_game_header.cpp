#include "game/save_game_header.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "engine/log.h"
#include "engine/resource_manager.h"
#include "engine/startup.h"
#include "game/serialization.h"

namespace vorrak::savegame {
namespace {

// Cuts a text to at most `limit` bytes without splitting a UTF-8 character.
std::string cutToBytes(std::string text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t length = limit;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    text.resize(length);
    return text;
}

std::string localTimeNow() {
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return fmt::format("{:%Y-%m-%d %H:%M:%S}", local);
}

bool validText(std::string const& text) { return !text.empty() && text.size() <= SaveGameHeader::maxTextSize; }

// A text of the header. Its length is checked against the bytes left before
// anything is allocated: a text running past the end gives what is there and
// clears `whole` (the header is cut, so invalid).
std::string readText(FileInputStream& stream, bool& whole) {
    uint16_t const length = stream.readU16();
    uint64_t const left = stream.bytesLeft().value_or(0);
    if (length > left) whole = false;
    std::string text(size_t(std::min<uint64_t>(length, left)), '\0');
    stream.readBytes(text.data(), text.size());
    return text;
}

}  // namespace

std::string SaveGameHeader::programVersion() {
    return fmt::format("{}.{}.{}", versionMajor, versionMinor, versionPatch);
}

SaveGameHeader::SaveGameHeader(std::filesystem::path const& folder, UUID const& uuid,
                               std::vector<QuestLog const*> const& playerRecords)
    : folder(folder), uuid(uuid), version(programVersion()) {
    for (QuestLog const* record : playerRecords) {
        if (!record) continue;
        auto const depth = static_cast<uint8_t>(record->getCounter(QuestLog::DEEPEST_DUNGEON_LEVEL));
        auto const pieces = static_cast<uint8_t>(record->getCounter(QuestLog::STAFF_PIECES_FOUND));
        deepestLevel = std::max(deepestLevel, depth);
        staffPiecesFound = std::max(staffPiecesFound, pieces);
    }
    title = cutToBytes(fmt::format("{} {}", ResourceManager::getString("[DUNGEON_LEVEL]"), deepestLevel),
                       maxTextSize);
    date = localTimeNow();
    valid = true;
}

SaveGameHeader::SaveGameHeader(std::filesystem::path const& folder, bool loadThumbnail)
    : folder(folder), uuid(std::array<uint8_t, 16>{}) {
    // The registry only notes the path; the picture is read when first drawn.
    // Its folder is read now: a thumbnail write a kill cut short left its
    // temporary file, which goes here (a live write's temporary stays).
    if (loadThumbnail) {
        vorrak::serialization::removeUnfinishedWrites(folder / "screen.png");
        std::error_code error;
        std::filesystem::path const picture = std::filesystem::absolute(folder / "screen.png", error);
        if (!error) thumbnail = ResourceManager::getTexture(ResourceManager::getTextureID(picture));
    }
}

SaveGameHeader::SaveGameHeader(std::filesystem::path const& folder, FileInputStream& stream)
    : SaveGameHeader(folder, true) {
    deserialize(stream);
}

SaveGameHeader::SaveGameHeader(std::filesystem::path const& folder) : SaveGameHeader(folder, true) {
    if (auto stream = FileInputStream::openStart(folder / "vorrak.sav", largestValidSize)) deserialize(*stream);
}

void SaveGameHeader::serialize(serialization::FileOutputStream& stream) const {
    stream.writeBytes(magic, sizeof magic);
    // The version bytes are always the program's own, whatever `version` holds.
    stream.writeU8(static_cast<uint8_t>(versionMajor));
    stream.writeU8(static_cast<uint8_t>(versionMinor));
    stream.writeU8(static_cast<uint8_t>(versionPatch));
    stream.writeU8(0);
    stream.writeString(title);
    stream.writeSerializable(uuid);
    stream.writeString(date);
    stream.writeU8(deepestLevel);
    stream.writeU8(staffPiecesFound);
}

void SaveGameHeader::deserialize(FileInputStream& stream) {
    valid = false;
    char readMagic[4]{};
    stream.readBytes(readMagic, sizeof readMagic);
    if (std::memcmp(readMagic, magic, sizeof magic) != 0) {
        auto byte = [&](int i) { return static_cast<unsigned>(static_cast<unsigned char>(readMagic[i])); };
        writeLogf(LogLevel::WARNING, "Not a save file: {}-{}-{}-{} ({})", fmt::format("{:02X}", byte(0)),
                  fmt::format("{:02X}", byte(1)), fmt::format("{:02X}", byte(2)), fmt::format("{:02X}", byte(3)),
                  folder.string());
        return;
    }
    bool ok = true;

    uint8_t const major = stream.readU8();
    uint8_t const minor = stream.readU8();
    uint8_t const patch = stream.readU8();
    uint8_t const suffix = stream.readU8();
    version = fmt::format("{}.{}.{}", major, minor, patch);
    if (suffix != 0) version += static_cast<char>(suffix);
    if (major != versionMajor || minor != versionMinor || patch != versionPatch) {
        writeLogf(LogLevel::WARNING, "Not a compatible save file: {} vs {}", version, programVersion());
        ok = false;
    }

    title = readText(stream, ok);
    if (!validText(title)) {
        title = "???";
        ok = false;
    }

    uuid.deserialize(stream);
    std::string const folderText = reinterpret_cast<char const*>(folder.u8string().c_str());
    std::string const uuidText = uuid.toString();
    if (folderText.size() < uuidText.size() ||
        folderText.compare(folderText.size() - uuidText.size(), uuidText.size(), uuidText) != 0) {
        writeLogf(LogLevel::WARNING, "Save {} in incorrect folder", logExcerpt(folderText, logPathLimit));
        ok = false;
    }

    date = readText(stream, ok);
    if (!validText(date)) {
        date = "???";
        ok = false;
    }

    deepestLevel = stream.readU8();
    staffPiecesFound = stream.readU8();
    // A file that ends inside the header is never a header the game wrote.
    if (stream.hasReadPastEnd()) ok = false;
    valid = ok;
}

std::string SaveGameHeader::getDescription() {
    if (description.empty()) {
        description = fmt::format("{}: {}/{}", ResourceManager::getString("[STAFF_PIECES_FOUND]"), staffPiecesFound,
                                  staffPieceCount);
    }
    return description;
}

}  // namespace vorrak::savegame
