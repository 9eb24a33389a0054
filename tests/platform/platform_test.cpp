#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <set>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/process.h"
#include "platform/single_instance.h"
#include "support/test_support.h"

using vorrak::testing::readFile;
using vorrak::testing::TempDir;
namespace platform = vorrak::platform;

TEST(AtomicFile, ReplacesWholeAndLeavesNoTemporary) {
    TempDir dir;
    auto path = dir / "index.data";
    ASSERT_TRUE(platform::writeFileAtomically(path, "first"));
    ASSERT_TRUE(platform::writeFileAtomically(path, std::string("second\0bytes", 12)));
    EXPECT_EQ(readFile(path), std::string("second\0bytes", 12));
    ASSERT_TRUE(platform::writeFileAtomically(path, ""));
    EXPECT_EQ(readFile(path), "");
    // Only the file itself is left in its folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(AtomicFile, LeftoversOfKilledWritesGoAndNothingElse) {
    TempDir dir;
    auto path = dir / "vorrak.sav";
    ASSERT_TRUE(platform::writeFileAtomically(path, "game"));
    auto touch = [&](std::string const& name) { std::ofstream(dir / name) << "x"; };
    touch("vorrak.sav.tmp.a1B2c3");
    touch("vorrak.sav.tmp.ZZZZZZ");
    // Not ours: another file's temporary, other lengths, the thumbnail, a folder.
    touch("screen.png.tmp.a1B2c3");
    touch("vorrak.sav.tmp.short");
    touch("vorrak.sav.tmp.toolong7");
    touch("screen.png");
    std::filesystem::create_directory(dir / "vorrak.sav.tmp.folder");
    EXPECT_EQ(platform::removeLeftoverTemporaries(path), 2);
    std::set<std::string> left;
    for (auto const& entry : std::filesystem::directory_iterator(dir.path())) left.insert(entry.path().filename());
    EXPECT_EQ(left, (std::set<std::string>{"vorrak.sav", "screen.png.tmp.a1B2c3", "vorrak.sav.tmp.short",
                                           "vorrak.sav.tmp.toolong7", "screen.png", "vorrak.sav.tmp.folder"}));
    EXPECT_EQ(readFile(path), "game");
    EXPECT_EQ(platform::removeLeftoverTemporaries(dir / "missing" / "x"), 0);
}

TEST(AtomicFile, FailureKeepsOldFileAndSaysWhy) {
    TempDir dir;
    auto path = dir / "save.sav";
    ASSERT_TRUE(platform::writeFileAtomically(path, "old"));
    std::string error;
    EXPECT_FALSE(platform::writeFileAtomically(dir / "missing" / "save.sav", "x", &error));
    EXPECT_FALSE(error.empty());
    // A name that leaves no room for the temporary file's suffix makes the write
    // fail even as root.
    auto const longPath = dir / std::string(250, 'x');
    vorrak::testing::writeFile(longPath, "old");
    EXPECT_FALSE(platform::writeFileAtomically(longPath, "new", &error));
    EXPECT_EQ(readFile(longPath), "old");
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

// Writers of one path on many threads, and a reader watching the path: every
// write reports the truth (all succeed), and the reader only ever sees one of
// the whole contents, never a torn or half-written file.
TEST(AtomicFile, ConcurrentWritersOfOnePathLeaveOnlyWholeFiles) {
    TempDir dir;
    auto const path = dir / "screen.png";
    std::vector<std::string> contents;
    for (int i = 0; i < 4; ++i) contents.push_back(std::string(size_t(40'000 + 10'000 * i), char('a' + i)));
    ASSERT_TRUE(platform::writeFileAtomically(path, contents[0]));
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            std::string seen = readFile(path);
            if (std::find(contents.begin(), contents.end(), seen) == contents.end()) ++torn;
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&, w] {
            for (int round = 0; round < 100; ++round) {
                std::string error;
                if (!platform::writeFileAtomically(path, contents[size_t(w)], &error)) ++failures;
            }
        });
    }
    for (auto& writer : writers) writer.join();
    stop = true;
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_NE(std::find(contents.begin(), contents.end(), readFile(path)), contents.end());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(SingleInstance, SecondLockIsRefusedUnwritablePathIsAllowed) {
    TempDir dir;
    EXPECT_TRUE(platform::acquireSingleInstance(dir / "game.lock"));
    EXPECT_FALSE(platform::acquireSingleInstance(dir / "game.lock"));
    EXPECT_TRUE(platform::acquireSingleInstance(dir / "no" / "such" / "folder.lock"));
}

TEST(Process, ProgramFolderIsTheExecutablesFolder) {
    auto folder = platform::programFolder("bare-name");
    EXPECT_TRUE(folder.is_absolute());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}
