#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include <sys/file.h>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/message_box.h"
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
    // A longer name with the same start, and tails of six that are not all letters or digits.
    touch("vorrak.save.tmp.a1B2c3");
    touch("vorrak.sav.tmp.a1B2c-");
    touch("vorrak.sav.tmp.a1 2c3");
    touch("vorrak.sav.tmp.-1B2c3");
    touch("screen.png");
    std::filesystem::create_directory(dir / "vorrak.sav.tmp.folder");
    EXPECT_EQ(platform::removeLeftoverTemporaries(path), 2);
    std::set<std::string> left;
    for (auto const& entry : std::filesystem::directory_iterator(dir.path())) left.insert(entry.path().filename());
    EXPECT_EQ(left, (std::set<std::string>{"vorrak.sav", "screen.png.tmp.a1B2c3", "vorrak.sav.tmp.short",
                                           "vorrak.sav.tmp.toolong7", "vorrak.save.tmp.a1B2c3", "vorrak.sav.tmp.a1B2c-",
                                           "vorrak.sav.tmp.a1 2c3", "vorrak.sav.tmp.-1B2c3", "screen.png",
                                           "vorrak.sav.tmp.folder"}));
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
    EXPECT_FALSE(platform::writeFileAtomically(dir / "missing" / "save.sav", "x")) << "no place for the reason";
    // A name that leaves no room for the temporary file's suffix makes the write
    // fail even as root.
    auto const longPath = dir / std::string(250, 'x');
    vorrak::testing::writeFile(longPath, "old");
    EXPECT_FALSE(platform::writeFileAtomically(longPath, "new", &error));
    EXPECT_EQ(readFile(longPath), "old");
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

namespace {

// The names in `folder`.
std::set<std::string> namesIn(std::filesystem::path const& folder) {
    std::set<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

// The lock calls a file system without locks was asked.
std::vector<int> askedToLock;

}  // namespace

TEST(AtomicFile, WithoutLocksTheFileIsWrittenAndTheSweepTakesNothing) {
    TempDir dir;
    auto const path = dir / "vorrak.sav";
    ASSERT_TRUE(platform::writeFileAtomically(path, "old"));
    vorrak::testing::writeFile(dir / "vorrak.sav.tmp.a1B2c3", "killed");
    askedToLock.clear();
    platform::testing::setFileLock([](int, int operation) {
        askedToLock.push_back(operation);
        errno = ENOLCK;
        return -1;
    });
    std::string error;
    bool const written = platform::writeFileAtomically(path, "new", &error);
    int const swept = platform::removeLeftoverTemporaries(path);
    platform::testing::setFileLock(nullptr);
    EXPECT_TRUE(written) << error;
    EXPECT_EQ(readFile(path), "new");
    // No sweep can tell a leftover from a live write's file there: it takes none.
    EXPECT_EQ(swept, 0);
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"vorrak.sav", "vorrak.sav.tmp.a1B2c3"}));
    // The write locked its temporary; the sweeps (the write's own first) tried the leftover.
    EXPECT_EQ(askedToLock, (std::vector<int>{LOCK_EX | LOCK_NB, LOCK_EX, LOCK_EX | LOCK_NB})) << askedToLock.size();
    // With locks, the same sweep takes it.
    EXPECT_EQ(platform::removeLeftoverTemporaries(path), 1);
}

// A lock that a signal interrupts is asked again, and then held.
TEST(AtomicFile, AnInterruptedLockIsAskedAgain) {
    TempDir dir;
    auto const path = dir / "vorrak.sav";
    askedToLock.clear();
    platform::testing::setFileLock([](int fd, int operation) {
        askedToLock.push_back(operation);
        if (askedToLock.size() == 1) {
            errno = EINTR;
            return -1;
        }
        // A loop that asks on and on ends here, and fails the count below.
        if (askedToLock.size() > 10) {
            errno = ENOLCK;
            return -1;
        }
        return ::flock(fd, operation);
    });
    std::string error;
    bool const written = platform::writeFileAtomically(path, "new", &error);
    platform::testing::setFileLock(nullptr);
    EXPECT_TRUE(written) << error;
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(askedToLock, (std::vector<int>{LOCK_EX, LOCK_EX}));
}

TEST(AtomicFile, ARefusedRenameLeavesNoTemporary) {
    TempDir dir;
    // A folder that is not empty cannot be replaced by a file.
    auto const path = dir / "vorrak.sav";
    std::filesystem::create_directory(path);
    vorrak::testing::writeFile(path / "inside", "x");
    std::string error;
    EXPECT_FALSE(platform::writeFileAtomically(path, "new", &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"vorrak.sav"}));
    EXPECT_EQ(namesIn(path), (std::set<std::string>{"inside"}));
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

