// The highscore list "index.data": its bytes, damaged files, and the retry of
// failed uploads with its locks.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "game/highscore.h"
#include "support/record_support.h"
#include "support/test_support.h"

using vorrak::QuestLog;
using vorrak::testing::bytes;
using vorrak::testing::hex;
using vorrak::testing::LogCapture;
using vorrak::testing::readFile;
using vorrak::testing::TempDir;
using vorrak::testing::writeFile;
namespace highscore = vorrak::highscore;

namespace {

// One entry: identifier all `id`, name `name`, one player, `pieces` staff
// pieces, the deepest level 1, pending as given, no traits.
std::string entryBytes(int id, std::string const& name, int pieces, bool pending) {
    // An entry takes 106 bytes plus its name: 16 for the identifier, 2 for the name's length, 5
    // fixed ones, 20 counters of 4 bytes and 3 at the end. "Brom" so makes 110. Only the low byte
    // of the length and of each counter is filled, so names and pieces must stay below 256.
    std::string entry(16, char(id));
    entry += bytes({int(name.size()), 0}) + name;
    entry += bytes({0, 0, 0, 0, 1});
    for (int i = 0; i < 20; ++i) {
        int const value = i == QuestLog::STAFF_PIECES_FOUND ? pieces : i == QuestLog::DEEPEST_DUNGEON_LEVEL ? 1 : 0;
        entry += bytes({value, 0, 0, 0});
    }
    entry += bytes({pending ? 1 : 0, 0, 0});
    return entry;
}

std::string listBytes(std::vector<std::string> const& entries) {
    // The version 2, then the count as two bytes, low byte first; the high one is fixed at 0, so a
    // list built here holds at most 255 entries.
    std::string list = bytes({2, int(entries.size()), 0});
    for (auto const& entry : entries) list += entry;
    return list;
}

std::vector<std::string> names(std::vector<QuestLog> const& list) {
    std::vector<std::string> result;
    // The star marks a run still waiting for its upload, so one comparison checks the order and
    // the flags together.
    for (auto const& run : list) result.push_back(run.getName() + (run.isUploadPending() ? "*" : ""));
    return result;
}

}  // namespace

TEST(HighscoreList, MissingEmptyAndOtherVersion) {
    TempDir dir;
    {
        LogCapture log;
        // A missing file is an empty list and no damage, so nothing may be logged; the wrong
        // version below gives the same empty list but has to warn.
        EXPECT_TRUE(highscore::loadHighscores(dir / "index.data").empty());
        EXPECT_TRUE(log.lines().empty());
    }
    // The empty list is exactly 02 00 00, both ways.
    highscore::saveHighscores({}, dir / "index.data");
    EXPECT_EQ(hex(readFile(dir / "index.data")), hex(bytes({2, 0, 0})));
    EXPECT_TRUE(highscore::loadHighscores(dir / "index.data").empty());

    // Only the version byte changes, from 2 to 1. The entry behind it stays intact, so the empty
    // result can only come from the version check.
    writeFile(dir / "old.data", listBytes({entryBytes(1, "a", 0, false)}).replace(0, 1, 1, '\x01'));
    LogCapture log;
    EXPECT_TRUE(highscore::loadHighscores(dir / "old.data").empty());
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Unable to load highscore (version mismatch)"));
}

TEST(HighscoreList, FixtureReadsAndWritesBackTheSameBytes) {
    TempDir dir;
    // The expected bytes are built by hand and not by the writer. A format change made alike in
    // reader and writer would survive a plain round trip, but fails here.
    std::string const file = listBytes({entryBytes(7, "Brom", 3, false), entryBytes(9, "Ilse", 1, true)});
    writeFile(dir / "index.data", file);
    auto const list = highscore::loadHighscores(dir / "index.data");
    EXPECT_EQ(names(list), (std::vector<std::string>{"Brom", "Ilse*"}));
    EXPECT_EQ(list[0].getCounter(QuestLog::STAFF_PIECES_FOUND), 3u);
    EXPECT_EQ(list[1].getUUID().toString(), "09090909090909090909090909090909");
    highscore::saveHighscores(list, dir / "copy.data");
    EXPECT_EQ(hex(readFile(dir / "copy.data")), hex(file));
}

