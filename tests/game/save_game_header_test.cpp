// The save header: its bytes, every check of a read header, and the header of
// a game being saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/resource_manager.h"
#include "game/save_game_header.h"
#include "support/record_support.h"
#include "support/test_support.h"

using vorrak::QuestLog;
using vorrak::UUID;
using vorrak::savegame::SaveGameHeader;
using vorrak::testing::bytes;
using vorrak::testing::hex;
using vorrak::testing::LogCapture;
using vorrak::testing::recordBytes;
using vorrak::testing::TempDir;
using vorrak::testing::writeFile;

namespace {

std::string const folderName = "000102030405060708090a0b0c0d0e0f";

// A header: "VRKS" 1.9.1 with `suffix`, the title, the identifier 00..0f, the
// date, deepest level 12, three staff pieces.
std::string headerBytes(std::string const& title = "Dungeon level 12", std::string const& date = "2026-12-16 09:30:00",
                        std::vector<int> const& version = {1, 9, 1, 0}) {
    std::string record = "VRKS" + bytes(version);
    record += bytes({int(title.size() & 0xFF), int(title.size() >> 8)}) + title;
    for (int i = 0; i < 16; ++i) record += char(i);
    record += bytes({int(date.size()), 0}) + date;
    record += bytes({12, 3});
    return record;
}

SaveGameHeader readHeader(std::string const& record, std::filesystem::path const& folder = "saves/" + folderName) {
    auto in = FileInputStream::fromBytes(record);
    return SaveGameHeader(folder, *in);
}

class SaveHeader : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ResourceManager::loadLanguageFile(std::filesystem::path(VORRAK_SOURCE_DIR) / "data/languages/english/language.txt");
    }
    // Later tests of the process read the keys as themselves (a save's title among them).
    static void TearDownTestSuite() { ResourceManager::cleanUpTexts(); }
};

}  // namespace

TEST_F(SaveHeader, FixtureReadsIntoTheHeaderAndWritesBackTheSameBytes) {
    std::string const record = headerBytes();
    EXPECT_EQ(record.size(), 30u + 16 + 19);
    SaveGameHeader const header = readHeader(record);
    EXPECT_TRUE(header.isValid());
    EXPECT_EQ(header.getVersion(), "1.9.1");
    EXPECT_EQ(header.getTitle(), "Dungeon level 12");
    EXPECT_EQ(header.getDate(), "2026-12-16 09:30:00");
    EXPECT_EQ(header.getUUID().toString(), folderName);
    EXPECT_EQ(header.getDeepestLevel(), 12);
    EXPECT_EQ(header.getStaffPiecesFound(), 3);
    EXPECT_EQ(hex(recordBytes([&](auto& s) { s.writeSerializable(header); })), hex(record));
}

TEST_F(SaveHeader, VersionChecks) {
    {
        // A suffix does not matter; it shows in the version text.
        LogCapture log;
        SaveGameHeader const header = readHeader(headerBytes("T", "D", {1, 9, 1, 'b'}));
        EXPECT_TRUE(header.isValid());
        EXPECT_EQ(header.getVersion(), "1.9.1b");
        for (auto const& line : log.texts(LogLevel::WARNING)) EXPECT_EQ(line.find("compatible"), std::string::npos);
    }
    LogCapture log;
    SaveGameHeader const other = readHeader(headerBytes("Dungeon level 12", "2026-12-16 09:30:00", {1, 9, 2, 0}));
    EXPECT_FALSE(other.isValid());
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Not a compatible save file: 1.9.2 vs 1.9.1"));
    // The rest is still read, for the load list.
    EXPECT_EQ(other.getTitle(), "Dungeon level 12");
    EXPECT_EQ(other.getStaffPiecesFound(), 3);
    // Written back, a header always carries the program's own version.
    EXPECT_EQ(recordBytes([&](auto& s) { s.writeSerializable(other); }).substr(4, 4), bytes({1, 9, 1, 0}));
}

