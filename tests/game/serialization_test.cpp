// The shared encodings, reading past the end, and committing through the record writer.
#include <gtest/gtest.h>

#include <SDL_error.h>

#include <string>
#include <vector>

#include "engine/random.h"
#include "game/record_writer.h"
#include "game/serialization.h"
#include "game/uuid.h"
#include "platform/message_box.h"
#include "support/test_support.h"
#include "support/record_support.h"

using vorrak::serialization::FileOutputStream;
using vorrak::testing::bytes;
using vorrak::testing::LogCapture;
using vorrak::testing::readFile;
using vorrak::testing::TempDir;

TEST(Streams, EncodingsAreLittleEndianWithCountedTexts) {
    struct Case {
        char const* name;
        std::function<void(FileOutputStream&)> write;
        std::vector<int> expected;
    };
    std::string const text300(300, 'x');
    std::vector<Case> const cases = {
        {"u8", [](auto& s) { s.writeU8(0xAB); }, {0xAB}},
        {"flag", [](auto& s) { s.writeBool(true); s.writeBool(false); }, {1, 0}},
        {"u16", [](auto& s) { s.writeU16(0x1234); }, {0x34, 0x12}},
        {"i16", [](auto& s) { s.writeI16(-2); }, {0xFE, 0xFF}},
        {"u32", [](auto& s) { s.writeU32(0x01020304); }, {4, 3, 2, 1}},
        {"empty text", [](auto& s) { s.writeString(""); }, {0, 0}},
        {"text", [](auto& s) { s.writeString("ab"); }, {2, 0, 'a', 'b'}},
        {"colour", [](auto& s) { s.writeColour({255, 128, 0}); }, {0xFF, 0x80, 0x00}},
        // Several numbers in one write: gathered in one word up to 8 bytes, in
        // bytes beyond.
        {"numbers in a word",
         [](auto& s) { s.writeNumbers(uint16_t(0x1234), int16_t(-2), true, uint8_t(0xAB), false); },
         {0x34, 0x12, 0xFE, 0xFF, 1, 0xAB, 0}},
        {"numbers past a word",
         [](auto& s) { s.writeNumbers(uint8_t(0xAB), true, uint16_t(0x1234), int16_t(-2), uint32_t(0x01020304)); },
         {0xAB, 1, 0x34, 0x12, 0xFE, 0xFF, 4, 3, 2, 1}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vorrak::testing::recordBytes(c.write), bytes(c.expected));
    }
    std::string long300 = vorrak::testing::recordBytes([&](auto& s) { s.writeString(text300); });
    ASSERT_EQ(long300.size(), 302u);
    EXPECT_EQ(long300.substr(0, 2), bytes({0x2C, 0x01}));

    auto in = FileInputStream::fromBytes(bytes({0x34, 0x12, 0xFE, 0xFF, 4, 3, 2, 1, 2, 0, 'a', 'b', 0xFF, 0x80, 0x00}));
    EXPECT_EQ(in->readU16(), 0x1234);
    EXPECT_EQ(in->readI16(), -2);
    EXPECT_EQ(in->readU32(), 0x01020304u);
    EXPECT_EQ(in->readString(), "ab");
    EXPECT_EQ(in->readColour(), vorrak::graphics::Colour(255, 128, 0));
    EXPECT_FALSE(in->hasReadPastEnd());
}

TEST(Streams, HelpersTheSdlHandleAndInPlaceBlocksWriteOneRecord) {
    std::string const record = vorrak::testing::recordBytes([](FileOutputStream& s) {
        s.writeU16(0x1234);
        SDL_WriteLE32(s.rw, 0x05060708);
        uint8_t* block = s.extend(3);
        ASSERT_NE(block, nullptr);
        block[0] = 'x', block[1] = 'y', block[2] = 'z';
        // Back over what was written: the handle overwrites in place, the size stays.
        ASSERT_EQ(SDL_RWseek(s.rw, 1, RW_SEEK_SET), 1);
        SDL_WriteU8(s.rw, 0xEE);
        EXPECT_EQ(SDL_RWsize(s.rw), 9);
        EXPECT_EQ(SDL_RWseek(s.rw, 10, RW_SEEK_SET), -1);  // past the end
        ASSERT_EQ(SDL_RWseek(s.rw, 0, RW_SEEK_END), 9);
        s.writeU8(0x42);
        // Room made ahead adds no bytes to the record.
        s.reserve(1 << 16);
        EXPECT_EQ(s.size(), 10u);
    });
    EXPECT_EQ(record, bytes({0x34, 0xEE, 8, 7, 6, 5, 'x', 'y', 'z', 0x42}));
}