TEST(HighscoreList, ADamagedEntryEndsTheListAndKeepsTheEntriesBeforeIt) {
    TempDir dir;
    std::string const a = entryBytes(1, "A", 5, false);
    std::string const b = entryBytes(2, "B", 4, true);
    std::string const c = entryBytes(3, "C", 3, false);
    std::string badPlayers = b;
    // Offset 23 in the entry of "B": 16 bytes of identifier, 2 of name length, 1 of name and four
    // zero bytes come before the number of players.
    badPlayers[16 + 2 + 1 + 2 + 2] = 9;  // nine players
    struct Case {
        char const* name;
        std::string file;
        std::vector<std::string> kept;
    };
    std::vector<Case> const cases = {
        {"last entry cut short", listBytes({a, b, c}).substr(0, 3 + a.size() + b.size() + 50), {"A", "B*"}},
        {"cut one byte before the end", listBytes({a, b, c}).substr(0, 3 + a.size() + b.size() + c.size() - 1), {"A", "B*"}},
        {"count larger than the entries", bytes({2, 0xFF, 0xFF}) + a + b, {"A", "B*"}},
        {"bad entry in the middle", listBytes({a, badPlayers, c}), {"A"}},
    };
    // Entries follow each other without a size or a marker, so nothing after a bad one is kept,
    // not even the intact C of the last case. The damage is reported once per file, not once per
    // lost entry: a count of 65535 with two entries present still gives one warning.
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        writeFile(dir / "index.data", test.file);
        LogCapture log;
        EXPECT_EQ(names(highscore::loadHighscores(dir / "index.data")), test.kept);
        EXPECT_EQ(log.texts(LogLevel::WARNING).size(), 1u);
    }
}

TEST(HighscoreList, RandomFlipsAndCutsNeverCrash) {
    std::string const good =
        listBytes({entryBytes(1, "Alda", 5, false), entryBytes(2, "Bo", 4, true), entryBytes(3, "", 0, false)});
    // The fixed seed gives the same 3000 damaged files on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    LogCapture quiet;
    for (int round = 0; round < 3000; ++round) {
        std::string file = good;
        int const flips = 1 + int(random() % 4);
        // Each flip changes one bit of one byte, which may be in the version, the count, a length
        // or plain data.
        for (int i = 0; i < flips; ++i) file[random() % file.size()] ^= char(1 << (random() % 8));
        // Every third round also cuts the file. The remainder is below the current size, so the
        // file always gets shorter and may end up empty.
        if (round % 3 == 0) file.resize(random() % file.size());
        auto in = FileInputStream::fromBytes(file);
        auto const list = highscore::readHighscores(*in);
        // A flipped count may promise far more, but the 324 bytes after the list's head cannot
        // hold a fourth entry, which takes at least 106 bytes even with an empty name.
        EXPECT_LE(list.size(), 3u);
        // Whatever was kept writes back into a list that reads the same.
        std::string const again = highscore::highscoreBytes(list);
        auto reread = FileInputStream::fromBytes(again);
        EXPECT_EQ(highscore::readHighscores(*reread), list);
    }
}

// Each test starts with a fresh folder and three entries in order of their staff pieces, 5, 4 and
// 3, of which only B waits for an upload.
class RetryJob : public ::testing::Test {
protected:
    void SetUp() override {
        writeFile(path, listBytes({entryBytes(1, "A", 5, false), entryBytes(2, "B", 4, true),
                                   entryBytes(3, "C", 3, false)}));
    }
    TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    std::filesystem::path const path = dir / "index.data";
    std::atomic<bool> stop{false};
};