// A read takes the whole file, or its first `keep` bytes, within the size
// limit of the whole file; a file whose size the system does not know
// beforehand (a /proc file says 0) is still read to its end and its limit,
// and a read the system refuses ends the read.
TEST(AtomicFile, ReadFileTakesTheWholeFileWithinItsLimit) {
    TempDir dir;
    std::string const hundred = std::string(60, 'a') + std::string(40, '\0');
    vorrak::testing::writeFile(dir / "index.data", hundred);
    std::filesystem::create_directory(dir / "folder");
    std::string const growing = readFile("/proc/self/cmdline");
    ASSERT_GT(growing.size(), 3u);
    ASSERT_EQ(std::filesystem::file_size("/proc/self/cmdline"), 0u);
    struct Case {
        std::filesystem::path path;
        size_t maxSize;
        size_t keep;
        std::optional<std::string> read;  // none: refused
        char const* why;                  // the start of the reason of a refusal
    };
    Case const cases[] = {
        {dir / "index.data", 100, SIZE_MAX, hundred, ""},
        {dir / "index.data", 99, SIZE_MAX, std::nullopt, "File too large"},
        {dir / "index.data", 100, 10, hundred.substr(0, 10), ""},
        {dir / "index.data", 99, 10, std::nullopt, "File too large"},
        {dir / "index.data", 100, 200, hundred, ""},
        {dir / "missing", 100, SIZE_MAX, std::nullopt, "No such file or directory"},
        {dir / "folder", 100, SIZE_MAX, std::nullopt, "Not a regular file"},
        {"/proc/self/cmdline", growing.size(), SIZE_MAX, growing, ""},
        {"/proc/self/cmdline", growing.size() - 1, SIZE_MAX, std::nullopt, "File too large"},
        {"/proc/self/cmdline", growing.size(), 3, growing.substr(0, 3), ""},
        {"/proc/self/mem", 100, SIZE_MAX, std::nullopt, "Input/output error"},  // a read that fails
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path.string() + " max " + std::to_string(c.maxSize) + " keep " + std::to_string(c.keep));
        std::string bytes = "before";
        std::string error;
        EXPECT_EQ(platform::readFile(c.path, c.maxSize, bytes, &error, c.keep), c.read.has_value());
        if (c.read) {
            EXPECT_EQ(bytes, *c.read);
            EXPECT_EQ(error, "");
        } else {
            EXPECT_EQ(error, std::string(c.why) + ": " + c.path.string());
            EXPECT_FALSE(platform::readFile(c.path, c.maxSize, bytes, nullptr, c.keep)) << "no place for the reason";
        }
    }
}

TEST(SingleInstance, SecondLockIsRefusedUnwritablePathIsAllowed) {
    TempDir dir;
    EXPECT_TRUE(platform::acquireSingleInstance(dir / "game.lock"));
    EXPECT_FALSE(platform::acquireSingleInstance(dir / "game.lock"));
    EXPECT_TRUE(platform::acquireSingleInstance(dir / "no" / "such" / "folder.lock"));
}

// One lock per user: in the runtime folder where the session has one, else in
// the temp folder (which TMPDIR names, when it is a folder), else in /tmp.
TEST(SingleInstance, TheLockFileIsTheUsersInTheRuntimeFolderElseTheTempFolder) {
    auto saved = [](char const* name) -> std::optional<std::string> {
        char const* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    auto restore = [](char const* name, std::optional<std::string> const& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    };
    auto const runtime = saved("XDG_RUNTIME_DIR");
    auto const temp = saved("TMPDIR");
    TempDir dir;
    std::string const tempFolder = dir.path().string();
    std::string const noFolder = (dir / "missing").string();
    std::string const lockName = "vorrak-" + std::to_string(::getuid()) + ".lock";
    struct Case {
        char const* runtime;
        std::string temp;
        std::string folder;
    };
    Case const cases[] = {
        {"/run/user/77", tempFolder, "/run/user/77"},
        {"", tempFolder, tempFolder},
        {nullptr, tempFolder, tempFolder},
        {nullptr, noFolder, "/tmp"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.folder);
        if (c.runtime) ::setenv("XDG_RUNTIME_DIR", c.runtime, 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("TMPDIR", c.temp.c_str(), 1);
        EXPECT_EQ(platform::defaultInstanceLockPath(), std::filesystem::path(c.folder) / lockName);
    }
    restore("XDG_RUNTIME_DIR", runtime);
    restore("TMPDIR", temp);
}

TEST(Process, ProgramFolderIsTheExecutablesFolder) {
    auto folder = platform::programFolder("bare-name");
    EXPECT_TRUE(folder.is_absolute());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// With boxes switched off (tests, and a game whose display went away) and no
// test handler, nothing reaches the system: each call answers at once as if
// nothing could be shown. A handler, while set, takes the call either way.
TEST(MessageBoxes, SwitchedOffTheyAnswerAtOnceAndAskNothingOfTheSystem) {
    bool const wasEnabled = platform::messageBoxesEnabled();
    platform::setMessageBoxesEnabled(false);
    SDL_ClearError();
    EXPECT_FALSE(platform::showSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vorrak Error", "text"));
    EXPECT_EQ(platform::showChoiceBox(0, "Vorrak", "Update?", {{1, "Yes"}, {0, "No"}}), -1);
    EXPECT_FALSE(platform::openURL("http://localhost/download"));
    EXPECT_STREQ(SDL_GetError(), "") << "the system was asked";

    std::vector<std::string> asked;
    platform::testing::setChoiceHandler([&](std::string const& title, std::string const&, auto const&) {
        asked.push_back(title);
        return 1;
    });
    platform::testing::setURLHandler([&](std::string const& url) {
        asked.push_back(url);
        return true;
    });
    EXPECT_EQ(platform::showChoiceBox(0, "Vorrak", "Update?", {{1, "Yes"}, {0, "No"}}), 1);
    EXPECT_TRUE(platform::openURL("http://localhost/download"));
    platform::testing::setChoiceHandler(nullptr);
    platform::testing::setURLHandler(nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"Vorrak", "http://localhost/download"}));
    EXPECT_FALSE(platform::openURL("http://localhost/download")) << "an emptied handler is no handler";
    platform::setMessageBoxesEnabled(wasEnabled);
}