TEST_F(SaveHeader, WrongMagicStopsTheRead) {
    LogCapture log;
    std::string record = headerBytes();
    record.replace(0, 4, "ABCD");
    auto in = FileInputStream::fromBytes(record);
    SaveGameHeader const header("saves/" + folderName, *in);
    EXPECT_FALSE(header.isValid());
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Not a save file: 41-42-43-44 (saves/" + folderName + ")"));
    EXPECT_EQ(header.getTitle(), "???");
    EXPECT_EQ(in->bytesLeft(), record.size() - 4);
}

TEST_F(SaveHeader, TitleAndDateLengths) {
    struct Case {
        std::string title;
        std::string date;
        bool valid;
    };
    std::vector<Case> const cases = {
        {std::string(32, 't'), std::string(32, 'd'), true},
        {std::string(33, 't'), "D", false},
        {"", "D", false},
        {"T", std::string(33, 'd'), false},
        {"T", "", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.title.size());
        SCOPED_TRACE(c.date.size());
        SaveGameHeader const header = readHeader(headerBytes(c.title, c.date));
        EXPECT_EQ(header.isValid(), c.valid);
        EXPECT_EQ(header.getTitle(), c.title.empty() || c.title.size() > 32 ? "???" : c.title);
        EXPECT_EQ(header.getDate(), c.date.empty() || c.date.size() > 32 ? "???" : c.date);
    }
}

TEST_F(SaveHeader, AHeaderOutsideItsFolderIsInvalid) {
    std::string upper = folderName;
    for (char& c : upper) c = char(std::toupper(c));
    std::string oneDigit = folderName;
    oneDigit.back() = 'e';
    for (std::string const& folder : {oneDigit, upper, std::string("saves")}) {
        SCOPED_TRACE(folder);
        LogCapture log;
        SaveGameHeader const header = readHeader(headerBytes(), "saves/" + folder);
        EXPECT_FALSE(header.isValid());
        EXPECT_TRUE(log.contains(LogLevel::WARNING, "Save saves/" + folder + " in incorrect folder"));
    }
}

TEST_F(SaveHeader, CutOrFlippedHeadersNeverCrashAndCutOnesAreInvalid) {
    std::string const good = headerBytes();
    LogCapture quiet;
    for (size_t length = 0; length < good.size(); ++length) {
        EXPECT_FALSE(readHeader(good.substr(0, length)).isValid()) << "cut at " << length;
    }
    std::mt19937 random(99);
    for (int round = 0; round < 2000; ++round) {
        std::string record = good;
        for (int i = 0; i < 3; ++i) record[random() % record.size()] ^= char(1 << (random() % 8));
        SaveGameHeader const header = readHeader(record);
        if (header.isValid()) {
            // Only flips that keep every check pass; such a header writes back as read.
            EXPECT_EQ(recordBytes([&](auto& s) { s.writeSerializable(header); }).size(),
                      30 + header.getTitle().size() + header.getDate().size());
        }
    }
}