TEST_F(RetryJob, AnAcceptedUploadClearsTheFlagAndKeepsTheOrder) {
    std::vector<std::string> sent;
    EXPECT_TRUE(highscore::runRetryJob(path, [&](QuestLog const& run) {
        sent.push_back(run.getName());
        return true;
    }, stop));
    EXPECT_EQ(sent, std::vector<std::string>{"B"});
    EXPECT_EQ(names(highscore::loadHighscores(path)), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(RetryJob, AFailedUploadLeavesTheFileAlone) {
    // Dated a day back: a rewrite, however soon, would date it now.
    auto const before = std::filesystem::last_write_time(path) - std::chrono::hours(24);
    std::filesystem::last_write_time(path, before);
    std::string const bytesBefore = readFile(path);
    // True says that the job ran, not that the upload was accepted. False is the answer while
    // another retry is running, as a later test shows.
    EXPECT_TRUE(highscore::runRetryJob(path, [](QuestLog const&) { return false; }, stop));
    EXPECT_EQ(std::filesystem::last_write_time(path), before);
    EXPECT_EQ(readFile(path), bytesBefore);
}

TEST_F(RetryJob, ARunEnteredDuringTheUploadIsKept) {
    // The run ends while the retry is still sending: both changes survive.
    QuestLog newRun;
    newRun.setName("D");
    newRun.setCounter(QuestLog::STAFF_PIECES_FOUND, 6);
    // The list changes in the middle of the upload. The job must therefore clear B's flag in the
    // list as it is after sending: writing back the copy it read before would lose D. With 6 staff
    // pieces D goes in ahead of A with 5.
    EXPECT_TRUE(highscore::runRetryJob(path, [&](QuestLog const&) {
        highscore::addToHighscores(newRun, path);
        return true;
    }, stop));
    EXPECT_EQ(names(highscore::loadHighscores(path)), (std::vector<std::string>{"D", "A", "B", "C"}));
}

TEST_F(RetryJob, ARetryWhileAnotherRunsDoesNothing) {
    std::mutex mutex;
    std::condition_variable changed;
    bool sending = false;
    bool release = false;
    int calls = 0;
    // Declared after the mutex, the condition and the flags that its threads use, so it is
    // destroyed before them.
    highscore::SubmissionRetry retries;
    retries.start(path, [&](QuestLog const&) {
        std::unique_lock lock(mutex);
        ++calls;
        sending = true;
        changed.notify_all();
        // Holds the first retry inside its upload until the test lets go, so the second attempts
        // below surely meet a running job.
        changed.wait(lock, [&] { return release; });
        return true;
    });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return sending; }));
    }
    // While the first holds the try-lock, a second job ends at once without sending.
    EXPECT_FALSE(highscore::runRetryJob(path, [&](QuestLog const&) {
        ADD_FAILURE() << "second retry sent";
        return true;
    }, stop));
    // start() reports nothing back, so only a call of this sender could show that a second job
    // went ahead.
    retries.start(path, [&](QuestLog const&) {
        ADD_FAILURE() << "second retry sent";
        return true;
    });
    {
        std::lock_guard lock(mutex);
        // Set under the mutex, so that the change cannot fall between the sender's check and its
        // sleep, where the wake-up would be lost.
        release = true;
    }
    changed.notify_all();
    // Must come after the release, or it would wait for a sender that never returns. Once the
    // threads are joined, calls can be read without the mutex.
    retries.stopAndJoin();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(names(highscore::loadHighscores(path)), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(RetryJob, StoppingEndsTheJobBetweenEntries) {
    writeFile(path, listBytes({entryBytes(1, "A", 5, true), entryBytes(2, "B", 4, true)}));
    int calls = 0;
    EXPECT_TRUE(highscore::runRetryJob(path, [&](QuestLog const&) {
        ++calls;
        // The stop arrives while A is being sent. A's accepted upload is still recorded, but B is
        // not started and keeps its star for a later retry.
        stop = true;
        return true;
    }, stop));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(names(highscore::loadHighscores(path)), (std::vector<std::string>{"A", "B*"}));
}

TEST_F(RetryJob, AFinishedRunIsUploadedOnceAndItsMarkClearedWhenAccepted) {
    QuestLog run;
    run.setName("D");
    run.setUploadPending(true);
    // D has no staff pieces, so it goes in at the end, behind C with 3.
    highscore::addToHighscores(run, path);
    EXPECT_EQ(names(highscore::loadHighscores(path)), (std::vector<std::string>{"A", "B*", "C", "D*"}));

    EXPECT_FALSE(highscore::runFinishedRunUpload(path, run, [](QuestLog const&) { return false; }));
    EXPECT_EQ(names(highscore::loadHighscores(path)), (std::vector<std::string>{"A", "B*", "C", "D*"}));

    int calls = 0;
    auto accept = [&](QuestLog const& sent) {
        // B is waiting as well, but this job sends just the run it was given; B's star stays in
        // the list below.
        EXPECT_EQ(sent.getName(), "D");
        ++calls;
        return true;
    };
    EXPECT_TRUE(highscore::runFinishedRunUpload(path, run, accept));
    EXPECT_EQ(names(highscore::loadHighscores(path)), (std::vector<std::string>{"A", "B*", "C", "D"}));
    // Sent already (by this job or a retry): not sent again.
    EXPECT_TRUE(highscore::runFinishedRunUpload(path, run, accept));
    EXPECT_EQ(calls, 1);
}

TEST_F(RetryJob, AFinishedRunWaitsForARunningRetryAndIsNotSentTwice) {
    QuestLog run;
    run.setName("D");
    run.setUploadPending(true);
    highscore::addToHighscores(run, path);

    std::mutex mutex;
    std::condition_variable changed;
    bool sending = false;
    bool release = false;
    std::vector<std::string> sent;
    highscore::SubmissionRetry threads;
    // D is already in the file and pending when the retry starts, so the retry has both B and D to
    // send. It is held at B until release is set; after that the wait returns at once for D.
    threads.start(path, [&](QuestLog const& entry) {
        std::unique_lock lock(mutex);
        sent.push_back(entry.getName());
        sending = true;
        changed.notify_all();  // wakes the test for each entry sent
        changed.wait(lock, [&] { return release; });
        return true;
    });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return sending; }));
    }
    // Started while the retry is still held at B, when D has not been sent by anyone. The prefix
    // would show in the list if this upload sent D itself.
    threads.startUpload(path, run, [&](QuestLog const& entry) {
        std::lock_guard lock(mutex);
        sent.push_back("upload " + entry.getName());
        return true;
    });
    {
        std::unique_lock lock(mutex);
        release = true;
        changed.notify_all();
        // Stopping now would end the retry before D: let it send both first.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return sent.size() >= 2; }));
    }
    // Joins both threads, so that the list of sent names and the file are final before they are
    // compared.
    threads.stopAndJoin();
    // The retry sent B and D; the finished run's own upload found D sent.
    EXPECT_EQ(sent, (std::vector<std::string>{"B", "D"}));
    EXPECT_EQ(names(highscore::loadHighscores(path)), (std::vector<std::string>{"A", "B", "C", "D"}));
}
