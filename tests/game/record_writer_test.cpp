// The record writer: queue order per path, replacement of queued writes, folder
// removal behind pending writes, reads that wait for their write.
#include <gtest/gtest.h>

#include <SDL_rwops.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <future>
#include <optional>
#include <string>
#include <string_view>

#include "engine/frame_lock.h"
#include "engine/thread_pool.h"
#include "game/record_writer.h"
#include "game/serialization.h"
#include "support/test_support.h"

using vorrak::serialization::FileOutputStream;
using vorrak::serialization::RecordWriter;
using vorrak::testing::readFile;
using vorrak::testing::TempDir;

namespace {

// A one-worker pool whose worker is held until release(), so queued writes wait.
class HeldPool {
public:
    HeldPool() : pool(1) {
        auto gate = released.get_future().share();
        pool.enqueue([gate] { gate.wait(); });
    }
    ~HeldPool() { release(); }
    void release() {
        if (!done) released.set_value();
        done = true;
    }
    vorrak::ThreadPool pool;

private:
    std::promise<void> released;
    bool done = false;
};

// Installs a writer for the test's duration.
struct ActiveWriter {
    explicit ActiveWriter(vorrak::ThreadPool& pool) : writer(pool) { RecordWriter::setActive(&writer); }
    ~ActiveWriter() { RecordWriter::setActive(nullptr); }
    RecordWriter writer;
};

void commit(std::filesystem::path const& path, std::string const& text) {
    FileOutputStream stream(path);
    stream.writeBytes(text.data(), text.size());
}

}  // namespace

TEST(RecordWriter, CommitsNeverWaitAndTheNewestQueuedContentWins) {
    TempDir dir;
    HeldPool held;
    {
        ActiveWriter active(held.pool);
        // The worker is held: the commits only queue. Each newer write of the same
        // path replaces the waiting one, so one buffer per path waits.
        for (int i = 0; i < 50; ++i) commit(dir / "game.sav", "save " + std::to_string(i));
        commit(dir / "index.data", "scores");
        EXPECT_FALSE(std::filesystem::exists(dir / "game.sav"));
        held.release();
        active.writer.waitUntilIdle();
    }
    EXPECT_EQ(readFile(dir / "game.sav"), "save 49");
    EXPECT_EQ(readFile(dir / "index.data"), "scores");
    EXPECT_FALSE(std::filesystem::exists(dir / "game.sav.tmp"));
}

TEST(RecordWriter, WritesOfOnePathLandInQueueOrderOnAManyWorkerPool) {
    TempDir dir;
    vorrak::ThreadPool pool(4);
    ActiveWriter active(pool);
    // Two big records of the same path, destroyed one after the other: the file
    // ends up holding one whole record, the newer one, never a mixture.
    std::string const older(3'000'000, 'o');
    std::string const newer(2'000'000, 'n');
    for (int round = 0; round < 5; ++round) {
        commit(dir / "game.sav", older);
        commit(dir / "game.sav", newer);
        active.writer.waitForPath(dir / "game.sav");
        ASSERT_EQ(readFile(dir / "game.sav"), newer);
    }
}