TEST(Streams, ReadingPastTheEndGivesZerosAndIsNoticed) {
    // A text whose stored length runs past the end keeps its length, zeros at its end.
    auto text = FileInputStream::fromBytes(bytes({5, 0, 'a', 'b'}));
    EXPECT_EQ(text->readString(), std::string("ab\0\0\0", 5));
    EXPECT_TRUE(text->hasReadPastEnd());

    // A partly present number keeps the bytes that were there.
    auto number = FileInputStream::fromBytes(bytes({0x11, 0x22, 0x33}));
    EXPECT_EQ(number->readU32(), 0x00332211u);
    EXPECT_EQ(number->readU8(), 0);

    auto empty = FileInputStream::fromBytes("");
    EXPECT_EQ(empty->readU16(), 0);
    EXPECT_TRUE(empty->hasReadPastEnd());
}

TEST(Streams, LongTextIsCutAtACharacterBoundary) {
    LogCapture log;
    // 65,534 bytes of 'a', then a two-byte character that would straddle the limit.
    std::string text(65'534, 'a');
    text += "\xC3\xA9";
    std::string record = vorrak::testing::recordBytes([&](auto& s) { s.writeString(text); });
    ASSERT_EQ(record.size(), 2u + 65'534u);
    auto in = FileInputStream::fromBytes(record);
    EXPECT_EQ(in->readString(), std::string(65'534, 'a'));
    EXPECT_FALSE(log.texts(LogLevel::WARNING).empty());
}

TEST(UUID, TextFormIsLowercaseHexByteZeroFirst) {
    vorrak::UUID id(std::array<uint8_t, 16>{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0xAB});
    EXPECT_EQ(id.toString(), "000102030405060708090a0b0c0d0eab");
    EXPECT_EQ(vorrak::UUID::fromString(id.toString()), id);
    EXPECT_EQ(vorrak::UUID::fromString("000102030405060708090A0B0C0D0EAB"), id);
    for (char const* bad : {"", "00", "000102030405060708090a0b0c0d0eag", "000102030405060708090a0b0c0d0eab0"}) {
        EXPECT_FALSE(vorrak::UUID::fromString(bad).has_value()) << bad;
    }
    // Fixture: the record is the 16 bytes in order.
    std::string record = vorrak::testing::recordBytes([&](auto& s) { s.writeSerializable(id); });
    EXPECT_EQ(record, bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0xAB}));
    vorrak::UUID back(std::array<uint8_t, 16>{});
    auto in = FileInputStream::fromBytes(record);
    back.deserialize(*in);
    EXPECT_EQ(back, id);
}

TEST(UUID, DrawsSixteenBytesFromTheGlobalGenerator) {
    globalRandom.seed(1234);
    vorrak::UUID first;
    auto const after = globalRandom.state();
    globalRandom.seed(1234);
    std::array<uint8_t, 16> expected{};
    for (auto& byte : expected) byte = static_cast<uint8_t>(globalRandom.uniformInt(0, 255));
    EXPECT_EQ(first.bytes, expected);
    EXPECT_EQ(globalRandom.state(), after);
    EXPECT_NE(vorrak::UUID().bytes, first.bytes);
}

TEST(Streams, OpenRefusesFoldersAndMissingPaths) {
    TempDir dir;
    for (auto const& path : {dir.path(), dir / "missing.sav"}) {
        SDL_ClearError();
        EXPECT_EQ(FileInputStream::open(path), nullptr);
        EXPECT_STREQ(SDL_GetError(), "Not a regular file");
    }
}

// A file larger than any record the game writes is refused before a byte is read.
TEST(Streams, OpenRefusesAFileLargerThanARecordFile) {
    TempDir dir;
    auto const path = dir / "vorrak.sav";
    vorrak::testing::writeFile(path, "x");
    std::filesystem::resize_file(path, vorrak::serialization::maxRecordSize);
    EXPECT_NE(FileInputStream::open(path), nullptr);
    std::filesystem::resize_file(path, vorrak::serialization::maxRecordSize + 1);
    SDL_ClearError();
    EXPECT_EQ(FileInputStream::open(path), nullptr);
    EXPECT_STREQ(SDL_GetError(), "File larger than 25165824 bytes");
}

// Opening reads the whole file once: the records then read from memory (four
// seeks per record on the file made a deep game load ten times slower from the
// disk than from memory), and a file changed or cut behind the open stream
// changes nothing of what it reads.
TEST(Streams, OpenReadsTheWholeFileOnce) {
    TempDir dir;
    auto const path = dir / "vorrak.sav";
    vorrak::testing::writeFile(path, bytes({1, 2, 3, 4, 5, 6, 7, 8}));
    auto stream = FileInputStream::open(path);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->bytesLeft(), 8u);
    std::filesystem::resize_file(path, 2);
    EXPECT_EQ(stream->readU16(), 0x0201);
    EXPECT_EQ(stream->bytesLeft(), 6u);
    EXPECT_EQ(stream->readU32(), 0x06050403u);
    EXPECT_EQ(SDL_ReadLE16(stream->rw), 0x0807);  // records reading through the SDL handle see the same bytes
    EXPECT_EQ(stream->bytesLeft(), 0u);
    EXPECT_FALSE(stream->hasReadPastEnd());
    EXPECT_EQ(stream->readU8(), 0);
    EXPECT_TRUE(stream->hasReadPastEnd());
}

// A record at the front of a large file (a save's header) is read without the
// rest: the stream holds the first bytes only, and a file larger than a record
// file is refused as a whole open refuses it.
TEST(Streams, OpenStartReadsOnlyTheFront) {
    TempDir dir;
    auto const path = dir / "vorrak.sav";
    vorrak::testing::writeFile(path, bytes({1, 2, 3, 4, 5, 6, 7, 8}));
    struct Case {
        size_t count;
        uint64_t held;
    } const cases[] = {{0, 0}, {3, 3}, {8, 8}, {100, 8}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.count);
        auto stream = FileInputStream::openStart(path, c.count);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->bytesLeft(), c.held);
        if (c.held >= 2) {
            EXPECT_EQ(stream->readU16(), 0x0201);
        }
    }
    std::filesystem::resize_file(path, vorrak::serialization::maxRecordSize);
    auto front = FileInputStream::openStart(path, 10);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->bytesLeft(), 10u);
    std::filesystem::resize_file(path, vorrak::serialization::maxRecordSize + 1);
    SDL_ClearError();
    EXPECT_EQ(FileInputStream::openStart(path, 10), nullptr);
    EXPECT_STREQ(SDL_GetError(), "File larger than 25165824 bytes");
    EXPECT_EQ(FileInputStream::openStart(dir / "missing.sav", 10), nullptr);
}