TEST_F(SaveHeader, TheRunningGamesHeader) {
    QuestLog first;
    first.setCounter(QuestLog::DEEPEST_DUNGEON_LEVEL, 260);  // 4 in eight bits
    first.setCounter(QuestLog::STAFF_PIECES_FOUND, 2);
    QuestLog second;
    second.setCounter(QuestLog::DEEPEST_DUNGEON_LEVEL, 3);
    second.setCounter(QuestLog::STAFF_PIECES_FOUND, 5);
    UUID const id = *UUID::fromString(folderName);
    SaveGameHeader header("saves/" + folderName, id, {&first, &second});
    EXPECT_TRUE(header.isValid());
    EXPECT_EQ(header.getThumbnail(), nullptr);
    EXPECT_EQ(header.getDeepestLevel(), 4);
    EXPECT_EQ(header.getStaffPiecesFound(), 5);
    EXPECT_EQ(header.getTitle(), "Dungeon level 4");
    EXPECT_EQ(header.getVersion(), "1.9.1");
    // The best of the players' records, whichever comes first in the turn order.
    SaveGameHeader const reversed("saves/" + folderName, id, {&second, &first});
    EXPECT_EQ(reversed.getDeepestLevel(), 4);
    EXPECT_EQ(reversed.getStaffPiecesFound(), 5);
    // "YYYY-MM-DD hh:mm:ss"
    std::string shape = header.getDate();
    for (char& c : shape) c = std::isdigit(static_cast<unsigned char>(c)) ? '9' : c;
    EXPECT_EQ(shape, "9999-99-99 99:99:99");
    EXPECT_EQ(header.getDescription(), "Staff pieces: 5/7");

    // Written into its folder and read back by the load list's constructor.
    TempDir dir;
    auto const folder = dir / folderName;
    std::string const record = recordBytes([&](auto& s) { s.writeSerializable(header); });
    writeFile(folder / "vorrak.sav", record + "body follows");
    SaveGameHeader const reread(folder);
    EXPECT_TRUE(reread.isValid());
    EXPECT_EQ(reread.getTitle(), "Dungeon level 4");
    EXPECT_EQ(reread.getDate(), header.getDate());
    EXPECT_EQ(reread.getStaffPiecesFound(), 5);
    EXPECT_NE(reread.getThumbnail(), nullptr);

    // A folder without a game file gives an invalid header with its "???" texts.
    SaveGameHeader const missing(dir / "ffffffffffffffffffffffffffffffff");
    EXPECT_FALSE(missing.isValid());
    EXPECT_EQ(missing.getTitle(), "???");
}

// The load list reads a save's header alone: the game body behind it, however
// large or damaged, changes nothing; a file larger than a game file can be is
// still refused.
TEST_F(SaveHeader, TheLoadListReadsTheHeaderWhateverTheBody) {
    size_t const largest = vorrak::serialization::maxRecordSize;
    std::string const longest = headerBytes(std::string(32, 't'), std::string(32, 'd'));
    ASSERT_EQ(longest.size(), SaveGameHeader::largestValidSize);
    struct Case {
        char const* name;
        std::string header;
        std::string body;
        size_t fileSize;  // the body's end is filled with zero bytes up to this size
        bool valid;
    } const cases[] = {
        {"a short damaged body", headerBytes(), std::string("\xFF\x00\x7F", 3), 0, true},
        {"a body up to the largest file", headerBytes(), std::string(4096, '\xFF'), largest, true},
        {"the longest header and the largest file", longest, std::string(), largest, true},
        {"a file past the largest", headerBytes(), std::string(), largest + 1, false},
        {"a title too long", headerBytes(std::string(40, 't')), std::string(), largest, false},
    };
    TempDir dir;
    auto const folder = dir / folderName;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(folder / "vorrak.sav", c.header + c.body);
        if (c.fileSize > 0) std::filesystem::resize_file(folder / "vorrak.sav", c.fileSize);
        SaveGameHeader const header(folder);
        EXPECT_EQ(header.isValid(), c.valid);
        if (c.valid) {
            SaveGameHeader const expected = readHeader(c.header);
            EXPECT_EQ(header.getTitle(), expected.getTitle());
            EXPECT_EQ(header.getDate(), expected.getDate());
            EXPECT_EQ(header.getDeepestLevel(), 12);
            EXPECT_EQ(header.getStaffPiecesFound(), 3);
        }
    }
}

TEST_F(SaveHeader, ALongTranslatedTitleIsCutToStayLoadable) {
    TempDir dir;
    writeFile(dir / "language.txt",
              "[DUNGEON_LEVEL]: \"Niveau du donjon très profond éé sombre\"\n");
    ResourceManager::loadLanguageFile(dir / "language.txt");
    QuestLog run;
    run.setCounter(QuestLog::DEEPEST_DUNGEON_LEVEL, 7);
    SaveGameHeader const header("saves/" + folderName, *UUID::fromString(folderName), {&run});
    // Byte 32 falls inside the first "é": the cut keeps whole characters.
    EXPECT_EQ(header.getTitle(), "Niveau du donjon très profond ");
    EXPECT_TRUE(readHeader(recordBytes([&](auto& s) { s.writeSerializable(header); })).isValid());
    SetUpTestSuite();  // English again for the other tests
}