// Pictures are encoded by the writer when their turn comes. Producers that take
// different times on a many-worker pool still land in queue order, and a reader
// watching the path only ever sees whole files.
TEST(RecordWriter, ProducedWritesLandWholeAndInQueueOrder) {
    TempDir dir;
    vorrak::ThreadPool pool(4);
    ActiveWriter active(pool);
    auto const path = dir / "screen.png";
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            std::string const seen = readFile(path);
            if (seen.empty()) continue;
            // Every content is one letter repeated; its length tells which.
            if (seen.find_first_not_of(seen[0]) != std::string::npos || seen.size() != 20'000 + size_t(seen[0] - 'a') * 1000)
                ++torn;
        }
    });
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 5; ++i) {
            active.writer.write(path, RecordWriter::Producer([i](std::string& bytes) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5 - i));
                bytes.assign(20'000 + size_t(i) * 1000, char('a' + i));
                return true;
            }));
        }
        active.writer.waitForPath(path);
        EXPECT_EQ(readFile(path), std::string(24'000, 'e'));
    }
    // A producer that fails writes nothing: the last file stays.
    active.writer.write(path, RecordWriter::Producer([](std::string&) { return false; }));
    active.writer.waitForPath(path);
    stop = true;
    reader.join();
    EXPECT_EQ(readFile(path), std::string(24'000, 'e'));
    EXPECT_EQ(torn, 0);
}

TEST(RecordWriter, FolderRemovalRunsBehindThePendingWritesOfThatFolder) {
    TempDir dir;
    HeldPool held;
    vorrak::testing::LogCapture log;
    {
        ActiveWriter active(held.pool);
        std::filesystem::create_directories(dir / "saves" / "game1");
        commit(dir / "saves" / "game1" / "vorrak.sav", "last turn");
        commit(dir / "saves" / "other.data", "kept");
        active.writer.removeFolder(dir / "saves" / "game1");
        // A save queued after the removal is dropped: nothing is written, nothing fails.
        commit(dir / "saves" / "game1" / "vorrak.sav", "too late");
        held.release();
        active.writer.waitUntilIdle();
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "saves" / "game1"));
    EXPECT_EQ(readFile(dir / "saves" / "other.data"), "kept");
    EXPECT_EQ(log.texts(LogLevel::WARNING).size(), 0u);
}

// Once a folder's removal is queued, no write inside it is queued again, even
// after the removal ran and the folder came back: neither a save nor a picture
// (whose bytes are never made). A folder whose name merely begins alike is
// written as ever.
TEST(RecordWriter, NoWriteInsideARemovedFolderIsQueuedAfterItsRemoval) {
    TempDir dir;
    vorrak::testing::LogCapture log;
    vorrak::ThreadPool pool(1);
    ActiveWriter active(pool);
    std::filesystem::path const game = dir / "saves" / "game1";
    std::filesystem::create_directories(game);
    std::filesystem::create_directories(dir / "saves" / "game10");
    // Named from the working folder, as the game names its save folders; the
    // writes below name it in full.
    active.writer.removeFolder(std::filesystem::relative(game));
    active.writer.waitUntilIdle();
    ASSERT_FALSE(std::filesystem::exists(game));
    std::filesystem::create_directories(game);  // a write that were queued would land now
    bool produced = false;
    active.writer.write(game / "screen.png", RecordWriter::Producer([&](std::string& bytes) {
                            produced = true;
                            bytes = "picture";
                            return true;
                        }));
    commit(game / "vorrak.sav", "too late");
    commit(dir / "saves" / "game10" / "vorrak.sav", "another game");
    active.writer.waitUntilIdle();
    EXPECT_FALSE(produced);
    EXPECT_FALSE(std::filesystem::exists(game / "screen.png"));
    EXPECT_FALSE(std::filesystem::exists(game / "vorrak.sav"));
    EXPECT_EQ(readFile(dir / "saves" / "game10" / "vorrak.sav"), "another game");
    EXPECT_TRUE(log.texts(LogLevel::WARNING).empty());
}

TEST(RecordWriter, AReadWaitsForThePendingWriteOfItsPath) {
    TempDir dir;
    vorrak::testing::writeFile(dir / "index.data", "old");
    HeldPool held;
    ActiveWriter active(held.pool);
    commit(dir / "index.data", "new");
    auto reading = std::async(std::launch::async, [&] {
        auto in = FileInputStream::open(dir / "index.data");
        std::string text(3, '\0');
        in->readBytes(text.data(), 3);
        return text;
    });
    // The write cannot run while the worker is held, so the read must still wait.
    EXPECT_EQ(reading.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    held.release();
    EXPECT_EQ(reading.get(), "new");
}

// A read waits for its own path's write, not for the writes queued behind it:
// the highscore list opens while a long save of the game is still being made.
TEST(RecordWriter, AReadWaitsOnlyForItsOwnPathsWrite) {
    TempDir dir;
    vorrak::ThreadPool pool(1);
    ActiveWriter active(pool);
    std::promise<void> read;
    auto const readDone = read.get_future().share();
    std::atomic<bool> readWhileSaving{false};
    active.writer.write(dir / "index.data", std::string("list"));
    active.writer.write(dir / "vorrak.sav", [&](std::string& bytes) {
        // Bounded only so that a read that never returns fails instead of hanging.
        readWhileSaving = readDone.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        bytes = "game";
        return true;
    });
    active.writer.waitForPath(dir / "index.data");
    EXPECT_EQ(readFile(dir / "index.data"), "list");
    read.set_value();
    active.writer.waitUntilIdle();
    EXPECT_TRUE(readWhileSaving);
    EXPECT_EQ(readFile(dir / "vorrak.sav"), "game");
}

// A reader that holds the frame lock (game logic) lets it go while it waits for
// the disk, so drawing goes on; it holds the lock again once the read may start.
TEST(RecordWriter, AReadWaitingForTheDiskLetsTheFrameLockGo) {
    TempDir dir;
    HeldPool held;
    ActiveWriter active(held.pool);
    commit(dir / "vorrak.sav", "saved");
    std::atomic<bool> heldAfterWait{false};
    std::atomic<bool> started{false};
    auto reading = std::async(std::launch::async, [&] {
        std::lock_guard frame(vorrak::frameLock());
        started = true;
        auto in = FileInputStream::open(dir / "vorrak.sav");
        heldAfterWait = vorrak::frameLock().heldByCurrentThread();
        return in != nullptr;
    });
    while (!started) std::this_thread::yield();
    // While the read waits for the held write, another thread can take the lock.
    bool drawn = false;
    for (int i = 0; i < 200 && !drawn; ++i) {
        if (vorrak::frameLock().try_lock()) {
            drawn = reading.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
            vorrak::frameLock().unlock();
        }
        if (!drawn) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(drawn);
    held.release();
    EXPECT_TRUE(reading.get());
    EXPECT_TRUE(heldAfterWait);
}

TEST(RecordWriter, AFailedWriteLeavesTheOldFileAndWarns) {
    TempDir dir;
    vorrak::ThreadPool pool(1);
    vorrak::testing::LogCapture log;
    ActiveWriter active(pool);
    commit(dir / "missing-folder" / "game.sav", "lost");
    active.writer.waitUntilIdle();
    auto warnings = log.texts(LogLevel::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Unable to create file: ", 0), 0u) << warnings[0];
}

// The count the save benchmark reports: what reached the disk, not what was
// committed. A write replaced while it waited and a write that failed add nothing.
TEST(RecordWriter, CountsTheBytesOfTheFilesItPutInPlace) {
    TempDir dir;
    vorrak::testing::LogCapture log;
    HeldPool held;
    ActiveWriter active(held.pool);
    for (int i = 0; i < 5; ++i) commit(dir / "game.sav", "save " + std::to_string(i));
    commit(dir / "index.data", "scores");
    commit(dir / "missing-folder" / "game.sav", "lost");
    EXPECT_EQ(active.writer.getWrittenBytes(), 0u);
    held.release();
    active.writer.waitUntilIdle();
    EXPECT_EQ(active.writer.getWrittenBytes(), std::string("save 4").size() + std::string("scores").size());
    commit(dir / "game.sav", std::string(1000, 'g'));
    active.writer.waitUntilIdle();
    EXPECT_EQ(active.writer.getWrittenBytes(), 12u + 1000u);
}

TEST(RecordWriter, WrittenBuffersComeBackForTheNextRecord) {
    TempDir dir;
    vorrak::ThreadPool pool(1);
    ActiveWriter active(pool);
    commit(dir / "game.sav", std::string(300'000, 's'));
    active.writer.waitUntilIdle();
    std::string buffer = active.writer.takeBuffer();
    // Its bytes stay as room for the next record: clearing them would have the
    // next save clear and write every byte again.
    EXPECT_EQ(buffer.size(), 300'000u);
    EXPECT_GE(buffer.capacity(), 300'000u);
    EXPECT_LT(active.writer.takeBuffer().capacity(), 300'000u);  // handed out once
    EXPECT_EQ(readFile(dir / "game.sav"), std::string(300'000, 's'));
}

TEST(RecordWriter, ARecordInAHandedBackBufferCommitsOnlyItsOwnBytes) {
    // The stream writes into the whole capacity of the buffer it was handed;
    // the file must still end where the record does, with nothing of the room
    // behind it or of the record that used the buffer before.
    TempDir dir;
    vorrak::ThreadPool pool(1);
    ActiveWriter active(pool);
    commit(dir / "big.sav", std::string(300'000, 'b'));
    active.writer.waitUntilIdle();
    {
        FileOutputStream stream(dir / "small.sav");
        stream.writeString("small");
        EXPECT_EQ(stream.size(), 7u);
        EXPECT_EQ(stream.bytes(), std::string_view("\x05\x00small", 7));
    }
    active.writer.waitUntilIdle();
    EXPECT_EQ(readFile(dir / "small.sav"), std::string("\x05\x00small", 7));
    EXPECT_EQ(readFile(dir / "big.sav"), std::string(300'000, 'b'));
}

// Records built one after another in the buffer the writer hands back, which
// still holds the bytes of the record before: each file is exactly its own
// record, shorter or longer than that one, written in numbers, pieces and
// blocks filled in place, and moving back over a record keeps its end.
TEST(RecordWriter, EachRecordInAHandedBackBufferCommitsExactlyItsOwnBytes) {
    TempDir dir;
    vorrak::ThreadPool pool(1);
    ActiveWriter active(pool);
    // Bytes that differ from their neighbours, so a record shifted or mixed
    // with an older one shows.
    auto pattern = [](size_t size, uint8_t seed) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = char(uint8_t(i * 7 + seed + (i >> 8)));
        return bytes;
    };
    // Writes `bytes` in pieces of 1, 7 and 4,096 bytes and 70,000-byte blocks.
    auto writeInPieces = [](FileOutputStream& stream, std::string_view bytes) {
        size_t const sizes[] = {1, 7, 4'096, 70'000};
        for (size_t i = 0, k = 0; i < bytes.size(); ++k) {
            size_t const piece = std::min(sizes[k % 4], bytes.size() - i);
            if (piece == 7) {
                auto const* b = reinterpret_cast<uint8_t const*>(bytes.data() + i);
                stream.writeNumbers(b[0], uint16_t(b[1] | b[2] << 8), uint32_t(b[3] | b[4] << 8 | b[5] << 16 | uint32_t(b[6]) << 24));
            } else if (piece == 70'000) {
                uint8_t* block = stream.extend(piece);
                ASSERT_NE(block, nullptr);
                std::memcpy(block, bytes.data() + i, piece);
            } else {
                stream.writeBytes(bytes.data() + i, piece);
            }
            i += piece;
        }
    };
    struct Case {
        char const* name;
        size_t size;
        // Where the position moves back to before the last piece (none: no move).
        std::optional<size_t> back;
        size_t last;
    };
    Case const cases[] = {
        {"first", 300'000, {}, 0},
        {"shorter", 1'000, {}, 0},
        {"as long", 1'000, {}, 0},
        {"empty", 0, {}, 0},
        {"longer than the memory handed back", 900'000, {}, 0},
        {"moved back inside it", 500'000, 10, 5},
        {"moved back, then past the memory", 400'000, 399'990, 2'000'000},
    };
    uint8_t seed = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected = pattern(c.size, ++seed);
        std::string const last = pattern(c.last, ++seed);
        {
            FileOutputStream stream(dir / "game.sav");
            writeInPieces(stream, expected);
            if (c.back) {
                ASSERT_EQ(SDL_RWseek(stream.rw, Sint64(*c.back), RW_SEEK_SET), Sint64(*c.back));
                writeInPieces(stream, last);
                expected.resize(std::max(expected.size(), *c.back + last.size()));
                expected.replace(*c.back, last.size(), last);
            }
            EXPECT_EQ(stream.size(), expected.size());
        }
        active.writer.waitUntilIdle();
        std::string const file = readFile(dir / "game.sav");
        EXPECT_EQ(file.size(), expected.size());
        EXPECT_TRUE(file == expected);  // not printed: megabytes
    }
}
