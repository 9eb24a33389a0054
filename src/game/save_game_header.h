// The header at the front of every game file "vorrak.sav": magic and version,
// the game's identifier, and what the load list shows without reading the rest
// (title, date of saving, deepest level, staff pieces, the thumbnail next to
// the file). The game body follows it directly.
//
// Record: "VRKS", the version bytes 1 9 1 and a suffix byte (0 = none), the
// title (text), the identifier (16 bytes), the date (text), the deepest level
// (1 byte), the staff pieces found (1 byte): 30 bytes plus the two texts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/quest_log.h"
#include "game/serialization.h"
#include "game/uuid.h"

class Texture;

namespace vorrak::savegame {

class SaveGameHeader : public serialization::Serializable {
public:
    static constexpr char magic[4] = {'V', 'R', 'K', 'S'};
    // Titles and dates a valid header holds are 1 to this many bytes long.
    static constexpr size_t maxTextSize = 32;
    // The number of staff pieces a run can find.
    static constexpr int staffPieceCount = 7;
    // The longest header that can be valid: the texts at their longest. The
    // load list reads no more of a file; a header that does not fit is one
    // whose texts are too long, which makes it invalid anyway.
    static constexpr size_t largestValidSize = 30 + 2 * maxTextSize;

    // The header of a game being saved: its identifier, and the run records of
    // its players in turn order (a transformed player's record is its owner's).
    // The deepest level and the staff pieces are the largest of the players'
    // counters, each taken modulo 256; the title names the deepest level (cut
    // to 32 bytes so the header reads back valid), the date is now.
    SaveGameHeader(std::filesystem::path const& folder, UUID const& uuid,
                   std::vector<QuestLog const*> const& playerRecords);
    // A header read from a stream opened on the folder's "vorrak.sav"; the
    // game reader goes on reading the body from the same stream.
    SaveGameHeader(std::filesystem::path const& folder, FileInputStream& stream);
    // A header for the load list: reads the front of the folder's "vorrak.sav"
    // (never the game body behind the header). A missing file leaves the
    // header invalid, without a message.
    explicit SaveGameHeader(std::filesystem::path const& folder);

    void serialize(serialization::FileOutputStream& stream) const override;
    // Reads the record and checks it: magic (nothing more is read when it
    // differs), version 1.9.1 (any suffix), title and date of 1-32 bytes, and a
    // folder named by the identifier. Each failed check makes the header
    // invalid; the warnings name the problem.
    void deserialize(FileInputStream& stream) override;

    bool isValid() const { return valid; }
    Texture* getThumbnail() const { return thumbnail; }
    std::filesystem::path const& getFolder() const { return folder; }
    std::string const& getTitle() const { return title; }
    std::string const& getVersion() const { return version; }
    std::string const& getDate() const { return date; }
    UUID const& getUUID() const { return uuid; }
    uint8_t getDeepestLevel() const { return deepestLevel; }
    uint8_t getStaffPiecesFound() const { return staffPiecesFound; }
    // "<translated [STAFF_PIECES_FOUND]>: n/7", built on first use and kept.
    std::string getDescription();

    // The program's own version text, "1.9.1".
    static std::string programVersion();

private:
    // A header read from a file: invalid and "???" until read.
    explicit SaveGameHeader(std::filesystem::path const& folder, bool loadThumbnail);

    std::filesystem::path folder;
    Texture* thumbnail = nullptr;  // owned by the texture registry
    bool valid = false;
    std::string description;
    UUID uuid;
    std::string version = "???";
    std::string title = "???";
    std::string date = "???";
    uint8_t staffPiecesFound = 0;
    uint8_t deepestLevel = 1;
};

}  // namespace vorrak::savegame