TEST(Streams, CommitWithoutAWriterReplacesTheFileAtOnce) {
    TempDir dir;
    vorrak::testing::writeFile(dir / "a.sav", "old contents");
    { FileOutputStream stream(dir / "a.sav"); }
    EXPECT_EQ(readFile(dir / "a.sav"), "");  // an empty stream gives an empty file
    {
        auto stream = FileOutputStream::create(dir / "a.sav");
        stream->writeString("new");
    }
    EXPECT_EQ(readFile(dir / "a.sav"), bytes({3, 0, 'n', 'e', 'w'}));
    auto in = FileInputStream::open(dir / "a.sav");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->readString(), "new");
}

TEST(Streams, AnOverflowingRecordWritesNothing) {
    TempDir dir;
    LogCapture log;
    vorrak::platform::setMessageBoxesEnabled(false);
    vorrak::testing::writeFile(dir / "big.sav", "previous");
    {
        FileOutputStream stream(dir / "big.sav");
        std::string chunk(1 << 20, 'z');
        for (int i = 0; i < 24; ++i) stream.writeBytes(chunk.data(), chunk.size());
        EXPECT_FALSE(stream.hasOverflowed());  // exactly the limit still fits
        stream.writeU8(1);
        EXPECT_TRUE(stream.hasOverflowed());
        // Nothing is written any more, not even over the record.
        ASSERT_EQ(SDL_RWseek(stream.rw, 0, RW_SEEK_SET), 0);
        stream.writeU8(1);
        EXPECT_EQ(stream.bytes().substr(0, 1), "z");
    }
    EXPECT_EQ(readFile(dir / "big.sav"), "previous");
    EXPECT_TRUE(log.contains(LogLevel::ERROR, "Unable to create file: " + (dir / "big.sav").string() +
                                                  " (record larger than 25165824 bytes)"));
}
