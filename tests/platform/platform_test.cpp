#include <gtest/gtest.h>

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
    EXPECT_FALSE(std::filesystem::exists(dir / "index.data.tmp"));
}

TEST(AtomicFile, FailureKeepsOldFileAndSaysWhy) {
    TempDir dir;
    auto path = dir / "save.sav";
    ASSERT_TRUE(platform::writeFileAtomically(path, "old"));
    std::string error;
    EXPECT_FALSE(platform::writeFileAtomically(dir / "missing" / "save.sav", "x", &error));
    EXPECT_FALSE(error.empty());
    std::filesystem::create_directory(dir / "save.sav.tmp");
    EXPECT_FALSE(platform::writeFileAtomically(path, "new"));
    EXPECT_EQ(readFile(path), "old");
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
